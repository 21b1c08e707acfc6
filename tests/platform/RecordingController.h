#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ViewController.h"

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
