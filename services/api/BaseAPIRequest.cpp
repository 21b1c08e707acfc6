/*
 * Sends the app's API calls through the shared transport and keeps, per path, the operation last
 * started so it can be cancelled. requestWithPath checks the base URL, builds the URL and query,
 * and adds headers through addHTTPHeaders. It then reads the reply into an APIResult and calls the
 * completion on a later main-queue turn. The token it sent is returned, so after a 401 a caller
 * can compare it through isTokenReplaced.
 */
#include "services/api/BaseAPIRequest.h"

#include <vector>

#include "kit/PBUtils.h"
#include "platform/core/MainQueue.h"
#include "platform/core/Settings.h"
#include "services/api/APIResult.h"
#include "services/api/BaseAPISignature.h"
#include "services/api/QueryString.h"
#include "services/records/UserManager.h"

// A function-local static: one client for the process, made on the first call.
std::shared_ptr<BaseAPIRequest> BaseAPIRequest::sharedInstance() {
    static const auto instance = std::make_shared<BaseAPIRequest>();
    return instance;
}

std::string BaseAPIRequest::requestWithPath(const std::string& path, const std::string& method,
                                            const APIParameters& parameters, Completion completion) {
    std::string base = platform::Settings::apiBaseUrl();
    if (!platform::Settings::isServiceUrlAllowed(base)) {
        // Requests carry the password digest and the token: never in the clear.
        operationDictionary_.erase(path);
        if (completion)
            platform::MainQueue::async([completion = std::move(completion)] {
                completion(false, std::nullopt, platform::Error{"NSURLErrorDomain", -1022, "无法安全连接到服务器"});
            });
        return {};
    }
    HttpRequest request;
    request.method = method;
    request.url = base + path;
    // Only a non-empty map adds "?" and a query string.
    if (!parameters.empty()) {
        request.url += '?';
        request.url += queryString(parameters);
    }
    request.timeout = platform::Settings::httpTimeout();
    request.totalTimeout = platform::Settings::httpTotalTimeout();
    request.headers.emplace_back("Content-Type", "application/json; charset=utf-8");
    addHTTPHeaders(request, parameters);
    // The token is read back from the headers just added, so the returned value is exactly the one
    // sent.
    std::string authorization;
    for (const auto& [name, value] : request.headers)
        if (name == "Authorization") authorization = value;

    auto operation =
        HttpTransport::shared()->start(std::move(request), [completion = std::move(completion)](HttpResponse response) {
            if (!completion) return;
            // The reply is read here, on the main queue, and handed on with one more hop.
            APIResult result = APIResult::fromResponse(response);
            // Posted rather than called directly, so the completion runs on a later main-queue
            // turn.
            platform::MainQueue::async([completion, result = std::move(result)]() mutable {
                completion(result.success, std::move(result.reply), std::move(result.error));
            });
        });
    // A second request on the same path replaces the entry without cancelling the first, which
    // still completes; only the latest one can be cancelled by path.
    operationDictionary_[path] = std::move(operation);
    return authorization;
}

bool BaseAPIRequest::isTokenReplaced(const std::string& sentToken) {
    std::string stored = UserManager::userAuthByLogin();
    // An empty stored token means nobody is logged in, which gives false.
    return !stored.empty() && stored != sentToken;
}

void BaseAPIRequest::cancelRequest(const std::string& path) {
    if (path.empty()) return;
    auto it = operationDictionary_.find(path);
    if (it == operationDictionary_.end()) return;
    // The entry leaves the map before cancel runs, so anything cancel triggers finds the path
    // already gone.
    auto operation = std::move(it->second);
    operationDictionary_.erase(it);
    if (operation) operation->cancel();
}

void BaseAPIRequest::cancelAllRequests() {
    auto operations = std::move(operationDictionary_);
    // Clearing after the move leaves the map certainly empty, since the contents of a moved-from
    // map are unspecified.
    operationDictionary_.clear();
    for (auto& [path, operation] : operations)
        if (operation) operation->cancel();
}

void BaseAPIRequest::addHTTPHeaders(HttpRequest& request, const APIParameters& parameters) {
    auto deviceName = PBUtils::fetchDeviceType();
    std::string systemVersion = PBUtils::fetchSystemVersion();
    std::string appVersion = PBUtils::fetchAppVersion();
    std::string authorization = UserManager::userAuthByLogin();
    // The signature covers the same parameters as the query, together with the token that goes
    // into the Authorization header.
    std::string sign = BaseAPISignature::generateSignedString(parameters, authorization);

    // An unknown device model has no name; the header is then left out.
    if (deviceName) request.headers.emplace_back("Device-Name", *deviceName);
    request.headers.emplace_back("System-Name", "iOS");
    request.headers.emplace_back("System-Version", systemVersion);
    request.headers.emplace_back("App-Version", appVersion);
    request.headers.emplace_back("Authorization", authorization);
    request.headers.emplace_back("Sign", sign);
}

std::shared_ptr<HttpOperation> BaseAPIRequest::operationForPath(const std::string& path) const {
    auto it = operationDictionary_.find(path);
    return it == operationDictionary_.end() ? nullptr : it->second;
}

void BaseAPIRequest::releaseConnections() { HttpTransport::releaseSharedConnections(); }

// The operations keep running; only the map forgets them.
void BaseAPIRequest::resetForTests() { sharedInstance()->operationDictionary_.clear(); }
