#include "platform/ui/Renderer.h"

#include <cairo.h>
#include <pango/pangocairo.h>
#include <unicode/gregocal.h>
#include <unicode/timezone.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertLayout.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/core/Date.h"
#include "platform/ui/GLView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/PickerView.h"
#include "platform/graphics/Graphemes.h"
#include "platform/graphics/Screen.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/core/Settings.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"

namespace platform {

namespace {

// Cairo answers larger surfaces with an error state that draws nothing.
constexpr int kMaxSide = 16384;

const Color kSystemBlue = Color::rgb(0, 122, 255);
const Color kPlaceholderGray = Color::white(0.7);
const Color kHairline = Color::white(0.78);

void setColor(cairo_t* cr, Color c, double alpha = 1) {
    cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha * alpha);
}

void roundedRect(cairo_t* cr, Rect r, double radius) {
    radius = std::clamp(radius, 0.0, std::min(r.width(), r.height()) / 2);
    if (radius <= 0) {
        cairo_rectangle(cr, r.x(), r.y(), r.width(), r.height());
        return;
    }
    double x0 = r.minX(), y0 = r.minY(), x1 = r.maxX(), y1 = r.maxY();
    cairo_new_sub_path(cr);
    cairo_arc(cr, x1 - radius, y0 + radius, radius, -M_PI / 2, 0);
    cairo_arc(cr, x1 - radius, y1 - radius, radius, 0, M_PI / 2);
    cairo_arc(cr, x0 + radius, y1 - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cr, x0 + radius, y0 + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void fillRect(cairo_t* cr, Rect r, Color c, double radius = 0) {
    setColor(cr, c);
    roundedRect(cr, r, radius);
    cairo_fill(cr);
}

// A line one device pixel wide at most, as the phone draws hairlines.
void hairline(cairo_t* cr, Point from, Point to, Color c) {
    double ux = 1, uy = 1;
    cairo_device_to_user_distance(cr, &ux, &uy);
    setColor(cr, c);
    cairo_set_line_width(cr, std::abs(ux));
    cairo_move_to(cr, from.x, from.y);
    cairo_line_to(cr, to.x, to.y);
    cairo_stroke(cr);
}

bool intersectsClip(cairo_t* cr, Rect r) {
    double x0, y0, x1, y1;
    cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
    return r.maxX() > x0 && r.minX() < x1 && r.maxY() > y0 && r.minY() < y1;
}

Rect unite(Rect a, Rect b) {
    double x0 = std::min(a.minX(), b.minX()), y0 = std::min(a.minY(), b.minY());
    return {x0, y0, std::max(a.maxX(), b.maxX()) - x0, std::max(a.maxY(), b.maxY()) - y0};
}

std::function<void(const Renderer::DrawnLine&)>& lineObserver() {
    static std::function<void(const Renderer::DrawnLine&)> observer;
    return observer;
}

// Text through Pango: one layout, reused for every line of a picture. It
// draws only lines that Font laid out (TextLine), each placed by Font's
// measure of it. A line is drawn whole when Pango lays it out as wide as it
// was measured, which is the sum of its pieces' advances (characters, and
// runs of letters that join); where Pango's choice of font for a character
// depends on its neighbours (a space after a character only the emoji font
// has takes that font's wide space, a space beside Arabic or Hebrew DejaVu's),
// the line is drawn a piece at a time, each as it was measured, on one
// baseline, at the direction the whole line reads it in.
class TextPainter {
public:
    explicit TextPainter(cairo_t* cr) : cr_(cr) {
        // Laid out in points, not the picture's pixels, as measured: Cairo
        // still draws the glyphs at the picture's scale. (Pango sizes the boxes
        // it draws for missing glyphs by the pixel, so a scaled layout would
        // be wider or narrower than its measure.)
        PangoContext* context = pango_font_map_create_context(fontMap());
        TextMeasurer::prepareContext(context);
        layout_ = pango_layout_new(context);
        g_object_unref(context);
        cairo_get_matrix(cr, &toPicture_);
        if (cairo_matrix_invert(&toPicture_) != CAIRO_STATUS_SUCCESS) cairo_matrix_init_identity(&toPicture_);
    }
    ~TextPainter() { g_object_unref(layout_); }
    TextPainter(const TextPainter&) = delete;
    TextPainter& operator=(const TextPainter&) = delete;

    // Lines stacked in `box`, each as high as its face's line, the block
    // centred vertically unless `top`; everything clipped to the box.
    void drawLines(const std::vector<TextLine>& lines, Color color, TextAlignment alignment, Rect box,
                   bool top = false) {
        if (lines.empty() || box.isEmpty()) return;
        double block = 0;
        for (const auto& line : lines) block += line.lineHeight();
        double y = top ? box.y() : box.y() + (box.height() - block) / 2;
        cairo_save(cr_);
        cairo_rectangle(cr_, box.x(), box.y(), box.width(), box.height());
        cairo_clip(cr_);
        setColor(cr_, color);
        for (const auto& line : lines) {
            const double lineHeight = line.lineHeight();
            if (y + lineHeight > box.y() && y < box.maxY() && !line.text().empty()) {
                double x = box.x();
                if (alignment == TextAlignment::Center)
                    x += (box.width() - line.width()) / 2;
                else if (alignment == TextAlignment::Right)
                    x += box.width() - line.width();
                drawLine(line, x + line.lead(), y, box);
            }
            y += lineHeight;
        }
        cairo_restore(cr_);
    }

    // A line's pen starting at `x`, in a row of its line height from `y`.
    void drawLine(const TextLine& line, double x, double y, Rect box) {
        setFace(line.pointSize(), line.isBold());
        TextMeasurer::setText(layout_, line.text());
        PangoRectangle ink, logical;
        pango_layout_get_extents(layout_, &ink, &logical);
        if (std::abs(logical.width / double(PANGO_SCALE) - line.advance()) <= kSameWidth) {
            double top = y + (line.lineHeight() - logical.height / double(PANGO_SCALE)) / 2;
            cairo_move_to(cr_, x, top);
            pango_cairo_show_layout(cr_, layout_);
            if (lineObserver()) {
                const Rect advance = placed(logical, x, top);
                report(line.text(), box, placed(ink, x, top), advance, {{line.text(), advance}});
            }
            return;
        }
        drawByPieces(line, x, y, box);
    }

    int unknownGlyphs(const TextLine& line) {
        setFace(line.pointSize(), line.isBold());
        TextMeasurer::setText(layout_, line.text());
        return pango_layout_get_unknown_glyphs_count(layout_);
    }

private:
    // Pango's width of a line and the sum of its pieces' advances agree
    // to the unit when it itemizes them as measured.
    static constexpr double kSameWidth = 0.01;

    void setFace(double pointSize, bool bold) {
        if (hasFace_ && pointSize == pointSize_ && bold == bold_) return;
        TextMeasurer::prepareLayout(layout_, pointSize, bold);
        pointSize_ = pointSize;
        bold_ = bold;
        hasFace_ = true;
    }

    // The line a piece at a time as it was measured (a character, or a run
    // of characters that join, each laid out alone, the pen moved by its
    // measure), on the baseline the whole line has, in the order it shows
    // them (right-to-left runs included). The layout holds the whole line.
    void drawByPieces(const TextLine& line, double x, double y, Rect box) {
        const std::string& text = line.text();
        PangoRectangle whole;
        pango_layout_get_extents(layout_, nullptr, &whole);
        const double baselineY = y + (line.lineHeight() - whole.height / double(PANGO_SCALE)) / 2 +
                                 pango_layout_get_baseline(layout_) / double(PANGO_SCALE);
        struct Piece {
            TextPiece piece;
            int order;         // where the whole line puts it, left to right
            bool rightToLeft;  // read right to left there: its brackets mirrored
        };
        std::vector<Piece> pieces;
        // The layout's indices are the text's own where it is UTF-8.
        const bool visualOrder = hasRightToLeftRun() &&
                                 g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr);
        for (const TextPiece& piece : piecesOf(line)) {
            int order = static_cast<int>(pieces.size());
            bool rightToLeft = false;
            if (visualOrder) {
                const int index = static_cast<int>(piece.begin);
                PangoRectangle at;
                pango_layout_index_to_pos(layout_, index, &at);
                order = std::min(at.x, at.x + at.width);
                rightToLeft = isRightToLeftAt(index);
            }
            pieces.push_back({piece, order, rightToLeft});
        }
        if (visualOrder)
            std::stable_sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) { return a.order < b.order; });
        double pen = x;
        Rect inkAll, advanceAll;
        bool anyInk = false;
        std::vector<Renderer::DrawnPiece> drawn;
        for (const Piece& one : pieces) {
            const TextPiece& piece = one.piece;
            setRightToLeft(one.rightToLeft);
            TextMeasurer::setText(layout_, std::string_view(text).substr(piece.begin, piece.end - piece.begin));
            PangoRectangle ink, logical;
            pango_layout_get_extents(layout_, &ink, &logical);
            const double top = baselineY - pango_layout_get_baseline(layout_) / double(PANGO_SCALE);
            // A piece starts at the pen; a layout read right to left may
            // start its line off its own origin.
            const double left = pen - (one.rightToLeft ? logical.x / double(PANGO_SCALE) : 0);
            cairo_move_to(cr_, left, top);
            pango_cairo_show_layout(cr_, layout_);
            if (lineObserver()) {
                logical.width = static_cast<int>(std::lround(piece.advance * PANGO_SCALE));
                Rect advance = placed(logical, left, top);
                advanceAll = &one == &pieces.front() ? advance : unite(advanceAll, advance);
                drawn.push_back({text.substr(piece.begin, piece.end - piece.begin), advance});
                if (ink.width > 0 && ink.height > 0) {
                    Rect r = placed(ink, left, top);
                    inkAll = anyInk ? unite(inkAll, r) : r;
                    anyInk = true;
                }
            }
            pen += piece.advance;
        }
        setRightToLeft(false);
        if (lineObserver()) report(text, box, inkAll, advanceAll, std::move(drawn));
    }

