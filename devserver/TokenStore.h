#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace devserver {

// Login tokens the server has issued, each naming its user; thread-safe.
class TokenStore {
public:
    std::string issue(const std::string& userId);
    // The user of a live token; none for an unknown, empty or expired one.
    std::optional<std::string> userFor(const std::string& token) const;
    void expire(const std::string& token);
    void expireAll();
    size_t liveCount() const;

private:
    mutable std::mutex m_;
    std::map<std::string, std::string> users_;
};

}  // namespace devserver
