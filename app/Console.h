#pragma once

#include <functional>
#include <iosfwd>
#include <map>
#include <string>

#include "platform/testing/Driver.h"

namespace platform {
class ScrollView;
}

// What a console command answers: whether it worked, and a line to print
// (the reason when it did not).
struct ConsoleResult {
    bool ok = true;
    std::string message;

    static ConsoleResult done(std::string message = {}) { return {true, std::move(message)}; }
    static ConsoleResult failed(std::string message) { return {false, std::move(message)}; }
};

// A command another folder adds to the console (e.g. "wechat"): it gets the
// text after the command's name. Returns true, so it can initialise a static
// in the adding .cpp file:
//   static const bool registered = registerConsoleCommand("wechat", "wechat share ok|cancel|fail", handler);
using ConsoleHandler = std::function<ConsoleResult(const std::string& arguments)>;
bool registerConsoleCommand(const std::string& name, const std::string& usage, ConsoleHandler handler);

// The touch screen of the app program: one command a line, acted out through
// the test driver on the key window. After each command the screen settles
// and, when asked, its outline is printed.
class Console {
public:
    struct Options {
        // Lets the screen come to rest after a command; the program pumps the
        // main queue until it is idle (bounded), tests pump once.
        std::function<void()> settle;
        // How long `expect` waits, in real time, for its text.
        double expectTimeout = 25;
        // Print the screen after every command (the terminal); scripts print
        // it only on `screen` and on failure.
        bool printScreenAfterEach = true;
    };

    enum class Outcome { Done, Failed, Quit };

    Console(std::ostream& out, Options options);

    // Runs one line (a command, a blank line or a "#" comment).
    Outcome execute(const std::string& line);
    // Runs every line until the first failure (which prints the screen) or
    // `quit`. Returns 0 when every step held, 1 otherwise.
    int runScript(std::istream& in, const std::string& name);

    std::string help() const;
    const std::string& lastFailure() const { return failure_; }

private:
    ConsoleResult run(const std::string& command, const std::string& arguments);
    ConsoleResult tap(const std::string& target);
    ConsoleResult typeInto(const std::string& arguments, bool clear);
    ConsoleResult swipe(const std::string& direction);
    ConsoleResult pull();
    ConsoleResult pullUp();
    ConsoleResult swipeRow(const std::string& text);
    ConsoleResult pick(const std::string& text);
    ConsoleResult open(const std::string& className);
    ConsoleResult shot(const std::string& file);
    ConsoleResult expect(const std::string& text);
    ConsoleResult driverResult(bool ok);
    void settle();
    void restAfterScroll(platform::ScrollView& scrollView);

    std::ostream& out_;
    Options options_;
    platform::testing::Driver driver_;
    std::string failure_;
};
