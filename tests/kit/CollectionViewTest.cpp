#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "kit/PBCollectionView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Touch.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/testing/TestContext.h"

using platform::Rect;

namespace {

class PhotoCell : public PBCollectionViewCell {
public:
    using PBCollectionViewCell::PBCollectionViewCell;
    void prepareForReuse() override { ++prepared; }
    int prepared = 0;
};

class AdCell : public PBCollectionViewCell {
public:
    using PBCollectionViewCell::PBCollectionViewCell;
};

// Heights from a list; cells of one class, taken from the reuse set when one is idle.
class Source : public PBCollectionViewDataSource {
public:
    explicit Source(std::vector<double> heights) : heights(std::move(heights)) {}
    int64_t numberOfRowsInCollectionView(PBCollectionView&) override {
        return count ? *count : static_cast<int64_t>(heights.size());
    }
    std::shared_ptr<PBCollectionViewCell> collectionView(PBCollectionView& view, int64_t index) override {
        ++cellRequests;
        if (giveNoCell) return nullptr;
        auto cell = view.dequeueReusableViewForClass<PhotoCell>();
        if (!cell) {
            cell = std::make_shared<PhotoCell>();
            ++created;
        }
        cell->setIndex(index);
        return cell;
    }
    double collectionViewHeightForRowAtIndex(PBCollectionView&, int64_t index) override {
        ++heightRequests;
        return heights[static_cast<size_t>(index)];
    }

    std::vector<double> heights;
    std::optional<int64_t> count;  // reported instead of the list's size
    bool giveNoCell = false;
    int created = 0;
    int cellRequests = 0;
    int heightRequests = 0;
};

class Taps : public PBCollectionViewDelegate {
public:
    void collectionView(PBCollectionView&, PBCollectionViewCell& cell, int64_t index) override {
        indexes.push_back(index);
        cellIndexes.push_back(cell.index());
    }
    std::vector<int64_t> indexes;
    std::vector<int64_t> cellIndexes;
};

class CollectionViewTest : public ::testing::Test {
protected:
    std::shared_ptr<PBCollectionView> makeView(std::vector<double> heights, int64_t columns = 2,
                                               Rect frame = {0, 0, 320, 480}) {
        source = std::make_shared<Source>(std::move(heights));
        auto view = PBCollectionView::initWithFrame(frame);
        view->setNumColsPortrait(columns);
        view->setCollectionViewDataSource(source);
        view->setCollectionViewDelegate(taps);
        return view;
    }
    // The cells under the view, top to bottom, as the person sees them.
    static std::vector<std::shared_ptr<platform::View>> cellsIn(const PBCollectionView& view) {
        std::vector<std::shared_ptr<platform::View>> cells;
        for (auto& v : view.subviews())
            if (dynamic_cast<PBCollectionViewCell*>(v.get())) cells.push_back(v);
        return cells;
    }

