#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <hb.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-font.h>
#include <pango/pangofc-fontmap.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <cmath>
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

// The characters WenQuanYi Micro Hei maps to a glyph that draws nothing or
// only part of the character, which DejaVu Sans draws instead. The checks of
// ink below find them; this list names what they found, for the check that no
// other character changes font.
constexpr std::array<char32_t, 20> kLeftToDejaVu = {
    0x00BD, 0x00BE,                  // ½ ¾: "1⁄", "⁄4"
    0x01CE, 0x01D0, 0x01D2, 0x01D4,  // ǎ ǐ ǒ ǔ: nothing
    0x01D6,                          // ǖ: the macron alone
    0x01D8, 0x01DA, 0x01DC,          // ǘ ǚ ǜ
    0x02CA, 0x02CB,                  // ˊ ˋ
    0x203E,                          // ‾, nor any advance
    0x2103, 0x2109, 0x212B,          // ℃ ℉ Å
    0x215C,                          // ⅜: "⁄8"
    0x2164, 0x2169,                  // Ⅴ Ⅹ
    0x223C,                          // ∼
};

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

// A face a configuration holds, as it scanned it: null when it has none of
// that file and index.
FcPattern* faceOf(FcConfig* config, const char* path, int index) {
    FcFontSet* fonts = FcConfigGetFonts(config, FcSetApplication);
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
        FcChar8* file = nullptr;
        int faceIndex = -1;
        if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) == FcResultMatch &&
            FcPatternGetInteger(fonts->fonts[i], FC_INDEX, 0, &faceIndex) == FcResultMatch &&
            std::string(reinterpret_cast<const char*>(file)) == path && faceIndex == index)
            return fonts->fonts[i];
    }
    return nullptr;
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

// Whether a character is meant to leave ink: not a space, a control or format
// character, a combining mark (laid out after a space, it is part of the
// space's cluster), an unassigned code point, nor a character meant to be
// blank: the Hangul fillers (Unicode makes them default-ignorable, as it does
// the variation selectors) and the braille pattern of no dots.
bool meantToShowInk(char32_t c) {
    switch (u_charType(static_cast<UChar32>(c))) {
        case U_UNASSIGNED:
        case U_SPACE_SEPARATOR:
        case U_LINE_SEPARATOR:
        case U_PARAGRAPH_SEPARATOR:
        case U_CONTROL_CHAR:
        case U_FORMAT_CHAR:
        case U_SURROGATE:
        case U_NON_SPACING_MARK:
        case U_ENCLOSING_MARK:
        case U_COMBINING_SPACING_MARK:
            return false;
        default:
            return !u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_DEFAULT_IGNORABLE_CODE_POINT) && c != 0x2800;
    }
}

