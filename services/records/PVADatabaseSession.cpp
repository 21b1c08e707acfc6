#include "services/records/PVADatabaseSession.h"

#include "services/records/PVADatabaseManager.h"

PVADatabaseSession::PVADatabaseSession() : mDB(PVADatabaseManager::startDB()) {}

// Always ends its pair: endDB itself knows whether this pair took the lock.
PVADatabaseSession::~PVADatabaseSession() { PVADatabaseManager::endDB(); }
