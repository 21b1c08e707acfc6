#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/AlertView.h"
#include "platform/graphics/RemoteImageLoader.h"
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

    platform::testing::TestContext context_;
};