    platform::testing::TestContext context_;
    std::shared_ptr<Source> source;
    std::shared_ptr<Taps> taps = std::make_shared<Taps>();
};

TEST_F(CollectionViewTest, ColumnsHeightsAndContentHeight) {
    struct Case {
        std::string name;
        int64_t columns;
        double width;
        std::optional<double> header;  // height of a header at top 0
        std::optional<double> footer;
        std::vector<double> heights;
        double colWidth;
        std::vector<Rect> rects;  // of the first cells
        double contentHeight;
    };
    double fractional = static_cast<float>(8.0 + 100.3 + 8.0);
    std::vector<Case> cases = {
        {"shortest column",
         2,
         320,
         {},
         {},
         {100, 50, 30},
         148,
         {{8, 8, 148, 100}, {164, 8, 148, 50}, {164, 66, 148, 30}},
         116},
        {"ties go left",
         2,
         320,
         {},
         {},
         {50, 50, 50, 50},
         148,
         {{8, 8, 148, 50}, {164, 8, 148, 50}, {8, 66, 148, 50}, {164, 66, 148, 50}},
         124},
        {"three columns",
         3,
         320,
         {},
         {},
         {10, 20, 30, 5},
         96,
         {{8, 8, 96, 10}, {112, 8, 96, 20}, {216, 8, 96, 30}, {8, 26, 96, 5}},
         46},
        {"width rounds down", 2, 375, {}, {}, {10}, 175, {{8, 8, 175, 10}}, 26},
        {"zero height keeps the foot",
         2,
         320,
         {},
         {},
         {0, 40, 20},
         148,
         {{8, 8, 148, 0}, {8, 8, 148, 40}, {164, 8, 148, 20}},
         56},
        {"negative height keeps the foot", 2, 320, {}, {}, {-5, 40}, 148, {{8, 8, 148, -5}, {8, 8, 148, 40}}, 56},
        {"feet in single precision",
         2,
         320,
         {},
         {},
         {100.3, 1000, 10},
         148,
         {{8, 8, 148, 100.3}, {164, 8, 148, 1000}, {8, fractional, 148, 10}},
         1016},
        {"header without margin", 2, 320, 470, {}, {100, 50}, 148, {{8, 470, 148, 100}, {164, 470, 148, 50}}, 578},
        {"footer below the tallest", 1, 320, {}, 44, {984}, 304, {{8, 8, 304, 984}}, 1044},
        {"no cells, header", 2, 320, 470, {}, {}, 0, {}, 470},
        {"no cells, no header", 2, 320, {}, {}, {}, 0, {}, 480},
        {"no cells, footer", 2, 320, {}, 44, {}, 0, {}, 524},
        // No columns cannot hold cells: shown as empty, nothing divided by zero.
        {"zero columns", 0, 320, {}, {}, {100, 50}, 0, {}, 480},
        {"negative columns", -2, 320, 470, {}, {100, 50}, 0, {}, 470},
        // More columns than cells: the unused columns stay at the top.
        {"many columns", 1000000, 320, {}, {}, {10, 20}, -8, {{8, 8, -8, 10}, {8, 8, -8, 20}}, 36},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = makeView(c.heights, c.columns, {0, 0, c.width, 480});
        if (c.header) view->setHeaderView(platform::View::create({0, 0, 10, *c.header}));
        if (c.footer) view->setFooterView(platform::View::create({0, 0, 10, *c.footer}));
        view->layoutIfNeeded();
        EXPECT_EQ(view->colWidth(), c.colWidth);
        ASSERT_LE(c.rects.size(), view->indexToRectMap().size());
        for (size_t i = 0; i < c.rects.size(); ++i) EXPECT_EQ(view->indexToRectMap()[i], c.rects[i]) << i;
        EXPECT_EQ(view->contentSize(), (platform::Size{c.width, c.contentHeight}));
        if (c.header) {
            EXPECT_EQ(view->headerView()->width(), c.width);
        }
        if (c.footer) {
            EXPECT_EQ(view->footerView()->frame(), (Rect{0, c.contentHeight - *c.footer, c.width, *c.footer}));
        }
        // Every placed cell sits at its own rectangle.
        for (auto& [index, cell] : view->visibleViews())
            EXPECT_EQ(cell->frame(), view->indexToRectMap()[static_cast<size_t>(index)]);
        if (c.columns <= 0) {
            EXPECT_EQ(source->cellRequests, 0);
        }
    }
}

// A relayout asks each height once and posts one notification with the view.
TEST_F(CollectionViewTest, RelayoutAsksHeightsOnceAndAnnouncesItself) {
    auto view = makeView(std::vector<double>(50, 100));
    int posted = 0;
    platform::NotificationCenter::addObserver(PBCollectionViewDidRelayoutNotification, this,
                                              [&](const platform::Notification& n) {
                                                  EXPECT_EQ(n.object, view.get());
                                                  ++posted;
                                              });
    view->layoutIfNeeded();
    EXPECT_EQ(source->heightRequests, 50);
    EXPECT_EQ(posted, 1);
    view->setContentOffset({0, 2000});  // scrolling asks no heights
    EXPECT_EQ(source->heightRequests, 50);
    EXPECT_EQ(posted, 1);
    view->reloadData();
    EXPECT_EQ(source->heightRequests, 100);
    EXPECT_EQ(posted, 2);
}

TEST_F(CollectionViewTest, OnlyCellsNearTheScreenExistAndTheRestAreReused) {
    // 2 columns of 100-point cells, 108 points per row; the kept area reaches
    // 120 points (a quarter of 480) above and below the screen.
    auto view = makeView(std::vector<double>(1000, 100));
    view->layoutIfNeeded();
    EXPECT_EQ(view->offsetThreshold(), 120);
    EXPECT_EQ(view->visibleViews().size(), 12u);  // rows at 8..548 start above 600
    EXPECT_EQ(cellsIn(*view).size(), 12u);
    EXPECT_EQ(source->created, 12);

    double bottom = view->contentSize().height - view->height();
    size_t maxPlaced = 0;
    for (double y = 0; y <= bottom; y += 37) {
        view->setContentOffset({0, y});
        // Cells are kept around the offset of the last refresh.
        Rect kept{0, view->lastOffset() - 120, 320, 480 + 240};
        Rect screen{0, y, 320, 480};
        for (auto& [index, cell] : view->visibleViews()) {
            EXPECT_TRUE(cell->frame().intersects(kept)) << index;
            EXPECT_EQ(cell->superview(), view);
        }
        // Whatever is on screen has its cell.
        for (size_t i = 0; i < view->indexToRectMap().size(); ++i) {
            if (view->indexToRectMap()[i].intersects(screen)) {
                EXPECT_TRUE(view->visibleViews().count(int64_t(i))) << i;
            }
        }
        maxPlaced = std::max(maxPlaced, view->visibleViews().size());
    }
    // At most 8 rows meet the 720-point kept area; a few more cells wait idle.
    EXPECT_LE(maxPlaced, 16u);
    EXPECT_LE(source->created, 20);
    // Idle cells wait with a zero frame outside the view, after prepareForReuse.
    for (auto& [cls, cells] : view->reuseableViews()) {
        for (auto& cell : cells) {
            EXPECT_EQ(cell->frame(), platform::RectZero);
            EXPECT_FALSE(cell->superview());
            EXPECT_GE(static_cast<PhotoCell&>(*cell).prepared, 1);
        }
    }
}

TEST_F(CollectionViewTest, RefreshOnlyBeyondTheThreshold) {
    auto view = makeView(std::vector<double>(100, 100));
    view->layoutIfNeeded();
    int requests = source->cellRequests;
    struct Step {
        double offset;
        bool refreshes;
    };
    // The distance counts from the offset of the last refresh.
    std::vector<Step> steps = {{120, false}, {121, true}, {241, false}, {242, true}, {122, false}, {121, true}};
    for (const auto& s : steps) {
        double before = view->lastOffset();
        view->setContentOffset({0, s.offset});
        EXPECT_EQ(view->lastOffset(), s.refreshes ? s.offset : before) << s.offset;
    }
    EXPECT_GT(source->cellRequests, requests);
}

// A new width lays the columns out again on the next pass; a new height alone
// does not (nor does it change the threshold taken at creation).
TEST_F(CollectionViewTest, WidthChangeRelayoutsHeightChangeDoesNot) {
    auto view = makeView(std::vector<double>(20, 100));
    view->layoutIfNeeded();
    EXPECT_EQ(source->heightRequests, 20);
    view->setFrame({0, 0, 375, 480});
    view->layoutIfNeeded();
    EXPECT_EQ(source->heightRequests, 40);
    EXPECT_EQ(view->colWidth(), 175);
    EXPECT_EQ(view->indexToRectMap()[1], (Rect{191, 8, 175, 100}));
    EXPECT_EQ(view->lastWidth(), 375);

    view->setFrame({0, 0, 375, 600});
    view->layoutIfNeeded();
    EXPECT_EQ(source->heightRequests, 40);
    EXPECT_EQ(view->offsetThreshold(), 120);
}

TEST_F(CollectionViewTest, ReloadReturnsEveryCellToTheReuseSetFirst) {
    auto view = makeView(std::vector<double>(20, 100));
    view->layoutIfNeeded();
    EXPECT_EQ(source->created, 12);
    source->heights = std::vector<double>(30, 50);
    view->reloadData();
    // 2 columns of 58-point rows up to 600: 11 rows, all from the 12 idle cells.
    EXPECT_EQ(view->visibleViews().size(), 22u);
    EXPECT_EQ(source->created, 22);
    EXPECT_TRUE(view->reuseableViews().at(typeid(PhotoCell)).empty());
    EXPECT_EQ(view->contentSize().height, 8 + 15 * 58);

    source->heights.clear();
    view->reloadData();
    EXPECT_TRUE(view->visibleViews().empty());
    EXPECT_TRUE(cellsIn(*view).empty());
    EXPECT_EQ(view->contentSize().height, 480);
}

TEST_F(CollectionViewTest, DequeueGivesOnlyCellsOfThatExactClass) {
    auto view = makeView({});
    EXPECT_FALSE(view->dequeueReusableViewForClass<PhotoCell>());
    auto photo = std::make_shared<PhotoCell>(Rect{1, 2, 3, 4});
    view->addSubview(photo);
    view->enqueueReusableView(photo);
    EXPECT_FALSE(photo->superview());
    EXPECT_EQ(photo->prepared, 1);
    view->enqueueReusableView(photo);  // already idle: the set holds it once
    EXPECT_EQ(view->reuseableViews().at(typeid(PhotoCell)).size(), 1u);
    EXPECT_FALSE(view->dequeueReusableViewForClass<AdCell>());
    EXPECT_FALSE(view->dequeueReusableViewForClass<PBCollectionViewCell>());
    EXPECT_EQ(view->dequeueReusableViewForClass<PhotoCell>(), photo);
    EXPECT_FALSE(view->dequeueReusableViewForClass<PhotoCell>());
}

class CollectionViewTapTest : public CollectionViewTest {
protected:
    void SetUp() override {
        window = platform::Window::create({0, 0, 320, 480});
        view = makeView({100, 50, 30, 200, 200, 200, 200, 200});
        window->addSubview(view);
        view->layoutIfNeeded();
    }
    void tap(double x, double y) { platform::deliverTap(*window, {x, y}); }