    // Whether the layout's line reads the character at `index` right to
    // left (an odd level: a bracket there is drawn mirrored).
    bool isRightToLeftAt(int index) const {
        PangoLayoutLine* first = pango_layout_get_line_readonly(layout_, 0);
        for (GSList* run = first ? first->runs : nullptr; run; run = run->next) {
            const PangoItem* item = static_cast<PangoGlyphItem*>(run->data)->item;
            if (item->offset <= index && index < item->offset + item->length) return item->analysis.level % 2 == 1;
        }
        return false;
    }

    // Lays out what follows as a paragraph read right to left, where a
    // bracket alone takes that direction as it does in the whole line, or
    // back as usual: the direction found from the text's first strong character.
    void setRightToLeft(bool rightToLeft) {
        if (rightToLeft == rightToLeft_) return;
        if (rightToLeft) usualDirection_ = pango_context_get_base_dir(pango_layout_get_context(layout_));
        pango_layout_set_auto_dir(layout_, !rightToLeft);
        pango_context_set_base_dir(pango_layout_get_context(layout_),
                                   rightToLeft ? PANGO_DIRECTION_RTL : usualDirection_);
        pango_layout_context_changed(layout_);
        rightToLeft_ = rightToLeft;
    }

    // Whether the layout's line holds a run read right to left.
    bool hasRightToLeftRun() const {
        PangoLayoutLine* first = pango_layout_get_line_readonly(layout_, 0);
        for (GSList* run = first ? first->runs : nullptr; run; run = run->next)
            if (static_cast<PangoGlyphItem*>(run->data)->item->analysis.level % 2 == 1) return true;
        return false;
    }

