/*
 * Swipes a horizontally scrolling page view controller with a test driver and checks which page is
 * shown, what the delegate hears, and the appearance callbacks of the recorded pages. Book serves
 * as both data source and delegate over a list of pages and writes each delegate call down as a
 * string. The fixture's open() fills the book, sets the starting page and shows the controller in
 * a window. swipe() scrolls the page view's scroll view and then advances the driver's clock
 * before the test checks anything.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/PageViewController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"
#include "platform/testing/Driver.h"
#include "platform/testing/TestContext.h"
#include "tests/platform/RecordingController.h"

using platform::PageViewController;
using platform::ViewController;
using Pages = std::vector<std::shared_ptr<ViewController>>;

namespace {

// A list of pages as data source; the delegate's calls are written down.
class Book : public platform::PageViewControllerDataSource, public platform::PageViewControllerDelegate {
public:
    explicit Book(Pages pages) : pages(std::move(pages)) {}

    // Returns the page at the previous index. Index 0, and a page not in the list (index -1), get
    // null, so the first page has nothing before it.
    std::shared_ptr<ViewController> viewControllerBeforeViewController(
        PageViewController&, const std::shared_ptr<ViewController>& page) override {
        auto i = indexOf(page);
        return i > 0 ? pages[size_t(i - 1)] : nullptr;
    }
    std::shared_ptr<ViewController> viewControllerAfterViewController(
        PageViewController&, const std::shared_ptr<ViewController>& page) override {
        auto i = indexOf(page);
        // Returns the next page, or null for the last page or a page not in the list.
        return i >= 0 && i + 1 < int(pages.size()) ? pages[size_t(i + 1)] : nullptr;
    }
    void willTransitionToViewControllers(PageViewController&, const Pages& pending) override {
        // Writes down the index of the first pending page, for example "will 1".
        events.push_back("will " + std::to_string(indexOf(pending.front())));
    }
    void didFinishAnimating(PageViewController&, bool finished, const Pages& previous, bool completed) override {
        // Writes down finished, the index of the first previous page and completed; a swipe that
        // springs back gives completed=0.
        events.push_back(std::string("finished=") + (finished ? "1" : "0") + " from " +
                         std::to_string(indexOf(previous.front())) + " completed=" + (completed ? "1" : "0"));
    }

    // Linear search by pointer; -1 when the page is absent.
    int indexOf(const std::shared_ptr<ViewController>& page) const {
        for (size_t i = 0; i < pages.size(); ++i)
            if (pages[i] == page) return int(i);
        return -1;
    }

    Pages pages;
    std::vector<std::string> events;
};

class PageViewControllerTest : public ::testing::Test {
protected:
    // Pages p0 to p(count-1) log into the shared log_. Only page first is set, without animation,
    // before the controller enters the window. A second call would append more pages to the same
    // book.
    void open(size_t count, size_t first = 0) {
        for (size_t i = 0; i < count; ++i)
            book_->pages.push_back(RecordingController::make("p" + std::to_string(i), log_));
        pvc_ =
            PageViewController::initWithTransitionStyle(platform::PageViewControllerTransitionStyle::Scroll,
                                                        platform::PageViewControllerNavigationOrientation::Horizontal);
        pvc_->setDataSource(book_);
        pvc_->setDelegate(book_);
        pvc_->setViewControllers({book_->pages[first]}, platform::PageViewControllerNavigationDirection::Forward,
                                 false);
        window_ = platform::Window::create(platform::Screen::main().bounds());
        window_->setRootViewController(pvc_);
        window_->makeKeyAndVisible();
    }
    // Index of the first shown page, or -1 when it is not in the book.
    int shown() const { return book_->indexOf(pvc_->viewControllers().front()); }
    // A finger swiping by dx points (negative: towards the next page) and lifting.
    bool swipe(double dx) {
        // Reports whether the driver could scroll. The clock is advanced by 1.0 before returning,
        // so the checks see the state after that time.
        bool ok = driver_.scroll(pvc_->scrollView(), {dx, 0});
        driver_.advance(1.0);
        return ok;
    }

    platform::testing::TestContext context_;
    EventLog log_ = std::make_shared<std::vector<std::string>>();
    std::shared_ptr<Book> book_ = std::make_shared<Book>(Pages{});
    std::shared_ptr<PageViewController> pvc_;
    std::shared_ptr<platform::Window> window_;
    platform::testing::Driver driver_;
};

}  // namespace

TEST_F(PageViewControllerTest, ASwipeTurnsToTheNextPageAndTellsTheDelegate) {
    open(3);
    ASSERT_EQ(shown(), 0);
    // The lines from loading and showing p0 are cleared, so the log holds only the swipe.
    log_->clear();
    ASSERT_TRUE(swipe(-250)) << driver_.lastFailure();
    EXPECT_EQ(shown(), 1);
    // A 250-point swipe towards the next page completes, so the delegate hears "will 1" and then a
    // completed finish from 0.
    EXPECT_EQ(book_->events, (std::vector<std::string>{"will 1", "finished=1 from 0 completed=1"}));
    // The page left disappears and the new one appears, in the platform's order
    // (the page after the new one loads, ready to be swiped in).
    EXPECT_EQ(*log_, (std::vector<std::string>{"p0.willDisappear", "p1.willAppear", "p2.load", "p0.didDisappear",
                                               "p1.didAppear"}));
    EXPECT_TRUE(driver_.isVisible(*book_->pages[1]->view()));

    // The same distance the other way completes a transition back to p0.
    ASSERT_TRUE(swipe(250));
    EXPECT_EQ(shown(), 0);
    EXPECT_EQ(book_->events.back(), "finished=1 from 1 completed=1");
}

TEST_F(PageViewControllerTest, AShortSwipeSpringsBackAsAnIncompleteTransition) {
    open(3, 1);
    // From p1, a 60-point swipe is too short: p2 is announced, but the transition ends with
    // completed=0 and p1 stays shown.
    ASSERT_TRUE(swipe(-60));
    EXPECT_EQ(shown(), 1);
    EXPECT_EQ(book_->events, (std::vector<std::string>{"will 2", "finished=1 from 1 completed=0"}));
    // At rest on p1, which has a page on each side, the horizontal offset equals one view width.
    EXPECT_DOUBLE_EQ(pvc_->scrollView()->contentOffset().x, pvc_->view()->width()) << "back at rest on the page";
}

TEST_F(PageViewControllerTest, SwipingPastTheLastPageDoesNothing) {
    open(3, 2);
    log_->clear();
    // p2 is the last page, so the data source offers nothing after it and no transition starts.
    ASSERT_TRUE(swipe(-250));
    EXPECT_EQ(shown(), 2);
    EXPECT_TRUE(book_->events.empty()) << "no page to go to, so no transition";
    EXPECT_TRUE(log_->empty());
    // And before the first.
    pvc_->setViewControllers({book_->pages[0]}, platform::PageViewControllerNavigationDirection::Reverse, false);
    ASSERT_TRUE(swipe(250));
    EXPECT_EQ(shown(), 0);
    EXPECT_TRUE(book_->events.empty());
}

TEST_F(PageViewControllerTest, ASinglePageHasNoNeighboursToSwipeTo) {
    open(1);
    for (double dx : {-250.0, 250.0}) {
        ASSERT_TRUE(swipe(dx));
        EXPECT_EQ(shown(), 0);
    }
    EXPECT_TRUE(book_->events.empty());
    // With no neighbours the content is only one view wide, so there is nothing to scroll to.
    EXPECT_DOUBLE_EQ(pvc_->scrollView()->contentSize().width, pvc_->view()->width());
}

TEST_F(PageViewControllerTest, PagesSetFromCodeArriveWithoutTheDelegate) {
    open(3);
    bool finished = false;
    // An animated change from code still calls the completion with true but never calls the
    // delegate.
    pvc_->setViewControllers({book_->pages[2]}, platform::PageViewControllerNavigationDirection::Forward, true,
                             [&](bool f) { finished = f; });
    EXPECT_TRUE(finished);
    EXPECT_EQ(shown(), 2);
    EXPECT_TRUE(book_->events.empty());
    // Pages no longer beside the shown one leave the children.
    EXPECT_EQ(pvc_->childViewControllers().size(), 2u);

    bool called = false;
    // An empty list calls the completion with false and keeps p2 shown.
    pvc_->setViewControllers({}, platform::PageViewControllerNavigationDirection::Forward, false,
                             [&](bool f) { called = true, finished = f; });
    EXPECT_TRUE(called);
    EXPECT_FALSE(finished) << "an empty list changes nothing";
    EXPECT_EQ(shown(), 2);
}
