/*
 * Runs the benchmarks registered in the program with console logging off, and returns 1 before
 * running any if an argument is unrecognized.
 */
#include <benchmark/benchmark.h>

#include "app/GameFacts.h"
#include "platform/core/Log.h"

int main(int argc, char** argv) {
    engine::Log::SetConsole(false);
    duskhouse::UseGameFileNames();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
