#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-font.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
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
constexpr const char* kSansOblique = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Oblique.ttf";
constexpr const char* kSansBoldOblique = "/usr/share/fonts/truetype/dejavu/DejaVuSans-BoldOblique.ttf";
constexpr const char* kMath = "/usr/share/fonts/truetype/dejavu/DejaVuMathTeXGyre.ttf";
constexpr const char* kSerif = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";
constexpr const char* kSerifBold = "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf";
constexpr const char* kSerifItalic = "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Italic.ttf";
constexpr const char* kSerifBoldItalic = "/usr/share/fonts/truetype/dejavu/DejaVuSerif-BoldItalic.ttf";
constexpr const char* kMono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
constexpr const char* kMonoBold = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf";

// The Debian packages of the fonts text is drawn with: no character any of
// their font files has may be drawn as a box.
constexpr std::array<const char*, 4> kPackages = {"fonts-wqy-microhei", "fonts-dejavu-core", "fonts-dejavu-extra",
                                                  "fonts-noto-color-emoji"};

// The fonts ordinary text was drawn with before DejaVu's other faces were
// added: what they draw must stay theirs.
constexpr std::array<fontconfig::FontFile, 4> kFirstFonts = {{
    {kWenQuanYi, "fonts-wqy-microhei"},
    {kDejaVu, "fonts-dejavu-core"},
    {kDejaVuBold, "fonts-dejavu-core"},
    {kEmoji, "fonts-noto-color-emoji"},
}};

// The files dpkg lists as installed by a package; none when it is not installed.
std::vector<std::string> filesOfPackage(const std::string& package) {
    std::vector<std::string> files;
    std::ifstream list("/var/lib/dpkg/info/" + package + ".list");
    for (std::string line; std::getline(list, line);) files.push_back(line);
    return files;
}

// The font files of the packages above that are installed.
std::vector<std::string> packagesFontFiles() {
    std::vector<std::string> fonts;
    for (const char* package : kPackages)
        for (const auto& file : filesOfPackage(package)) {
            auto extension = std::filesystem::path(file).extension();
            if ((extension == ".ttf" || extension == ".ttc" || extension == ".otf") &&
                std::filesystem::is_regular_file(file))
                fonts.push_back(file);
        }
    return fonts;
}

// The characters of every face of the files.
FcCharSet* charsetOfFiles(const std::vector<std::string>& files) {
    FcCharSet* all = FcCharSetCreate();
    for (const auto& file : files) {
        FcFontSet* faces = FcFontSetCreate();
        FcFreeTypeQueryAll(reinterpret_cast<const FcChar8*>(file.c_str()), static_cast<unsigned>(-1), nullptr, nullptr,
                           faces);
        for (int i = 0; i < faces->nfont; ++i) {
            FcCharSet* charset = nullptr;
            if (FcPatternGetCharSet(faces->fonts[i], FC_CHARSET, 0, &charset) == FcResultMatch)
                FcCharSetMerge(all, charset, nullptr);
        }
        FcFontSetDestroy(faces);
    }
    return all;
}

// The characters the fonts of a configuration have, as it scanned them.
FcCharSet* charsetOfConfig(FcConfig* config) {
    FcCharSet* all = FcCharSetCreate();
    FcFontSet* fonts = FcConfigGetFonts(config, FcSetApplication);
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
        FcCharSet* charset = nullptr;
        if (FcPatternGetCharSet(fonts->fonts[i], FC_CHARSET, 0, &charset) == FcResultMatch)
            FcCharSetMerge(all, charset, nullptr);
    }
    return all;
}

std::vector<char32_t> codePointsOf(const FcCharSet* charset) {
    std::vector<char32_t> codePoints;
    FcChar32 map[FC_CHARSET_MAP_SIZE];
    FcChar32 next;
    for (FcChar32 page = FcCharSetFirstPage(charset, map, &next); page != FC_CHARSET_DONE;
         page = FcCharSetNextPage(charset, map, &next))
        for (FcChar32 i = 0; i < FC_CHARSET_MAP_SIZE; ++i)
            for (FcChar32 bit = 0; bit < 32; ++bit)
                if (map[i] & (1u << bit)) codePoints.push_back(page + i * 32 + bit);
    return codePoints;
}

std::string hex(char32_t c) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
    return text;
}

// Up to a few of the code points, for a failure's message.
std::string someOf(const std::vector<char32_t>& codePoints) {
    std::string text;
    for (size_t i = 0; i < codePoints.size() && i < 20; ++i) text += hex(codePoints[i]) + " ";
    return text;
}

std::string utf8(char32_t c) {
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (c >> 18));
        s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

