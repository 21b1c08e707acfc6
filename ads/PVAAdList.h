#pragma once

#include <optional>
#include <string>
#include <vector>

#include "kit/PBRequest.h"
#include "platform/core/Foundation.h"

// The ad list both tabs show, from "v1/ads/getAdList".
namespace PVAAdList {

inline constexpr const char* kPath = "v1/ads/getAdList";

// The request: no overlay, no cancel target, no alert for any failure, only
// the 401 renewal with one repeat. `done` runs after every answer.
PBRequest request(std::function<void(std::vector<platform::Json> ads)> loaded, std::function<void()> done = {});

// The ads of a reply; none when its "Result" is not an array, which counts as
// a failed load and keeps the list shown.
std::optional<std::vector<platform::Json>> adsOfReply(const platform::Json& reply);

// What a screen reads of an ad, whatever shape the element has: its "Name"
// ("" unless text), "Path" (none unless non-empty text) and "Id" ("%@").
std::string adName(const platform::Json& ad);
std::optional<std::string> adPath(const platform::Json& ad);
std::string adID(const platform::Json& ad);

}  // namespace PVAAdList
