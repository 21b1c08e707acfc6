#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-font.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/graphics/FontConfig.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "tests/platform/ControlsFixture.h"

using namespace platform;

namespace {

constexpr const char* kWenQuanYi = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kDejaVuBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr const char* kEmoji = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";

bool isAppFont(const std::string& file) {
    auto files = fontconfig::fontFiles();
    return std::find(files.begin(), files.end(), file) != files.end();
}

// One run of glyphs as Pango lays it out: the font's file, the rules applied
// to it, and its glyphs.
struct Run {
    std::string file;
    bool emboldened = false;
    bool hinted = true;
    int glyphs = 0;
    int unknown = 0;
};

// The runs of a text laid out as the measurer and the renderer lay it out.
std::vector<Run> runsOf(const std::string& text, bool bold) {
    PangoFontMap* map = TextMeasurer::newFontMap();
    PangoContext* context = pango_font_map_create_context(map);
    TextMeasurer::prepareContext(context);
    PangoLayout* layout = pango_layout_new(context);
    TextMeasurer::prepareLayout(layout, 17, bold);
    TextMeasurer::setText(layout, text);
    std::vector<Run> runs;
    PangoLayoutIter* it = pango_layout_get_iter(layout);
    do {
        PangoLayoutRun* r = pango_layout_iter_get_run_readonly(it);
        if (!r) continue;
        Run run;
        if (PANGO_IS_FC_FONT(r->item->analysis.font)) {
            FcPattern* pattern = pango_fc_font_get_pattern(PANGO_FC_FONT(r->item->analysis.font));
            FcChar8* file = nullptr;
            FcBool flag = FcFalse;
            if (FcPatternGetString(pattern, FC_FILE, 0, &file) == FcResultMatch)
                run.file = reinterpret_cast<const char*>(file);
            run.emboldened = FcPatternGetBool(pattern, FC_EMBOLDEN, 0, &flag) == FcResultMatch && flag;
            run.hinted = !(FcPatternGetBool(pattern, FC_HINTING, 0, &flag) == FcResultMatch && !flag);
        }
        run.glyphs = r->glyphs->num_glyphs;
        for (int g = 0; g < r->glyphs->num_glyphs; ++g)
            if (r->glyphs->glyphs[g].glyph & PANGO_GLYPH_UNKNOWN_FLAG) ++run.unknown;
        runs.push_back(run);
    } while (pango_layout_iter_next_run(it));
    pango_layout_iter_free(it);
    g_object_unref(layout);
    g_object_unref(context);
    g_object_unref(map);
    return runs;
}

}  // namespace

TEST(FontConfigTest, HoldsTheAppsFontFilesAndNoOther) {
    auto held = fontconfig::filesOf(fontconfig::config());
    ASSERT_FALSE(held.empty());
    for (const auto& file : held) EXPECT_TRUE(isAppFont(file)) << file;
    for (const char* file : fontconfig::fontFiles())
        if (std::filesystem::exists(file))
            EXPECT_NE(std::find(held.begin(), held.end(), file), held.end()) << file << " is installed";
}

TEST(FontConfigTest, AMissingFileIsLeftOutAndNoneMeansNoConfiguration) {
    const std::array<const char*, 2> one = {"/nonexistent/Missing.ttf", kDejaVu};
    FcConfig* config = fontconfig::makeConfig(one);
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(fontconfig::filesOf(config), std::vector<std::string>{kDejaVu});
    FcConfigDestroy(config);

    const std::array<const char*, 1> none = {"/nonexistent/Missing.ttf"};
    EXPECT_EQ(fontconfig::makeConfig(none), nullptr);
}

