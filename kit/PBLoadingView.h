#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace platform {
class Button;
class Control;
class ImageView;
class Label;
}  // namespace platform

// The app's one loading overlay: a clear full-screen view that takes every touch,
// with a 90 by 90 box holding a spinner and a short title. A tap on the box runs
// the dismiss block, when one was set. The overlay is found only by its tag.
class PBLoadingView : public platform::View {
public:
    static constexpr int64_t kTag = 192939;
    static constexpr const char* kDefaultTitle = "正在加载...";

    using DismissBlock = std::function<void(const std::shared_ptr<PBLoadingView>& overlay)>;

    static std::shared_ptr<PBLoadingView> initWithFrame(platform::Rect frame);

    // Sizes the overlay to the screen class, turns it with the status bar and
    // puts it in front in the key window.
    void show();
    void setContentTitle(const std::string& title);
    void setDismissBlock(DismissBlock block) { disappearBlock_ = std::move(block); }
    const DismissBlock& disappearBlock() const { return disappearBlock_; }
    // The box button's action.
    void removeRequest(platform::Control& sender);

    // The turn applied by show(), in radians.
    double rotation() const { return rotation_; }
    std::shared_ptr<platform::View> box() const { return center_; }
    std::shared_ptr<platform::Label> titleLabel() const { return label_; }
    std::shared_ptr<platform::ImageView> spinner() const { return refresh_; }
    std::shared_ptr<platform::Button> cancelButton() const { return cancel_; }

    std::string className() const override { return "PBLoadingView"; }

    explicit PBLoadingView(platform::Rect frame);

private:
    void build();

    std::shared_ptr<platform::View> center_;
    std::shared_ptr<platform::Label> label_;
    std::shared_ptr<platform::ImageView> refresh_;
    std::shared_ptr<platform::Button> cancel_;
    DismissBlock disappearBlock_;
    double rotation_ = 0;
};
