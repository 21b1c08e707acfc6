#include "platform/graphics/Font.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Foundation.h"
#include "platform/graphics/Graphemes.h"
#include "platform/graphics/TextMeasurer.h"

namespace platform {

namespace {

constexpr double kEpsilon = 1e-9;
static_assert(Font::kLongestCharacter <= TextMeasurer::kLongestClusterKept, "what a character shows stays measured");
static_assert(Font::kLongestCharacter / 2 <= TextMeasurer::kLongestMarkRow,
              "a character or run measured, two bytes or more a mark, is shaped whole");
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

// What a paragraph is measured by: one user-perceived character, or a run of
// characters that join (see Paragraph), with its bytes and measure.
struct Cluster {
    size_t begin = 0, end = 0;
    ClusterMetrics metrics;
    bool space = false;  // a place where a line may break, dropped at the break
    bool wide = false;   // CJK and the like: a line may break before and after it
    size_t characters = 1;  // more than one: a run of letters that join, cut only as measured cut
    bool run() const { return characters > 1; }
};

// East Asian wide and full-width characters, and emoji: a line may break
// before and after each.
bool isWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x2600 && c <= 0x27BF) || (c >= 0x1F000 && c <= 0x1FAFF) ||
           (c >= 0x20000 && c <= 0x3FFFD);
}


// Letters that join their neighbours, so the shaper draws them in forms that
// depend on them (Arabic, Syriac, N'Ko, Mongolian…): Unicode's joining types
// other than non-joining and transparent.
bool joins(char32_t c) {
    if (c < 0x600) return false;
    switch (u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_JOINING_TYPE)) {
        case U_JT_DUAL_JOINING:
        case U_JT_RIGHT_JOINING:
        case U_JT_LEFT_JOINING:
        case U_JT_JOIN_CAUSING:
            return true;
        default:
            return false;
    }
}

// A run of characters that join is measured shaped, as one piece of at most
// this many bytes as shown (a longer run is measured, and drawn, in pieces
// this long); a character that shows more bytes than kLongestJoined is
// measured alone.
constexpr size_t kLongestRun = Font::kLongestCharacter;
constexpr size_t kLongestJoined = 32;
// A run also reads at most this many bytes of the text as it stands (and the
// character after them, to learn that it could join): a long character shows
// a few bytes of many, so without it a run of such letters would read
// megabytes for a line that shows a few of them. Where this bound ends a run
// that the next letter would have joined, the lines made of it keep the
// break (TextLine's run breaks), and a line read again alone breaks there too.
constexpr size_t kLongestRunRead = 4096;

// The code points this thread's layouts have read (Font::codePointsRead).
thread_local size_t layoutCodePointsRead = 0;
// One paragraph (no "\n"), split into clusters and measured in the face only
// as far as it is read, from either end: a label that shows one line of a
// long text measures that line, not the text. A character longer than
// Font::kLongestCharacter stands as its bounded prefix, in its measure and in
// the text of the lines made of it.
//
// What is measured is what the shaper draws. Characters that join their
// neighbours are read as runs, each measured shaped as one piece: a word of
// Arabic is as wide as it is drawn joined, and a run cut at a line's edge or
// by "…" is measured as cut (piece()). Every other character, a blank
// included, is measured as it stands alone, whatever stands beside it: so a
// line measures the same in its paragraph and cut from it.
//
// A run ends where it would read past kLongestRunRead bytes, and at every
// run break it was given or found so far: a line's text read again alone is
// given its line's breaks, so it is read in the same runs as its paragraph.
// A long character's end, once found, is looked up, not read again: a line
// that breaks inside a run reads its rest again at no more cost than its
// characters.
class Paragraph {
public:
    Paragraph(std::string_view text, TextMeasurer::Face& face, const std::vector<size_t>& runBreaks = {})
        : breaks_(text), face_(face), runBreaks_(runBreaks.begin(), runBreaks.end()), size_(text.size()) {}

