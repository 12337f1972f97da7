#pragma once
// Running another program from a test without a shell, the same on every system.

#include <string>
#include <vector>

namespace testsupport {

struct ProcessResult {
    int code = -1;    // the exit code; -1 when it could not start or did not exit
    std::string out;  // stdout and stderr together
};

// Runs program with arguments; env entries ("NAME=value") are added to this process's
// environment for it.
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const std::vector<std::string>& env = {});

// Words of a command line split at spaces; a part in double quotes stays in its word
// without them ("a b" is one word a b), for paths that hold spaces.
std::vector<std::string> Words(const std::string& line);

// Sets a variable of this process's environment.
void SetEnv(const std::string& name, const std::string& value);

}  // namespace testsupport
