#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/TextMeasurer.h"

namespace platform {

class Window;

// The phone's display: draws what a window shows into a picture with Cairo,
// text through Pango in the app's own fonts. Drawn in order: the window's visible view
// tree (backgrounds, images in their content modes, texts, borders, clipping),
// the visible alert, the keyboard, the status bar. A GL view shows its
// context's last rendered frame. Drawing only reads the
// tree; it never lays out or changes a view. A view that cannot be drawn (an
// image that did not decode) is drawn as an empty one: its background only.
//
// Text is drawn only as lines Font laid out within a width and a line limit
// (TextLine: the same lines layout measures, with the same glyphs), each
// placed by its measure and drawn as wide as it was measured, and clipped to
// its view, as the phone cuts text that does not fit: no control hands Pango
// more text than it shows.
// Main thread only, like the views it reads.
class Renderer {
public:
    // The font families asked for every text, CJK first.
    static constexpr const char* kFontFamilies = TextMeasurer::kFontFamilies;

    // The window at `scale` pixels per point (0: the screen profile's scale).
    // nullptr when the picture cannot be made (an empty or absurdly large window).
    static std::shared_ptr<Image> draw(const Window& window, double scale = 0);

    // Writes a picture as PNG; false with the reason in `error` when it cannot.
    static bool writePNG(const Image& picture, const std::string& path, std::string* error = nullptr);

    // How many characters of the text the app's fonts have no glyph for
    // (drawn as boxes).
    static int missingGlyphs(std::string_view text, const Font& font = Font());

    // One line of text as drawn, in points of the picture: the box it was
    // laid out in (and clipped to), where its glyphs' ink lies, and the span
    // its glyphs' advances take (from the pen's start to its end). A line is
    // drawn whole, one piece, or a piece at a time (a character, or a run of
    // letters that join): the pieces as drawn, left to right, each with the
    // span its advance takes.
    struct DrawnPiece {
        std::string text;
        Rect advance;
    };
    struct DrawnLine {
        std::string text;
        Rect box;
        Rect ink;
        Rect advance;
        std::vector<DrawnPiece> pieces;
    };
    // Told of every line drawn from now on (nothing: no longer told). For
    // tests that check text is drawn whole.
    static void setLineObserver(std::function<void(const DrawnLine&)> observer);
};

}  // namespace platform
