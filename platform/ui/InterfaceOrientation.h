#pragma once

#include <cstdint>

namespace platform {

// The four ways the interface can stand, as the device reports them.
enum InterfaceOrientation : int64_t {
    InterfaceOrientationUnknown = 0,
    InterfaceOrientationPortrait = 1,
    InterfaceOrientationPortraitUpsideDown = 2,
    // The device turned so its home button is on the right, then on the left.
    InterfaceOrientationLandscapeRight = 3,
    InterfaceOrientationLandscapeLeft = 4,
};

// Sets of orientations a screen accepts, one bit per orientation.
enum InterfaceOrientationMask : uint64_t {
    InterfaceOrientationMaskPortrait = 1u << InterfaceOrientationPortrait,
    InterfaceOrientationMaskPortraitUpsideDown = 1u << InterfaceOrientationPortraitUpsideDown,
    InterfaceOrientationMaskLandscapeLeft = 1u << InterfaceOrientationLandscapeLeft,
    InterfaceOrientationMaskLandscapeRight = 1u << InterfaceOrientationLandscapeRight,
    InterfaceOrientationMaskLandscape = InterfaceOrientationMaskLandscapeLeft | InterfaceOrientationMaskLandscapeRight,
    InterfaceOrientationMaskAllButUpsideDown = InterfaceOrientationMaskPortrait | InterfaceOrientationMaskLandscape,
    InterfaceOrientationMaskAll = InterfaceOrientationMaskAllButUpsideDown | InterfaceOrientationMaskPortraitUpsideDown,
};

inline uint64_t orientationMaskOf(InterfaceOrientation o) {
    return o == InterfaceOrientationUnknown ? 0 : (uint64_t{1} << o);
}

}  // namespace platform