    // One font map for the process, kept to the end: the fonts it has opened
    // are reused by every picture.
    static PangoFontMap* fontMap() {
        static PangoFontMap* map = TextMeasurer::newFontMap();
        return map;
    }

    // A rectangle of the current user space in the picture's points.
    Rect inPicture(double x0, double y0, double x1, double y1) const {
        cairo_user_to_device(cr_, &x0, &y0);
        cairo_user_to_device(cr_, &x1, &y1);
        cairo_matrix_transform_point(&toPicture_, &x0, &y0);
        cairo_matrix_transform_point(&toPicture_, &x1, &y1);
        return {std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0), std::abs(y1 - y0)};
    }

    // A rectangle of a layout drawn from (x, y), in the picture's points.
    Rect placed(const PangoRectangle& r, double x, double y) const {
        double x0 = x + r.x / double(PANGO_SCALE), y0 = y + r.y / double(PANGO_SCALE);
        return inPicture(x0, y0, x0 + r.width / double(PANGO_SCALE), y0 + r.height / double(PANGO_SCALE));
    }

    void report(const std::string& line, Rect box, Rect ink, Rect advance,
                std::vector<Renderer::DrawnPiece> pieces) const {
        Renderer::DrawnLine drawn;
        drawn.text = line;
        drawn.box = inPicture(box.minX(), box.minY(), box.maxX(), box.maxY());
        drawn.ink = ink;
        drawn.advance = advance;
        drawn.pieces = std::move(pieces);
        lineObserver()(drawn);
    }

    cairo_t* cr_;
    PangoLayout* layout_ = nullptr;
    cairo_matrix_t toPicture_;
    double pointSize_ = 0;
    bool bold_ = false;
    bool hasFace_ = false;
    bool rightToLeft_ = false;
    PangoDirection usualDirection_ = PANGO_DIRECTION_LTR;
};

// The picture's pixels as a Cairo source; nothing when they did not decode.
void drawImage(cairo_t* cr, const Image& image, Rect dest, double alpha = 1) {
    const auto& pixels = image.pixels();
    int w = image.pixelWidth(), h = image.pixelHeight();
    if (pixels.size() != static_cast<size_t>(w) * static_cast<size_t>(h) || w <= 0 || h <= 0 || dest.isEmpty()) return;
    // Cairo only reads a source surface; the pixels stay the image's.
    auto* data = reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(pixels.data()));
    cairo_surface_t* surface = cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, w, h, w * 4);
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
        cairo_save(cr);
        cairo_translate(cr, dest.x(), dest.y());
        cairo_scale(cr, dest.width() / w, dest.height() / h);
        cairo_set_source_surface(cr, surface, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        cairo_rectangle(cr, 0, 0, w, h);
        cairo_clip(cr);
        cairo_paint_with_alpha(cr, alpha);
        cairo_restore(cr);
    }
    cairo_surface_destroy(surface);
}

// Where an image of `size` lands in `bounds` under a content mode.
Rect placeImage(Size size, Rect bounds, ContentMode mode) {
    double bw = bounds.width(), bh = bounds.height(), iw = size.width, ih = size.height;
    if (iw <= 0 || ih <= 0) return {};
    auto at = [&](double fx, double fy) {
        return Rect{bounds.x() + (bw - iw) * fx, bounds.y() + (bh - ih) * fy, iw, ih};
    };
    switch (mode) {
        case ContentMode::ScaleToFill:
        case ContentMode::Redraw:
            return bounds;
        case ContentMode::ScaleAspectFit:
        case ContentMode::ScaleAspectFill: {
            double s = mode == ContentMode::ScaleAspectFit ? std::min(bw / iw, bh / ih) : std::max(bw / iw, bh / ih);
            return {bounds.x() + (bw - iw * s) / 2, bounds.y() + (bh - ih * s) / 2, iw * s, ih * s};
        }
        case ContentMode::Center:
            return at(0.5, 0.5);
        case ContentMode::Top:
            return at(0.5, 0);
        case ContentMode::Bottom:
            return at(0.5, 1);
        case ContentMode::Left:
            return at(0, 0.5);
        case ContentMode::Right:
            return at(1, 0.5);
        case ContentMode::TopLeft:
            return at(0, 0);
        case ContentMode::TopRight:
            return at(1, 0);
        case ContentMode::BottomLeft:
            return at(0, 1);
        case ContentMode::BottomRight:
            return at(1, 1);
    }
    return bounds;
}