    // The first paragraph of `text`: up to its first "\n" (a "\r" before it,
    // or closing the text, left out), found only when asked for, as reading
    // the paragraph's head need not scan a long text to its end.
    struct FirstOf {};
    Paragraph(std::string_view text, TextMeasurer::Face& face, FirstOf) : breaks_(text), face_(face) {}
    ~Paragraph() { layoutCodePointsRead += breaks_.codePointsRead(); }
    Paragraph(const Paragraph&) = delete;
    Paragraph& operator=(const Paragraph&) = delete;

    // Where the paragraph ends, and whether a boundary is its end: asking
    // the second reads nothing past it.
    size_t size() {
        if (!size_) {
            const std::string_view all = breaks_.text();
            size_t end = std::min(all.find('\n'), all.size());
            if (end > 0 && all[end - 1] == '\r') --end;
            size_ = end;
        }
        return *size_;
    }
    bool endsAt(size_t pos) const {
        if (size_) return pos >= *size_;
        const std::string_view all = breaks_.text();
        return pos >= all.size() || all[pos] == '\n' ||
               (all[pos] == '\r' && (pos + 1 == all.size() || all[pos + 1] == '\n'));
    }
    // Whether nothing follows the paragraph in the text.
    bool isLast() { return breaks_.text().find('\n', size()) == std::string_view::npos; }
    // Where the next paragraph starts (when there is one).
    size_t nextStart() { return breaks_.text().find('\n', size()) + 1; }

    // The text between two boundaries as the lines show it: each long
    // character read so far by its prefix.
    std::string shown(size_t begin, size_t end) const {
        std::string out;
        out.reserve(std::min(end - begin, size_t{4096}));
        size_t pos = begin;
        for (auto it = cuts_.lower_bound(begin); it != cuts_.end() && it->first < end; ++it) {
            out += text(pos, it->first);
            out += it->second.shown;
            pos = it->second.end;
        }
        out += text(pos, end);
        return out;
    }

    // The cluster that starts at `begin` (a boundary below size()), and the
    // one that ends at `end` (a boundary above 0): a character, or a run of
    // joining characters read on from there.
    Cluster at(size_t begin) {
        size_t end = next(begin), characters = 1;
        if (startsRun(begin, end))
            for (size_t after, bytes = shownCharacter(begin, end).size();
                 !endsAt(end) && !runBreaksAt(end, end - begin) && startsRun(end, after = next(end)) &&
                 (bytes += shownCharacter(end, after).size()) <= kLongestRun;
                 ++characters)
                end = after;
        return make(begin, end, characters);
    }
    Cluster before(size_t end) {
        size_t begin = breaks_.previous(end), characters = 1;
        if (startsRun(begin, end))
            for (size_t prev, bytes = shownCharacter(begin, end).size();
                 begin > 0 && !runBreaksAt(begin, end - begin) && startsRun(prev = breaks_.previous(begin), begin) &&
                 (bytes += shownCharacter(prev, begin).size()) <= kLongestRun;
                 ++characters)
                begin = prev;
        return make(begin, end, characters);
    }

    // The run breaks between two boundaries, where the text they show puts
    // them (see shown()).
    std::vector<size_t> shownBreaks(size_t begin, size_t end) const {
        std::vector<size_t> out;
        size_t dropped = 0;  // bytes of long characters the shown text leaves out so far
        auto cut = cuts_.lower_bound(begin);
        for (auto it = runBreaks_.upper_bound(begin); it != runBreaks_.end() && *it < end; ++it) {
            for (; cut != cuts_.end() && cut->first < *it; ++cut)
                dropped += cut->second.end - cut->first - cut->second.shown.size();
            out.push_back(*it - begin - dropped);
        }
        return out;
    }

