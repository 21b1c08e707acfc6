#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "tests/platform/DrawnLinesFixture.h"

using namespace platform;

namespace {

// Characters a line read right to left draws mirrored.
const std::vector<std::string> kMirrored = {"(", ")", "[", "]", "{", "}", "«", "»", "<", ">"};

bool isMirrored(const std::string& text) {
    return std::find(kMirrored.begin(), kMirrored.end(), text) != kMirrored.end();
}

// Some pixels of a white picture with dark text, in pixel rows and columns.
struct Crop {
    const uint32_t* pixels;
    int stride;  // in pixels
    int x0, x1, y0, y1;

    double darkness(int x, int y) const {
        const uint32_t p = pixels[static_cast<size_t>(y) * stride + x];
        const double grey = (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / (3 * 255.0);
        return 1 - grey;
    }
};

// Where a glyph's ink lies across its height: its ink cut into a few bands
// from its top row to its bottom one, and in each the ink's mean x. The bands
// follow the glyph's own height, so a glyph a pixel lower or shorter has
// the same one; a glyph read the other way round has it reversed in x.
constexpr int kBands = 10;
constexpr double kInked = 0.2;

std::vector<double> inkProfile(const Crop& c) {
    int top = -1, bottom = -1;
    for (int y = c.y0; y < c.y1; ++y)
        for (int x = c.x0; x < c.x1; ++x)
            if (c.darkness(x, y) > kInked) {
                if (top < 0) top = y;
                bottom = y;
                break;
            }
    if (top < 0) return {};
    std::vector<double> sum(kBands), weight(kBands);
    const double rows = bottom - top + 1;
    for (int y = top; y <= bottom; ++y) {
        const int band = std::min(kBands - 1, static_cast<int>((y - top) / rows * kBands));
        for (int x = c.x0; x < c.x1; ++x) {
            const double d = c.darkness(x, y);
            sum[band] += d * (x + 0.5 - (c.x0 + c.x1) / 2.0);
            weight[band] += d;
        }
    }
    std::vector<double> profile(kBands);
    for (int b = 0; b < kBands; ++b) profile[b] = weight[b] > 0 ? sum[b] / weight[b] : 0;
    return profile;
}

// How alike two profiles are in shape, whatever their offsets: 1 alike, -1
// mirrored.
double correlation(const std::vector<double>& a, const std::vector<double>& b) {
    double ma = 0, mb = 0;
    for (int i = 0; i < kBands; ++i) ma += a[i] / kBands, mb += b[i] / kBands;
    double ab = 0, aa = 0, bb = 0;
    for (int i = 0; i < kBands; ++i) {
        ab += (a[i] - ma) * (b[i] - mb);
        aa += (a[i] - ma) * (a[i] - ma);
        bb += (b[i] - mb) * (b[i] - mb);
    }
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

// Pango's drawing of a whole line in the app's fonts, as the renderer lays
// it out, black on white at `scale` from the picture's origin.
class WholeLineDrawing {
public:
    WholeLineDrawing(const std::string& text, const Font& font, double scale) : line_(text, font), scale_(scale) {
        const PangoRectangle logical = line_.logical();
        surface_ = cairo_image_surface_create(
            CAIRO_FORMAT_ARGB32, static_cast<int>(std::ceil(logical.width / double(PANGO_SCALE) * scale)) + 8,
            static_cast<int>(std::ceil(logical.height / double(PANGO_SCALE) * scale)) + 8);
        cairo_t* cr = cairo_create(surface_);
        cairo_scale(cr, scale, scale);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_move_to(cr, 0, 0);
        pango_cairo_show_layout(cr, line_.layout());
        cairo_destroy(cr);
        cairo_surface_flush(surface_);
    }
    ~WholeLineDrawing() {
        cairo_surface_destroy(surface_);
    }
    WholeLineDrawing(const WholeLineDrawing&) = delete;
    WholeLineDrawing& operator=(const WholeLineDrawing&) = delete;

    // The pixels of the character at byte `index`, where the line puts it.
    Crop at(int index) const {
        PangoRectangle pos;
        pango_layout_index_to_pos(line_.layout(), index, &pos);
        const double left = std::min(pos.x, pos.x + pos.width) / double(PANGO_SCALE) * scale_;
        const double right = std::max(pos.x, pos.x + pos.width) / double(PANGO_SCALE) * scale_;
        return {reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface_)),
                cairo_image_surface_get_stride(surface_) / 4,
                static_cast<int>(std::floor(left)),
                static_cast<int>(std::ceil(right)),
                0,
                cairo_image_surface_get_height(surface_)};
    }
    // From the left, where the line puts it.
    double leftOf(int index) const {
        PangoRectangle pos;
        pango_layout_index_to_pos(line_.layout(), index, &pos);
        return std::min(pos.x, pos.x + pos.width);
    }

private:
    PangoLine line_;
    double scale_;
    cairo_surface_t* surface_ = nullptr;
};

struct MirrorCase {
    const char* text;
    double pointSize;
    bool bold;
    double scale;
    // Each bracket in the order the line shows them, left to right: 'm'
    // where the line reads it right to left and draws it mirrored, '-' where
    // it reads it left to right and draws it as it stands.
    const char* mirrored;
};

// Lines of Hebrew and Arabic with brackets, and lines where Latin and Hebrew
// share the line, which reads some brackets one way and some the other: all
// drawn a piece at a time, for a space after a Hebrew letter that the line
// draws in a font other than the one it is measured in.
const std::vector<MirrorCase> kMirrorCases = {
    {"(שלום 1)", 15, false, 2, "mm"},                    // a word and a digit
    {"(שלום עולם 123)", 17, false, 4, "mm"},             // two words and a number
    {"(שלום 1)(مرحبا)", 17, true, 2, "mmmm"},            // Arabic in brackets beside
    {"«שלום עולם» <א ב> [1]", 15, false, 4, "mmmmmm"},   // quotes, angles and square brackets
    {"{שלום עולם} [א ב]", 17, false, 2, "mmmm"},         // braces
    {"ab (שלום עולם) x [1]", 17, false, 2, "----"},      // in Latin: not mirrored
    // Latin first, then a Hebrew phrase in brackets after a Hebrew word: the
    // line reads the first pair left to right and the second right to left.
    {"ab (x) שלום (שלום עולם) cd", 17, false, 2, "--mm"},
    // Hebrew first, then a Latin word in brackets after a Latin word: the
    // line reads the pair left to right, inside a line read right to left.
    {"שלום ab (cd) עולם", 15, false, 2, "--"},
};

class MirroredTextTest : public DrawnLinesTest {
protected:
    void SetUp() override {
        DrawnLinesTest::SetUp();
        // A strip as high as a label needs: the picture of a whole screen
        // at four times its points would cost more than its one line.
        window->setFrame({0, 0, 375, 80});
    }

