#pragma once

#include <memory>
#include <vector>

#include "platform/core/Range.h"
#include "services/records/MessageInfo.h"

// Reads the stored messages a page at a time for the message list.
class MessageManager {
public:
    // Counts rows: skips `location`, takes at most `length`, newest time text
    // first, equal times in the order they were stored.
    // Messages without a title are left out, not replaced, so a page may hold
    // fewer than `length` while more rows follow.
    static std::vector<std::shared_ptr<MessageInfo>> fetchMessagesForRange(platform::Range range);
};