    // A run's characters from its start to `cut` (or from `cut` to its end),
    // measured as they stand cut: the most of them for which `fits` holds of
    // the measure, and where it is cut; nothing when none fits. At least one
    // character when `atLeastOne`. A run's width grows with its characters:
    // the first guess is the share of them that `room` (about the width
    // left) holds of the whole run's, its neighbour the second, then halves,
    // so a cut costs two or three measures, not one a character.
    template <class Fits>
    std::optional<std::pair<size_t, Extent>> piece(const Cluster& run, bool fromStart, double room, Fits&& fits,
                                                   bool atLeastOne = false) {
        std::vector<size_t> cuts;  // the boundaries inside the run, in order
        for (size_t pos = next(run.begin); pos < run.end; pos = next(pos)) cuts.push_back(pos);
        if (cuts.empty()) return std::nullopt;
        // The part of k characters (1 to cuts.size()) and its measure.
        auto part = [&](size_t k) {
            size_t cut = fromStart ? cuts[k - 1] : cuts[cuts.size() - k];
            return std::pair{cut, measured(fromStart ? run.begin : cut, fromStart ? cut : run.end)};
        };
        std::optional<std::pair<size_t, Extent>> best;
        const size_t characters = cuts.size() + 1;
        const double share = run.metrics.advance > 0 ? std::max(0.0, room) / run.metrics.advance : 0;
        size_t probe = std::clamp<size_t>(static_cast<size_t>(share * static_cast<double>(characters)), 1, cuts.size());
        for (size_t low = 1, high = cuts.size(), probes = 1; low <= high; ++probes) {
            const size_t k = std::clamp(probe, low, high);
            auto candidate = part(k);
            const bool fit = fits(candidate.second);
            if (fit) {
                best = candidate;
                low = k + 1;
            } else {
                high = k - 1;
            }
            // The guess's neighbour next (the cut is most often beside it), then halves.
            probe = probes == 1 ? (fit ? k + 1 : k - 1) : low + (high - low) / 2;
        }
        if (!best && atLeastOne) best = part(1);
        return best;
    }

    // Reads on from `begin` while what is read fits `limit`, at most `most`
    // characters: where it stopped (the end, just past the first cluster that
    // reached beyond the limit, or before one that would pass the most) and
    // the extent of what it read.
    std::pair<size_t, Extent> readWhileFits(size_t begin, double limit, size_t most = Font::kMostCharactersInLine) {
        Extent e;
        size_t pos = begin;
        for (size_t n = 0; !endsAt(pos) && e.width() <= limit + kEpsilon;) {
            Cluster c = at(pos);
            if (n + c.characters > most) break;
            n += c.characters;
            e.add(c.metrics);
            pos = c.end;
        }
        return {pos, e};
    }

    // Where the run of blank characters from `pos` (a boundary) ends, read
    // without measuring: two blanks in a row always split, so only a blank
    // that something else follows asks the break rules (it may carry marks).
    size_t afterBlanks(size_t pos) {
        const std::string_view all = breaks_.text();
        while (!endsAt(pos)) {
            size_t next = pos;
            if (!isBlankCodePoint(nextCodePoint(all, next))) break;
            size_t after = next;
            if (!endsAt(next) && !isBlankCodePoint(nextCodePoint(all, after))) next = breaks_.next(pos);
            pos = next;
        }
        return pos;
    }

private:
    std::string_view text(size_t begin, size_t end) const { return breaks_.text().substr(begin, end - begin); }

    // The boundary after `pos` (a boundary): a long character's end as it
    // was found when it was first read.
    size_t next(size_t pos) {
        auto it = cuts_.find(pos);
        return it != cuts_.end() ? it->second.end : breaks_.next(pos);
    }

    // Whether a run that has read `read` bytes up to the boundary `pos` ends
    // there: at a run break given or found before, or at a new one where it
    // has read as much as a run may.
    bool runBreaksAt(size_t pos, size_t read) {
        if (runBreaks_.count(pos)) return true;
        if (read < kLongestRunRead) return false;
        runBreaks_.insert(pos);
        return true;
    }