// The characters Pango draws with no ink in the app's configuration, each
// after a space at 17 points with the fonts, font features and faces the
// measurer and the renderer lay text out with: no glyph of the cluster holding
// it has ink. Pango's itemizer chooses the fonts and its shaper the glyphs, as
// a layout's do; a layout would also measure every glyph's extents, ten times
// the cost. A glyph's ink is the bounds of its outline or bitmap in its font
// (HarfBuzz's extents): emboldening thickens an outline and draws nothing
// where there is none, but Pango's extents of an emboldened glyph grow by it
// even then. A box (no font has the character) is the box check's to tell.
std::vector<char32_t> drawnWithoutInk(const std::vector<char32_t>& codePoints, bool bold) {
    std::string text;
    std::vector<size_t> offsets;
    for (char32_t c : codePoints) {
        text += ' ';
        offsets.push_back(text.size());
        text += utf8(c);
    }
    // Where each cluster starts, whether it has ink; -1 inside a cluster.
    std::vector<signed char> inkAt(text.size(), -1);
    PangoFontMap* map = TextMeasurer::newFontMap();
    PangoContext* context = pango_font_map_create_context(map);
    TextMeasurer::prepareContext(context);
    PangoLayout* layout = pango_layout_new(context);
    TextMeasurer::prepareLayout(layout, 17, bold);
    pango_context_set_font_description(context, pango_layout_get_font_description(layout));
    GList* items = pango_itemize(context, text.data(), 0, static_cast<int>(text.size()),
                                 pango_layout_get_attributes(layout), nullptr);
    for (GList* i = items; i; i = i->next) {
        auto* item = static_cast<PangoItem*>(i->data);
        // A string of its own: Pango reallocates a string to the longest
        // run it held at every shaping.
        PangoGlyphString* glyphs = pango_glyph_string_new();
        pango_shape_full(text.data() + item->offset, item->length, nullptr, 0, &item->analysis, glyphs);
        hb_font_t* font = pango_font_get_hb_font(item->analysis.font);
        for (int g = 0; g < glyphs->num_glyphs; ++g) {
            const PangoGlyph glyph = glyphs->glyphs[g].glyph;
            hb_glyph_extents_t extents{};
            const bool ink = (glyph & PANGO_GLYPH_UNKNOWN_FLAG) || (hb_font_get_glyph_extents(font, glyph, &extents) &&
                                                                    extents.width != 0 && extents.height != 0);
            signed char& at = inkAt[item->offset + glyphs->log_clusters[g]];
            at = std::max<signed char>(at, ink ? 1 : 0);
        }
        pango_glyph_string_free(glyphs);
    }
    g_list_free_full(items, reinterpret_cast<GDestroyNotify>(pango_item_free));
    g_object_unref(layout);
    g_object_unref(context);
    g_object_unref(map);
    std::vector<char32_t> inkless;
    for (size_t i = 0; i < codePoints.size(); ++i) {
        size_t start = offsets[i];
        while (start > 0 && inkAt[start] < 0) --start;
        if (inkAt[start] != 1) inkless.push_back(codePoints[i]);
    }
    return inkless;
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
// packages' fonts with no box, and every one meant to show ink with ink,
// regular and bold.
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

    // A glyph that draws nothing is worse than a box: the character is lost
    // without a trace ("25℃" drawn "25 "). Bold asks for other files
    // (DejaVu Sans Bold), so both weights are drawn.
    std::vector<char32_t> meantToShow;
    for (char32_t c : codePoints)
        if (meantToShowInk(c)) meantToShow.push_back(c);
    EXPECT_GT(meantToShow.size(), 40000u);
    for (bool bold : {false, true}) {
        auto inkless = drawnWithoutInk(meantToShow, bold);
        EXPECT_TRUE(inkless.empty()) << (bold ? "bold: " : "regular: ") << inkless.size() << " drawn without ink, "
                                     << someOf(inkless);
    }
}

namespace {

// The blocks of CJK: Hangul jamo and syllables, the radicals, punctuation,
// kana, bopomofo, strokes, enclosed and compatibility forms, the ideographs,
// the vertical, small and full-width forms. WenQuanYi Micro Hei's designs of
// them are its own, and DejaVu Sans has almost none.
bool inCjkBlocks(char32_t c) {
    return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
           (c >= 0xA960 && c <= 0xA97F) || (c >= 0xAC00 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE10 && c <= 0xFE1F) || (c >= 0xFE30 && c <= 0xFE6F) || (c >= 0xFF00 && c <= 0xFFEF) || c >= 0x20000;
}

// Which glyphs of a TrueType font are made of other glyphs: a negative count
// of contours in the glyph's 'glyf' entry.
class CompositeGlyphs {
public:
    explicit CompositeGlyphs(hb_face_t* face)
        : head_(hb_face_reference_table(face, HB_TAG('h', 'e', 'a', 'd'))),
          loca_(hb_face_reference_table(face, HB_TAG('l', 'o', 'c', 'a'))),
          glyf_(hb_face_reference_table(face, HB_TAG('g', 'l', 'y', 'f'))) {}
    ~CompositeGlyphs() {
        hb_blob_destroy(glyf_);
        hb_blob_destroy(loca_);
        hb_blob_destroy(head_);
    }
    CompositeGlyphs(const CompositeGlyphs&) = delete;
    CompositeGlyphs& operator=(const CompositeGlyphs&) = delete;

    bool any() const { return hb_blob_get_length(glyf_) > 0; }

