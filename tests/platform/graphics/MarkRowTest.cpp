#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "platform/graphics/Font.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/testing/IcuGraphemes.h"
#include "platform/testing/UnseenText.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "tests/platform/DrawnLinesFixture.h"

using namespace platform;
using platform::testing::repeated;

namespace {

constexpr double kMarkRowTolerance = 1e-3;  // Pango's unit is 1/1024 point

// The longest row of marks (and default-ignorables) HarfBuzz is handed to
// shape at once, and so the most glyphs of an item of such a row (the row
// and the letter before it). HarfBuzz looks back over the row for each
// mark's base: in a long row about half the bound a mark (32 glyphs at 64,
// 64 at 128). At 64 the 33 KB row of bench/long_text draws in about the time
// pointed Hebrew of its size does. Written out, not read from TextMeasurer,
// so that raising the measurer's bound fails here.
constexpr size_t kLongestRowShaped = 64;
constexpr int kMostGlyphsAnItem = kLongestRowShaped + 1;

// Lines that are one long row of marks and default-ignorable characters, as
// a name from a reply may be: characters each nothing but a short row (a
// zero-width character alone, then a non-joiner or nothing and marks), all
// in one line of fewer than Font::kMostCharactersInLine characters.
struct Row {
    const char* name;
    std::string text;
};

const std::vector<Row> kRows = {
    {"qamats after zero-width spaces and non-joiners, after a letter",
     "א" + repeated("\u200B\u200C" + repeated("\u05B8", 30), 511)},
    {"acute accents after soft hyphens", "a" + repeated("\u00AD" + repeated("\u0301", 31), 500)},
    {"enclosing circles after word joiners, between words", "x " + repeated("\u2060" + repeated("\u20DD", 20), 500) + " y"},
};

// What a layout draws, black on white at two pixels a point.
std::vector<uint32_t> pixelsOf(PangoLayout* layout) {
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    const int w = static_cast<int>(std::ceil(logical.width / double(PANGO_SCALE) * 2)) + 16;
    const int h = static_cast<int>(std::ceil(logical.height / double(PANGO_SCALE) * 2)) + 16;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_scale(cr, 2, 2);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_move_to(cr, 4, 4);
    pango_cairo_show_layout(cr, layout);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    std::vector<uint32_t> pixels;
    const int stride = cairo_image_surface_get_stride(surface) / 4;
    const auto* data = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface));
    for (int y = 0; y < h; ++y) pixels.insert(pixels.end(), data + static_cast<size_t>(y) * stride, data + static_cast<size_t>(y) * stride + w);
    cairo_surface_destroy(surface);
    return pixels;
}

// The items Pango shaped for the layout's line, one HarfBuzz call each, in
// the order they stand: their glyphs, and where their text starts.
std::vector<int> glyphsPerItem(PangoLayout* layout) {
    std::vector<int> out;
    PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0);
    for (GSList* run = line ? line->runs : nullptr; run; run = run->next)
        out.push_back(static_cast<PangoGlyphItem*>(run->data)->glyphs->num_glyphs);
    return out;
}
std::vector<size_t> itemStarts(PangoLayout* layout) {
    std::vector<size_t> out;
    PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0);
    for (GSList* run = line ? line->runs : nullptr; run; run = run->next)
        out.push_back(static_cast<size_t>(static_cast<PangoGlyphItem*>(run->data)->item->offset));
    return out;
}

class MarkRowTest : public DrawnLinesTest {};

}  // namespace