std::string fileOf(PangoFont* font) {
    FcChar8* file = nullptr;
    if (font && PANGO_IS_FC_FONT(font) &&
        FcPatternGetString(pango_fc_font_get_pattern(PANGO_FC_FONT(font)), FC_FILE, 0, &file) == FcResultMatch)
        return reinterpret_cast<const char*>(file);
    return {};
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
    // Exactly the listed files that are installed: not the system's fonts (the
    // machine has more, DejaVu's condensed and light faces at least), and no
    // listed file lost.
    std::set<std::string> installed;
    for (const auto& font : fontconfig::fontFiles())
        if (std::filesystem::exists(font.path)) installed.insert(font.path);
    EXPECT_EQ(std::set<std::string>(held.begin(), held.end()), installed);
}

// A missing file is told with the package that installs it: the table must
// name the right one.
TEST(FontConfigTest, EachFileIsInstalledByThePackageItNames) {
    for (const auto& font : fontconfig::fontFiles()) {
        auto files = filesOfPackage(font.package);
        if (files.empty()) continue;  // not installed: nothing to compare with
        EXPECT_NE(std::find(files.begin(), files.end(), font.path), files.end()) << font.path << " " << font.package;
    }
}

TEST(FontConfigTest, AMissingFileIsLeftOutAndToldOnceWithItsPackage) {
    // A path of its own each run, as a file is told once in the process.
    static int run = 0;
    const std::string missing = "/nonexistent/Missing-" + std::to_string(++run) + ".ttf";
    const std::array<fontconfig::FontFile, 2> one = {
        {{missing.c_str(), "fonts-missing"}, {kDejaVu, "fonts-dejavu-core"}}};
    ::testing::internal::CaptureStderr();
    FcConfig* config = fontconfig::makeConfig(one);
    FcConfig* again = fontconfig::makeConfig(one);
    const std::string said = ::testing::internal::GetCapturedStderr();
    ASSERT_NE(config, nullptr);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(fontconfig::filesOf(config), std::vector<std::string>{kDejaVu});
    FcConfigDestroy(config);
    FcConfigDestroy(again);
    const size_t first = said.find(missing + " is missing (Debian package fonts-missing)");
    EXPECT_NE(first, std::string::npos) << said;
    EXPECT_EQ(said.find(missing, first + 1), std::string::npos) << "told twice: " << said;
    EXPECT_EQ(said.find(kDejaVu), std::string::npos) << "an installed file is not told: " << said;

    const std::array<fontconfig::FontFile, 1> none = {{{missing.c_str(), "fonts-missing"}}};
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(fontconfig::makeConfig(none), nullptr);
    ::testing::internal::GetCapturedStderr();
}

// Every code point, not a sample: whatever a font file of the packages has,
// one of the configuration's fonts has.
TEST(FontConfigTest, HasEveryCharacterOfThePackagesFontFiles) {
    auto files = packagesFontFiles();
    if (files.empty()) GTEST_SKIP() << "the font packages are not installed";
    FcCharSet* wanted = charsetOfFiles(files);
    FcCharSet* held = charsetOfConfig(fontconfig::config());
    FcCharSet* lacking = FcCharSetSubtract(wanted, held);
    EXPECT_GT(FcCharSetCount(wanted), 40000u);
    EXPECT_EQ(FcCharSetCount(lacking), 0u) << someOf(codePointsOf(lacking));
    FcCharSetDestroy(lacking);
    FcCharSetDestroy(held);
    FcCharSetDestroy(wanted);
}

// What Pango draws, not only what fontconfig knows: every character of the
// packages' fonts, regular and bold, with no box.
TEST(FontConfigTest, DrawsEveryCharacterOfThePackagesFontFilesWithoutABox) {
    auto files = packagesFontFiles();
    if (files.empty()) GTEST_SKIP() << "the font packages are not installed";
    FcCharSet* wanted = charsetOfFiles(files);
    auto codePoints = codePointsOf(wanted);
    FcCharSetDestroy(wanted);
    // Each after a space, for a mark to have a base. Left out: the line and
    // paragraph separators and the interlinear annotation characters, which
    // Pango draws as boxes of their code in a single paragraph whatever the
    // font.
    std::string text;
    for (char32_t c : codePoints) {
        if (c == 0x2028 || c == 0x2029 || (c >= 0xFFF9 && c <= 0xFFFB)) continue;
        text += ' ';
        text += utf8(c);
    }
    // Pango's fonts for bold text are the same files, ranked otherwise: what
    // one weight finds a glyph for, so does the other (the examples below
    // are drawn in both).
    EXPECT_EQ(Renderer::missingGlyphs(text, Font::systemFontOfSize(17)), 0);
}

