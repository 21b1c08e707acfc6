#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/PBBaseVC.h"
#include "kit/PBRequest.h"
#include "platform/core/Foundation.h"
#include "platform/ui/RefreshHeaderView.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

// The members the logged-in user has referred, one level (1 to 4) of one kind
// of relation ("普通" or "增值") at a time, with the commission each brought.
// Every figure is read from the server: with the overlay when the screen opens
// or the level or kind changes, without it on a pull-down.
class PVARelationCenterVC : public PBBaseVC,
                            public platform::TableViewDataSource,
                            public platform::TableViewDelegate,
                            public platform::RefreshViewDelegate {
public:
    // Inside topView: level buttons kFirstLevelTag + 0..3, count labels
    // countTag(level), the indicator under the active level.
    static constexpr int64_t kFirstLevelTag = 3085;
    static constexpr int64_t kIndicatorTag = 8030;
    static constexpr int64_t kReferrerTag = 9040;
    static constexpr int64_t countTag(int64_t level) { return 6020 + 10 * level; }

    ~PVARelationCenterVC() override;

    std::shared_ptr<platform::View> navView() const { return navView_; }
    std::shared_ptr<platform::View> topView() const { return topView_; }
    std::shared_ptr<platform::TableView> tableView() const { return tableView_; }
    std::shared_ptr<platform::SegmentedControl> segmentedControl() const { return segmentedControl_; }
    std::shared_ptr<platform::RefreshHeaderView> refreshHeaderView() const { return refreshHeaderView_; }
    const std::vector<platform::Json>& relationList() const { return relationList_; }
    int32_t level() const { return level_; }
    int32_t selectedTag() const { return selectedTag_; }
    int32_t segmentIndex() const { return segmentIndex_; }

    void viewDidLoad() override;

    // The load under the loading overlay; `isRepeat` marks the one repeat after a renewal.
    void getUserRelations(bool isRepeat = false);
    // The pull-down load, without overlay and silent.
    void getRefreshUserRelations();
    // Writes the active level's member count from a reply.
    void reloadTopView(const platform::Json& reply);
    void clickLevelBtn(platform::View& button);
    void segmentDidChanged();
    void clickBackBtn();

    // Table.
    int64_t numberOfRowsInSection(platform::TableView& tableView, int64_t section) override;
    std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& tableView,
                                                                   const platform::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(platform::TableView& tableView,
                                                  const platform::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(platform::TableView& tableView, const platform::IndexPath& indexPath) override;
    // Pull to refresh.
    void refreshViewBeginRefreshing(platform::RefreshView& view) override;

    std::string className() const override { return "PVARelationCenterVC"; }

private:
    std::shared_ptr<platform::View> createNavigationView();
    std::shared_ptr<platform::View> createTopView();
    std::shared_ptr<platform::TableView> createTableView();
    std::string relationsPath() const;
    // The request of either load for the segment and level active now; a
    // reply that comes when they have changed is dropped.
    PBRequest relationsRequest();
    void applyReply(const platform::Json& reply);
    void moveIndicator();
    void showLevel(int64_t level, const std::string& text);
    void clearList();

    std::shared_ptr<platform::View> navView_;
    std::shared_ptr<platform::View> topView_;
    std::shared_ptr<platform::TableView> tableView_;
    std::shared_ptr<platform::SegmentedControl> segmentedControl_;
    std::vector<platform::Json> relationList_;
    std::string userId_;
    int32_t level_ = 1;
    int32_t selectedTag_ = kFirstLevelTag;
    int32_t segmentIndex_ = 0;
    std::shared_ptr<platform::RefreshHeaderView> refreshHeaderView_;
};
