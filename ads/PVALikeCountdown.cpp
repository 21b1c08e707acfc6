/*
 * Runs the like button's countdown. start() picks a count, disables the button and schedules the
 * repeating timer, whose callback is expected to call tick(). tick() lowers the shown count and,
 * at zero, re-enables the button and stops the timer.
 */
#include "ads/PVALikeCountdown.h"

#include <string>

#include "platform/graphics/Font.h"
#include "platform/core/RandomSource.h"

int32_t PVARandomBetween(int32_t from, int32_t to) {
    uint32_t r = platform::RandomSource::next();
    uint32_t span = static_cast<uint32_t>(to) - static_cast<uint32_t>(from) + 1u;
    // When the range covers every int32_t value, the span wraps to 0, so r is used whole rather
    // than taken modulo zero.
    uint32_t offset = span == 0 ? r : r % span;
    return static_cast<int32_t>(static_cast<uint32_t>(from) + offset);
}

void PVALikeCountdown::start(platform::Button& button, std::function<void()> fire) {
    int32_t n = PVARandomBetween(2, 4);
    button.setEnabled(false);
    button.titleLabel()->setFont(platform::Font::systemFontOfSize(20));
    button.setTitle(std::to_string(n), platform::ControlStateDisabled);
    leftTime_ = n;
    stop();
    timer_ = platform::Timer::scheduled(1.0, true, std::move(fire));
}

void PVALikeCountdown::tick(platform::Button& button) {
    leftTime_ -= 1;
    // With a start of 3, the titles read 3, 2 and 1, and the third tick reaches 0 and gives the
    // button back.
    if (leftTime_ >= 1) {
        button.setTitle(std::to_string(leftTime_), platform::ControlStateDisabled);
        return;
    }
    button.setEnabled(true);
    button.titleLabel()->setFont(platform::Font::systemFontOfSize(endFontSize_));
    stop();
    button.setTitle(kPVALikeTitle, platform::ControlStateNormal);
}

void PVALikeCountdown::stop() {
    if (auto timer = timer_.lock()) timer->invalidate();
    timer_.reset();
}
