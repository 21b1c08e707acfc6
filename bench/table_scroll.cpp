// A table of 100,000 rows scrolled from top to bottom one screenful at a time.
// Counters: the cells the data source had to create (they should stay at the
// rows on one screen plus a few), and the time per screenful.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

using namespace platform;

namespace {

constexpr int64_t kRows = 100'000;

class ManyRows : public TableViewDataSource, public TableViewDelegate {
public:
    int64_t created = 0;

    int64_t numberOfRowsInSection(TableView&, int64_t) override { return kRows; }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& p) override {
        auto cell = table.dequeueReusableCellWithIdentifier("row");
        if (!cell) {
            cell = TableViewCell::initWithStyle(TableViewCellStyle::Subtitle, "row");
            ++created;
        }
        cell->textLabel()->setText("Row " + std::to_string(p.row));
        cell->detailTextLabel()->setText("detail");
        return cell;
    }
    // Heights vary, so the table cannot take a shortcut through a fixed height.
    std::optional<double> heightForRowAtIndexPath(TableView&, const IndexPath& p) override {
        return p.row % 3 == 0 ? 88.0 : 44.0;
    }
};

std::shared_ptr<TableView> makeTable(const std::shared_ptr<ManyRows>& rows) {
    auto table = TableView::initWithFrame({0, 0, 375, 667}, TableViewStyle::Plain);
    table->setDataSource(rows);
    table->setDelegate(rows);
    table->reloadData();
    return table;
}

void BM_ScrollTopToBottom(benchmark::State& state) {
    auto rows = std::make_shared<ManyRows>();
    auto table = makeTable(rows);
    double screen = table->height();
    double end = table->maximumContentOffset().y;
    int64_t screenfuls = 0;
    size_t mostOnScreen = 0;
    for (auto _ : state) {
        for (double y = 0; y < end; y += screen) {
            table->setContentOffset({0, y});
            mostOnScreen = std::max(mostOnScreen, table->indexPathsForVisibleRows().size());
            ++screenfuls;
        }
        table->setContentOffset({0, end});
        state.PauseTiming();
        table->setContentOffset({0, 0});
        state.ResumeTiming();
    }
    state.counters["cells_created"] = static_cast<double>(rows->created);
    state.counters["rows_on_screen"] = static_cast<double>(mostOnScreen);
    state.counters["screenfuls"] = static_cast<double>(screenfuls);
    state.counters["time_per_screenful"] =
        benchmark::Counter(static_cast<double>(screenfuls), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ScrollTopToBottom)->Unit(benchmark::kMillisecond);

void BM_Reload(benchmark::State& state) {
    auto rows = std::make_shared<ManyRows>();
    auto table = makeTable(rows);
    for (auto _ : state) table->reloadData();
    state.counters["rows"] = static_cast<double>(kRows);
}
BENCHMARK(BM_Reload)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
