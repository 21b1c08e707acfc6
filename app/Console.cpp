/*
 * Reads console commands, typed one at a time or from a script, and drives the running app through
 * `driver_`. Commands include tapping, typing, swiping, pulling lists, picking rows, waiting,
 * taking screenshots, opening registered screens, delivering push payloads and moving the app to
 * and from the background. `execute` trims a line, splits off the command word, dispatches it
 * through `run`, then settles the main queue, prints the result and optionally the screen, and
 * remembers a failure. `runScript` feeds each line of a stream through `execute` and stops at the
 * first failure, naming the script and line. Extra commands come from a process-wide registry
 * filled by `registerConsoleCommand` and guarded by one mutex; `run` consults it after its
 * built-ins but before "push".
 */
#include "app/Console.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <istream>
#include <mutex>
#include <ostream>

#include "account/PVAMenuScreens.h"
#include "platform/ui/Application.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/NavigationController.h"
#include "platform/services/PushServiceB.h"
#include "platform/ui/RefreshFooterView.h"
#include "platform/ui/RefreshHeaderView.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SideMenuController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace {

// One registered command: its usage line, which `help` prints, and the handler `run` calls with
// the text after the command word.
struct Registered {
    std::string usage;
    ConsoleHandler handler;
};

// Filled from static initialisers of other files; guarded for that reason.
std::map<std::string, Registered>& registry() {
    // A function-local static is built on its first call, so a registration made while another
    // file's statics are being initialised still finds a ready map. Because it is a map keyed by
    // name, `help` lists the registered commands in name order, and registering a name twice
    // replaces the first entry.
    static std::map<std::string, Registered> commands;
    return commands;
}

// Also a function-local static, for the same reason; registration, `help` and the lookup in `run`
// all lock it.
std::mutex& registryMutex() {
    static std::mutex m;
    return m;
}

// Usage lines for the built-in commands; `help` appends each registered command's usage line after
// these.
const char* const kBuiltInHelp =
    "  tap TEXT | tap #TAG | tap X,Y   tap a text, an image name (as the screen prints it), a tag or a point\n"
    "  type FIELD TEXT                 type into the field found by its text, placeholder or #TAG\n"
    "                                  (quote a FIELD with blanks: type \"a b\" text)\n"
    "  clear FIELD                     empty that field\n"
    "  alert BUTTON                    tap the visible alert's button\n"
    "  alert-type TEXT                 type into the visible alert's field\n"
    "  swipe left|right|up|down        a finger across the screen (pages, lists, the side menu)\n"
    "  swipe left TEXT                 swipe the row showing TEXT: its delete control shows\n"
    "  pull                            pull the visible list down to refresh it\n"
    "  pull up                         pull the visible list up past its end to load more\n"
    "  pick TEXT                       turn the visible picker to the row showing TEXT\n"
    "  pick YYYY-MM-DD                 turn the visible date picker to that day (held to its latest day)\n"
    "  wait SECONDS                    let time pass\n"
    "  screen                          print the screen\n"
    "  shot FILE.png                   save a picture of the screen (its folder is made when missing)\n"
    "  open CLASS                      push a registered screen on the top navigation controller (a screen\n"
    "                                  the side menu shows becomes its content, as the menu's rows do)\n"
    "                                  (PVAAdDetailVC, PVAAdRandomVC, PVAPresentVC, PVAInterlocutionVC, PVAAwardsVC,\n"
    "                                  PVAShopVC, PVAMerchantVC: nothing in the app itself opens them)\n"
    "  push PAYLOAD                    push service B delivers the text \"time---title---content\"\n"
    "  background | foreground         the app leaves for the background, or comes back\n"
    "  expect TEXT                     (scripts) wait until the text or image name shows, fail otherwise\n"
    "  help | quit\n";

