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
//
// Hostile shapes, each beside a short text of the same kind; a picture of one
// should cost about what the short text's does, and hold little more memory:
// BM_LongTextOneCluster/10: the name label holds ONE user-perceived character
// of 2 MB, a letter and about a million combining marks (new letter a round).
// BM_LongTextZwjChain/10: the same with one character of 2 MB made of emoji
// joined by U+200D (one extended grapheme cluster). Beside
// BM_LongTextShortName.
// BM_LongTextArabicWord/30: the name label holds one word of 2 MB of Arabic
// letters drawn at random, all joined (a run measured a bounded piece at a
// time, new pieces every round); BM_LongTextArabicWords/30: 2 MB of such
// words of three to eight letters between spaces. Beside
// BM_LongTextArabicShort/30, a short name of two such words, drawn at random
// from the same letters each round (the glyphs a round draws are as new to
// the fonts' caches as the long texts' are).
// BM_AlertLongMessage/10, BM_AlertShortMessage/10: an alert without title, its
// message 2 MB of Chinese text (or a short one) and the cancel button "确定",
// shown over the window and drawn; closed by its button after each picture.
// BM_ToastLongMessage/10, BM_ToastShortMessage/10: a transient message of
// 2 MB of Chinese text (or a short one) shown over the window's root view as
// the ad screen shows a like's message, then drawn; its two seconds pass
// before the next, and the record of every message shown stays.
// BM_LongTextMarkRow/5: the label without a line limit holds one line of
// 33 KB: a Hebrew letter (another each round), then 511 times a zero-width
// space, a zero-width non-joiner and 30 qamats, 1,023 characters that are
// each a row of marks and default-ignorables, one row across the whole line.
// Beside BM_LongTextPointedHebrew/5, pointed Hebrew of the same size: a
// picture of the row should cost about what the pointed text's does.
// These report ms_show (the show itself), ms_draw (layout and picture) and
// ms_per_round (both).
// BM_TextFieldLongText/10, BM_TextFieldShortText/10: a text field (200 by 30
// points, 15 points) whose text is set to 2 MB of characters never seen
// before (as BM_LongTextNewEachRound's), or to a short one, then drawn with
// its window. A field shows one line: its picture should cost about what the
// short text's does.
//
// One-line layouts of text no one controls, cut at the head, the middle and
// the tail as labels, buttons and screens cut names and titles
// (Font::lines(text, width, mode, 1), bold 15, at 80 and 300 points), each
// mode timed apart (ms_head, ms_middle, ms_tail, a layout each), with the
// resident memory before them (mb_resident_at_start, the text made) and at
// their peak (mb_peak):
// BM_OneLineFlags: 7 MB of regional indicators in a row, which pair into
// flags from the run's start. BM_OneLineJoinedEmoji: 7 MB of "a" then
// U+200D, an emoji and a spacing mark over and over, one run of joining code
// points in which each emoji starts a character. BM_OneLineArabicWord: 7 MB
// of Arabic letters that join, one run. BM_OneLineShortName: a short
// name. A layout of the long ones should cost about what reading the text once
// does (tens of milliseconds), not what reading its run again for each
// character the line shows does.
//
// Letters under 30,000 joiners each, 32 of them (2.7 MB), laid out in a box
// 12 points wide (Font::layout, regular 17): wrapped by words and by
// characters with no line limit (ms_words, ms_characters), and clipped to one
// line (ms_clip). BM_NarrowJoiningLetters: "ش", a letter that joins, which
// the lines show alone; BM_NarrowLettersApart: "a". Each should cost about
// what the other does: a run of letters that join reads a bounded number of
// bytes, not its rest again for each line that breaks inside it.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <tuple>

#include "bench/BenchMemory.h"
#include "platform/core/MainQueue.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Graphemes.h"
#include "platform/graphics/Screen.h"
#include "platform/testing/TestContext.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Toast.h"
#include "platform/ui/ViewController.h"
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

