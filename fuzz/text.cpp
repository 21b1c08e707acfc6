// Text layout of any bytes, as names and messages from a reply reach it. The
// code points read are UTF-8's wherever the bytes are UTF-8 and U+FFFD a byte
// elsewhere; grapheme boundaries read forwards, backwards and from any
// boundary are ICU's reading the whole text at once. The lines of a layout
// are the text as shown (each character longer than Font::kLongestCharacter
// by its bounded prefix), paragraph by paragraph, less only the blanks where
// a line breaks and those that close a paragraph on a line without room for
// them; a line no wider than the width unless it is one character, and of at
// most Font::kMostCharactersInLine characters. A limit on lines keeps the
// same first lines; its last one, when truncated, is the rest of the text
// from where that line starts, cut where the mode cuts, and a clipped single
// line ends with the first piece past the edge (a character, or a run of
// joined letters) or at the most characters. A line measures the sum of the
// pieces it is drawn by. The measured size is the widest line by the number of lines;
// a label showing the lines is drawn, and the painter draws each line laid
// out, in turn, as wide as it was measured, whole or a piece at a time;
// no face keeps more measured clusters than its bound, and no text handed to
// Pango is shaped with a longer row of marks than TextMeasurer's bound.
// Input: five bytes of layout, then the text (at most 4 KB of it):
//   [0] line break mode, LineBreakMode's order, modulo 6
//   [1] line limit, modulo 4
//   [2] [3] width, big-endian, modulo 3991: 1 to 400 points in tenths
//   [4] face: bit 0 bold, the rest modulo 3 a size of 10, 15 or 17

#include <unicode/utf8.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Graphemes.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/testing/IcuGraphemes.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Window.h"

