/*
 * Expands one 64-bit seed into four state words and derives every float and integer from them
 * through NextU64, so the same seed followed by the same calls repeats the same sequence.
 */
#include "platform/core/Random.h"

namespace engine {

namespace {
uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
inline uint64_t Rotl(uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}
}  // namespace

void Random::Seed(uint64_t seed) {
    // seed is a local copy that SplitMix advances, so each word comes from a different step.
    for (auto& s : s_) s = SplitMix(seed);
}

// xoshiro256**
uint64_t Random::NextU64() {
    uint64_t result = Rotl(s_[1] * 5, 7) * 9;
    uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 45);
    return result;
}

float Random::Value() {
    // 24 random bits over [0, 2^24] inclusive: both ends reachable.
    uint64_t v = NextU64() % ((1ull << 24) + 1);
    return static_cast<float>(static_cast<double>(v) / static_cast<double>(1ull << 24));
}

float Random::Range(float a, float b) {
    return a + (b - a) * Value();
}

int Random::Range(int a, int b) {
    if (b <= a) return a;  // empty range: the lower bound, as game engines do
    // Widened before subtracting: from -2000000000 to 2000000000 the span is 4000000000, which an
    // int cannot hold.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - a);
    return static_cast<int>(a + static_cast<int64_t>(NextU64() % span));
}

}  // namespace engine
