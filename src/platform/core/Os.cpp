/*
 * Wraps the system calls that differ between Windows and POSIX: temporary folders, file
 * replacement, time, locale and read-only mappings. Each function after the two path conversions
 * exists twice, once per branch of the #ifdef, and both versions must keep the same results for
 * the caller. Narrow strings are UTF-8 on the Windows side and go through PathFromUtf8 to reach
 * the wide calls. Failures come back as an empty value or a WriteResult.
 */
#include "platform/core/Os.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <random>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#endif

namespace fs = std::filesystem;

namespace engine::os {

// Goes through char8_t because a path built from plain char is read in the system's narrow
// encoding, which on Windows need not be UTF-8.
fs::path PathFromUtf8(std::string_view text) {
    return fs::path(std::u8string(text.begin(), text.end()));
}

std::string Utf8(const fs::path& path) {
    const std::u8string u = path.u8string();
    return std::string(u.begin(), u.end());
}

#ifdef _WIN32

namespace {
std::wstring Wide(const std::string& utf8) {
    return PathFromUtf8(utf8).wstring();
}
}  // namespace

fs::path MakeTempDirectory(std::string_view prefix) {
    std::error_code ec;
    const fs::path base = fs::temp_directory_path(ec);
    if (ec) return {};
    std::random_device rd;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[16];
        // Eight hex digits padded with zeros: 0x1a2b becomes "00001a2b".
        std::snprintf(suffix, sizeof(suffix), "%08x", static_cast<unsigned>(rd()));
        fs::path dir = base / PathFromUtf8(std::string(prefix) + suffix);
        // Creating the folder is the claim: one that exists already is someone else's.
        if (fs::create_directory(dir, ec)) return dir;
        // An existing folder makes create_directory return false without an error, and the loop
        // tries another suffix; a real error ends it.
        if (ec) return {};
    }
    return {};
}

// Writes all bytes to the temporary file, then moves it over the target, which keeps its old
// contents until that move. Both paths must be on the same volume, since the move is not allowed
// to copy. After a failure the temporary file may remain.
WriteResult ReplaceFileContents(const std::string& temporary, const std::string& target,
                                std::string_view bytes) {
    const std::wstring tmp = Wide(temporary);
    HANDLE h =
        CreateFileW(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return WriteResult::CannotOpen;
    size_t off = 0;
    while (off < bytes.size()) {
        // WriteFile counts in a 32-bit DWORD, so large data goes out in pieces of at most 1 GiB: 3
        // GiB takes at least three writes.
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - off, 1u << 30));
        DWORD written = 0;
        if (!WriteFile(h, bytes.data() + off, chunk, &written, nullptr) || written == 0) {
            CloseHandle(h);
            return WriteResult::WriteFailed;
        }
        off += written;
    }
    FlushFileBuffers(h);
    // The file was opened without sharing, so it has to be closed before it can be moved.
    CloseHandle(h);
    // Replaces an existing file, which rename() refuses to do here.
    if (!MoveFileExW(tmp.c_str(), Wide(target).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return WriteResult::CannotReplace;
    return WriteResult::Ok;
}

std::tm UtcTime(std::time_t t) {
    std::tm tm{};
    gmtime_s(&tm, &t);
    return tm;
}

std::tm LocalTime(std::time_t t) {
    std::tm tm{};
    localtime_s(&tm, &t);
    return tm;
}

// Gives a name such as "en-US", or an empty string when the call fails.
std::string SystemLocaleName() {
    wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
    if (GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH) <= 0) return "";
    return Utf8(fs::path(name));
}

MappedFile MapReadOnly(const std::string& path) {
    MappedFile m;
    HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return m;
    LARGE_INTEGER size{};
    // An empty file cannot be mapped, so it returns the same default MappedFile as a failure; so
    // does one above INT_MAX bytes.
    if (GetFileSizeEx(file, &size) && size.QuadPart > 0 && size.QuadPart <= INT_MAX) {
        // The view keeps the mapping alive once both handles are closed.
        if (HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr)) {
            if (const void* p = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0))
                m = {p, static_cast<size_t>(size.QuadPart)};
            CloseHandle(mapping);
        }
    }
    CloseHandle(file);
    return m;
}

void Unmap(MappedFile& m) {
    if (m.data) UnmapViewOfFile(m.data);
    m = {};
}

#else

// mkdtemp creates the folder itself and overwrites the six X's in place, so the pattern must be a
// writable string and afterwards holds the real name.
fs::path MakeTempDirectory(std::string_view prefix) {
    std::error_code ec;
    const fs::path base = fs::temp_directory_path(ec);
    if (ec) return {};
    std::string pattern = (base / (std::string(prefix) + "XXXXXX")).string();
    if (!mkdtemp(pattern.data())) return {};
    return pattern;
}

// The same order as on Windows: write, sync, close, then rename. The rename swaps the target in
// one step but fails across file systems.
WriteResult ReplaceFileContents(const std::string& temporary, const std::string& target,
                                std::string_view bytes) {
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return WriteResult::CannotOpen;
    size_t off = 0;
    while (off < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + off, bytes.size() - off);
        if (n <= 0) {
            ::close(fd);
            return WriteResult::WriteFailed;
        }
        // A write may take fewer bytes than asked, so the next one starts where it stopped.
        off += static_cast<size_t>(n);
    }
    ::fsync(fd);
    ::close(fd);
    if (std::rename(temporary.c_str(), target.c_str()) != 0) return WriteResult::CannotReplace;
    return WriteResult::Ok;
}

std::tm UtcTime(std::time_t t) {
    std::tm tm{};
    gmtime_r(&t, &tm);
    return tm;
}

std::tm LocalTime(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}

// The first variable that is set and not empty wins, in POSIX order of precedence. The value is
// returned raw, so it can carry an encoding, as in "de_DE.UTF-8".
std::string SystemLocaleName() {
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* v = std::getenv(var); v && *v) return v;
    return "";
}

MappedFile MapReadOnly(const std::string& path) {
    MappedFile m;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return m;
    struct stat st {};
    // Opening a folder for reading can succeed here, so the type is checked as well as the size.
    // The mapping outlives the descriptor closed below.
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && st.st_size <= INT_MAX) {
        void* p = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        // mmap reports failure with MAP_FAILED, which is not null.
        if (p != MAP_FAILED) m = {p, static_cast<size_t>(st.st_size)};
    }
    ::close(fd);
    return m;
}

// Unlike the Windows call, munmap needs the size, so the caller must leave m unchanged. Resetting
// m makes a second call do nothing.
void Unmap(MappedFile& m) {
    if (m.data) munmap(const_cast<void*>(m.data), m.size);
    m = {};
}

#endif

}  // namespace engine::os