// A dot for each of the text's first `most` code points: secure text as shown.
std::string dots(std::string_view text, size_t most) {
    std::string out;
    for (size_t i = 0, n = 0; i < text.size() && n < most; ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            out += "•";
            ++n;
        }
    return out;
}

// Whether a field's one line, no wider than its box, holds the text's first
// paragraph whole: a line holds at most Font::kMostCharactersInLine
// characters, however narrow, and one cut there does not.
bool holdsParagraph(const TextLine& line, std::string_view shown) {
    const std::string& text = line.text();
    // Fewer bytes than the most characters, fewer characters.
    if (text.size() < Font::kMostCharactersInLine) return true;
    GraphemeBreaks breaks(text);
    size_t characters = 0;
    for (size_t pos = 0; pos < text.size(); pos = breaks.next(pos)) ++characters;
    if (characters < Font::kMostCharactersInLine) return true;
    if (!shown.starts_with(text)) return false;
    const std::string_view rest = shown.substr(text.size());
    return rest.empty() || rest.front() == '\n' || rest.starts_with("\r\n") || rest == "\r";
}

class Painter {
public:
    Painter(cairo_t* cr, Size screen) : cr_(cr), text_(cr), screen_(screen) {}

    void drawTree(const View& view) {
        if (view.isHidden() || view.alpha() < 0.01) return;
        Rect frame = view.frame();
        cairo_save(cr_);
        cairo_translate(cr_, frame.x(), frame.y());
        // A scaled view draws its whole bounds into its smaller (or larger) frame.
        double scale = view.transformScale();
        if (scale != 1) cairo_scale(cr_, scale, scale);
        Rect local{0, 0, scale != 1 ? view.bounds().width() : frame.width(),
                   scale != 1 ? view.bounds().height() : frame.height()};
        bool clips = view.clipsToBounds() || dynamic_cast<const ScrollView*>(&view) != nullptr;
        // Children outside their parent still show unless it clips, so only a
        // clipping view outside the picture is skipped whole.
        if (clips && !intersectsClip(cr_, local)) {
            cairo_restore(cr_);
            return;
        }
        bool group = view.alpha() < 0.999;
        if (group) cairo_push_group(cr_);

        if (auto bg = backgroundOf(view); bg && bg->alpha > 0) fillRect(cr_, local, *bg, view.cornerRadius());
        if (intersectsClip(cr_, local)) drawContent(view, local);

        if (!view.subviews().empty()) {
            cairo_save(cr_);
            if (clips) {
                roundedRect(cr_, local, view.cornerRadius());
                cairo_clip(cr_);
            }
            Rect bounds = view.bounds();
            cairo_translate(cr_, -bounds.x(), -bounds.y());
            for (const auto& child : std::vector(view.subviews())) drawTree(*child);
            cairo_restore(cr_);
        }
        drawCellMarks(view, local);
        if (view.borderWidth() > 0) {
            double bw = view.borderWidth();
            Rect inner{bw / 2, bw / 2, local.width() - bw, local.height() - bw};
            setColor(cr_, view.borderColor());
            cairo_set_line_width(cr_, bw);
            roundedRect(cr_, inner, std::max(0.0, view.cornerRadius() - bw / 2));
            cairo_stroke(cr_);
        }

        if (group) {
            cairo_pop_group_to_source(cr_);
            cairo_paint_with_alpha(cr_, view.alpha());
        }
        cairo_restore(cr_);
    }

    void drawAlert(AlertView& alert) {
        fillRect(cr_, {0, 0, screen_.width, screen_.height}, Color::white(0, 0.4));
        // The driver taps by the same layout.
        AlertLayout layout = AlertLayout::of(alert, screen_);
        Rect box = layout.box;
        fillRect(cr_, box, Color::white(0.97), 7);
        text_.drawLines(layout.titleLines, Color::blackColor(), TextAlignment::Center,
                        layout.titleBox, true);
        text_.drawLines(layout.messageLines, Color::blackColor(), TextAlignment::Center,
                        layout.messageBox, true);
        for (size_t i = 0; i < layout.fields.size(); ++i) {
            auto field = alert.textFieldAtIndex(i);
            if (!field) break;
            Rect r = layout.fields[i];
            fillRect(cr_, r, Color::whiteColor());
            setColor(cr_, Color::white(0.75));
            cairo_set_line_width(cr_, 0.5);
            cairo_rectangle(cr_, r.x(), r.y(), r.width(), r.height());
            cairo_stroke(cr_);
            drawFieldText(*field, r.inset({0, 4, 0, 4}));
        }
        const auto& buttons = alert.buttonTitles();
        for (size_t i = 0; i < buttons.size() && i < layout.buttons.size(); ++i) {
            Rect r = layout.buttons[i];
            hairline(cr_, {box.x(), r.y()}, {box.maxX(), r.y()}, kHairline);
            if (layout.sideBySide && i == 1) hairline(cr_, {r.x(), r.y()}, {r.x(), r.maxY()}, kHairline);
            auto index = static_cast<int64_t>(i);
            bool enabled = index != alert.firstOtherButtonIndex() || alert.isFirstOtherButtonEnabled();
            Font font =
                index == alert.cancelButtonIndex() ? Font::boldSystemFontOfSize(17) : Font::systemFontOfSize(17);
            text_.drawLines(font.layout(buttons[i], r.width() - 12, LineBreakMode::TruncateMiddle, 1),
                            enabled ? kSystemBlue : Color::white(0.6), TextAlignment::Center, r);
        }
    }