    // A character as the lines show it: a long one by its prefix.
    std::string_view shownCharacter(size_t begin, size_t end) {
        return end - begin > Font::kLongestCharacter ? cut(begin, end) : text(begin, end);
    }
    // Characters as the lines show them, each long one by its prefix: the
    // text itself unless one of them is long.
    std::string_view shownRun(size_t begin, size_t end) {
        auto it = cuts_.lower_bound(begin);
        if (it == cuts_.end() || it->first >= end) return text(begin, end);
        run_ = shown(begin, end);
        return run_;
    }

    // Whether the character [begin, end) is one that joins into a run, read
    // as the lines show it: so a line's text, read again alone, is read in
    // the same runs as its paragraph.
    bool startsRun(size_t begin, size_t end) {
        std::string_view c = shownCharacter(begin, end);
        if (c.size() > kLongestJoined) return false;
        size_t i = 0;
        return joins(nextCodePoint(c, i));
    }

    // Characters of a run measured shaped, as one piece.
    Extent measured(size_t begin, size_t end) {
        std::string_view piece = shownRun(begin, end);
        size_t i = 0;
        Extent e;
        e.add(face_.metrics(piece, nextCodePoint(piece, i)));
        return e;
    }

    Cluster make(size_t begin, size_t end, size_t characters) {
        std::string_view piece = characters > 1 ? shownRun(begin, end) : shownCharacter(begin, end);
        size_t i = 0;
        char32_t first = nextCodePoint(piece, i);
        Cluster c;
        c.begin = begin;
        c.end = end;
        c.space = isBlankCodePoint(first);
        c.wide = isWide(first) && !c.space;
        c.characters = characters;
        c.metrics = face_.metrics(piece, first);
        return c;
    }

    // What a long character shows, remembered for the lines made of it.
    std::string_view cut(size_t begin, size_t end) {
        auto it = cuts_.find(begin);
        if (it == cuts_.end()) {
            std::string_view piece = text(begin, end);
            size_t keep = GraphemeBreaks::boundedPrefix(piece, Font::kLongestCharacter);
            it = cuts_.emplace(begin, Cut{end, keep > 0 ? piece.substr(0, keep) : kReplacement}).first;
        }
        return it->second.shown;
    }

    struct Cut {
        size_t end;
        std::string_view shown;
    };
    static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

    GraphemeBreaks breaks_;
    TextMeasurer::Face& face_;
    std::map<size_t, Cut> cuts_;  // the long characters read, by where they start
    // Where runs of letters that join break though the next letter would join
    // them: given, or found where a run read its most (one per 4 KB at most).
    std::set<size_t> runBreaks_;
    std::string run_;              // a run holding a long character, as shown
    std::optional<size_t> size_;  // where the paragraph ends, once found
};

// Clusters read forwards, each measured once: a wrapper that looks ahead at a
// word and then does not take it keeps what it measured for the next line.
class ClusterStream {
public:
    explicit ClusterStream(Paragraph& paragraph) : paragraph_(paragraph) {}

    size_t position() const { return ahead_.empty() ? next_ : ahead_[taken_].begin; }
    // The k-th cluster from the position; none past the paragraph's end.
    const Cluster* peek(size_t k) {
        while (ahead_.size() - taken_ <= k) {
            if (paragraph_.endsAt(next_)) return nullptr;
            ahead_.push_back(paragraph_.at(next_));
            next_ = ahead_.back().end;
        }
        return &ahead_[taken_ + k];
    }
    void take(size_t n) {
        taken_ += n;
        if (taken_ >= ahead_.size()) {
            ahead_.clear();
            taken_ = 0;
        } else if (taken_ > 64 && taken_ * 2 > ahead_.size()) {
            ahead_.erase(ahead_.begin(), ahead_.begin() + static_cast<std::ptrdiff_t>(taken_));
            taken_ = 0;
        }
    }
    // Moves on to `pos`, a boundary at or past the position, dropping what
    // was read before it.
    void skipTo(size_t pos) {
        size_t n = 0;
        while (taken_ + n < ahead_.size() && ahead_[taken_ + n].begin < pos) ++n;
        take(n);
        if (ahead_.empty()) next_ = std::max(next_, pos);
    }
    // Reads on from `pos`, a boundary inside the next cluster (a run cut
    // there): what was read ahead is read again from there.
    void restartAt(size_t pos) {
        ahead_.clear();
        taken_ = 0;
        next_ = pos;
    }

private:
    Paragraph& paragraph_;
    std::vector<Cluster> ahead_;
    size_t taken_ = 0;
    size_t next_ = 0;  // where the first cluster not yet read starts
};

