/*
 * Turns WAV data into 16-bit samples and shares the finished clips by file path. Load asks the
 * cache first; on a miss FromWavFile reads the bytes and FromWavBytes walks the chunks, checks the
 * format and converts, handing ADPCM to SDL. A failure comes back up as null with a reason, until
 * Load logs it and puts a silent clip in its place. That silent clip is cached like a good one, so
 * a bad file is not read again until ClearCache.
 */
#include "platform/audio/AudioClip.h"

#include <SDL.h>

#include <cstring>
#include <map>

#include "platform/core/Assets.h"
#include "platform/core/Log.h"
#include "platform/files/Files.h"

namespace engine {

AudioClip::AudioClip(std::string name, std::vector<int16_t> samples, int channels, int frequency)
    : name_(std::move(name)), samples_(std::move(samples)), channels_(channels), frequency_(frequency) {
    // frames() needs samples_ and channels_, which the initialiser list has set by now. 88200
    // stereo samples at 44100 Hz are 44100 frames, so 1 second; a channel count or rate of 0 gives
    // length 0 instead of a division by zero.
    lengthD_ = (channels_ > 0 && frequency_ > 0) ? static_cast<double>(frames()) / frequency_ : 0.0;
    length_ = static_cast<float>(lengthD_);
}

namespace {

// Puts the value together byte by byte, lowest first, so neither the host's byte order nor the
// alignment of `p` matters. The caller must have checked that four bytes are there.
uint32_t U32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t U16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

// Built on first use, so it does not depend on the order in which static objects of other files
// are set up. Keys are the paths Load resolved, not clip names.
std::map<std::string, std::shared_ptr<AudioClip>>& Cache() {
    static std::map<std::string, std::shared_ptr<AudioClip>> cache;
    return cache;
}

// Exists for its initialiser, which registers Load as the resolver of the "clip" asset kind during
// static initialisation.
const bool kResolverRegistered = [] {
    RegisterAssetResolver(AudioClip::kAssetKind, [](const std::string& name) -> std::shared_ptr<void> {
        return AudioClip::Load(name);
    });
    return true;
}();

constexpr int kMsAdpcm = 2;
constexpr int kImaAdpcm = 0x11;

// ADPCM (the browser build's compressed sounds) through SDL's own WAVE decoder, to
// interleaved 16-bit samples. The fact chunk's length holds, not the last block's padding.
bool DecodeAdpcm(const std::vector<uint8_t>& b, std::vector<int16_t>& out, int& channels, int& rate,
                 std::string& why) {
    SDL_SetHint(SDL_HINT_WAVE_FACT_CHUNK, "truncate");
    SDL_AudioSpec spec{};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    // The 1 makes SDL close the memory stream itself, on failure too. The stream only reads `b`,
    // which stays the caller's.
    if (!SDL_LoadWAV_RW(SDL_RWFromConstMem(b.data(), static_cast<int>(b.size())), 1, &spec, &buffer,
                        &length)) {
        why = std::string("damaged ADPCM data (") + SDL_GetError() + ")";
        return false;
    }
    // The samples are copied as raw bytes below, which is right only for 16-bit samples in native
    // byte order. From here on `buffer` belongs to this function and is freed on both ways out.
    if (spec.format != AUDIO_S16SYS) {
        SDL_FreeWAV(buffer);
        why = "ADPCM decoded to an unexpected sample format";
        return false;
    }
    out.resize(length / 2);
    std::memcpy(out.data(), buffer, out.size() * 2);
    SDL_FreeWAV(buffer);
    channels = spec.channels;
    rate = spec.freq;
    return true;
}

}  // namespace

// Collects the fmt and data chunks first and judges them after the walk, so their order in the
// file does not matter and unknown chunks are skipped. `error` may be null.
std::shared_ptr<AudioClip> AudioClip::FromWavBytes(const std::string& name, const std::vector<uint8_t>& b,
                                                   std::string* error) {
    auto fail = [&](const char* why) -> std::shared_ptr<AudioClip> {
        if (error) *error = why;
        return nullptr;
    };
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        return fail("not a RIFF/WAVE file");
    int format = 0, channels = 0, rate = 0, bits = 0;
    const uint8_t* data = nullptr;
    size_t dataSize = 0;
    size_t pos = 12;
    while (pos + 8 <= b.size()) {
        const uint8_t* chunk = b.data() + pos;
        size_t size = U32(chunk + 4);
        // Cannot wrap below zero: the loop condition guarantees that the 8 header bytes fit.
        size_t avail = b.size() - pos - 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // 16 bytes is the least that covers the fields read here; the last one, the bit depth,
            // sits at body offset 14.
            if (size < 16 || size > avail) return fail("damaged fmt chunk");
            format = U16(chunk + 8);
            channels = U16(chunk + 10);
            rate = static_cast<int>(U32(chunk + 12));
            bits = U16(chunk + 22);
            // The first two bytes of the sub-format, at body offset 24, hold the real format code;
            // a body of 40 bytes is needed to contain it.
            if (format == 0xFFFE && size >= 40) format = U16(chunk + 8 + 24);  // extensible: sub-format
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data = chunk + 8;
            dataSize = size <= avail ? size : avail;  // a truncated tail still plays what is there
        }
        // Chunks are padded to an even size and the size field leaves the padding out: a 5-byte
        // body moves `pos` by 8 + 5 + 1 = 14.
        pos += 8 + size + (size & 1);
    }
    if (!format) return fail("no fmt chunk");
    if (!data) return fail("no data chunk");
    if (channels < 1 || channels > 2) return fail("only mono and stereo are supported");
    if (rate < 1000 || rate > 192000) return fail("unsupported sample rate");
    std::vector<int16_t> out;
    if (format == kImaAdpcm || format == kMsAdpcm) {
        std::string why;
        // SDL gets the whole file, not just the data chunk, since it parses the headers itself.
        // Channels and rate are then replaced by what it decoded.
        if (!DecodeAdpcm(b, out, channels, rate, why)) return fail(why.c_str());
    } else if (format == 1 && bits == 16) {
        out.resize(dataSize / 2);
        for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<int16_t>(U16(data + 2 * i));
    } else if (format == 1 && bits == 8) {
        out.resize(dataSize);
        // 8-bit WAV samples are unsigned with silence at 128: 0 becomes -32768, 128 becomes 0 and
        // 255 becomes 32512.
        for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<int16_t>((int(data[i]) - 128) << 8);
    } else if (format == 3 && bits == 32) {
        out.resize(dataSize / 4);
        for (size_t i = 0; i < out.size(); ++i) {
            uint32_t u = U32(data + 4 * i);
            float f;
            std::memcpy(&f, &u, 4);
            // Clamped before the cast, as a float outside the 16-bit range has no defined
            // conversion. 1.0 becomes 32767 and -1.0 becomes -32767.
            f = f > 1.0f ? 1.0f : (f < -1.0f ? -1.0f : f);
            out[i] = static_cast<int16_t>(f * 32767.0f);
        }
    } else {
        return fail("unsupported sample format (use 16-bit PCM or IMA ADPCM)");
    }
    // Drops an incomplete last frame, so 7 stereo samples become 6 and the left and right channels
    // stay paired.
    out.resize(out.size() - out.size() % static_cast<size_t>(channels));
    return std::make_shared<AudioClip>(name, std::move(out), channels, rate);
}

std::shared_ptr<AudioClip> AudioClip::FromWavFile(const std::string& name, const std::string& path,
                                                  std::string* error) {
    std::string bytes;
    std::string why;
    if (!files::Read(path, bytes, &why)) {
        if (error) *error = why;
        return nullptr;
    }
    return FromWavBytes(name, std::vector<uint8_t>(bytes.begin(), bytes.end()), error);
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& name) {
    const std::string logical = "sound/" + name + ".wav";
    const std::string path = files::Find(logical).value_or(logical);
    auto& cache = Cache();
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    std::string error;
    auto clip = FromWavFile(name, path, &error);
    if (!clip) {
        Log::Error("Audio clip '" + name + "' cannot be loaded from " + path + ": " + error +
                   "; it plays as silence");
        clip = std::make_shared<AudioClip>(name, std::vector<int16_t>{}, 1, 22050);
    }
    cache[path] = clip;
    return clip;
}

void AudioClip::ClearCache() {
    // Clips still held elsewhere live on through their shared pointers; the next Load of such a
    // name reads the file again and makes a separate clip.
    Cache().clear();
}

}  // namespace engine
