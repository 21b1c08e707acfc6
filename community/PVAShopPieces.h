#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextAlignment.h"
#include "platform/ui/View.h"

// What the shop, merchants and lottery pages share: the strip of two titles
// with the bar under the first, the bar of tool buttons with their markers,
// and the clear-backed labels of their rows.
namespace PVAShopPieces {

inline constexpr int64_t kMarkerTag = 4012;

// A clear-backed label in the system font.
std::shared_ptr<platform::Label> makeLabel(platform::Rect frame, platform::TextAlignment alignment, double fontSize,
                                           platform::Color color, const std::string& text);

// A white strip (0, y, W, 30): two centred titles, the first brown and
// underlined by a red bar, the second black. The strip has no buttons.
std::shared_ptr<platform::View> makeTitleStrip(double y, const std::string& first, const std::string& second,
                                               int64_t firstTag, int64_t secondTag, int64_t barTag);

// Fills `bar` with one button a title, each W / count wide and as high as the
// bar, tagged from firstTag, with its blue marker (tag kMarkerTag) and a grey
// separator at separatorY after every button but the last. Taps go to onTap
// under `owner`.
void addToolButtons(platform::View& bar, const std::vector<std::string>& titles, int64_t firstTag, double separatorY,
                    const void* owner, std::function<void()> onTap);

}  // namespace PVAShopPieces
