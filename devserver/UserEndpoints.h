#pragma once

#include "devserver/ApiRouter.h"

namespace devserver {

// "v1/user/login" and "v1/user/getUserCoins".
void addUserEndpoints(ApiRouter& router);

}  // namespace devserver
