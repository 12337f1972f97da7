#pragma once
// Scenes the game loads by name (assets/scenes/<name>.json). The logo scene is the
// first one the app starts and is never loaded by name from game code.

namespace duskhouse {

namespace SceneNames {
inline constexpr const char* Title = "Title";
inline constexpr const char* StartShow = "StartShow";
inline constexpr const char* InGame = "InGame";
// A play scene that starts at the final map piece (a shortcut for testing the ending).
inline constexpr const char* InGame_FinalMap = "InGame_FinalMap";
}  // namespace SceneNames

}  // namespace duskhouse
