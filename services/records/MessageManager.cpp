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
    // Held across the query, so a message stored meanwhile waits for the page.
    PVADatabaseSession session;
    if (!session || range.length == 0) return page;
    // The whole page in one query: each row becomes its record directly. Rows
    // that could not be listed (no id, no title) are left out before the skip
    // and the count, so they never shorten a page or hide the messages after
    // them. Equal times stay in table order, as the sort without the time
    // index left them.
    PVADatabaseStatement query(session.handle(),
                               "SELECT msg_id, title, content, time FROM tbl_messageinfo "
                               "WHERE msg_id IS NOT NULL AND title <> '' "
                               "ORDER BY time DESC, rowid ASC LIMIT ? OFFSET ?");
    query.bindInteger(bounded(range.length)).bindInteger(bounded(range.location));
    while (query.next()) {
        auto msgId = query.text("msg_id");
        auto title = query.text("title");
        if (!msgId || !title || title->empty()) continue;  // an empty blob passes the filter but reads as no title
        std::shared_ptr<MessageInfo> message(new MessageInfo(MessageInfo::FromRow{}));
        message->mMsgId = std::move(msgId);
        message->mTitle = std::move(title);
        message->mContent = query.text("content");
        message->mTime = query.text("time");
        page.push_back(std::move(message));
    }
    return page;
}