// Strips blanks at both ends; for example "  tap OK \n" becomes "tap OK". A text made only of
// blanks gives an empty string, which also keeps `find_last_not_of` from being used with npos.
std::string trim(const std::string& text) {
    const char* blanks = " \t\r\n";
    auto first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// "word rest" -> {"word", "rest"}; a leading quoted part is one word.
std::pair<std::string, std::string> splitFirst(const std::string& text) {
    // A quoted first word may contain blanks: `"a b" text` gives {"a b", "text"}. With no closing
    // quote the line falls through to the blank split instead, so `"a b` gives {"\"a", "b"}.
    std::string t = trim(text);
    if (!t.empty() && t[0] == '"') {
        auto close = t.find('"', 1);
        if (close != std::string::npos) return {t.substr(1, close - 1), trim(t.substr(close + 1))};
    }
    // With no blank, the whole text is the word and the rest is empty.
    auto blank = t.find_first_of(" \t");
    if (blank == std::string::npos) return {t, {}};
    return {t.substr(0, blank), trim(t.substr(blank + 1))};
}

// The arguments are read by hand in one pass: a command line of any length
// must neither crash the console nor take long.
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// "#123" or "#-4": up to 18 digits, so the number always fits.
std::optional<int64_t> tagOf(const std::string& text) {
    // "#" or "#-" alone has no digits and is rejected. At most 18 digits stay below the 19-digit
    // int64 limit, so `strtoll` cannot overflow. `strtoll` starts just after the '#', so it reads
    // the sign itself: "#-4" yields -4.
    size_t at = 1;
    if (text.empty() || text[0] != '#') return std::nullopt;
    if (at < text.size() && text[at] == '-') ++at;
    size_t digits = text.size() - at;
    if (digits < 1 || digits > 18 || !std::all_of(text.begin() + static_cast<ptrdiff_t>(at), text.end(), isDigit))
        return std::nullopt;
    return std::strtoll(text.c_str() + 1, nullptr, 10);
}

// A number as "-12" or "3.5" at `at`, moving past it; nullopt when none starts there.
std::optional<double> numberAt(const std::string& text, size_t& at) {
    // Accepts an optional minus sign, then digits, then a fraction only when a digit follows the
    // dot. "3." therefore stops before the dot, and a leading '+' or an exponent is never
    // consumed. Only the scanned slice is given to `strtod`, so what follows cannot change the
    // value. A digit run long enough to overflow to infinity is rejected.
    size_t i = at;
    if (i < text.size() && text[i] == '-') ++i;
    size_t digitsFrom = i;
    while (i < text.size() && isDigit(text[i])) ++i;
    if (i == digitsFrom) return std::nullopt;
    if (i + 1 < text.size() && text[i] == '.' && isDigit(text[i + 1])) {
        ++i;
        while (i < text.size() && isDigit(text[i])) ++i;
    }
    double value = std::strtod(std::string(text, at, i - at).c_str(), nullptr);
    if (!std::isfinite(value)) return std::nullopt;
    at = i;
    return value;
}

void skipBlanks(const std::string& text, size_t& at) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
    while (at < text.size() && blank(text[at])) ++at;
}

// "X,Y" in points, blanks allowed around the comma.
std::optional<platform::Point> pointOf(const std::string& text) {
    // Worked example: "10 , 20" gives {10, 20}. "10,20px" fails because the scan must end exactly
    // at the end of the text, and "10" alone fails because the comma is missing.
    size_t at = 0;
    auto x = numberAt(text, at);
    if (!x) return std::nullopt;
    skipBlanks(text, at);
    if (at >= text.size() || text[at] != ',') return std::nullopt;
    ++at;
    skipBlanks(text, at);
    auto y = numberAt(text, at);
    if (!y || at != text.size()) return std::nullopt;
    return platform::Point{*x, *y};
}

// Padding with blanks makes the match cover only a whole " image=NAME " entry in the view's state
// text. For example, "a.png" does not match a view whose state holds "image=aa.png".
bool hasImageNamed(const platform::View& view, const std::string& name) {
    std::string state = " " + view.describeState() + " ";
    return state.find(" image=" + name + " ") != std::string::npos;
}