// One character of about 2 MB: a letter (another each round, so no round
// draws what the last one did) and combining acute accents.
std::string oneCluster(int round) {
    std::string text(1, static_cast<char>('a' + round % 26));
    text.reserve(kLongTextBytes + 2);
    while (text.size() + 2 <= kLongTextBytes) platform::appendCodePoint(text, 0x301);
    return text;
}

// One character of about 2 MB: emoji of a family (the first another each
// round) joined by U+200D, which the rules keep in one grapheme cluster.
std::string zwjChain(int round) {
    const char32_t family[] = {0x1F468, 0x1F469, 0x1F467, 0x1F466};
    std::string text;
    text.reserve(kLongTextBytes + 8);
    platform::appendCodePoint(text, family[round % 4]);
    for (int i = 0; text.size() + 7 <= kLongTextBytes; ++i) {
        platform::appendCodePoint(text, 0x200D);
        platform::appendCodePoint(text, family[i % 4]);
    }
    return text;
}

// About 2 MB of Chinese text as a server's message might run, starting at
// another character each round.
std::string chineseText(int round) {
    static const std::u32string words =
        U"服务繁忙请稍后再试系统维护中喜欢成功获得广告关系中心粉丝推荐人提现银行卡账户余额";
    std::string text;
    text.reserve(kLongTextBytes + 4);
    for (size_t i = static_cast<size_t>(round); text.size() + 3 <= kLongTextBytes; ++i)
        platform::appendCodePoint(text, words[i % words.size()]);
    return text;
}

// About `bytes` of Arabic letters that join, drawn at random (another draw
// each round): one word when `wordLetters` is 0, else words of three to
// `wordLetters` letters between spaces.
std::string arabicText(int round, int wordLetters, size_t bytes = kLongTextBytes) {
    std::mt19937 random(static_cast<uint32_t>(round) * 7919u);
    std::uniform_int_distribution<uint32_t> letter(0x0628, 0x063A), length(3, std::max(3, wordLetters));
    std::string text;
    text.reserve(bytes + 4);
    for (int left = wordLetters ? static_cast<int>(length(random)) : -1; text.size() + 3 <= bytes;) {
        if (left == 0) {
            text += ' ';
            left = static_cast<int>(length(random));
        }
        platform::appendCodePoint(text, letter(random));
        --left;
    }
    return text;
}

// A Hebrew letter (another each round), then 511 times U+200B, U+200C and
// 30 qamats (U+05B8): 33 KB in one line of 1,023 characters.
std::string markRow(int round) {
    std::string text;
    platform::appendCodePoint(text, 0x05D0 + static_cast<char32_t>(round % 27));
    for (int i = 0; i < 511; ++i) {
        platform::appendCodePoint(text, 0x200B);
        platform::appendCodePoint(text, 0x200C);
        for (int k = 0; k < 30; ++k) platform::appendCodePoint(text, 0x05B8);
    }
    return text;
}

// Pointed Hebrew words between spaces, as many bytes as markRow's, starting
// at another word each round.
std::string pointedHebrew(int round) {
    static const std::string words[] = {"בְּרֵאשִׁית", "בָּרָא", "אֱלֹהִים", "אֵת", "הַשָּׁמַיִם", "וְאֵת", "הָאָרֶץ"};
    const size_t bytes = markRow(0).size();
    std::string text;
    for (size_t i = static_cast<size_t>(round); text.size() < bytes; ++i) {
        if (!text.empty()) text += ' ';
        text += words[i % std::size(words)];
    }
    return text;
}

std::string shortMessage(int round) { return "服务繁忙，请稍后再试" + std::to_string(round); }

constexpr size_t kHostileRunBytes = 7 * 1024 * 1024;

// About 7 MB of a piece over and over, after `head`.
std::string runOf(const std::u32string& piece, const std::u32string& head = U"") {
    std::string text, unit;
    for (char32_t c : head) platform::appendCodePoint(text, c);
    for (char32_t c : piece) platform::appendCodePoint(unit, c);
    text.reserve(kHostileRunBytes + unit.size());
    while (text.size() + unit.size() <= kHostileRunBytes) text += unit;
    return text;
}

