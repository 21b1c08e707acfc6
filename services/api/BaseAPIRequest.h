#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Foundation.h"
#include "services/api/APIParameters.h"
#include "services/api/HttpTransport.h"

// The app's one API client. It builds the signed GET request for a relative
// path, sends it through the shared transport and reports the reply envelope
// to the completion on the main queue. Used on the main thread only.
class BaseAPIRequest {
public:
    // success, the parsed reply, the error; each screen decides what to show.
    using Completion =
        std::function<void(bool success, std::optional<platform::Json> reply, std::optional<platform::Error> error)>;

    static std::shared_ptr<BaseAPIRequest> sharedInstance();

    // Starts the request at once; the completion (when given) runs later on the
    // main queue, never inside this call. Absent parameters are empty ones.
    // Returns the login token the request carries ("Authorization", empty when
    // nobody is logged in), so that a 401 can be told from one on a token that
    // a login has replaced since.
    std::string requestWithPath(const std::string& path, const std::string& method, const APIParameters& parameters,
                                Completion completion);
    // Whether a login has stored a token other than `sentToken` since a request
    // carried it: a 401 on `sentToken` then needs no new login, only the request
    // again with the stored token. False while nobody is logged in.
    static bool isTokenReplaced(const std::string& sentToken);
    // Cancels the request last started for `path`; its completion then gets
    // (false, none, none). An empty path does nothing.
    void cancelRequest(const std::string& path);
    void cancelAllRequests();
    // Device, version, authorization and signature headers, appended in order.
    void addHTTPHeaders(HttpRequest& request, const APIParameters& parameters);

    // The operation registered for a path, if any.
    std::shared_ptr<HttpOperation> operationForPath(const std::string& path) const;
    // Closes the shared transport's kept-alive connections. The program calls it
    // before stopping its local server (quit, end of script, interrupt, check).
    static void releaseConnections();
    // Tests: forgets every registered operation without cancelling it.
    static void resetForTests();

private:
    // The request last started per path; entries stay after completion until
    // replaced or cancelled.
    std::map<std::string, std::shared_ptr<HttpOperation>> operationDictionary_;
};