// The navigation controller whose screen the user sees: through presented
// screens, the side menu's shown side, navigation tops and selected tabs.
std::shared_ptr<platform::NavigationController> topNavigationController() {
    // Starts from the key window's root and walks down. The 64-step bound ends the walk even if
    // controllers refer to each other in a loop.
    auto window = platform::Window::keyWindow();
    std::shared_ptr<platform::ViewController> vc = window ? window->rootViewController() : nullptr;
    std::shared_ptr<platform::NavigationController> top;
    for (int depth = 0; vc && depth < 64; ++depth) {
        // Presented screens are checked first, because they cover everything beneath them.
        if (auto presented = vc->presentedViewController()) {
            vc = presented;
        } else if (auto menu = std::dynamic_pointer_cast<platform::SideMenuController>(vc)) {
            // Follows the left menu while it is visible, and otherwise the side menu's content.
            vc = menu->isMenuVisible() && menu->leftMenuViewController() ? menu->leftMenuViewController()
                                                                         : menu->contentViewController();
        } else if (auto nav = std::dynamic_pointer_cast<platform::NavigationController>(vc)) {
            // Keeps the last navigation controller met, so one inside a presented screen wins over
            // one underneath it. The result is null when the path contains none.
            top = nav;
            vc = nav->topViewController();
        } else if (auto tabs = std::dynamic_pointer_cast<platform::TabBarController>(vc)) {
            vc = tabs->selectedViewController();
        } else {
            break;
        }
    }
    return top;
}

// The side menu at the window's root, when nothing is presented over it.
std::shared_ptr<platform::SideMenuController> windowSideMenu() {
    auto window = platform::Window::keyWindow();
    auto menu =
        std::dynamic_pointer_cast<platform::SideMenuController>(window ? window->rootViewController() : nullptr);
    // Null when anything is presented over the side menu, so `open` then falls back to pushing on
    // the top navigation controller.
    return menu && !menu->presentedViewController() ? menu : nullptr;
}

}  // namespace

// Returning a value lets the call sit in a static variable's initialiser in another file. It
// always returns true.
bool registerConsoleCommand(const std::string& name, const std::string& usage, ConsoleHandler handler) {
    std::lock_guard lock(registryMutex());
    registry()[name] = Registered{usage, std::move(handler)};
    return true;
}

// `out_` is held by reference, so the stream must outlive the console.
Console::Console(std::ostream& out, Options options) : out_(out), options_(std::move(options)) {}

// The registry is read under the lock, because registrations may run from other threads'
// initialisers.
std::string Console::help() const {
    std::string text = "Commands:\n" + std::string(kBuiltInHelp);
    std::lock_guard lock(registryMutex());
    for (const auto& [name, command] : registry()) text += "  " + command.usage + "\n";
    return text;
}

// An injected `settle` hook replaces the default main-queue pump, for example where the host
// drives time itself.
void Console::settle() {
    if (options_.settle)
        options_.settle();
    else
        platform::MainQueue::pump();
}

// On failure, the message is the driver's own description of its last failed step.
ConsoleResult Console::driverResult(bool ok) {
    return ok ? ConsoleResult::done() : ConsoleResult::failed(driver_.lastFailure());
}

Console::Outcome Console::execute(const std::string& line) {
    std::string text = trim(line);
    // Only a line starting with '#' is a comment; "tap #3" starts with "tap" and runs normally.
    if (text.empty() || text[0] == '#') return Outcome::Done;
    auto [command, arguments] = splitFirst(text);
    // quit and exit return before anything runs or settles, so nothing is printed for them.
    if (command == "quit" || command == "exit") return Outcome::Quit;
    ConsoleResult result = run(command, arguments);
    // Settling after the command lets work it queued on the main queue finish before the message
    // and screen are printed.
    settle();
    if (!result.message.empty()) out_ << result.message << (result.message.back() == '\n' ? "" : "\n");
    // screen and help already printed their text as the message, so printing the screen again
    // after them is skipped.
    bool printed = command == "screen" || command == "help";
    if (options_.printScreenAfterEach && !printed) out_ << driver_.printScreen();
    out_.flush();
    if (!result.ok) {
        // `failure_` keeps the message of the most recent failed step.
        failure_ = result.message;
        return Outcome::Failed;
    }
    return Outcome::Done;
}

int Console::runScript(std::istream& in, const std::string& name) {
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Every line is counted, including blank and comment lines, so the reported number matches
        // the line in the script file.
        ++number;
        std::string text = trim(line);
        if (text.empty() || text[0] == '#') continue;
        out_ << "> " << text << "\n";
        Outcome outcome = execute(text);
        if (outcome == Outcome::Quit) return 0;
        if (outcome == Outcome::Failed) {
            out_ << name << ":" << number << ": step failed: " << text << "\n";
            // The screen is printed on failure only when it was not already printed after the
            // step.
            if (!options_.printScreenAfterEach) out_ << driver_.printScreen();
            out_.flush();
            return 1;
        }
    }
    return 0;
}

