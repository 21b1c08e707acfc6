// A waterfall of 10,000 cells of mixed heights in two columns on a 375x667
// screen, scrolled from top to bottom in 10-point steps as a finger would move
// it. Reports the cells created (those on screen plus a few reused) and the
// time per screenful of scrolling; the relayout of all 10,000 rectangles is
// measured on its own.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "kit/PBCollectionView.h"
#include "platform/testing/TestContext.h"

namespace {

constexpr int64_t kItems = 10000;
constexpr double kStep = 10;

// A subclass with nothing added, so that cells are dequeued and reused by this class alone.
class Cell : public PBCollectionViewCell {
public:
    using PBCollectionViewCell::PBCollectionViewCell;
};

class Source : public PBCollectionViewDataSource {
public:
    int64_t numberOfRowsInCollectionView(PBCollectionView&) override { return kItems; }
    // Reuses a dequeued cell when there is one and counts a creation only when there is not;
    // served counts every call.
    std::shared_ptr<PBCollectionViewCell> collectionView(PBCollectionView& view, int64_t index) override {
        auto cell = view.dequeueReusableViewForClass<Cell>();
        if (!cell) {
            cell = std::make_shared<Cell>();
            ++created;
        }
        cell->setIndex(index);
        ++served;
        return cell;
    }
    double collectionViewHeightForRowAtIndex(PBCollectionView&, int64_t index) override {
        // For example, index 1 gives 7919 % 181 = 136, so 256 points, and index 0 gives 120.
        return 120 + static_cast<double>((index * 7919) % 181);  // 120..300, fixed per index
    }
    int64_t created = 0;
    int64_t served = 0;
};

std::shared_ptr<PBCollectionView> makeWaterfall(const std::shared_ptr<Source>& source) {
    auto view = PBCollectionView::initWithFrame({0, 0, 375, 667});
    view->setNumColsPortrait(2);
    view->setCollectionViewDataSource(source);
    // Laid out before returning, so contentSize already holds the full height the scroll needs.
    view->layoutIfNeeded();
    return view;
}

void BM_WaterfallScrollTopToBottom(benchmark::State& state) {
    platform::testing::TestContext context;
    double seconds = 0, screenfuls = 0;
    int64_t created = 0, served = 0, maxPlaced = 0;
    for (auto _ : state) {
        // Each pass builds a new source and view off the clock, so the counters start at zero and
        // only the scroll is timed.
        state.PauseTiming();
        auto source = std::make_shared<Source>();
        auto view = makeWaterfall(source);
        double bottom = view->contentSize().height - view->height();
        state.ResumeTiming();

        auto start = std::chrono::steady_clock::now();
        // Steps kStep at a time and clamps the last step to bottom: with a bottom of 25 the
        // offsets are 10, 20 and 25.
        for (double y = kStep; y < bottom + kStep; y += kStep) {
            view->setContentOffset({0, std::min(y, bottom)});
            maxPlaced = std::max<int64_t>(maxPlaced, static_cast<int64_t>(view->visibleViews().size()));
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // A bottom of 6670 on a 667-point view adds 10 screenfuls.
        screenfuls += bottom / view->height();
        // These are overwritten on each pass, so they hold the last pass's counts rather than a
        // sum.
        created = source->created;
        served = source->served;
    }
    state.counters["cells_created"] = static_cast<double>(created);
    state.counters["cells_served"] = static_cast<double>(served);
    state.counters["max_cells_placed"] = static_cast<double>(maxPlaced);
    state.counters["screenfuls"] = screenfuls / static_cast<double>(state.iterations());
    // Uses the loop's own steady_clock seconds, which leave out the paused setup.
    state.counters["us_per_screenful"] = seconds * 1e6 / screenfuls;
}
BENCHMARK(BM_WaterfallScrollTopToBottom)->Unit(benchmark::kMillisecond);

void BM_WaterfallRelayout(benchmark::State& state) {
    platform::testing::TestContext context;
    auto source = std::make_shared<Source>();
    auto view = makeWaterfall(source);
    // Each iteration calls reloadData on a view that has already been laid out once.
    for (auto _ : state) view->reloadData();
    state.counters["items"] = static_cast<double>(kItems);
}
BENCHMARK(BM_WaterfallRelayout)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
