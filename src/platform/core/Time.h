#pragma once
// Frame time. Scaled time stops at time scale 0 (gameplay waits and tweens freeze);
// unscaled time always runs (popups and their animations use it).

#include <cstdint>

namespace engine {

struct TimeState {
    double time = 0;          // scaled seconds since start
    double unscaledTime = 0;  // real seconds since start
    float deltaTime = 0;      // scaled seconds of this frame
    float unscaledDeltaTime = 0;
    float timeScale = 1;
    float maximumDeltaTime = 1.0f / 3.0f;  // longer frames are cut to this
    float fixedDeltaTime = 0.02f;          // physics step (50 Hz)
    int targetFrameRate = -1;              // -1: the display's rate (vsync)
    uint64_t frameCount = 0;
};

// Reads the current world's clock. Valid while a World exists.
namespace Time {
float deltaTime();
float unscaledDeltaTime();
float time();
float unscaledTime();
double timeAsDouble();
double unscaledTimeAsDouble();
float timeScale();
void SetTimeScale(float scale);  // negative values are treated as 0
float fixedDeltaTime();
uint64_t frameCount();
int targetFrameRate();
void SetTargetFrameRate(int fps);
}  // namespace Time

}  // namespace engine
