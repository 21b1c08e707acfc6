#include "account/PVAUserInfoVC.h"

#include "services/records/UserInfo.h"

void PVAUserInfoVC::reloadTopView(const UserInfo& user) { (void)user; }