// A laid-out line: its text, where it reaches, and the run breaks in its
// text (Paragraph).
struct Line {
    std::string text;
    Extent extent;
    std::vector<size_t> runBreaks;
};

// The paragraph's text between two boundaries as a line shows it.
Line lineOf(const Paragraph& paragraph, size_t begin, size_t end, const Extent& extent) {
    return {paragraph.shown(begin, end), extent, paragraph.shownBreaks(begin, end)};
}

// Fills lines greedily from one paragraph, one line a call, each of at most
// Font::kMostCharactersInLine characters. Blanks at a break are dropped, and
// read only when the next line is asked for; blanks that open the paragraph
// are kept, and so are those that close it, as far as the line has room for
// them.
class LineFiller {
public:
    LineFiller(Paragraph& paragraph, double maxWidth, bool byWords)
        : paragraph_(paragraph), stream_(paragraph), maxWidth_(maxWidth), byWords_(byWords) {}

    // Where the next line starts.
    size_t position() {
        dropBlanksAtBreak();
        return stream_.position();
    }
    // Whether every line has been given (an empty paragraph gives one).
    bool finished() {
        dropBlanksAtBreak();
        return finished_;
    }

    Line next() {
        dropBlanksAtBreak();
        const size_t begin = stream_.position();
        const bool firstLine = first_;
        first_ = false;
        Extent line, blanks;     // the line so far, and blanks waiting for the next word
        size_t lineEnd = begin;  // the line's bytes so far, without the waiting blanks
        size_t blanksEnd = begin;
        size_t count = 0;  // characters read for the line, the waiting blanks included
        auto make = [&](size_t end, const Extent& extent) { return lineOf(paragraph_, begin, end, extent); };
        // Whether the k-th cluster from the stream's position continues a unit
        // (a word) that starts at the position.
        auto continuesUnit = [&](const Cluster& head, size_t k) {
            const Cluster* c = stream_.peek(k);
            return c && byWords_ && !head.wide && c->space == head.space && !c->wide;
        };
        while (const Cluster* first = stream_.peek(0)) {
            const Cluster head = *first;  // the stream's buffer may move as it reads on
            // The next unit: a run of blanks, a word, or one wide character.
            if (head.space) {
                const bool opening = firstLine && lineEnd == begin;
                do {
                    // A line full of characters ends here: the rest of the
                    // run lies at the break, dropped unmeasured.
                    if (count >= Font::kMostCharactersInLine) {
                        blanksAtBreak_ = true;
                        return make(lineEnd, line);
                    }
                    const Cluster c = *stream_.peek(0);
                    stream_.take(1);
                    ++count;
                    if (opening) {
                        line.add(c.metrics);
                        lineEnd = blanksEnd = c.end;
                    } else {
                        blanks.add(c.metrics);
                        blanksEnd = c.end;
                    }
                    if (line.then(blanks).width() > maxWidth_ + kEpsilon) {
                        // Nothing more fits: so too.
                        blanksAtBreak_ = true;
                        return make(lineEnd, line);
                    }
                } while (continuesUnit(head, 0));
                continue;
            }
            // How many of the unit's clusters fit after the line and its
            // waiting blanks, measured only until one does not.
            const Extent before = line.then(blanks);
            Extent with = before, fitting = before;
            size_t fit = 0, fitCharacters = 0;
            bool whole = false, full = false;
            while (true) {
                const Cluster* next = stream_.peek(fit);
                with.add(next->metrics);
                if (with.width() > maxWidth_ + kEpsilon) break;
                if (count + fitCharacters + next->characters > Font::kMostCharactersInLine) {
                    full = true;
                    break;
                }
                fitCharacters += next->characters;
                fitting = with;
                if (!continuesUnit(head, ++fit)) {
                    whole = true;
                    break;
                }
            }
            if (whole) {
                line = with;
                lineEnd = blanksEnd = stream_.peek(fit - 1)->end;
                blanks = {};
                stream_.take(fit);
                count += fitCharacters;
                continue;
            }
            // Where a line breaks between characters (a unit wider than a
            // whole line, or any character in CharWrap), a run of joined
            // letters that does not fit whole gives the line as many of its
            // letters as fit, measured as they stand cut; the rest of the run
            // opens the next line, read again from there.
            const bool betweenCharacters = lineEnd == begin || !byWords_;
            if (const Cluster* over = stream_.peek(fit); betweenCharacters && !full && over->run()) {
                const Cluster run = *over;
                auto part = paragraph_.piece(
                    run, true, maxWidth_ - fitting.advance,
                    [&](const Extent& e) { return fitting.then(e).width() <= maxWidth_ + kEpsilon; },
                    fit == 0 && lineEnd == begin);
                if (part) {
                    line = fitting.then(part->second);
                    stream_.take(fit);
                    stream_.restartAt(part->first);
                    return make(part->first, line);
                }
            }
            if (lineEnd > begin) return make(lineEnd, line);  // the unit starts the next line
            // A unit wider than a whole line breaks between its characters:
            // as many as fit, and at least one.
            size_t take = std::max<size_t>(fit, 1);
            bool rest = fit > 0 || continuesUnit(head, 1);
            for (size_t k = 0; k < take; ++k) {
                line.add(stream_.peek(k)->metrics);
                count += stream_.peek(k)->characters;
            }
            lineEnd = blanksEnd = stream_.peek(take - 1)->end;
            blanks = {};
            stream_.take(take);
            if (rest) return make(lineEnd, line);
        }
        finished_ = true;
        return make(blanksEnd, line.then(blanks));
    }

private:
    void dropBlanksAtBreak() {
        if (!blanksAtBreak_) return;
        blanksAtBreak_ = false;
        stream_.skipTo(paragraph_.afterBlanks(stream_.position()));
        if (!stream_.peek(0)) finished_ = true;
    }

