/*
 * Defines the numbered names for effects and music, with a count and a name table for each. A
 * value is also the index into its table, so the enumeration, the count and the table have to
 * change together. Values run from 0 without gaps, and the lookup functions check the range before
 * they index.
 */
#pragma once
// The game's sound names. Scene data stores the numbers, so the values are fixed.

#include <array>
#include <cstdint>
#include <string_view>

namespace duskhouse {

// The order does not group related sounds: FootGround is 0, while FootGround1 and FootGround2 are
// 49 and 50. A new sound would take 63, with kSFXCount raised to 64 and its name added at the end
// of kSFXNames.
enum class SFX : int32_t {
    FootGround = 0,
    FootCarpet = 1,
    FootWater = 2,
    FootTile = 3,
    Knocking = 4,
    GrandfatherScream = 5,
    BabySmile = 6,
    GhostShow = 7,
    GrandmotherScream = 8,
    FirePlaceOff = 9,
    BabyGameOver = 10,
    ChildScream = 11,
    PlayerLaugh = 12,
    Switch = 13,
    OpenDoor = 14,
    LockDoor = 15,
    Bell = 16,
    SlumDoor = 17,
    CloseDoor = 18,
    HelpMe = 19,
    LightOff = 20,
    ShowMom = 21,
    Breathing = 22,
    Madness = 23,
    WoodCrecking = 24,
    WoodStep1 = 25,
    WoodStep2 = 26,
    Impact = 27,
    Ghost_Mom = 28,
    MomBreath = 29,
    MomFoot = 30,
    GainFlashLight = 31,
    PlayerStep1 = 32,
    PlayerStep2 = 33,
    ShortDaddyCry = 34,
    LampOn = 35,
    LampOff = 36,
    ShakeWood = 37,
    MomEventLoop = 38,
    DadEventLoop = 39,
    DropFrame = 40,
    BreakFishBowl = 41,
    BreakFishBowlWater = 42,
    FishJump = 43,
    FishDeath = 44,
    CircuitLight = 45,
    ShowFrameEye = 46,
    ClickButton = 47,
    HandHit = 48,
    FootGround1 = 49,
    FootGround2 = 50,
    FootCarpet1 = 51,
    FootCarpet2 = 52,
    FootWater1 = 53,
    FootWater2 = 54,
    FootTile1 = 55,
    FootTile2 = 56,
    FootMat1 = 57,
    FootMat2 = 58,
    HitDoor = 59,
    FlapPaper = 60,
    FemaleBreathing = 61,
    StartShowShortMusic = 62,
};
// One more than the highest value, 62. If it is raised without a new name, the table still
// compiles and its last entry is an empty view.
inline constexpr int32_t kSFXCount = 63;

enum class BGM : int32_t {
    Lobby = 0,
    InGame = 1,
};
// One more than InGame, and the size of kBGMNames.
inline constexpr int32_t kBGMCount = 2;

// The name of each value, as written above (the sound bank uses the same names).
inline constexpr std::array<std::string_view, kSFXCount> kSFXNames = {
    "FootGround",
    "FootCarpet",
    "FootWater",
    "FootTile",
    "Knocking",
    "GrandfatherScream",
    "BabySmile",
    "GhostShow",
    "GrandmotherScream",
    "FirePlaceOff",
    "BabyGameOver",
    "ChildScream",
    "PlayerLaugh",
    "Switch",
    "OpenDoor",
    "LockDoor",
    "Bell",
    "SlumDoor",
    "CloseDoor",
    "HelpMe",
    "LightOff",
    "ShowMom",
    "Breathing",
    "Madness",
    "WoodCrecking",
    "WoodStep1",
    "WoodStep2",
    "Impact",
    "Ghost_Mom",
    "MomBreath",
    "MomFoot",
    "GainFlashLight",
    "PlayerStep1",
    "PlayerStep2",
    "ShortDaddyCry",
    "LampOn",
    "LampOff",
    "ShakeWood",
    "MomEventLoop",
    "DadEventLoop",
    "DropFrame",
    "BreakFishBowl",
    "BreakFishBowlWater",
    "FishJump",
    "FishDeath",
    "CircuitLight",
    "ShowFrameEye",
    "ClickButton",
    "HandHit",
    "FootGround1",
    "FootGround2",
    "FootCarpet1",
    "FootCarpet2",
    "FootWater1",
    "FootWater2",
    "FootTile1",
    "FootTile2",
    "FootMat1",
    "FootMat2",
    "HitDoor",
    "FlapPaper",
    "FemaleBreathing",
    "StartShowShortMusic",
};
// Entries follow the order of BGM: index 0 is Lobby and 1 is InGame.
inline constexpr std::array<std::string_view, kBGMCount> kBGMNames = {"Lobby", "InGame"};

// A cast can put any integer into an SFX, so the range is checked first: -1 or 63 gives an empty
// view, while 16 gives "Bell".
inline std::string_view SFXName(SFX s) {
    auto i = static_cast<int32_t>(s);
    return i >= 0 && i < kSFXCount ? kSFXNames[static_cast<size_t>(i)] : std::string_view{};
}
// Works like SFXName, so 2 already gives an empty view. The view points at a string literal and
// stays valid for the whole run.
inline std::string_view BGMName(BGM b) {
    auto i = static_cast<int32_t>(b);
    return i >= 0 && i < kBGMCount ? kBGMNames[static_cast<size_t>(i)] : std::string_view{};
}

}  // namespace duskhouse
