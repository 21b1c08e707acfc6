#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/graphics/Font.h"
#include "platform/graphics/Graphemes.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "tests/platform/DrawnLinesFixture.h"

using namespace platform;

namespace {

// Everyday lines with isolates closed where they should be (names and
// numbers set apart in ad names, bill titles, message titles and relation
// names): LRI U+2066, RLI U+2067, FSI U+2068, PDI U+2069.
const std::vector<const char*> kIsolatedLines = {
    "a \u2067b 1\u2069 2",                                 // right to left, a number after
    "שלום \u2066abc 123\u2069 45 עולם",                   // Latin with a number, a number after
    "\u2068123\u2069 مرحبا 45",                            // a number first, no letter to read
    "Bill \u2067חשמל\u2069 2024",                          // a Hebrew name, the year after
    "Ad: \u2068מבצע 1+1\u2069 20% off",                    // a Hebrew name with a sum, a rate after
    "Message from \u2068أحمد\u2069 (3)",                   // an Arabic name, a count in brackets
    "\u2068Anna\u2069 והוא \u2068דוד\u2069 – 2 ילדים",     // names in a Hebrew line, a number
    "Paid \u2066$12.50\u2069 to \u2067מרכז 7\u2069 on 3/4",  // an amount, a name with a number, a date
};

// Pango's own layout of the text as it stands, controls and all, in the app's
// fonts: what pango-view draws.
class RawPangoLine {
public:
    RawPangoLine(const std::string& text, const Font& font) {
        static PangoFontMap* map = TextMeasurer::newFontMap();
        PangoContext* context = pango_font_map_create_context(map);
        TextMeasurer::prepareContext(context);
        layout_ = pango_layout_new(context);
        g_object_unref(context);
        TextMeasurer::prepareLayout(layout_, font.pointSize(), font.isBold());
        pango_layout_set_text(layout_, text.data(), static_cast<int>(text.size()));
    }
    ~RawPangoLine() { g_object_unref(layout_); }
    RawPangoLine(const RawPangoLine&) = delete;
    RawPangoLine& operator=(const RawPangoLine&) = delete;

    // From the line's left, the leftmost edge of the characters in [begin, end).
    double leftOf(size_t begin, size_t end) const {
        double left = INFINITY;
        for (size_t i = begin; i < end;) {
            PangoRectangle pos;
            pango_layout_index_to_pos(layout_, static_cast<int>(i), &pos);
            left = std::min(left, std::min(pos.x, pos.x + pos.width) / double(PANGO_SCALE));
            nextCodePoint(std::string_view(pango_layout_get_text(layout_)), i);
        }
        return left;
    }

