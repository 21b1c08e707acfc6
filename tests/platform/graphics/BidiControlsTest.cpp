#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/graphics/BidiControls.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Graphemes.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/testing/BidiText.h"
#include "platform/testing/UnseenText.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Window.h"
#include "tests/platform/ControlsFixture.h"

using namespace platform;
using platform::testing::repeated;

namespace {

const std::map<std::string, char32_t> kBidiNames = {
    {"LRE", 0x202A}, {"RLE", 0x202B}, {"PDF", 0x202C}, {"LRO", 0x202D}, {"RLO", 0x202E},
    {"LRI", 0x2066}, {"RLI", 0x2067}, {"FSI", 0x2068}, {"PDI", 0x2069}, {"WJ", 0x2060},
};

// Text with its controls named in brackets: "a[RLI]b[PDI]".
std::string bidiSpelled(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        const size_t close = s[i] == '[' ? s.find(']', i) : std::string_view::npos;
        if (close == std::string_view::npos) {
            out += s[i];
            continue;
        }
        appendCodePoint(out, kBidiNames.at(std::string(s.substr(i + 1, close - i - 1))));
        i = close;
    }
    return out;
}

// The other way round, for messages.
std::string bidiNamed(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size();) {
        const size_t at = i;
        const char32_t c = nextCodePoint(s, i);
        std::string name;
        for (const auto& [n, code] : kBidiNames)
            if (code == c) name = n;
        out += name.empty() ? std::string(s.substr(at, i - at)) : "[" + name + "]";
    }
    return out;
}

bool isBidiControl(char32_t c) { return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069); }

// Whether Pango would get only controls well nested, never more than the
// bound open at once, each isolate closed by its PDI before its paragraph
// ends.
std::optional<std::string> notWellNestedBidi(std::string_view s) {
    std::vector<bool> open;  // whether each is an isolate
    for (size_t i = 0; i < s.size();) {
        const size_t at = i;
        const char32_t c = nextCodePoint(s, i);
        const bool paragraphEnds = c == 0x2029 || c == '\n' || c == '\r' || c == 0x1C || c == 0x85;
        if (c == 0x202A || c == 0x202B || c == 0x202D || c == 0x202E || (c >= 0x2066 && c <= 0x2068)) {
            open.push_back(c >= 0x2066);
            if (open.size() > bidi::kMostNested) return "deeper than the bound at " + std::to_string(at);
        } else if (c == 0x202C || c == 0x2069) {
            if (open.empty() || open.back() != (c == 0x2069)) return "a closer that closes nothing at " + std::to_string(at);
            open.pop_back();
        } else if (paragraphEnds || i == s.size()) {
            if (std::find(open.begin(), open.end(), true) != open.end())
                return "an isolate open at its paragraph's end, at " + std::to_string(at);
            if (paragraphEnds) open.clear();
        }
    }
    if (std::find(open.begin(), open.end(), true) != open.end()) return std::string("an isolate open at the end");
    return std::nullopt;
}

// The text a layout holds once TextMeasurer::setText has set it.
std::string textPangoGets(std::string_view text) {
    static PangoFontMap* map = TextMeasurer::newFontMap();
    PangoContext* context = pango_font_map_create_context(map);
    PangoLayout* layout = pango_layout_new(context);
    g_object_unref(context);
    TextMeasurer::setText(layout, text);
    std::string held = pango_layout_get_text(layout);
    g_object_unref(layout);
    return held;
}

struct BidiCase {
    const char* name;
    std::string text;      // spelled
    std::string expected;  // spelled
};

const std::string kBidiDeep = repeated("[LRE]", bidi::kMostNested);
const std::string kBidiDeepClosed = repeated("[PDF]", bidi::kMostNested);