ConsoleResult Console::run(const std::string& command, const std::string& arguments) {
    auto& app = platform::Application::shared();
    // Built-ins are matched first, so a registered command with the same name as a built-in is
    // never reached, with the exception of "push".
    if (command == "help") return ConsoleResult::done(help());
    if (command == "screen") return ConsoleResult::done(driver_.printScreen());
    if (command == "tap") return tap(arguments);
    if (command == "type") return typeInto(arguments, false);
    if (command == "clear") return typeInto(arguments, true);
    if (command == "alert") {
        if (!driver_.alert()) return ConsoleResult::failed("alert: no alert is up");
        // "#N" taps the alert's button at index N; any other argument is matched against the
        // buttons' text.
        if (auto index = tagOf(arguments); index && arguments.size() > 1)  // "#1": the button at that index
            return driverResult(driver_.tapAlertButton(*index));
        return driverResult(driver_.tapAlertButton(arguments));
    }
    if (command == "alert-type") return driverResult(driver_.typeInAlert(arguments));
    if (command == "swipe") {
        // Only "swipe left TEXT" swipes a row. Any other direction followed by extra text reaches
        // `swipe` whole, where it matches no direction and fails.
        if (auto [direction, row] = splitFirst(arguments); direction == "left" && !row.empty()) return swipeRow(row);
        return swipe(arguments);
    }
    if (command == "pull") {
        if (arguments == "up") return pullUp();
        if (!arguments.empty()) return ConsoleResult::failed("pull: \"pull\" (down) or \"pull up\"");
        return pull();
    }
    if (command == "pick") return pick(arguments);
    if (command == "wait") {
        char* end = nullptr;
        // Leading blanks are already trimmed. The empty check is needed because `strtod("")`
        // returns 0 with `end` at the terminator, which would otherwise pass. Trailing text,
        // negative values, NaN, infinity and values above 3600 are all refused.
        double seconds = std::strtod(arguments.c_str(), &end);
        if (arguments.empty() || *end != '\0' || !std::isfinite(seconds) || seconds < 0 || seconds > 3600)
            return ConsoleResult::failed("wait: give the seconds (0 to 3600)");
        platform::MainQueue::advance(seconds);
        return ConsoleResult::done();
    }
    if (command == "shot") return shot(arguments);
    if (command == "open") return open(arguments);
    if (command == "expect") return expect(arguments);
    if (command == "background") {
        app.enterBackground();
        return ConsoleResult::done();
    }
    if (command == "foreground") {
        app.enterForeground();
        return ConsoleResult::done();
    }
    ConsoleHandler handler;
    {
        std::lock_guard lock(registryMutex());
        auto it = registry().find(command);
        // The handler is copied out and called after the lock is released. A handler can therefore
        // call `help` or register commands without deadlocking on the non-recursive mutex.
        if (it != registry().end()) handler = it->second.handler;
    }
    if (handler) return handler(arguments);
    // "push" is tested after the registry, so a registered "push" takes its place.
    if (command == "push") {
        if (arguments.empty()) return ConsoleResult::failed("push: give the payload text (time---title---content)");
        // The size limit is checked before delivery, so an oversized payload is rejected here.
        // Delivery returning false means the app never started push service B.
        if (arguments.size() > platform::PushServiceB::kMaxPayloadBytes)
            return ConsoleResult::failed("push: push service B carries at most " +
                                         std::to_string(platform::PushServiceB::kMaxPayloadBytes) + " bytes");
        if (!platform::PushServiceB::shared().deliverPayload(arguments))
            return ConsoleResult::failed("push: push service B has not been started by the app");
        return ConsoleResult::done();
    }
    return ConsoleResult::failed("unknown command \"" + command + "\" (help lists them)");
}

