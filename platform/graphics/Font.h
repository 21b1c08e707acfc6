#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/Geometry.h"

namespace platform {

enum class LineBreakMode {
    WordWrap,        // break between words; a word longer than a line breaks between characters
    CharWrap,        // break between any two characters
    Clip,            // one line per paragraph, cut at the edge
    TruncateHead,    // the last line ends in "…" at its start
    TruncateTail,    // the last line ends in "…"
    TruncateMiddle,  // the last line has "…" in its middle
};

class Font;
struct TextPiece;

// One line of text as Font laid it out within a width and a line limit: the
// characters it shows (each longer than Font::kLongestCharacter by its
// bounded prefix, at most Font::kMostCharactersInLine of them) and their
// measure in the face it was laid out in. Only Font makes one, so whatever
// draws text draws what a bounded layout gave, as wide as it was measured.
class TextLine {
public:
    const std::string& text() const { return text_; }
    // The pen's advance over the line; its width with the glyphs' ink; how
    // far the ink reaches left of the pen's start (the pen starts that far
    // into the line's box).
    double advance() const { return advance_; }
    double width() const { return width_; }
    double lead() const { return lead_; }
    // The face it was measured in.
    double pointSize() const { return pointSize_; }
    bool isBold() const { return bold_; }
    double lineHeight() const { return pointSize_ * 1.2; }

private:
    friend class Font;
    friend std::vector<TextPiece> piecesOf(const TextLine& line);
    TextLine(std::string text, double advance, double width, double lead, double pointSize, bool bold,
             std::vector<size_t> runBreaks)
        : text_(std::move(text)),
          advance_(advance),
          width_(width),
          lead_(lead),
          pointSize_(pointSize),
          bold_(bold),
          runBreaks_(std::move(runBreaks)) {}

    std::string text_;
    double advance_ = 0, width_ = 0, lead_ = 0;
    double pointSize_ = 0;
    bool bold_ = false;
    // Where the text's runs of letters that join were broken for the bytes
    // they read (a run of long characters each shown by a prefix), though the
    // letters shown would join: the line's pieces break there too. Empty for
    // any text without such characters.
    std::vector<size_t> runBreaks_;
};

// The blanks a line may break at, dropped where it breaks: space, tab,
// ideographic space and six-per-em space.
bool isBlankCodePoint(char32_t c);

// The texts of laid-out lines.
std::vector<std::string> textsOf(const std::vector<TextLine>& lines);

// A laid-out line as it was measured, a piece at a time in the order of its
// text: a character, or a run of characters that join, shaped as one piece;
// its bytes and the pen's advance over it, as the piece measures alone.
struct TextPiece {
    size_t begin = 0, end = 0;
    double advance = 0;
};
std::vector<TextPiece> piecesOf(const TextLine& line);

// A font by name and point size. Text is measured with the glyphs that draw it
// (see TextMeasurer): whatever the name, the app's own fonts at the point
// size, regular or bold, the CJK one first, falling back as drawing does.
// Text is read as user-perceived characters (see Graphemes.h): lines break
// between words, and before and after each East Asian wide character or
// emoji, never inside a character. Characters that join their neighbours
// (Arabic, Syriac, N'Ko, Mongolian…) are measured a run at a time, shaped as
// the run is drawn, and a run cut by a line's edge or "…" as it stands cut. A layout with a limit on lines reads and
// measures only as far as its last line shows. A line is 1.2 em high.
//
// What any text costs is bounded by what it shows: a character of more than
// kLongestCharacter bytes (a letter under a million marks, a chain of joined
// emoji) is measured and drawn as a prefix of it (GraphemeBreaks::
// boundedPrefix, U+FFFD when none is safe), the same in the lines laid out as
// in their measure; and a line holds at most kMostCharactersInLine
// characters, however narrow, so a run of zero-width characters or blanks is
// never handed on whole. Blanks where a line breaks are skipped unread. A row
// of marks across a line's characters is shaped in bounded parts
// (TextMeasurer::kLongestMarkRow).
class Font {
public:
    static constexpr const char* kSystemFontName = "System";
    static constexpr double kSystemFontSize = 17;
    static constexpr size_t kLongestCharacter = 64;
    static constexpr size_t kMostCharactersInLine = 1024;

    Font() = default;
    Font(std::string name, double pointSize, bool bold = false)
        : name_(std::move(name)), pointSize_(pointSize), bold_(bold) {}

    static Font systemFontOfSize(double size) { return {kSystemFontName, size, false}; }
    static Font boldSystemFontOfSize(double size) { return {kSystemFontName, size, true}; }
    static Font fontWithName(std::string name, double size);

    const std::string& name() const { return name_; }
    double pointSize() const { return pointSize_; }
    bool isBold() const { return bold_; }
    double lineHeight() const { return pointSize_ * 1.2; }
    // How many whole lines fit in `height` (one that fits exactly counts), at
    // most 100,000: the limit that keeps a layout to what a box can show.
    int linesFitting(double height) const;

    // Width of one code point, and of a line of text without wrapping.
    double advance(char32_t c) const;
    double widthOf(std::string_view text) const;
    // A line's width, ink included (a glyph may reach past its advance or
    // before the pen's start), and how far its ink reaches left of the pen's
    // start: the pen starts that far into the line's box.
    struct LineExtent {
        double width = 0;
        double lead = 0;
    };
    LineExtent extentOf(std::string_view line) const;

    // Lays the text out in lines no wider than maxWidth ("\n" always breaks).
    // maxLines 0 means any number of lines; when lines are cut off, the last
    // kept line is truncated as the mode says.
    std::vector<TextLine> layout(std::string_view text, double maxWidth = kUnbounded,
                                 LineBreakMode mode = LineBreakMode::WordWrap, int maxLines = 0) const;
    // The lines' texts alone.
    std::vector<std::string> lines(std::string_view text, double maxWidth = kUnbounded,
                                   LineBreakMode mode = LineBreakMode::WordWrap, int maxLines = 0) const;
    // The size the laid-out text takes: the widest line by the number of lines.
    // Empty text is 0 by 0.
    Size measure(std::string_view text, double maxWidth = kUnbounded, LineBreakMode mode = LineBreakMode::WordWrap,
                 int maxLines = 0) const;

    // How many code points the layouts made on this thread have read, all
    // told: what laying text out has cost.
    static size_t codePointsRead();

    // "System 17", "System-Bold 15", "Helvetica 14": for the screen print.
    std::string describe() const;
    bool operator==(const Font&) const = default;

    static constexpr double kUnbounded = std::numeric_limits<double>::infinity();

private:
    std::string name_ = kSystemFontName;
    double pointSize_ = kSystemFontSize;
    bool bold_ = false;
};

}  // namespace platform
