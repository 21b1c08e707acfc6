/*
 * Tests a text field's editing contract with its delegate: each keyboard edit is offered to the
 * delegate as a range and replacement counted in UTF-16 units. A refused edit leaves the text, the
 * selection and the editing-changed events untouched. The fixture installs a fresh recording
 * delegate, Keeper, on a fresh field before each test. Keeper logs what it is asked and answers
 * from its optional fields; an unset answer lets the field go ahead. Later tests cover which input
 * holds first responder, the keyboard notices that follow it, forced versus unforced end of
 * editing, the return and clear buttons, secure-entry masking, and a text view's own delegate.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/platform/ControlsFixture.h"
#include "platform/core/Foundation.h"
#include "platform/ui/Keyboard.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Touch.h"

using namespace platform;

namespace {

// Records every question and answers as told; a limit refuses edits that
// would make the text longer than `maxUnits` UTF-16 units.
class Keeper : public TextFieldDelegate {
public:
    // calls gets only the begin and end questions and notices, in the order they arrive; edits
    // gets every proposed change, including refused ones.
    std::vector<std::string> calls;
    std::vector<std::pair<Range, std::string>> edits;
    // An unset optional answers std::nullopt, and the tests expect the field to proceed as if
    // allowed.
    std::optional<bool> begin, end, clear, ret;
    std::optional<size_t> maxUnits;
    bool refuseEdits = false;

    std::optional<bool> textFieldShouldBeginEditing(TextField&) override {
        calls.push_back("shouldBegin");
        return begin;
    }
    void textFieldDidBeginEditing(TextField&) override { calls.push_back("didBegin"); }
    std::optional<bool> textFieldShouldEndEditing(TextField&) override {
        calls.push_back("shouldEnd");
        return end;
    }
    void textFieldDidEndEditing(TextField&) override { calls.push_back("didEnd"); }
    std::optional<bool> shouldChangeCharactersInRange(TextField& f, Range r, const std::string& s) override {
        edits.push_back({r, s});
        // Checked before maxUnits, so refusing wins even for an edit that would shrink the text.
        if (refuseEdits) return false;
        // The length after the edit is checked against the limit. With "1380013800" (10 units),
        // inserting "0" at {10,0} gives 10 - 0 + 1 = 11 <= 11 and is accepted; a further "1" gives
        // 11 + 1 = 12 and is refused. r.length never exceeds the current text, so the unsigned
        // subtraction cannot wrap.
        if (maxUnits) return utf16Length(f.text()) - r.length + utf16Length(s) <= *maxUnits;
        return std::nullopt;
    }
    std::optional<bool> textFieldShouldClear(TextField&) override { return clear; }
    std::optional<bool> textFieldShouldReturn(TextField&) override { return ret; }
};

}  // namespace

class TextFieldTest : public ControlsTest {
protected:
    // Built as a member initializer, so each test starts with its own field and delegate before
    // SetUp runs.
    std::shared_ptr<TextField> field = TextField::create({0, 0, 200, 30});
    std::shared_ptr<Keeper> keeper = std::make_shared<Keeper>();
    void SetUp() override {
        ControlsTest::SetUp();
        // The fixture keeps its own pointer to keeper, so a test can change the answers while the
        // field is in use.
        field->setDelegate(keeper);
    }
};

// Ranges count UTF-16 units. A CJK character is one unit and an emoji outside the basic plane is a
// surrogate pair of two. So "a😀" takes "b" at {3,0}, and one backspace removes {1,2}. The joined
// family is three people and two joiners, 3 x 2 + 2 = 8 units. The flag is two regional
// indicators, 4 units.
TEST_F(TextFieldTest, KeyboardEditsAskTheDelegateInUtf16Units) {
    struct Case {
        std::string name;
        std::string start;
        std::function<bool(TextField&)> act;
        Range range;
        std::string replacement;
        std::string result;
    };
    std::vector<Case> cases = {
        {"append ascii", "138", [](TextField& f) { return f.insertText("0"); }, {3, 0}, "0", "1380"},
        {"append after chinese", "手机", [](TextField& f) { return f.insertText("号码"); }, {2, 0}, "号码", "手机号码"},
        {"after an emoji", "a😀", [](TextField& f) { return f.insertText("b"); }, {3, 0}, "b", "a😀b"},
        {"delete chinese", "手机", [](TextField& f) { return f.deleteBackward(); }, {1, 1}, "", "手"},
        {"delete a whole emoji", "a😀", [](TextField& f) { return f.deleteBackward(); }, {1, 2}, "", "a"},
        {"delete a joined emoji",
         "x👨‍👩‍👧",
         [](TextField& f) { return f.deleteBackward(); },
         {1, 8},
         "",
         "x"},
        {"delete a flag", "旗🇨🇳", [](TextField& f) { return f.deleteBackward(); }, {1, 4}, "", "旗"},
        {"replace a selection",
         "abcdef",
         [](TextField& f) {
             // {1,3} covers "bcd", so the emoji replaces all three letters and leaves "a😀ef".
             f.setSelectedRange({1, 3});
             return f.insertText("😀");
         },
         {1, 3},
         "😀",
         "a😀ef"},
    };
    // One field is reused across cases; setText resets the content, and only the delegate's edit
    // log is cleared.
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        keeper->edits.clear();
        field->setText(c.start);
        // From the second case on the field already has focus, and asking again is still expected
        // to succeed.
        ASSERT_TRUE(field->becomeFirstResponder());
        EXPECT_TRUE(c.act(*field));
        // A backspace over a multi-unit character must be a single question, not one per unit.
        ASSERT_EQ(keeper->edits.size(), 1u);
        EXPECT_EQ(keeper->edits[0].first, c.range);
        EXPECT_EQ(keeper->edits[0].second, c.replacement);
        EXPECT_EQ(field->text(), c.result);
        // An accepted edit leaves a collapsed cursor just past the replacement. For the selection
        // case that is 1 + 2 = 3.
        EXPECT_EQ(field->selectedRange(), (Range{c.range.location + utf16Length(c.replacement), 0}));
    }
}

TEST_F(TextFieldTest, RefusedEditsChangeNothingAndSendNoEditingChanged) {
    // Counts ControlEventEditingChanged; the test expects it only for edits the delegate accepts.
    int changed = 0;
    field->addTarget(
        this, [&](Control&) { ++changed; }, ControlEventEditingChanged);
    // Setting text from code asks no delegate and sends no event, so changed is still 0 here.
    field->setText("1380013800");
    keeper->maxUnits = 11;
    // insertText focuses the field itself; no becomeFirstResponder call is needed first.
    EXPECT_TRUE(field->insertText("0"));
    EXPECT_FALSE(field->insertText("1"));  // the twelfth digit
    EXPECT_EQ(field->text(), "13800138000");
    EXPECT_EQ(changed, 1);

    // Deleting would pass the length limit, so only refuseEdits can make this backspace fail.
    keeper->refuseEdits = true;
    EXPECT_FALSE(field->deleteBackward());
    EXPECT_EQ(field->text(), "13800138000");
    EXPECT_EQ(changed, 1);
}

// typeText offers each character as its own edit, while insertText offers the whole string as one
// edit.
TEST_F(TextFieldTest, TypingGoesCharacterByCharacterWhileInsertingIsOneEdit) {
    keeper->maxUnits = 4;
    // 密 and 码 are one unit each and the emoji two, which reaches the limit of 4; "x" would make 5.
    // Refusing "x" does not undo the three earlier accepted edits.
    field->typeText("密码😀x");  // 2 + 2 units fit, "x" does not
    EXPECT_EQ(field->text(), "密码😀");
    // Four questions were asked: 密, 码, the emoji whole as one question, and the refused x.
    EXPECT_EQ(keeper->edits.size(), 4u);
    EXPECT_EQ(keeper->edits[2].second, "😀");

    field->setText("");
    keeper->edits.clear();
    // The whole string is 5 units against a limit of 4, so its single edit is refused and nothing
    // is inserted.
    EXPECT_FALSE(field->insertText("密码😀x"));  // all or nothing, like a paste
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(keeper->edits.size(), 1u);
}

TEST_F(TextFieldTest, OneFirstResponderAndTheKeyboardFollowsIt) {
    std::vector<std::string> notices;
    // Each notice records its name with the keyboard's end-frame y and height.
    for (const char* name : {Keyboard::kWillShowNotification, Keyboard::kWillHideNotification})
        NotificationCenter::addObserver(name, this, [&](const Notification& n) {
            Rect end = Keyboard::frameFromUserInfo(n.userInfo, Keyboard::kFrameEndKey);
            notices.push_back(n.name + " " + numberText(end.y()) + " " + numberText(end.height()));
        });
    // other has no delegate, so keeper's log only shows the field's own focus changes.
    auto other = TextField::create();
    EXPECT_TRUE(field->becomeFirstResponder());
    // Moving focus from one input to another gives a second will-show and no will-hide.
    EXPECT_TRUE(other->becomeFirstResponder());  // takes over: no hide in between
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_EQ(TextInput::firstResponder(), other);
    EXPECT_TRUE(other->resignFirstResponder());
    // With a 667-point screen and a 216-point keyboard, the shown frame starts at 667 - 216 = 451.
    // The hidden frame starts at the screen's bottom edge, 667.
    EXPECT_EQ(TextInput::firstResponder(), nullptr);
    // 375 x 667 screen, 216-point keyboard.
    EXPECT_EQ(notices,
              (std::vector<std::string>{"KeyboardWillShowNotification 451 216", "KeyboardWillShowNotification 451 216",
                                        "KeyboardWillHideNotification 667 216"}));
    EXPECT_EQ(keeper->calls, (std::vector<std::string>{"shouldBegin", "didBegin", "shouldEnd", "didEnd"}));
}

TEST_F(TextFieldTest, DelegateRefusalsKeepTheirStateButForcedEndEditingWins) {
    auto window = makeWindow();
    window->addSubview(field);
    keeper->begin = false;
    // The tap is still delivered to the field; only its focus is refused.
    EXPECT_EQ(deliverTap(*window, {10, 10}), field);
    EXPECT_FALSE(field->isFirstResponder());
    // Editing would need focus again, which the delegate still refuses, so the text stays empty.
    EXPECT_FALSE(field->insertText("x"));
    EXPECT_EQ(field->text(), "");

    keeper->begin = std::nullopt;
    deliverTap(*window, {10, 10});
    EXPECT_TRUE(field->isFirstResponder());
    // With shouldEnd answering false, the field holds its focus against other inputs.
    keeper->end = false;
    auto other = TextField::create();
    EXPECT_FALSE(other->becomeFirstResponder());  // the current one will not let go
    EXPECT_TRUE(field->isFirstResponder());
    // The unforced end respects the delegate's refusal. The forced end below removes focus anyway
    // and hides the keyboard.
    EXPECT_FALSE(TextInput::endEditing(*window, false));
    EXPECT_TRUE(TextInput::endEditing(*window, true));
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_FALSE(Keyboard::isVisible());
}

TEST_F(TextFieldTest, ReturnAndClearFollowTheDelegateAndTheMode) {
    // Counts ControlEventEditingDidEndOnExit, which the test expects only from an accepted return.
    int exits = 0;
    field->addTarget(
        this, [&](Control&) { ++exits; }, ControlEventEditingDidEndOnExit);
    field->setText("search");
    // The field has not been focused yet, so there is no return key to press.
    EXPECT_FALSE(field->pressReturn());  // no keyboard, no return key
    field->becomeFirstResponder();
    keeper->ret = false;
    EXPECT_FALSE(field->pressReturn());
    keeper->ret = std::nullopt;
    EXPECT_TRUE(field->pressReturn());
    EXPECT_EQ(exits, 1);

    // The clear button mode is Never unless it is set, so the tap does nothing.
    EXPECT_FALSE(field->tapClearButton());  // mode Never
    field->setClearButtonMode(TextFieldViewMode::WhileEditing);
    keeper->clear = false;
    EXPECT_FALSE(field->tapClearButton());
    keeper->clear = true;
    // Clearing needs both a mode that shows the button while editing and a delegate that agrees.
    EXPECT_TRUE(field->tapClearButton());
    EXPECT_EQ(field->text(), "");
}

TEST_F(TextFieldTest, ShownTextMasksSecureEntryAndFallsBackToThePlaceholder) {
    // With no text, the placeholder is shown instead.
    field->setPlaceholder("密码");
    EXPECT_EQ(field->displayedText(), "密码");
    field->setSecureTextEntry(true);
    field->setText("ab😀");
    // Masking gives one dot per character, not per unit: the emoji's two UTF-16 units show as a
    // single dot.
    EXPECT_EQ(field->displayedText(), "•••");
    field->setEnabled(false);
    // A disabled field cannot take focus.
    EXPECT_FALSE(field->becomeFirstResponder());
}

TEST_F(TextFieldTest, TextViewsEditThroughTheirDelegateToo) {
    // Allows at most 3 UTF-16 units. "反馈" is 2, the newline from return makes 3, and "x" would
    // make 4.
    struct Limit : TextViewDelegate {
        int changes = 0;
        std::optional<bool> shouldChangeTextInRange(TextView& v, Range r, const std::string& s) override {
            return utf16Length(v.text()) - r.length + utf16Length(s) <= 3;
        }
        void textViewDidChange(TextView&) override { ++changes; }
    };
    auto view = TextView::create({0, 0, 200, 100});
    auto limit = std::make_shared<Limit>();
    view->setDelegate(limit);
    EXPECT_TRUE(view->insertText("反馈"));
    // In a text view, return inserts a newline through the same delegate question.
    EXPECT_TRUE(view->pressReturn());
    EXPECT_FALSE(view->insertText("x"));
    EXPECT_EQ(view->text(), "反馈\n");
    EXPECT_TRUE(view->deleteBackward());
    EXPECT_EQ(view->text(), "反馈");
    // There are three accepted edits (insert, return, backspace); the refused "x" sends no
    // didChange.
    EXPECT_EQ(limit->changes, 3);
    // Editing the view gave it focus, and focusing the field below takes that focus away.
    EXPECT_TRUE(view->isFirstResponder());
    field->becomeFirstResponder();
    EXPECT_FALSE(view->isFirstResponder());
}

// Ending the editing of a text view by force still asks its delegate, which
// cannot refuse; unforced, a refusal keeps the view editing.
TEST_F(TextFieldTest, ForcedEndEditingStillAsksTheTextViewsDelegate) {
    struct Asked : TextViewDelegate {
        std::vector<std::string> calls;
        bool allow = false;
        std::optional<bool> textViewShouldEndEditing(TextView&) override {
            calls.push_back("shouldEnd");
            return allow;
        }
        void textViewDidEndEditing(TextView&) override { calls.push_back("didEnd"); }
    };
    auto window = makeWindow();
    auto view = TextView::create({0, 0, 200, 100});
    window->addSubview(view);
    auto asked = std::make_shared<Asked>();
    view->setDelegate(asked);
    ASSERT_TRUE(view->becomeFirstResponder());
    EXPECT_FALSE(TextInput::endEditing(*window, false));
    EXPECT_TRUE(view->isFirstResponder());
    EXPECT_TRUE(TextInput::endEditing(*window, true));
    EXPECT_FALSE(view->isFirstResponder());
    // The unforced end asks once and is refused. The forced end asks again, ignores the answer,
    // and then sends didEnd.
    EXPECT_EQ(asked->calls, (std::vector<std::string>{"shouldEnd", "shouldEnd", "didEnd"}));
}
