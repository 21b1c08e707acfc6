#pragma once

#include <memory>
#include <vector>

#include "platform/core/Range.h"
#include "services/records/MessageInfo.h"

// Reads the stored messages a page at a time for the message list.
class MessageManager {
public:
    // Counts listable messages (an id and a non-empty title): skips
    // `location`, takes at most `length`, newest time text first, equal times
    // in the order they were stored. Messages without a title are never
    // listed and never counted, so a page is full while more messages follow.
    // The page right after the one read last, with nothing written between,
    // is found from where that page ended: as quick far down the list as at
    // its top, and the same rows as counting by offset.
    static std::vector<std::shared_ptr<MessageInfo>> fetchMessagesForRange(platform::Range range);
};