// A line that is one row of marks costs HarfBuzz what its bytes do: no item
// Pango shapes holds more than a row's bound of its glyphs (and the letter
// before them), where Pango, handed the line as it stands, shapes it as one
// item of thousands; each starts where a character does. Pango's layout is
// otherwise the one it makes of the text: one line, as wide. One character
// longer than the bound, which no line shows (a line shows a character by at
// most 64 bytes of it), is shaped in bounded items too.
TEST(MarkRowShapingTest, PangoShapesARowOfMarksInBoundedItems) {
    const Font font = Font::systemFontOfSize(15);
    std::vector<Row> rows = kRows;
    rows.push_back({"one character of 200 acute accents", "a" + repeated("\u0301", 200)});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PangoLine line(row.text, font), asGiven(row.text, font, PangoLine::AsGiven{});
        if (&row - rows.data() < static_cast<std::ptrdiff_t>(kRows.size())) {
            const auto boundaries = platform::testing::icuGraphemeBoundaries(row.text);
            ASSERT_TRUE(boundaries);
            for (size_t start : itemStarts(line.layout()))
                EXPECT_TRUE(start == 0 || std::binary_search(boundaries->begin(), boundaries->end(), start))
                    << "an item starts at byte " << start << ", inside a character";
        }
        EXPECT_EQ(pango_layout_get_line_count(line.layout()), 1);
        const std::vector<int> items = glyphsPerItem(line.layout()), itemsAsGiven = glyphsPerItem(asGiven.layout());
        ASSERT_FALSE(items.empty());
        EXPECT_LE(*std::max_element(items.begin(), items.end()), kMostGlyphsAnItem)
            << "in " << items.size() << " items";
        EXPECT_EQ(std::accumulate(items.begin(), items.end(), 0),
                  std::accumulate(itemsAsGiven.begin(), itemsAsGiven.end(), 0));
        EXPECT_NEAR(line.advance(), asGiven.advance(), kMarkRowTolerance);
    }
}

// The text people write, marks and all, is handed to Pango as it stands:
// pointed Hebrew, vocalised Arabic, Vietnamese composed and not, accented
// Latin, a handful of marks stacked on a letter, joiners and emoji
// sequences draw the very pixels Pango draws of the text itself.
TEST(MarkRowShapingTest, TextAsPeopleWriteItIsShapedAsItStands) {
    const std::vector<std::string> texts = {
        "בְּרֵאשִׁית בָּרָא אֱלֹהִים אֵת הַשָּׁמַיִם וְאֵת הָאָרֶץ",
        "וַיֹּ֣אמֶר אֱלֹהִ֑ים יְהִ֣י א֑וֹר",  // with cantillation
        "بِسْمِ ٱللَّٰهِ ٱلرَّحْمَٰنِ ٱلرَّحِيمِ",
        "Tiếng Việt có dấu: Người ở đâu?",
        "Tie\u0302\u0301ng Vie\u0323\u0302t co\u0301 da\u0302\u0301u",
        "e\u0301le\u0300ve, nai\u0308ve, Ha\u030Ack, A\u030A",
        "Z\u0351\u0352\u0353\u0354\u0355\u0356\u0357\u0358\u0359\u035A\u035B\u035C a\u0300\u0301\u0302\u0303\u0304\u0305",
        "नमस्ते क्षत्रिय, กำลังไป, می‌خواهم",
        "🏴\U000E0067\U000E0062\U000E0073\U000E0063\U000E0074\U000E007F 1\uFE0F\u20E3 👨\u200D👩\u200D👧",
    };
    for (const Font& font : {Font::systemFontOfSize(15), Font::boldSystemFontOfSize(17)})
        for (const std::string& text : texts) {
            SCOPED_TRACE(font.describe() + ": " + text);
            PangoLine line(text, font), asGiven(text, font, PangoLine::AsGiven{});
            EXPECT_EQ(glyphsPerItem(line.layout()), glyphsPerItem(asGiven.layout()));
            const std::vector<uint32_t> mine = pixelsOf(line.layout()), theirs = pixelsOf(asGiven.layout());
            ASSERT_EQ(mine.size(), theirs.size());
            size_t inked = 0, differing = 0;
            for (size_t i = 0; i < mine.size(); ++i) {
                inked += theirs[i] != 0xFFFFFFFFu;
                differing += mine[i] != theirs[i];
            }
            EXPECT_GT(inked, 100u);
            EXPECT_EQ(differing, 0u) << "of " << inked << " inked pixels";
        }
}

