#pragma once
// The one way to shipped files. A logical path ("scenes/InGame.json") is looked up in
// an ordered list of asset roots and read through SDL's I/O, which reads an Android
// package's assets and a browser bundle's files as well as plain files.
//
// Roots, first match wins:
//   1. the folders given to the world (--assets, then --generated-assets);
//   2. the install's share folder, ../share/<name> beside the executable;
//   3. the build tree's asset folders, only when the executable runs from a build tree
//      (a note the build leaves beside its executables names them).
// The game names the share folder and the note (EngineConfig, or SetShippedNames for a
// program that reads files before it makes a World); unnamed, there is no such root.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::files {

struct ShippedNames {
    std::string shareFolder;    // the install's folder under share/
    std::string buildTreeNote;  // the file beside a build tree's executables
};
// Sets the names the shipped roots are looked for by (for the whole program).
void SetShippedNames(ShippedNames names);
ShippedNames GetShippedNames();

// The roots for the given folders (either may be empty): those, then the shipped ones.
std::vector<std::string> RootsFor(const std::string& assetDir, const std::string& generatedAssetDir);
// The roots in use: those the running world set, or the shipped ones when none did.
std::vector<std::string> Roots();
// Sets the roots in use (a world, from its config, for as long as it runs).
void SetRoots(std::vector<std::string> roots);

// Where a logical path is found: the full path in the first root that holds it. An
// absolute path is taken as it is. Nothing when no root has it.
std::optional<std::string> Find(std::string_view path, const std::vector<std::string>& roots);
std::optional<std::string> Find(std::string_view path);

// A path the player typed (a scene file, an input script): the path itself when it
// names something from the current folder, else the logical path in the roots.
std::optional<std::string> FindGiven(std::string_view path, const std::vector<std::string>& roots);

// Reads a whole file found by Find (or a full path). On failure `error` says what was
// looked for and where.
bool Read(std::string_view path, std::string& out, std::string* error = nullptr);
bool Read(std::string_view path, const std::vector<std::string>& roots, std::string& out,
          std::string* error = nullptr);
// Reads a file at a full path through SDL's I/O (one that Find returned).
bool ReadFullPath(const std::string& fullPath, std::string& out, std::string* error = nullptr);

// The names (not paths) of the files directly in a logical folder whose names end with
// `suffix`, across all roots, each once, sorted.
std::vector<std::string> List(std::string_view folder, std::string_view suffix);

// "a, b, c": the roots, for messages.
std::string DescribeRoots(const std::vector<std::string>& roots);

// Where the game keeps the player's files (settings, saves); not made here: the
// platform's folder for the app `appName` (SDL_GetPrefPath: ~/.local/share/<appName> or
// $XDG_DATA_HOME/<appName> on Linux, the app's internal storage on a phone, %APPDATA% on
// Windows). "" when the platform gives none.
std::string SaveDirectory(const std::string& appName);

// The folder of the running executable ("" where the platform has none).
std::string ExecutableDirectory();

}  // namespace engine::files
