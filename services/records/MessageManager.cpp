#include "services/records/MessageManager.h"

#include <cstdint>
#include <limits>

#include "services/records/PVADatabaseSession.h"
#include "services/records/PVADatabaseStatement.h"

namespace {
int64_t bounded(size_t value) {
    constexpr auto kMax = static_cast<size_t>(std::numeric_limits<int64_t>::max());
    return static_cast<int64_t>(value > kMax ? kMax : value);
}
}  // namespace

std::vector<std::shared_ptr<MessageInfo>> MessageManager::fetchMessagesForRange(platform::Range range) {
    std::vector<std::shared_ptr<MessageInfo>> page;
    // Held across the query and the nested loads, so a message stored meanwhile waits for the page.
    PVADatabaseSession session;
    if (!session || range.length == 0) return page;
    PVADatabaseStatement query(session.handle(),
                               "SELECT msg_id FROM tbl_messageinfo ORDER BY time DESC LIMIT ? OFFSET ?");
    query.bindInteger(bounded(range.length)).bindInteger(bounded(range.location));
    while (query.next()) {
        auto msgId = query.text("msg_id");
        if (!msgId) continue;
        auto message = MessageInfo::initById(*msgId);
        if (message->mTitle && !message->mTitle->empty()) page.push_back(std::move(message));
    }
    return page;
}
