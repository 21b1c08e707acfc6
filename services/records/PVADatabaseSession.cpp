#include "services/records/PVADatabaseSession.h"

#include "services/records/PVADatabaseManager.h"

PVADatabaseSession::PVADatabaseSession() : mDB(PVADatabaseManager::startDB()) {}

PVADatabaseSession::~PVADatabaseSession() {
    if (mDB) PVADatabaseManager::endDB();
}
