/*
 * Factories for widgets that the shop pages share. makeLabel is the base of every text piece;
 * stripTitle adds a tag to a centred makeLabel; makeTitleStrip puts two such titles and a red bar
 * into a 30-high strip; addToolButtons fills an existing bar with equal-width buttons, markers and
 * separators. Each piece gets the tag its caller passes, or kMarkerTag for the markers.
 */
#include "community/PVAShopPieces.h"

#include "kit/PBUtils.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextAlignment.h"

using platform::Color;

namespace PVAShopPieces {
std::shared_ptr<platform::Label> makeLabel(platform::Rect frame, platform::TextAlignment alignment, double fontSize,
                                           Color color, const std::string& text) {
    auto label = platform::Label::create(frame);
    label->setBackgroundColor(Color::clearColor());
    label->setTextAlignment(alignment);
    label->setFont(platform::Font::systemFontOfSize(fontSize));
    label->setTextColor(color);
    label->setText(text);
    return label;
}

namespace {

// Kept in an unnamed namespace, so it is visible only in this file.
std::shared_ptr<platform::Label> stripTitle(platform::Rect frame, const std::string& text, Color color, int64_t tag) {
    auto label = makeLabel(frame, platform::TextAlignment::Center, 15, color, text);
    label->setTag(tag);
    return label;
}

}  // namespace

std::shared_ptr<platform::View> makeTitleStrip(double y, const std::string& first, const std::string& second,
                                               int64_t firstTag, int64_t secondTag, int64_t barTag) {
    const double w = static_cast<double>(PBUtils::fetchScreenWidth());
    // Centres a 100-wide title in each half of the screen: at width 375, each half is 187.5 wide
    // and inset = 43.75, so the titles start at 43.75 and 231.25.
    const double inset = (w / 2 - 100) / 2;
    auto strip = platform::View::create({0, y, w, 30});
    strip->setBackgroundColor(Color::whiteColor());
    strip->addSubview(stripTitle({inset, 5, 100, 20}, first, Color::rgb(157, 75, 63), firstTag));
    strip->addSubview(stripTitle({w / 2 + inset, 5, 100, 20}, second, Color::blackColor(), secondTag));
    // The bar has the same x and width as the first title and sits at y 28, filling the strip's
    // last two points.
    auto bar = platform::View::create({inset, 28, 100, 2});
    bar->setTag(barTag);
    bar->setBackgroundColor(Color::rgb(240, 10, 0));
    strip->addSubview(bar);
    return strip;
}

void addToolButtons(platform::View& bar, const std::vector<std::string>& titles, int64_t firstTag, double separatorY,
                    const void* owner, std::function<void()> onTap) {
    // Returning early on an empty list avoids dividing the width by zero.
    if (titles.empty()) return;
    const double w = static_cast<double>(PBUtils::fetchScreenWidth());
    // Three titles on a 375-wide screen give buttons 125 wide.
    const double width = w / static_cast<double>(titles.size());
    const double height = bar.height();
    for (size_t i = 0; i < titles.size(); ++i) {
        const double x = width * static_cast<double>(i);
        auto button = platform::Button::create({x, 0, width, height});
        button->setTag(firstTag + static_cast<int64_t>(i));
        button->titleLabel()->setFont(platform::Font::systemFontOfSize(15));
        button->setTitleColor(Color::blackColor());
        button->setTitle(titles[i]);
        button->addTarget(
            owner, [onTap](platform::Control&) { onTap(); }, platform::ControlEventTouchUpInside);
        // The marker sits right of the button's centre, 10 points over for the first button and 30
        // for the others: at width 125, that puts it at x 72.5 or 92.5 inside the button.
        auto marker = platform::ImageView::create({width / 2 + (i == 0 ? 10 : 30), 0, 12, 8});
        marker->setTag(kMarkerTag);
        marker->setBackgroundColor(Color::rgb(0, 0, 255));
        button->addSubview(marker);
        bar.addSubview(button);
        // A separator goes after every button except the last, at the boundary x = width × (i +
        // 1).
        if (i + 1 < titles.size()) {
            auto separator = platform::View::create({width * static_cast<double>(i + 1), separatorY, 1, 10});
            separator->setBackgroundColor(Color::rgb(230, 230, 230));
            bar.addSubview(separator);
        }
    }
}

}  // namespace PVAShopPieces
