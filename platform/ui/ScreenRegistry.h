#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/ViewController.h"

namespace platform {

// Screen classes looked up by their class name, as a menu that names the screen
// to open does. Factories make a fresh, plainly initialised screen.
class ScreenRegistry {
public:
    using Factory = std::function<std::shared_ptr<ViewController>()>;

    // Returns true so that it can initialise a static; a later registration
    // under the same name replaces the earlier one.
    static bool registerClass(std::string name, Factory factory);
    // A new screen of the named class, or nullptr for a name nobody registered.
    static std::shared_ptr<ViewController> create(std::string_view name);
    static bool contains(std::string_view name);
    static std::vector<std::string> names();
    // Tests: forget a registration.
    static void unregisterClass(std::string_view name);
};

}  // namespace platform

// Registers a screen class under its own name, at start-up, from its .cpp file:
//   PAVO_REGISTER_SCREEN(PVAUserLoginVC);
// A static library drops object files nothing refers to, so the program links
// the folders that use this whole (or calls a registration function itself).
#define PAVO_REGISTER_SCREEN(ClassName)                                                                              \
    [[maybe_unused]] static const bool pavoScreenRegistered_##ClassName = ::platform::ScreenRegistry::registerClass( \
        #ClassName, []() -> std::shared_ptr<::platform::ViewController> { return std::make_shared<ClassName>(); })
