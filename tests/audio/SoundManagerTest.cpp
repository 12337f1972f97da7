/*
 * Drives the sound manager inside a world whose audio output is null, so sources advance with the
 * frames and nothing is heard. Most tests build a manager from short tones, ask for effects or
 * music, run a number of frames at 60 to the second, and then read the manager's channels. Stored
 * volumes go through the world's settings, which are written before the manager is built when it
 * should start with them. The last tests reach the same code as scenes do, through reflected names
 * and scene data.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "audio/AniFunc_PlaySound.h"
#include "audio/SoundAnimationEvent.h"
#include "audio/SoundManager.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/AudioTestUtil.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/Settings.h"
#include "platform/core/World.h"

using namespace duskhouse;

using namespace engine;
using audiotest::Tone;

namespace {

// The clip and its asset share the name, which is how the tests tell what a channel holds.
AudioClipAsset Clip(const std::string& name, double seconds) {
    return AudioClipAsset(Tone(name, seconds), name);
}

// GoogleTest makes a new fixture for each test, so no channel or manager carries over in the
// world. The audio system goes in before any source is created.
class SoundManagerTest : public ::testing::Test {
protected:
    SoundManagerTest() { world.AddSystem(std::make_unique<AudioSystem>(world, AudioOutput::Null)); }

    // Builds the manager as scene data would: fields first, then creation.
    SoundManager* Make(std::vector<SFXResource> sfx, std::vector<BGMResource> bgm = {}, float speed = 1) {
        // The resources and speed are set between the two construction calls, so they are in place
        // when the object is activated. Volumes written to the settings before this call are
        // already on the channels when it returns.
        world.BeginConstruction();
        auto* o = world.CreateObject("SoundManager");
        auto* m = o->AddComponent<SoundManager>();
        m->sfxResources = std::move(sfx);
        m->bgmResources = std::move(bgm);
        m->ChangingSpeed = speed;
        world.EndConstruction();
        world.ActivateBuilt(o);
        return m;
    }
    // Follows the channel and its clip without a check, so use it only once the channel has been
    // given a clip.
    const std::string& ClipOn(const Ref<AudioSource>& channel) { return channel->clip->name(); }

    World world;
};

TEST_F(SoundManagerTest, TheFourthEffectReplacesTheOneFurthestThrough) {
    auto* m = Make({{SFX::Knocking, Clip("knock", 2.0)},
                    {SFX::Bell, Clip("bell", 2.0)},
                    {SFX::Impact, Clip("impact", 1.25)},
                    {SFX::Switch, Clip("switch", 1.0)}});
    // Three effects fill the three channels in order, leaving none free for the fourth.
    m->PlaySFX(SFX::Knocking);
    m->PlaySFX(SFX::Bell);
    m->PlaySFX(SFX::Impact);
    ASSERT_EQ(ClipOn(m->SFXsource[2]), "impact");
    world.RunFrames(60);  // 1 s: half, half, 80 %
    // All three have played for the same second, so what decides is the share of the clip played,
    // not the time. Picking the oldest or the first channel would have replaced the knock instead.
    m->PlaySFX(SFX::Switch);
    EXPECT_EQ(ClipOn(m->SFXsource[0]), "knock");
    EXPECT_EQ(ClipOn(m->SFXsource[1]), "bell");
    EXPECT_EQ(ClipOn(m->SFXsource[2]), "switch");
    EXPECT_EQ(m->SFXsource[2]->time(), 0.0f);
}

TEST_F(SoundManagerTest, WithEveryChannelLoopingTheFirstIsTaken) {
    auto* m = Make({{SFX::MomEventLoop, Clip("mom", 2.0)},
                    {SFX::DadEventLoop, Clip("dad", 2.0)},
                    {SFX::Breathing, Clip("breath", 2.0)},
                    {SFX::Switch, Clip("switch", 1.0)}});
    m->PlaySFX(SFX::MomEventLoop, 1, 1, true);
    m->PlaySFX(SFX::DadEventLoop, 1, 1, true);
    m->PlaySFX(SFX::Breathing, 1, 1, true);
    // Looping sounds are not weighed by how far they have played; with nothing else to replace,
    // the choice falls back to channel 0.
    world.RunFrames(30);
    m->PlaySFX(SFX::Switch);
    EXPECT_EQ(ClipOn(m->SFXsource[0]), "switch");
    // The loop flag left by the old sound has to be cleared, or a one-shot effect would repeat
    // until stopped.
    EXPECT_FALSE(m->SFXsource[0]->loop);
    EXPECT_TRUE(m->SFXsource[1]->isPlaying() && m->SFXsource[2]->isPlaying());
}

TEST_F(SoundManagerTest, StopSFXStopsEveryChannelWhoseClipHasTheSameName) {
    // Two loads of one sound under two names, and an unrelated sound.
    auto* m = Make({{SFX::FootGround1, Clip("step", 1.0)},
                    {SFX::FootGround2, Clip("step", 1.0)},
                    {SFX::Bell, Clip("bell", 1.0)}});
    m->PlaySFX(SFX::FootGround2);
    m->PlaySFX(SFX::Bell);
    EXPECT_TRUE(m->IsPlayingSFX(SFX::FootGround1));  // same name counts too
    // FootGround2 started the sound, yet stopping FootGround1 ends it: the name is turned into its
    // clip, and channels are matched by that clip's name, not by the enum value or the clip
    // object.
    m->StopSFX(SFX::FootGround1);
    EXPECT_FALSE(m->SFXsource[0]->isPlaying());
    EXPECT_TRUE(m->SFXsource[1]->isPlaying());
    EXPECT_FALSE(m->IsPlayingSFX(SFX::FootGround2));
}

TEST_F(SoundManagerTest, UnregisteredNamesDoNothingAndTheFirstResourceWins) {
    auto first = Clip("first", 1.0);
    auto* m = Make({{SFX::Bell, first}, {SFX::Bell, Clip("second", 1.0)}});
    // Compared by pointer, so this is the very clip registered first and not just one of equal
    // name.
    EXPECT_EQ(m->GetAudioClip(SFX::Bell).get(), first.get());
    EXPECT_EQ(m->GetAudioClip(SFX::Knocking), nullptr);
    m->PlaySFX(SFX::Knocking);
    m->StopSFX(SFX::Knocking);
    EXPECT_FALSE(m->IsPlayingSFX(SFX::Knocking));
    for (auto& ch : m->SFXsource) EXPECT_FALSE(ch->isPlaying());
    // ChangeBGM fades unless told otherwise; with no clip to change to, the fade must not begin.
    m->ChangeBGM(BGM::InGame);
    EXPECT_FALSE(m->isChanging);
}

TEST_F(SoundManagerTest, AChannelKeepsItsVolumeAfterItsSoundEnds) {
    auto* m = Make({{SFX::ChildScream, Clip("scream", 0.5)}, {SFX::Knocking, Clip("knock", 0.5)}});
    m->PlaySFX(SFX::ChildScream, 0.3f);
    // 40 frames are about 0.67 s, past the end of the half-second clip.
    world.RunFrames(40);
    ASSERT_FALSE(m->SFXsource[0]->isPlaying());
    EXPECT_FLOAT_EQ(m->SFXsource[0]->volume, 0.3f);
    // The default volume is written afresh on each play, so the quiet scream does not mute the
    // knock that reuses its channel.
    m->PlaySFX(SFX::Knocking);
    EXPECT_EQ(ClipOn(m->SFXsource[0]), "knock");
    EXPECT_FLOAT_EQ(m->SFXsource[0]->volume, 1.0f);
}

TEST_F(SoundManagerTest, VolumesAreStoredAndEffectsIgnoreTheStoredVolume) {
    world.settings().SetFloat("volumeSFX", 0.4f);
    world.settings().SetFloat("volumeBGM", 0.6f);
    auto* m = Make({{SFX::Bell, Clip("bell", 1.0)}});
    EXPECT_FLOAT_EQ(m->SFXsource[1]->volume, 0.4f);
    EXPECT_FLOAT_EQ(m->BGMsource->volume, 0.6f);
    EXPECT_TRUE(m->BGMsource->loop);
    m->PlaySFX(SFX::Bell, 0.8f);
    EXPECT_FLOAT_EQ(m->SFXsource[0]->volume, 0.8f);  // not 0.8 x 0.4
    // Changing the volume does reach every channel at once, including the one just set to 0.8 by
    // its own effect.
    m->ChangeSFXVolume(0.0f);
    EXPECT_EQ(world.settings().GetFloat("volumeSFX", 1), 0.0f);
    for (auto& ch : m->SFXsource) EXPECT_EQ(ch->volume, 0.0f);
    EXPECT_FALSE(m->IsOnSFX());
    EXPECT_TRUE(m->IsOnBGM());
    m->ChangeBGMVolume(0.25f);
    EXPECT_FLOAT_EQ(world.settings().GetFloat("volumeBGM", 1), 0.25f);
    EXPECT_FLOAT_EQ(m->BGMsource->volume, 0.25f);
    world.settings().DeleteKey("volumeSFX");
    // The channels are still at 0 here, so the answer comes from the settings and not from what
    // the channels hold.
    EXPECT_TRUE(m->IsOnSFX());  // never stored: on
}

class SoundManagerMusicTest : public SoundManagerTest {
protected:
    SoundManager* MakeMusic(float speed) {
        // At 30 s neither track comes to its end within a test, so a stop or a jump in time is the
        // manager's doing.
        return Make({}, {{BGM::Lobby, Clip("lobby", 30.0)}, {BGM::InGame, Clip("ingame", 30.0)}}, speed);
    }
};

TEST_F(SoundManagerMusicTest, AskingForTheSameMusicTwiceDoesNothingEvenAfterStopBGM) {
    auto* m = MakeMusic(1);
    m->ChangeBGM(BGM::Lobby, false);
    world.RunFrames(30);
    m->ChangeBGM(BGM::Lobby, false);
    EXPECT_NEAR(m->BGMsource->time(), 0.5, 1e-3);  // not restarted
    m->StopBGM();
    // The request is compared with the last music asked for, and StopBGM does not clear that. Both
    // the fading and the immediate form are therefore ignored, and the music stays stopped.
    m->ChangeBGM(BGM::Lobby);
    m->ChangeBGM(BGM::Lobby, false);
    // Two seconds, twice the length of a fade at speed 1, so a change wrongly begun would have
    // shown itself.
    world.RunFrames(120);
    EXPECT_FALSE(m->BGMsource->isPlaying());
    EXPECT_FALSE(m->isChanging);
}

TEST_F(SoundManagerMusicTest, ASmoothChangeFadesOutThenStartsTheNewMusicAtTheStoredVolume) {
    world.settings().SetFloat("volumeBGM", 0.8f);
    auto* m = MakeMusic(2);  // half a second of fade
    m->ChangeBGM(BGM::Lobby, false);
    world.RunFrames(10);
    m->ChangeBGM(BGM::InGame);
    // The fade advances by ChangingSpeed times the frame time: 15 frames are 0.25 s, doubled to
    // 0.5, which leaves half of the stored 0.8.
    world.RunFrames(15);  // t = 0.5
    EXPECT_NEAR(m->BGMsource->volume, 0.4f, 0.01f);
    EXPECT_EQ(ClipOn(m->BGMsource), "lobby");
    world.RunFrames(15);  // t = 1: silent, not yet switched
    EXPECT_NEAR(m->BGMsource->volume, 0.0f, 0.01f);
    world.RunFrames(2);
    EXPECT_FALSE(m->isChanging);
    EXPECT_EQ(ClipOn(m->BGMsource), "ingame");
    // Only the old music fades; the new one starts at the full stored volume.
    EXPECT_FLOAT_EQ(m->BGMsource->volume, 0.8f);
    EXPECT_TRUE(m->BGMsource->isPlaying());
    // The old track had run for about 0.7 s by now, so a time this small shows the new one began
    // at its start and did not take over the position.
    EXPECT_LT(m->BGMsource->time(), 0.05f);
}

TEST_F(SoundManagerTest, AnimationEventHooksAreCallableByName) {
    auto* o = world.CreateObject("Panel");
    auto* src = o->AddComponent<AudioSource>();
    src->clip = Clip("sting", 2.0);
    auto* hook = o->AddComponent<SoundAnimationEvent>();
    hook->targetAudioSource = src;
    src->Play();
    world.RunFrames(30);
    // The hook is found by its registered string, so the spelling here has to match the
    // registration exactly.
    const OpInfo* op = hook->GetType().FindOp("PlaySoundEvnet");
    ASSERT_NE(op, nullptr);
    op->invoke(hook, CallArg{});
    EXPECT_TRUE(src->isPlaying());
    // The source stood at 0.5 s before the call, so zero means it was started over and not merely
    // left playing.
    EXPECT_EQ(src->time(), 0.0f);  // restarted

    auto* foot = o->AddComponent<AniFunc_PlaySound>();
    const OpInfo* footOp = foot->GetType().FindOp("PlayFootSound");
    ASSERT_NE(footOp, nullptr);
    // This test makes no SoundManager in its world, so the call has to get through without one.
    footOp->invoke(foot, CallArg{});
    ASSERT_NE(foot->GetType().FindField("sfx"), nullptr);
}

TEST_F(SoundManagerTest, SceneDataWiresTheBankToTheManagerAndToSources) {
    // Types and clips are parallel arrays paired by index: 14 goes with "OpenDoor", which the
    // lookup below confirms. The numbers are enum values, so renumbering the enum would change
    // what existing scene data means.
    BuildScene(world, *SceneData::FromText(R"({"objects":[
        {"name":"SoundManager","components":[{"type":"SoundManager","ChangingSpeed":2,
            "sfxResourceTypes":[4,14],"sfxResourceClips":["Knocking","OpenDoor"],
            "bgmResourceTypes":[0],"bgmResourceClips":["Lobby"]}]},
        {"name":"MusicBoxSound","components":[{"type":"AudioSource","clip":"MusicBox","loop":true,
            "spatialBlend":1,"volume":0.5}]}]})",
                                           "sound.json"));
    SoundManager* m = SoundManager::Instance();
    ASSERT_NE(m, nullptr);
    ASSERT_NE(m->GetAudioClip(SFX::OpenDoor), nullptr);
    EXPECT_EQ(m->GetAudioClip(SFX::OpenDoor)->name(), "OpenDoor");
    m->PlaySFX(SFX::Knocking);
    EXPECT_TRUE(m->IsPlayingSFX(SFX::Knocking));
    m->ChangeBGM(BGM::Lobby, false);
    EXPECT_EQ(ClipOn(m->BGMsource), "Lobby");
    auto* box = world.FindObject("MusicBoxSound")->GetComponent<AudioSource>();
    world.RunFrames(600);  // 10 s: past the melody's end
    EXPECT_TRUE(box->isPlaying());
    // The manager's effects and music leave a source placed by the scene at its own volume.
    EXPECT_FLOAT_EQ(box->volume, 0.5f);
}

}  // namespace
