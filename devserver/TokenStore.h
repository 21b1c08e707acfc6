#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace devserver {

// Login tokens the server has issued, each naming its user; thread-safe.
class TokenStore {
public:
    // A fresh token for the user; with dropOlderAtIssue on, the user's earlier
    // tokens stop working at the same moment.
    std::string issue(const std::string& userId);
    void setDropOlderAtIssue(bool on);
    bool dropOlderAtIssue() const;
    // The user of a live token; none for an unknown, empty or expired one.
    std::optional<std::string> userFor(const std::string& token) const;
    void expire(const std::string& token);
    void expireAll();
    size_t liveCount() const;

private:
    mutable std::mutex m_;
    std::map<std::string, std::string> users_;
    bool dropOlder_ = false;
};

}  // namespace devserver
