/*
 * Drives the bank-card editor through a scripted UI driver and transport, checking how it loads
 * the bank list, opens and closes its picker sheet, checks and sends the form, and reacts to the
 * keyboard and to login renewal. Each test first calls openEditor, which pushes a fresh editor
 * over a home screen and pumps the driver. Requests are then answered, refused or timed out by
 * path, and fields are read back by tag. The helpers use the editor and home pointers that
 * openEditor sets, so they only work after it. Sheet animations run only when driver.advance moves
 * the clock, and the sheet's state is read from the window's tagged subviews.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "WalletFixture.h"
#include "kit/PBBaseVC.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/TextField.h"
#include "wallet/PVAEditBankVC.h"
#include "wallet/PVAPickerSheet.h"

namespace {

using platform::Json;

// U+2006. The save removes it from the holder and the card number, so a holder made only of these
// counts as empty, while ordinary blanks pass and are sent as typed.
const std::string kSixPerEm = "\u2006";
// In edit mode this record shows 中国农业银行 for its numeric code 8, and its 3001 is sent as bankId
// "3001" when the edit form is saved.
const Json kFarmersCard = bankCard(3001, 8, "南山支行", "张三", "6228480402564890018");

class EditBankTest : public WalletTest {
protected:
    // The editor pushed on a navigation stack over a home screen.
    std::shared_ptr<PVAEditBankVC> openEditor(std::optional<Json> record = std::nullopt) {
        home = show(std::make_shared<PBBaseVC>());
        editor = std::make_shared<PVAEditBankVC>();
        if (record) {
            editor->setEditMode(1);
            editor->setBankInfo(*record);
        }
        nav->pushViewController(editor, true);
        // The pump lets the push finish and the start request for the bank list go out; tests then
        // find it pending under kBankTypePath.
        driver.pump();
        return editor;
    }

    std::string text(int64_t tag) const { return editor->field(tag)->text(); }
    std::string bankField() const { return text(PVAEditBankVC::kBankFieldTag); }

    // The bank field lies under a transparent button: a finger taps the point.
    bool tapBankField() {
        auto f = editor->field(PVAEditBankVC::kBankFieldTag);
        // A nullptr target gives window coordinates, which tapAt expects; the frame's centre is
        // the point tapped.
        auto frame = f->convertRectToView(f->bounds(), nullptr);
        return driver.tapAt({frame.midX(), frame.midY()});
    }
    bool type(int64_t tag, const std::string& value) { return driver.typeText(editor->field(tag), value); }

    // Counts only direct window subviews, so a second sheet opened while the first is still
    // sliding out would count 2.
    size_t dimmingViews() const {
        size_t n = 0;
        for (auto& v : window->subviews())
            if (v->tag() == PVAEditBankVC::kDimmingTag) ++n;
        return n;
    }
    // True while the sheet's view hangs on the window; it turns false once the slide-out has
    // removed it.
    bool sheetOnWindow() const { return editor->actionView()->view()->superview() == window; }
    std::shared_ptr<platform::PickerView> picker() const {
        // Searches the whole window by tag; the result is null once the sheet and its picker are
        // gone.
        return std::dynamic_pointer_cast<platform::PickerView>(window->viewWithTag(PVAEditBankVC::kPickerTag));
    }
    // A tap on the dimmed area above the sheet.
    bool tapDimmedArea() { return driver.tapAt({20, 100}); }

    // An ASSERT in a void helper returns only from the helper, so a failed answer is reported and
    // the test goes on. With fiveBanks, row 0 is 中国建设银行, row 1 中国招商银行 and row 3 中国农业银行.
    void loadBanks(const Json& banks = fiveBanks()) { ASSERT_TRUE(answerOk(kBankTypePath, banks)); }

    std::shared_ptr<PBBaseVC> home;
    std::shared_ptr<PVAEditBankVC> editor;
};

TEST_F(EditBankTest, AddModeTakesTheFirstBankAtStart) {
    openEditor();
    EXPECT_EQ(overlayTitle(), "获取银行...");
    // The start request carries no parameters at all.
    EXPECT_TRUE(ScriptedTransport::parametersOf(*transport->pendingRequest(kBankTypePath)).empty());
    for (const char* shown : {"添加银行卡", "只支持储蓄卡", "请选择银行", "持卡人姓名", "开户行名称", "银行卡号",
                              "请认真核对你的账户信息", "添加"})
        EXPECT_TRUE(driver.isShowing(shown)) << shown;
    EXPECT_EQ(editor->field(PVAEditBankVC::kCardFieldTag)->keyboardType(), platform::KeyboardType::NumberPad);
    loadBanks();
    EXPECT_FALSE(overlayShown());
    EXPECT_EQ(bankField(), "中国建设银行");
    EXPECT_EQ(editor->selectedBank(), "中国建设银行");

    // The list is there: the sheet opens without a request, and "完成" keeps the bank.
    ASSERT_TRUE(tapBankField()) << driver.lastFailure();
    // Still one request: the sheet reuses the list from the start load.
    EXPECT_EQ(sent(kBankTypePath), 1u);
    ASSERT_TRUE(picker());
    EXPECT_EQ(picker()->numberOfRows(), 5);
    EXPECT_EQ(picker()->textOfRow(3), "中国农业银行");
    ASSERT_TRUE(driver.tapText("完成")) << driver.lastFailure();
    EXPECT_EQ(bankField(), "中国建设银行");
}

// A record's bank code may be a number or a string; a code the editor cannot resolve leaves the
// bank field empty, and a later list load leaves it that way.
TEST_F(EditBankTest, EditModeShowsTheRecordAndKeepsItsBank) {
    struct Case {
        const char* name;
        Json record;
        const char* bank;
    };
    // The text code "7" resolves to 农村商业银行; code 9 resolves to nothing and shows "".
    const std::vector<Case> cases = {
        {"number code", kFarmersCard, "中国农业银行"},
        {"text code", bankCard("7", "12", "罗湖支行", "李四", "6217000000000000"), "农村商业银行"},
        {"unknown code", bankCard(9, 3, "福田支行", "王五", "6212000000000000"), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openEditor(c.record);
        auto title =
            std::dynamic_pointer_cast<platform::Label>(editor->navView()->viewWithTag(PVAEditBankVC::kTitleTag));
        ASSERT_TRUE(title);
        EXPECT_EQ(title->text(), "修改银行卡");
        auto save =
            std::dynamic_pointer_cast<platform::Button>(editor->contentView()->viewWithTag(PVAEditBankVC::kSaveTag));
        EXPECT_EQ(save->currentTitle(), std::optional<std::string>("保存"));
        EXPECT_EQ(bankField(), c.bank);
        EXPECT_EQ(text(PVAEditBankVC::kHolderFieldTag), c.record["UserName"].get<std::string>());
        EXPECT_EQ(text(PVAEditBankVC::kBranchFieldTag), c.record["RegBank"].get<std::string>());
        EXPECT_EQ(text(PVAEditBankVC::kCardFieldTag), c.record["CardNumber"].get<std::string>());
        loadBanks();
        EXPECT_EQ(bankField(), c.bank) << "the start load never changes the bank of a record";
    }
}

// After a start load that brought no bank, the bank field loads the list
// again; the add form keeps its empty field, the edit form takes the first bank.
TEST_F(EditBankTest, AFailedOrEmptyStartLoadIsRetriedFromTheField) {
    struct Case {
        const char* name;
        std::function<void()> fail;
    };
    // Four ways the start load can bring no bank: status 0, a time-out, an empty array, and an
    // object where a list belongs.
    const std::vector<Case> failures = {
        {"refused",
         [this] {
             answer(kBankTypePath, {{"StatusCode", 0}, {"Message", "查询失败"}});
         }},
        {"time-out", [this] { timeOut(kBankTypePath); }},
        {"empty", [this] { answerOk(kBankTypePath, Json::array()); }},
        {"no list",
         [this] {
             answerOk(kBankTypePath, {{"Name", "中国农业银行"}});
         }},
    };
    for (bool edit : {false, true}) {
        for (const auto& c : failures) {
            SCOPED_TRACE(std::string(c.name) + (edit ? " edit" : " add"));
            openEditor(edit ? std::optional<Json>(kFarmersCard) : std::nullopt);
            const std::string before = edit ? "中国农业银行" : "";
            c.fail();
            EXPECT_EQ(shownMessage(), std::nullopt) << "the bank list fails silently";
            EXPECT_TRUE(editor->bankTypes().empty());
            EXPECT_EQ(bankField(), before);

            ASSERT_TRUE(tapBankField()) << driver.lastFailure();
            // The field tap asks for the list again behind the overlay; no dimming appears until
            // the list arrives.
            EXPECT_EQ(overlayTitle(), "获取银行...");
            EXPECT_EQ(dimmingViews(), 0u);
            loadBanks();
            EXPECT_EQ(bankField(), edit ? "中国建设银行" : "");
            EXPECT_EQ(dimmingViews(), 1u);
            ASSERT_TRUE(picker());
            EXPECT_EQ(picker()->selectedRow(), 0);
            ASSERT_TRUE(driver.tapText("完成"));
            // Half a second lets the slide-out finish, so the next case starts on a window with no
            // dimming view.
            driver.advance(0.5);
        }
    }
}

// A field load that returns an empty list opens no sheet and caches nothing, so each later tap
// asks the server again.
TEST_F(EditBankTest, AnEmptyListFromTheFieldOpensNothingUntilTheNextTap) {
    openEditor();
    ASSERT_TRUE(answerOk(kBankTypePath, Json::array()));
    ASSERT_TRUE(tapBankField());
    ASSERT_TRUE(answerOk(kBankTypePath, Json::array()));
    EXPECT_EQ(dimmingViews(), 0u);
    EXPECT_FALSE(sheetOnWindow());
    // Time alone sends nothing: the count stays at 2 until the next tap.
    driver.advance(1);
    EXPECT_EQ(sent(kBankTypePath), 2u);
    ASSERT_TRUE(tapBankField());
    EXPECT_EQ(sent(kBankTypePath), 3u);
}

TEST_F(EditBankTest, TheSheetRisesOverADimmedWindow) {
    openEditor();
    loadBanks();
    ASSERT_TRUE(tapBankField());
    // The dimming view covers the whole screen at 15% opacity, and the sheet is 220 points high at
    // the bottom; on a 640-point screen it starts at y 420, with the picker's 180 points under a
    // 40-point top bar.
    const double w = platform::Screen::main().width, h = platform::Screen::main().height;
    auto dimming = window->viewWithTag(PVAEditBankVC::kDimmingTag);
    ASSERT_TRUE(dimming);
    EXPECT_EQ(dimming->frame(), (platform::Rect{0, 0, w, h}));
    EXPECT_DOUBLE_EQ(dimming->alpha(), 0.15);
    EXPECT_EQ(editor->actionView()->view()->frame(), (platform::Rect{0, h - 220, w, 220}));
    EXPECT_EQ(picker()->frame(), (platform::Rect{0, 40, w, 180}));
    EXPECT_EQ(picker()->superview(), editor->actionView()->view());
    // The dimmed window takes every tap outside the sheet.
    EXPECT_FALSE(driver.tapText("添加")) << "covered";
    EXPECT_EQ(sent(kAddBankPath), 0u);
}

// "完成" takes the row the picker shows, and a tap on the dimmed area keeps the field as it was;
// either way the sheet slides out and its picker is removed.
TEST_F(EditBankTest, TheSheetChoosesOrCancels) {
    struct Case {
        const char* name;
        std::optional<Json> record;
        int64_t turnTo;    // -1: the picker is not turned
        bool done;         // "完成", else a tap on the dimmed area
        const char* bank;  // the bank field after the sheet closed
    };
    const std::vector<Case> cases = {
        {"turned, done", std::nullopt, 3, true, "中国农业银行"},
        {"turned, cancelled", std::nullopt, 3, false, "中国建设银行"},
        {"untouched, cancelled", std::nullopt, -1, false, "中国建设银行"},
        {"record, turned, cancelled", kFarmersCard, 4, false, "中国农业银行"},
        {"record, turned, done", kFarmersCard, 1, true, "中国招商银行"},
        // Nothing chose a bank yet: the record's bank stays.
        {"record, untouched, done", kFarmersCard, -1, true, "中国农业银行"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openEditor(c.record);
        loadBanks();
        ASSERT_TRUE(tapBankField());
        ASSERT_TRUE(picker());
        EXPECT_EQ(picker()->selectedRow(), 0) << "the picker starts on its first row whatever the field holds";
        if (c.turnTo >= 0) {
            ASSERT_TRUE(driver.pickRow(picker(), c.turnTo)) << driver.lastFailure();
        }
        if (c.done)
            ASSERT_TRUE(driver.tapText("完成")) << driver.lastFailure();
        else
            ASSERT_TRUE(tapDimmedArea()) << driver.lastFailure();
        // The field and selectedBank agree after each close; for example, turning to row 1 and
        // tapping "完成" gives 中国招商银行 even over a record's bank.
        EXPECT_EQ(bankField(), c.bank);
        EXPECT_EQ(editor->selectedBank(), c.bank);
        // Half a second covers the slide-out, after which no dimming view, sheet or picker is
        // left.
        driver.advance(0.5);
        EXPECT_EQ(dimmingViews(), 0u);
        EXPECT_FALSE(sheetOnWindow());
        EXPECT_EQ(picker(), nullptr);
    }
}

// Add mode whose list came only through the field: "完成" takes the bank the picker shows.
TEST_F(EditBankTest, DoneBeforeAnyChoiceNeverLeavesTheFieldBlank) {
    openEditor();
    ASSERT_TRUE(timeOut(kBankTypePath));
    ASSERT_TRUE(tapBankField());
    loadBanks();
    // A list that came through the field sets no bank in add mode, so selectedBank stays empty
    // until the sheet closes with "完成".
    EXPECT_EQ(bankField(), "");
    EXPECT_EQ(editor->selectedBank(), std::nullopt);
    ASSERT_TRUE(driver.tapText("完成")) << driver.lastFailure();
    EXPECT_EQ(bankField(), "中国建设银行");
}

// The slide-out lasts more than 0.2 and at most 0.5 seconds; a tap during it opens no second sheet
// and keeps the same picker.
TEST_F(EditBankTest, ATapDuringTheSlideOutDoesNothing) {
    openEditor();
    loadBanks();
    ASSERT_TRUE(tapBankField());
    auto firstPicker = picker();
    ASSERT_TRUE(driver.tapText("完成"));
    // Right after "完成" the sheet is Closing, not yet closed.
    EXPECT_EQ(editor->actionView()->state(), PVAPickerSheet::State::Closing);
    driver.advance(0.2);
    // The dimming view is clear by now: the finger reaches the field below.
    ASSERT_TRUE(tapBankField()) << driver.lastFailure();
    EXPECT_EQ(dimmingViews(), 1u);
    EXPECT_EQ(picker(), firstPicker);
    driver.advance(0.3);
    EXPECT_EQ(dimmingViews(), 0u);
    EXPECT_FALSE(sheetOnWindow());
    // The old picker is detached, not kept for reuse.
    EXPECT_EQ(firstPicker->superview(), nullptr);

    // Closed, the field opens a new sheet with a new picker.
    ASSERT_TRUE(tapBankField());
    EXPECT_EQ(dimmingViews(), 1u);
    ASSERT_TRUE(picker());
    EXPECT_NE(picker(), firstPicker);
    EXPECT_EQ(picker()->selectedRow(), 0);
}

// The editor can be released during the slide-out, and the sheet still removes itself and its
// picker from the window.
TEST_F(EditBankTest, TheSlideOutFinishesAfterTheScreenWent) {
    openEditor();
    loadBanks();
    ASSERT_TRUE(tapBankField());
    ASSERT_TRUE(tapDimmedArea());
    // The sheet's view is kept here so it can be checked after the editor is gone.
    auto sheet = editor->actionView()->view();
    std::weak_ptr<PVAEditBankVC> weak = editor;
    // The fixture's pointer is dropped so that only the navigation stack holds the editor;
    // weak.expired then shows that nothing else kept it alive.
    editor.reset();
    nav->popViewControllerAnimated(false);
    driver.pump();
    EXPECT_TRUE(weak.expired());
    driver.advance(0.5);
    EXPECT_EQ(dimmingViews(), 0u);
    EXPECT_EQ(sheet->superview(), nullptr);
    EXPECT_EQ(window->viewWithTag(PVAEditBankVC::kPickerTag), nullptr);
}

// The checks in their order; a save that passes them all reaches the server.
TEST_F(EditBankTest, TheChecksStopASaveInTheirOrder) {
    struct Case {
        const char* name;
        std::string bank, holder, branch, number;
        std::optional<std::string> message;  // none: sent
        std::map<std::string, std::string> sentFields;
    };
    // Passes the number check; changing the last digit to 9 fails it. Among these cases only that
    // change is stopped: spaced groups and "abc" are sent as typed.
    const std::string good = "6228480402564890018";
    const std::vector<Case> cases = {
        {"all empty", "", "", "", "", "请选择银行", {}},
        {"no holder", "中国农业银行", "", "", "", "请输入持卡人姓名", {}},
        {"no branch", "中国农业银行", "张三", "", "", "请输入开户行名称", {}},
        {"no number", "中国农业银行", "张三", "南山支行", "", "请输入银行卡卡号", {}},
        {"wrong check digit", "中国农业银行", "张三", "南山支行", "6228480402564890019", "银行卡卡号输入不正确", {}},
        {"holder of six-per-em spaces",
         "中国农业银行",
         kSixPerEm + kSixPerEm,
         "南山支行",
         good,
         "请输入持卡人姓名",
         {}},
        {"holder of blanks", "中国农业银行", "  ", "南山支行", good, std::nullopt, {{"userName", "  "}}},
        {"six-per-em spaces taken out",
         "中国农业银行",
         "张" + kSixPerEm + "三",
         "南山支行",
         "6228" + kSixPerEm + "480402564890018",
         std::nullopt,
         {{"userName", "张三"}, {"cardNumber", good}}},
        {"spaced groups",
         "中国农业银行",
         "张三",
         "南山支行",
         "6228 4804 0256 4890 018",
         std::nullopt,
         {{"cardNumber", "6228 4804 0256 4890 018"}}},
        {"no digits at all", "中国农业银行", "张三", "南山支行", "abc", std::nullopt, {{"cardNumber", "abc"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openEditor();
        // An empty list sets no bank, so the bank field holds only what setText puts there.
        ASSERT_TRUE(answerOk(kBankTypePath, Json::array()));
        editor->field(PVAEditBankVC::kBankFieldTag)->setText(c.bank);
        // Empty parts are not typed, which leaves those fields empty.
        if (!c.holder.empty()) {
            ASSERT_TRUE(type(PVAEditBankVC::kHolderFieldTag, c.holder));
        }
        if (!c.branch.empty()) {
            ASSERT_TRUE(type(PVAEditBankVC::kBranchFieldTag, c.branch));
        }
        if (!c.number.empty()) {
            ASSERT_TRUE(type(PVAEditBankVC::kCardFieldTag, c.number));
        }
        const size_t before = sent(kAddBankPath);
        ASSERT_TRUE(driver.tapText("添加")) << driver.lastFailure();
        if (c.message) {
            EXPECT_EQ(shownMessage(), *c.message);
            EXPECT_EQ(sent(kAddBankPath), before);
            dismissMessage();
            continue;
        }
        ASSERT_EQ(sent(kAddBankPath), before + 1);
        auto parameters = sentParameters(kAddBankPath).back();
        // Only the listed keys are compared, so each case checks just what it changes.
        for (const auto& [key, value] : c.sentFields) EXPECT_EQ(parameters[key], value) << key;
        // A refusal closes the pending request and leaves a message, which is dismissed before the
        // next case.
        ASSERT_TRUE(answer(kAddBankPath, {{"StatusCode", 0}, {"Message", "银行卡卡号不正确"}}));
        dismissMessage();
    }
}

// Add sends to kAddBankPath without bankId, and edit sends to kModifyBankPath with the record's
// bankId. On success, one alert with a single ordinary "确定" button appears, and the screen pops
// only when it is tapped.
TEST_F(EditBankTest, EachModeSendsItsForm) {
    struct Case {
        const char* name;
        std::optional<Json> record;
        const char* path;
        const char* button;
        const char* overlay;
        std::map<std::string, std::string> parameters;
        const char* success;
    };
    const std::vector<Case> cases = {
        {"add",
         std::nullopt,
         kAddBankPath,
         "添加",
         "添加中...",
         {{"uid", "10001"},
          {"bankType", "中国农业银行"},
          {"userName", "张三"},
          {"regBank", "南山支行"},
          {"cardNumber", "6228480402564890018"}},
         "银行卡添加成功"},
        {"edit",
         kFarmersCard,
         kModifyBankPath,
         "保存",
         "保存中...",
         {{"uid", "10001"},
          {"bankId", "3001"},
          {"bankType", "中国农业银行"},
          {"userName", "张三"},
          {"regBank", "南山支行"},
          {"cardNumber", "6228480402564890018"}},
         "银行卡修改成功"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openEditor(c.record);
        loadBanks();
        if (!c.record) {
            ASSERT_TRUE(tapBankField());
            // Add mode needs a chosen bank, so this one is chosen through the sheet and left to
            // slide out before typing.
            ASSERT_TRUE(driver.pick("中国农业银行")) << driver.lastFailure();
            ASSERT_TRUE(driver.tapText("完成"));
            driver.advance(0.5);
            ASSERT_TRUE(type(PVAEditBankVC::kHolderFieldTag, "张三"));
            ASSERT_TRUE(type(PVAEditBankVC::kBranchFieldTag, "南山支行"));
            ASSERT_TRUE(type(PVAEditBankVC::kCardFieldTag, "6228480402564890018"));
        }
        ASSERT_TRUE(driver.tapText(c.button)) << driver.lastFailure();
        EXPECT_EQ(overlayTitle(), c.overlay);
        // Compares the whole map, so any extra or missing key fails.
        EXPECT_EQ(sentParameters(c.path).back(), c.parameters);
        // An OK status with a null body counts as success.
        ASSERT_TRUE(answerOk(c.path, nullptr));
        auto alert = platform::AlertView::visibleAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), std::nullopt);
        EXPECT_EQ(alert->message(), c.success);
        EXPECT_EQ(alert->buttonTitles(), std::vector<std::string>{"确定"});
        EXPECT_EQ(alert->cancelButtonIndex(), -1) << "an ordinary button";
        EXPECT_EQ(nav->topViewController(), editor) << "the screen waits for the button";
        ASSERT_TRUE(driver.tapAlertButton("确定"));
        EXPECT_EQ(nav->topViewController(), home);
    }
}

// A time-out and a refusal both show a message and keep the screen and the typed input.
TEST_F(EditBankTest, AFailedSaveKeepsTheInput) {
    struct Case {
        const char* name;
        std::function<void()> fail;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"time-out", [this] { timeOut(kModifyBankPath); }, "请求超时"},
        {"refused",
         [this] {
             answer(kModifyBankPath, {{"StatusCode", 0}, {"Message", "银行卡不存在"}});
         },
         "银行卡不存在"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openEditor(kFarmersCard);
        loadBanks();
        ASSERT_TRUE(driver.tapText("保存"));
        c.fail();
        EXPECT_EQ(shownMessage(), c.message);
        dismissMessage();
        EXPECT_EQ(nav->topViewController(), editor);
        EXPECT_EQ(text(PVAEditBankVC::kHolderFieldTag), "张三");
    }
}

// After a renewal the save reads and checks the fields as they are then.
TEST_F(EditBankTest, ARenewedSaveReadsTheFieldsAgain) {
    std::vector<PBLoginRenewal::Completion> held;
    // The hook keeps every completion instead of calling it, so the test decides when each renewal
    // finishes.
    PBLoginRenewal::install([&held](PBLoginRenewal::Completion done) { held.push_back(std::move(done)); });
    openEditor(kFarmersCard);
    loadBanks();
    ASSERT_TRUE(driver.tapText("保存"));
    // A 401 on the save starts exactly one renewal.
    ASSERT_TRUE(answer401(kModifyBankPath));
    ASSERT_EQ(held.size(), 1u);
    // The branch is changed while the renewal is pending; the repeated save must send the new
    // value.
    ASSERT_TRUE(driver.clearText(editor->field(PVAEditBankVC::kBranchFieldTag)));
    ASSERT_TRUE(type(PVAEditBankVC::kBranchFieldTag, "福田支行"));
    held.front()(true);
    settle();
    ASSERT_EQ(sent(kModifyBankPath), 2u);
    EXPECT_EQ(sentParameters(kModifyBankPath).back().at("regBank"), "福田支行");
    // A second 401 renews nothing.
    ASSERT_TRUE(answer401(kModifyBankPath));
    EXPECT_EQ(held.size(), 1u);
    // Dismisses the message left by the second 401.
    dismissMessage();

    // A field emptied before the renewal answers stops the repeat at its check.
    ASSERT_TRUE(driver.tapText("保存"));
    ASSERT_TRUE(answer401(kModifyBankPath));
    ASSERT_EQ(held.size(), 2u);
    ASSERT_TRUE(driver.clearText(editor->field(PVAEditBankVC::kCardFieldTag)));
    held.back()(true);
    settle();
    EXPECT_EQ(shownMessage(), "请输入银行卡卡号");
    // The repeat stops at the empty-number check, so the count stays at 3.
    EXPECT_EQ(sent(kModifyBankPath), 3u);
}

TEST_F(EditBankTest, TheKeyboardShortensTheFormFromItsBuiltFrame) {
    openEditor(kFarmersCard);
    loadBanks();
    // The frame the form was built with, before any keyboard appeared.
    const platform::Rect built = editor->contentFrame();
    const double keyboard = platform::Keyboard::frame().height();
    ASSERT_TRUE(driver.tap(editor->field(PVAEditBankVC::kCardFieldTag)));
    auto shortened = built;
    // Only the height shrinks, by the keyboard's height; the origin stays.
    shortened.size.height -= keyboard;
    EXPECT_EQ(editor->contentView()->frame(), shortened);
    // Another field takes the keyboard: the notifications come again, the form stays.
    ASSERT_TRUE(driver.tap(editor->field(PVAEditBankVC::kHolderFieldTag)));
    // A repeated show notification must not shorten the form a second time.
    platform::Keyboard::show();
    EXPECT_EQ(editor->contentView()->frame(), shortened);
    // A tap on the form ends editing and gives the frame back.
    ASSERT_TRUE(driver.tapAt({20, 64 + 280}));
    EXPECT_FALSE(platform::Keyboard::isVisible());
    EXPECT_EQ(editor->contentView()->frame(), built);

    // Hidden behind another screen it no longer listens.
    nav->pushViewController(std::make_shared<PBBaseVC>(), false);
    platform::Keyboard::show();
    EXPECT_EQ(editor->contentView()->frame(), built);
    // The keyboard is left hidden when the test ends.
    platform::Keyboard::hide();
}

}  // namespace
