#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/ui/Button.h"
#include "platform/ui/View.h"

namespace platform {
class Window;
}

// The wallet's picker sheet: a white sheet 220 points high that rises from the
// bottom of the application window over a black dimming view (alpha 0 to
// 0.15) in 0.5 s, with its button row ("完成") above a picker made anew at
// each opening. A tap on the dimming view cancels. Once the slide-out has
// finished, exactly the picker, sheet and dimming view of that opening are
// taken off, whether or not the screen that opened it is still there.
class PVAPickerSheet : public std::enable_shared_from_this<PVAPickerSheet> {
public:
    static constexpr double kHeight = 220;
    static constexpr double kDuration = 0.5;
    static constexpr double kDimmedAlpha = 0.15;

    enum class State { Closed, Open, Closing };

    // `dimmingTag` and `pickerTag` are the tags the screen finds the dimming
    // view and the picker by; `done` runs on "完成".
    static std::shared_ptr<PVAPickerSheet> create(int64_t dimmingTag, int64_t pickerTag, std::function<void()> done);

    // The sheet (the screen's action view), built once at (0, H − 220, W, 220).
    std::shared_ptr<platform::View> view() const { return sheet_; }
    std::shared_ptr<platform::Button> doneButton() const { return doneButton_; }
    // The picker of the opening on screen; null when closed.
    std::shared_ptr<platform::View> picker() const { return picker_; }
    State state() const { return state_; }

    // Puts the dimming view and the sheet on `window` and adds `picker` at
    // (0, 40, W, 180). `cancel` runs on a tap on the dimming view; the sheet
    // closes after it when it has not closed itself (also when its screen has
    // gone). Refused (false) unless the sheet is closed: never two overlays.
    bool open(const std::shared_ptr<platform::Window>& window, std::shared_ptr<platform::View> picker,
              std::function<void()> cancel);
    // Slides the sheet out; nothing unless it is open.
    void close();

    // The window the sheets go on: the application delegate's, else the key window.
    static std::shared_ptr<platform::Window> applicationWindow();

private:
    PVAPickerSheet() = default;
    void dimmingTapped();

    int64_t dimmingTag_ = 0;
    int64_t pickerTag_ = 0;
    State state_ = State::Closed;
    std::shared_ptr<platform::View> sheet_;
    std::shared_ptr<platform::Button> doneButton_;
    std::shared_ptr<platform::View> picker_;
    // The window owns the dimming view while it is shown.
    std::weak_ptr<platform::View> dimming_;
    std::function<void()> cancel_;
};
