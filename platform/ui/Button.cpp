/*
 * Keeps a button's titles, title colours, images and background images in one map per kind, keyed
 * by the exact control-state bit set. Setters write or erase a key, and the ...ForState getters
 * read only that key. The current... getters look up the control's present state and fall back to
 * the normal entry. titleLabel(), sizeThatFits and describeState all build on those current
 * values.
 */
#include "platform/ui/Button.h"

namespace platform {

namespace {
// A value stores it for the state; an empty optional erases the entry, so that state falls back to
// normal again.
template <typename T>
void put(std::map<uint32_t, T>& m, uint32_t state, std::optional<T> value) {
    if (value)
        m[state] = std::move(*value);
    else
        m.erase(state);
}
}  // namespace

Button::Button(Rect frame, ButtonType type) : Control(frame), type_(type), titleLabel_(Label::create()) {
    titleLabel_->setFont(Font::systemFontOfSize(type == ButtonType::System ? 15 : 18));
    titleLabel_->setTextAlignment(TextAlignment::Center);
    titleLabel_->setLineBreakMode(LineBreakMode::TruncateMiddle);
}

// Only an exact match, then the normal entry: a highlighted and selected button with only a
// selected title shows the normal title.
template <typename T>
std::optional<T> Button::lookup(const std::map<uint32_t, T>& m, uint32_t state) {
    if (auto it = m.find(state); it != m.end()) return it->second;
    if (auto it = m.find(ControlStateNormal); it != m.end()) return it->second;
    return std::nullopt;
}

void Button::setTitle(std::optional<std::string> title, uint32_t state) { put(titles_, state, std::move(title)); }
void Button::setTitleColor(std::optional<Color> color, uint32_t state) { put(titleColors_, state, color); }

void Button::setImage(std::shared_ptr<Image> image, uint32_t state) {
    // A null image becomes an empty optional, which clears the state.
    put(images_, state, image ? std::optional(std::move(image)) : std::nullopt);
}

void Button::setBackgroundImage(std::shared_ptr<Image> image, uint32_t state) {
    put(backgrounds_, state, image ? std::optional(std::move(image)) : std::nullopt);
}

std::optional<std::string> Button::titleForState(uint32_t state) const {
    auto it = titles_.find(state);
    return it == titles_.end() ? std::nullopt : std::optional(it->second);
}

std::optional<Color> Button::titleColorForState(uint32_t state) const {
    auto it = titleColors_.find(state);
    return it == titleColors_.end() ? std::nullopt : std::optional(it->second);
}

std::shared_ptr<Image> Button::imageForState(uint32_t state) const {
    auto it = images_.find(state);
    return it == images_.end() ? nullptr : it->second;
}

std::shared_ptr<Image> Button::backgroundImageForState(uint32_t state) const {
    auto it = backgrounds_.find(state);
    return it == backgrounds_.end() ? nullptr : it->second;
}

std::optional<std::string> Button::currentTitle() const { return lookup(titles_, state()); }

Color Button::currentTitleColor() const {
    if (auto c = lookup(titleColors_, state())) return *c;
    // The platform's defaults: white on a custom button, the tint on a system one.
    Color normal = type_ == ButtonType::System ? Color::rgb(0, 122, 255) : Color::whiteColor();
    // Reached only when neither the state nor normal has a colour; a disabled system button then
    // gets a dimmed colour, while a disabled custom one keeps white.
    if (type_ == ButtonType::System && (state() & ControlStateDisabled)) return Color::white(0.5, 0.35);
    return normal;
}

std::shared_ptr<Image> Button::currentImage() const { return lookup(images_, state()).value_or(nullptr); }

std::shared_ptr<Image> Button::currentBackgroundImage() const {
    return lookup(backgrounds_, state()).value_or(nullptr);
}

std::shared_ptr<Label> Button::titleLabel() const {
    // The label's text and colour are refreshed on each call, so the caller sees the present
    // state.
    titleLabel_->setText(currentTitle().value_or(""));
    titleLabel_->setTextColor(currentTitleColor());
    return titleLabel_;
}

Size Button::sizeThatFits(Size) const {
    Size title = titleLabel()->sizeThatFits({});
    Size image = currentImage() ? currentImage()->size() : Size{};
    // A background image's size stands in only when there is no current image.
    if (auto bg = currentBackgroundImage(); bg && image.width == 0) image = bg->size();
    double w = title.width + image.width + contentInsets_.left + contentInsets_.right;
    double h = std::max(title.height, image.height) + contentInsets_.top + contentInsets_.bottom;
    return {w, h};
}

std::string Button::describeState() const {
    std::string s = Control::describeState();
    auto add = [&](const std::string& part) { s += s.empty() ? part : " " + part; };
    if (auto img = currentImage()) add("image=" + img->describe());
    if (auto bg = currentBackgroundImage()) add("background=" + bg->describe());
    return s;
}

}  // namespace platform
