#include "services/api/APIResult.h"

#include <string>

#include "platform/core/Settings.h"

namespace {

using platform::Error;
using platform::Json;

constexpr const char* kURLDomain = "NSURLErrorDomain";

// A body over the reply size limit is read as one that does not parse.
std::optional<Json> readBody(const std::string& body) {
    if (body.size() > platform::Settings::replySizeLimit()) return std::nullopt;
    return platform::parseJson(body);
}

// A 2xx reply: any JSON value; success exactly when its "StatusCode" reads as
// the integer 1. A top-level value that is not an object has no "StatusCode",
// so it is a failure that still hands over the reply.
APIResult fromSuccessfulReply(const std::string& body) {
    APIResult result;
    auto parsed = readBody(body);
    if (!parsed) {
        result.error = Error{"NSCocoaErrorDomain", 3840, std::string("未能读取数据，因为它的格式不正确。")};
        return result;
    }
    const Json* statusCode = platform::member(*parsed, "StatusCode");
    result.success = statusCode && platform::integerValue(*statusCode) == 1;
    result.reply = std::move(*parsed);
    return result;
}

// The body's "Message" when it is JSON text that is not empty.
std::optional<std::string> bodyMessage(const std::string& body) {
    auto parsed = readBody(body);
    if (!parsed) return std::nullopt;
    auto message = platform::memberString(*parsed, "Message");
    if (!message || message->empty()) return std::nullopt;
    return message;
}

std::optional<Error> errorForStatus(long status, const std::string& body) {
    auto fixed = [](int64_t code, const char* text) { return Error{kURLDomain, code, std::string(text)}; };
    if (status >= 301 && status <= 399) return Error{kURLDomain, 319, bodyMessage(body).value_or("系统维护中")};
    switch (status) {
        case 400:
            return fixed(400, "请求出错");
        case 401:
            return fixed(401, "授权过期");
        case 403:
            return fixed(403, "禁止访问");
        case 404:
            return fixed(404, "服务繁忙");
        case 410:
            return fixed(410, "系统出错");
        case 429:
            return fixed(429, "请求过多，系统繁忙");
        default:
            break;
    }
    if (status >= 500 && status <= 599) return Error{kURLDomain, 555, bodyMessage(body).value_or("服务器错误")};
    // Another 4xx without a body is still a refusal the user must see (a
    // request line too long answers 414 with nothing): it reads as a 400.
    if (body.empty() && status >= 400 && status <= 499) return Error{kURLDomain, status, std::string("请求出错")};
    // Any other status: an empty body is no body, and the failure carries no error.
    if (body.empty()) return std::nullopt;
    auto parsed = readBody(body);
    if (!parsed) return fixed(886, "任务超时");
    return Error{kURLDomain, 443, platform::memberString(*parsed, "Message")};
}

}  // namespace

APIResult APIResult::fromResponse(const HttpResponse& response) {
    using Outcome = HttpResponse::Outcome;
    if (response.outcome == Outcome::TimedOut) return {false, std::nullopt, Error{"请求超时", -1001, "请求超时"}};
    if (response.outcome != Outcome::Received) return {};
    if (response.status >= 200 && response.status <= 299) return fromSuccessfulReply(response.body);
    return {false, std::nullopt, errorForStatus(response.status, response.body)};
}
