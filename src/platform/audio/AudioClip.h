#pragma once
// A sound clip: 16-bit PCM samples in memory (mono or stereo), loaded from the
// generated sound bank (<generated assets>/sound/NAME.wav) by name. Scene data
// names clips through the asset kind "clip".

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AudioClip {
public:
    static constexpr std::string_view kAssetKind = "clip";

    // `samples` are interleaved when `channels` is 2.
    AudioClip(std::string name, std::vector<int16_t> samples, int channels, int frequency);

    const std::string& name() const { return name_; }
    // Length in seconds at pitch 1.
    float length() const { return length_; }
    double lengthAsDouble() const { return lengthD_; }
    int frequency() const { return frequency_; }
    int channels() const { return channels_; }
    size_t frames() const { return channels_ > 0 ? samples_.size() / static_cast<size_t>(channels_) : 0; }
    const std::vector<int16_t>& samples() const { return samples_; }

    // The clip NAME of the sound bank, loaded once and then shared. A missing or
    // damaged file logs one error naming the clip and its path and gives a silent
    // clip of length 0 with that name, so a running game carries on.
    static std::shared_ptr<AudioClip> Load(const std::string& name);
    // Reads a RIFF/WAVE file (PCM 8/16-bit, float 32-bit or ADPCM; mono or stereo). Null and
    // `error` set when the file cannot be used.
    static std::shared_ptr<AudioClip> FromWavFile(const std::string& name, const std::string& path,
                                                  std::string* error);
    static std::shared_ptr<AudioClip> FromWavBytes(const std::string& name, const std::vector<uint8_t>& bytes,
                                                   std::string* error);
    // Drops the cache of Load (tests that regenerate files).
    static void ClearCache();

    // Output-side buffer bookkeeping, used by the audio system only.
    mutable uint32_t backendBuffer = 0;
    mutable uint64_t backendOwner = 0;

private:
    std::string name_;
    std::vector<int16_t> samples_;
    int channels_;
    int frequency_;
    double lengthD_;
    float length_;
};

}  // namespace engine
