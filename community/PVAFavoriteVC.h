#pragma once

#include <memory>
#include <string>

#include "kit/PBBaseVC.h"

// The menu's favourites page: nothing is kept, so it always says so.
class PVAFavoriteVC : public PBBaseVC {
public:
    std::shared_ptr<platform::View> navView;
    std::shared_ptr<platform::View> contentView;

    void viewDidLoad() override;

    std::shared_ptr<platform::View> createNavigationView();
    std::shared_ptr<platform::View> createContentView();
    void clickBackBtn();

    std::string className() const override { return "PVAFavoriteVC"; }
};
