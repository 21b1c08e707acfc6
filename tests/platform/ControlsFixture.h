#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/AlertView.h"
#include "platform/graphics/RemoteImageLoader.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/Window.h"
#include "platform/testing/TestContext.h"

// A fresh platform plus a clean slate for the process-wide control state:
// no first responder, keyboard down, no shown alerts, no image loader.
class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override { clearControls(); }
    void TearDown() override { clearControls(); }

    static void clearControls() {
        platform::TextInput::resetForTests();
        platform::AlertView::resetForTests();
        platform::RemoteImageLoader::setShared(nullptr);
    }

    std::shared_ptr<platform::Window> makeWindow() { return platform::Window::create({0, 0, 320, 480}); }

    // A white 375 x 667 window on a screen of two pixels a point, for tests
    // that read a picture (their TearDown resets the screen).
    std::shared_ptr<platform::Window> makePictureWindow() {
        platform::Screen::setProfile({375, 667, 2});
        auto window = platform::Window::create({0, 0, 375, 667});
        window->setBackgroundColor(platform::Color::whiteColor());
        return window;
    }

    platform::testing::TestContext context_;
};
