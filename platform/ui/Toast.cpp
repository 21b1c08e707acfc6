#include "platform/ui/Toast.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string_view>

#include "platform/core/MainQueue.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Graphemes.h"
#include "platform/ui/TextAlignment.h"

namespace platform {

namespace {

constexpr double kPadding = 10;
constexpr double kFontSize = 15;
// The label keeps this far from the view's top and bottom edges at its
// tallest: a message from a server may be of any length.
constexpr double kEdge = 60;
// The app shows one per like; keep the recent ones only, and their texts to a
// bounded size in all (the newest is always kept).
constexpr size_t kHistoryLimit = 100;
constexpr size_t kHistoryBytes = 64 * 1024;

struct Shown {
    Toast::Record record;
    std::weak_ptr<ToastView> view;
    TimerId timer = 0;
};

std::vector<Shown>& shownToasts() {
    static std::vector<Shown> all;
    return all;
}

size_t& historyBytes() {
    static size_t bytes = 0;
    return bytes;
}

// Whether the lines show all of the text: each line the text's next bytes,
// between two only the blanks where they break (a few characters) and the
// end of a paragraph, after the last only blanks. A character shown by its
// prefix, or more blanks at a break, and they do not. Reads no further than
// the lines and a few blanks each.
bool showsAll(std::string_view text, const std::vector<std::string>& lines) {
    constexpr int kBlanksAtBreak = 4;
    size_t pos = 0;
    auto skipBlanks = [&] {
        for (int n = 0; n < kBlanksAtBreak && pos < text.size(); ++n) {
            size_t next = pos;
            const char32_t c = nextCodePoint(text, next);
            if (!isBlankCodePoint(c)) return;
            pos = next;
        }
    };
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            skipBlanks();
            if (text.substr(pos).starts_with("\r\n"))
                pos += 2;
            else if (text.substr(pos).starts_with("\n"))
                pos += 1;
        }
        if (!text.substr(pos).starts_with(lines[i])) return false;
        pos += lines[i].size();
    }
    skipBlanks();
    return pos == text.size() || (pos + 1 == text.size() && text[pos] == '\r');
}

// What the label holds: the text itself when its lines show all of it (but
// the blanks where they break, a few a line), else the lines shown, joined,
// the last cut with "…". Never more than the lines show: a reply's text of
// megabytes that shows as a character's prefix, or as two words with blanks
// between them, is kept as what shows.
std::string shownText(const std::string& text, const Font& font, double maxWidth, int maxLines) {
    // A layout one line longer tells whether the text goes on past the limit.
    auto lines = font.lines(text, maxWidth, LineBreakMode::TruncateTail, maxLines + 1);
    if (lines.size() <= static_cast<size_t>(maxLines) && showsAll(text, lines)) return text;
    if (lines.size() > static_cast<size_t>(maxLines))
        lines = font.lines(text, maxWidth, LineBreakMode::TruncateTail, maxLines);
    std::string shown;
    for (const auto& line : lines) {
        if (!shown.empty()) shown += '\n';
        shown += line;
    }
    return shown;
}

// Moves `frame` by the least that puts it inside `area`, where it fits.
Rect keptInside(Rect frame, Rect area) {
    double x = std::clamp(frame.x(), area.minX(), std::max(area.minX(), area.maxX() - frame.width()));
    double y = std::clamp(frame.y(), area.minY(), std::max(area.minY(), area.maxY() - frame.height()));
    return {x, y, frame.width(), frame.height()};
}

}  // namespace

void Toast::show(const std::shared_ptr<View>& view, const std::string& text, Point center, double duration) {
    if (!view) return;
    Font font = Font::systemFontOfSize(kFontSize);
    Rect area = view->bounds();
    // Wraps within the view, leaving a margin at each side, and shows at most
    // the lines that fit between the top and bottom margins, the last cut
    // with "…": only they are read and measured.
    double maxWidth = std::max(area.width() - 4 * kPadding, 1.0);
    double maxHeight = area.height() - 2 * kEdge - 2 * kPadding;
    double fit = std::floor(maxHeight / font.lineHeight());
    int maxLines = fit >= 1 ? static_cast<int>(std::min(fit, 10000.0)) : 1;
    Size textSize = font.measure(text, maxWidth, LineBreakMode::TruncateTail, maxLines);
    std::string shown = shownText(text, font, maxWidth, maxLines);
    auto label = std::make_shared<ToastView>(Rect{0, 0, textSize.width + 2 * kPadding, textSize.height + 2 * kPadding});
    label->setText(shown);
    label->setFont(font);
    label->setNumberOfLines(maxLines);
    label->setLineBreakMode(LineBreakMode::TruncateTail);
    label->setTextColor(Color::whiteColor());
    label->setTextAlignment(TextAlignment::Center);
    label->setBackgroundColor(Color::white(0, 0.8));
    label->setCornerRadius(5);
    label->setCenter(center);
    // A tall message near an edge moves in rather than run off the view.
    if (Rect inside = keptInside(label->frame(), area); inside != label->frame()) {
        label->setFrame(inside);
        center = label->center();
    }
    view->addSubview(label);

    Shown record;
    record.record = {shown, center, duration, Clock::now()};
    record.view = label;
    std::weak_ptr<ToastView> weak = label;
    record.timer = MainQueue::after(duration, [weak] {
        if (auto l = weak.lock()) l->removeFromSuperview();
    });
    auto& all = shownToasts();
    historyBytes() += shown.size();
    all.push_back(std::move(record));
    while (all.size() > kHistoryLimit || (historyBytes() > kHistoryBytes && all.size() > 1)) {
        historyBytes() -= all.front().record.text.size();
        all.erase(all.begin());
    }
}

std::vector<Toast::Record> Toast::history() {
    std::vector<Record> out;
    for (const auto& s : shownToasts()) out.push_back(s.record);
    return out;
}

std::optional<Toast::Record> Toast::current() {
    const auto& all = shownToasts();
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        auto view = it->view.lock();
        if (view && view->superview()) return it->record;
    }
    return std::nullopt;
}

void Toast::resetForTests() {
    for (auto& s : shownToasts()) {
        MainQueue::cancel(s.timer);
        if (auto view = s.view.lock()) view->removeFromSuperview();
    }
    shownToasts().clear();
    historyBytes() = 0;
}

}  // namespace platform
