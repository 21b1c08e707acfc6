#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/core/Foundation.h"
#include "services/records/PBBaseInfo.h"

// One push message, keyed by the id it was delivered with. Making a record
// creates tbl_messageinfo when it is missing.
class MessageInfo : public PBBaseInfo {
public:
    std::optional<std::string> mMsgId;
    std::optional<std::string> mTitle;
    std::optional<std::string> mContent;
    std::optional<std::string> mTime;  // as the sender wrote it; ordered as text

    MessageInfo();
    // The stored message of that id; without a row the fields have no value.
    static std::shared_ptr<MessageInfo> initById(const std::string& msgId);
    // None when the dictionary has no entries.
    static std::shared_ptr<MessageInfo> initWithDictionary(const platform::Json& dictionary);

    bool existsItem() override;
    bool createItem() override;
    bool containsProperty(const std::string& column) override;
    // The definition comes from the calling code, never from input.
    bool createProperty(const std::string& definition) override;
    // Writes nothing and answers false without a message id.
    bool saveItem() override;
    bool deleteItem() override;
    bool isHasItem() override;

private:
    friend class MessageManager;
    struct FromRow {};
    // A record made from a row just read: its table is known to exist.
    explicit MessageInfo(FromRow) {}
};
