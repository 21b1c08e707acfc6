#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/PBBaseVC.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/RefreshFooterView.h"
#include "platform/ui/RefreshHeaderView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "services/records/MessageInfo.h"

// The push messages stored on the device, newest first, twenty a page: a
// pull-down reads the first page again, a pull-up appends the next. A swipe
// deletes a message after a question. Nothing goes to the server.
class PVAMessageVC : public PBBaseVC,
                     public platform::TableViewDataSource,
                     public platform::TableViewDelegate,
                     public platform::RefreshViewDelegate,
                     public platform::AlertViewDelegate {
public:
    ~PVAMessageVC() override;

    std::shared_ptr<platform::View> navView() const { return navView_; }
    std::shared_ptr<platform::View> contentView() const { return contentView_; }
    std::shared_ptr<platform::TableView> tableView() const { return tableView_; }
    const std::vector<std::shared_ptr<MessageInfo>>& messages() const { return messages_; }
    int32_t pageIndex() const { return pageIndex_; }
    int32_t pageCount() const { return pageCount_; }
    std::shared_ptr<platform::RefreshHeaderView> refreshHeaderView() const { return refreshHeaderView_; }
    std::shared_ptr<platform::RefreshFooterView> refreshFooterView() const { return refreshFooterView_; }

    void viewDidLoad() override;
    void clickBackBtn();
    // The size of a message's content in the list: "Helvetica" 14 wrapped at
    // any character in the width of a row's text, at most 1000 points high.
    static platform::Size boundingSizeWithString(const std::string& text);

    // Table.
    int64_t numberOfRowsInSection(platform::TableView& tableView, int64_t section) override;
    std::optional<double> heightForRowAtIndexPath(platform::TableView& tableView,
                                                  const platform::IndexPath& indexPath) override;
    std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& tableView,
                                                                   const platform::IndexPath& indexPath) override;
    bool canEditRowAtIndexPath(platform::TableView& tableView, const platform::IndexPath& indexPath) override;
    platform::TableViewCellEditingStyle editingStyleForRowAtIndexPath(platform::TableView& tableView,
                                                                      const platform::IndexPath& indexPath) override;
    void commitEditingStyle(platform::TableView& tableView, platform::TableViewCellEditingStyle style,
                            const platform::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(platform::TableView& tableView, const platform::IndexPath& indexPath) override;
    // Pull to refresh: the header reads page 0 again, the footer the next page.
    void refreshViewBeginRefreshing(platform::RefreshView& view) override;
    void refreshViewEndRefreshing(platform::RefreshView& view) override;
    // The delete question.
    void alertViewClickedButtonAtIndex(platform::AlertView& alert, int64_t buttonIndex) override;

    std::string className() const override { return "PVAMessageVC"; }

private:
    std::shared_ptr<platform::View> createNavigationView();
    std::shared_ptr<platform::View> createContentView();
    std::shared_ptr<platform::TableView> createTableView();
    std::vector<std::shared_ptr<MessageInfo>> readPage(int32_t page) const;
    // Keeps `page` with the content heights it needs, replacing or appending.
    void takePage(std::vector<std::shared_ptr<MessageInfo>> page, bool append);
    bool validRow(int64_t row) const;

    std::shared_ptr<platform::View> navView_;
    std::shared_ptr<platform::View> contentView_;
    std::shared_ptr<platform::TableView> tableView_;
    std::vector<std::shared_ptr<MessageInfo>> messages_;
    // Each message's content height and row height, measured once when its
    // page is read and kept side by side, so a reload of a long list reads
    // its row heights without visiting the messages.
    struct Heights {
        double content = 0;
        double row = 0;
    };
    std::vector<Heights> heights_;
    int32_t pageIndex_ = 0;
    int32_t pageCount_ = 20;
    int64_t selectPath_ = 0;
    std::shared_ptr<platform::RefreshHeaderView> refreshHeaderView_;
    std::shared_ptr<platform::RefreshFooterView> refreshFooterView_;
};
