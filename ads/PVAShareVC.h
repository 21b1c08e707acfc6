#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "ads/PVAAdListTabVC.h"

// The third tab: the ads the logged-in user may share to WeChat Moments for
// the bound WeChat account. Each showing first renews the account's WeChat
// token and loads the list only when that worked; a failed renewal empties the
// list, unbinds the account and asks for a binding. The bar's WeChat button
// opens the binding screen; a row opens the ad-share screen.
class PVAShareVC : public PVAAdListTabVC {
public:
    static constexpr const char* kListPath = "v1/ads/getSharingAdList";

    PVAShareVC() : PVAAdListTabVC("分享") {}

    void viewWillAppear(bool animated) override;

    std::shared_ptr<platform::View> createNavigationView() override;
    void clickAuthBtn();
    void clickToolBtn() override;
    void getSharingList();

    // Table.
    std::optional<double> heightForRowAtIndexPath(platform::TableView& tableView,
                                                  const platform::IndexPath& indexPath) override;
    std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& tableView,
                                                                   const platform::IndexPath& indexPath) override;

    std::string className() const override { return "PVAShareVC"; }

protected:
    void loadList(bool refresh) override;
    void openAd(const platform::Json& ad) override;

private:
    // What a failed token renewal, or no binding at all, leads to.
    void showUnbound();
};
