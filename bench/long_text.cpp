// A name from a reply that the app does not control, shown in a one-line label
// as the relation centre's rows show theirs (80 by 20 points, bold 15, the
// tail truncated), on a 375x667@2 screen.
//
// BM_LongTextNewEachRound/20: 20 rounds; each sets the label to 2 MB of
// characters never seen before (a CJK ideograph and two combining marks, new
// every round), then lays the window out and draws it. A label measures only
// what it shows and the measurer keeps a bounded number of measured
// characters, so the resident memory must not grow with the rounds (compare
// mb_resident_at_5 with mb_resident_at_20) and a round should cost about
// what BM_LongTextShortName's does.
// BM_LongTextShortName/20: the same rounds with a short name.
// BM_LongTextNoLineLimit/5: the label without a line limit, 375 points wide:
// all of its 2 MB is laid out and measured each round, the caches within
// their bound.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <random>
#include <string>

#include "bench/BenchMemory.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Graphemes.h"
#include "platform/graphics/Screen.h"
#include "platform/testing/TestContext.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Window.h"

namespace {

constexpr size_t kLongTextBytes = 2 * 1024 * 1024;

// About 2 MB of clusters, each a CJK ideograph and two combining marks, drawn
// at random: one in 263 million, so nearly every one is new to the measurer.
std::string newClusters(std::mt19937& random) {
    std::uniform_int_distribution<uint32_t> ideograph(0x4E00, 0x9FFF), mark(0x300, 0x36F);
    std::string text;
    text.reserve(kLongTextBytes + 8);
    while (text.size() < kLongTextBytes) {
        platform::appendCodePoint(text, ideograph(random));
        platform::appendCodePoint(text, mark(random));
        platform::appendCodePoint(text, mark(random));
    }
    return text;
}

// Rounds of a label's text set, laid out and drawn; `textFor(round)` gives each
// round's text. Reported: milliseconds a round, and the resident memory after
// rounds 1, 5 and the last, and at its peak. The time is the layout and the
// picture, not the making of the text nor handing it to the label.
template <class TextFor>
void drawRounds(benchmark::State& state, bool oneLine, TextFor&& textFor) {
    platform::testing::TestContext context;
    platform::Screen::setProfile({375, 667, 2});
    const int rounds = static_cast<int>(state.range(0));
    // Each round frees a text of 2 MB and the picture of 4 MB before making
    // new ones: with the allocator's defaults that hands pages back to the
    // system and faults them in again, a cost of the benchmark's own churn
    // (tens of milliseconds in a virtual machine) that would hide the label's.
    mallopt(M_MMAP_THRESHOLD, 64 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    double seconds = 0, at1 = 0, at5 = 0, atEnd = 0, peak = 0;
    for (auto _ : state) {
        auto window = platform::Window::create({0, 0, 375, 667});
        window->setBackgroundColor(platform::Color::whiteColor());
        auto label =
            platform::Label::create(oneLine ? platform::Rect{10, 10, 80, 20} : platform::Rect{0, 10, 375, 600});
        label->setFont(platform::Font::boldSystemFontOfSize(15));
        label->setNumberOfLines(oneLine ? 1 : 0);
        label->setLineBreakMode(oneLine ? platform::LineBreakMode::TruncateTail : platform::LineBreakMode::WordWrap);
        window->addSubview(label);
        window->makeKeyAndVisible();
        bench::resetPeakMemory();
        seconds = 0;
        for (int round = 1; round <= rounds; ++round) {
            label->setText(textFor(round));
            const auto start = std::chrono::steady_clock::now();
            window->layoutIfNeeded();
            auto picture = platform::Renderer::draw(*window, 2);
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (!picture) state.SkipWithError("the window did not draw");
            benchmark::DoNotOptimize(picture);
            if (round == 1) at1 = bench::statusMegabytes("VmRSS");
            if (round == 5) at5 = bench::statusMegabytes("VmRSS");
        }
        atEnd = bench::statusMegabytes("VmRSS");
        peak = bench::statusMegabytes("VmHWM");
    }
    state.counters["ms_per_round"] = 1000 * seconds / rounds;
    state.counters["mb_resident_at_1"] = at1;
    state.counters["mb_resident_at_5"] = at5;
    state.counters["mb_resident_at_end"] = atEnd;
    state.counters["mb_peak"] = peak;
}

void BM_LongTextNewEachRound(benchmark::State& state) {
    std::mt19937 random(20261215);
    drawRounds(state, true, [&](int) { return newClusters(random); });
}
BENCHMARK(BM_LongTextNewEachRound)->Arg(20)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LongTextShortName(benchmark::State& state) {
    drawRounds(state, true, [](int round) { return "张三" + std::to_string(round); });
}
BENCHMARK(BM_LongTextShortName)->Arg(20)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LongTextNoLineLimit(benchmark::State& state) {
    std::mt19937 random(20261216);
    drawRounds(state, false, [&](int) { return newClusters(random); });
}
BENCHMARK(BM_LongTextNoLineLimit)->Arg(5)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
