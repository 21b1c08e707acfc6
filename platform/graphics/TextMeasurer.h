#pragma once

#include <cstddef>
#include <string_view>

struct _PangoContext;
struct _PangoFontMap;
struct _PangoLayout;

namespace platform {

// How far one character cluster (a base character and the marks joined to it)
// moves the pen, and where its ink reaches, both from the pen's position
// before it: `inkLeft` is at most 0 and `inkRight` at least `advance`, so a
// glyph whose ink stays inside its advance reads 0 and `advance`.
struct ClusterMetrics {
    double advance = 0;
    double inkLeft = 0;
    double inkRight = 0;
};

// Measures text with the fonts that draw it: Pango's glyphs of the families the
// renderer asks for, regular or bold, at a point size, with Pango's own choice
// of a fallback font for a character the first family lacks. Kerning and
// ligatures are off and glyph positions are not rounded, for measuring and for
// drawing alike, so a line is as wide as the sum of its clusters' advances and
// can be measured a cluster at a time.
//
// Advances are cached per face and size, as lists measure the heights of many
// rows; the cache is locked, so measuring is safe from any thread. Text from
// outside may hold any number of characters never seen before: a face keeps
// at most a fixed number of measured code points and clusters (each
// generation below, twice that in all), dropping the least recently used
// generation, and measures a very long cluster every time instead of keeping it.
class TextMeasurer {
public:
    static constexpr size_t kCodePointsKept = 4096;
    static constexpr size_t kClustersKept = 1024;
    static constexpr size_t kClusterBytesKept = 32 * 1024;
    static constexpr size_t kLongestClusterKept = 64;

    // What a face holds: measured code points (beyond ASCII) and clusters,
    // and the bytes of the clusters' text; and how many clusters it has
    // measured with Pango in all, kept or not.
    struct CacheSize {
        size_t codePoints = 0;
        size_t clusters = 0;
        size_t clusterBytes = 0;
        size_t measured = 0;
    };

    // The font families asked for every text, CJK first; a run of emoji is
    // asked of the colour emoji font (see FontConfig.h).
    static constexpr const char* kFontFamilies = "WenQuanYi Micro Hei,DejaVu Sans,Noto Color Emoji";

    // Clusters of one face, measured while the cache stays locked: look one up
    // per character of a text through one of these instead of one lock each.
    class Face {
    public:
        Face(double pointSize, bool bold);
        ~Face();
        Face(const Face&) = delete;
        Face& operator=(const Face&) = delete;

        // `cluster` is the cluster's UTF-8 text; `first` its first code point.
        ClusterMetrics metrics(std::string_view cluster, char32_t first);
        CacheSize cacheSize() const;

        struct Cache;  // the face's measured clusters

    private:
        Cache* cache_;
    };

    // A new font map on the app's own fonts (FontConfig.h), for measuring and
    // drawing alike; the machine's other fonts are never used.
    static _PangoFontMap* newFontMap();
    // Readies a context for text drawn as it is measured: the same font
    // options (no hinted metrics) and unrounded glyph positions.
    static void prepareContext(_PangoContext* context);
    // Sets a layout's font (the families above at `pointSize`, bold or not) and
    // turns kerning and ligatures off. The layout's context must be prepared.
    static void prepareLayout(_PangoLayout* layout, double pointSize, bool bold);
    // Sets a layout's text; bytes that are not UTF-8 become U+FFFD, and its
    // bidi controls are made those Pango's fribidi reads safely, byte
    // offsets kept (BidiControls.h). Every text reaches Pango through here.
    // A row of more than kLongestMarkRow marks is shaped in parts (below).
    // Call it after prepareLayout, which sets the layout's attributes anew.
    static void setText(_PangoLayout* layout, std::string_view text);

    // Debian 12's HarfBuzz (6.0.0) looks back over every mark before a mark
    // it attaches, and over the default-ignorable characters between them
    // (U+200B, U+200C, variation selectors…), for the base: a text that is
    // one long row of them costs the square of the row (a line of 33 KB took
    // a second to draw). So setText breaks a row of marks (Unicode's Mn, Mc
    // and Me) and default-ignorables longer than this into parts that Pango
    // shapes apart, none longer, split between user-perceived characters
    // (inside one only where that one alone is longer). The layout is
    // otherwise the same: one line, its bidi order, fonts and advances
    // Pango's own; only a mark after a break is not attached to the base
    // before it. Text as people write it never comes near: a letter carries
    // a few marks. A character a line shows is at most Font::
    // kLongestCharacter bytes, two or more a mark, so at most 32 in a row:
    // what Font measures (a character, or a run of at most that many bytes)
    // is never broken, and a line only between its characters.
    static constexpr size_t kLongestMarkRow = 64;

    // The longest row of marks (and default-ignorables among them) setText
    // has handed Pango to shape in one part on this thread, since the thread
    // started or since forgetMarkRows(): what shaping texts has cost.
    static size_t longestMarkRow();
    static void forgetMarkRows();
};

}  // namespace platform
