#pragma once

namespace platform {

// The platform's values, in its order (the search return key is 6).
enum class KeyboardType {
    Default,
    ASCIICapable,
    NumbersAndPunctuation,
    URL,
    NumberPad,
    PhonePad,
    NamePhonePad,
    EmailAddress,
    DecimalPad,
    Twitter,
    WebSearch,
};

enum class ReturnKeyType { Default, Go, Google, Join, Next, Route, Search, Send, Yahoo, Done, EmergencyCall };

// When a text field shows its clear button (or side views).
enum class TextFieldViewMode { Never, WhileEditing, UnlessEditing, Always };

enum class TextBorderStyle { None, Line, Bezel, RoundedRect };

}  // namespace platform
