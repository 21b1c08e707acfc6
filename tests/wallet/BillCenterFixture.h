#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "WalletFixture.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "wallet/PVABillCenterVC.h"

inline constexpr const char* kBillsPath = "v1/user/getUserBills";

// One statement entry as the server sends it.
inline platform::Json billEntry(const std::string& time, const std::string& title, platform::Json amount,
                                platform::Json current) {
    return {{"Date", time},
            {"Title", title},
            {"Amount", std::move(amount)},
            {"CurrentAmount", std::move(current)},
            {"Type", "4"}};
}

// A day of `count` entries of +1 each, newest first, the newest ending at `balance`.
inline platform::Json billDay(const std::string& day, int count, double balance) {
    platform::Json list = platform::Json::array();
    for (int i = 0; i < count; ++i) {
        char time[16];
        std::snprintf(time, sizeof time, "%02d:%02d", 20 - i / 60 % 20, 59 - i % 60);
        list.push_back(billEntry(time, "点击广告", 1, balance - i));
    }
    return {{"Date", day}, {"List", list}};
}

inline platform::Json billPage(std::vector<platform::Json> groups) {
    return {{"ResultList", platform::Json(std::move(groups))}};
}

// A first page of two days, ten entries each: a full page.
inline platform::Json fullFirstPage() {
    return billPage({billDay("2016/01/31", 10, 300), billDay("2016/01/30", 10, 290)});
}

// Puts a held request through to the scripted transport later than those
// started after it, so a test can answer an older request last.
class HoldingTransport : public HttpTransport {
public:
    explicit HoldingTransport(std::shared_ptr<ScriptedTransport> inner) : inner_(std::move(inner)) {}

    std::shared_ptr<HttpOperation> start(HttpRequest request, Handler handler) override {
        if (!holdNext_) return inner_->start(std::move(request), std::move(handler));
        holdNext_ = false;
        held_.emplace_back(std::move(request), std::move(handler));
        return std::make_shared<NoCancel>();
    }
    // The next request started is held.
    void holdNext() { holdNext_ = true; }
    // The held requests go on to the scripted transport, after all there.
    void release() {
        auto held = std::move(held_);
        held_.clear();
        for (auto& [request, handler] : held) operations_.push_back(inner_->start(request, handler));
    }

private:
    class NoCancel : public HttpOperation {
    public:
        void cancel() override {}
    };
    std::shared_ptr<ScriptedTransport> inner_;
    bool holdNext_ = false;
    std::vector<std::pair<HttpRequest, Handler>> held_;
    std::vector<std::shared_ptr<HttpOperation>> operations_;
};

class BillCenterTest : public WalletTest {
protected:
    void SetUp() override {
        WalletTest::SetUp();
        HttpTransport::setShared(holding);
    }

    std::shared_ptr<PVABillCenterVC> open() {
        screen = show(std::make_shared<PVABillCenterVC>());
        return screen;
    }
    // Opens the screen and answers its first load with `first`.
    void openWith(const platform::Json& first) {
        open();
        ASSERT_TRUE(answerBills(first));
        dismissMessage();
    }
    bool answerBills(const platform::Json& result) { return answerOk(kBillsPath, result); }

    // The parameters of the oldest statement request still waiting.
    std::map<std::string, std::string> pending() const {
        auto request = transport->pendingRequest(kBillsPath);
        return request ? ScriptedTransport::parametersOf(*request) : std::map<std::string, std::string>{};
    }
    std::string askedPage() const {
        auto p = pending();
        auto page = p.find("pageNumber");
        return page == p.end() ? "<none>" : page->second;
    }

    // The day texts of the list, in table order.
    std::vector<std::string> days() const {
        std::vector<std::string> out;
        for (const auto& group : screen->billList()) out.push_back(group.date);
        return out;
    }
    bool footerShown() const { return !screen->refreshFooterView()->isHidden(); }
    bool pullUp() { return driver.pullUp(screen->tableView()); }
    bool pullDown() { return driver.pullDown(screen->tableView()); }

    // The day and balance texts of a new header of the section.
    std::pair<std::string, std::string> header(int64_t section) {
        auto view = screen->createHeaderViewInSection(section);
        auto text = [&](int64_t tag) {
            auto label = std::dynamic_pointer_cast<platform::Label>(view->viewWithTag(tag));
            return label ? label->text() : "<no label>";
        };
        return {text(PVABillCenterVC::kHeaderDateTag), text(PVABillCenterVC::kHeaderBalanceTag)};
    }

    // Taps a bar button or a panel's text and lets every slide finish.
    void tapAndSlide(const std::string& text) {
        ASSERT_TRUE(driver.tapText(text)) << driver.lastFailure();
        driver.advance(PVABillCenterVC::kSlideDuration);
    }
    void tapDimmedArea() { ASSERT_TRUE(driver.tapAt({187, 600})) << driver.lastFailure(); }
    std::shared_ptr<platform::TextField> field(int64_t tag) const { return screen->panelField(tag); }
    // The panels and panel overlays on the screen's view.
    int panelOverlays() const {
        int n = 0;
        for (auto& v : screen->view()->subviews())
            if (v->tag() == PVABillCenterVC::kPanelOverlayTag) ++n;
        return n;
    }

    std::shared_ptr<HoldingTransport> holding = std::make_shared<HoldingTransport>(transport);
    std::shared_ptr<PVABillCenterVC> screen;
};
