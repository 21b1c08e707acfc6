#pragma once

#include <memory>
#include <string>

#include "kit/PBBaseVC.h"
#include "platform/ui/ScrollView.h"

// The company's credentials: four pictures of the bundle stacked in a
// vertical scroll view at the full screen width.
class PVASummaryVC : public PBBaseVC {
public:
    std::shared_ptr<platform::View> navView() const { return navView_; }
    std::shared_ptr<platform::ScrollView> contentView() const { return contentView_; }

    void viewDidLoad() override;
    void clickBackBtn();

    std::string className() const override { return "PVASummaryVC"; }

private:
    std::shared_ptr<platform::ScrollView> createContentView();

    std::shared_ptr<platform::View> navView_;
    std::shared_ptr<platform::ScrollView> contentView_;
};