    void drawKeyboard() {
        Rect k = Keyboard::frame();
        fillRect(cr_, k, Color::rgb(209, 213, 219));
        const int rowsKeys[] = {10, 9, 7};
        double keyHeight = std::min(42.0, (k.height() - 16) / 4 - 12);
        double pitch = k.width() / 10;
        for (int row = 0; row < 4; ++row) {
            double y = k.y() + 12 + row * (keyHeight + 12);
            if (row < 3) {
                int n = rowsKeys[row];
                double x0 = k.x() + (k.width() - n * pitch) / 2;
                for (int i = 0; i < n; ++i)
                    fillRect(cr_, {x0 + i * pitch + 3, y, pitch - 6, keyHeight}, Color::whiteColor(), 5);
            } else {
                fillRect(cr_, {k.x() + k.width() * 0.25, y, k.width() * 0.5, keyHeight}, Color::whiteColor(), 5);
            }
        }
    }

    void drawStatusBar(StatusBarStyle style) {
        Color ink = style == StatusBarStyle::LightContent ? Color::whiteColor() : Color::blackColor();
        for (int i = 0; i < 5; ++i) {
            setColor(cr_, ink);
            cairo_arc(cr_, 9.5 + i * 6.5, 10, 2.75, 0, 2 * M_PI);
            cairo_fill(cr_);
        }
        Font font = Font::boldSystemFontOfSize(12);
        text_.drawLines(font.layout(clockText()), ink, TextAlignment::Center, {0, 0, screen_.width, 20});
        Rect battery{screen_.width - 31, 6, 22, 9};
        setColor(cr_, ink);
        cairo_set_line_width(cr_, 1);
        roundedRect(cr_, battery.inset({0.5, 0.5, 0.5, 0.5}), 2);
        cairo_stroke(cr_);
        fillRect(cr_, battery.inset({2, 2, 2, 2}), ink, 1);
        fillRect(cr_, {battery.maxX() + 1, 8.5, 1.5, 4}, ink);
        text_.drawLines(Font::systemFontOfSize(12).layout("100%"), ink, TextAlignment::Right,
                        {screen_.width - 120, 0, 120 - 35, 20});
    }

