// The console's "shake" command: the person at the console shakes the phone;
// the screen holding first responder hears it.

#include "app/Console.h"
#include "platform/ui/Application.h"

namespace {

ConsoleResult shake(const std::string&) {
    if (platform::Application::shared().simulateShake()) return ConsoleResult::done();
    return ConsoleResult::failed("no screen listens for a shake");
}

[[maybe_unused]] const bool shakeRegistered =
    registerConsoleCommand("shake", "shake                           shake the phone", shake);

}  // namespace
