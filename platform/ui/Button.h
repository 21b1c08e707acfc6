#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Control.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Label.h"

namespace platform {

enum class ButtonType { Custom, System };

// A control with a title and images per state. A state without its own value
// shows the normal state's, as on the platform.
class Button : public Control {
public:
    explicit Button(Rect frame = {}, ButtonType type = ButtonType::Custom);
    static std::shared_ptr<Button> buttonWithType(ButtonType type) { return std::make_shared<Button>(Rect{}, type); }
    static std::shared_ptr<Button> create(Rect frame = {}, ButtonType type = ButtonType::Custom) {
        return std::make_shared<Button>(frame, type);
    }

    ButtonType buttonType() const { return type_; }

    void setTitle(std::optional<std::string> title, uint32_t state = ControlStateNormal);
    void setTitleColor(std::optional<Color> color, uint32_t state = ControlStateNormal);
    void setImage(std::shared_ptr<Image> image, uint32_t state = ControlStateNormal);
    void setBackgroundImage(std::shared_ptr<Image> image, uint32_t state = ControlStateNormal);

    // What was set for exactly this state.
    std::optional<std::string> titleForState(uint32_t state) const;
    std::optional<Color> titleColorForState(uint32_t state) const;
    std::shared_ptr<Image> imageForState(uint32_t state) const;
    std::shared_ptr<Image> backgroundImageForState(uint32_t state) const;

    // What shows now: the current state's value, else the normal state's.
    std::optional<std::string> currentTitle() const;
    Color currentTitleColor() const;
    std::shared_ptr<Image> currentImage() const;
    std::shared_ptr<Image> currentBackgroundImage() const;

    // The label that draws the title: its font, alignment and lines are the
    // button's title style. Its text follows currentTitle().
    std::shared_ptr<Label> titleLabel() const;

    EdgeInsets contentEdgeInsets() const { return contentInsets_; }
    void setContentEdgeInsets(EdgeInsets e) { contentInsets_ = e; }
    EdgeInsets titleEdgeInsets() const { return titleInsets_; }
    void setTitleEdgeInsets(EdgeInsets e) { titleInsets_ = e; }
    EdgeInsets imageEdgeInsets() const { return imageInsets_; }
    void setImageEdgeInsets(EdgeInsets e) { imageInsets_ = e; }

    Size sizeThatFits(Size size) const override;
    std::string className() const override { return "Button"; }
    std::optional<std::string> displayedText() const override { return currentTitle(); }
    std::string describeState() const override;

private:
    template <typename T>
    static std::optional<T> lookup(const std::map<uint32_t, T>& m, uint32_t state);

    ButtonType type_;
    std::map<uint32_t, std::string> titles_;
    std::map<uint32_t, Color> titleColors_;
    std::map<uint32_t, std::shared_ptr<Image>> images_;
    std::map<uint32_t, std::shared_ptr<Image>> backgrounds_;
    std::shared_ptr<Label> titleLabel_;
    EdgeInsets contentInsets_;
    EdgeInsets titleInsets_;
    EdgeInsets imageInsets_;
};

}  // namespace platform
