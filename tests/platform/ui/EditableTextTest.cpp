#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Foundation.h"
#include "platform/testing/TestContext.h"
#include "platform/ui/EditableText.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/TextView.h"

using namespace platform;

namespace {

// What an edit did when the whole text went through UTF-16 and back: the
// behaviour the keyed edits must keep.
std::optional<std::string> wholeTextReplace(const std::string& text, Range range, const std::string& replacement) {
    std::u16string u = toUtf16(text);
    if (range.location > u.size() || range.length > u.size() - range.location) return std::nullopt;
    u.replace(range.location, range.length, toUtf16(replacement));
    return fromUtf16(u);
}

// The characters of a text read through UTF-16 as a whole: the grouping that
// the walk over the UTF-8 bytes must keep, ill-formed bytes included.
std::vector<std::string> wholeTextCharacters(const std::string& text) {
    std::u16string u16 = toUtf16(text);
    std::vector<std::string> out;
    bool joinNext = false, openFlag = false;
    for (size_t i = 0; i < u16.size(); ++i) {
        size_t units = 1;
        char32_t c = u16[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < u16.size() && u16[i + 1] >= 0xDC00 && u16[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (u16[i + 1] - 0xDC00);
            units = 2;
        }
        std::string bytes = fromUtf16(std::u16string_view(u16).substr(i, units));
        i += units - 1;
        bool pairsFlag = openFlag && EditableText::isRegionalIndicator(c);
        if (!out.empty() && (joinNext || EditableText::joinsPrevious(c) || pairsFlag)) {
            out.back() += bytes;
            joinNext = c == 0x200D;
            openFlag = false;
            continue;
        }
        out.push_back(bytes);
        joinNext = false;
        openFlag = EditableText::isRegionalIndicator(c);
    }
    return out;
}

Range wholeTextCharacterBefore(const std::string& text, size_t cursor) {
    size_t at = 0;
    Range last{0, 0};
    for (auto& ch : wholeTextCharacters(text)) {
        size_t len = utf16Length(ch);
        if (at + len > cursor) break;
        last = {at, len};
        at += len;
    }
    if (last.end() != cursor) return {cursor > 0 ? cursor - 1 : 0, cursor > 0 ? 1u : 0u};
    return last;
}

// Texts where units and bytes part ways: CJK, surrogate pairs, marks, joined
// emoji, flags in runs of odd and even length, keycaps, and bytes that are
// not UTF-8 at all.
const std::vector<std::string> kEditedTexts = {
    "",
    "abc",
    "手机号码13800138000",
    "a😀b😀",
    "e\xCC\x81\xCC\x81x",                                          // e with two accents
    "👩\xE2\x80\x8D👩\xE2\x80\x8D👧 ok",                              // a family: one character
    "🇨🇳🇯🇵🇺",                                                    // two flags and a lone indicator
    "x🇨🇳🇯🇵",                                                     // an even run after a letter
    "1\xEF\xB8\x8F\xE2\x83\xA3#",                                  // keycap one
    "\xE2\x80\x8D" "a",                                            // a joiner first
    "a\xE2\x80\x8D\xE2\x80\x8D" "b",                               // two joiners
    "👍\xF0\x9F\x8F\xBD!",                                         // a skin tone
    "ab\xFF\xFE" "cd",                                             // bytes that are not UTF-8
    "\xED\xA0\x80z",                                               // an encoded surrogate
    "\xC0\xAFq",                                                   // an overlong slash
    "tail\xE6\x89",                                                // a cut-off character
};

}  // namespace

// Every edit and every backspace range at every cursor equals what the whole
// text through UTF-16 gives.
TEST(EditableTextTest, EditsAndBackspacesMatchTheWholeTextInUtf16) {
    const std::vector<std::string> replacements = {"", "z", "号", "😀", "\xCC\x81", "\xFF", "🇨"};
    for (const auto& text : kEditedTexts) {
        const size_t units = toUtf16(text).size();
        EXPECT_EQ(EditableText(text).units(), units) << text;
        for (size_t cursor = 0; cursor <= units + 1; ++cursor) {
            EXPECT_EQ(EditableText(text).characterBefore(cursor), wholeTextCharacterBefore(text, cursor))
                << text << " cursor " << cursor;
            for (size_t length = 0; cursor + length <= units + 1; ++length) {
                for (const auto& replacement : replacements) {
                    EditableText edited(text);
                    const Range range{cursor, length};
                    auto expected = wholeTextReplace(text, range, replacement);
                    ASSERT_EQ(edited.replace(range, replacement), expected.has_value())
                        << text << " " << cursor << "+" << length << " " << replacement;
                    if (!expected) {
                        EXPECT_EQ(edited.str(), text);
                        continue;
                    }
                    EXPECT_EQ(edited.str(), *expected) << text << " " << cursor << "+" << length << " " << replacement;
                    EXPECT_EQ(edited.units(), toUtf16(*expected).size()) << text << " " << cursor << "+" << length;
                    // The next edit starts from the kept length: type one more at the end.
                    ASSERT_TRUE(edited.replace({edited.units(), 0}, "."));
                    EXPECT_EQ(edited.str(), *expected + ".");
                }
            }
        }
    }
}

// One keystroke costs the same at the end of a long text as of a short one.
// Timed in real time with a wide margin: before, each key turned the whole text
// into UTF-16 and back, a thousand times the cost at this length.
TEST(EditableTextTest, AKeystrokeCostsTheSameWhateverTheTextsLength) {
    platform::testing::TestContext context;
    auto timeKeys = [](const std::shared_ptr<TextInput>& input) {
        double best = 1e9;
        for (int round = 0; round < 3; ++round) {
            auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < 200; ++i) input->insertText("号");
            for (int i = 0; i < 200; ++i) input->deleteBackward();
            best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        return best;
    };
    std::string longText(400000, 'a');
    for (int i = 0; i < 100000; ++i) longText += "号";
    longText += "😀";
    for (bool textView : {false, true}) {
        SCOPED_TRACE(textView ? "text view" : "text field");
        std::shared_ptr<TextInput> shortInput, longInput;
        if (textView) {
            auto s = TextView::create(), l = TextView::create();
            l->setText(longText);
            shortInput = s, longInput = l;
        } else {
            auto s = TextField::create(), l = TextField::create();
            l->setText(longText);
            shortInput = s, longInput = l;
        }
        ASSERT_TRUE(shortInput->insertText("a"));
        ASSERT_TRUE(longInput->insertText("a"));
        double shortTime = timeKeys(shortInput);
        double longTime = timeKeys(longInput);
        EXPECT_LT(longTime, shortTime * 20 + 0.01) << "short " << shortTime << " s, long " << longTime << " s";
    }
}

// Characters are read straight from the UTF-8 bytes; they must come out as
// reading the whole text through UTF-16 gives them, for any bytes at all.
TEST(EditableTextTest, CharactersOfAnyBytesMatchTheWholeTextInUtf16) {
    for (const auto& text : kEditedTexts) EXPECT_EQ(TextInput::characters(text), wholeTextCharacters(text)) << text;
    // Bytes drawn mostly from the interesting ranges: leads, continuations,
    // joiners, marks, flags, and the edges of the valid ranges.
    const std::vector<std::string> pieces = {"a", "\x80", "\xBF", "\xC0", "\xC2", "\xDF", "\xE0", "\xED", "\xEF",
                                             "\xF0", "\xF4", "\xF5", "\xFF", "\xA0", "\x9F", "\x8F", "\x90",
                                             "\xE2\x80\x8D", "\xCC\x81", "🇨", "😀", "号", "\xEF\xBF\xBD"};
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        for (uint32_t n = next() % 8; n > 0; --n) text += pieces[next() % pieces.size()];
        ASSERT_EQ(TextInput::characters(text), wholeTextCharacters(text)) << ::testing::PrintToString(text);
    }
}

