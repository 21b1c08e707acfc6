#pragma once

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "devserver/DemoData.h"
#include "devserver/TokenStore.h"

namespace devserver {

// What the server keeps between requests.
struct ServerState {
    DemoData data;
    TokenStore tokens;
    // The server's clock (seconds since 1970; the system clock when empty) and
    // the time zone its days and times are told in.
    std::function<double()> clock;
    std::string timeZone = "Asia/Shanghai";
    // For tests: run by a withdrawal once its request is read, before its card
    // and balance are checked, so a test can land another request in between.
    std::function<void()> beforeWithdrawal;

    // The clock's whole second.
    int64_t now() const;
};

// A signed request that reached an endpoint. `userId` is set when the endpoint
// needs a login and the token names a user.
struct ApiRequest {
    std::string path;
    std::multimap<std::string, std::string> params;
    std::string token;
    std::optional<std::string> userId;

    std::optional<std::string> param(const std::string& key) const;
};

// An HTTP status with a JSON body.
struct ApiReply {
    int status = 200;
    nlohmann::json body;

    // The app's reply envelope: "StatusCode", "Message" and "Result".
    static ApiReply envelope(int statusCode, const std::string& message, nlohmann::json result = nullptr,
                             int httpStatus = 200);
};

// A request on a raw path: not signed, no token, any method (the image service
// and the outside web APIs). Header names in lower case.
struct RawRequest {
    std::string method;
    std::string path;  // no leading "/"
    std::multimap<std::string, std::string> params;
    std::map<std::string, std::string> headers;
    std::string body;

    std::optional<std::string> param(const std::string& key) const;
};

// Any status, content type and bytes.
struct RawReply {
    int status = 200;
    std::string contentType = "application/json; charset=utf-8";
    std::string body;

    static RawReply json(const nlohmann::json& body, int status = 200);
};

// The API's endpoints by path (no leading "/"), and the raw routes by path
// prefix, which skip the signature and token checks.
class ApiRouter {
public:
    using Handler = std::function<ApiReply(const ApiRequest&, ServerState&)>;
    struct Route {
        bool needsLogin = false;
        Handler handler;
    };
    using RawHandler = std::function<RawReply(const RawRequest&, ServerState&)>;

    void add(const std::string& path, bool needsLogin, Handler handler);
    const Route* find(const std::string& path) const;

    // Every path starting with `prefix` ("wechat/") goes to `handler`; the
    // longest matching prefix wins.
    void addRaw(const std::string& prefix, RawHandler handler);
    const RawHandler* findRaw(const std::string& path) const;

private:
    std::map<std::string, Route> routes_;
    std::map<std::string, RawHandler> rawRoutes_;
};

}  // namespace devserver
