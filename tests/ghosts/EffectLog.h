#pragma once
// Notes every effect the sound manager starts, by the frame it started in: a channel
// that went from quiet to playing, or jumped back to its clip's start.

#include <string>
#include <tuple>
#include <vector>

#include "audio/SoundManager.h"
#include "platform/audio/AudioSource.h"

using namespace duskhouse;

struct HeardEffect {
    int frame;
    std::string clip;
    bool operator<(const HeardEffect& o) const { return std::tie(frame, clip) < std::tie(o.frame, o.clip); }
};

class EffectLog {
public:
    // Call once after every frame.
    void Sample(int frame) {
        SoundManager* sound = SoundManager::Instance();
        if (!sound) return;
        auto& channels = sound->SFXsource;
        last_.resize(channels.size(), -1.0f);
        for (size_t c = 0; c < channels.size(); ++c) {
            engine::AudioSource* s = channels[c].Get();
            const float t = s && s->isPlaying() ? s->time() : -1.0f;
            if (t >= 0 && (last_[c] < 0 || t < last_[c]) && s->clip.shared())
                heard.push_back({frame, s->clip.shared()->name()});
            last_[c] = t;
        }
    }
    // The first frame `clip` was heard at or after `from`, or -1.
    int First(const std::string& clip, int from = 0) const {
        for (auto& h : heard)
            if (h.clip == clip && h.frame >= from) return h.frame;
        return -1;
    }
    int Count(const std::string& clip) const {
        int n = 0;
        for (auto& h : heard) n += h.clip == clip;
        return n;
    }
    std::vector<HeardEffect> heard;

private:
    std::vector<float> last_;  // each channel's play position at the last sample, -1 idle
};
