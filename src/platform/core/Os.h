#pragma once
// The few calls that differ between operating systems, each with one POSIX and one
// Windows body. Paths are UTF-8.

#include <cstddef>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>

namespace engine::os {

// A new, empty folder under the system's temporary folder, named prefix plus a random
// part; an empty path when none could be made.
std::filesystem::path MakeTempDirectory(std::string_view prefix);

enum class WriteResult { Ok, CannotOpen, WriteFailed, CannotReplace };

// Writes bytes to temporary (created or truncated), flushes it to the disk and moves it
// over target in one step: target afterwards holds its old bytes or all of the new.
WriteResult ReplaceFileContents(const std::string& temporary, const std::string& target,
                                std::string_view bytes);

// Broken-down time of t, in UTC and in the system's time zone.
std::tm UtcTime(std::time_t t);
std::tm LocalTime(std::time_t t);

struct MappedFile {
    const void* data = nullptr;  // null: not mapped
    size_t size = 0;
};

// The whole of a regular, non-empty file mapped read-only; it stays mapped for the run.
MappedFile MapReadOnly(const std::string& path);
// Ends a mapping (Windows keeps a mapped file from being deleted).
void Unmap(MappedFile& m);

// The user's locale as the system names it ("en_US.UTF-8" from the environment on
// POSIX, "en-US" from the user's settings on Windows); empty when none is set.
std::string SystemLocaleName();

// A path from UTF-8 text, and a path's UTF-8 text (on Windows the narrow forms of
// std::filesystem::path are the ANSI code page, not UTF-8).
std::filesystem::path PathFromUtf8(std::string_view text);
std::string Utf8(const std::filesystem::path& path);

}  // namespace engine::os
