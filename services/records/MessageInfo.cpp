/*
 * Stores push messages in tbl_messageinfo, one row per message id. Constructing a record creates
 * the table and its time index when missing. initById and initWithDictionary fill a record from a
 * stored row or a delivered dictionary. saveItem, deleteItem and isHasItem read or write the row
 * under the record's id, each opening a database session.
 */
#include "services/records/MessageInfo.h"

#include "services/records/PVADatabaseManager.h"
#include "services/records/PVADatabaseSession.h"
#include "services/records/PVADatabaseStatement.h"

namespace {
constexpr const char* kMessageTable = "tbl_messageinfo";
}

// Every record made this way checks for the table first, so initById and initWithDictionary also
// create it on first use.
MessageInfo::MessageInfo() {
    if (!existsItem()) createItem();
}

std::shared_ptr<MessageInfo> MessageInfo::initById(const std::string& msgId) {
    auto message = std::make_shared<MessageInfo>();
    PVADatabaseSession session;
    // With several rows of one id, the first stored wins; without any, a record still comes back,
    // with no field set.
    PVADatabaseStatement query(session.handle(),
                               "SELECT msg_id, title, content, time FROM tbl_messageinfo WHERE msg_id = ? "
                               "ORDER BY rowid LIMIT 1");
    query.bindText(msgId);
    if (query.next()) {
        message->mMsgId = query.text("msg_id");
        message->mTitle = query.text("title");
        message->mContent = query.text("content");
        message->mTime = query.text("time");
    }
    return message;
}

std::shared_ptr<MessageInfo> MessageInfo::initWithDictionary(const platform::Json& dictionary) {
    // A non-object or an object without members gives null rather than a blank record.
    if (!dictionary.is_object() || dictionary.empty()) return nullptr;
    auto message = std::make_shared<MessageInfo>();
    message->mMsgId = platform::memberText(dictionary, "MessageId");
    message->mTitle = platform::memberText(dictionary, "Title");
    message->mContent = platform::memberText(dictionary, "Content");
    message->mTime = platform::memberText(dictionary, "Time");
    return message;
}

bool MessageInfo::existsItem() { return tableExists(kMessageTable); }

bool MessageInfo::createItem() {
    PVADatabaseSession session;
    // The table is created in upper case; existsItem still finds it because table names compare
    // without regard to case.
    if (!runFixed("CREATE TABLE IF NOT EXISTS TBL_MESSAGEINFO(msg_id TEXT PRIMARY KEY, title TEXT, content TEXT, time TEXT)"))
        return false;
    runFixed(PVADatabaseManager::kMessageTimeIndex);  // only speeds up the list: the table stands without it
    return true;
}

bool MessageInfo::containsProperty(const std::string& column) { return tableHasColumn(kMessageTable, column); }

bool MessageInfo::createProperty(const std::string& definition) {
    // For example, the definition "sender TEXT" runs ALTER TABLE tbl_messageinfo ADD sender TEXT.
    return runFixed(std::string("ALTER TABLE ") + kMessageTable + " ADD " + definition);
}

bool MessageInfo::isHasItem() {
    if (!hasKey(mMsgId)) return false;
    PVADatabaseSession session;
    PVADatabaseStatement query(session.handle(), "SELECT msg_id FROM tbl_messageinfo WHERE msg_id = ? LIMIT 1");
    query.bindText(mMsgId);
    return query.next();
}

bool MessageInfo::saveItem() {
    if (!hasKey(mMsgId)) return false;
    PVADatabaseSession session;
    if (!session) return false;
    // Update or insert is chosen by looking first, since msg_id is the primary key and a second
    // insert of the same id would fail.
    if (isHasItem()) {
        PVADatabaseStatement update(session.handle(),
                                    "UPDATE tbl_messageinfo SET title = ?, content = ?, time = ? WHERE msg_id = ?");
        update.bindText(mTitle).bindText(mContent).bindText(mTime).bindText(mMsgId);
        return update.run();
    }
    PVADatabaseStatement insert(session.handle(),
                                "INSERT INTO tbl_messageinfo (msg_id, title, content, time) VALUES (?, ?, ?, ?)");
    insert.bindText(mMsgId).bindText(mTitle).bindText(mContent).bindText(mTime);
    return insert.run();
}

bool MessageInfo::deleteItem() {
    PVADatabaseSession session;
    PVADatabaseStatement remove(session.handle(), "DELETE FROM tbl_messageinfo WHERE msg_id = ?");
    remove.bindText(mMsgId);
    return remove.run();
}
