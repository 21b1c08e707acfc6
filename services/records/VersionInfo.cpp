/*
 * Reads and writes the version mark row of tbl_versioninfo. The constructor loads the row whose id
 * is kMarkId, while isHasItem and saveItem key on mVerId, so a caller sets mVerId before saving.
 */
#include "services/records/VersionInfo.h"

#include "services/records/PVADatabaseSession.h"
#include "services/records/PVADatabaseStatement.h"

VersionInfo::VersionInfo() {
    PVADatabaseSession session;
    PVADatabaseStatement query(session.handle(), "SELECT id, version FROM tbl_versioninfo WHERE id = ? LIMIT 1");
    query.bindInteger(kMarkId);
    if (query.next()) {
        mVerId = static_cast<int32_t>(query.integer("id"));
        // A NULL version column leaves mVersion without a value.
        mVersion = query.text("version");
    }
}

bool VersionInfo::isHasItem() {
    PVADatabaseSession session;
    PVADatabaseStatement query(session.handle(), "SELECT id FROM tbl_versioninfo WHERE id = ? LIMIT 1");
    query.bindInteger(mVerId);
    return query.next();
}

bool VersionInfo::saveItem() {
    PVADatabaseSession session;
    if (!session) return false;
    // isHasItem nests its session inside this one, so the check and the write hold one lock.
    if (isHasItem()) {
        PVADatabaseStatement update(session.handle(), "UPDATE tbl_versioninfo SET version = ? WHERE id = ?");
        update.bindText(mVersion).bindInteger(mVerId);
        return update.run();
    }
    PVADatabaseStatement insert(session.handle(), "INSERT INTO tbl_versioninfo (id, version) VALUES (?, ?)");
    insert.bindInteger(mVerId).bindText(mVersion);
    return insert.run();
}
