#include "platform/graphics/Font.h"

#include <algorithm>

#include "platform/core/Foundation.h"
#include "platform/graphics/TextMeasurer.h"

namespace platform {

namespace {

constexpr double kEpsilon = 1e-9;
constexpr std::string_view kEllipsis = "\xE2\x80\xA6";  // "…"

// Where a run of clusters reaches: its pen advance and its ink, from the pen's
// start (left at most 0, right at least the advance). Runs join end to end.
struct Extent {
    double advance = 0, left = 0, right = 0;
    double width() const { return right - left; }
    void add(const ClusterMetrics& m) {
        left = std::min(left, advance + m.inkLeft);
        right = std::max(right, advance + m.inkRight);
        advance += m.advance;
    }
    Extent then(const Extent& next) const {
        return {advance + next.advance, std::min(left, advance + next.left), std::max(right, advance + next.right)};
    }
};

// One user-perceived character: a base code point and the marks joined to it.
struct Cluster {
    std::string text;
    ClusterMetrics metrics;
    bool space = false;  // a place where a line may break, dropped at the break
    bool wide = false;   // CJK and the like: a line may break before and after it
};

char32_t nextCodePoint(std::string_view s, size_t& i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char b = byte(i++);
    if (b < 0x80) return b;
    int extra = (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : 0;
    if (extra == 0 || i + static_cast<size_t>(extra) > s.size()) return 0xFFFD;
    char32_t c = b & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        if ((byte(i) & 0xC0) != 0x80) return 0xFFFD;
        c = (c << 6) | (byte(i++) & 0x3F);
    }
    return c;
}

bool isZeroWidth(char32_t c) {
    return (c >= 0x300 && c <= 0x36F) || (c >= 0xFE00 && c <= 0xFE0F) || c == 0x200B || c == 0x200C || c == 0x200D ||
           (c >= 0x1F3FB && c <= 0x1F3FF) || (c >= 0xE0020 && c <= 0xE007F) || c == 0x20E3;
}

// East Asian wide and full-width characters, and emoji: a line may break
// before and after each.
bool isWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x2600 && c <= 0x27BF) || (c >= 0x1F000 && c <= 0x1FAFF) ||
           (c >= 0x20000 && c <= 0x3FFFD);
}