    int unknownGlyphs(const TextLine& line) { return text_.unknownGlyphs(line); }

private:
    // "9:41" in the device's time zone.
    static std::string clockText() {
        UErrorCode status = U_ZERO_ERROR;
        icu::GregorianCalendar calendar(
            icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(Settings::timeZone())), status);
        if (U_FAILURE(status)) return {};
        calendar.setTime(Date::now().timeIntervalSince1970() * 1000.0, status);
        int hour = calendar.get(UCAL_HOUR_OF_DAY, status), minute = calendar.get(UCAL_MINUTE, status);
        if (U_FAILURE(status)) return {};
        char text[16];
        std::snprintf(text, sizeof text, "%d:%02d", hour, minute);
        return text;
    }

    void drawContent(const View& view, Rect local) {
        if (auto* gl = dynamic_cast<const GLView*>(&view)) {
            if (auto frame = gl->snapshot()) drawImage(cr_, *frame, local);
            return;
        }
        if (auto* field = dynamic_cast<const TextField*>(&view)) return drawTextField(*field, local);
        if (auto* button = dynamic_cast<const Button*>(&view)) return drawButton(*button, local);
        if (auto* label = dynamic_cast<const Label*>(&view)) {
            text_.drawLines(label->laidOutLines(), label->textColor(), label->textAlignment(), local);
            return;
        }
        if (auto* imageView = dynamic_cast<const ImageView*>(&view)) {
            if (auto image = imageView->displayedImage())
                drawImage(cr_, *image, placeImage(image->size(), local, imageView->contentMode()));
            return;
        }
        if (auto* textView = dynamic_cast<const TextView*>(&view)) {
            Rect box = local.inset({8, 5, 8, 5});
            // Only the lines whose tops lie in the box are laid out.
            double shows = std::ceil(box.height() / textView->font().lineHeight() - 1e-9);
            if (textView->text().empty() || !(shows >= 1)) return;
            int maxLines = static_cast<int>(std::min(shows, 100000.0));
            text_.drawLines(textView->font().layout(textView->text(), box.width(), LineBreakMode::WordWrap, maxLines),
                            textView->textColor(), textView->textAlignment(), box, true);
            return;
        }
        if (auto* sw = dynamic_cast<const Switch*>(&view)) return drawSwitch(*sw);
        if (auto* pages = dynamic_cast<const PageControl*>(&view)) return drawPageControl(*pages, local);
        if (auto* segments = dynamic_cast<const SegmentedControl*>(&view)) return drawSegments(*segments, local);
        if (auto* spinner = dynamic_cast<const ActivityIndicatorView*>(&view)) return drawSpinner(*spinner, local);
        if (auto* tabs = dynamic_cast<const TabBar*>(&view)) return drawTabBar(*tabs, local);
        if (auto* bar = dynamic_cast<const NavigationBar*>(&view)) return drawNavigationBar(*bar, local);
        if (auto* picker = dynamic_cast<const PickerView*>(&view)) return drawPicker(*picker);
    }

    // The lines above and below the middle band where the chosen row stands;
    // the rows themselves are the picker's subviews.
    void drawPicker(const PickerView& picker) {
        Rect band = picker.selectionBand();
        hairline(cr_, {band.minX(), band.minY()}, {band.maxX(), band.minY()}, kHairline);
        hairline(cr_, {band.minX(), band.maxY()}, {band.maxX(), band.maxY()}, kHairline);
    }

    void drawButton(const Button& button, Rect local) {
        if (auto bg = button.currentBackgroundImage()) drawImage(cr_, *bg, local);
        Rect content = local.inset(button.contentEdgeInsets());
        auto image = button.currentImage();
        Size imageSize = image ? image->size() : Size{};
        imageSize = {std::min(imageSize.width, std::max(0.0, content.width())),
                     std::min(imageSize.height, std::max(0.0, content.height()))};
        auto title = button.currentTitle().value_or("");
        auto label = button.titleLabel();
        const Font& font = label->font();
        double room = std::max(0.0, content.width() - imageSize.width);
        // With no limit on lines, those the content can show (at least one),
        // the last cut as the title's mode says: the title stays in the button.
        int maxLines = label->numberOfLines();
        if (maxLines == 0) maxLines = std::max(1, font.linesFitting(content.height()));
        auto lines = title.empty() ? std::vector<TextLine>{}
                                   : font.layout(title, room + 0.001, label->lineBreakMode(), maxLines);
        double titleWidth = 0;
        for (auto& line : lines) titleWidth = std::max(titleWidth, line.width());
        titleWidth = std::min(titleWidth, room);
        double titleHeight = font.lineHeight() * static_cast<double>(lines.size());
        double x = content.midX() - (imageSize.width + titleWidth) / 2;
        EdgeInsets ii = button.imageEdgeInsets(), ti = button.titleEdgeInsets();
        if (image)
            drawImage(cr_, *image,
                      {x + (ii.left - ii.right) / 2, content.midY() - imageSize.height / 2 + (ii.top - ii.bottom) / 2,
                       imageSize.width, imageSize.height});
        Rect titleBox{x + imageSize.width + (ti.left - ti.right) / 2,
                      content.midY() - titleHeight / 2 + (ti.top - ti.bottom) / 2, titleWidth, titleHeight};
        // The title may overhang its measured box by a hair; the button bounds it.
        titleBox = {titleBox.x() - 2, titleBox.y(), titleBox.width() + 4, titleBox.height()};
        text_.drawLines(lines, button.currentTitleColor(), TextAlignment::Center, titleBox);
    }

    // One line: the whole text where it fits, placed as aligned; a longer
    // one from its start, as far as the box shows it, the character cut at
    // its edge included.
    void drawFieldText(const TextField& field, Rect box) {
        bool empty = field.text().empty();
        std::string secure;
        if (!empty && field.isSecureTextEntry()) secure = dots(field.text(), Font::kMostCharactersInLine);
        std::string_view shown = empty ? field.placeholder() : field.isSecureTextEntry() ? secure : field.text();
        auto lines = field.font().layout(shown, box.width(), LineBreakMode::Clip, 1);
        bool fits =
            !lines.empty() && lines.front().width() <= box.width() + 1e-9 && holdsParagraph(lines.front(), shown);
        text_.drawLines(lines, empty ? kPlaceholderGray : field.textColor(),
                        fits ? field.textAlignment() : TextAlignment::Left, box);
    }

    void drawTextField(const TextField& field, Rect local) {
        Rect box = local;
        switch (field.borderStyle()) {
            case TextBorderStyle::None:
                break;
            case TextBorderStyle::RoundedRect:
                fillRect(cr_, local, Color::whiteColor(), 5);
                setColor(cr_, Color::white(0.8));
                cairo_set_line_width(cr_, 0.5);
                roundedRect(cr_, local.inset({0.25, 0.25, 0.25, 0.25}), 5);
                cairo_stroke(cr_);
                box = local.inset({0, 7, 0, 7});
                break;
            case TextBorderStyle::Line:
            case TextBorderStyle::Bezel:
                setColor(cr_, field.borderStyle() == TextBorderStyle::Line ? Color::blackColor() : Color::white(0.5));
                cairo_set_line_width(cr_, 1);
                cairo_rectangle(cr_, 0.5, 0.5, local.width() - 1, local.height() - 1);
                cairo_stroke(cr_);
                box = local.inset({0, 4, 0, 4});
                break;
        }
        drawFieldText(field, box);
    }

    void drawSwitch(const Switch& sw) {
        Rect pill{0, 0, 51, 31};
        if (sw.isOn()) {
            fillRect(cr_, pill, sw.onTintColor(), 15.5);
        } else {
            fillRect(cr_, pill, Color::whiteColor(), 15.5);
            setColor(cr_, Color::white(0.9));
            cairo_set_line_width(cr_, 1.5);
            roundedRect(cr_, pill.inset({0.75, 0.75, 0.75, 0.75}), 15);
            cairo_stroke(cr_);
        }
        Rect knob{sw.isOn() ? 21.5 : 1.5, 1.5, 28, 28};
        fillRect(cr_, knob, Color::whiteColor(), 14);
        setColor(cr_, Color::white(0, 0.15));
        cairo_set_line_width(cr_, 0.5);
        roundedRect(cr_, knob, 14);
        cairo_stroke(cr_);
    }

    void drawPageControl(const PageControl& pages, Rect local) {
        if (!pages.showsDots()) return;
        int64_t n = pages.numberOfPages();
        double pitch = 16, diameter = 7;
        double x = local.midX() - (static_cast<double>(n) * pitch - (pitch - diameter)) / 2;
        for (int64_t i = 0; i < n; ++i) {
            setColor(cr_,
                     i == pages.currentPage() ? pages.currentPageIndicatorTintColor() : pages.pageIndicatorTintColor());
            cairo_arc(cr_, x + i * pitch + diameter / 2, local.midY(), diameter / 2, 0, 2 * M_PI);
            cairo_fill(cr_);
        }
    }

    void drawSegments(const SegmentedControl& control, Rect local) {
        int64_t n = control.numberOfSegments();
        if (n <= 0) return;
        Color tint = control.tintColor();
        // The chosen segment is filled with the tint and its title cut out of
        // it, in the colour the control stands on.
        Color behind = colourBehind(control);
        double w = local.width() / static_cast<double>(n);
        for (int64_t i = 0; i < n; ++i) {
            Rect r{w * i, 0, w, local.height()};
            bool selected = i == control.selectedSegmentIndex();
            if (selected) {
                cairo_save(cr_);
                roundedRect(cr_, local, 4);
                cairo_clip(cr_);
                fillRect(cr_, r, tint);
                cairo_restore(cr_);
            }
            if (i > 0) hairline(cr_, {r.x(), 0}, {r.x(), r.maxY()}, tint);
            auto title = control.titleForSegmentAtIndex(i);
            text_.drawLines(control.font().layout(title, r.width() - 8, LineBreakMode::TruncateTail, 1),
                            selected ? behind : tint, TextAlignment::Center, r);
        }
        setColor(cr_, tint);
        cairo_set_line_width(cr_, 1);
        roundedRect(cr_, local.inset({0.5, 0.5, 0.5, 0.5}), 4);
        cairo_stroke(cr_);
    }

    void drawSpinner(const ActivityIndicatorView& spinner, Rect local) {
        Color c = spinner.color();
        if (c.alpha <= 0)
            c = spinner.style() == ActivityIndicatorViewStyle::Gray ? Color::grayColor() : Color::whiteColor();
        double radius = std::min(local.width(), local.height()) / 2;
        cairo_set_line_width(cr_, std::max(1.0, radius / 5));
        cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
        for (int i = 0; i < 12; ++i) {
            double angle = i * M_PI / 6;
            setColor(cr_, c, 0.25 + 0.75 * i / 11.0);
            cairo_move_to(cr_, local.midX() + std::cos(angle) * radius * 0.5,
                          local.midY() + std::sin(angle) * radius * 0.5);
            cairo_line_to(cr_, local.midX() + std::cos(angle) * radius * 0.9,
                          local.midY() + std::sin(angle) * radius * 0.9);
            cairo_stroke(cr_);
        }
        cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT);
    }

    void drawTabBar(const TabBar& bar, Rect local) {
        if (!bar.backgroundColor()) fillRect(cr_, local, Color::white(0.97));
        hairline(cr_, {0, 0}, {local.width(), 0}, Color::white(0.7));
        const auto& items = bar.items();
        if (items.empty()) return;
        double w = local.width() / static_cast<double>(items.size());
        Font font = Font::systemFontOfSize(10);
        for (size_t i = 0; i < items.size(); ++i) {
            Rect r{w * i, local.height() - 18, w, 16};
            bool selected = static_cast<int64_t>(i) == bar.selectedIndex();
            text_.drawLines(font.layout(items[i], w - 4, LineBreakMode::TruncateTail, 1),
                            selected ? kSystemBlue : Color::white(0.57), TextAlignment::Center, r);
        }
    }

    void drawNavigationBar(const NavigationBar& bar, Rect local) {
        if (!bar.backgroundColor()) fillRect(cr_, local, Color::white(0.97));
        hairline(cr_, {0, local.height()}, {local.width(), local.height()}, Color::white(0.7));
        Font font = Font::boldSystemFontOfSize(17);
        double h = std::min(local.height(), NavigationBar::kHeight);
        Rect r{60, local.height() - h, std::max(0.0, local.width() - 120), h};
        text_.drawLines(font.layout(bar.title(), r.width(), LineBreakMode::TruncateTail, 1), Color::blackColor(),
                        TextAlignment::Center, r);
    }

    // The first background colour up the tree that shows, else the window's white.
    static Color colourBehind(const View& view) {
        for (auto up = view.superview(); up; up = up->superview())
            if (auto bg = up->backgroundColor(); bg && bg->alpha > 0) return *bg;
        return Color::whiteColor();
    }

    static const TableView* groupedTableOf(const View& view) {
        auto* table = dynamic_cast<const TableView*>(view.superview().get());
        return table && table->style() == TableViewStyle::Grouped ? table : nullptr;
    }

    // A grouped table's rows are white on its grey unless they have a colour of their own.
    static std::optional<Color> backgroundOf(const View& view) {
        auto bg = view.backgroundColor();
        if (!bg && dynamic_cast<const TableViewCell*>(&view) && groupedTableOf(view)) return Color::whiteColor();
        return bg;
    }

    // Over each row of a table, as the phone draws them: the line under it
    // and, for the disclosure accessory, a grey chevron at its right.
    void drawCellMarks(const View& view, Rect local) {
        auto* cell = dynamic_cast<const TableViewCell*>(&view);
        if (!cell) return;
        if (cell->accessoryType() == TableViewCellAccessoryType::DisclosureIndicator && !cell->accessoryView())
            drawChevron(local.width() - TableViewCell::kDisclosureRightMargin - view.bounds().x(), local.midY());
        auto table = std::dynamic_pointer_cast<TableView>(view.superview());
        if (!table || table->separatorStyle() == TableViewCellSeparatorStyle::None) return;
        // The lines lie inside the row, one device pixel thick, so the next row does not cover them.
        double px = 1, unused = 1;
        cairo_device_to_user_distance(cr_, &px, &unused);
        double top = std::abs(px) / 2, bottom = local.height() - top, inset = 15;
        // A grouped section is closed by full-width lines above its first row and under its last.
        if (table->style() == TableViewStyle::Grouped) {
            if (auto path = table->indexPathForCell(*cell)) {
                if (path->row == 0) hairline(cr_, {0, top}, {local.width(), top}, table->separatorColor());
                if (path->row + 1 == table->numberOfRowsInSection(path->section)) inset = 0;
            }
        }
        hairline(cr_, {inset, bottom}, {local.width(), bottom}, table->separatorColor());
    }

    // 8 by 13 points, its point `right` from the left, centred on `midY`.
    void drawChevron(double right, double midY) {
        setColor(cr_, Color::rgb(199, 199, 204));
        cairo_set_line_width(cr_, 2);
        cairo_set_line_join(cr_, CAIRO_LINE_JOIN_MITER);
        cairo_move_to(cr_, right - 7.5, midY - 5.5);
        cairo_line_to(cr_, right - 1.5, midY);
        cairo_line_to(cr_, right - 7.5, midY + 5.5);
        cairo_stroke(cr_);
    }

    cairo_t* cr_;
    TextPainter text_;
    Size screen_;
};

}  // namespace

