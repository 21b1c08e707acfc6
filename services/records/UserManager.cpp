/*
 * Forwards five login queries unchanged to UserInfo's static methods, so callers need not include
 * the user record. Results, sessions and locking are exactly those of UserInfo.
 */
#include "services/records/UserManager.h"

#include "services/records/UserInfo.h"

bool UserManager::isLoginByOnly() { return UserInfo::isLoginByOnly(); }
std::string UserManager::userIdByLogin() { return UserInfo::userIdByLogin(); }
std::string UserManager::userAuthByLogin() { return UserInfo::userAuthByLogin(); }
bool UserManager::logoutByUserId(const std::string& userId) { return UserInfo::logoutByUserId(userId); }
bool UserManager::isLoginByUserId(const std::string& userId) { return UserInfo::isLoginByUserId(userId); }