const std::vector<BidiCase> kBidiCases = {
    {"ordinary text", "Pay ¥12 to 中国银行 – “ok”… שלום مرحبا 😀", "Pay ¥12 to 中国银行 – “ok”… שלום مرحبا 😀"},
    {"a word joiner alone", "a[WJ]b", "a[WJ]b"},
    {"balanced embeddings", "a [RLE]שלום [LRO]x[PDF][PDF] b [RLO]12[PDF]", "a [RLE]שלום [LRO]x[PDF][PDF] b [RLO]12[PDF]"},
    {"an embedding left open", "name [RLE]שלום", "name [RLE]שלום"},
    {"balanced isolates", "a [LRI]b[PDI] c [RLI]ש [FSI]d[PDI][PDI]", "a [LRI]b[PDI] c [RLI]ש [FSI]d[PDI][PDI]"},
    {"isolates and embeddings nested", "[RLE]a [LRI]b [RLO]c[PDF][PDI][PDF] [FSI][LRE]ש[PDF][PDI]",
     "[RLE]a [LRI]b [RLO]c[PDF][PDI][PDF] [FSI][LRE]ש[PDF][PDI]"},
    {"an isolate left open", "a [RLI]ש", "a [WJ]ש"},
    {"the outer of two isolates left open", "[FSI]a [RLI]b[PDI] c", "[WJ]a [RLI]b[PDI] c"},
    {"an isolate left open among embeddings that stay", "[RLE]a[LRI]b[LRE]c[FSI]d[PDI]e",
     "[RLE]a[WJ]b[LRE]c[FSI]d[PDI]e"},
    {"stray closers", "a[PDF]b[PDI]c[LRE]d[PDF][PDF]", "a[WJ]b[WJ]c[LRE]d[PDF][WJ]"},
    {"a PDF closes no isolate", "[LRE][RLI]a[PDF]b[PDI][PDF]", "[LRE][RLI]a[WJ]b[PDI][PDF]"},
    {"a PDI closes the embeddings inside its isolate", "[LRE][RLI]a[LRE]b[RLO]c[PDI]d[PDF][PDF]",
     "[LRE][RLI]a[WJ]b[WJ]c[PDI]d[PDF][WJ]"},
    {"a paragraph's end closes everything", "[RLI]a\n[PDI][LRE]b[PDF]\u2029[PDF]", "[WJ]a\n[WJ][LRE]b[PDF]\u2029[WJ]"},
    {"an isolate open at a paragraph separator, embeddings around it", "[RLE][LRI]a[LRE]b\rc[PDI]d[PDF] [RLI]e[PDI]",
     "[RLE][WJ]a[LRE]b\rc[WJ]d[WJ] [RLI]e[PDI]"},
    {"nested to the bound", kBidiDeep + "x" + kBidiDeepClosed, kBidiDeep + "x" + kBidiDeepClosed},
    {"an embedding past the bound, and its closer", kBidiDeep + "[RLE]x[PDF]y" + kBidiDeepClosed,
     kBidiDeep + "[WJ]x[WJ]y" + kBidiDeepClosed},
    {"an isolate past the bound, and what it holds", kBidiDeep + "[RLI][LRE]x[PDF][PDI]y" + kBidiDeepClosed,
     kBidiDeep + "[WJ][WJ]x[WJ][WJ]y" + kBidiDeepClosed},
    {"a PDI closes overflowed embeddings", "[LRI]" + repeated("[LRE]", bidi::kMostNested + 1) + "x[PDI][PDF]",
     "[LRI]" + repeated("[WJ]", bidi::kMostNested + 1) + "x[PDI][WJ]"},
    // The overflow ends with its isolate: an embedding after the PDI is kept.
    {"a PDI ends the overflow inside its isolate", "[LRI]" + repeated("[LRE]", bidi::kMostNested) + "x[PDI][LRE]y[PDF]",
     "[LRI]" + repeated("[WJ]", bidi::kMostNested) + "x[PDI][LRE]y[PDF]"},
    {"bytes that are not UTF-8 stay", "\xFF[RLI]\xE2\x80[PDI]\xE2\x80", "\xFF[RLI]\xE2\x80[PDI]\xE2\x80"},
};

}  // namespace

// Each text as Pango gets it: controls well nested and at most the bound
// deep, an isolate only where it closes in its paragraph, at the same byte
// offsets; ordinary text, balanced embeddings and balanced isolates
// untouched. (A layout gets UTF-8 only: other bytes are U+FFFD there.)
TEST(BidiControlsTest, TheControlsPangoGetsAreWellNestedIsolatesClosed) {
    for (const BidiCase& c : kBidiCases) {
        SCOPED_TRACE(c.name);
        const std::string text = bidiSpelled(c.text), expected = bidiSpelled(c.expected);
        const std::string safe = bidi::safeControls(text);
        EXPECT_EQ(bidiNamed(safe), bidiNamed(expected));
        if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr))
            EXPECT_EQ(bidiNamed(textPangoGets(text)), bidiNamed(expected));
        std::string unjoined = c.text;
        for (size_t at; (at = unjoined.find("[WJ]")) != std::string::npos;) unjoined.erase(at, 4);
        EXPECT_EQ(bidi::hasControls(text), unjoined.find('[') != std::string::npos);
        EXPECT_EQ(notWellNestedBidi(safe), std::nullopt) << bidiNamed(safe);
    }
}

