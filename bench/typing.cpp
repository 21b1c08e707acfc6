// Typing into a text field key by key, as the console's `type` does: a
// million characters should take about ten times what a hundred thousand
// take, each key costing the same whatever the text's length. Once with
// letters and once with Chinese characters (three bytes, one unit each).

#include <benchmark/benchmark.h>

#include <string>

#include "platform/testing/TestContext.h"
#include "platform/ui/TextField.h"

namespace {

void typeInto(benchmark::State& state, const std::string& key) {
    const auto count = static_cast<size_t>(state.range(0));
    std::string text;
    text.reserve(count * key.size());
    for (size_t i = 0; i < count; ++i) text += key;
    for (auto _ : state) {
        platform::testing::TestContext context;
        auto field = platform::TextField::create({0, 0, 200, 30});
        if (!field->typeText(text) || field->text().size() != text.size()) state.SkipWithError("typing failed");
    }
    state.counters["keys_per_second"] = benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsRate);
}

void BM_TypeLetters(benchmark::State& state) { typeInto(state, "a"); }
BENCHMARK(BM_TypeLetters)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_TypeChinese(benchmark::State& state) { typeInto(state, "号"); }
BENCHMARK(BM_TypeChinese)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
