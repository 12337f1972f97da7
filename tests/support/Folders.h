#pragma once

#include <filesystem>

namespace testsupport {

// Removes a folder and what it holds, leaving whatever cannot be removed (a font file
// still mapped on Windows, where std::filesystem::remove_all would spin on it).
void RemoveTree(const std::filesystem::path& dir);

}  // namespace testsupport
