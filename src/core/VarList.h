#pragma once
// Fixed tuning constants shared by several components.

namespace duskhouse {

struct VarList {
    // Joystick knob radius and dead zone, as fractions of the screen height.
    static constexpr float touchRange = 0.07f;
    static constexpr float moveTouchRange = 0.001f;
    // From this many games on, the in-game screen asks for the rate-us popup.
    static constexpr int rateUsGameCount = 4;
    // Store page of the Android release, opened by the rate-us popup.
    static constexpr const char* rateLinkAOS =
        "https://play.google.com/store/apps/details?id=com.duskhouse.game";
};

}  // namespace duskhouse