// Text of controls at random, nested deep, balanced or not, with paragraph
// separators: what comes out is as long, the same byte for byte but where a
// control stood, and well nested, its isolates closed.
TEST(BidiControlsTest, AnyMixKeepsItsOffsetsAndComesOutWellNested) {
    std::mt19937 random(7);
    auto check = [](const std::string& text) {
        const std::string safe = bidi::safeControls(text);
        ASSERT_EQ(safe.size(), text.size());
        for (size_t i = 0; i < text.size();) {
            const size_t at = i;
            const char32_t c = nextCodePoint(text, i);
            if (isBidiControl(c)) {
                size_t j = at;
                const char32_t now = nextCodePoint(safe, j);
                ASSERT_TRUE(now == c || now == 0x2060) << "at " << at;
            } else {
                ASSERT_EQ(safe.substr(at, i - at), text.substr(at, i - at)) << "at " << at;
            }
        }
        ASSERT_EQ(notWellNestedBidi(safe), std::nullopt) << bidiNamed(text) << "\n" << bidiNamed(safe);
    };
    for (int k = 0; k < 50; ++k) check(platform::testing::bidiControlText(random, 1 + random() % 1024, 300));
    for (const auto& mix : platform::testing::bidiMixes()) {
        SCOPED_TRACE(mix.name);
        for (int k = 0; k < 20; ++k) check(platform::testing::bidiMixText(random, 1 + random() % 1024, mix));
    }
}

namespace {

// Labels on a window, each one line of one text, drawn by the renderer.
class BidiControlsDrawnTest : public ControlsTest {
protected:
    // Draws every text as the one line of a label as wide as it, all on one
    // window; whether each was drawn, whole, as its label's line.
    static bool drawnWhole(const std::vector<std::string>& texts) {
        const Font font = Font::systemFontOfSize(15);
        std::vector<std::shared_ptr<Label>> labels;
        double width = 1, y = 0;
        for (const auto& text : texts) {
            auto label = Label::create();
            label->setFont(font);
            label->setText(text);
            label->setNumberOfLines(1);
            const Size fit = label->sizeThatFits({0, 0});
            label->setFrame({0, y, fit.width, fit.height});
            width = std::max(width, fit.width);
            y += fit.height;
            labels.push_back(label);
        }
        auto window = Window::create({0, 0, width, y});
        for (const auto& label : labels) window->addSubview(label);
        window->makeKeyAndVisible();
        Application::shared().setStatusBarHidden(true);
        std::vector<std::string> drawn;
        Renderer::setLineObserver([&](const Renderer::DrawnLine& line) { drawn.push_back(line.text); });
        const bool pictured = Renderer::draw(*window, 0.25) != nullptr;
        Renderer::setLineObserver(nullptr);
        return pictured && drawn == texts;
    }
};

// Sets environment variables for as long as it lives.
class BidiChildEnvironment {
public:
    void set(const char* name, const std::string& value) {
        const char* old = std::getenv(name);
        saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        setenv(name, value.c_str(), 1);
    }
    // Appends `value` to a list of `separator`-joined settings.
    void append(const char* name, const std::string& value, char separator) {
        const char* old = std::getenv(name);
        set(name, old && *old ? std::string(old) + separator + value : value);
    }
    ~BidiChildEnvironment() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace

// Labels of a kilobyte of words between unbalanced controls, isolates and
// embeddings mixed, nested up to 300 deep, are drawn, and so are labels of
// the other mixes: isolates balanced, left open, open at a paragraph
// separator. Debian 12's fribidi read freed memory on such text (a run it
// had freed, still linked to its neighbours), and the app died. Drawn in a child process, where a crash is
// a failure; the child is this program run again (the "threadsafe" style),
// so what freed memory holds is set before it starts. AddressSanitizer
// leaves freed memory as it was, readable to fribidi, which it does not
// instrument, and the read passes unseen: the child has freed memory filled
// with 0x7F (after the allocator's header), kept aside by the quarantine as
// usual so nothing reuses it. A freed run then reads as nested deeper than
// any, linked to addresses that cannot exist, and fribidi faults as it
// follows the link. Without the sanitizer glibc's malloc fills it the same
// way (MALLOC_PERTURB_, with no per-thread cache, which skips the filling).
TEST_F(BidiControlsDrawnTest, LabelsOfUnbalancedControlsAreDrawn) {
    std::mt19937 random(11);
    std::vector<std::string> texts;
    for (int k = 0; k < 24; ++k) texts.push_back(platform::testing::bidiControlText(random, 1024, 300));
    // A label's line may hold any paragraph separator but "\n" and "\r"
    // before "\n" or at the end, which end it: U+2029 stands for them.
    for (const auto& mix : platform::testing::bidiMixes()) {
        for (int k = 0; k < 2; ++k) {
            std::string text;
            for (char c : platform::testing::bidiMixText(random, 700, mix))
                text += c == '\n' || c == '\r' ? std::string("\u2029") : std::string(1, c);
            texts.push_back(text);
        }
    }

    BidiChildEnvironment environment;
    environment.append("ASAN_OPTIONS", "max_free_fill_size=4096:free_fill_byte=127", ':');
    environment.set("MALLOC_PERTURB_", "127");
    environment.append("GLIBC_TUNABLES", "glibc.malloc.tcache_count=0", ':');
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(_exit(drawnWhole(texts) ? 0 : 2), ::testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}