// Order of interpretation: tag, then point, then text, then image name. A label that reads like
// "#2" or "1,2" is therefore taken as a tag or point, never as text.
ConsoleResult Console::tap(const std::string& target) {
    if (target.empty()) return ConsoleResult::failed("tap: tap what? (TEXT, #TAG or X,Y)");
    if (auto tag = tagOf(target)) return driverResult(driver_.tapTag(*tag));
    if (auto point = pointOf(target)) return driverResult(driver_.tapAt(*point));
    // While an alert is up, the text goes to the driver even when no view shows it, letting
    // `tapText` decide among the alert's buttons.
    if (driver_.findByText(target) || driver_.alert()) return driverResult(driver_.tapText(target));
    // A button that is only a picture: by the image name the screen prints.
    auto views = driver_.visibleViews();
    // The list is walked from its end, which this file treats as front-most (as `swipe` does), so
    // the front-most matching picture is tapped.
    for (auto it = views.rbegin(); it != views.rend(); ++it)
        if (hasImageNamed(**it, target)) return driverResult(driver_.tap(*it));
    return ConsoleResult::failed("tap \"" + target + "\": no visible text or image shows it");
}

ConsoleResult Console::typeInto(const std::string& arguments, bool clear) {
    const char* name = clear ? "clear" : "type";
    auto [field, text] = splitFirst(arguments);
    if (field.empty())
        return ConsoleResult::failed(std::string(name) + ": which field? (its text, placeholder or #TAG)");
    // Its text, then its placeholder (filled or not), then its tag; a text that
    // names no field is left to the driver, which says it takes no text.
    auto view = driver_.findField(field);
    // A "#TAG" that names no field by text or placeholder is looked up as a tag before falling
    // back to any view showing the text.
    if (!view && tagOf(field)) view = driver_.findByTag(*tagOf(field));
    if (!view) view = driver_.findByText(field);
    if (!view) return ConsoleResult::failed(std::string(name) + ": no visible field \"" + field + "\"");
    // clear ignores any text after the field.
    return driverResult(clear ? driver_.clearText(view) : driver_.typeText(view, text));
}

// The finger moves 60% of the window in the given direction; on a 375-point-wide window, "left" is
// a move of -225 points.
ConsoleResult Console::swipe(const std::string& direction) {
    auto window = driver_.window();
    if (!window) return ConsoleResult::failed("swipe: no window");
    platform::Rect area = window->bounds();
    double w = area.width(), h = area.height();
    platform::Point move;
    if (direction == "left")
        move = {-0.6 * w, 0};
    else if (direction == "right")
        move = {0.6 * w, 0};
    else if (direction == "up")
        move = {0, -0.6 * h};
    else if (direction == "down")
        move = {0, 0.6 * h};
    else
        return ConsoleResult::failed("swipe: left, right, up or down");

    // The front-most scroll view that can still move that way takes the finger.
    auto scrollViews = driver_.findAll<platform::ScrollView>();
    // A leftward move scrolls content towards a larger offset, so it needs room below the maximum;
    // the other directions follow the same pattern. If `scroll` returns false, the next scroll
    // view is tried.
    for (auto it = scrollViews.rbegin(); it != scrollViews.rend(); ++it) {
        auto& sv = *it;
        platform::Point offset = sv->contentOffset(), lo = sv->minimumContentOffset(), hi = sv->maximumContentOffset();
        bool can = (move.x < 0 && offset.x < hi.x) || (move.x > 0 && offset.x > lo.x) ||
                   (move.y < 0 && offset.y < hi.y) || (move.y > 0 && offset.y > lo.y);
        if (can && sv->isScrollEnabled() && driver_.scroll(sv, move)) {
            restAfterScroll(*sv);
            return ConsoleResult::done();
        }
    }
    // Otherwise a pan across the middle of the screen (the side menu).
    platform::Point from{w / 2 - move.x / 2, h / 2 - move.y / 2};
    return driverResult(driver_.drag(from, {from.x + move.x, from.y + move.y}));
}

// Content let go keeps moving for a moment; the next command finds it at rest.
void Console::restAfterScroll(platform::ScrollView& scrollView) {
    // At most 20 settles, so a view that keeps decelerating cannot stall the console.
    for (int i = 0; i < 20 && scrollView.isDecelerating(); ++i) settle();
}

ConsoleResult Console::pull() {
    auto scrollViews = driver_.findAll<platform::ScrollView>();
    for (auto it = scrollViews.rbegin(); it != scrollViews.rend(); ++it) {
        // Only direct subviews are checked for a refresh header. The front-most list that has one
        // is pulled, and it is left to come to rest whether or not the pull succeeded.
        bool refreshes = std::any_of((*it)->subviews().begin(), (*it)->subviews().end(), [](const auto& v) {
            return dynamic_cast<platform::RefreshHeaderView*>(v.get()) != nullptr;
        });
        if (refreshes) {
            bool pulled = driver_.pullDown(*it);
            restAfterScroll(**it);
            return driverResult(pulled);
        }
    }
    return ConsoleResult::failed("pull: no visible list can be pulled to refresh");
}

