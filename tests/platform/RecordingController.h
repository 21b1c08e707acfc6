#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/graphics/Screen.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/testing/TestContext.h"

// A screen that writes each life-cycle callback into a shared log as
// "<name>.<event>", so a test can compare the order with what it expects.
using EventLog = std::shared_ptr<std::vector<std::string>>;

class RecordingController : public platform::ViewController {
public:
    RecordingController(std::string name, EventLog log) : name_(std::move(name)), log_(std::move(log)) {}
    static std::shared_ptr<RecordingController> make(std::string name, EventLog log) {
        return std::make_shared<RecordingController>(std::move(name), std::move(log));
    }

    void viewDidLoad() override { note("load"); }
    void viewWillAppear(bool) override {
        note("willAppear");
        if (onWillAppear) onWillAppear();
    }
    void viewDidAppear(bool) override { note("didAppear"); }
    void viewWillDisappear(bool) override { note("willDisappear"); }
    void viewDidDisappear(bool) override { note("didDisappear"); }
    void didReceiveMemoryWarning() override { note("memoryWarning"); }

    std::function<void()> onWillAppear;

private:
    void note(const char* event) { log_->push_back(name_ + "." + event); }
    std::string name_;
    EventLog log_;
};

inline EventLog makeLog() { return std::make_shared<std::vector<std::string>>(); }

// A fresh platform, a window of the screen's size and a shared event log.
class ControllerTestBase : public ::testing::Test {
public:
    platform::testing::TestContext context;
    EventLog log = makeLog();
    std::shared_ptr<platform::Window> window = platform::Window::create(platform::Screen::main().bounds());

    std::shared_ptr<RecordingController> screen(const std::string& name) {
        return RecordingController::make(name, log);
    }
    // The events so far, leaving the log empty.
    std::vector<std::string> take() {
        auto out = *log;
        log->clear();
        return out;
    }
};
