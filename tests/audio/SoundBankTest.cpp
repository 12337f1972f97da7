/*
 * Checks the generated WAV files of the sound bank against the names the game plays: level,
 * format, how footsteps compare in loudness, and whether loops join up at their ends. The tests
 * load the built clips through one helper and measure their samples directly, with nothing played.
 * Where DH_SOUNDGEN is defined, the generator itself is also run on a recipe, writing to the
 * temporary folder, and its output is held against the built file, byte for byte or by decoded
 * samples.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "audio/SoundTypes.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Assets.h"
#include "support/Process.h"

using namespace duskhouse;

using namespace engine;

namespace {

// The sounds the scenes' own audio sources play.
const std::vector<std::string> kSceneSounds = {
    "Breath",  "GhostFoot1", "GhostFoot2", "GhostRun",     "GhostIdle",      "MusicBox",     "BabySong",
    "TVNoise", "Fire",       "BedDrag",    "BuzzingLight", "DistortedNoise", "HouseAmbience"};
// Sounds that loop on their sources.
const std::vector<std::string> kLoops = {
    "Lobby", "InGame",  "MusicBox",       "Breath",        "GhostRun",     "GhostIdle",   "TVNoise",
    "Fire",  "BedDrag", "DistortedNoise", "HouseAmbience", "MomEventLoop", "DadEventLoop"};

// A clip that fails to load fails the test here but does not end it: null comes back, and a caller
// looping over names can skip to the next.
std::shared_ptr<AudioClip> Read(const std::string& name) {
    std::string error;
    auto clip = AudioClip::FromWavFile(name, GeneratedAssetPath("sound/" + name + ".wav"), &error);
    EXPECT_NE(clip, nullptr) << name << ": " << error;
    return clip;
}

// Root mean square as a share of full scale: a clip holding 16384 throughout gives 0.5. Unlike the
// peak, it follows how loud the whole clip is.
double Rms(const AudioClip& c) {
    double sum = 0;
    for (int16_t s : c.samples()) sum += double(s) * s;
    return std::sqrt(sum / c.samples().size()) / 32768.0;
}

TEST(SoundBankTest, EveryNameHasAGeneratedClipAtASensibleLevel) {
    // A name that stands in more than one list is just checked again.
    std::vector<std::string> names(kSceneSounds);
    for (auto n : kSFXNames) names.emplace_back(n);
    for (auto n : kBGMNames) names.emplace_back(n);
    for (const auto& name : names) {
        auto clip = Read(name);
        if (!clip) continue;
        EXPECT_EQ(clip->channels(), 1) << name;  // mono, so it can be placed in the world
        EXPECT_TRUE(clip->frequency() == 22050 || clip->frequency() == 44100) << name;
        EXPECT_GT(clip->length(), 0.1f) << name;
        int peak = 0;
        // Widened to int before abs, as the magnitude of -32768 does not fit in 16 bits.
        for (int16_t s : clip->samples()) peak = std::max(peak, std::abs(int(s)));
        // Decibels below full scale: the limits let through peaks from about 3277 to 30935. An
        // all-zero clip gives minus infinity and so fails the lower limit.
        double peakDb = 20 * std::log10(peak / 32768.0);
        EXPECT_LT(peakDb, -0.5) << name << " clips";
        EXPECT_GT(peakDb, -20.0) << name << " is nearly silent";
    }
}

TEST(SoundBankTest, CarpetIsSofterThanGroundAndTile) {
    for (const char* foot : {"1", "2"}) {
        double carpet = Rms(*Read(std::string("FootCarpet") + foot));
        // Half the RMS is about 6 dB less: carpet at 0.05 needs tile and ground above 0.1.
        EXPECT_LT(carpet * 2, Rms(*Read(std::string("FootTile") + foot))) << foot;
        EXPECT_LT(carpet * 2, Rms(*Read(std::string("FootGround") + foot))) << foot;
    }
}

TEST(SoundBankTest, LoopsRunOnAcrossTheirEndWithoutAClick) {
    for (const auto& name : kLoops) {
        auto clip = Read(name);
        if (!clip) continue;
        const auto& s = clip->samples();
        std::vector<int> steps;
        // Neighbouring samples follow each other in time only because the clips are mono.
        for (size_t i = 1; i < s.size(); ++i) steps.push_back(std::abs(s[i] - s[i - 1]));
        // Only the 99th percentile is needed, so the steps are partly ordered and not sorted: of
        // 1000 steps, the one at index 990. The top hundredth is passed over so that a few sharp
        // attacks do not excuse a click at the seam.
        std::nth_element(steps.begin(), steps.begin() + steps.size() * 99 / 100, steps.end());
        int typical = steps[steps.size() * 99 / 100];
        int jump = std::abs(s.front() - s.back());
        // The floor of 64, about 0.2 % of full scale, keeps a very quiet clip with tiny steps from
        // failing over a tiny jump.
        EXPECT_LE(jump, std::max(typical, 64)) << name << ": the step from the last sample to the first";
    }
}

#ifdef DH_SOUNDGEN
TEST(SoundBankTest, TheSameRecipeGivesTheSameFile) {
    namespace fs = std::filesystem;
    fs::path out = fs::temp_directory_path() / "dh-soundgen-knocking.wav";
    // Leak detection is turned off in the child, as a leak report would change the exit code
    // checked below.
    const auto run =
        testsupport::RunProcess(DH_SOUNDGEN, {DH_SOURCE_DIR "/assets/sound/Knocking.json", out.string()},
                                {"ASAN_OPTIONS=detect_leaks=0"});
    ASSERT_EQ(run.code, 0) << run.out;
    auto bytes = [](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::vector<char>((std::istreambuf_iterator<char>(in)), {});
    };
    EXPECT_EQ(bytes(out), bytes(GeneratedAssetPath("sound/Knocking.wav")));
    fs::remove(out);
}

// The browser build ships the sounds as IMA ADPCM where it keeps them clean: each plays
// back as long as its PCM file, its samples close to them; a clip it would spoil (a
// buzz, a click) stays PCM and plays back exactly.
TEST(SoundBankTest, TheCompressedSoundsDecodeToTheirPcmClips) {
    namespace fs = std::filesystem;
    const struct {
        const char* name;
        bool compressed;
    } cases[] = {{"InGame", true}, {"HouseAmbience", true}, {"Knocking", true}, {"BuzzingLight", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path out = fs::temp_directory_path() / (std::string("dh-soundgen-ima-") + c.name + ".wav");
        const auto run = testsupport::RunProcess(
            DH_SOUNDGEN,
            {"--ima-adpcm", std::string(DH_SOURCE_DIR "/assets/sound/") + c.name + ".json", out.string()},
            {"ASAN_OPTIONS=detect_leaks=0"});
        ASSERT_EQ(run.code, 0) << run.out;
        std::ifstream in(out, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        // Removed as soon as the bytes are in memory, so a failed assertion further down leaves no
        // file behind.
        fs::remove(out);
        std::string error;
        auto decoded = AudioClip::FromWavBytes(c.name, bytes, &error);
        ASSERT_NE(decoded, nullptr) << error;
        auto pcm = Read(c.name);
        ASSERT_NE(pcm, nullptr);
        const auto pcmBytes = fs::file_size(GeneratedAssetPath(std::string("sound/") + c.name + ".wav"));
        // Must hold before going on: the loop below indexes both clips by the PCM clip's length.
        ASSERT_EQ(decoded->frames(), pcm->frames());
        EXPECT_EQ(decoded->frequency(), pcm->frequency());
        EXPECT_EQ(decoded->channels(), 1);
        if (!c.compressed) {
            EXPECT_EQ(bytes.size(), pcmBytes);
            EXPECT_EQ(decoded->samples(), pcm->samples());
            continue;
        }
        // ADPCM keeps 4 bits for each 16-bit sample, near a quarter of the size; asking for less
        // than a third leaves room for headers.
        EXPECT_LT(bytes.size() * 3, pcmBytes);
        double signal = 0, noise = 0;
        for (size_t i = 0; i < pcm->samples().size(); ++i) {
            const double s = pcm->samples()[i], d = s - decoded->samples()[i];
            signal += s * s;
            noise += d * d;
        }
        // 30 dB means the error carries at most a thousandth of the signal's energy. The lower
        // bound of 1 avoids dividing by zero when the decoded samples match exactly.
        EXPECT_GE(10 * std::log10(signal / std::max(noise, 1.0)), 30.0) << "dB signal to noise";
    }
}
#endif

}  // namespace
