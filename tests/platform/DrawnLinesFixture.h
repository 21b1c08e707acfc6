#pragma once

#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Window.h"
#include "tests/platform/ControlsFixture.h"

// Pango's own layout of one line in the app's fonts, as the renderer makes
// it: what a line looks like shaped whole, to hold a drawing against.
class PangoLine {
public:
    // The text handed to Pango as the app hands every text (TextMeasurer::
    // setText), or as it stands (AsGiven: UTF-8, Pango's layout of it with
    // none of the app's rules on it).
    struct AsGiven {};
    PangoLine(const std::string& text, const platform::Font& font) : PangoLine(font) {
        platform::TextMeasurer::setText(layout_, text);
    }
    PangoLine(const std::string& text, const platform::Font& font, AsGiven) : PangoLine(font) {
        pango_layout_set_text(layout_, text.data(), static_cast<int>(text.size()));
    }
    ~PangoLine() { g_object_unref(layout_); }
    PangoLine(const PangoLine&) = delete;
    PangoLine& operator=(const PangoLine&) = delete;

    // The pen's advance over the line, and its logical rectangle in Pango units.
    double advance() const { return logical().width / double(PANGO_SCALE); }
    PangoRectangle logical() const {
        PangoRectangle r;
        pango_layout_get_extents(layout_, nullptr, &r);
        return r;
    }
    PangoLayout* layout() const { return layout_; }

private:
    explicit PangoLine(const platform::Font& font) {
        // One font map for every line, as the renderer keeps one: opening
        // the fonts anew for each would cost more than drawing.
        static PangoFontMap* map = platform::TextMeasurer::newFontMap();
        PangoContext* context = pango_font_map_create_context(map);
        platform::TextMeasurer::prepareContext(context);
        layout_ = pango_layout_new(context);
        g_object_unref(context);
        platform::TextMeasurer::prepareLayout(layout_, font.pointSize(), font.isBold());
    }

    PangoLayout* layout_ = nullptr;
};

// Views on a white picture window, drawn with every drawn line of text
// recorded through the renderer's line observer.
class DrawnLinesTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        window = makePictureWindow();
        window->makeKeyAndVisible();
        platform::Renderer::setLineObserver([this](const platform::Renderer::DrawnLine& line) { drawn.push_back(line); });
    }
    void TearDown() override {
        platform::Renderer::setLineObserver(nullptr);
        platform::Screen::reset();
        ControlsTest::TearDown();
    }

    // A one-line label of the text on white, as wide as it measures, at (x, y).
    static std::shared_ptr<platform::Label> oneLineLabel(const platform::Font& font, const std::string& text, double x,
                                                         double y) {
        auto label = platform::Label::create();
        label->setFont(font);
        label->setText(text);
        label->setNumberOfLines(1);
        label->setBackgroundColor(platform::Color::whiteColor());
        const platform::Size fit = label->sizeThatFits({0, 0});
        label->setFrame({x, y, fit.width, fit.height});
        return label;
    }

    // The lines drawn in the view's frame when the window is drawn; the
    // picture stays in `picture`.
    std::vector<platform::Renderer::DrawnLine> draw(const platform::View& view, double scale) {
        drawn.clear();
        picture = platform::Renderer::draw(*window, scale);
        EXPECT_TRUE(picture);
        return drawnIn(view.frame());
    }
    // The lines drawn last in a box, in the window's points.
    std::vector<platform::Renderer::DrawnLine> drawnIn(platform::Rect f) const {
        constexpr double kSame = 1e-3;
        std::vector<platform::Renderer::DrawnLine> mine;
        for (auto& line : drawn)
            if (std::abs(line.box.minX() - f.minX()) < kSame && std::abs(line.box.minY() - f.minY()) < kSame &&
                std::abs(line.box.width() - f.width()) < kSame && std::abs(line.box.height() - f.height()) < kSame)
                mine.push_back(line);
        return mine;
    }

    std::shared_ptr<platform::Window> window;
    std::vector<platform::Renderer::DrawnLine> drawn;
    std::shared_ptr<platform::Image> picture;
};