    Paragraph& paragraph_;
    ClusterStream stream_;
    double maxWidth_;
    bool byWords_;
    bool first_ = true;
    bool finished_ = false;
    bool blanksAtBreak_ = false;  // the last line ended in a run of blanks not yet read through
};

bool isTruncating(LineBreakMode mode) {
    return mode == LineBreakMode::TruncateTail || mode == LineBreakMode::TruncateHead ||
           mode == LineBreakMode::TruncateMiddle;
}

// Where a line reaches, read and measured as a whole as the renderer places
// it, its runs broken where its paragraph broke them.
Extent extentOfLine(std::string_view line, TextMeasurer::Face& face, const std::vector<size_t>& runBreaks = {}) {
    return Paragraph(line, face, runBreaks).readWhileFits(0, Font::kUnbounded, std::string_view::npos).second;
}

// The paragraph's bytes from `begin` cut to fit maxWidth with "…" where the
// mode puts it: as many characters as fit beside it, from the end the mode
// keeps (the middle takes from the head and the tail in turn, the head first),
// at most Font::kMostCharactersInLine of them. Only the characters kept and
// the one that does not fit are measured.
Line truncate(Paragraph& paragraph, size_t begin, double maxWidth, LineBreakMode mode, TextMeasurer::Face& face) {
    Extent ellipsis;
    ellipsis.add(face.metrics(kEllipsis, U'\u2026'));
    // What stays: [begin, head) and [tail, size); a tail cut keeps no tail,
    // and never looks for the paragraph's end.
    size_t head = begin, tail = mode == LineBreakMode::TruncateTail ? std::string_view::npos : paragraph.size();
    size_t fromHead = 0, fromTail = 0;             // characters kept at each end
    std::vector<std::pair<bool, size_t>> kept;     // per cluster kept: at the head?, the cut before it
    size_t characters = 0;                         // in the clusters kept
    Extent front, back;
    while (head < tail && !paragraph.endsAt(head)) {
        bool takeFront =
            mode == LineBreakMode::TruncateMiddle ? fromHead <= fromTail : mode != LineBreakMode::TruncateHead;
        Cluster c = takeFront ? paragraph.at(head) : paragraph.before(tail);
        // Both ends may meet inside what one of them reads as one character.
        if (takeFront ? c.end > tail : c.begin < head) break;
        if (characters + c.characters > Font::kMostCharactersInLine) break;
        Extent one;
        one.add(c.metrics);
        Extent nextFront = takeFront ? front.then(one) : front;
        Extent nextBack = takeFront ? back : one.then(back);
        if (nextFront.then(ellipsis).then(nextBack).width() > maxWidth + kEpsilon) {
            // A run of joined letters gives as many of them as fit, measured cut.
            auto fits = [&](const Extent& e) {
                return (takeFront ? front.then(e) : front).then(ellipsis).then(takeFront ? back : e.then(back)).width() <=
                       maxWidth + kEpsilon;
            };
            const double room = maxWidth - front.advance - ellipsis.advance - back.advance;
            if (auto part = c.run() ? paragraph.piece(c, takeFront, room, fits) : std::nullopt) {
                kept.emplace_back(takeFront, takeFront ? head : tail);
                (takeFront ? head : tail) = part->first;
            }
            break;
        }
        front = nextFront;
        back = nextBack;
        kept.emplace_back(takeFront, takeFront ? head : tail);
        characters += c.characters;
        if (takeFront) {
            head = c.end;
            ++fromHead;
        } else {
            tail = c.begin;
            ++fromTail;
        }
    }
    // "…" can join a neighbour into one character (a mark that opens the kept
    // tail, a prepended sign that closes the kept head), drawn otherwise than
    // the two apart: the line is measured whole, as it is drawn, and gives
    // back the characters kept last while it does not fit.
    while (true) {
        Line out = lineOf(paragraph, begin, head, {});
        out.text += kEllipsis;
        if (tail != std::string_view::npos) {
            Line back = lineOf(paragraph, tail, paragraph.size(), {});
            for (size_t at : back.runBreaks) out.runBreaks.push_back(out.text.size() + at);
            out.text += back.text;
        }
        out.extent = extentOfLine(out.text, face, out.runBreaks);
        if (out.extent.width() <= maxWidth + kEpsilon || kept.empty()) return out;
        auto [atFront, cut] = kept.back();
        kept.pop_back();
        (atFront ? head : tail) = cut;
    }
}