// Whatever else the machine has installed, every character is drawn by one of
// the app's fonts, the one meant for it, or as a box when none has it.
TEST(FontConfigTest, EachCharacterIsDrawnByTheAppsFontMeantForIt) {
    struct Case {
        const char* name;
        std::string text;
        bool bold;
        const char* file;  // the font of every run
        int glyphs;        // in all runs
        int boxes;         // glyphs no font has
        bool emboldened;
    };
    const std::vector<Case> cases = {
        {"Chinese, unhinted", "首页", false, kWenQuanYi, 2, 0, false},
        {"Chinese bold, emboldened: the font has no bold", "首页", true, kWenQuanYi, 2, 0, true},
        {"ASCII, digits, yuan, ellipsis, Latin-1", "Ab 12￥…é", false, kWenQuanYi, 8, 0, false},
        {"kana and hangul", "ひら한글", false, kWenQuanYi, 4, 0, false},
        {"what WenQuanYi lacks: DejaVu Sans", "ɐא☺", false, kDejaVu, 3, 0, false},
        {"and its real bold", "ɐא☺", true, kDejaVuBold, 3, 0, false},
        {"an emoji", "😀", false, kEmoji, 1, 0, false},
        {"a bold emoji is not emboldened", "😀", true, kEmoji, 1, 0, false},
        {"a flag", "🇨🇳", false, kEmoji, 1, 0, false},
        {"a skin tone", "👍🏽", false, kEmoji, 1, 0, false},
        {"a keycap", "1️⃣", false, kEmoji, 1, 0, false},
        {"a family joined into one glyph", "👨‍👩‍👧", false, kEmoji, 1, 0, false},
        {"a smile asked as an emoji", "☺️", false, kEmoji, 1, 0, false},
        {"Thai: no font has it, boxes", "ภาษา", false, kWenQuanYi, 4, 4, false},
        {"CJK extension A and B: boxes", "㐀𠀀", false, kWenQuanYi, 2, 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto runs = runsOf(c.text, c.bold);
        ASSERT_FALSE(runs.empty());
        int glyphs = 0, boxes = 0;
        for (const auto& run : runs) {
            EXPECT_EQ(run.file, c.file);
            EXPECT_EQ(run.emboldened, c.emboldened);
            if (run.file == kWenQuanYi) EXPECT_FALSE(run.hinted);
            glyphs += run.glyphs;
            boxes += run.unknown;
        }
        EXPECT_EQ(glyphs, c.glyphs);
        EXPECT_EQ(boxes, c.boxes);
    }
}

class FontColourTest : public ControlsTest {
protected:
    void TearDown() override {
        Screen::reset();
        ControlsTest::TearDown();
    }

    // Pixels of a label's frame whose channels differ by more than `spread`:
    // colour, not the grey of antialiased black text.
    int colouredPixels(const std::string& text, bool bold, int spread = 60) {
        auto window = makePictureWindow();
        auto label = Label::create({20, 40, 200, 60});
        label->setFont(bold ? Font::boldSystemFontOfSize(40) : Font::systemFontOfSize(40));
        label->setText(text);
        window->addSubview(label);
        window->makeKeyAndVisible();
        const double scale = 2;
        auto picture = Renderer::draw(*window, scale);
        if (!picture) return -1;
        Rect f = label->frame();
        int n = 0;
        for (int y = static_cast<int>(f.minY() * scale); y < static_cast<int>(f.maxY() * scale); ++y)
            for (int x = static_cast<int>(f.minX() * scale); x < static_cast<int>(f.maxX() * scale); ++x) {
                uint32_t p = picture->pixelAt(x, y);
                int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
                if (std::max({r, g, b}) - std::min({r, g, b}) > spread) ++n;
            }
        return n;
    }
};

TEST_F(FontColourTest, EmojiAreDrawnInColourAndTextInItsOwn) {
    EXPECT_GT(colouredPixels("😀", false), 500);
    EXPECT_GT(colouredPixels("😀", true), 500);
    EXPECT_GT(colouredPixels("首页 🇨🇳", false), 500);
    EXPECT_EQ(colouredPixels("首页 ABC ☺", false), 0);
    EXPECT_EQ(colouredPixels("首页 ABC ☺", true), 0);
}
