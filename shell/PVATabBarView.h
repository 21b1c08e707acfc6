#pragma once

#include <memory>

#include "platform/ui/View.h"
#include "shell/PVATabBarDelegate.h"

// The app's own tab bar: three titled buttons with an icon over each, tags
// 0...2, and the icons tagged 1321 + index.
class PVATabBarView : public platform::View {
public:
    static constexpr int64_t kIconTagBase = 1321;
    static constexpr double kHeight = 49;

    explicit PVATabBarView(platform::Rect frame);
    static std::shared_ptr<PVATabBarView> initWithFrame(platform::Rect frame);

    std::shared_ptr<PVATabBarDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<PVATabBarDelegate> delegate) { delegate_ = std::move(delegate); }

    void clickTabBarBtn(platform::View& button);

    std::string className() const override { return "PVATabBarView"; }

private:
    void build();

    std::weak_ptr<PVATabBarDelegate> delegate_;
};
