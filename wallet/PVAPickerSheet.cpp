/*
 * Builds and drives the picker sheet as a small state machine. create makes the sheet view and its
 * Done button once. open adds a new dimming view and the caller's picker to the window and slides
 * the sheet up. close marks the sheet Closing and slides it down, and only the completion of that
 * slide sets the state back to Closed. Each opening's picker and dimming view are held only until
 * its close removes them, so every opening brings its own.
 */
#include "wallet/PVAPickerSheet.h"

#include "app/AppDelegate.h"
#include "kit/PBUtils.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Application.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Window.h"

using platform::Color;

std::shared_ptr<PVAPickerSheet> PVAPickerSheet::create(int64_t dimmingTag, int64_t pickerTag,
                                                       std::function<void()> done) {
    // Made with new because the constructor is private; being held by a shared_ptr is what lets
    // open use shared_from_this.
    std::shared_ptr<PVAPickerSheet> sheet(new PVAPickerSheet());
    sheet->dimmingTag_ = dimmingTag;
    sheet->pickerTag_ = pickerTag;

    const double w = PBUtils::fetchScreenWidth();
    const double h = PBUtils::fetchScreenHeight();
    // Built at its shown position; open moves it below the screen before each slide-in.
    sheet->sheet_ = platform::View::create({0, h - kHeight, w, kHeight});
    sheet->sheet_->setBackgroundColor(Color::whiteColor());
    // Lines at y = 0 and 39 frame the 40-point button row above the picker at y = 40.
    for (double y : {0.0, 39.0}) {
        auto line = platform::View::create({0, y, w, 1});
        line->setBackgroundColor(Color::rgb(239, 239, 240));
        sheet->sheet_->addSubview(line);
    }
    auto doneButton = platform::Button::create({w - 70, 5, 60, 30});
    doneButton->setBackgroundColor(Color::clearColor());
    doneButton->setTitle("完成");
    doneButton->setTitleColor(Color::rgb(196, 0, 0));
    doneButton->titleLabel()->setFont(platform::Font::systemFontOfSize(16));
    doneButton->addTarget(
        sheet.get(),
        [done = std::move(done)](platform::Control&) {
            // An empty done callback makes the button do nothing.
            if (done) done();
        },
        platform::ControlEventTouchUpInside);
    sheet->sheet_->addSubview(doneButton);
    sheet->doneButton_ = doneButton;
    return sheet;
}

std::shared_ptr<platform::Window> PVAPickerSheet::applicationWindow() {
    if (auto app = AppDelegate::shared())
        if (auto window = app->window()) return window;
    // The fallback can also be null, in which case open refuses.
    return platform::Application::shared().keyWindow();
}

bool PVAPickerSheet::open(const std::shared_ptr<platform::Window>& window, std::shared_ptr<platform::View> picker,
                          std::function<void()> cancel) {
    // Also refused while Closing, until the slide-out's completion resets the state.
    if (state_ != State::Closed || !window || !picker) return false;
    const double w = PBUtils::fetchScreenWidth();
    const double h = PBUtils::fetchScreenHeight();

    auto dimming = platform::View::create({0, 0, w, h});
    dimming->setTag(dimmingTag_);
    dimming->setBackgroundColor(Color::blackColor());
    dimming->setAlpha(0);
    // The recogniser holds the sheet, so a tap closes it even after its screen went.
    auto tap = platform::TapGestureRecognizer::create(
        this, [sheet = shared_from_this()](platform::GestureRecognizer&) { sheet->dimmingTapped(); });
    dimming->addGestureRecognizer(tap);
    window->addSubview(dimming);

    // Taken off and added again, so the sheet sits above the new dimming view and is never on the
    // window twice.
    sheet_->removeFromSuperview();
    // Starts just below the screen at y = H, then the animation raises it to H − 220.
    sheet_->setFrame({0, h, w, kHeight});
    window->addSubview(sheet_);

    picker->setTag(pickerTag_);
    picker->setFrame({0, 40, w, 180});
    sheet_->addSubview(picker);

    picker_ = std::move(picker);
    dimming_ = dimming;
    cancel_ = std::move(cancel);
    state_ = State::Open;

    auto sheet = sheet_;
    platform::View::animate(kDuration, [sheet, dimming, w, h] {
        sheet->setFrame({0, h - kHeight, w, kHeight});
        dimming->setAlpha(kDimmedAlpha);
    });
    return true;
}

void PVAPickerSheet::dimmingTapped() {
    if (state_ != State::Open) return;
    // Copied first because the cancel can call close, which clears cancel_ and would otherwise
    // destroy the function while it runs.
    auto cancel = cancel_;
    if (cancel) cancel();
    // Closes only if the cancel did not already close the sheet.
    if (state_ == State::Open) close();
}

void PVAPickerSheet::close() {
    if (state_ != State::Open) return;
    state_ = State::Closing;
    // Dropped at once, so a late dimming tap cannot run it again.
    cancel_ = nullptr;
    const double w = PBUtils::fetchScreenWidth();
    const double h = PBUtils::fetchScreenHeight();
    auto sheet = sheet_;
    // Moved out, so picker() is null as soon as closing starts.
    auto picker = std::move(picker_);
    // May be null if the window no longer holds the dimming view; then only the sheet and the
    // picker are moved and removed.
    auto dimming = dimming_.lock();
    dimming_.reset();
    std::weak_ptr<PVAPickerSheet> weak = weak_from_this();
    platform::View::animate(
        kDuration,
        [sheet, dimming, w, h] {
            sheet->setFrame({0, h, w, kHeight});
            if (dimming) dimming->setAlpha(0);
        },
        // Removed even if cut short: a sheet left half-closed could never open again.
        [weak, sheet, picker, dimming](bool) {
            if (picker) picker->removeFromSuperview();
            sheet->removeFromSuperview();
            if (dimming) dimming->removeFromSuperview();
            // A weak capture: the views are removed even if the sheet object is already gone.
            if (auto self = weak.lock()) self->state_ = State::Closed;
        });
}