size_t utf8Size(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

size_t encodeUtf8(char32_t c, char* out) {
    size_t n = utf8Size(c);
    if (n == 1) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    static constexpr unsigned char kLead[] = {0, 0, 0xC0, 0xE0, 0xF0};
    for (size_t k = n - 1; k > 0; --k, c >>= 6) out[k] = static_cast<char>(0x80 | (c & 0x3F));
    out[0] = static_cast<char>(kLead[n] | c);
    return n;
}

bool isBlankCodePoint(char32_t c) { return c == ' ' || c == '\t' || c == 0x3000 || c == 0x2006; }

// Splits one paragraph (no "\n") into clusters, measured in the face.
std::vector<Cluster> clustersOf(std::string_view text, TextMeasurer::Face& face) {
    std::vector<Cluster> out;
    bool joinNext = false;
    char32_t first = 0;   // of the last cluster
    bool joined = false;  // marks were joined to the last cluster: it is measured whole
    auto measureJoined = [&] {
        if (joined) out.back().metrics = face.metrics(out.back().text, first);
        joined = false;
    };
    for (size_t i = 0; i < text.size();) {
        size_t start = i;
        char32_t c = nextCodePoint(text, i);
        std::string_view piece = text.substr(start, i - start);
        if (!out.empty() && (joinNext || isZeroWidth(c))) {
            out.back().text += piece;
            joinNext = c == 0x200D;
            joined = true;
            continue;
        }
        measureJoined();
        joinNext = false;
        first = c;
        Cluster cl;
        cl.text = std::string(piece);
        cl.metrics = face.metrics(piece, c);
        cl.space = isBlankCodePoint(c);
        cl.wide = isWide(c) && !cl.space;
        out.push_back(std::move(cl));
    }
    if (!out.empty()) measureJoined();
    return out;
}

Extent extentOfRun(const std::vector<Cluster>& clusters, size_t from, size_t to) {
    Extent e;
    for (size_t k = from; k < to; ++k) e.add(clusters[k].metrics);
    return e;
}

struct Line {
    std::string text;
    Extent extent;
    void add(const Cluster& c) {
        text += c.text;
        extent.add(c.metrics);
    }
    void add(const Line& l) {
        text += l.text;
        extent = extent.then(l.extent);
    }
};

// Greedy filling of one paragraph. Blanks at a break are dropped; blanks that
// open the paragraph are kept.
void wrapParagraph(const std::vector<Cluster>& clusters, double maxWidth, bool byWords, std::vector<Line>& out) {
    size_t firstOut = out.size();
    Line line;
    Line blanks;  // blanks waiting for the next word on this line
    auto flush = [&] {
        out.push_back(line);
        line = {};
        blanks = {};
    };
    size_t i = 0;
    while (i < clusters.size()) {
        // The next unit: a run of blanks, a word, or one wide character.
        size_t j = i + 1;
        if (byWords && !clusters[i].wide) {
            bool space = clusters[i].space;
            while (j < clusters.size() && clusters[j].space == space && !clusters[j].wide) ++j;
        }
        if (clusters[i].space) {
            bool opening = out.size() == firstOut && line.text.empty();
            for (size_t k = i; k < j; ++k) (opening ? line : blanks).add(clusters[k]);
            i = j;
            continue;
        }
        Extent unit = extentOfRun(clusters, i, j);
        if (line.extent.then(blanks.extent).then(unit).width() <= maxWidth + kEpsilon) {
            line.add(blanks);
            blanks = {};
            for (size_t k = i; k < j; ++k) line.add(clusters[k]);
            i = j;
            continue;
        }
        if (!line.text.empty()) {
            flush();
            continue;
        }
        // A unit wider than a whole line: break it between characters.
        blanks = {};
        for (size_t k = i; k < j; ++k) {
            Extent with = line.extent;
            with.add(clusters[k].metrics);
            if (!line.text.empty() && with.width() > maxWidth + kEpsilon) flush();
            line.add(clusters[k]);
        }
        i = j;
    }
    line.add(blanks);
    out.push_back(line);
}

// The clusters cut to fit maxWidth with "…" where the mode puts it.
Line truncate(const std::vector<Cluster>& clusters, double maxWidth, LineBreakMode mode, TextMeasurer::Face& face) {
    Extent ellipsis;
    ellipsis.add(face.metrics(kEllipsis, U'\u2026'));
    // Keep as many characters as fit beside the ellipsis, taken from the end the mode keeps.
    size_t head = 0, tail = clusters.size();
    Extent front, back;
    const bool fromFront = mode != LineBreakMode::TruncateHead;
    while (head < tail) {
        bool takeFront = mode == LineBreakMode::TruncateMiddle ? head <= clusters.size() - tail : fromFront;
        const Cluster& c = takeFront ? clusters[head] : clusters[tail - 1];
        Extent one;
        one.add(c.metrics);
        Extent nextFront = takeFront ? front.then(one) : front;
        Extent nextBack = takeFront ? back : one.then(back);
        if (nextFront.then(ellipsis).then(nextBack).width() > maxWidth + kEpsilon) break;
        front = nextFront;
        back = nextBack;
        if (takeFront)
            ++head;
        else
            --tail;
    }
    Line out;
    for (size_t k = 0; k < head; ++k) out.text += clusters[k].text;
    out.text += kEllipsis;
    for (size_t k = tail; k < clusters.size(); ++k) out.text += clusters[k].text;
    out.extent = front.then(ellipsis).then(back);
    return out;
}

// Lays the text out as Font::lines says, each line with its extent.
std::vector<Line> layOut(std::string_view text, const Font& font, double maxWidth, LineBreakMode mode, int maxLines) {
    if (text.empty()) return {};
    TextMeasurer::Face face(font.pointSize(), font.isBold());
    std::vector<Line> laid;
    bool byWords = mode != LineBreakMode::CharWrap;
    bool wraps = mode == LineBreakMode::WordWrap || mode == LineBreakMode::CharWrap || maxLines != 1;
    std::vector<std::vector<Cluster>> paragraphs;
    size_t start = 0;
    while (true) {
        size_t nl = text.find('\n', start);
        std::string_view para = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        if (!para.empty() && para.back() == '\r') para.remove_suffix(1);
        paragraphs.push_back(clustersOf(para, face));
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    // Paragraph by paragraph; a truncated last line takes the rest of its paragraph.
    std::vector<Line> out;
    for (size_t p = 0; p < paragraphs.size(); ++p) {
        laid.clear();
        wrapParagraph(paragraphs[p], wraps ? maxWidth : Font::kUnbounded, byWords, laid);
        for (size_t l = 0; l < laid.size(); ++l) {
            bool lastAllowed = maxLines > 0 && static_cast<int>(out.size()) + 1 == maxLines;
            bool more = l + 1 < laid.size() || p + 1 < paragraphs.size();
            bool tooWide = laid[l].extent.width() > maxWidth + kEpsilon;
            if (lastAllowed && (more || tooWide)) {
                bool truncating = mode == LineBreakMode::TruncateTail || mode == LineBreakMode::TruncateHead ||
                                  mode == LineBreakMode::TruncateMiddle;
                if (truncating) {
                    // The rest of this paragraph, from this line on, shares the last line.
                    std::string rest;
                    for (size_t k = l; k < laid.size(); ++k) rest += (k > l ? " " : "") + laid[k].text;
                    auto cl = clustersOf(rest, face);
                    Extent restExtent = extentOfRun(cl, 0, cl.size());
                    if (restExtent.width() <= maxWidth + kEpsilon && !more)
                        out.push_back({std::move(rest), restExtent});
                    else
                        out.push_back(truncate(cl, maxWidth, mode, face));
                } else {
                    out.push_back(std::move(laid[l]));
                }
                return out;
            }
            out.push_back(std::move(laid[l]));
        }
    }
    return out;
}

}  // namespace

Font Font::fontWithName(std::string name, double size) {
    bool bold = name.find("Bold") != std::string::npos;
    return {std::move(name), size, bold};
}

double Font::advance(char32_t c) const {
    if (c == '\n' || c == '\r') return 0;
    char utf8[4];
    size_t n = encodeUtf8(c, utf8);
    TextMeasurer::Face face(pointSize_, bold_);
    return face.metrics({utf8, n}, c).advance;
}

double Font::widthOf(std::string_view text) const { return extentOf(text).width; }

Font::LineExtent Font::extentOf(std::string_view line) const {
    if (line.empty()) return {};
    TextMeasurer::Face face(pointSize_, bold_);
    auto clusters = clustersOf(line, face);
    Extent e = extentOfRun(clusters, 0, clusters.size());
    return {e.width(), std::max(0.0, -e.left)};
}

std::vector<std::string> Font::lines(std::string_view text, double maxWidth, LineBreakMode mode, int maxLines) const {
    std::vector<std::string> out;
    for (auto& line : layOut(text, *this, maxWidth, mode, maxLines)) out.push_back(std::move(line.text));
    return out;
}

Size Font::measure(std::string_view text, double maxWidth, LineBreakMode mode, int maxLines) const {
    if (text.empty()) return {0, 0};
    auto laid = layOut(text, *this, maxWidth, mode, maxLines);
    double w = 0;
    for (auto& l : laid) w = std::max(w, l.extent.width());
    return {w, static_cast<double>(laid.size()) * lineHeight()};
}

std::string Font::describe() const {
    std::string n = name_;
    if (bold_ && n == kSystemFontName) n += "-Bold";
    return n + " " + numberText(pointSize_);
}

}  // namespace platform
