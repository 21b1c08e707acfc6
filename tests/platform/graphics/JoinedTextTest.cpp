#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Font.h"
#include "platform/graphics/Screen.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/testing/UnseenText.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "tests/platform/DrawnLinesFixture.h"

using namespace platform;

namespace {

double shapedWhole(const std::string& text, const Font& font) { return PangoLine(text, font).advance(); }

// A line as its words are shaped whole, each alone, with its blanks between
// them as they measure alone (Pango draws a blank beside Arabic in the font
// of its neighbours, a point wider, which the line's measure does not follow).
double wordsShapedWhole(const std::string& line, const Font& font) {
    double width = 0;
    size_t start = 0;
    for (size_t space; (space = line.find(' ', start)) != std::string::npos; start = space + 1) {
        if (space > start) width += shapedWhole(line.substr(start, space - start), font);
        width += font.advance(' ');
    }
    if (start < line.size()) width += shapedWhole(line.substr(start), font);
    return width;
}

class JoinedTextTest : public DrawnLinesTest {
protected:
    std::shared_ptr<Label> label(const std::string& text, const Font& font, double width, int lines,
                                 LineBreakMode mode) {
        auto l = Label::create();
        l->setFont(font);
        l->setText(text);
        l->setNumberOfLines(lines);
        l->setLineBreakMode(mode);
        Size fit = l->sizeThatFits({width, 0});
        l->setFrame({12, 40, width > 0 ? width : fit.width, fit.height});
        window->addSubview(l);
        return l;
    }
};

struct RunShape {
    const char* name;
    double width;  // 0: as wide as its one line needs
    int numberOfLines;
    LineBreakMode mode;
};

const std::vector<RunShape> kRunShapes = {
    {"one line", 0, 1, LineBreakMode::TruncateTail},
    {"tail cut", 110, 1, LineBreakMode::TruncateTail},
    {"head cut", 110, 1, LineBreakMode::TruncateHead},
    {"middle cut", 110, 1, LineBreakMode::TruncateMiddle},
    {"wrapped by words", 120, 0, LineBreakMode::WordWrap},
    {"wrapped by characters", 100, 0, LineBreakMode::CharWrap},
    {"two lines, tail cut", 90, 2, LineBreakMode::TruncateTail},
};

// Arabic as people write it: words with spaces, marks, the Arabic comma,
// digits of both kinds, lam-alef, a long word, and Latin beside it.
const std::vector<std::string> kArabic = {
    "مرحبا بالعالم",
    "السلام عليكم ورحمة الله وبركاته",
    "مَرْحَبًا بِكُمْ، لا شكرا ١٢٣ و 456",
    "رقم الطلب 2026 تم الدفع بنجاح.",
    "مستشفياتهمومستشفياتهم",
};

}  // namespace

// A line of Arabic is measured as the shaper draws it, its letters joined:
// whatever the label's shape, the line is drawn as wide as it was measured,
// inside its label, and that is as wide as Pango lays its words out shaped
// whole. A run longer than a piece is measured in pieces, and drawn as
// measured.
TEST_F(JoinedTextTest, ArabicLinesAreDrawnAtTheWidthOfTheirWordsShapedWhole) {
    const std::string longRun = platform::testing::repeated("بيت", 30);  // 90 letters that join
    std::vector<std::string> texts = kArabic;
    texts.push_back(longRun);
    // A character too long to show whole, shown by its first letter, which
    // joins the letter before it as the line shows them.
    texts.push_back("شك\u094D\u0301\u0301\u0305" + platform::testing::repeated("\u0301", 40) + " مرحبا");
    // A run that stops for the bytes it reads (a letter under thousands of
    // joiners, shown as the letter), though the letters after it would join
    // it as the line shows them: the line breaks its pieces there too.
    const std::string brokenRun = "ك" + platform::testing::repeated("ش\u200D", 1) +
                                  platform::testing::repeated("\u200D", 3000) + "كك مرحبا";
    texts.push_back(brokenRun);
    for (const Font& font : {Font::systemFontOfSize(15), Font::boldSystemFontOfSize(17)})
        for (const auto& text : texts)
            for (const RunShape& shape : kRunShapes) {
                SCOPED_TRACE(font.describe() + ", " + shape.name + ": " + text);
                auto l = label(text, font, shape.width, shape.numberOfLines, shape.mode);
                auto laid = l->laidOutLines();
                auto lines = draw(*l, 1);
                ASSERT_EQ(lines.size(), laid.size());
                for (size_t i = 0; i < laid.size(); ++i) {
                    SCOPED_TRACE(laid[i].text());
                    EXPECT_NEAR(lines[i].advance.width(), laid[i].advance(), 0.5);
                    EXPECT_LE(lines[i].advance.maxX(), l->frame().maxX() + 0.5);
                    if (text != longRun && text != brokenRun) EXPECT_NEAR(laid[i].advance(), wordsShapedWhole(laid[i].text(), font), 0.5);
                }
                l->removeFromSuperview();
            }
}

