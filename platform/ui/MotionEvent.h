#pragma once

namespace platform {

// What a device motion was. Only the shake exists.
enum class EventSubtype { None, MotionShake };

// One motion event as the first responder hears it.
struct MotionEvent {
    EventSubtype subtype = EventSubtype::None;
    double timestamp = 0;  // clock time
};

}  // namespace platform
