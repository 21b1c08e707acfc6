/*
 * Builds a full-screen overlay whose 90-point box holds a title label, a turning spinner and a
 * transparent button over the whole box. initWithFrame must create the object through make_shared
 * before build() runs, because build() takes shared_from_this() for the button's weak capture.
 * show() picks a rotation from the status bar orientation, sizes the bounds to the screen class
 * and adds the overlay to the key window. A tap on the button later runs the dismiss block on the
 * main queue.
 */
#include "kit/PBLoadingView.h"

#include <numbers>

#include "kit/PBUtils.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/Window.h"

using platform::Color;
using platform::Point;
using platform::Rect;
using platform::Size;

namespace {

constexpr double kBoxSide = 90;

// Box origins that centre it on a portrait screen of each class.
Point boxOrigin(const std::string& screenClass) {
    // Each origin centres the box. For "iPhone6" (375 by 667) it is ((375 - 90) / 2, (667 - 90) /
    // 2) = (142.5, 288.5). Any other name gets the origin for 320 by 480.
    if (screenClass == "iPhone6+") return {162, 323};
    if (screenClass == "iPhone6") return {142.5, 288.5};
    if (screenClass == "iPhone5") return {115, 239};
    return {115, 195};
}

Size screenSize(const std::string& screenClass) {
    if (screenClass == "iPhone6+") return {414, 736};
    if (screenClass == "iPhone6") return {375, 667};
    if (screenClass == "iPhone5") return {320, 568};
    // Unknown names fall back to 320 by 480, the same fallback as boxOrigin.
    return {320, 480};
}

}  // namespace

PBLoadingView::PBLoadingView(Rect frame) : View(frame) {}

std::shared_ptr<PBLoadingView> PBLoadingView::initWithFrame(Rect frame) {
    auto overlay = std::make_shared<PBLoadingView>(frame);
    // build() runs only once a shared_ptr owns the overlay, because it calls shared_from_this().
    overlay->build();
    return overlay;
}

void PBLoadingView::build() {
    setTag(kTag);
    setBackgroundColor(Color::clearColor());

    center_ = platform::View::create({boxOrigin(PBUtils::fetchDeviceName()), {kBoxSide, kBoxSide}});
    center_->setBackgroundColor(Color::rgb(249, 249, 249, 1));
    center_->setCornerRadius(8);
    // Clipping keeps the spinner and the button inside the rounded corners.
    center_->setClipsToBounds(true);

    label_ = platform::Label::create({0, 60, kBoxSide, 20});
    label_->setBackgroundColor(Color::clearColor());
    label_->setTextAlignment(platform::TextAlignment::Center);
    label_->setFont(platform::Font::systemFontOfSize(14));
    label_->setTextColor(Color::blackColor());
    label_->setText(kDefaultTitle);
    center_->addSubview(label_);

    // 40 by 40, centred on (45, 32) in the box; it turns for as long as the overlay lives.
    refresh_ = platform::ImageView::create({25, 12, 40, 40});
    refresh_->setImage(platform::Image::named("loading_refresh.png"));
    refresh_->startRotating(1.0);
    center_->addSubview(refresh_);

    // The button covers the whole box, so any tap in the box is the cancel tap.
    cancel_ = platform::Button::create({0, 0, kBoxSide, kBoxSide}, platform::ButtonType::Custom);
    // The weak pointer keeps the button's action from holding the overlay alive; once the overlay
    // is gone, a tap does nothing.
    std::weak_ptr<PBLoadingView> weakSelf = std::static_pointer_cast<PBLoadingView>(shared_from_this());
    cancel_->addTarget(
        this,
        [weakSelf](platform::Control& sender) {
            if (auto self = weakSelf.lock()) self->removeRequest(sender);
        },
        platform::ControlEventTouchUpInside);
    center_->addSubview(cancel_);

    addSubview(center_);
}

void PBLoadingView::show() {
    // Reset first, so portrait and upside-down orientations give no turn; the value is only stored
    // here.
    rotation_ = 0;
    switch (platform::Application::shared().statusBarOrientation()) {
        case platform::InterfaceOrientationLandscapeRight:
            rotation_ = std::numbers::pi / 2;
            break;
        case platform::InterfaceOrientationLandscapeLeft:
            rotation_ = std::numbers::pi * 3 / 2;
            break;
        default:
            break;
    }
    // Sized from the screen class rather than the window, with the same 320 by 480 fallback as the
    // box origin.
    setBounds({{0, 0}, screenSize(PBUtils::fetchDeviceName())});
    // Without a key window the overlay is not shown.
    if (auto window = platform::Application::shared().keyWindow()) {
        window->addSubview(shared_from_this());
        window->bringSubviewToFront(this);
    }
}

void PBLoadingView::setContentTitle(const std::string& title) {
    label_->setText(title);
    setNeedsLayout();
}

void PBLoadingView::removeRequest(platform::Control&) {
    // With no dismiss block a tap does nothing and nothing is queued.
    if (!disappearBlock_) return;
    // After the touch handling has finished, as the platform's main queue would run it.
    auto self = std::static_pointer_cast<PBLoadingView>(shared_from_this());
    // The strong copy keeps the overlay alive until the queued call runs. The block is read again
    // then, so one cleared in the meantime is not called.
    platform::MainQueue::async([self] {
        if (auto block = self->disappearBlock_) block(self);
    });
}
