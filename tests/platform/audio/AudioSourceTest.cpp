/*
 * Steps a World frame by frame, 1/60 s at a time, and checks how audio sources, clips and the
 * final mix behave. The clock tests run once for each output and look at the playing state and
 * clip position; the source tests use the Null output and also check voice counts and the log. The
 * mix tests pull samples from the loopback output and compare the loudness of the two channels.
 * Changes made to a source are followed by at least one world frame before the mix is rendered, so
 * that the render reflects them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/AudioTestUtil.h"
#include "platform/audio/AudioTween.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "platform/render/Camera.h"

using namespace engine;
using audiotest::Tone;

namespace {

const char* OutputName(AudioOutput o) {
    switch (o) {
        case AudioOutput::Null:
            return "Null";
        case AudioOutput::Device:
            return "Device";
        case AudioOutput::Loopback:
            return "Loopback";
    }
    return "?";
}

// The world owns the audio system; `audio` is only a borrowed pointer to it, valid as long as
// `world` lives.
struct AudioWorld {
    explicit AudioWorld(AudioOutput out, int maxVoices = 0) {
        auto sys = std::make_unique<AudioSystem>(world, out, maxVoices);
        // Taken before the move below, which leaves `sys` empty.
        audio = sys.get();
        world.AddSystem(std::move(sys));
    }
    // Each call makes its own object, so sources sharing a name stay separate. A null clip is
    // allowed, for sources that play only one-shots.
    AudioSource* Source(const char* name, std::shared_ptr<AudioClip> clip, Vector3 at = {}) {
        auto* o = world.CreateObject(name);
        o->transform().SetPosition(at);
        auto* s = o->AddComponent<AudioSource>();
        s->clip = Asset<AudioClip>(std::move(clip), name);
        return s;
    }
    World world;
    AudioSystem* audio = nullptr;
};

// The play clock behaves the same on every output: tests and the autopilot see what
// a player hears.
class AudioClockTest : public ::testing::TestWithParam<AudioOutput> {
protected:
    AudioWorld w{GetParam()};
};

TEST_P(AudioClockTest, APitchOfTwoEndsTheClipInHalfItsLength) {
    auto* s = w.Source("s", Tone("second", 1.0));
    s->pitch = 2;
    s->Play();
    w.world.RunFrames(29);  // 0.483 s
    EXPECT_TRUE(s->isPlaying());
    // time() is the position in the clip, not the time elapsed: 29 frames at double speed give
    // 0.967 s of a 1 s clip. Two more frames would reach 1.033 s, past the end.
    EXPECT_NEAR(s->time(), 29 / 60.0 * 2, 1e-3);
    w.world.RunFrames(2);  // 0.517 s
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->time(), 0.0f);
}

TEST_P(AudioClockTest, ALoopingSourceKeepsPlaying) {
    auto* s = w.Source("s", Tone("quarter", 0.25));
    s->loop = true;
    s->Play();
    w.world.RunFrames(100);
    EXPECT_TRUE(s->isPlaying());
    // 100 frames are 1.667 s, which is six full rounds of 0.25 s plus 0.167 s into the seventh.
    EXPECT_NEAR(s->time(), std::fmod(100 / 60.0, 0.25), 1e-3);
    s->loop = false;  // the current round is the last
    // About 0.083 s, or 5 frames, of the round is left, so 15 frames go well past its end.
    w.world.RunFrames(15);
    EXPECT_FALSE(s->isPlaying());
}

TEST_P(AudioClockTest, PauseHoldsThePlacePitchChangesTheSpeed) {
    auto* s = w.Source("s", Tone("long", 4.0));
    s->Play();
    w.world.RunFrames(30);
    s->Pause();
    EXPECT_FALSE(s->isPlaying());
    w.world.RunFrames(30);
    EXPECT_NEAR(s->time(), 0.5, 1e-3);
    s->UnPause();
    // Set between frames, the new pitch counts from the end of the next frame.
    s->pitch = 0.5f;
    w.world.RunFrames(60);
    // The first frame after UnPause still counts at pitch 1 and the other 59 at 0.5: 0.5 + 30.5 /
    // 60 = 1.008 s.
    EXPECT_NEAR(s->time(), 0.5 + (1 + 59 * 0.5) / 60, 1e-3);
    // Another clip on the source stops it; Play starts the new one from its start.
    s->clip = Asset<AudioClip>(Tone("other", 1.0), "other");
    EXPECT_FALSE(s->isPlaying());
    s->Play();
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(s->time(), 0.0f);
}

TEST_P(AudioClockTest, LosingFocusOrMinimisingHoldsEverySound) {
    w.world.AddSystem(CreateInputSystem(w.world, w.world.config()));
    auto* s = w.Source("s", Tone("long", 10.0));
    s->Play();
    w.world.RunFrames(30);
    // Window events arrive in the input stage of the next frame.
    Input::ScriptWindowEvent({WindowEventKind::FocusLost});
    w.world.RunFrames(60);
    EXPECT_TRUE(w.audio->windowPaused());
    EXPECT_TRUE(s->isPlaying());  // held, not stopped
    // The frame that delivers the focus loss still counts, so the clock stops at 31 frames, not
    // 30.
    EXPECT_NEAR(s->time(), 31 / 60.0, 1e-3);
    Input::ScriptWindowEvent({WindowEventKind::Minimized});
    Input::ScriptWindowEvent({WindowEventKind::FocusGained});
    // Focus is back, but the window is still minimised. Either state alone holds the sound, so
    // both must clear before it resumes.
    w.world.RunFrames(10);
    EXPECT_TRUE(w.audio->windowPaused());  // still minimised
    Input::ScriptWindowEvent({WindowEventKind::Restored});
    w.world.RunFrames(31);  // resumes in the input stage of the first of these frames
    EXPECT_FALSE(w.audio->windowPaused());
    // The frame that resumes adds nothing; the 30 after it do, which takes the clock from 31 to 61
    // frames.
    EXPECT_NEAR(s->time(), 61 / 60.0, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Outputs, AudioClockTest,
                         ::testing::Values(AudioOutput::Null, AudioOutput::Loopback, AudioOutput::Device),
                         [](const auto& p) { return OutputName(p.param); });

TEST(AudioSourceTest, DisablingStopsAndEnablingWithPlayOnAwakeStartsAgain) {
    AudioWorld w(AudioOutput::Null);
    auto* s = w.Source("s", Tone("t", 2.0));
    s->Play();
    w.world.RunFrames(30);
    s->gameObject().SetActive(false);
    EXPECT_FALSE(s->isPlaying());
    s->gameObject().SetActive(true);  // playOnAwake: from the start
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(s->time(), 0.0f);
    // Switched off so that enabling the source below cannot start it by itself. The last check
    // then shows that the refused Play was not kept for later.
    s->playOnAwake = false;
    s->SetEnabled(false);
    LogCapture log;
    s->Play();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(log.Contains("disabled or inactive"));
    s->SetEnabled(true);
    EXPECT_FALSE(s->isPlaying());
}

TEST(AudioSourceTest, OneShotsPlayOverTheClipAndEndOnTheirOwn) {
    AudioWorld w(AudioOutput::Null);
    // With no clip on the source, isPlaying() can only be true because of the one-shot. That lasts
    // 0.5 s, or 30 frames: still heard after 20, over after 40, with its voice given back.
    auto* s = w.Source("s", nullptr);
    s->PlayOneShot(Tone("shot", 0.5), 0.5f);
    EXPECT_TRUE(s->isPlaying());
    w.world.RunFrames(20);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(w.audio->voicesInUse(), 1);
    w.world.RunFrames(20);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(w.audio->voicesInUse(), 0);
}

TEST(AudioSourceTest, SoundsBeyondTheVoiceLimitWaitSilentlyAndAreLoggedOnce) {
    AudioWorld w(AudioOutput::Null, 2);
    LogCapture log;
    auto* a = w.Source("a", Tone("a", 5.0));
    auto* b = w.Source("b", Tone("b", 5.0));
    auto* c = w.Source("c", Tone("c", 5.0));
    auto* d = w.Source("d", Tone("d", 5.0));
    for (auto* s : {a, b, c, d}) s->Play();
    w.world.RunFrames(3);
    EXPECT_EQ(w.audio->voiceLimit(), 2);
    EXPECT_EQ(w.audio->voicesInUse(), 2);
    EXPECT_TRUE(c->isPlaying() && d->isPlaying());  // their clocks run on, silently
    // Two sounds wait over three frames, yet the message appears once, not per sound or per frame.
    EXPECT_EQ(log.Count("voices are in use", true), 1u);
    a->Stop();
    w.world.Frame();
    EXPECT_EQ(w.audio->voicesInUse(), 2);  // a waiting sound took the free voice
    EXPECT_EQ(log.Count("voices are in use", true), 1u);
}

TEST(AudioSourceTest, DOFadeTweensTheVolume) {
    AudioWorld w(AudioOutput::Null);
    auto* s = w.Source("s", Tone("t", 5.0));
    s->volume = 1;
    // Linear easing makes the halfway value predictable: 30 of 60 frames take the volume from 1 to
    // 0.5.
    DOFade(s, 0.0f, 1.0f)->SetEase(Ease::Linear);
    w.world.RunFrames(30);
    EXPECT_NEAR(s->volume, 0.5f, 0.02f);
    w.world.RunFrames(31);
    EXPECT_EQ(s->volume, 0.0f);
    // A null source gives a null tween, so a caller that may pass null must check before chaining
    // SetEase.
    EXPECT_EQ(DOFade(nullptr, 1, 1), nullptr);
}

TEST(AudioClipTest, BankClipsLoadByNameAndMissingOnesAreNamedAndSilent) {
    World world;
    auto knock = Asset<AudioClip>::Load("Knocking");
    ASSERT_TRUE(knock);
    EXPECT_EQ(knock->channels(), 1);
    EXPECT_GT(knock->length(), 0.3f);
    EXPECT_EQ(Asset<AudioClip>::Load("Knocking").get(), knock.get());  // loaded once
    LogCapture log;
    auto missing = AudioClip::Load("NoSuchSound");
    // A missing sound still yields a clip, one of zero length, so the failure shows in the log and
    // not as a null pointer.
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->length(), 0.0f);
    EXPECT_TRUE(log.Contains("'NoSuchSound'"));
    EXPECT_TRUE(log.Contains("sound/NoSuchSound.wav"));
}

TEST(AudioClipTest, DamagedWavesAreRefusedWithAReason) {
    std::string error;
    EXPECT_EQ(AudioClip::FromWavBytes("x", {'R', 'I', 'F', 'F', 0, 0}, &error), nullptr);
    EXPECT_EQ(error, "not a RIFF/WAVE file");
    std::vector<uint8_t> noData = {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'};
    EXPECT_EQ(AudioClip::FromWavBytes("x", noData, &error), nullptr);
    EXPECT_EQ(error, "no fmt chunk");
    // IMA ADPCM whose blocks hold no samples (block size 0).
    std::vector<uint8_t> adpcm = {'R', 'I', 'F', 'F',  44,  0, 0, 0,    'W', 'A', 'V', 'E',  'f',
                                  'm', 't', ' ', 20,   0,   0, 0, 0x11, 0,   1,   0,   0x22, 0x56,
                                  0,   0,   0,   0x2b, 0,   0, 0, 0,    4,   0,   2,   0,    0,
                                  0,   'd', 'a', 't',  'a', 4, 0, 0,    0,   1,   2,   3,    4};
    EXPECT_EQ(AudioClip::FromWavBytes("x", adpcm, &error), nullptr);
    // rfind with position 0 tests for a prefix, so the detail inside the parentheses may vary.
    EXPECT_EQ(error.rfind("damaged ADPCM data (", 0), 0u) << error;
}

// --- the mix, heard through the loopback output --------------------------------------

struct MixTest : ::testing::Test {
    // OpenAL ramps a gain change over its first mixing block (up to 2048 frames):
    // measure after that.
    static constexpr size_t kSettle = 2500;
    AudioWorld w{AudioOutput::Loopback};
    // Returns interleaved stereo, two floats per frame. The block must be longer than the frames
    // Rms skips: if not, Rms returns zero for both sides, and a check for silence would pass
    // without measuring anything.
    std::vector<float> Render(double seconds) {
        std::vector<float> buf(static_cast<size_t>(seconds * w.audio->mixRate()) * 2);
        EXPECT_TRUE(w.audio->RenderMix(buf.data(), static_cast<int>(buf.size() / 2)));
        return buf;
    }
    // A fatal failure here keeps the test body from running on another output, where RenderMix
    // could not be relied on.
    void SetUp() override { ASSERT_EQ(w.audio->output(), AudioOutput::Loopback); }
};

TEST_F(MixTest, APlacedSoundIsHeardFromItsSideOfTheListener) {
    auto* camObj = w.world.CreateObject("Camera");
    camObj->AddComponent<Camera>();
    // The camera stands at x = 5, so sounds at 2 and 8 lie 3 units to either side of it. Both are
    // right of the world origin, so the left case passes only if the camera's position counts.
    camObj->transform().SetPosition({5, 0, -10});
    struct Case {
        float x, blend;
        int side;  // -1 louder left, +1 louder right, 0 centred
    };
    // The third case repeats the left position with blend 0, where position must no longer matter.
    for (Case c : {Case{2, 1, -1}, Case{8, 1, +1}, Case{2, 0, 0}}) {
        auto* s = w.Source("s", Tone("hum", 2.0, 300), {c.x, 0, 0});
        s->spatialBlend = c.blend;
        s->loop = true;
        s->Play();
        w.world.Frame();
        auto level = audiotest::Rms(Render(0.2), kSettle);
        // Guards the centred case, since two silent channels would also count as equal.
        ASSERT_GT(level.left + level.right, 0.01) << c.x;
        if (c.side < 0) {
            EXPECT_GT(level.left, 1.5 * level.right) << c.x;
        }
        if (c.side > 0) {
            EXPECT_GT(level.right, 1.5 * level.left) << c.x;
        }
        if (c.side == 0) {
            EXPECT_NEAR(level.left, level.right, 0.05 * level.left) << c.x;
        }
        // The sound loops, so it must be gone, with a frame run after the Destroy, before the next
        // case is measured.
        w.world.Destroy(&s->gameObject());
        w.world.Frame();
    }
}

TEST_F(MixTest, PitchTwoFallsSilentAfterHalfTheClip) {
    auto* s = w.Source("s", Tone("second", 1.0, 300));
    s->pitch = 2;
    s->Play();
    w.world.Frame();
    // At pitch 2 the clip lasts 0.5 s. This measures 0.40 to 0.45 s, just before the end; the next
    // render carries on from there and measures 0.55 to 0.60 s, just after it.
    auto first = audiotest::Rms(Render(0.45), static_cast<size_t>(0.4 * w.audio->mixRate()));
    EXPECT_GT(first.left, 0.05);
    auto after = audiotest::Rms(Render(0.15), static_cast<size_t>(0.1 * w.audio->mixRate()));
    EXPECT_LT(after.left, 1e-4);
}

TEST_F(MixTest, VolumeMuteAndTheWindowReachTheMix) {
    w.world.AddSystem(CreateInputSystem(w.world, w.world.config()));
    auto* s = w.Source("s", Tone("hum", 2.0, 300));
    s->loop = true;
    s->Play();
    w.world.Frame();
    // Kept as a reference, so the volume check compares a ratio and does not depend on the
    // absolute loudness of the mix.
    double full = audiotest::Rms(Render(0.1), kSettle).left;
    s->volume = 0.5f;
    w.world.Frame();
    double half = audiotest::Rms(Render(0.1), kSettle).left;
    EXPECT_NEAR(half / full, 0.5, 0.05);
    s->mute = true;
    w.world.Frame();
    EXPECT_LT(audiotest::Rms(Render(0.1), kSettle).left, 1e-4);
    s->mute = false;
    Input::ScriptWindowEvent({WindowEventKind::FocusLost});
    w.world.Frame();
    EXPECT_LT(audiotest::Rms(Render(0.1), kSettle).left, 1e-4);
    Input::ScriptWindowEvent({WindowEventKind::FocusGained});
    w.world.Frame();
    // Compared with `half`, not `full`: neither the mute nor the focus loss changed the volume,
    // which is still 0.5.
    EXPECT_NEAR(audiotest::Rms(Render(0.1), kSettle).left, half, 0.05 * half);
}

}  // namespace