    // A label of one line of the text drawn, its brackets compared.
    void checkBrackets(const MirrorCase& c) {
        const Font font = c.bold ? Font::boldSystemFontOfSize(c.pointSize) : Font::systemFontOfSize(c.pointSize);
        SCOPED_TRACE(font.describe() + " at " + std::to_string(c.scale) + ": " + c.text);
        auto label = oneLineLabel(font, c.text, 12, 40);
        window->addSubview(label);
        auto lines = draw(*label, c.scale);
        label->removeFromSuperview();
        ASSERT_TRUE(picture);
        ASSERT_EQ(lines.size(), 1u);
        ASSERT_EQ(lines[0].text, c.text);
        EXPECT_GT(lines[0].pieces.size(), 1u) << "drawn a piece at a time";

        // The renderer's brackets, left to right.
        std::vector<const Renderer::DrawnPiece*> drawnBrackets;
        for (const auto& piece : lines[0].pieces)
            if (isMirrored(piece.text)) drawnBrackets.push_back(&piece);
        std::stable_sort(drawnBrackets.begin(), drawnBrackets.end(),
                         [](auto* a, auto* b) { return a->advance.minX() < b->advance.minX(); });
        // Pango's, left to right.
        WholeLineDrawing whole(c.text, font, c.scale);
        const std::string text = c.text;
        std::vector<int> wholeBrackets;
        for (size_t i = 0; i < text.size();) {
            const size_t bytes = g_utf8_next_char(text.data() + i) - (text.data() + i);
            if (isMirrored(text.substr(i, bytes))) wholeBrackets.push_back(static_cast<int>(i));
            i += bytes;
        }
        std::stable_sort(wholeBrackets.begin(), wholeBrackets.end(),
                         [&](int a, int b) { return whole.leftOf(a) < whole.leftOf(b); });
        ASSERT_EQ(drawnBrackets.size(), wholeBrackets.size());
        ASSERT_EQ(drawnBrackets.size(), std::string(c.mirrored).size());

        const Rect frame = label->frame();
        for (size_t k = 0; k < drawnBrackets.size(); ++k) {
            const Renderer::DrawnPiece& piece = *drawnBrackets[k];
            const int index = wholeBrackets[k];
            SCOPED_TRACE(std::to_string(k) + ": " + piece.text);
            EXPECT_EQ(piece.text, text.substr(index, piece.text.size())) << "the same character in the same place";
            const Crop mine{picture->pixels().data(),
                            picture->pixelWidth(),
                            static_cast<int>(std::floor(piece.advance.minX() * c.scale)),
                            static_cast<int>(std::ceil(piece.advance.maxX() * c.scale)),
                            static_cast<int>(std::floor(frame.minY() * c.scale)),
                            static_cast<int>(std::ceil(frame.maxY() * c.scale))};
            ASSERT_GE(mine.x0, 0);
            ASSERT_LE(mine.x1, picture->pixelWidth());
            ASSERT_LE(mine.y1, picture->pixelHeight());
            const auto drawnProfile = inkProfile(mine), pangoProfile = inkProfile(whole.at(index));
            ASSERT_FALSE(drawnProfile.empty()) << "the renderer drew it";
            ASSERT_FALSE(pangoProfile.empty()) << "Pango drew it";
            EXPECT_GT(correlation(drawnProfile, pangoProfile), 0.5) << "read the same way";
            // The character alone, read left to right: as it stands.
            WholeLineDrawing alone(piece.text, font, c.scale);
            const double asItStands = correlation(drawnProfile, inkProfile(alone.at(0)));
            if (c.mirrored[k] == 'm')
                EXPECT_LT(asItStands, -0.5) << "mirrored";
            else
                EXPECT_GT(asItStands, 0.5) << "as it stands";
        }
    }
};

}  // namespace

