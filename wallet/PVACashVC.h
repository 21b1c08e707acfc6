#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/PBBaseVC.h"
#include "platform/core/Foundation.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/RefreshHeaderView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

// The cash account: the two balances with their usable amounts, the buttons
// to the withdrawal request, the withdrawal records and a new card, and the
// user's bank cards, all read from the server at load and on a pull-down.
// A card row opens the editor; a swipe deletes the card after a question.
class PVACashVC : public PBBaseVC,
                  public platform::TableViewDataSource,
                  public platform::TableViewDelegate,
                  public platform::AlertViewDelegate,
                  public platform::RefreshViewDelegate {
public:
    // Labels and buttons inside headerView.
    static constexpr int64_t kCoinTag = 3309;
    static constexpr int64_t kGoldTag = 4416;
    static constexpr int64_t kUsableCoinsTag = 5525;
    static constexpr int64_t kUsableGoldTag = 6636;
    static constexpr int64_t kApplyCashTag = 5017;
    static constexpr int64_t kCashListTag = 5018;
    static constexpr int64_t kAddBankTag = 5019;
    static constexpr double kHeaderHeight = 260;

    ~PVACashVC() override;

    std::shared_ptr<platform::View> navView() const { return navView_; }
    std::shared_ptr<platform::View> headerView() const { return headerView_; }
    std::shared_ptr<platform::TableView> tableView() const { return tableView_; }
    const std::vector<platform::Json>& bankList() const { return bankList_; }
    const std::string& userId() const { return userId_; }
    int64_t selectPath() const { return selectPath_; }
    std::shared_ptr<platform::RefreshHeaderView> refreshHeaderView() const { return refreshHeaderView_; }
    // The "提现申请" button (tag 5017).
    std::shared_ptr<platform::Button> applyCashButton() const;

    void viewDidLoad() override;

    std::shared_ptr<platform::View> createNavigationView();
    std::shared_ptr<platform::View> createHeaderView();
    std::shared_ptr<platform::TableView> createTableView();
    void clickBackBtn();
    void clickToolBtn(int64_t tag);

    // The five reads of a load.
    void getCashInfo();
    void getUserCoins();
    void getUserGold();
    void getUsableCoins();
    void getUsableGold();
    void getBankList();
    // The same on a pull-down: the bank list silent, ending the pull-down.
    void getRefreshCashInfo();
    void getRefreshUserCoins();
    void getRefreshUserGold();
    void getRefreshUsableCoins();
    void getRefreshUsableGold();
    void getRefreshBankList();
    // Deletes the card whose deletion was confirmed.
    void removeBank();

    void reloadCoinsView(const platform::Json& reply);
    void reloadGoldView(const platform::Json& reply);
    void reloadUsableCoinsView(const platform::Json& reply);
    void reloadUsableGoldView(const platform::Json& reply);

    // The text a balance label shows for a reply: "%0.2f" of "Result" after
    // `prefix`; "0.00" when there is no "Result"; none (the label keeps its
    // text) when "Result" is not an amount (PBAmountOf).
    static std::optional<std::string> balanceText(const platform::Json& reply, const std::string& prefix);

    // Table.
    int64_t numberOfRowsInSection(platform::TableView& tableView, int64_t section) override;
    std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& tableView,
                                                                   const platform::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(platform::TableView& tableView,
                                                  const platform::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(platform::TableView& tableView, const platform::IndexPath& indexPath) override;
    platform::TableViewCellEditingStyle editingStyleForRowAtIndexPath(platform::TableView& tableView,
                                                                      const platform::IndexPath& indexPath) override;
    void commitEditingStyle(platform::TableView& tableView, platform::TableViewCellEditingStyle style,
                            const platform::IndexPath& indexPath) override;
    // The deletion question.
    void alertViewClickedButtonAtIndex(platform::AlertView& alertView, int64_t buttonIndex) override;
    // Pull-down.
    void refreshViewBeginRefreshing(platform::RefreshView& view) override;

    std::string className() const override { return "PVACashVC"; }

private:
    std::shared_ptr<PVACashVC> self();
    void readBalance(const char* path, bool withUid, void (PVACashVC::*reload)(const platform::Json&));
    void setBalanceLabel(int64_t tag, const std::string& prefix, const platform::Json& reply);
    void readBankList(bool pulled, bool isRepeat);
    void sendRemoveBank(platform::Json card);
    void setApplyCashEnabled(bool enabled);
    void pushScreen(const std::shared_ptr<platform::ViewController>& screen);

    std::shared_ptr<platform::View> navView_;
    std::shared_ptr<platform::View> headerView_;
    std::shared_ptr<platform::TableView> tableView_;
    std::vector<platform::Json> bankList_;
    std::string userId_;
    int64_t selectPath_ = 0;
    // The card whose deletion the user is asked about, taken at the tap on
    // the delete control: the request and its outcome name this card even
    // when the list is replaced meanwhile.
    std::optional<platform::Json> deletingCard_;
    std::shared_ptr<platform::RefreshHeaderView> refreshHeaderView_;
};
