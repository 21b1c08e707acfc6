#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/Foundation.h"

namespace platform {

struct Notification {
    std::string name;
    const void* object = nullptr;
    Json userInfo;  // an object, or null when the poster gave none
};

// Observers are called at once, on the posting thread, in the order they were added.
class NotificationCenter {
public:
    using Handler = std::function<void(const Notification&)>;
    using ObserverId = uint64_t;

    // `owner` groups observers so that removeAll(owner) drops them together.
    static ObserverId addObserver(std::string name, const void* owner, Handler handler);
    static void removeObserver(ObserverId id);
    static void removeAll(const void* owner);
    static void post(const std::string& name, Json userInfo = nullptr, const void* object = nullptr);
    static void reset();
};

}  // namespace platform
