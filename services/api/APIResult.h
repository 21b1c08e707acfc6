#pragma once

#include <optional>

#include "platform/core/Foundation.h"
#include "services/api/HttpTransport.h"

// What a request's completion receives: the success flag, the parsed reply and
// the error, each possibly absent.
struct APIResult {
    bool success = false;
    std::optional<platform::Json> reply;
    std::optional<platform::Error> error;

    // Reads a finished transfer: a 2xx reply as the JSON envelope, anything
    // else through the fixed table of failures.
    static APIResult fromResponse(const HttpResponse& response);
};
