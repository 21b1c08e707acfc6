/*
 * Runs the control commands: the command is the path after "_control/", and its arguments come
 * from the query parameters. Each command changes the reply script or the token store, then
 * answers {"ok": true} with 200, or {"ok": false, "error"} with 400.
 */
#include "devserver/ControlCommands.h"

#include <cstdlib>

namespace devserver {

namespace {

constexpr const char* kControlPrefix = "_control/";

// For a key given more than once, multimap::find yields one of its values; an absent key gives the
// fallback.
std::string param(const std::multimap<std::string, std::string>& params, const std::string& key,
                  const std::string& fallback = "") {
    auto it = params.find(key);
    return it == params.end() ? fallback : it->second;
}

ApiReply answer(bool ok, const std::string& error = "") {
    ApiReply reply;
    reply.status = ok ? 200 : 400;
    reply.body = ok ? nlohmann::json{{"ok", true}} : nlohmann::json{{"ok", false}, {"error", error}};
    return reply;
}

ApiReply next(const std::multimap<std::string, std::string>& params, ReplyScript& script) {
    std::string path = param(params, "path");
    if (path.empty()) return answer(false, "path is required");
    ScriptedReply reply;
    // A status that is not a number parses as 0, which the range check below refuses; "abc" gives
    // 0.
    reply.status = static_cast<int>(std::strtol(param(params, "status", "200").c_str(), nullptr, 10));
    if (reply.status < 100 || reply.status > 999) return answer(false, "status must be 100 to 999");
    reply.body = param(params, "body");
    // Without a "contentType" the ScriptedReply's own default stays.
    reply.contentType = param(params, "contentType", reply.contentType);
    // A delay that is not a number becomes 0.
    reply.delay = std::strtod(param(params, "delay", "0").c_str(), nullptr);
    // Only "1" turns hold and drop on; any other value leaves them off.
    reply.held = param(params, "hold") == "1";
    reply.dropConnection = param(params, "drop") == "1";
    if (auto after = param(params, "closeAfter"); !after.empty())
        reply.closeAfter = static_cast<size_t>(std::strtoull(after.c_str(), nullptr, 10));
    script.push(path, std::move(reply));
    return answer(true);
}

}  // namespace

bool isControlPath(const std::string& path) { return path.rfind(kControlPrefix, 0) == 0; }

ApiReply runControlCommand(const std::string& path, const std::multimap<std::string, std::string>& params,
                           ReplyScript& script, TokenStore& tokens) {
    // The path must start with the prefix, as isControlPath checks; a path shorter than the prefix
    // would make substr throw.
    std::string command = path.substr(std::string(kControlPrefix).size());
    if (command == "next") return next(params, script);
    if (command == "release") {
        std::string target = param(params, "path");
        if (target.empty())
            script.releaseAll();
        else
            script.release(target);
        return answer(true);
    }
    if (command == "expire") {
        std::string token = param(params, "token");
        if (token.empty())
            tokens.expireAll();
        else
            tokens.expire(token);
        return answer(true);
    }
    if (command == "drop-older-tokens") {
        std::string on = param(params, "on");
        if (on != "1" && on != "0") return answer(false, "on must be 1 or 0");
        tokens.setDropOlderAtIssue(on == "1");
        return answer(true);
    }
    if (command == "clear") {
        script.clear();
        return answer(true);
    }
    return answer(false, "unknown command");
}

}  // namespace devserver
