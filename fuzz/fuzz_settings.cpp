// The stored settings file: whatever is in it, the store opens, and what it writes
// next reads back.

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzTarget.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fs::path dir =
        fs::temp_directory_path() / ("dh-fuzz-settings-" + std::to_string(::getpid()));
    engine::LogCapture quiet;
    fs::remove_all(dir);
    fs::create_directories(dir);
    {
        std::ofstream out(dir / "settings.json", std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    {
        engine::Settings s(dir.string());
        s.SetInt("gameCount", s.GetInt("gameCount") + 1);
    }
    engine::Settings again(dir.string());
    if (!again.HasKey("gameCount")) __builtin_trap();  // a write that does not read back
    return 0;
}