// Lays the text out as Font::lines says, each line with its extent. With a
// limit on lines it reads no further than the last line shows.
std::vector<Line> layOut(std::string_view text, const Font& font, double maxWidth, LineBreakMode mode, int maxLines) {
    std::vector<Line> out;
    if (text.empty()) return out;
    TextMeasurer::Face face(font.pointSize(), font.isBold());
    const bool byWords = mode != LineBreakMode::CharWrap;
    // One line of a paragraph that is clipped: it ends with the first
    // character that reaches past the edge, the rest being out of sight.
    const bool clipsOneLine = maxLines == 1 && mode == LineBreakMode::Clip;
    size_t start = 0;
    while (true) {
        Paragraph paragraph(text.substr(start), face, Paragraph::FirstOf{});
        if (clipsOneLine) {
            auto [end, extent] = paragraph.readWhileFits(0, maxWidth);
            out.push_back(lineOf(paragraph, 0, end, extent));
            return out;
        }
        LineFiller filler(paragraph, maxWidth, byWords);
        while (!filler.finished()) {
            const bool lastAllowed = maxLines > 0 && static_cast<int>(out.size()) + 1 == maxLines;
            if (lastAllowed && isTruncating(mode)) {
                // The rest of this paragraph shares the last line, whole when
                // it fits and nothing follows it.
                size_t from = filler.position();
                auto [end, extent] = paragraph.readWhileFits(from, maxWidth);
                if (extent.width() <= maxWidth + kEpsilon && paragraph.endsAt(end) && paragraph.isLast())
                    out.push_back(lineOf(paragraph, from, end, extent));
                else
                    out.push_back(truncate(paragraph, from, maxWidth, mode, face));
                return out;
            }
            out.push_back(filler.next());
            if (lastAllowed) return out;
        }
        if (paragraph.isLast()) return out;
        start += paragraph.nextStart();
    }
}

}  // namespace

