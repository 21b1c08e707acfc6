/*
 * Builds one splash page from what its factory was given. Over a clear background, viewDidLoad
 * adds a screen-sized image view loaded from the URL, then one with the given picture on top of
 * it, and last a clear screen-sized button that runs the stored action on touch-up inside. Both
 * factories store the action through orNothing, so handleButtonPressed can call it without a
 * check.
 */
#include "shell/PVASplashScreenContentVC.h"

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/graphics/Screen.h"

namespace {

// A missing action becomes one that does nothing, so a tap never finds it empty.
PVASplashScreenContentVC::Action orNothing(PVASplashScreenContentVC::Action action) {
    if (action) return action;
    return [] {};
}

}  // namespace

// Keeps the given pictures; a null button image means the page gets no tap area.
std::shared_ptr<PVASplashScreenContentVC> PVASplashScreenContentVC::initWithBackgroundImage(
    std::shared_ptr<platform::Image> backgroundImage, std::shared_ptr<platform::Image> buttonImage, Action action) {
    auto page = std::make_shared<PVASplashScreenContentVC>();
    page->backgroundImage_ = std::move(backgroundImage);
    page->buttonImage_ = std::move(buttonImage);
    page->actionHandler_ = orNothing(std::move(action));
    return page;
}

// Only the URL is set here as the background; without a URL there is no image view for it.
std::shared_ptr<PVASplashScreenContentVC> PVASplashScreenContentVC::initWithBackgroundImageUrl(
    std::optional<std::string> backgroundImageUrl, std::shared_ptr<platform::Image> buttonImage, Action action) {
    auto page = std::make_shared<PVASplashScreenContentVC>();
    page->backgroundImageUrl_ = std::move(backgroundImageUrl);
    page->buttonImage_ = std::move(buttonImage);
    page->actionHandler_ = orNothing(std::move(action));
    return page;
}

void PVASplashScreenContentVC::viewDidLoad() {
    PBBaseVC::viewDidLoad();
    generateView();
}

void PVASplashScreenContentVC::didReceiveMemoryWarning() { PBBaseVC::didReceiveMemoryWarning(); }

void PVASplashScreenContentVC::generateView() {
    view()->setBackgroundColor(platform::Color::clearColor());
    auto bounds = platform::Screen::main().bounds();
    if (backgroundImageUrl_) {
        // The text is a whole URL and is used as it stands; one that is not valid shows no image.
        auto loaded = platform::ImageView::create(bounds);
        loaded->setImageWithURL(*backgroundImageUrl_);
        view()->addSubview(loaded);
    }
    // Added after the URL view, so it is drawn above it.
    if (backgroundImage_) {
        auto picture = platform::ImageView::create(bounds);
        picture->setImage(backgroundImage_);
        view()->addSubview(picture);
    }
    if (buttonImage_) {
        // Only a tap area: the button image itself is not drawn.
        auto button = platform::Button::create(bounds, platform::ButtonType::Custom);
        button->setBackgroundColor(platform::Color::clearColor());
        // The handler holds the page weakly, so the button does not keep the page alive, and a tap
        // after the page is gone does nothing.
        std::weak_ptr<PVASplashScreenContentVC> weak =
            std::static_pointer_cast<PVASplashScreenContentVC>(shared_from_this());
        button->addTarget(
            this,
            [weak](platform::Control&) {
                if (auto self = weak.lock()) self->handleButtonPressed();
            },
            platform::ControlEventTouchUpInside);
        view()->addSubview(button);
    }
}

// Never empty: the member starts as an action that does nothing and is only set through orNothing.
void PVASplashScreenContentVC::handleButtonPressed() { actionHandler_(); }
