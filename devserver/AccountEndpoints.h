#pragma once

#include "devserver/ApiRouter.h"

namespace devserver {

// "v1/user/updateCardId" and "v1/user/editPassword".
void addAccountEndpoints(ApiRouter& router);

}  // namespace devserver
