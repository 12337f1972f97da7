/*
 * Gathers the world's and the process's live totals into one plain struct, and turns that struct
 * into one line of text. CountLive reads the current totals on each call and keeps nothing between
 * calls, so growth shows by comparing two results.
 */
#include "app/LiveCounts.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/SequenceScheduler.h"
#include "platform/core/Tween.h"
#include "platform/core/World.h"
#include "platform/render/Renderer.h"

namespace duskhouse {

LiveCounts CountLive(const engine::World& world) {
    auto& w = const_cast<engine::World&>(world);  // the counters only read
    LiveCounts c;
    c.objects = w.objectCount();
    c.sequences = w.sequences().runningCount();
    c.tweens = w.tweens().ActiveCount();
    c.audioSources = w.FindAll<engine::AudioSource>(true).size();
    // Unlike the other four, this total is static and not asked of the world passed in.
    c.textures = engine::Texture::LiveCount();
    return c;
}

std::string ToString(const LiveCounts& c) {
    return "objects " + std::to_string(c.objects) + " sequences " + std::to_string(c.sequences) + " tweens " +
           std::to_string(c.tweens) + " audio-sources " + std::to_string(c.audioSources) + " textures " +
           std::to_string(c.textures);
}

}  // namespace duskhouse
