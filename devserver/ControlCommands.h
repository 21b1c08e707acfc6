#pragma once

#include <map>
#include <string>

#include "devserver/ApiRouter.h"
#include "devserver/ReplyScript.h"

namespace devserver {

// The control paths a server run alone offers with --control, so a tester can
// script it from outside:
//   _control/next?path=P[&status=N][&body=B][&contentType=T][&delay=S][&hold=1][&drop=1][&closeAfter=N]
//   _control/release[?path=P]     lets held replies go (all without a path)
//   _control/expire[?token=T]     expires one token (all without a token)
//   _control/clear                drops the queued replies
//   _control/drop-older-tokens?on=1|0   each login ends the user's earlier tokens
bool isControlPath(const std::string& path);
ApiReply runControlCommand(const std::string& path, const std::multimap<std::string, std::string>& params,
                           ReplyScript& script, TokenStore& tokens);

}  // namespace devserver