    bool isComposite(hb_codepoint_t glyph) const {
        unsigned headSize = 0, locaSize = 0, glyfSize = 0;
        const auto* head = reinterpret_cast<const unsigned char*>(hb_blob_get_data(head_, &headSize));
        const auto* loca = reinterpret_cast<const unsigned char*>(hb_blob_get_data(loca_, &locaSize));
        const auto* glyf = reinterpret_cast<const unsigned char*>(hb_blob_get_data(glyf_, &glyfSize));
        if (headSize < 54) return false;
        const bool longOffsets = head[51] != 0;  // indexToLocFormat
        const size_t entry = longOffsets ? 4 : 2;
        if ((glyph + 2) * entry > locaSize) return false;
        auto offset = [&](size_t i) -> size_t {
            const unsigned char* p = loca + i * entry;
            return longOffsets ? (size_t(p[0]) << 24 | size_t(p[1]) << 16 | size_t(p[2]) << 8 | p[3])
                               : (size_t(p[0]) << 8 | p[1]) * 2;
        };
        const size_t start = offset(glyph), end = offset(glyph + 1);
        if (end < start + 2 || end > glyfSize) return false;  // empty
        return static_cast<int16_t>(glyf[start] << 8 | glyf[start + 1]) < 0;
    }

private:
    hb_blob_t* head_;
    hb_blob_t* loca_;
    hb_blob_t* glyf_;
};

// The length of the outline Cairo fills to draw a glyph: how much ink edge
// there is, whatever the stroke's weight.
double outlineLength(cairo_t* cr, PangoFont* font, PangoGlyph glyph) {
    cairo_set_scaled_font(cr, pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(font)));
    cairo_new_path(cr);
    cairo_glyph_t one = {glyph, 0, 0};
    cairo_glyph_path(cr, &one, 1);
    cairo_path_t* path = cairo_copy_path_flat(cr);
    double length = 0, startX = 0, startY = 0, x = 0, y = 0;
    for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
        const cairo_path_data_t* data = &path->data[i];
        switch (data->header.type) {
            case CAIRO_PATH_MOVE_TO:
                startX = x = data[1].point.x;
                startY = y = data[1].point.y;
                break;
            case CAIRO_PATH_LINE_TO:
                length += std::hypot(data[1].point.x - x, data[1].point.y - y);
                x = data[1].point.x;
                y = data[1].point.y;
                break;
            case CAIRO_PATH_CLOSE_PATH:
                length += std::hypot(startX - x, startY - y);
                x = startX;
                y = startY;
                break;
            default:
                break;  // a flat path has no curves
        }
    }
    cairo_path_destroy(path);
    cairo_new_path(cr);
    return length;
}

}  // namespace

