#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/PBBaseVC.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/RefreshFooterView.h"
#include "platform/ui/RefreshHeaderView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextFieldDelegate.h"
#include "wallet/PVABillCenterStatement.h"
#include "wallet/PVAPickerSheet.h"

// The bill centre: the user's statement by day, read from the server in pages
// of 20 entries (a pull-up appends the next page, a pull-down reads the first
// again), with a filter bar of category, amount range and date range panels
// and a search button.
//
// Every load has a number. A first load, a search or a pull-down supersedes
// every load before it; a superseded reply changes nothing and only ends its
// pull. A pull-up asks under the filter of the first page that the list shows.
class PVABillCenterVC : public PBBaseVC,
                        public platform::TableViewDataSource,
                        public platform::TableViewDelegate,
                        public platform::TextFieldDelegate,
                        public platform::RefreshViewDelegate {
public:
    // The filter bar's buttons.
    static constexpr int64_t kCategoryTag = 1122;
    static constexpr int64_t kAmountTag = 2233;
    static constexpr int64_t kDateTag = 3344;
    // Section headers.
    static constexpr int64_t kHeaderDateTag = 7321;
    static constexpr int64_t kHeaderBalanceTag = 4936;
    // Panels and the date sheet.
    static constexpr int64_t kPanelOverlayTag = 27140;
    static constexpr int64_t kSheetOverlayTag = 68310;
    static constexpr int64_t kDatePickerTag = 13700;
    static constexpr int64_t kCheckMarkTag = 1024;
    static constexpr int64_t kFirstCategoryTag = 7642;
    static constexpr int64_t kStartAmountTag = 3927;
    static constexpr int64_t kEndAmountTag = 3928;
    static constexpr int64_t kStartDateTag = 8324;
    static constexpr int64_t kEndDateTag = 8325;
    // Fields from this tag on are filled by the date sheet, never typed.
    static constexpr int64_t kFirstSheetFieldTag = 5001;
    static constexpr double kHeaderHeight = 30;
    static constexpr double kSlideDuration = 0.5;
    static constexpr double kPanelOverlayAlpha = 0.2;

    ~PVABillCenterVC() override;

    std::shared_ptr<platform::View> navView() const { return navView_; }
    std::shared_ptr<platform::View> contentView() const { return contentView_; }
    std::shared_ptr<platform::View> bottomView() const { return bottomView_; }
    std::shared_ptr<platform::View> toolView() const { return toolView_; }
    std::shared_ptr<PVAPickerSheet> actionView() const { return actionView_; }
    std::shared_ptr<platform::TableView> tableView() const { return tableView_; }
    const std::vector<PVABillCenterStatement::Group>& billList() const { return billList_; }
    int32_t pageIndex() const { return pageIndex_; }
    int32_t pageCount() const { return pageCount_; }
    const std::optional<std::string>& refreshPageIndex() const { return refreshPageIndex_; }
    int64_t selectedTag() const { return selectedTag_; }
    int64_t dateTag() const { return dateTag_; }
    bool keyboardIsVisible() const { return keyboardIsVisible_; }
    const std::string& typeString() const { return typeString_; }
    const std::string& priceString() const { return priceString_; }
    const std::string& dateString() const { return dateString_; }
    const std::string& userId() const { return userId_; }
    std::shared_ptr<platform::RefreshHeaderView> refreshHeaderView() const { return refreshHeaderView_; }
    std::shared_ptr<platform::RefreshFooterView> refreshFooterView() const { return refreshFooterView_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    std::shared_ptr<platform::View> createNavigationView();
    std::shared_ptr<platform::View> createContentView();
    std::shared_ptr<platform::TableView> createTableView();
    std::shared_ptr<platform::View> createBottomView();
    // The contact lines' height for the screen class: 140, 125, 105 or 90 points.
    static double bottomHeight();
    // A new header for the section: its day and the balance after its first entry.
    std::shared_ptr<platform::View> createHeaderViewInSection(int64_t section);

    // The three statement loads.
    void getBillList();
    void searchBillList();
    void getRefreshBillList();

    void addKeyboardObservers();
    void removeKeyboardObservers();
    void keyboardWillShow(const platform::Notification& notification);
    void keyboardWillHiden(const platform::Notification& notification);
    void clickBackBtn();

    // Filter panels.
    std::shared_ptr<platform::View> createToolView(int64_t tag);
    void showToolView(int64_t tag);
    void hideToolView();
    void clickToolBtn(int64_t tag);
    void clickCategoryBtn(platform::Button& button);
    void clickSearchBtn();
    // Date sheet.
    std::shared_ptr<PVAPickerSheet> createActionView();
    void showActionView(int64_t fieldTag);
    void hideActionView();
    void clickClearBtn();
    void clickDoneBtn();

    // A field of the open panel; null when there is none.
    std::shared_ptr<platform::TextField> panelField(int64_t tag) const;

    // Table.
    int64_t numberOfSectionsInTableView(platform::TableView& tableView) override;
    int64_t numberOfRowsInSection(platform::TableView& tableView, int64_t section) override;
    std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& tableView,
                                                                   const platform::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(platform::TableView& tableView,
                                                  const platform::IndexPath& indexPath) override;
    std::optional<double> heightForHeaderInSection(platform::TableView& tableView, int64_t section) override;
    std::shared_ptr<platform::View> viewForHeaderInSection(platform::TableView& tableView, int64_t section) override;
    void didSelectRowAtIndexPath(platform::TableView& tableView, const platform::IndexPath& indexPath) override;
    // Text fields of the panels.
    std::optional<bool> textFieldShouldBeginEditing(platform::TextField& textField) override;
    std::optional<bool> shouldChangeCharactersInRange(platform::TextField& textField, platform::Range range,
                                                      const std::string& replacement) override;
    // Pulls.
    void refreshViewBeginRefreshing(platform::RefreshView& view) override;
    void refreshViewEndRefreshing(platform::RefreshView& view) override;

    std::string className() const override { return "PVABillCenterVC"; }

private:
    enum class Load { First, Search, PullDown, PullUp };
    struct Filter {
        std::string type = "0";
        std::string price;
        std::string date;
    };

    std::shared_ptr<PVABillCenterVC> self();

    // Loads.
    void loadFirstPage(Load kind, bool isRepeat);
    void sendRefresh(Load kind, uint64_t number, const std::string& page, const Filter& filter, bool isRepeat);
    uint64_t supersede();
    bool isSuperseded(uint64_t number) const { return number < firstCurrentLoad_; }
    void applyFirstPage(Load kind, const Filter& filter, PVABillCenterStatement::Page page);
    void applyRefresh(Load kind, const Filter& filter, PVABillCenterStatement::Page page);
    void applyRefreshFailure(Load kind);
    void endRefresh(uint64_t number);
    void logPage(const std::string& page, const PVABillCenterStatement::Page& statement) const;
    void setFooterShown(bool shown);

    // Panels.
    bool panelIsOpen();
    bool slidingOut() const;
    bool checkOpenPanel();
    void closePanel(std::function<void(PVABillCenterVC&)> followUp);
    void addPanelRows(platform::View& panel, bool dates);
    void addCategoryButtons(platform::View& panel);
    void setCategoryChosen(platform::Button& button, bool chosen);
    void endEditing();

    std::shared_ptr<platform::View> navView_;
    std::shared_ptr<platform::View> contentView_;
    std::shared_ptr<platform::View> bottomView_;
    std::shared_ptr<platform::View> toolView_;
    std::shared_ptr<PVAPickerSheet> actionView_;
    std::shared_ptr<platform::TableView> tableView_;
    std::vector<PVABillCenterStatement::Group> billList_;
    int32_t pageIndex_ = 1;
    int32_t pageCount_ = 20;
    std::optional<std::string> refreshPageIndex_;
    int64_t selectedTag_ = 0;
    int64_t dateTag_ = 0;
    bool keyboardIsVisible_ = false;
    std::string typeString_ = "0";
    std::string priceString_;
    std::string dateString_;
    std::string userId_;
    std::shared_ptr<platform::RefreshHeaderView> refreshHeaderView_;
    std::shared_ptr<platform::RefreshFooterView> refreshFooterView_;

    // Load numbers: the last given, the first that no later load has superseded,
    // the pull whose refresh view is open (0: none), whether it waits for a
    // login renewal, and whether it is a pull-up, whose page step a
    // superseding load takes back.
    uint64_t lastLoad_ = 0;
    uint64_t firstCurrentLoad_ = 0;
    uint64_t refreshLoad_ = 0;
    bool refreshWaitsForRenewal_ = false;
    bool refreshIsPullUp_ = false;
    // The filter the first page of the list was read under; pull-ups ask the same.
    Filter listFilter_;
    // A panel sliding out: the bar's buttons wait for it.
    bool panelClosing_ = false;
    std::vector<platform::NotificationCenter::ObserverId> keyboardObservers_;
};