// A line drawn a piece at a time shows each bracket the way Pango's drawing
// of the whole line does: mirrored where the line reads it right to left,
// as it stands where it reads left to right. Each bracket's pixels, where
// the renderer drew it, are compared with the same character's in Pango's
// drawing, paired from left to right, by the shape of their ink, and with the
// character drawn alone: mirrored, or as it stands, as the table says.
TEST_F(MirroredTextTest, BracketsReadAsInTheWholeLine) {
    for (const MirrorCase& c : kMirrorCases) checkBrackets(c);
}

// A line drawn a piece at a time in a line read right to left leaves the
// renderer's layout reading as it did: a line drawn after it in the same
// picture, of Latin, of digits and brackets alone (no letter to take a
// direction from), or of Latin with a Hebrew word, has the pixels it has in a
// picture of its own, to the pixel.
TEST_F(MirroredTextTest, ALineAfterOneReadRightToLeftReadsAsItDoesAlone) {
    const Font font = Font::systemFontOfSize(15);
    auto lineOf = [&](const char* text, double y) { return oneLineLabel(font, text, 12, y); };
    // Below the status bar.
    auto before = lineOf("(שלום 1)", 24);
    constexpr double kScale = 2;
    for (const char* text : {"Hello, world (1).", "(1) [2] 3.5!", "ab (x) שלום cd"}) {
        SCOPED_TRACE(text);
        auto after = lineOf(text, 50);
        // The pixels of its frame in the picture drawn last.
        auto pixelsOfLine = [&] {
            const Rect f = after->frame();
            std::vector<uint32_t> mine;
            for (int y = static_cast<int>(std::floor(f.minY() * kScale)); y < std::ceil(f.maxY() * kScale); ++y)
                for (int x = static_cast<int>(std::floor(f.minX() * kScale)); x < std::ceil(f.maxX() * kScale); ++x)
                    mine.push_back(picture->pixelAt(x, y));
            return mine;
        };

        window->addSubview(after);
        ASSERT_EQ(draw(*after, kScale).size(), 1u);
        const auto alone = pixelsOfLine();
        EXPECT_GT(std::count_if(alone.begin(), alone.end(), [](uint32_t p) { return (p & 0xFFFFFF) != 0xFFFFFF; }), 0)
            << "drawn";
        after->removeFromSuperview();

        window->addSubview(before);
        window->addSubview(after);
        const auto lines = draw(*after, kScale);
        ASSERT_EQ(lines.size(), 1u);
        const auto first = drawnIn(before->frame());
        ASSERT_EQ(first.size(), 1u);
        ASSERT_GT(first[0].pieces.size(), 1u) << "the line before drawn a piece at a time";
        auto at = [&](const std::string& line) {
            return std::find_if(drawn.begin(), drawn.end(), [&](auto& d) { return d.text == line; }) - drawn.begin();
        };
        EXPECT_LT(at(first[0].text), at(lines[0].text)) << "and drawn first";
        const auto afterIt = pixelsOfLine();
        ASSERT_EQ(afterIt.size(), alone.size());
        size_t differ = 0;
        for (size_t i = 0; i < alone.size(); ++i) differ += alone[i] != afterIt[i];
        EXPECT_EQ(differ, 0u) << "of " << alone.size() << " pixels";
        before->removeFromSuperview();
        after->removeFromSuperview();
    }
}