// The letters people paste into names, kaomoji and symbols the system's fonts
// drew before the app had its own.
TEST(FontConfigTest, FancyLettersKaomojiAndSymbolsDrawWithoutABox) {
    for (const char* text : {"𝐁𝐨𝐥𝐝 𝓢𝓬𝓻𝓲𝓹𝓽 𝔉𝔯𝔞𝔨 𝕯𝖔𝖚 𝙼𝚘𝚗𝚘", "ʕ•ᴥ•ʔ", "⎈ ⍟ ⌢ ⌣", "⤴ ⤵ ➿"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Renderer::missingGlyphs(text, Font::systemFontOfSize(17)), 0);
        EXPECT_EQ(Renderer::missingGlyphs(text, Font::boldSystemFontOfSize(17)), 0);
    }
}

// Every character WenQuanYi Micro Hei, DejaVu Sans and Noto Color Emoji have
// is drawn by the same file as when they were the only fonts: DejaVu's other
// faces only fill what those lack. Each code point is asked of Pango's fonts
// for a run of text and for a run of emoji, regular and bold.
TEST(FontConfigTest, TheFirstFontsKeepEveryCharacterTheyHave) {
    FcConfig* first = fontconfig::makeConfig(kFirstFonts);
    ASSERT_NE(first, nullptr);
    FcCharSet* theirs = charsetOfConfig(first);
    auto codePoints = codePointsOf(theirs);
    FcCharSetDestroy(theirs);

    PangoFontMap* firstMap = pango_cairo_font_map_new();
    pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(firstMap), first);
    PangoFontMap* appMap = TextMeasurer::newFontMap();
    for (const char* families : {TextMeasurer::kFontFamilies, "emoji"})
        for (bool bold : {false, true}) {
            SCOPED_TRACE(std::string(families) + (bold ? " bold" : ""));
            PangoFontDescription* description = pango_font_description_from_string(families);
            pango_font_description_set_absolute_size(description, 17 * PANGO_SCALE);
            pango_font_description_set_weight(description, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
            PangoFontset* fontsets[2];
            PangoContext* contexts[2];
            PangoFontMap* maps[2] = {firstMap, appMap};
            for (int i = 0; i < 2; ++i) {
                contexts[i] = pango_font_map_create_context(maps[i]);
                TextMeasurer::prepareContext(contexts[i]);
                fontsets[i] = pango_font_map_load_fontset(maps[i], contexts[i], description,
                                                          pango_context_get_language(contexts[i]));
            }
            std::vector<char32_t> moved;
            std::string example;
            for (char32_t c : codePoints) {
                PangoFont* before = pango_fontset_get_font(fontsets[0], c);
                PangoFont* after = pango_fontset_get_font(fontsets[1], c);
                if (fileOf(before) != fileOf(after)) {
                    if (moved.empty()) example = hex(c) + ": " + fileOf(before) + " -> " + fileOf(after);
                    moved.push_back(c);
                }
                g_object_unref(before);
                g_object_unref(after);
            }
            EXPECT_GT(codePoints.size(), 40000u);
            EXPECT_TRUE(moved.empty()) << moved.size() << " moved, " << example << "; " << someOf(moved);
            for (int i = 0; i < 2; ++i) {
                g_object_unref(fontsets[i]);
                g_object_unref(contexts[i]);
            }
            pango_font_description_free(description);
        }
    g_object_unref(appMap);
    g_object_unref(firstMap);
    FcConfigDestroy(first);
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
        {"angle brackets as their CJK equivalents", "\u2329\u232A", false, kWenQuanYi, 2, 0, false},
        {"arrows and a loop asked as text: colour emoji", "⤴⤵➿", false, kEmoji, 3, 0, false},
        {"mathematical letters: DejaVu Math TeX Gyre", "𝐁𝐨𝐥𝐝𝓢𝓬𝓻𝔉𝔯𝕯𝖔𝙼𝚘⌢⌣", false, kMath, 15, 0, false},
        {"and emboldened, as it has no bold", "𝐁𝐨𝐥𝐝𝓢𝓬𝓻𝔉𝔯𝕯𝖔𝙼𝚘⌢⌣", true, kMath, 15, 0, true},
        {"what only DejaVu Serif has", "ᴥ", false, kSerif, 1, 0, false},
        {"and its real bold", "ᴥ", true, kSerifBold, 1, 0, false},
        {"what only DejaVu Sans Mono has", "⎈⍟", false, kMono, 2, 0, false},
        {"and its real bold", "⎈⍟", true, kMonoBold, 2, 0, false},
        {"what only DejaVu Sans Oblique has", "𝘈", false, kSansOblique, 1, 0, false},
        {"and only Bold Oblique", "𝘼", false, kSansBoldOblique, 1, 0, false},
        {"what only DejaVu Serif Italic has", "\uF6C4", false, kSerifItalic, 1, 0, false},
        {"and its real bold", "\uF6C4", true, kSerifBoldItalic, 1, 0, false},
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
            if (run.file == kWenQuanYi) {
                EXPECT_FALSE(run.hinted);
            }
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
