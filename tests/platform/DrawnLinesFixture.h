#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/graphics/Image.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Window.h"
#include "tests/platform/ControlsFixture.h"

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
