/*
 * Runs the same editing scenarios against a text field and a text view through one parameterised
 * fixture, so both inputs must walk the same delegate steps. Each Kind builds its input on a
 * window with a delegate that writes every question and notice into the fixture's Log and answers
 * from Log's optionals. Kind also lists where the two inputs differ: a view adds didChange after
 * each accepted edit, and a forced end asks a view's delegate shouldEnd, which a field's is not
 * asked. accepted() and join() assemble the expected call list from those per-kind parts.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Foundation.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "tests/platform/ControlsFixture.h"

using namespace platform;

namespace {

// What either delegate was asked and told, and how it answers.
struct Log {
    std::vector<std::string> calls;
    std::optional<bool> begin, end, change;

    // Logs the question and returns the answer unchanged, so an unset answer reaches the input as
    // std::nullopt.
    std::optional<bool> ask(const std::string& question, std::optional<bool> answer) {
        calls.push_back(question);
        return answer;
    }
};

// For example, range {1,2} with "" gives "shouldChange 1+2 ''", so edits compare as plain strings
// in the log.
std::string editText(Range r, const std::string& s) {
    return "shouldChange " + std::to_string(r.location) + "+" + std::to_string(r.length) + " '" + s + "'";
}

// Holds Log by reference; the fixture's Log outlives it because the delegate is owned by the
// fixture's Input.
struct FieldDelegate : TextFieldDelegate {
    Log& log;
    explicit FieldDelegate(Log& l) : log(l) {}
    std::optional<bool> textFieldShouldBeginEditing(TextField&) override { return log.ask("shouldBegin", log.begin); }
    void textFieldDidBeginEditing(TextField&) override { log.calls.push_back("didBegin"); }
    std::optional<bool> textFieldShouldEndEditing(TextField&) override { return log.ask("shouldEnd", log.end); }
    void textFieldDidEndEditing(TextField&) override { log.calls.push_back("didEnd"); }
    std::optional<bool> shouldChangeCharactersInRange(TextField&, Range r, const std::string& s) override {
        return log.ask(editText(r, s), log.change);
    }
};

struct ViewDelegate : TextViewDelegate {
    Log& log;
    explicit ViewDelegate(Log& l) : log(l) {}
    std::optional<bool> textViewShouldBeginEditing(TextView&) override { return log.ask("shouldBegin", log.begin); }
    void textViewDidBeginEditing(TextView&) override { log.calls.push_back("didBegin"); }
    std::optional<bool> textViewShouldEndEditing(TextView&) override { return log.ask("shouldEnd", log.end); }
    void textViewDidEndEditing(TextView&) override { log.calls.push_back("didEnd"); }
    std::optional<bool> shouldChangeTextInRange(TextView&, Range r, const std::string& s) override {
        return log.ask(editText(r, s), log.change);
    }
    void textViewDidChange(TextView&) override { log.calls.push_back("didChange"); }
};

// One input on a window, with its delegate writing into `log`.
struct Input {
    // view and input point at the same object. The delegate is kept alive as shared_ptr<void>
    // because the field and view delegate types are used here without a shared base. setEditable
    // maps to setEnabled for a field and to setEditable for a view.
    std::shared_ptr<View> view;
    TextInput* input = nullptr;
    std::shared_ptr<void> delegate;
    std::function<void(bool)> setEditable;
};

struct Kind {
    const char* name;
    std::function<Input(Log&)> make;
    // The notice an accepted edit gives the delegate, if any.
    std::vector<std::string> afterEdit;
    // What a forced end of editing asks and tells.
    std::vector<std::string> forcedEnd;
};

const Kind kKinds[] = {
    {"TextField",
     [](Log& log) {
         auto field = TextField::create({0, 0, 200, 30});
         auto d = std::make_shared<FieldDelegate>(log);
         field->setDelegate(d);
         // The lambda captures a raw pointer, so it adds no owner; it is valid only while view
         // keeps the field.
         return Input{field, field.get(), d, [f = field.get()](bool on) { f->setEnabled(on); }};
     },
     {},
     {"didEnd"}},
    {"TextView",
     [](Log& log) {
         auto view = TextView::create({0, 0, 200, 100});
         auto d = std::make_shared<ViewDelegate>(log);
         view->setDelegate(d);
         return Input{view, view.get(), d, [v = view.get()](bool on) { v->setEditable(on); }};
     },
     {"didChange"},
     {"shouldEnd", "didEnd"}},
};

class TextInputTest : public ControlsTest, public ::testing::WithParamInterface<Kind> {
protected:
    Log log;
    // Built during construction, before SetUp adds the view to the window; log is declared above
    // so it exists first.
    Input in = GetParam().make(log);
    std::shared_ptr<Window> window = makeWindow();
    void SetUp() override {
        ControlsTest::SetUp();
        window->addSubview(in.view);
    }
    // The calls of an accepted edit.
    std::vector<std::string> accepted(Range r, const std::string& s) const {
        // For example, accepted({1,0}, "😀") is just the shouldChange line for a field, followed by
        // "didChange" for a view.
        std::vector<std::string> calls{editText(r, s)};
        calls.insert(calls.end(), GetParam().afterEdit.begin(), GetParam().afterEdit.end());
        return calls;
    }
    static std::vector<std::string> join(std::initializer_list<std::vector<std::string>> parts) {
        std::vector<std::string> out;
        for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    }
};

}  // namespace

// Focus, typing, a backspace over a surrogate pair and resigning go through
// the delegate in the same order, whichever the input.
TEST_P(TextInputTest, EditingWalksTheSameStepsThroughEitherDelegate) {
    // typeText focuses first, so shouldBegin and didBegin come before "a" at {0,0} and the emoji
    // at {1,0}. The backspace then removes the emoji's two units, {1,2}.
    EXPECT_TRUE(in.input->typeText("a😀"));
    EXPECT_TRUE(in.input->isFirstResponder());
    EXPECT_TRUE(Keyboard::isVisible());
    EXPECT_TRUE(in.input->deleteBackward());
    EXPECT_EQ(in.input->text(), "a");
    EXPECT_EQ(in.input->selectedRange(), (Range{1, 0}));
    EXPECT_TRUE(in.input->resignFirstResponder());
    EXPECT_FALSE(Keyboard::isVisible());
    EXPECT_EQ(log.calls, join({{"shouldBegin", "didBegin"},
                               accepted({0, 0}, "a"),
                               accepted({1, 0}, "😀"),
                               accepted({1, 2}, ""),
                               {"shouldEnd", "didEnd"}}));

    // Focus again puts the cursor at the end of text set from code.
    in.input->setText("héllo");
    log.calls.clear();
    // Inserting refocuses the input and asks begin again. The expected {5,0} counts "héllo" as
    // five units, so the cursor starts at the end of the text.
    EXPECT_TRUE(in.input->insertText("!"));
    EXPECT_EQ(in.input->text(), "héllo!");
    EXPECT_EQ(log.calls, join({{"shouldBegin", "didBegin"}, accepted({5, 0}, "!")}));
}

TEST_P(TextInputTest, RefusalsChangeNothingAndForceEndsEditingAnyway) {
    // A disabled field or a non-editable view rejects the edit before any delegate question.
    in.setEditable(false);
    EXPECT_FALSE(in.input->insertText("x"));
    EXPECT_TRUE(log.calls.empty());  // not even asked
    in.setEditable(true);

    // begin is refused, so the insert below also fails, since it would first need focus.
    log.begin = false;
    EXPECT_FALSE(in.input->becomeFirstResponder());
    EXPECT_FALSE(in.input->insertText("x"));
    EXPECT_FALSE(Keyboard::isVisible());
    log.begin = std::nullopt;

    // Focus is gained on the backspace with begin unset, and then the change question is refused.
    in.input->setText("ab");
    log.change = false;
    EXPECT_FALSE(in.input->deleteBackward());
    EXPECT_EQ(in.input->text(), "ab");
    log.change = std::nullopt;

    log.end = false;
    // An unforced end respects the refusal and leaves the input focused.
    EXPECT_FALSE(TextInput::endEditing(*window, false));
    EXPECT_TRUE(in.input->isFirstResponder());
    // Cleared so only the forced end's calls are compared with the kind's forcedEnd list.
    log.calls.clear();
    EXPECT_TRUE(TextInput::endEditing(*window, true));
    EXPECT_FALSE(in.input->isFirstResponder());
    EXPECT_FALSE(Keyboard::isVisible());
    EXPECT_EQ(log.calls, GetParam().forcedEnd);
}

// Each instance is named after its Kind, TextField or TextView.
INSTANTIATE_TEST_SUITE_P(BothInputs, TextInputTest, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<Kind>& info) { return std::string(info.param.name); });
