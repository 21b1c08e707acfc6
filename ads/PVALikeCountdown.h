#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/ui/Button.h"
#include "platform/core/MainQueue.h"

// The like button's title once it may be tapped.
inline constexpr const char* kPVALikeTitle = "喜欢";

// The like button's countdown of the ad screens: a random two to four seconds
// on a repeating one-second timer, the button disabled with its count in
// 20 points, then enabled again as "喜欢" in the screen's own font size.
class PVALikeCountdown {
public:
    explicit PVALikeCountdown(double endFontSize) : endFontSize_(endFontSize) {}
    ~PVALikeCountdown() { stop(); }
    PVALikeCountdown(const PVALikeCountdown&) = delete;
    PVALikeCountdown& operator=(const PVALikeCountdown&) = delete;

    // Starts afresh on `button` (a running countdown stops first: a stray one
    // would never be stopped). `fire` runs each second and calls tick(); what
    // it captures, the screen, is held until the countdown stops.
    void start(platform::Button& button, std::function<void()> fire);
    // One second gone: the next count, or at zero the button given back.
    void tick(platform::Button& button);
    void stop();

    // The running countdown's timer; null when none runs.
    std::shared_ptr<platform::Timer> timer() const { return timer_.lock(); }
    int32_t leftTime() const { return leftTime_; }

private:
    double endFontSize_;
    // Weak: the main queue owns a scheduled timer, and the timer holds the
    // screen, so a queue dropped in a test frees both.
    std::weak_ptr<platform::Timer> timer_;
    int32_t leftTime_ = 0;
};

// A random integer from `from` to `to`, both included.
int32_t PVARandomBetween(int32_t from, int32_t to);