namespace {

using platform::Font;
using platform::GraphemeBreaks;
using platform::Label;
using platform::LineBreakMode;
using platform::Renderer;
using platform::TextLine;
using platform::TextMeasurer;
using platform::Window;

constexpr size_t kLongestText = 4096;
constexpr double kSizes[] = {10, 15, 17};
// Widths summed in another order differ in their last bits only.
constexpr double kTolerance = 1e-6;
// A line drawn is as wide as measured to half a point.
constexpr double kDrawnSlack = 0.5;
constexpr std::string_view kEllipsis = "\xE2\x80\xA6";  // "…"

// Where a line may break, dropped at the break.
bool isBlank(char32_t c) { return c == ' ' || c == '\t' || c == 0x3000 || c == 0x2006; }
bool blankAt(std::string_view s, size_t i) { return isBlank(platform::nextCodePoint(s, i)); }

void checkCodePoints(std::string_view text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    for (size_t i = 0; i < text.size();) {
        const size_t from = i;
        const char32_t c = platform::nextCodePoint(text, i);
        int32_t end = static_cast<int32_t>(from);
        UChar32 icu = 0;
        U8_NEXT(bytes, end, static_cast<int32_t>(text.size()), icu);
        if (icu >= 0)
            FUZZ_CHECK(c == static_cast<char32_t>(icu) && i == static_cast<size_t>(end));
        else
            FUZZ_CHECK(c == 0xFFFD && i == from + 1);
    }
}

void checkGraphemes(std::string_view text) {
    std::vector<size_t> forwards;
    {
        GraphemeBreaks breaks(text);
        for (size_t pos = 0; pos < text.size();) {
            const size_t next = breaks.next(pos);
            FUZZ_CHECK(next > pos && next <= text.size());
            forwards.push_back(pos = next);
        }
    }
    FUZZ_CHECK(platform::testing::icuGraphemeBoundaries(text) == forwards);
    std::vector<size_t> backwards;
    {
        GraphemeBreaks breaks(text);
        for (size_t pos = text.size(); pos > 0;) {
            const size_t previous = breaks.previous(pos);
            FUZZ_CHECK(previous < pos);
            backwards.push_back(pos);
            pos = previous;
        }
    }
    std::reverse(backwards.begin(), backwards.end());
    FUZZ_CHECK(backwards == forwards);
    // One reader asked around each boundary, last first, both ways.
    GraphemeBreaks breaks(text);
    for (size_t k = forwards.size(); k-- > 0;) {
        const size_t before = k > 0 ? forwards[k - 1] : 0;
        FUZZ_CHECK(breaks.next(before) == forwards[k]);
        FUZZ_CHECK(breaks.previous(forwards[k]) == before);
    }
}

// A paragraph as lines show it: each character longer than the longest
// shown by its bounded prefix, or U+FFFD where it has none.
std::string shownForm(std::string_view p) {
    const auto bounds = platform::testing::icuGraphemeBoundaries(p);
    FUZZ_CHECK(bounds.has_value());
    std::string out;
    size_t begin = 0;
    for (size_t end : *bounds) {
        const std::string_view c = p.substr(begin, end - begin);
        const size_t keep = GraphemeBreaks::boundedPrefix(c, Font::kLongestCharacter);
        FUZZ_CHECK(keep <= Font::kLongestCharacter || keep == c.size());
        FUZZ_CHECK(c.size() > Font::kLongestCharacter || keep == c.size());
        out += keep > 0 ? c.substr(0, keep) : std::string_view("\xEF\xBF\xBD");
        begin = end;
    }
    return out;
}

// The text's paragraphs, as the layout reads them: split at "\n", each
// without a "\r" that ends it, in their shown form.
std::vector<std::string> paragraphsOf(std::string_view text) {
    std::vector<std::string> out;
    for (size_t start = 0;;) {
        const size_t nl = text.find('\n', start);
        std::string_view p = text.substr(start, nl == std::string_view::npos ? nl : nl - start);
        if (!p.empty() && p.back() == '\r') p.remove_suffix(1);
        out.push_back(shownForm(p));
        if (nl == std::string_view::npos) return out;
        start = nl + 1;
    }
}

size_t charactersIn(std::string_view s) {
    GraphemeBreaks breaks(s);
    size_t n = 0;
    for (size_t pos = 0; pos < s.size(); pos = breaks.next(pos)) ++n;
    return n;
}

// Where the blanks from `offset` end.
size_t pastBlanks(std::string_view p, size_t offset) {
    GraphemeBreaks breaks(p);
    while (offset < p.size() && blankAt(p, offset)) offset = breaks.next(offset);
    return offset;
}

struct Source {
    size_t paragraph = 0, offset = 0;
};

// Blanks that close a paragraph stay on its last line when the line has room
// for them: they are dropped only when the line with them would be wider than
// the width or hold more than the most characters.
void checkClosingBlanks(const Font& font, std::string_view line, std::string_view dropped, double width) {
    if (dropped.empty()) return;
    const std::string whole = std::string(line) + std::string(dropped);
    FUZZ_CHECK(font.widthOf(whole) > width - kTolerance || charactersIn(whole) > Font::kMostCharactersInLine);
}

// Lines without a limit: the paragraphs in turn, each line where the last
// one ended past the blanks there. Gives where each line starts.
std::vector<Source> checkUnbounded(const Font& font, const std::vector<std::string>& paragraphs,
                                   const std::vector<std::string>& lines, double width) {
    std::vector<Source> sources;
    size_t k = 0, offset = 0;
    bool started = false;           // the paragraph has given a line
    std::string_view previousLine;  // the last line given
    for (const std::string& line : lines) {
        FUZZ_CHECK(line.find('\n') == std::string::npos);
        if (started) {
            const size_t end = offset;
            offset = pastBlanks(paragraphs[k], offset);
            if (offset == paragraphs[k].size()) {
                checkClosingBlanks(font, previousLine, std::string_view(paragraphs[k]).substr(end), width);
                ++k;
                offset = 0;
                started = false;
                FUZZ_CHECK(k < paragraphs.size());
            }
        }
        const std::string_view p = paragraphs[k];
        FUZZ_CHECK(!line.empty() || p.empty());
        FUZZ_CHECK(charactersIn(line) <= Font::kMostCharactersInLine);
        FUZZ_CHECK(p.substr(offset, line.size()) == line);
        sources.push_back({k, offset});
        offset += line.size();
        started = true;
        previousLine = line;

        // Without the blanks that close it, wider than the width only when one character.
        GraphemeBreaks breaks(line);
        size_t end = line.size();
        for (size_t last; end > 0 && blankAt(line, last = breaks.previous(end));) end = last;
        if (end > 0 && breaks.next(0) < end)
            FUZZ_CHECK(font.widthOf(std::string_view(line).substr(0, end)) <= width + kTolerance);
    }
    FUZZ_CHECK(k + 1 == paragraphs.size() && pastBlanks(paragraphs[k], offset) == paragraphs[k].size());
    checkClosingBlanks(font, previousLine, std::string_view(paragraphs[k]).substr(offset), width);
    return sources;
}

// A truncated last line: the rest of its paragraph, whole when it is the
// last paragraph and fits, else cut to fit with one "…" where the mode puts
// it (measured whole: the "…" may join a mark after it or a prepended
// character before it).
void checkTruncated(const Font& font, std::string_view line, std::string_view rest, bool lastParagraph,
                    LineBreakMode mode, double width) {
    const bool fits = font.widthOf(rest) <= width - kTolerance && charactersIn(rest) <= Font::kMostCharactersInLine;
    if (lastParagraph && fits) {
        FUZZ_CHECK(line == rest);
        return;
    }
    size_t cutAt = std::string_view::npos;
    for (size_t at = line.find(kEllipsis); at != std::string_view::npos && cutAt == std::string_view::npos;
         at = line.find(kEllipsis, at + 1)) {
        const std::string_view front = line.substr(0, at), back = line.substr(at + kEllipsis.size());
        if (front.size() + back.size() <= rest.size() && rest.starts_with(front) && rest.ends_with(back) &&
            (mode != LineBreakMode::TruncateTail || back.empty()) &&
            (mode != LineBreakMode::TruncateHead || front.empty()))
            cutAt = at;
    }
    if (cutAt == std::string_view::npos) {
        FUZZ_CHECK(lastParagraph && line == rest);
        return;
    }
    FUZZ_CHECK(line == kEllipsis || font.widthOf(line) <= width + kTolerance);
    FUZZ_CHECK(charactersIn(line) <= Font::kMostCharactersInLine + 1);
}

// One clipped line: the first paragraph up to and with the first piece it
// is measured by (a character, or a run of joined letters) that reaches past
// the edge.
void checkClipped(const Font& font, const TextLine& laid, std::string_view paragraph, double width) {
    const std::string_view line = laid.text();
    FUZZ_CHECK(paragraph.starts_with(line));
    if (line.empty()) {
        FUZZ_CHECK(paragraph.empty());
        return;
    }
    const auto pieces = platform::piecesOf(laid);
    FUZZ_CHECK(!pieces.empty() && pieces.back().end == line.size());
    FUZZ_CHECK(font.widthOf(line.substr(0, pieces.back().begin)) <= width + kTolerance);
    FUZZ_CHECK(line.size() == paragraph.size() || font.widthOf(line) > width - kTolerance ||
               charactersIn(line) == Font::kMostCharactersInLine);
}

// The lines drawn: a label of the text, as wide as the layout and a line
// taller than its lines (with no limit it lays out as many as its box
// shows, one more than the text has), on a window drawn by the renderer.
// The painter reports each line laid out, in turn (an empty one draws
// nothing), its pen's advance the line's measure whatever Pango makes of its
// characters' neighbours, its pieces the line's characters, side by side.
void checkDrawn(const Font& font, std::string_view text, double width, LineBreakMode mode, int maxLines,
                const std::vector<TextLine>& laid) {
    const double height = static_cast<double>(laid.size() + 1) * font.lineHeight();
    auto window = Window::create({0, 0, width, height});
    auto label = Label::create({0, 0, width, height});
    label->setFont(font);
    label->setText(std::string(text));
    label->setNumberOfLines(maxLines);
    label->setLineBreakMode(mode);
    window->addSubview(label);
    window->makeKeyAndVisible();
    platform::Application::shared().setStatusBarHidden(true);
    FUZZ_CHECK(platform::textsOf(label->laidOutLines()) == platform::textsOf(laid));

    std::vector<Renderer::DrawnLine> drawn;
    Renderer::setLineObserver([&](const Renderer::DrawnLine& line) { drawn.push_back(line); });
    // A small picture: what the painter lays out is in points, whatever the scale.
    const bool pictured = Renderer::draw(*window, std::min(0.25, 16000 / height)) != nullptr;
    Renderer::setLineObserver(nullptr);
    FUZZ_CHECK(pictured);

    size_t k = 0;
    for (const TextLine& line : laid) {
        if (line.text().empty()) continue;
        FUZZ_CHECK(k < drawn.size());
        const Renderer::DrawnLine& d = drawn[k++];
        FUZZ_CHECK(d.text == line.text());
        FUZZ_CHECK(std::abs(d.advance.width() - line.advance()) <= kDrawnSlack);
        FUZZ_CHECK(!d.pieces.empty());
        size_t bytes = 0;
        double pen = d.pieces.front().advance.minX();
        for (const Renderer::DrawnPiece& piece : d.pieces) {
            FUZZ_CHECK(!piece.text.empty());
            FUZZ_CHECK(std::abs(piece.advance.minX() - pen) <= kTolerance);
            pen = piece.advance.maxX();
            bytes += piece.text.size();
        }
        FUZZ_CHECK(bytes == line.text().size());
        FUZZ_CHECK(d.pieces.size() > 1 || d.pieces.front().text == line.text());
    }
    FUZZ_CHECK(k == drawn.size());
}

void checkLayout(const Font& font, std::string_view text, double width, LineBreakMode mode, int maxLines) {
    const auto all = font.lines(text, width, mode, 0);
    const auto lines = maxLines > 0 ? font.lines(text, width, mode, maxLines) : all;
    const platform::Size size = font.measure(text, width, mode, maxLines);
    if (text.empty()) {
        FUZZ_CHECK(all.empty() && lines.empty() && size.width == 0 && size.height == 0);
        return;
    }
    const auto paragraphs = paragraphsOf(text);
    const auto sources = checkUnbounded(font, paragraphs, all, width);

    if (maxLines > 0) {
        const size_t limit = static_cast<size_t>(maxLines);
        FUZZ_CHECK(!lines.empty() && lines.size() <= limit);
        const bool truncating = mode == LineBreakMode::TruncateTail || mode == LineBreakMode::TruncateHead ||
                                mode == LineBreakMode::TruncateMiddle;
        if (mode == LineBreakMode::Clip && limit == 1) {
            FUZZ_CHECK(lines.size() == 1);
            checkClipped(font, font.layout(text, width, mode, 1).at(0), paragraphs[0], width);
        } else if (truncating && all.size() >= limit) {
            FUZZ_CHECK(lines.size() == limit);
            FUZZ_CHECK(std::equal(lines.begin(), lines.end() - 1, all.begin()));
            const Source from = sources[limit - 1];
            checkTruncated(font, lines.back(), paragraphs[from.paragraph].substr(from.offset),
                           from.paragraph + 1 == paragraphs.size(), mode, width);
        } else {
            FUZZ_CHECK(lines.size() == std::min(limit, all.size()));
            FUZZ_CHECK(std::equal(lines.begin(), lines.end(), all.begin()));
        }
    }

    FUZZ_CHECK(size.height == static_cast<double>(lines.size()) * font.lineHeight());
    double widest = 0;
    for (const auto& line : lines) widest = std::max(widest, font.widthOf(line));
    FUZZ_CHECK(std::abs(size.width - widest) <= kTolerance);

    const auto laid = font.layout(text, width, mode, maxLines);
    FUZZ_CHECK(platform::textsOf(laid) == lines);
    // A line's measure is the sum of the pieces it is drawn by, side by side
    // over its text.
    for (const TextLine& line : laid) {
        double sum = 0;
        size_t end = 0;
        const auto pieces = platform::piecesOf(line);
        for (const auto& piece : pieces) {
            FUZZ_CHECK(piece.begin == end && piece.end > piece.begin);
            end = piece.end;
            sum += piece.advance;
        }
        FUZZ_CHECK(end == line.text().size());
        FUZZ_CHECK(std::abs(sum - line.advance()) <= kTolerance * static_cast<double>(1 + pieces.size()));
    }
    checkDrawn(font, text, width, mode, maxLines, laid);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5) return 0;
    const auto mode = static_cast<LineBreakMode>(data[0] % 6);
    const int maxLines = data[1] % 4;
    const double width = 1 + ((data[2] << 8 | data[3]) % 3991) / 10.0;
    const bool bold = data[4] & 1;
    const double pointSize = kSizes[(data[4] >> 1) % 3];
    const std::string_view text(reinterpret_cast<const char*>(data + 5), std::min(size - 5, kLongestText));

    checkCodePoints(text);
    checkGraphemes(text);
    TextMeasurer::forgetMarkRows();
    const Font font = bold ? Font::boldSystemFontOfSize(pointSize) : Font::systemFontOfSize(pointSize);
    checkLayout(font, text, width, mode, maxLines);

    const TextMeasurer::CacheSize cache = TextMeasurer::Face(pointSize, bold).cacheSize();
    FUZZ_CHECK(cache.codePoints <= 2 * TextMeasurer::kCodePointsKept);
    FUZZ_CHECK(cache.clusters <= 2 * TextMeasurer::kClustersKept);
    FUZZ_CHECK(cache.clusterBytes <= 2 * TextMeasurer::kClusterBytesKept);
    FUZZ_CHECK(TextMeasurer::longestMarkRow() <= TextMeasurer::kLongestMarkRow);
    return 0;
}
