#include "platform/graphics/Font.h"

#include <algorithm>

#include "platform/core/Foundation.h"

namespace platform {

namespace {

constexpr double kEpsilon = 1e-9;
constexpr std::string_view kEllipsis = "\xE2\x80\xA6";  // "…"

// One user-perceived character: a base code point and the marks joined to it.
struct Cluster {
    std::string text;
    double width = 0;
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

// East Asian wide and full-width characters, and emoji.
bool isWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x2600 && c <= 0x27BF) || (c >= 0x1F000 && c <= 0x1FAFF) ||
           (c >= 0x20000 && c <= 0x3FFFD);
}

bool isBlankCodePoint(char32_t c) { return c == ' ' || c == '\t' || c == 0x3000 || c == 0x2006; }

// Splits one paragraph (no "\n") into clusters.
std::vector<Cluster> clustersOf(std::string_view text, const Font& font) {
    std::vector<Cluster> out;
    bool joinNext = false;
    for (size_t i = 0; i < text.size();) {
        size_t start = i;
        char32_t c = nextCodePoint(text, i);
        std::string_view piece = text.substr(start, i - start);
        if (!out.empty() && (joinNext || isZeroWidth(c))) {
            out.back().text += piece;
            joinNext = c == 0x200D;
            continue;
        }
        joinNext = false;
        Cluster cl;
        cl.text = std::string(piece);
        cl.width = font.advance(c);
        cl.space = isBlankCodePoint(c);
        cl.wide = isWide(c) && !cl.space;
        out.push_back(std::move(cl));
    }
    return out;
}

struct Line {
    std::string text;
    double width = 0;
    void add(const Cluster& c) {
        text += c.text;
        width += c.width;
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
        double unitWidth = 0;
        for (size_t k = i; k < j; ++k) unitWidth += clusters[k].width;
        if (line.width + blanks.width + unitWidth <= maxWidth + kEpsilon) {
            line.text += blanks.text;
            line.width += blanks.width;
            blanks = {};
            for (size_t k = i; k < j; ++k) line.add(clusters[k]);
            i = j;
            continue;
        }
        if (line.width > 0) {
            flush();
            continue;
        }
        // A unit wider than a whole line: break it between characters.
        blanks = {};
        for (size_t k = i; k < j; ++k) {
            if (line.width > 0 && line.width + clusters[k].width > maxWidth + kEpsilon) flush();
            line.add(clusters[k]);
        }
        i = j;
    }
    line.text += blanks.text;
    line.width += blanks.width;
    out.push_back(line);
}

std::string truncate(const std::vector<Cluster>& clusters, double maxWidth, LineBreakMode mode, const Font& font) {
    double ellipsis = font.widthOf(kEllipsis);
    // Keep as many characters as fit beside the ellipsis, taken from the end the mode keeps.
    size_t head = 0, tail = clusters.size();
    double used = ellipsis;
    size_t keepFront = 0, keepBack = 0;
    const bool front = mode != LineBreakMode::TruncateHead;
    while (head < tail) {
        bool takeFront = mode == LineBreakMode::TruncateMiddle ? keepFront <= keepBack : front;
        const Cluster& c = takeFront ? clusters[head] : clusters[tail - 1];
        if (used + c.width > maxWidth + kEpsilon) break;
        used += c.width;
        if (takeFront) {
            ++head;
            ++keepFront;
        } else {
            --tail;
            ++keepBack;
        }
    }
    std::string out;
    for (size_t k = 0; k < head; ++k) out += clusters[k].text;
    out += kEllipsis;
    for (size_t k = tail; k < clusters.size(); ++k) out += clusters[k].text;
    return out;
}

}  // namespace

Font Font::fontWithName(std::string name, double size) {
    bool bold = name.find("Bold") != std::string::npos;
    return {std::move(name), size, bold};
}

double Font::advance(char32_t c) const {
    if (isZeroWidth(c) || c == '\n' || c == '\r') return 0;
    double em = isWide(c) ? 1.0 : 0.55;
    return em * pointSize_ * (bold_ ? 1.05 : 1.0);
}

double Font::widthOf(std::string_view text) const {
    double w = 0;
    for (auto& c : clustersOf(text, *this)) w += c.width;
    return w;
}

std::vector<std::string> Font::lines(std::string_view text, double maxWidth, LineBreakMode mode, int maxLines) const {
    if (text.empty()) return {};
    std::vector<Line> laid;
    bool byWords = mode != LineBreakMode::CharWrap;
    bool wraps = mode == LineBreakMode::WordWrap || mode == LineBreakMode::CharWrap || maxLines != 1;
    std::vector<std::vector<Cluster>> paragraphs;
    size_t start = 0;
    while (true) {
        size_t nl = text.find('\n', start);
        std::string_view para = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        if (!para.empty() && para.back() == '\r') para.remove_suffix(1);
        paragraphs.push_back(clustersOf(para, *this));
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    // Paragraph by paragraph; a truncated last line takes the rest of its paragraph.
    std::vector<std::string> out;
    for (size_t p = 0; p < paragraphs.size(); ++p) {
        laid.clear();
        wrapParagraph(paragraphs[p], wraps ? maxWidth : kUnbounded, byWords, laid);
        for (size_t l = 0; l < laid.size(); ++l) {
            bool lastAllowed = maxLines > 0 && static_cast<int>(out.size()) + 1 == maxLines;
            bool more = l + 1 < laid.size() || p + 1 < paragraphs.size();
            bool tooWide = laid[l].width > maxWidth + kEpsilon;
            if (lastAllowed && (more || tooWide)) {
                bool truncating = mode == LineBreakMode::TruncateTail || mode == LineBreakMode::TruncateHead ||
                                  mode == LineBreakMode::TruncateMiddle;
                if (truncating) {
                    // The rest of this paragraph, from this line on, shares the last line.
                    std::string rest;
                    for (size_t k = l; k < laid.size(); ++k) rest += (k > l ? " " : "") + laid[k].text;
                    auto cl = clustersOf(rest, *this);
                    double restWidth = 0;
                    for (auto& c : cl) restWidth += c.width;
                    out.push_back(restWidth <= maxWidth + kEpsilon && !more ? rest
                                                                            : truncate(cl, maxWidth, mode, *this));
                } else {
                    out.push_back(laid[l].text);
                }
                return out;
            }
            out.push_back(laid[l].text);
        }
    }
    return out;
}

Size Font::measure(std::string_view text, double maxWidth, LineBreakMode mode, int maxLines) const {
    if (text.empty()) return {0, 0};
    auto ls = lines(text, maxWidth, mode, maxLines);
    double w = 0;
    for (auto& l : ls) w = std::max(w, widthOf(l));
    return {w, static_cast<double>(ls.size()) * lineHeight()};
}

std::string Font::describe() const {
    std::string n = name_;
    if (bold_ && n == kSystemFontName) n += "-Bold";
    return n + " " + numberText(pointSize_);
}

}  // namespace platform
