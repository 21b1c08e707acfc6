/*
 * Exercises the console's general commands against PlaygroundScreen: tap, type, clear, alert,
 * wait, swipe, open, screen, registered commands and scripts. The screen is the root of a
 * navigation controller whose bar is hidden. Each button's action appends its own name to taps,
 * which shows which control a command reached and that failed commands reached none. The console's
 * callback advances the main queue by half a second. The script tests rely on runScript returning
 * 1 at the first failed step, and 0 when every step passes or the script quits.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "app/Console.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Label.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/NavigationController.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "platform/testing/TestContext.h"

using namespace platform;

namespace {

// The action is moved into a touch-up-inside handler with no target object. A tap that the console
// delivers therefore runs it once.
std::shared_ptr<Button> makeButton(Rect frame, std::function<void()> action) {
    auto b = Button::create(frame);
    b->addTarget(
        nullptr, [action = std::move(action)](Control&) { action(); }, ControlEventTouchUpInside);
    return b;
}

// One screen with something for every kind of command: a titled button, a
// tagged one, a picture-only one, a field, a two-page scroller and an alert.
class PlaygroundScreen : public ViewController {
public:
    std::vector<std::string> taps;
    std::shared_ptr<TextField> field;
    std::shared_ptr<ScrollView> pages;

    void viewDidLoad() override {
        // Covers x 20 to 120, y 80 to 120.
        auto titled = makeButton({20, 80, 100, 40}, [this] { taps.push_back("titled"); });
        titled->setTitle("提交");
        view()->addSubview(titled);
        // Covers x 140 to 240, y 80 to 120, so the point "190,100" lands inside it. Its tag 77
        // gives a second way to reach it.
        auto tagged = makeButton({140, 80, 100, 40}, [this] { taps.push_back("tagged"); });
        tagged->setTitle("其他");
        tagged->setTag(77);
        view()->addSubview(tagged);
        // Has an image and no title, so it can only be found by the image's name or by a point.
        auto picture = makeButton({260, 80, 40, 40}, [this] { taps.push_back("picture"); });
        picture->setImage(Image::named("点击进入.png"));
        view()->addSubview(picture);
        // Shows an alert with a cancel button and one other button. While it is up it covers the
        // screen, so taps on the screen underneath fail.
        auto asking = makeButton({20, 140, 100, 40}, [] {
            AlertView::initWithTitle(std::nullopt, "确定删除？", {}, "取消", {"删除"})->show();
        });
        asking->setTitle("询问");
        view()->addSubview(asking);

        // Starts with only a placeholder. One test adds tag 5 later so that clear can reach it by
        // tag.
        field = TextField::create({20, 200, 200, 30});
        field->setPlaceholder("手机号码");
        view()->addSubview(field);

        double w = Screen::main().width;
        // Paging is on and the content is two screen widths wide, so one swipe moves exactly one
        // width w.
        pages = ScrollView::create({0, 300, w, 200});
        pages->setPagingEnabled(true);
        pages->setContentSize({w * 2, 200});
        for (int i = 0; i < 2; ++i) {
            // Each label sits 20 points into its own page, so "第1页" is only visible on the first
            // page.
            auto label = Label::create({w * i + 20, 20, 100, 20});
            label->setText("第" + std::to_string(i + 1) + "页");
            pages->addSubview(label);
        }
        view()->addSubview(pages);
    }
};

// The target of the open test. It is registered under its name only for the length of that test.
class PushedScreen : public ViewController {
public:
    void viewDidLoad() override {
        auto label = Label::create({20, 100, 200, 20});
        label->setText("新页面");
        view()->addSubview(label);
    }
};

class ProgramConsoleTest : public ::testing::Test {
protected:
    void SetUp() override {
        nav->setNavigationBarHidden(true);
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        // Image lookup depends on bundled resources. The assertion stops each test early if they
        // are absent, instead of letting the picture case fail for another reason.
        ASSERT_TRUE(Image::named("点击进入.png")) << "the bundle's placeholder images are missing";
    }

    Console::Outcome run(const std::string& line) { return console.execute(line); }

    platform::testing::TestContext context;
    std::shared_ptr<Window> window = Window::create(Screen::main().bounds());
    std::shared_ptr<PlaygroundScreen> screen = std::make_shared<PlaygroundScreen>();
    std::shared_ptr<NavigationController> nav =
        NavigationController::initWithRootViewController<NavigationController>(screen);
    std::ostringstream out;
    Console console{out, Console::Options{[] { MainQueue::advance(0.5); }, 0.05, false}};
};

TEST_F(ProgramConsoleTest, TapFindsItsTargetByTextTagPointOrPicture) {
    struct Case {
        std::string command;
        std::string tapped;
    };
    // The last case checks that leading, inner and trailing spaces around the command word are
    // ignored.
    for (const Case& c : std::vector<Case>{{"tap 提交", "titled"},
                                           {"tap #77", "tagged"},
                                           {"tap 190,100", "tagged"},
                                           {"tap 点击进入.png", "picture"},
                                           {"  tap   提交  ", "titled"}}) {
        screen->taps.clear();
        EXPECT_EQ(run(c.command), Console::Outcome::Done) << c.command << ": " << console.lastFailure();
        EXPECT_EQ(screen->taps, std::vector<std::string>{c.tapped}) << c.command;
    }
}

TEST_F(ProgramConsoleTest, FailedCommandsSayWhyAndChangeNothing) {
    struct Case {
        std::string command;
        std::string reason;  // a part of the message
    };
    // "tap #12345" has an empty reason. find("") returns 0, so that case checks only that the
    // command fails.
    for (const Case& c : std::vector<Case>{{"tap 不存在", "no visible text or image"},
                                           {"tap #12345", ""},
                                           {"tap", "tap what"},
                                           {"type 没有 123", "no visible field"},
                                           {"alert 确定", "no alert"},
                                           {"wait soon", "seconds"},
                                           {"wait -1", "seconds"},
                                           {"swipe sideways", "left, right, up or down"},
                                           {"pull", "no visible list"},
                                           {"open PVANoSuchScreen", "no screen class"},
                                           {"shot screen", "FILE.png"},
                                           {"push " + std::string(4097, 'p'), "at most 4096 bytes"},
                                           {"dance", "unknown command"}}) {
        EXPECT_EQ(run(c.command), Console::Outcome::Failed) << c.command;
        EXPECT_NE(console.lastFailure().find(c.reason), std::string::npos)
            << c.command << ": " << console.lastFailure();
    }
    // After every failure, no button ran and nothing was pushed onto the navigation stack.
    EXPECT_TRUE(screen->taps.empty());
    EXPECT_EQ(nav->topViewController(), screen);
}

// Points and tags are read in one pass: no length of argument may crash the
// console or make it crawl.
TEST_F(ProgramConsoleTest, PointsAndTagsOfAnyLengthAreReadWithoutCrashing) {
    const std::string digits(100000, '7');
    struct Case {
        std::string command;
        bool done;
        std::string tapped;
    };
    // Tags with 19 digits fail even when they are only leading zeros, while 18 digits that reach
    // 77 tap the tagged button. Spaces and a tab around the comma are accepted. A dot needs a
    // digit after it, and negative points fail.
    for (const Case& c : std::vector<Case>{{"tap " + digits, false, ""},
                                           {"tap " + digits + "," + digits, false, ""},
                                           {"tap 190," + digits, false, ""},
                                           {"tap 190.5  ,\t100", true, "tagged"},
                                           {"tap 190,100.25", true, "tagged"},
                                           {"tap 190,", false, ""},
                                           {"tap 190,100,", false, ""},
                                           {"tap 1.,100", false, ""},
                                           {"tap -3,-4", false, ""},
                                           {"tap #" + digits, false, ""},
                                           {"tap #-" + digits, false, ""},
                                           {"tap #0000000000000000077", false, ""},
                                           {"tap #000000000000000077", true, "tagged"},
                                           {"tap #7 7", false, ""},
                                           {"alert #" + digits, false, ""}}) {
        screen->taps.clear();
        EXPECT_EQ(run(c.command), c.done ? Console::Outcome::Done : Console::Outcome::Failed)
            << c.command.substr(0, 40) << ": " << console.lastFailure().substr(0, 200);
        EXPECT_EQ(screen->taps, c.tapped.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.tapped})
            << c.command.substr(0, 40);
    }
}

TEST_F(ProgramConsoleTest, TypeAndClearReachTheFieldByPlaceholderOrTag) {
    // The field is found by its placeholder while it is empty.
    ASSERT_EQ(run("type 手机号码 13800138000"), Console::Outcome::Done) << console.lastFailure();
    EXPECT_EQ(screen->field->text(), "13800138000");
    screen->field->setTag(5);
    ASSERT_EQ(run("clear #5"), Console::Outcome::Done) << console.lastFailure();
    EXPECT_EQ(screen->field->text(), "");
    // The quotes delimit the name. Everything after it, inner space included, is typed into the
    // field, which the earlier clear left empty.
    ASSERT_EQ(run("type \"手机号码\" 1 2"), Console::Outcome::Done) << console.lastFailure();
    EXPECT_EQ(screen->field->text(), "1 2");
}

// A filled field keeps its name: a secure one shows only dots, yet `type` and
// `clear` still find it by its placeholder, and the outline prints it.
TEST_F(ProgramConsoleTest, AFilledFieldIsStillFoundByItsPlaceholder) {
    auto password = TextField::create({20, 240, 200, 30});
    password->setPlaceholder("密码");
    // Secure entry shows dots instead of the text, so the field cannot be found by the text it
    // shows.
    password->setSecureTextEntry(true);
    screen->view()->addSubview(password);

    ASSERT_EQ(run("type 密码 123456"), Console::Outcome::Done) << console.lastFailure();
    EXPECT_EQ(password->text(), "123456");
    // type appends instead of replacing: "123456" plus "7" gives "1234567".
    ASSERT_EQ(run("type 密码 7"), Console::Outcome::Done) << console.lastFailure();
    EXPECT_EQ(password->text(), "1234567");
    ASSERT_EQ(run("type 手机号码 138"), Console::Outcome::Done) << console.lastFailure();
    ASSERT_EQ(run("type 手机号码 00"), Console::Outcome::Done) << console.lastFailure();
    EXPECT_EQ(screen->field->text(), "13800");
    EXPECT_EQ(password->text(), "1234567") << "each name reaches its own field";

    // The outline prints the dots with the name beside them.
    ASSERT_EQ(run("screen"), Console::Outcome::Done) << console.lastFailure();
    std::string outline = out.str();
    // Returns the whole line that holds the first match. When the match is on the first line,
    // rfind gives npos, and npos + 1 wraps to 0.
    auto lineWith = [&outline](const std::string& text) {
        auto at = outline.find(text);
        if (at == std::string::npos) return std::string();
        auto start = outline.rfind('\n', at);
        return outline.substr(start + 1, outline.find('\n', at) - start - 1);
    };
    // Seven dots stand for the seven typed characters.
    EXPECT_NE(lineWith("\"•••••••\"").find("placeholder=\"密码\""), std::string::npos) << outline;
    EXPECT_NE(lineWith("\"13800\"").find("placeholder=\"手机号码\""), std::string::npos) << outline;

    // Clearing by placeholder empties only the secure field.
    ASSERT_EQ(run("clear 密码"), Console::Outcome::Done) << console.lastFailure();
    EXPECT_EQ(password->text(), "");
    EXPECT_EQ(screen->field->text(), "13800");
    // The shown text comes first: a field showing "13800" is found by it too.
    ASSERT_EQ(run("clear 13800"), Console::Outcome::Done) << console.lastFailure();
    EXPECT_EQ(screen->field->text(), "");
    // An empty field prints its placeholder as its text, without the extra name.
    out.str("");
    ASSERT_EQ(run("screen"), Console::Outcome::Done);
    // Both fields are now empty, so neither line carries a placeholder= annotation.
    EXPECT_EQ(out.str().find("placeholder=\""), std::string::npos) << out.str();
}

TEST_F(ProgramConsoleTest, AlertButtonsAreTappedByTitle) {
    ASSERT_EQ(run("tap 询问"), Console::Outcome::Done) << console.lastFailure();
    ASSERT_TRUE(AlertView::visibleAlert());
    // The alert is shown, so the button under it cannot be tapped.
    EXPECT_EQ(run("tap 提交"), Console::Outcome::Failed) << "the alert covers the screen";
    EXPECT_EQ(run("alert 删除"), Console::Outcome::Done) << console.lastFailure();
    EXPECT_FALSE(AlertView::visibleAlert());
}

TEST_F(ProgramConsoleTest, SwipePagesTheScrollerBothWays) {
    double w = Screen::main().width;
    ASSERT_EQ(run("swipe left"), Console::Outcome::Done) << console.lastFailure();
    // One swipe left moves the content by exactly one page width.
    EXPECT_DOUBLE_EQ(screen->pages->contentOffset().x, w);
    ASSERT_EQ(run("swipe right"), Console::Outcome::Done) << console.lastFailure();
    EXPECT_DOUBLE_EQ(screen->pages->contentOffset().x, 0);
}

TEST_F(ProgramConsoleTest, WaitMovesTheClock) {
    // Clock time moves only through the console's wait. The difference shows that wait 2.5
    // advanced it by at least that much.
    double before = Clock::now();
    ASSERT_EQ(run("wait 2.5"), Console::Outcome::Done);
    EXPECT_GE(Clock::now() - before, 2.5);
}

TEST_F(ProgramConsoleTest, OpenPushesARegisteredScreenOnTheShownNavigation) {
    // The name is unregistered before the assertion. A failing assert then cannot leave the class
    // registered for other tests.
    ScreenRegistry::registerClass("ProgramConsolePushedScreen", [] { return std::make_shared<PushedScreen>(); });
    auto outcome = run("open ProgramConsolePushedScreen");
    ScreenRegistry::unregisterClass("ProgramConsolePushedScreen");
    ASSERT_EQ(outcome, Console::Outcome::Done) << console.lastFailure();
    EXPECT_TRUE(std::dynamic_pointer_cast<PushedScreen>(nav->topViewController()));
}

TEST_F(ProgramConsoleTest, RegisteredCommandsRunAndShowInHelp) {
    std::string heard;
    // Takes the command word, its help line and a handler. The handler gets the rest of the line
    // after the command word.
    registerConsoleCommand("echo-test", "echo-test WORDS   repeat the words", [&heard](const std::string& words) {
        heard = words;
        return words == "bad" ? ConsoleResult::failed("bad words") : ConsoleResult::done("heard " + words);
    });
    EXPECT_EQ(run("echo-test share ok"), Console::Outcome::Done);
    EXPECT_EQ(heard, "share ok");
    EXPECT_NE(out.str().find("heard share ok"), std::string::npos);
    EXPECT_EQ(run("echo-test bad"), Console::Outcome::Failed);
    // The failure text is the handler's message exactly, with nothing added.
    EXPECT_EQ(console.lastFailure(), "bad words");
    EXPECT_NE(console.help().find("echo-test WORDS   repeat the words"), std::string::npos);
    EXPECT_NE(console.help().find("shot FILE.png"), std::string::npos);
}

TEST_F(ProgramConsoleTest, ScriptStopsAtTheFirstFailedStepAndPrintsTheScreen) {
    std::istringstream script(
        "# a comment\n"
        "\n"
        "tap 提交\n"
        "expect 第1页\n"
        "expect 没有这个\n"
        "tap 提交\n");
    EXPECT_EQ(console.runScript(script, "steps.pavo"), 1);
    EXPECT_EQ(screen->taps.size(), 1u) << "nothing after the failed step runs";
    // The failure names the script, the line number and the step as written.
    EXPECT_NE(out.str().find("steps.pavo:5: step failed: expect 没有这个"), std::string::npos) << out.str();
    // On failure the screen outline is printed, and it shows the visible page label in quotes.
    EXPECT_NE(out.str().find("\"第1页\""), std::string::npos) << "the screen is printed:\n" << out.str();
}

TEST_F(ProgramConsoleTest, ScriptPassesOrQuitsEarly) {
    std::istringstream passing("tap 提交\nexpect 提交\n");
    EXPECT_EQ(console.runScript(passing, "a.pavo"), 0);
    std::istringstream quitting("tap 提交\nquit\ntap 不存在\n");
    EXPECT_EQ(console.runScript(quitting, "b.pavo"), 0);
    // One tap from each script. quit stops before the tap on missing text could fail.
    EXPECT_EQ(screen->taps.size(), 2u);
}

}  // namespace
