#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "kit/PBBaseVC.h"
#include "platform/graphics/Image.h"

// One page of the paged splash: a full-screen picture (loaded from a URL, or
// given, or both with the given one on top) and, when a button image is given,
// a tap area over the whole page that runs the creator's action.
class PVASplashScreenContentVC : public PBBaseVC {
public:
    using Action = std::function<void()>;

    static std::shared_ptr<PVASplashScreenContentVC> initWithBackgroundImage(
        std::shared_ptr<platform::Image> backgroundImage, std::shared_ptr<platform::Image> buttonImage, Action action);
    static std::shared_ptr<PVASplashScreenContentVC> initWithBackgroundImageUrl(
        std::optional<std::string> backgroundImageUrl, std::shared_ptr<platform::Image> buttonImage, Action action);

    void viewDidLoad() override;
    void didReceiveMemoryWarning() override;
    void handleButtonPressed();

    // Set before the page's view loads.
    const std::optional<std::string>& backgroundImageUrl() const { return backgroundImageUrl_; }
    void setBackgroundImageUrl(std::optional<std::string> url) { backgroundImageUrl_ = std::move(url); }
    std::shared_ptr<platform::Image> backgroundImage() const { return backgroundImage_; }
    void setBackgroundImage(std::shared_ptr<platform::Image> image) { backgroundImage_ = std::move(image); }
    std::shared_ptr<platform::Image> buttonImage() const { return buttonImage_; }
    void setButtonImage(std::shared_ptr<platform::Image> image) { buttonImage_ = std::move(image); }

private:
    void generateView();

    std::optional<std::string> backgroundImageUrl_;
    std::shared_ptr<platform::Image> backgroundImage_;
    std::shared_ptr<platform::Image> buttonImage_;
    Action actionHandler_ = [] {};
};
