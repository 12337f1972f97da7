#pragma once
// Every reader of outside data has a fuzz target: one function taking the bytes of a
// file. scripts/fuzz runs them under libFuzzer; the test build replays the corpus
// and every crash ever found through the same functions (replay_main.cpp).

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// Before the first input (libFuzzer calls it; the replay does too): FuzzInit.cpp.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);

inline std::string_view FuzzText(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}