    std::shared_ptr<platform::Window> window;
    std::shared_ptr<PBCollectionView> view;
};

TEST_F(CollectionViewTapTest, TapsOnCellsReachTheDelegateWithTheirIndex) {
    struct Case {
        double x, y;
        std::optional<int64_t> index;
    };
    // Cells: 0 (8,8) 100 high, 1 (164,8) 50, 2 (164,66) 30, 3 (164,104) 200, 4 (8,116) 200.
    std::vector<Case> cases = {
        {20, 20, 0},    {300, 10, 1}, {170, 70, 2}, {170, 110, 3}, {4, 20, {}},  // the margin left of the first column
        {160, 20, {}},                                                           // between the columns
        {20, 112, {}},                                                           // the margin under cell 0
        {170, 100, {}},
    };
    for (const auto& c : cases) {
        taps->indexes.clear();
        taps->cellIndexes.clear();
        tap(c.x, c.y);
        if (c.index) {
            ASSERT_EQ(taps->indexes.size(), 1u) << c.x << "," << c.y;
            EXPECT_EQ(taps->indexes[0], *c.index);
            EXPECT_EQ(taps->cellIndexes[0], *c.index);
        } else {
            EXPECT_TRUE(taps->indexes.empty()) << c.x << "," << c.y;
        }
    }
    // After scrolling, the same screen point finds the cell now under it.
    view->setContentOffset({0, 200});
    taps->indexes.clear();
    tap(20, 20);  // content y 220: cell 4 in the left column (116..316)
    EXPECT_EQ(taps->indexes, std::vector<int64_t>{4});
}

TEST_F(CollectionViewTapTest, TouchesOnViewsInsideACellAreNotCellTaps) {
    auto cell = view->visibleViews().at(0);
    int pressed = 0;
    auto button = platform::Button::create({0, 0, 40, 40});
    button->addTarget(
        this, [&](platform::Control&) { ++pressed; }, platform::ControlEventTouchUpInside);
    cell->addSubview(button);
    auto badge = platform::View::create({100, 0, 40, 40});  // interactive, of another class
    cell->addSubview(badge);

    tap(20, 20);
    EXPECT_EQ(pressed, 1);
    tap(120, 20);
    EXPECT_TRUE(taps->indexes.empty());
    tap(60, 60);  // the cell itself
    EXPECT_EQ(taps->indexes, std::vector<int64_t>{0});
}

TEST_F(CollectionViewTapTest, NoDelegateOrAGoneDelegateHearsNothing) {
    taps.reset();
    tap(20, 20);  // the delegate is gone: nothing to tell, nothing breaks
    view->setCollectionViewDelegate({});
    tap(20, 20);
}

TEST_F(CollectionViewTapTest, ReusedCellsKeepOneRecogniser) {
    view->setContentOffset({0, 700});
    view->setContentOffset({0, 0});
    for (auto& [index, cell] : view->visibleViews()) EXPECT_EQ(cell->gestureRecognizers().size(), 1u) << index;
    tap(20, 20);
    EXPECT_EQ(taps->indexes, std::vector<int64_t>{0});
}

TEST_F(CollectionViewTest, TurningToLandscapeUsesTheLandscapeColumns) {
    auto window = platform::Window::create({0, 0, 320, 480});
    window->setRootViewController(std::make_shared<platform::ViewController>());
    window->makeKeyAndVisible();
    auto view = makeView(std::vector<double>(6, 100));
    view->setNumColsLandscape(3);
    view->layoutIfNeeded();
    EXPECT_EQ(view->numCols(), 2);

    ASSERT_TRUE(platform::Application::shared().rotateDevice(platform::InterfaceOrientationLandscapeLeft));
    view->setNeedsLayout();
    view->layoutIfNeeded();
    EXPECT_EQ(view->orientation(), platform::InterfaceOrientationLandscapeLeft);
    EXPECT_EQ(view->numCols(), 3);
    EXPECT_EQ(view->colWidth(), 96);

    // A landscape count never set: nothing to lay out cells in, so none are shown.
    view->setNumColsLandscape(0);
    view->reloadData();
    EXPECT_TRUE(view->visibleViews().empty());
    EXPECT_EQ(view->contentSize().height, 480);
}

// A data source that reports cells but gives none for an index, reports a
// negative count, or has gone away: the view stays empty and nothing breaks.
TEST_F(CollectionViewTest, MisbehavingOrMissingDataSource) {
    auto view = makeView(std::vector<double>(10, 100));
    source->giveNoCell = true;
    view->layoutIfNeeded();
    EXPECT_TRUE(view->visibleViews().empty());
    EXPECT_GT(source->cellRequests, 0);

    source->giveNoCell = false;
    source->count = -3;
    view->reloadData();
    EXPECT_TRUE(view->visibleViews().empty());
    EXPECT_EQ(view->contentSize().height, 480);

    // More cells reported while scrolling than at the last relayout: only those
    // with a rectangle are placed.
    source->count = {};
    view->reloadData();
    source->heights.resize(20, 100);
    view->setContentOffset({0, 400});
    for (auto& [index, cell] : view->visibleViews()) EXPECT_LT(index, 10);

    source.reset();
    view->reloadData();
    EXPECT_TRUE(view->visibleViews().empty());
    view->setContentOffset({0, 0});
}

TEST_F(CollectionViewTest, GeometryShortcutsReadTheFrame) {
    auto view = platform::View::create({10, 5, 30, 20});
    EXPECT_EQ(view->right(), 40);
    EXPECT_EQ(view->bottom(), 25);
    view->setTop(470);
    view->setWidth(320);
    EXPECT_EQ(view->frame(), (Rect{10, 470, 320, 20}));
}

}  // namespace
