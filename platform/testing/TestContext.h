#pragma once

#include <string>

namespace platform::testing {

// A fresh platform for one test: its own data folder under /tmp, a manual
// clock, an empty main queue, default settings and no observers. Removes the
// data folder when it ends.
class TestContext {
public:
    // 2026-03-15 02:00:00 UTC, 10:00 in Asia/Shanghai.
    static constexpr double kDefaultStart = 1773540000.0;

    explicit TestContext(double clockStart = kDefaultStart);
    ~TestContext();
    TestContext(const TestContext&) = delete;
    TestContext& operator=(const TestContext&) = delete;

    const std::string& dataFolder() const { return dataFolder_; }

private:
    std::string dataFolder_;
};

}  // namespace platform::testing