std::shared_ptr<Image> Renderer::draw(const Window& window, double scale) {
    if (scale <= 0) scale = Screen::main().scale;
    Rect frame = window.frame();
    double pw = std::ceil(frame.width() * scale - 1e-9), ph = std::ceil(frame.height() * scale - 1e-9);
    if (!(pw >= 1 && ph >= 1 && pw <= kMaxSide && ph <= kMaxSide)) return nullptr;
    int w = static_cast<int>(pw), h = static_cast<int>(ph);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    std::shared_ptr<Image> picture;
    if (cairo_status(cr) == CAIRO_STATUS_SUCCESS) {
        cairo_scale(cr, scale, scale);
        // Behind every window the screen is black, as the phone's is.
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
        {
            Painter painter(cr, frame.size);
            bool shows = window.isVisible() && !window.isHidden();
            if (shows) {
                cairo_save(cr);
                cairo_translate(cr, -frame.x(), -frame.y());
                painter.drawTree(window);
                cairo_restore(cr);
            }
            if (auto alert = AlertView::visibleAlert()) painter.drawAlert(*alert);
            if (shows && Keyboard::isVisible()) painter.drawKeyboard();
            auto& app = Application::shared();
            if (shows && !app.isStatusBarHidden()) painter.drawStatusBar(app.statusBarStyle());
        }
        cairo_surface_flush(surface);
        if (cairo_status(cr) == CAIRO_STATUS_SUCCESS && cairo_image_surface_get_stride(surface) == w * 4) {
            const auto* data = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface));
            picture = Image::withPixels(w, h, std::vector<uint32_t>(data, data + static_cast<size_t>(w) * h), scale);
        }
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return picture;
}