bool isBlankCodePoint(char32_t c) { return c == ' ' || c == '\t' || c == 0x3000 || c == 0x2006; }

Font Font::fontWithName(std::string name, double size) {
    bool bold = name.find("Bold") != std::string::npos;
    return {std::move(name), size, bold};
}

double Font::advance(char32_t c) const {
    if (c == '\n' || c == '\r') return 0;
    std::string utf8;
    appendCodePoint(utf8, c);
    TextMeasurer::Face face(pointSize_, bold_);
    return face.metrics(utf8, c).advance;
}

int Font::linesFitting(double height) const {
    double fit = std::floor(height / lineHeight() + 1e-9);
    return fit >= 1 ? static_cast<int>(std::min(fit, 100000.0)) : 0;
}

double Font::widthOf(std::string_view text) const { return extentOf(text).width; }

Font::LineExtent Font::extentOf(std::string_view line) const {
    if (line.empty()) return {};
    TextMeasurer::Face face(pointSize_, bold_);
    Extent e = extentOfLine(line, face);
    return {e.width(), std::max(0.0, -e.left)};
}

std::vector<std::string> textsOf(const std::vector<TextLine>& lines) {
    std::vector<std::string> out;
    out.reserve(lines.size());
    for (const auto& line : lines) out.push_back(line.text());
    return out;
}

std::vector<TextPiece> piecesOf(const TextLine& line) {
    std::vector<TextPiece> out;
    const std::string& text = line.text();
    if (text.empty()) return out;
    TextMeasurer::Face face(line.pointSize(), line.isBold());
    Paragraph paragraph(text, face, line.runBreaks_);
    for (size_t pos = 0; pos < text.size();) {
        Cluster c = paragraph.at(pos);
        out.push_back({c.begin, c.end, c.metrics.advance});
        pos = c.end;
    }
    return out;
}

std::vector<TextLine> Font::layout(std::string_view text, double maxWidth, LineBreakMode mode, int maxLines) const {
    std::vector<TextLine> out;
    auto laid = layOut(text, *this, maxWidth, mode, maxLines);
    out.reserve(laid.size());
    for (auto& line : laid)
        out.push_back(TextLine(std::move(line.text), line.extent.advance, line.extent.width(),
                               std::max(0.0, -line.extent.left), pointSize_, bold_, std::move(line.runBreaks)));
    return out;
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

size_t Font::codePointsRead() { return layoutCodePointsRead; }

std::string Font::describe() const {
    std::string n = name_;
    if (bold_ && n == kSystemFontName) n += "-Bold";
    return n + " " + numberText(pointSize_);
}

}  // namespace platform
