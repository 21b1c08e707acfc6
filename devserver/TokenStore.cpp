/*
 * Keeps a map from random token to user id behind one mutex. issue adds entries, userFor looks
 * them up, and expire and expireAll remove them. With dropOlder_ set, issue first erases every
 * token of that user, so only the newest one stays live.
 */
#include "devserver/TokenStore.h"

#include "devserver/Digest.h"

namespace devserver {

std::string TokenStore::issue(const std::string& userId) {
    std::string token = randomHex(16);
    std::lock_guard lock(m_);
    // A linear scan over all live tokens, done under the same lock as the insert, so no lookup can
    // see both the old and the new token.
    if (dropOlder_) std::erase_if(users_, [&](const auto& entry) { return entry.second == userId; });
    users_[token] = userId;
    return token;
}

void TokenStore::setDropOlderAtIssue(bool on) {
    std::lock_guard lock(m_);
    dropOlder_ = on;
}

bool TokenStore::dropOlderAtIssue() const {
    std::lock_guard lock(m_);
    return dropOlder_;
}

std::optional<std::string> TokenStore::userFor(const std::string& token) const {
    std::lock_guard lock(m_);
    if (token.empty()) return std::nullopt;
    auto it = users_.find(token);
    if (it == users_.end()) return std::nullopt;
    return it->second;
}

void TokenStore::expire(const std::string& token) {
    std::lock_guard lock(m_);
    users_.erase(token);
}

void TokenStore::expireAll() {
    std::lock_guard lock(m_);
    users_.clear();
}

size_t TokenStore::liveCount() const {
    std::lock_guard lock(m_);
    return users_.size();
}

}  // namespace devserver
