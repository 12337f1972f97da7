#pragma once
// The seeded random source. Float draws are uniform over the closed range [a, b];
// integer draws are uniform over [a, b) with the upper bound excluded.

#include <cstdint>

namespace engine {

class Random {
public:
    explicit Random(uint64_t seed = 12345) { Seed(seed); }
    void Seed(uint64_t seed);
    float Range(float a, float b);
    int Range(int a, int b);
    // Uniform in [0, 1].
    float Value();
    uint64_t NextU64();

private:
    uint64_t s_[4];
};

// The current world's source.
Random& GetRandom();

}  // namespace engine
