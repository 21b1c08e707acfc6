#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/MainQueue.h"
#include "platform/ui/RefreshFooterView.h"
#include "platform/ui/RefreshHeaderView.h"
#include "platform/ui/ScrollView.h"
#include "platform/testing/TestContext.h"

using namespace platform;

namespace {

// One delegate for both views of a list; each call is recorded with the view it names.
class Pager : public RefreshViewDelegate {
public:
    struct Heard {
        const RefreshView* view;
        std::string what;
        bool operator==(const Heard&) const = default;
    };
    void refreshViewBeginRefreshing(RefreshView& view) override { heard.push_back({&view, "begin"}); }
    void refreshViewEndRefreshing(RefreshView& view) override { heard.push_back({&view, "end"}); }
    void refreshViewStateChanged(RefreshView& view, RefreshState state) override {
        if (state == RefreshState::Pulling) heard.push_back({&view, "pulling"});
    }
    std::vector<Heard> heard;
};

class RefreshFooterViewTest : public ::testing::Test {
protected:
    void SetUp() override { scroll->setContentSize({320, 1000}); }

    // Scrolled to the end of the content, then a finger pulls up by `distance` and lets go.
    void pullUpAtTheEnd(double distance) {
        scroll->setContentOffset(scroll->maximumContentOffset());
        scroll->drag({0, -distance});
    }

    platform::testing::TestContext context;
    std::shared_ptr<ScrollView> scroll = ScrollView::create({0, 0, 320, 400});
    std::shared_ptr<Pager> pager = std::make_shared<Pager>();
    std::shared_ptr<RefreshHeaderView> header = RefreshHeaderView::attachTo(scroll, pager);
    std::shared_ptr<RefreshFooterView> footer = RefreshFooterView::attachTo(scroll, pager);
};

}  // namespace

TEST_F(RefreshFooterViewTest, APullUpPastTheEndBeginsRefreshingOnRelease) {
    struct Case {
        double pull;
        bool refreshes;
    };
    for (const auto& c : std::vector<Case>{{20, false},
                                           {RefreshView::kTriggerHeight - 1, false},
                                           {RefreshView::kTriggerHeight, true},
                                           {200, true}}) {
        SCOPED_TRACE(c.pull);
        pager->heard.clear();
        scroll->setContentOffset({0, 600});
        scroll->beginDrag();
        scroll->moveDrag({0, -c.pull});
        EXPECT_EQ(footer->state(), c.refreshes ? RefreshState::Pulling : RefreshState::Normal);
        scroll->endDrag();
        EXPECT_EQ(footer->isRefreshing(), c.refreshes);
        EXPECT_FALSE(header->isRefreshing());
        EXPECT_EQ(scroll->contentInset().bottom, c.refreshes ? RefreshView::kHeight : 0);
        MainQueue::advance(1);
        // Held open below the last row while it refreshes.
        EXPECT_EQ(scroll->contentOffset().y, c.refreshes ? 660 : 600);
        footer->endRefreshing();
        MainQueue::advance(1);
        EXPECT_EQ(scroll->contentInset().bottom, 0);
        EXPECT_EQ(scroll->contentOffset().y, 600);
        std::vector<Pager::Heard> expected;
        if (c.refreshes) expected = {{footer.get(), "pulling"}, {footer.get(), "begin"}, {footer.get(), "end"}};
        EXPECT_EQ(pager->heard, expected);
    }
}

// Content shorter than the list: the footer waits at the bottom edge and, once
// open, stays in sight until the refresh ends.
TEST_F(RefreshFooterViewTest, OnAShortListTheOpenFooterShowsAtTheBottomEdge) {
    scroll->setContentSize({320, 100});
    EXPECT_EQ(footer->frame(), (Rect{0, 400, 320, RefreshView::kHeight}));
    scroll->drag({0, -(RefreshView::kTriggerHeight + 10)});
    ASSERT_TRUE(footer->isRefreshing());
    MainQueue::advance(1);
    double visibleBottom = scroll->contentOffset().y + scroll->bounds().height();
    EXPECT_GE(visibleBottom, footer->frame().maxY());
    footer->endRefreshing();
    MainQueue::advance(1);
    EXPECT_EQ(scroll->contentInset().bottom, 0);
    EXPECT_EQ(scroll->contentOffset().y, 0);
}

