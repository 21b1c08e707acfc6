#include "services/records/MessageManager.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "services/records/PVADatabaseManager.h"
#include "services/records/PVADatabaseSession.h"
#include "services/records/PVADatabaseStatement.h"

namespace {

int64_t bounded(size_t value) {
    constexpr auto kMax = static_cast<size_t>(std::numeric_limits<int64_t>::max());
    return static_cast<int64_t>(value > kMax ? kMax : value);
}

// Rows that could not be listed (no id, no title) are left out before the
// skip and the count, so they never shorten a page or hide the messages after
// them. Equal times stay in table order, as the time index gives them.
constexpr const char* kPageQuery =
    "SELECT rowid, typeof(time) AS time_type, msg_id, title, content, time FROM tbl_messageinfo "
    "WHERE msg_id IS NOT NULL AND title <> '' "
    "ORDER BY time DESC, rowid ASC LIMIT ? OFFSET ?";
// The rows after a known row in that order, found through the index instead
// of counting past an offset. Rows without a time come last and are left to
// the offset query.
constexpr const char* kPageAfterQuery =
    "SELECT rowid, typeof(time) AS time_type, msg_id, title, content, time FROM tbl_messageinfo "
    "WHERE msg_id IS NOT NULL AND title <> '' AND time <= ? AND (time < ? OR rowid > ?) "
    "ORDER BY time DESC, rowid ASC LIMIT ?";

// Where the last page read ended. While nothing has been written since, the
// page at that offset starts right after its last row, so paging through a
// long list costs the same on every page. Only touched under the database lock.
struct PageEnd {
    uint64_t generation = 0;
    size_t location = 0;
    std::string time;
    int64_t rowid = 0;
};
std::optional<PageEnd> gLastPageEnd;

struct Read {
    std::vector<std::shared_ptr<MessageInfo>> page;
    size_t stepped = 0;  // rows the query answered, kept or not
    std::optional<std::string> lastTime;  // of the last of them, when it is text
    int64_t lastRowid = 0;
};

// `make` gives an empty record for a row (the records may make them).
template <typename Make>
Read readRows(PVADatabaseStatement& query, Make make) {
    Read read;
    while (query.next()) {
        ++read.stepped;
        read.lastRowid = query.integer("rowid");
        read.lastTime = query.text("time_type") == "text" ? query.text("time") : std::nullopt;
        auto msgId = query.text("msg_id");
        auto title = query.text("title");
        if (!msgId || !title || title->empty()) continue;  // an empty blob passes the filter but reads as no title
        std::shared_ptr<MessageInfo> message = make();
        message->mMsgId = std::move(msgId);
        message->mTitle = std::move(title);
        message->mContent = query.text("content");
        message->mTime = query.text("time");
        read.page.push_back(std::move(message));
    }
    return read;
}

}  // namespace

std::vector<std::shared_ptr<MessageInfo>> MessageManager::fetchMessagesForRange(platform::Range range) {
    // Held across the query, so a message stored meanwhile waits for the page.
    PVADatabaseSession session;
    if (!session || range.length == 0) return {};
    // A record made from a row just read: its table is known to exist.
    auto make = [] { return std::shared_ptr<MessageInfo>(new MessageInfo(MessageInfo::FromRow{})); };
    const uint64_t generation = PVADatabaseManager::writeGeneration();
    std::optional<Read> read;
    if (gLastPageEnd && gLastPageEnd->generation == generation && gLastPageEnd->location == range.location) {
        PVADatabaseStatement after(session.handle(), kPageAfterQuery);
        after.bindText(gLastPageEnd->time)
            .bindText(gLastPageEnd->time)
            .bindInteger(gLastPageEnd->rowid)
            .bindInteger(bounded(range.length));
        read = readRows(after, make);
        // A short page may go on among rows without a time: counted the usual way.
        if (read->stepped < range.length) read.reset();
    }
    if (!read) {
        PVADatabaseStatement query(session.handle(), kPageQuery);
        query.bindInteger(bounded(range.length)).bindInteger(bounded(range.location));
        read = readRows(query, make);
    }
    gLastPageEnd.reset();
    if (read->stepped > 0 && read->lastTime)
        gLastPageEnd = PageEnd{PVADatabaseManager::writeGeneration(), range.location + read->stepped,
                               *read->lastTime, read->lastRowid};
    return std::move(read->page);
}