// The picture shows the joined forms: the label's pixels are Pango's own
// drawing of each of the line's words, shaped whole, placed where the label
// drew it (the line reads right to left: its words from the right).
TEST_F(JoinedTextTest, ThePictureShowsTheJoinedForms) {
    const Font font = Font::systemFontOfSize(17);
    const std::string text = "مرحبا بالعالم، لا شكرا";
    auto l = label(text, font, 0, 1, LineBreakMode::TruncateTail);
    l->setBackgroundColor(Color::whiteColor());
    const double scale = 2;
    auto drawnLines = draw(*l, scale);
    ASSERT_TRUE(picture);
    ASSERT_EQ(drawnLines.size(), 1u);
    ASSERT_EQ(drawnLines[0].text, text);

    // The words as drawn, left to right: the pieces between blanks.
    struct Word {
        std::string text;
        Rect at;  // where its first piece on the left was drawn
    };
    std::vector<Word> words;
    bool apart = true;
    for (const auto& piece : drawnLines[0].pieces) {
        if (piece.text == " ") {
            apart = true;
            continue;
        }
        if (apart) words.push_back({"", piece.advance});
        words.back().text.insert(0, piece.text);
        apart = false;
    }
    const std::vector<std::string> rightToLeft = {"مرحبا", "بالعالم،", "لا", "شكرا"};
    ASSERT_EQ(words.size(), rightToLeft.size());

    // Pango's drawing of each word, from where the label drew it.
    const int w = picture->pixelWidth(), h = picture->pixelHeight();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& word = rightToLeft[rightToLeft.size() - 1 - i];
        EXPECT_EQ(words[i].text, word);
        PangoLine line(word, font);
        const PangoRectangle logical = line.logical();
        cairo_move_to(cr, words[i].at.minX() - logical.x / double(PANGO_SCALE),
                      words[i].at.minY() - logical.y / double(PANGO_SCALE));
        pango_cairo_show_layout(cr, line.layout());
    }
    cairo_surface_flush(surface);
    const auto* pango = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface));
    const int stride = cairo_image_surface_get_stride(surface) / 4;

    const Rect f = l->frame();
    int inked = 0, differing = 0;
    for (int y = static_cast<int>(f.minY() * scale); y < static_cast<int>(f.maxY() * scale); ++y)
        for (int x = static_cast<int>(f.minX() * scale); x < static_cast<int>(f.maxX() * scale); ++x) {
            const uint32_t mine = picture->pixels()[static_cast<size_t>(y) * w + x] | 0xFF000000u;
            const uint32_t theirs = pango[static_cast<size_t>(y) * stride + x] | 0xFF000000u;
            inked += theirs != 0xFFFFFFFFu;
            differing += mine != theirs;
        }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    EXPECT_GT(inked, 500);
    EXPECT_EQ(differing, 0) << "of " << inked << " inked pixels";
}

// A run of joined letters cut by a line's edge or by "…" is measured as it
// stands cut, and gives its line as many letters as fit: lines of one long
// word hold several letters each, lose none and repeat none, and each is as
// wide as Pango shapes it; "…" keeps letters beside it.
TEST_F(JoinedTextTest, ARunCutByABreakOrAnEllipsisIsMeasuredAsCut) {
    const Font font = Font::systemFontOfSize(17);
    const std::string word = "مستشفياتهمومستشفياتهم";  // one run of 21 letters, 42 bytes
    for (LineBreakMode mode : {LineBreakMode::WordWrap, LineBreakMode::CharWrap}) {
        SCOPED_TRACE(static_cast<int>(mode));
        auto lines = font.layout(word, 60, mode);
        ASSERT_GT(lines.size(), 2u);
        std::string joined;
        for (const auto& line : lines) {
            SCOPED_TRACE(line.text());
            joined += line.text();
            EXPECT_GE(line.text().size(), 4u) << "two letters at least";
            EXPECT_LE(line.width(), 60 + 1e-6);
            EXPECT_NEAR(line.advance(), shapedWhole(line.text(), font), 0.01);
        }
        EXPECT_EQ(joined, word);
        // Each line but the last is as full as it can be: its next letter
        // would not fit, measured as it would stand.
        for (size_t i = 0; i + 1 < lines.size(); ++i) {
            std::string more = lines[i].text() + lines[i + 1].text().substr(0, 2);
            EXPECT_GT(font.measure(more).width, 60) << more;
        }
    }
    for (LineBreakMode mode : {LineBreakMode::TruncateTail, LineBreakMode::TruncateHead, LineBreakMode::TruncateMiddle}) {
        SCOPED_TRACE(static_cast<int>(mode));
        auto lines = font.layout(word, 90, mode, 1);
        ASSERT_EQ(lines.size(), 1u);
        const std::string& text = lines[0].text();
        EXPECT_NE(text.find("…"), std::string::npos);
        EXPECT_GE(text.size(), std::string("…").size() + 8) << "four letters at least: " << text;
        EXPECT_LE(lines[0].width(), 90 + 1e-6) << text;
        EXPECT_NEAR(lines[0].advance(), shapedWhole(text, font), 0.01) << text;
    }
}

