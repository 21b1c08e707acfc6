/*
 * Caches the screen profile in a mutex-guarded optional: main() parses the setting on its first
 * call, setProfile() overrides it, and reset() makes the next main() parse the setting again.
 */
#include "platform/graphics/Screen.h"

#include <cstdio>
#include <mutex>
#include <optional>

#include "platform/core/Foundation.h"
#include "platform/core/Settings.h"

namespace platform {

namespace {
std::mutex gProfileMutex;
std::optional<ScreenProfile> gProfile;
}  // namespace

std::string ScreenProfile::name() const {
    return numberText(width) + "x" + numberText(height) + "@" + numberText(scale);
}

ScreenProfile ScreenProfile::parse(const std::string& text) {
    double w = 0, h = 0, s = 0;
    char tail = 0;
    // Only a count of 3 is accepted, so trailing text after the scale (which fills tail and makes
    // 4) or any zero or negative value gives the default profile.
    if (std::sscanf(text.c_str(), "%lfx%lf@%lf%c", &w, &h, &s, &tail) == 3 && w > 0 && h > 0 && s > 0)
        return {w, h, s};
    return {};
}

ScreenProfile Screen::main() {
    std::lock_guard lock(gProfileMutex);
    if (!gProfile) gProfile = ScreenProfile::parse(Settings::screenProfile());
    return *gProfile;
}

void Screen::setProfile(const ScreenProfile& profile) {
    std::lock_guard lock(gProfileMutex);
    gProfile = profile;
}

void Screen::reset() {
    std::lock_guard lock(gProfileMutex);
    gProfile.reset();
}

}  // namespace platform