// The resident memory a benchmark reports beside its time.
struct MemoryCounters {
    double atStart = 0, at1 = 0, at5 = 0, atEnd = 0, peak = 0;

    // Before round 1, the peak reset: what an earlier benchmark of the same
    // process left is not the rounds' doing.
    void start() {
        bench::resetPeakMemory();
        atStart = bench::statusMegabytes("VmRSS");
    }

    void afterRound(int round) {
        if (round == 1) at1 = bench::statusMegabytes("VmRSS");
        if (round == 5) at5 = bench::statusMegabytes("VmRSS");
    }
    void atTheEnd() {
        atEnd = bench::statusMegabytes("VmRSS");
        peak = bench::statusMegabytes("VmHWM");
    }
    void report(benchmark::State& state) const {
        state.counters["mb_resident_at_start"] = atStart;
        state.counters["mb_resident_at_1"] = at1;
        state.counters["mb_resident_at_5"] = at5;
        state.counters["mb_resident_at_end"] = atEnd;
        state.counters["mb_peak"] = peak;
    }
};

// Each round frees a text of 2 MB and the picture of 4 MB before making new
// ones: with the allocator's defaults that hands pages back to the system and
// faults them in again, a cost of the benchmark's own churn (tens of
// milliseconds in a virtual machine) that would hide the text's.
void keepFreedPages() {
    mallopt(M_MMAP_THRESHOLD, 64 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Rounds of a view's text set, laid out and drawn; `addView(window)` puts the
// view in the window and gives what sets its text, and `textFor(round)` gives
// each round's text. Reported: milliseconds a round, and the resident memory
// before round 1, after rounds 1, 5 and the last, and at its peak. The time is
// the layout and the picture, not the making of the text nor handing it to
// the view.
template <class AddView, class TextFor>
void drawRounds(benchmark::State& state, AddView&& addView, TextFor&& textFor, const std::string& warmUp = "张三") {
    platform::testing::TestContext context;
    platform::Screen::setProfile({375, 667, 2});
    const int rounds = static_cast<int>(state.range(0));
    keepFreedPages();
    double seconds = 0;
    MemoryCounters memory;
    for (auto _ : state) {
        auto window = platform::Window::create({0, 0, 375, 667});
        window->setBackgroundColor(platform::Color::whiteColor());
        const std::function<void(std::string)> setText = addView(*window);
        window->makeKeyAndVisible();
        // A first picture, not counted: the faces load on first use, and the
        // glyphs of `warmUp`, a text of the kind the rounds draw.
        setText(warmUp);
        window->layoutIfNeeded();
        benchmark::DoNotOptimize(platform::Renderer::draw(*window, 2));
        memory.start();
        seconds = 0;
        for (int round = 1; round <= rounds; ++round) {
            setText(textFor(round));
            const auto start = std::chrono::steady_clock::now();
            window->layoutIfNeeded();
            auto picture = platform::Renderer::draw(*window, 2);
            seconds += secondsSince(start);
            if (!picture) state.SkipWithError("the window did not draw");
            benchmark::DoNotOptimize(picture);
            memory.afterRound(round);
        }
        memory.atTheEnd();
    }
    state.counters["ms_per_round"] = 1000 * seconds / rounds;
    memory.report(state);
}

// The name label: one line of 80 by 20 points, its tail truncated; or, without
// a line limit, 375 points wide, wrapping words.
template <class TextFor>
void drawLabelRounds(benchmark::State& state, bool oneLine, TextFor&& textFor, const std::string& warmUp = "张三") {
    drawRounds(
        state,
        [oneLine](platform::Window& window) {
            auto label =
                platform::Label::create(oneLine ? platform::Rect{10, 10, 80, 20} : platform::Rect{0, 10, 375, 600});
            label->setFont(platform::Font::boldSystemFontOfSize(15));
            label->setNumberOfLines(oneLine ? 1 : 0);
            label->setLineBreakMode(oneLine ? platform::LineBreakMode::TruncateTail
                                            : platform::LineBreakMode::WordWrap);
            window.addSubview(label);
            return [label](std::string text) { label->setText(std::move(text)); };
        },
        textFor, warmUp);
}

// A text field of 200 by 30 points, its text set from code.
template <class TextFor>
void drawFieldRounds(benchmark::State& state, TextFor&& textFor) {
    drawRounds(
        state,
        [](platform::Window& window) {
            auto field = platform::TextField::create({10, 10, 200, 30});
            field->setFont(platform::Font::systemFontOfSize(15));
            window.addSubview(field);
            return [field](std::string text) { field->setText(std::move(text)); };
        },
        textFor);
}

// Rounds of a text shown over a window and drawn: `show(root, text)` puts it
// up (timed apart), then the window is laid out and drawn, then `takeDown()`
// removes it before the next round. Neither the making of `textFor(round)`
// nor the taking down is timed; the memory is reported as drawRounds does.
// The root view is the view of the window's root controller, as a screen's is.
template <class TextFor, class Show, class TakeDown>
void showRounds(benchmark::State& state, TextFor&& textFor, Show&& show, TakeDown&& takeDown) {
    platform::testing::TestContext context;
    platform::Screen::setProfile({375, 667, 2});
    const int rounds = static_cast<int>(state.range(0));
    keepFreedPages();
    double showSeconds = 0, drawSeconds = 0;
    MemoryCounters memory;
    for (auto _ : state) {
        auto window = platform::Window::create({0, 0, 375, 667});
        window->setBackgroundColor(platform::Color::whiteColor());
        auto root = std::make_shared<platform::ViewController>();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        root->view()->setBackgroundColor(platform::Color::whiteColor());
        // A first one, not counted: the faces load on first use.
        if (!show(root->view(), shortMessage(0))) state.SkipWithError("nothing was shown");
        window->layoutIfNeeded();
        benchmark::DoNotOptimize(platform::Renderer::draw(*window, 2));
        if (!takeDown()) state.SkipWithError("it did not go away");
        memory.start();
        showSeconds = drawSeconds = 0;
        for (int round = 1; round <= rounds; ++round) {
            const std::string text = textFor(round);
            auto start = std::chrono::steady_clock::now();
            const bool shown = show(root->view(), text);
            showSeconds += secondsSince(start);
            if (!shown) state.SkipWithError("nothing was shown");
            start = std::chrono::steady_clock::now();
            window->layoutIfNeeded();
            auto picture = platform::Renderer::draw(*window, 2);
            drawSeconds += secondsSince(start);
            if (!picture) state.SkipWithError("the window did not draw");
            benchmark::DoNotOptimize(picture);
            if (!takeDown()) state.SkipWithError("it did not go away");
            memory.afterRound(round);
        }
        memory.atTheEnd();
    }
    state.counters["ms_show"] = 1000 * showSeconds / rounds;
    state.counters["ms_draw"] = 1000 * drawSeconds / rounds;
    state.counters["ms_per_round"] = 1000 * (showSeconds + drawSeconds) / rounds;
    memory.report(state);
}

// One-line layouts of `text` at the width state.range(0), bold 15, cut at the
// head, the middle and the tail: milliseconds a layout in each mode, over
// `rounds` layouts each, and the resident memory before them and at its peak.
void oneLineLayouts(benchmark::State& state, const std::string& text, int rounds) {
    platform::testing::TestContext context;
    const double width = static_cast<double>(state.range(0));
    const platform::Font font = platform::Font::boldSystemFontOfSize(15);
    // A first layout, not counted: the faces load on first use.
    benchmark::DoNotOptimize(font.lines("张三", width, platform::LineBreakMode::TruncateTail, 1));
    const std::pair<const char*, platform::LineBreakMode> modes[] = {
        {"ms_head", platform::LineBreakMode::TruncateHead},
        {"ms_middle", platform::LineBreakMode::TruncateMiddle},
        {"ms_tail", platform::LineBreakMode::TruncateTail}};
    bench::resetPeakMemory();
    state.counters["mb_resident_at_start"] = bench::statusMegabytes("VmRSS");
    for (auto _ : state) {
        for (const auto& [name, mode] : modes) {
            const auto start = std::chrono::steady_clock::now();
            for (int round = 0; round < rounds; ++round) {
                auto lines = font.lines(text, width, mode, 1);
                if (lines.size() != 1) state.SkipWithError("not one line");
                benchmark::DoNotOptimize(lines);
            }
            state.counters[name] = 1000 * secondsSince(start) / rounds;
        }
    }
    state.counters["mb_peak"] = bench::statusMegabytes("VmHWM");
}

// Layouts of `letter` under 30,000 joiners, 32 times, in a box 12 points wide.
void narrowLayouts(benchmark::State& state, const std::string& letter) {
    platform::testing::TestContext context;
    const platform::Font font = platform::Font::systemFontOfSize(17);
    std::string text;
    for (int k = 0; k < 32; ++k) {
        text += letter;
        for (int j = 0; j < 30'000; ++j) text += "\u200D";
    }
    benchmark::DoNotOptimize(font.lines(letter, 12));  // the faces load on first use
    const std::tuple<const char*, platform::LineBreakMode, int> layouts[] = {
        {"ms_words", platform::LineBreakMode::WordWrap, 0},
        {"ms_characters", platform::LineBreakMode::CharWrap, 0},
        {"ms_clip", platform::LineBreakMode::Clip, 1}};
    for (auto _ : state) {
        for (const auto& [name, mode, lines] : layouts) {
            const auto start = std::chrono::steady_clock::now();
            const int rounds = static_cast<int>(state.range(0));
            for (int round = 0; round < rounds; ++round) benchmark::DoNotOptimize(font.layout(text, 12, mode, lines));
            state.counters[name] = 1000 * secondsSince(start) / rounds;
        }
    }
}

// An alert as a failed request shows its reply's message: no title, "确定".
// Closed by its button after each picture.
template <class TextFor>
void alertRounds(benchmark::State& state, TextFor&& textFor) {
    std::shared_ptr<platform::AlertView> alert;
    showRounds(
        state, textFor,
        [&](const std::shared_ptr<platform::View>&, const std::string& text) {
            alert = platform::AlertView::initWithTitle(std::nullopt, text, {}, "确定");
            alert->show();
            return platform::AlertView::visibleAlert() == alert;
        },
        [&] {
            const bool closed = alert->tapButton("确定") && !platform::AlertView::visibleAlert();
            alert.reset();
            return closed;
        });
}

// A transient message where the ad screen shows a like's, over the root view;
// its two seconds pass before the next. The record of each message stays.
template <class TextFor>
void toastRounds(benchmark::State& state, TextFor&& textFor) {
    showRounds(
        state, textFor,
        [](const std::shared_ptr<platform::View>& root, const std::string& text) {
            platform::Toast::show(root, text, {375 * 0.5, 667 - 50 - 40}, platform::Toast::kDefaultDuration);
            return platform::Toast::current().has_value();
        },
        [] {
            platform::MainQueue::advance(platform::Toast::kDefaultDuration);
            return !platform::Toast::current().has_value();
        });
}

void BM_LongTextNewEachRound(benchmark::State& state) {
    std::mt19937 random(20261215);
    drawLabelRounds(state, true, [&](int) { return newClusters(random); });
}
BENCHMARK(BM_LongTextNewEachRound)->Arg(20)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LongTextShortName(benchmark::State& state) {
    drawLabelRounds(state, true, [](int round) { return "张三" + std::to_string(round); });
}
BENCHMARK(BM_LongTextShortName)->Arg(20)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LongTextNoLineLimit(benchmark::State& state) {
    std::mt19937 random(20261216);
    drawLabelRounds(state, false, [&](int) { return newClusters(random); });
}
BENCHMARK(BM_LongTextNoLineLimit)->Arg(5)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LongTextOneCluster(benchmark::State& state) { drawLabelRounds(state, true, oneCluster); }
BENCHMARK(BM_LongTextOneCluster)->Arg(10)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LongTextZwjChain(benchmark::State& state) { drawLabelRounds(state, true, zwjChain); }
BENCHMARK(BM_LongTextZwjChain)->Arg(10)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LongTextArabicWord(benchmark::State& state) {
    drawLabelRounds(state, true, [](int round) { return arabicText(round, 0); }, arabicText(0, 5, 20));
}
BENCHMARK(BM_LongTextArabicWord)->Arg(30)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LongTextArabicWords(benchmark::State& state) {
    drawLabelRounds(state, true, [](int round) { return arabicText(round, 8); }, arabicText(0, 5, 20));
}
BENCHMARK(BM_LongTextArabicWords)->Arg(30)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LongTextArabicShort(benchmark::State& state) {
    drawLabelRounds(state, true, [](int round) { return arabicText(round, 5, 20); }, arabicText(0, 5, 20));
}
BENCHMARK(BM_LongTextArabicShort)->Arg(30)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LongTextMarkRow(benchmark::State& state) { drawLabelRounds(state, false, markRow, pointedHebrew(0)); }
BENCHMARK(BM_LongTextMarkRow)->Arg(5)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LongTextPointedHebrew(benchmark::State& state) {
    drawLabelRounds(state, false, pointedHebrew, pointedHebrew(0));
}
BENCHMARK(BM_LongTextPointedHebrew)->Arg(5)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_TextFieldLongText(benchmark::State& state) {
    std::mt19937 random(20261217);
    drawFieldRounds(state, [&](int) { return newClusters(random); });
}
BENCHMARK(BM_TextFieldLongText)->Arg(10)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_TextFieldShortText(benchmark::State& state) {
    drawFieldRounds(state, [](int round) { return "张三" + std::to_string(round); });
}
BENCHMARK(BM_TextFieldShortText)->Arg(10)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_AlertLongMessage(benchmark::State& state) { alertRounds(state, chineseText); }
BENCHMARK(BM_AlertLongMessage)->Arg(10)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_AlertShortMessage(benchmark::State& state) { alertRounds(state, shortMessage); }
BENCHMARK(BM_AlertShortMessage)->Arg(10)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ToastLongMessage(benchmark::State& state) { toastRounds(state, chineseText); }
BENCHMARK(BM_ToastLongMessage)->Arg(10)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ToastShortMessage(benchmark::State& state) { toastRounds(state, shortMessage); }
BENCHMARK(BM_ToastShortMessage)->Arg(10)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_OneLineFlags(benchmark::State& state) { oneLineLayouts(state, runOf(U"\U0001F1E8"), 5); }
BENCHMARK(BM_OneLineFlags)->Arg(80)->Arg(300)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_OneLineJoinedEmoji(benchmark::State& state) {
    oneLineLayouts(state, runOf(U"\u200D\U0001F600\u0903", U"a"), 5);
}
BENCHMARK(BM_OneLineJoinedEmoji)->Arg(80)->Arg(300)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_OneLineArabicWord(benchmark::State& state) { oneLineLayouts(state, runOf(U"\u0645\u0633\u062A\u0634\u0641\u0649"), 5); }
BENCHMARK(BM_OneLineArabicWord)->Arg(80)->Arg(300)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_OneLineShortName(benchmark::State& state) { oneLineLayouts(state, "张三丰 Zhang Sanfeng", 50); }
BENCHMARK(BM_OneLineShortName)->Arg(80)->Arg(300)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_NarrowJoiningLetters(benchmark::State& state) { narrowLayouts(state, "\u0634"); }
BENCHMARK(BM_NarrowJoiningLetters)->Arg(5)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_NarrowLettersApart(benchmark::State& state) { narrowLayouts(state, "a"); }
BENCHMARK(BM_NarrowLettersApart)->Arg(5)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
