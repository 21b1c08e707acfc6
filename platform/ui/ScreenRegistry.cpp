/*
 * Keeps one process-wide map from screen class names to view-controller factories, with every
 * access under one mutex. Registering a name again replaces its factory. create copies the factory
 * out under the lock and calls it after the lock is released, so a factory may itself use the
 * registry without deadlocking.
 */
#include "platform/ui/ScreenRegistry.h"

#include <map>
#include <mutex>

namespace platform {

namespace {
struct Registry {
    std::mutex m;
    // std::less<> lets find take a string_view without building a std::string.
    std::map<std::string, ScreenRegistry::Factory, std::less<>> factories;
};
// Built on first use, so registrations from static initialisers in any order find it.
Registry& registry() {
    static Registry r;
    return r;
}
}  // namespace

bool ScreenRegistry::registerClass(std::string name, Factory factory) {
    // Empty names and empty factories are refused with false.
    if (name.empty() || !factory) return false;
    auto& r = registry();
    std::lock_guard lock(r.m);
    r.factories[std::move(name)] = std::move(factory);
    return true;
}

std::shared_ptr<ViewController> ScreenRegistry::create(std::string_view name) {
    Factory factory;
    {
        auto& r = registry();
        std::lock_guard lock(r.m);
        auto it = r.factories.find(name);
        if (it == r.factories.end()) return nullptr;
        factory = it->second;
    }
    return factory();
}

bool ScreenRegistry::contains(std::string_view name) {
    auto& r = registry();
    std::lock_guard lock(r.m);
    return r.factories.find(name) != r.factories.end();
}

std::vector<std::string> ScreenRegistry::names() {
    auto& r = registry();
    std::lock_guard lock(r.m);
    std::vector<std::string> out;
    // Names come out sorted, since std::map keeps its keys in order.
    for (auto& [name, f] : r.factories) out.push_back(name);
    return out;
}

void ScreenRegistry::unregisterClass(std::string_view name) {
    auto& r = registry();
    std::lock_guard lock(r.m);
    // An unknown name is ignored.
    if (auto it = r.factories.find(name); it != r.factories.end()) r.factories.erase(it);
}

}  // namespace platform
