#include "platform/ui/Toast.h"

#include <algorithm>
#include <mutex>

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/TextAlignment.h"

namespace platform {

namespace {

constexpr double kPadding = 10;
constexpr double kFontSize = 15;
// The app shows one per like; keep the recent ones only.
constexpr size_t kHistoryLimit = 100;

struct Shown {
    Toast::Record record;
    std::weak_ptr<ToastView> view;
    TimerId timer = 0;
};

std::vector<Shown>& shownToasts() {
    static std::vector<Shown> all;
    return all;
}

}  // namespace

void Toast::show(const std::shared_ptr<View>& view, const std::string& text, Point center, double duration) {
    if (!view) return;
    Font font = Font::systemFontOfSize(kFontSize);
    // Wraps within the view, leaving a margin at each side.
    double maxWidth = std::max(view->bounds().width() - 4 * kPadding, 1.0);
    Size textSize = font.measure(text, maxWidth);
    auto label = std::make_shared<ToastView>(Rect{0, 0, textSize.width + 2 * kPadding, textSize.height + 2 * kPadding});
    label->setText(text);
    label->setFont(font);
    label->setNumberOfLines(0);
    label->setTextColor(Color::whiteColor());
    label->setTextAlignment(TextAlignment::Center);
    label->setBackgroundColor(Color::white(0, 0.8));
    label->setCornerRadius(5);
    label->setCenter(center);
    view->addSubview(label);

    Shown shown;
    shown.record = {text, center, duration, Clock::now()};
    shown.view = label;
    std::weak_ptr<ToastView> weak = label;
    shown.timer = MainQueue::after(duration, [weak] {
        if (auto l = weak.lock()) l->removeFromSuperview();
    });
    auto& all = shownToasts();
    all.push_back(std::move(shown));
    if (all.size() > kHistoryLimit) all.erase(all.begin());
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
}

}  // namespace platform