ConsoleResult Console::pullUp() {
    auto scrollViews = driver_.findAll<platform::ScrollView>();
    for (auto it = scrollViews.rbegin(); it != scrollViews.rend(); ++it) {
        // The same as `pull`, but it looks for a refresh footer and pulls past the end of the
        // list.
        bool refreshes = std::any_of((*it)->subviews().begin(), (*it)->subviews().end(), [](const auto& v) {
            return dynamic_cast<platform::RefreshFooterView*>(v.get()) != nullptr;
        });
        if (refreshes) {
            bool pulled = driver_.pullUp(*it);
            restAfterScroll(**it);
            return driverResult(pulled);
        }
    }
    return ConsoleResult::failed("pull up: no visible list can be pulled up to load more");
}

ConsoleResult Console::swipeRow(const std::string& text) { return driverResult(driver_.swipeRowShowing(text)); }

ConsoleResult Console::pick(const std::string& text) {
    if (text.empty()) return ConsoleResult::failed("pick: pick which row? (the text it shows)");
    return driverResult(driver_.pick(text));
}

ConsoleResult Console::shot(const std::string& file) {
    // The name needs at least one character before a lower-case ".png", so ".png" alone is
    // refused. The path is read as UTF-8.
    if (file.size() < 5 || file.compare(file.size() - 4, 4, ".png") != 0)
        return ConsoleResult::failed("shot: give the picture's file name, FILE.png");
    std::error_code error;
    auto folder = std::filesystem::u8path(file).parent_path();
    // This `create_directories` overload reports errors through `error` instead of throwing. If
    // the folder cannot be made, the outcome depends only on the snapshot call that follows.
    if (!folder.empty()) std::filesystem::create_directories(folder, error);
    if (!driver_.snapshot(file)) return ConsoleResult::failed(driver_.lastFailure());
    return ConsoleResult::done("shot " + file);
}

ConsoleResult Console::open(const std::string& className) {
    if (className.empty()) return ConsoleResult::failed("open: which screen class?");
    // A screen the side menu shows goes where its rows put theirs: pushed, its
    // back button and alerts would leave it on whichever stack it was pushed on.
    auto sideMenu = PVAIsMenuScreen(className) ? windowSideMenu() : nullptr;
    auto nav = topNavigationController();
    // Both destinations are checked before the screen is built, so no screen is created when there
    // is nowhere to show it. A menu screen falls back to a push when the root side menu is covered
    // or absent.
    if (!sideMenu && !nav) return ConsoleResult::failed("open: no navigation controller is showing");
    auto screen = platform::ScreenRegistry::create(className);
    if (!screen) return ConsoleResult::failed("open: no screen class \"" + className + "\" is registered");
    if (sideMenu) {
        PVAShowAsMenuContent(*sideMenu, std::move(screen));
    } else {
        nav->pushViewController(screen, true);
    }
    return ConsoleResult::done();
}

ConsoleResult Console::expect(const std::string& text) {
    if (text.empty()) return ConsoleResult::failed("expect: expect what text?");
    // A text, or an image name as the screen prints it ("首页选中.png", "750x1334").
    auto shows = [&] {
        if (driver_.isShowing(text)) return true;
        auto views = driver_.visibleViews();
        return std::any_of(views.begin(), views.end(), [&](const auto& v) { return hasImageNamed(*v, text); });
    };
    // `pumpUntil` checks `shows` repeatedly until it is true or `expectTimeout` runs out.
    if (driver_.pumpUntil(shows, options_.expectTimeout)) return ConsoleResult::done();
    char seconds[32];
    // %g keeps whole numbers short: a timeout of 5 prints "5" and 2.5 prints "2.5". 32 bytes
    // covers any double printed this way.
    std::snprintf(seconds, sizeof seconds, "%g", options_.expectTimeout);
    return ConsoleResult::failed("expect \"" + text + "\": not shown within " + seconds + " s");
}
