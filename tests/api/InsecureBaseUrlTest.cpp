#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ApiTestSupport.h"
#include "platform/core/Log.h"
#include "services/api/ScriptedTransport.h"

namespace {

// A base URL that would carry the password digest in the clear is refused
// before anything is sent; the log says why without the request's query.
TEST(InsecureBaseUrlTest, PlainHttpToAnotherHostIsRefusedBeforeSending) {
    platform::testing::TestContext context;
    std::vector<std::string> lines;
    platform::Log::setSink([&lines](std::string_view line) { lines.emplace_back(line); });
    auto transport = std::make_shared<ScriptedTransport>();
    HttpTransport::setShared(transport);
    BaseAPIRequest::resetForTests();
    platform::Settings::overrideValue("api_base_url", "http://api.example.com/");

    auto first = sendRequest("v1/user/login", {{"userName", "13800138000"}, {"password", "dc3949ba59abbe56"}});
    auto second = sendRequest("v1/user/login", {{"userName", "13800138000"}, {"password", "dc3949ba59abbe56"}});
    EXPECT_FALSE(first->called);  // still later, on the main queue
    ASSERT_TRUE(awaitCompletion(first));
    ASSERT_TRUE(awaitCompletion(second));
    EXPECT_TRUE(transport->history().empty());
    EXPECT_FALSE(first->success);
    ASSERT_TRUE(first->error);
    EXPECT_EQ(first->error->code, -1022);

    ASSERT_EQ(lines.size(), 1u);  // once, however many requests
    EXPECT_NE(lines[0].find("http://api.example.com"), std::string::npos);
    EXPECT_EQ(lines[0].find("dc3949ba59abbe56"), std::string::npos);
    EXPECT_EQ(lines[0].find("userName"), std::string::npos);

    HttpTransport::setShared(nullptr);
    BaseAPIRequest::resetForTests();
}

}  // namespace