bool Renderer::writePNG(const Image& picture, const std::string& path, std::string* error) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    const auto& pixels = picture.pixels();
    int w = picture.pixelWidth(), h = picture.pixelHeight();
    if (w <= 0 || h <= 0 || pixels.size() != static_cast<size_t>(w) * static_cast<size_t>(h))
        return fail("the picture has no pixels");
    auto* data = reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(pixels.data()));
    cairo_surface_t* surface = cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, w, h, w * 4);
    cairo_status_t status = cairo_surface_status(surface);
    if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) return fail("cannot write " + path + ": " + cairo_status_to_string(status));
    return true;
}

void Renderer::setLineObserver(std::function<void(const DrawnLine&)> observer) { lineObserver() = std::move(observer); }

namespace {

// Runs `f` with a painter of a one-pixel picture, for what text would draw.
template <class F>
auto withPainter(F&& f) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(surface);
    decltype(f(std::declval<Painter&>())) result;
    {
        Painter painter(cr, {1, 1});
        result = f(painter);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return result;
}

}  // namespace

int Renderer::missingGlyphs(std::string_view text, const Font& font) {
    return withPainter([&](Painter& painter) {
        int missing = 0;
        for (const auto& line : font.layout(text)) missing += painter.unknownGlyphs(line);
        return missing;
    });
}

}  // namespace platform
