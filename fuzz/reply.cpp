// A server reply through the real request path: the client builds and signs
// the request, the scripted transport answers it with the status and body from
// the input, and the completion must run once with values that fit the reply.
// Input: two bytes of status (100 to 599), then the body.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "FuzzCheck.h"
#include "platform/core/Foundation.h"
#include "platform/core/MainQueue.h"
#include "platform/core/Settings.h"
#include "platform/testing/TestContext.h"
#include "services/api/BaseAPIRequest.h"
#include "services/api/ScriptedTransport.h"

namespace {

const std::string kPath = "v1/user/login";

struct Outcome {
    int calls = 0;
    bool success = false;
    std::optional<platform::Json> reply;
    std::optional<platform::Error> error;
};

// One platform for the whole run: a fresh data folder and database per input
// would cost far more than the reply itself.
struct Run {
    platform::testing::TestContext context;
};

// What one input registers goes with it: the transport's record of requests
// and the client's operation for the path. Left behind, every input would end
// with more allocated than freed, and libFuzzer runs a whole leak check after
// each such input, over a heap that keeps growing.
struct PerInput {
    std::shared_ptr<ScriptedTransport> transport = std::make_shared<ScriptedTransport>();
    PerInput() { HttpTransport::setShared(transport); }
    ~PerInput() {
        BaseAPIRequest::resetForTests();
        HttpTransport::setShared(nullptr);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Run run;
    if (size < 2) return 0;
    PerInput input;
    long status = 100 + (data[0] << 8 | data[1]) % 500;
    std::string body(reinterpret_cast<const char*>(data) + 2, size - 2);

    auto outcome = std::make_shared<Outcome>();
    BaseAPIRequest::sharedInstance()->requestWithPath(
        kPath, "GET", {{"Phone", "13800138000"}},
        [outcome](bool success, std::optional<platform::Json> reply, std::optional<platform::Error> error) {
            ++outcome->calls;
            outcome->success = success;
            outcome->reply = std::move(reply);
            outcome->error = std::move(error);
        });
    FUZZ_CHECK(outcome->calls == 0);  // never inside the call
    FUZZ_CHECK(input.transport->reply(kPath, status, body));
    FUZZ_CHECK(platform::MainQueue::pumpUntil([&] { return outcome->calls > 0; }));
    platform::MainQueue::pump();
    FUZZ_CHECK(outcome->calls == 1);

    bool readable = body.size() <= platform::Settings::replySizeLimit();
    auto parsed = readable ? platform::parseJson(body) : std::nullopt;
    if (status >= 200 && status <= 299) {
        FUZZ_CHECK(outcome->reply.has_value() == parsed.has_value());
        FUZZ_CHECK(outcome->error.has_value() != parsed.has_value());
        if (parsed) FUZZ_CHECK(*outcome->reply == *parsed);
        if (outcome->success) {
            const platform::Json* code = platform::member(*outcome->reply, "StatusCode");
            FUZZ_CHECK(code && platform::integerValue(*code) == 1);
        }
    } else {
        FUZZ_CHECK(!outcome->success);
        FUZZ_CHECK(!outcome->reply);
        if (status == 401) FUZZ_CHECK(outcome->error && outcome->error->code == 401);
        if (status >= 500 && status <= 599) {
            FUZZ_CHECK(outcome->error && outcome->error->code == 555 && outcome->error->description);
            auto message = parsed ? platform::memberString(*parsed, "Message") : std::nullopt;
            if (message && !message->empty()) FUZZ_CHECK(*outcome->error->description == *message);
        }
    }
    return 0;
}
