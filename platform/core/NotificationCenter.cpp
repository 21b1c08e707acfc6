/*
 * Keeps a process-wide list of observers, each a name, an owner tag and a handler, guarded by one
 * mutex. addObserver appends an entry and hands out its id, and removeObserver and removeAll erase
 * entries by id or by owner. post copies the matching handlers out under the lock, then calls them
 * unlocked in the list's order, checking that each is still registered just before its call.
 */
#include "platform/core/NotificationCenter.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace platform {

namespace {
struct Entry {
    NotificationCenter::ObserverId id;
    std::string name;
    const void* owner;
    NotificationCenter::Handler handler;
};
struct NotificationState {
    std::mutex m;
    std::vector<Entry> entries;
    // Ids start at 1 and only grow, across reset() too, so an id kept from before a reset never
    // matches a newer observer.
    NotificationCenter::ObserverId next = 1;
};
NotificationState& notificationState() {
    static NotificationState s;
    return s;
}
}  // namespace

NotificationCenter::ObserverId NotificationCenter::addObserver(std::string name, const void* owner, Handler handler) {
    auto& s = notificationState();
    std::lock_guard lock(s.m);
    auto id = s.next++;
    s.entries.push_back({id, std::move(name), owner, std::move(handler)});
    return id;
}

void NotificationCenter::removeObserver(ObserverId id) {
    auto& s = notificationState();
    std::lock_guard lock(s.m);
    std::erase_if(s.entries, [id](const Entry& e) { return e.id == id; });
}

void NotificationCenter::removeAll(const void* owner) {
    auto& s = notificationState();
    std::lock_guard lock(s.m);
    std::erase_if(s.entries, [owner](const Entry& e) { return e.owner == owner; });
}

void NotificationCenter::post(const std::string& name, Json userInfo, const void* object) {
    // Handlers run outside the lock and may add or remove observers as they go;
    // one removed meanwhile is no longer called.
    std::vector<std::pair<ObserverId, Handler>> targets;
    {
        auto& s = notificationState();
        std::lock_guard lock(s.m);
        for (const auto& e : s.entries)
            if (e.name == name) targets.emplace_back(e.id, e.handler);
    }
    Notification note{name, object, std::move(userInfo)};
    for (auto& [id, handler] : targets) {
        bool stillThere;
        {
            auto& s = notificationState();
            std::lock_guard lock(s.m);
            stillThere = std::any_of(s.entries.begin(), s.entries.end(), [id = id](const Entry& e) { return e.id == id; });
        }
        if (stillThere) handler(note);
    }
}

void NotificationCenter::reset() {
    auto& s = notificationState();
    std::lock_guard lock(s.m);
    s.entries.clear();
}

}  // namespace platform
