/*
 * Builds the favourites screen registered by PAVO_REGISTER_MENU_SCREEN: a navigation bar whose
 * back action calls PVABackToMenu, over a white body that shows a single centred 没有收藏 label.
 */
#include "community/PVAFavoriteVC.h"

#include "account/PVAAccountForm.h"
#include "account/PVAMenuScreens.h"
#include "kit/PBUtils.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TextAlignment.h"

PAVO_REGISTER_MENU_SCREEN(PVAFavoriteVC);

void PVAFavoriteVC::viewDidLoad() {
    PBBaseVC::viewDidLoad();
    view()->setBackgroundColor(platform::Color::whiteColor());
    navView = createNavigationView();
    view()->addSubview(navView);
    contentView = createContentView();
    view()->addSubview(contentView);
}

std::shared_ptr<platform::View> PVAFavoriteVC::createNavigationView() {
    // The closure holds a weak pointer, so a tap after the screen is gone does nothing.
    std::weak_ptr<PVAFavoriteVC> weak = std::static_pointer_cast<PVAFavoriteVC>(shared_from_this());
    return PVAMakeNavigationView("我的收藏", [weak] {
        if (auto self = weak.lock()) self->clickBackBtn();
    });
}

std::shared_ptr<platform::View> PVAFavoriteVC::createContentView() {
    const double width = static_cast<double>(PBUtils::fetchScreenWidth());
    const double height = static_cast<double>(PBUtils::fetchScreenHeight());
    // The body starts 64 points down and takes the remaining screen height, 603 on a 667-point
    // screen.
    auto body = platform::View::create({0, 64, width, height - 64});
    body->setBackgroundColor(platform::Color::whiteColor());
    // Centred in the body: (H - 84) / 2 is half the body's height less half the label's.
    auto label = platform::Label::create({(width - 100) / 2, (height - 84) / 2, 100, 20});
    label->setBackgroundColor(platform::Color::clearColor());
    label->setTextAlignment(platform::TextAlignment::Center);
    label->setFont(platform::Font::systemFontOfSize(17));
    label->setTextColor(platform::Color::blackColor());
    label->setText("没有收藏");
    body->addSubview(label);
    return body;
}

void PVAFavoriteVC::clickBackBtn() { PVABackToMenu(*this); }