TEST_F(RefreshFooterViewTest, TheFooterFollowsTheEndOfTheContent) {
    EXPECT_EQ(footer->frame().y(), 1000);
    scroll->setContentSize({320, 1500});
    EXPECT_EQ(footer->frame().y(), 1500);
    scroll->setContentSize({320, 120});
    EXPECT_EQ(footer->frame().y(), 400);
    // A page that arrives while the footer is open: the next pull starts from the new end.
    scroll->setContentSize({320, 1000});
    pullUpAtTheEnd(100);
    ASSERT_TRUE(footer->isRefreshing());
    scroll->setContentSize({320, 2000});
    footer->endRefreshing();
    EXPECT_EQ(footer->frame().y(), 2000);
    EXPECT_EQ(scroll->contentInset().bottom, 0);
}

// One delegate, two views: each call names the view that makes it.
TEST_F(RefreshFooterViewTest, TheDelegateIsToldWhichViewRefreshes) {
    scroll->drag({0, 100});
    ASSERT_TRUE(header->isRefreshing());
    header->endRefreshing();
    MainQueue::advance(1);
    pullUpAtTheEnd(100);
    ASSERT_TRUE(footer->isRefreshing());
    footer->endRefreshing();
    EXPECT_EQ(pager->heard, (std::vector<Pager::Heard>{{header.get(), "pulling"},
                                                       {header.get(), "begin"},
                                                       {header.get(), "end"},
                                                       {footer.get(), "pulling"},
                                                       {footer.get(), "begin"},
                                                       {footer.get(), "end"}}));
}

// A hidden or fully transparent view ignores pulls, which paging lists use to
// switch the pull-up off and to keep the two from refreshing at once.
TEST_F(RefreshFooterViewTest, NeitherViewStartsWhileHiddenOrTransparent) {
    struct Case {
        const char* name;
        bool footerPulled;
        bool hidden;
        double alpha;
        bool refreshes;
    };
    const std::vector<Case> cases = {
        {"header hidden", false, true, 1, false},  {"header transparent", false, false, 0, false},
        {"header half clear", false, false, 0.5, true}, {"footer hidden", true, true, 1, false},
        {"footer transparent", true, false, 0, false},  {"footer half clear", true, false, 0.5, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pager->heard.clear();
        RefreshView& view = c.footerPulled ? static_cast<RefreshView&>(*footer) : *header;
        view.setHidden(c.hidden);
        view.setAlpha(c.alpha);
        if (c.footerPulled)
            pullUpAtTheEnd(200);
        else
            scroll->drag({0, 200});
        EXPECT_EQ(view.isRefreshing(), c.refreshes);
        EXPECT_EQ(pager->heard.empty(), !c.refreshes);
        view.endRefreshing();
        MainQueue::advance(1);

        // Shown again, it answers the next pull.
        view.setHidden(false);
        view.setAlpha(1);
        if (c.footerPulled) {
            pullUpAtTheEnd(200);
        } else {
            scroll->setContentOffset({0, 0});
            scroll->drag({0, 200});
        }
        EXPECT_TRUE(view.isRefreshing());
        view.endRefreshing();
        MainQueue::advance(1);
        scroll->setContentOffset({0, 0});
    }
    EXPECT_EQ(scroll->contentInset(), EdgeInsets{});
}

// While the header refreshes, the paging list makes the footer transparent: a pull up then does nothing.
TEST_F(RefreshFooterViewTest, ATransparentFooterWaitsOutTheHeadersRefresh) {
    scroll->drag({0, 100});
    ASSERT_TRUE(header->isRefreshing());
    footer->setAlpha(0);
    pullUpAtTheEnd(200);
    EXPECT_FALSE(footer->isRefreshing());
    EXPECT_EQ(footer->state(), RefreshState::Normal);
    EXPECT_TRUE(header->isRefreshing());
}

TEST_F(RefreshFooterViewTest, ADetachedFooterGivesBackItsRoomAndHearsNothing) {
    pullUpAtTheEnd(100);
    ASSERT_TRUE(footer->isRefreshing());
    footer->detach();
    EXPECT_EQ(footer->superview(), nullptr);
    EXPECT_EQ(scroll->contentInset().bottom, 0);
    pager->heard.clear();
    pullUpAtTheEnd(200);
    footer->endRefreshing();
    EXPECT_TRUE(pager->heard.empty());
}