    // Drawn black from (x, y) on a white picture as large as `like`, at `scale`.
    std::vector<uint32_t> drawn(const Image& like, double scale, double x, double y) const {
        cairo_surface_t* surface =
            cairo_image_surface_create(CAIRO_FORMAT_RGB24, like.pixelWidth(), like.pixelHeight());
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_scale(cr, scale, scale);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_move_to(cr, x, y);
        pango_cairo_show_layout(cr, layout_);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        const auto* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        std::vector<uint32_t> pixels;
        for (int row = 0; row < like.pixelHeight(); ++row)
            for (int column = 0; column < like.pixelWidth(); ++column)
                pixels.push_back(reinterpret_cast<const uint32_t*>(data + row * stride)[column]);
        cairo_surface_destroy(surface);
        return pixels;
    }

private:
    PangoLayout* layout_ = nullptr;
};

double darkness(uint32_t p) { return 1 - (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / (3 * 255.0); }

bool isInvisibleControl(const std::string& piece) {
    for (size_t i = 0; i < piece.size();) {
        const char32_t c = nextCodePoint(piece, i);
        if (!((c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x2069))) return false;
    }
    return true;
}

// Where each of the pieces stands in the text, in its order: the pieces
// cover the text, each once, end to end.
std::vector<size_t> offsetsOf(const std::string& text, const std::vector<std::string>& pieces) {
    std::map<std::string, int> left;
    for (const auto& p : pieces) ++left[p];
    std::vector<std::pair<size_t, std::string>> found;
    std::function<bool(size_t)> cover = [&](size_t at) {
        if (at == text.size()) return true;
        for (auto& [piece, count] : left) {
            if (count == 0 || piece.empty() || text.compare(at, piece.size(), piece) != 0) continue;
            --count;
            found.push_back({at, piece});
            if (cover(at + piece.size())) return true;
            found.pop_back();
            ++count;
        }
        return false;
    };
    if (!cover(0)) return {};
    // Pieces of the same text are alike: the k-th of them takes its k-th place.
    std::map<std::string, std::vector<size_t>> places;
    for (const auto& [at, piece] : found) places[piece].push_back(at);
    std::map<std::string, size_t> used;
    std::vector<size_t> offsets;
    for (const auto& p : pieces) offsets.push_back(places[p][used[p]++]);
    return offsets;
}

class BidiIsolatesDrawnTest : public DrawnLinesTest {
protected:
    void SetUp() override {
        DrawnLinesTest::SetUp();
        window->setFrame({0, 0, 375, 80});
    }
};

}  // namespace

// Lines with balanced isolates are drawn as Pango draws the text as it
// stands: the isolates keep the numbers and brackets beside them out of their
// runs, and the paragraph reads from the first letter outside them. A line
// drawn whole has the pixels of Pango's own line of the text drawn in the
// same place; a line drawn a piece at a time shows its pieces, left to right,
// in the order Pango's own line shows them.
TEST_F(BidiIsolatesDrawnTest, LinesOfBalancedIsolatesReadAsPangoReadsThem) {
    const Font font = Font::systemFontOfSize(15);
    constexpr double kScale = 2;
    for (const std::string text : kIsolatedLines) {
        SCOPED_TRACE(text);
        auto label = oneLineLabel(font, text, 12, 40);
        window->addSubview(label);
        const auto lines = draw(*label, kScale);
        label->removeFromSuperview();
        ASSERT_TRUE(picture);
        ASSERT_EQ(lines.size(), 1u);
        ASSERT_EQ(lines[0].text, text);
        const RawPangoLine raw(text, font);

        if (lines[0].pieces.size() == 1) {
            const auto pango = raw.drawn(*picture, kScale, lines[0].advance.minX(), lines[0].advance.minY());
            const Rect f = label->frame();
            int inked = 0, differ = 0;
            for (int y = static_cast<int>(std::floor(f.minY() * kScale)); y < std::ceil(f.maxY() * kScale); ++y)
                for (int x = static_cast<int>(std::floor(f.minX() * kScale)); x < std::ceil(f.maxX() * kScale); ++x) {
                    const double mine = darkness(picture->pixelAt(x, y));
                    const double theirs = darkness(pango[static_cast<size_t>(y) * picture->pixelWidth() + x]);
                    inked += std::max(mine, theirs) > 0.2;
                    differ += std::abs(mine - theirs) > 0.2;
                }
            EXPECT_GT(inked, 100) << "drawn";
            EXPECT_LE(differ, inked / 100) << "pixels of " << inked << " inked differ from Pango's";
            continue;
        }

        // The pieces left to right as drawn, and as Pango's line shows them.
        std::vector<Renderer::DrawnPiece> pieces = lines[0].pieces;
        std::vector<std::string> texts;
        for (const auto& p : pieces) texts.push_back(p.text);
        const std::vector<size_t> offsets = offsetsOf(text, texts);
        ASSERT_EQ(offsets.size(), pieces.size()) << "the pieces cover the text";
        std::vector<size_t> drawnOrder, pangoOrder;
        for (size_t k = 0; k < pieces.size(); ++k)
            if (!isInvisibleControl(pieces[k].text)) drawnOrder.push_back(k), pangoOrder.push_back(k);
        std::stable_sort(drawnOrder.begin(), drawnOrder.end(),
                         [&](size_t a, size_t b) { return pieces[a].advance.minX() < pieces[b].advance.minX(); });
        auto pangoLeft = [&](size_t k) { return raw.leftOf(offsets[k], offsets[k] + pieces[k].text.size()); };
        std::stable_sort(pangoOrder.begin(), pangoOrder.end(),
                         [&](size_t a, size_t b) { return pangoLeft(a) < pangoLeft(b); });
        std::string drawnLine, pangoLine;
        for (size_t k : drawnOrder) drawnLine += "[" + pieces[k].text + "]";
        for (size_t k : pangoOrder) pangoLine += "[" + pieces[k].text + "]";
        EXPECT_EQ(drawnLine, pangoLine) << "left to right";
    }
}
