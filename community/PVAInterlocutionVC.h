#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "ads/PVAAdListTabVC.h"

// The question-and-answer list: eight category buttons on two swipeable pages
// over the ads of "v1/ads/getAdList". A row opens the answer screen for its
// ad; a category button opens it with a random ad, or the login screen.
// Nothing in the app opens this list.
class PVAInterlocutionVC : public PVAAdListTabVC {
public:
    PVAInterlocutionVC() : PVAAdListTabVC("问答") {}

    void viewDidLoad() override;

    void clickToolBtn() override;
    void getAdvertiseList();

    // Table.
    std::optional<double> heightForRowAtIndexPath(platform::TableView& tableView,
                                                  const platform::IndexPath& indexPath) override;
    std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& tableView,
                                                                   const platform::IndexPath& indexPath) override;

    std::string className() const override { return "PVAInterlocutionVC"; }

protected:
    void loadList(bool refresh) override;
    void openAd(const platform::Json& ad) override;
};