// Arabic from a reply costs what it shows: one joined word of 2 MB, or 2 MB
// of words, laid out in one line (cut at either end or in the middle,
// clipped), or in three wrapped lines, measures a few pieces, not the text.
TEST(JoinedTextCostTest, ALongRunOrManyWordsMeasureWhatTheLineShows) {
    const Font font = Font::boldSystemFontOfSize(15.25);
    const std::string word = platform::testing::repeatedTo("مستشفياتهم", 2 * 1024 * 1024);
    const std::string words = platform::testing::repeatedTo("السلام عليكم ورحمة الله ", 2 * 1024 * 1024);
    struct Case {
        LineBreakMode mode;
        int lines;
    };
    const Case cases[] = {{LineBreakMode::TruncateTail, 1}, {LineBreakMode::TruncateHead, 1},
                          {LineBreakMode::TruncateMiddle, 1}, {LineBreakMode::Clip, 1},
                          {LineBreakMode::WordWrap, 3},     {LineBreakMode::CharWrap, 3}};
    for (const std::string* text : {&word, &words})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(static_cast<int>(c.mode)) + (text == &word ? " word" : " words"));
            auto measured = [&] { return TextMeasurer::Face(font.pointSize(), font.isBold()).cacheSize().measured; };
            const size_t before = measured();
            auto lines = font.layout(*text, 200, c.mode, c.lines);
            ASSERT_EQ(lines.size(), static_cast<size_t>(c.lines));
            for (const auto& line : lines) EXPECT_LT(line.text().size(), 400u) << line.text();
            EXPECT_LT(measured() - before, 400u);
        }
}

// Letters that join, each under many joiners, show as the letters alone: a
// run of them shows a few bytes of megabytes. A line costs what it shows all
// the same: laying such a text out reads about what the same text of letters
// that join nothing reads, a line at a time or one line cut at either end,
// besides the few kilobytes one run may read past them; not the rest of a
// run again for each line that breaks inside it.
TEST(JoinedTextCostTest, LettersUnderLongJoinersReadWhatTheLineShows) {
    const Font font = Font::systemFontOfSize(17);
    constexpr size_t kRunMayRead = 4096;
    struct Text {
        size_t joiners, letters;  // each letter under so many joiners
    };
    struct Case {
        const char* name;
        LineBreakMode mode;
        int lines;
    };
    const Case cases[] = {{"wrapped by words", LineBreakMode::WordWrap, 0},
                          {"wrapped by characters", LineBreakMode::CharWrap, 0},
                          {"clipped", LineBreakMode::Clip, 1},
                          {"tail cut", LineBreakMode::TruncateTail, 1},
                          {"head cut", LineBreakMode::TruncateHead, 1},
                          {"middle cut", LineBreakMode::TruncateMiddle, 1}};
    // Megabytes a letter, and a few hundred bytes: a run of the latter holds
    // many of them within the bytes it may read.
    for (const Text& t : {Text{30'000, 32}, Text{60, 2'000}}) {
        const std::string joiners = platform::testing::repeated("\u200D", t.joiners);
        const std::string joining = platform::testing::repeated("ش" + joiners, t.letters);
        const std::string apart = platform::testing::repeated("a" + joiners, t.letters);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(t.joiners) + " joiners");
            auto read = [&](const std::string& text) {
                const size_t before = Font::codePointsRead();
                EXPECT_FALSE(font.layout(text, 12, c.mode, c.lines).empty());
                return Font::codePointsRead() - before;
            };
            const size_t ofApart = read(apart), ofJoining = read(joining);
            EXPECT_GT(ofApart, t.joiners) << "a character is read whole";
            EXPECT_LE(ofJoining, ofApart * 3 / 2 + kRunMayRead) << ofJoining << " code points read against " << ofApart;
        }
    }
}