// WenQuanYi Micro Hei builds some glyphs of others, and a few of those lack a
// part (its ½ was "1⁄"). Each composite glyph it draws outside the CJK blocks
// is held to DejaVu Sans's glyph of the same character: its outline at least
// 0.7 as long. Those lacking a part had 0.16 to 0.62 of it; the others, design
// aside (strokes, serifs, a smaller or plainer form), have 0.79 and more.
TEST(FontConfigTest, WenQuanYisCompositeGlyphsLackNoPart) {
    FcConfig* config = fontconfig::config();
    FcPattern* face = config ? faceOf(config, kWenQuanYi, 0) : nullptr;
    if (!face || !faceOf(config, kDejaVu, 0)) GTEST_SKIP() << "WenQuanYi Micro Hei or DejaVu Sans is not installed";
    FcCharSet* charset = nullptr;
    ASSERT_EQ(FcPatternGetCharSet(face, FC_CHARSET, 0, &charset), FcResultMatch);

    PangoFontMap* map = TextMeasurer::newFontMap();
    PangoContext* context = pango_font_map_create_context(map);
    TextMeasurer::prepareContext(context);
    auto load = [&](const char* family) {
        PangoFontDescription* description = pango_font_description_from_string(family);
        pango_font_description_set_absolute_size(description, 100 * PANGO_SCALE);
        PangoFont* font = pango_font_map_load_font(map, context, description);
        pango_font_description_free(description);
        return font;
    };
    PangoFont* wenQuanYi = load("WenQuanYi Micro Hei");
    PangoFont* dejaVu = load("DejaVu Sans");
    ASSERT_EQ(fileOf(wenQuanYi), kWenQuanYi);
    ASSERT_EQ(fileOf(dejaVu), kDejaVu);
    hb_font_t* wenQuanYiGlyphs = pango_font_get_hb_font(wenQuanYi);
    hb_font_t* dejaVuGlyphs = pango_font_get_hb_font(dejaVu);
    CompositeGlyphs composites(hb_font_get_face(wenQuanYiGlyphs));
    ASSERT_TRUE(composites.any());
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* cr = cairo_create(surface);

    int compared = 0;
    std::vector<char32_t> lacking;
    std::string detail;
    for (char32_t c : codePointsOf(charset)) {
        hb_codepoint_t ours = 0, theirs = 0;
        if (inCjkBlocks(c) || !hb_font_get_nominal_glyph(wenQuanYiGlyphs, c, &ours) || !composites.isComposite(ours) ||
            !hb_font_get_nominal_glyph(dejaVuGlyphs, c, &theirs))
            continue;
        const double length = outlineLength(cr, wenQuanYi, ours), reference = outlineLength(cr, dejaVu, theirs);
        if (reference <= 0) continue;
        ++compared;
        if (length < 0.7 * reference) {
            lacking.push_back(c);
            char ratio[16];
            std::snprintf(ratio, sizeof ratio, "%.2f", length / reference);
            detail += hex(c) + " " + ratio + " ";
        }
    }
    // Latin, Greek and Cyrillic letters with marks, ligatures, fractions.
    EXPECT_GT(compared, 300);
    EXPECT_TRUE(lacking.empty()) << lacking.size() << " lacking a part (outline against DejaVu Sans's): " << detail;

    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    g_object_unref(dejaVu);
    g_object_unref(wenQuanYi);
    g_object_unref(context);
    g_object_unref(map);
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
// is drawn by the same file as when they were the only fonts, WenQuanYi
// keeping all it has: DejaVu's other faces only fill what those lack, and
// only the characters WenQuanYi draws blank or in part go, to DejaVu Sans.
// Each code point is asked of Pango's fonts for a run of text and for a run
// of emoji, regular and bold.
TEST(FontConfigTest, TheFirstFontsKeepEveryCharacterTheyHave) {
    FcConfig* first = fontconfig::makeConfig(kFirstFonts);
    ASSERT_NE(first, nullptr);
    // WenQuanYi as it was: with every character it maps.
    FcPattern* wenQuanYi = faceOf(first, kWenQuanYi, 0);
    if (wenQuanYi) {
        FcCharSet* scanned = nullptr;
        ASSERT_EQ(FcPatternGetCharSet(wenQuanYi, FC_CHARSET, 0, &scanned), FcResultMatch);
        FcCharSet* own = charsetOfFiles({kWenQuanYi});
        FcCharSet* whole = FcCharSetUnion(scanned, own);
        FcPatternDel(wenQuanYi, FC_CHARSET);
        FcPatternAddCharSet(wenQuanYi, FC_CHARSET, whole);
        FcCharSetDestroy(whole);
        FcCharSetDestroy(own);
    }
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
            // The characters WenQuanYi leaves go to DejaVu Sans, in its bold for bold.
            const std::string dejaVu = bold ? kDejaVuBold : kDejaVu;
            std::vector<char32_t> moved;
            std::string elsewhere;
            for (char32_t c : codePoints) {
                PangoFont* before = pango_fontset_get_font(fontsets[0], c);
                PangoFont* after = pango_fontset_get_font(fontsets[1], c);
                if (fileOf(before) != fileOf(after)) {
                    moved.push_back(c);
                    if (fileOf(before) != kWenQuanYi || fileOf(after) != dejaVu)
                        elsewhere += hex(c) + ": " + fileOf(before) + " -> " + fileOf(after) + "; ";
                }
                g_object_unref(before);
                g_object_unref(after);
            }
            EXPECT_GT(codePoints.size(), 40000u);
            EXPECT_EQ(moved, wenQuanYi ? std::vector<char32_t>(kLeftToDejaVu.begin(), kLeftToDejaVu.end())
                                       : std::vector<char32_t>())
                << moved.size() << " moved: " << someOf(moved);
            EXPECT_EQ(elsewhere, "");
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
        {"what WenQuanYi draws blank or in part: DejaVu Sans", "ǎ℃Ⅴ½", false, kDejaVu, 4, 0, false},
        {"and its real bold", "ǎ℃Ⅴ½", true, kDejaVuBold, 4, 0, false},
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
