/*
 * Runs a child program with its output captured, one implementation per system, and offers helpers
 * for splitting command lines and setting variables. Both versions of RunProcess put one pipe
 * under the child's stdout and stderr, start it with the extra variables, drain the pipe and only
 * then collect the exit code. Draining comes first because a child that fills the pipe blocks
 * until someone reads. A failure before the start returns the untouched result.
 */
#include "support/Process.h"

#include <cctype>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <map>

#include "platform/core/Os.h"
#else
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#endif

namespace testsupport {

std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false, quoted = false;
    for (char c : line) {
        // A quote toggles the state and never ends a word: a"b c"d gives the one word ab cd. An
        // unclosed quote runs to the end of the line.
        if (c == '"') {
            quoted = !quoted;
            inWord = true;  // "" is an empty word
        } else if (!quoted && std::isspace(static_cast<unsigned char>(c))) {
            if (inWord) words.push_back(std::move(word));
            // A moved-from string has an unspecified value, so it is emptied before reuse.
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(std::move(word));
    return words;
}

#ifdef _WIN32

namespace {
std::wstring Wide(const std::string& s) {
    return engine::os::PathFromUtf8(s).wstring();
}

// One argument quoted as the C runtime's command-line parser reads it back.
std::wstring Quote(const std::wstring& arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
    std::wstring out = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"')
            out.append(backslashes * 2 + 1, L'\\');
        else
            out.append(backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, L'\\');
    return out + L"\"";
}
}  // namespace

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const std::vector<std::string>& env) {
    ProcessResult r;
    std::wstring line = Quote(Wide(program));
    for (const auto& a : arguments) line += L" " + Quote(Wide(a));

    // This process's environment with the given entries put over it, sorted by name.
    std::map<std::wstring, std::wstring> vars;
    if (wchar_t* block = GetEnvironmentStringsW()) {
        for (const wchar_t* p = block; *p; p += wcslen(p) + 1) {
            const std::wstring entry = p;
            // The search starts at 1 because Windows keeps per-drive folders under names that
            // begin with an equals sign: =C:=C:\work has the name =C: here.
            const size_t eq = entry.find(L'=', 1);
            if (eq != std::wstring::npos) vars[entry.substr(0, eq)] = entry.substr(eq + 1);
        }
        FreeEnvironmentStringsW(block);
    }
    for (const auto& e : env) {
        const std::wstring entry = Wide(e);
        const size_t eq = entry.find(L'=');
        if (eq != std::wstring::npos) vars[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    std::wstring block;
    for (const auto& [k, v] : vars) block += k + L"=" + v + L'\0';
    block += L'\0';

    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &sa, 0)) return r;
    // The child must inherit only the write end, so the read end loses the inheritable flag that
    // sa gave both.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    HANDLE nul =
        CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, OPEN_EXISTING, 0, nullptr);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = nul;
    si.hStdOutput = writeEnd;
    si.hStdError = writeEnd;
    PROCESS_INFORMATION pi{};
    const BOOL started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE,
                                        CREATE_UNICODE_ENVIRONMENT, block.data(), nullptr, &si, &pi);
    // With this copy closed, the peek below fails once the last other holder of the write end is
    // gone.
    CloseHandle(writeEnd);
    if (nul != INVALID_HANDLE_VALUE) CloseHandle(nul);
    if (!started) {
        CloseHandle(readEnd);
        return r;
    }
    // Read until the program has exited and its output is drained, not until the pipe
    // closes: a process it started (the desktop under wine) may hold the pipe open.
    char buf[4096];
    for (bool exited = false;;) {
        DWORD avail = 0;
        if (!PeekNamedPipe(readEnd, nullptr, 0, nullptr, &avail, nullptr)) break;
        if (avail > 0) {
            DWORD n = 0;
            if (!ReadFile(readEnd, buf, std::min<DWORD>(avail, sizeof buf), &n, nullptr) || n == 0) break;
            r.out.append(buf, n);
            continue;
        }
        // Leaves only when a peek made after the exit was seen finds nothing, so output written
        // just before the exit is still read.
        if (exited) break;
        exited = WaitForSingleObject(pi.hProcess, 10) == WAIT_OBJECT_0;
    }
    CloseHandle(readEnd);
    // The loop also ends when the pipe breaks, which can happen while the program still runs, so
    // the exit code has to wait for it.
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 0;
    if (GetExitCodeProcess(pi.hProcess, &code)) r.code = static_cast<int>(code);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    return r;
}

void SetEnv(const std::string& name, const std::string& value) {
    _wputenv_s(Wide(name).c_str(), Wide(value).c_str());
}

#else

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const std::vector<std::string>& env) {
    ProcessResult r;
    int fds[2];
    if (pipe(fds) != 0) return r;
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return r;
    }
    if (pid == 0) {
        close(fds[0]);
        dup2(fds[1], 1);
        dup2(fds[1], 2);
        close(fds[1]);
        // putenv keeps the pointer, not a copy; the child's copy of env lasts until execv. Running
        // after fork, it leaves the parent's environment alone.
        for (const auto& e : env) putenv(const_cast<char*>(e.c_str()));
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and stdio buffers copied
        // from the parent, and the parent sees code 127.
        _exit(127);
    }
    // While the parent held a write end, read could never report the end of the output.
    close(fds[1]);
    char buf[4096];
    ssize_t n = 0;
    while ((n = read(fds[0], buf, sizeof buf)) != 0) {
        if (n > 0)
            r.out.append(buf, static_cast<size_t>(n));
        else if (errno != EINTR)
            break;
    }
    close(fds[0]);
    int status = 0;
    // A child ended by a signal has no exit status, so code stays -1.
    if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) r.code = WEXITSTATUS(status);
    return r;
}

void SetEnv(const std::string& name, const std::string& value) {
    setenv(name.c_str(), value.c_str(), 1);
}

#endif

}  // namespace testsupport