// One layout is handed text after text in a face: the renderer's, line after
// line. A text set after a row of marks is shaped as on a layout of its own,
// not split where the breaks of the row before stood (well past the first
// 128 bytes: a break comes after 64 marks of two bytes or more).
TEST(MarkRowShapingTest, ALayoutSetAgainKeepsNoBreaksOfTheTextBefore) {
    const Font font = Font::systemFontOfSize(15);
    const std::string hebrew = "בְּרֵאשִׁית בָּרָא אֱלֹהִים אֵת הַשָּׁמַיִם וְאֵת הָאָרֶץ ";
    const std::string arabic = "بِسْمِ ٱللَّٰهِ ٱلرَّحْمَٰنِ ٱلرَّحِيمِ ";
    struct Case {
        const char* name;
        std::string before, after;
    };
    const std::vector<Case> cases = {
        {"pointed Hebrew after a row of qamats", kRows[0].text, repeated(hebrew, 4)},
        {"vocalised Arabic after a row of enclosing circles", kRows[2].text, repeated(arabic, 4)},
        {"a row of acute accents after a row of qamats", kRows[0].text, kRows[1].text},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PangoLine reused(c.before, font), alone(c.after, font);
        ASSERT_GT(glyphsPerItem(reused.layout()).size(), 2u) << "the row before is broken";
        TextMeasurer::setText(reused.layout(), c.after);
        EXPECT_EQ(itemStarts(reused.layout()), itemStarts(alone.layout()));
        EXPECT_EQ(glyphsPerItem(reused.layout()), glyphsPerItem(alone.layout()));
        EXPECT_NEAR(reused.advance(), alone.advance(), kMarkRowTolerance);
        EXPECT_TRUE(pixelsOf(reused.layout()) == pixelsOf(alone.layout())) << "drawn alike";
    }
}

// A label of such a line, measured and drawn: no shaping call, measuring or
// drawing, is handed a row of marks longer than the bound (the longest row
// any text handed to Pango held, from the measurer's own count; measuring
// hands it a character or a short run at a time), and each line is drawn as
// wide as it was measured, the sum of the pieces it is drawn by.
TEST_F(MarkRowTest, ALabelOfARowOfMarksShapesBoundedRowsAndDrawsWhatItMeasured) {
    for (const Font& font : {Font::systemFontOfSize(15), Font::boldSystemFontOfSize(17)})
        for (const Row& row : kRows) {
            SCOPED_TRACE(font.describe() + ", " + row.name);
            TextMeasurer::forgetMarkRows();
            auto label = Label::create();
            label->setFont(font);
            label->setText(row.text);
            label->setNumberOfLines(0);
            const Size fit = label->sizeThatFits({300, 0});
            label->setFrame({11, 40, 300, fit.height});
            window->addSubview(label);
            const auto laid = label->laidOutLines();
            EXPECT_LE(TextMeasurer::longestMarkRow(), Font::kLongestCharacter / 2) << "measured a character at a time";
            TextMeasurer::forgetMarkRows();
            const auto lines = draw(*label, 2);
            EXPECT_LE(TextMeasurer::longestMarkRow(), kLongestRowShaped) << "drawn";
            ASSERT_EQ(lines.size(), laid.size());
            for (size_t i = 0; i < laid.size(); ++i) {
                EXPECT_NEAR(lines[i].advance.width(), laid[i].advance(), kMarkRowTolerance);
                double pen = lines[i].advance.minX();
                for (const auto& piece : lines[i].pieces) {
                    EXPECT_NEAR(piece.advance.minX(), pen, kMarkRowTolerance) << "side by side";
                    pen = piece.advance.maxX();
                }
                EXPECT_NEAR(pen - lines[i].advance.minX(), laid[i].advance(), kMarkRowTolerance);
            }
            label->removeFromSuperview();
        }
}
