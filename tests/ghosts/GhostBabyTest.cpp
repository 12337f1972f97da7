// The Baby's red light, green light: a song that makes moving safe, a watch that does
// not, a flying head, and a catch zone live only while the head is away from home.

#include <gtest/gtest.h>

#include "GhostTestWorld.h"
#include "ghosts/Ghost_Baby.h"

using namespace duskhouse;

using namespace ghosttest;

namespace {

// The Baby as the rooms build it: the head is a child carrying agent, animator and the
// named objects under it; the song lasts one second.
struct BabyWorld : GhostWorld {
    explicit BabyWorld(float freezeTime = 1.0f) {
        MakeChild({-3, 0, 0});
        world.BeginConstruction();
        GameObject* root = world.CreateObject("Baby");
        root->transform().SetPosition({2, 0, 0});
        head = world.CreateObject("GhostHead", root);
        auto* agent = head->AddComponent<NavMeshAgent2D>();
        agent->speed = 3;
        agent->acceleration = 50;
        agent->updateRotation = false;
        auto* a = head->AddComponent<Animator>();
        std::string error;
        a->controller = Asset<AnimatorController>(
            AnimatorController::Parse(kBareGhostController, "bare", &error), "bare");
        zone = world.CreateObject("GameOverCollider", head);
        for (const char* name : {"FootprintSound", "MugunghwaSound", "BreathSound"}) {
            auto* s = world.CreateObject(name, head)->AddComponent<AudioSource>();
            s->playOnAwake = false;
            s->clip = Asset<AudioClip>(audiotest::Tone(name, 1.0), name);
        }
        baby = root->AddComponent<Ghost_Baby>();
        baby->freezeTime = freezeTime;
        world.EndConstruction();
        world.ActivateBuilt(root);
        world.Frame();
    }
    bool Singing() const { return baby->mugunghwaSound->isPlaying(); }
    float HomeDistance() const { return Vector3::Distance(head->transform().position(), baby->firstHeadPos); }
    GameObject* head = nullptr;
    GameObject* zone = nullptr;
    Ghost_Baby* baby = nullptr;
};

}  // namespace

TEST(GhostBaby, SingsWhileTheChildIsNearThenWatchesAndMovingDuringTheSongIsSafe) {
    BabyWorld w;
    EXPECT_FALSE(w.zone->activeSelf()) << "harmless at home";
    EXPECT_EQ(w.baby->Position(), w.head->transform().position());
    w.baby->EnterNearPlayer(w.child);
    EXPECT_TRUE(w.Singing());
    EXPECT_TRUE(w.baby->isPlayMugunghwa);
    w.Drag();
    w.Seconds(0.5f);
    w.Drag();
    EXPECT_FALSE(w.baby->isMoveToPlayer);
    w.Seconds(0.6f);
    EXPECT_FALSE(w.baby->isPlayMugunghwa) << "the song is over: it watches";
    EXPECT_EQ(w.baby->anim->speed, 0.0f);
    w.Seconds(1.1f);
    EXPECT_TRUE(w.baby->isPlayMugunghwa) << "sings again after the watch";
    EXPECT_LT(w.HomeDistance(), 0.01f);
}

TEST(GhostBaby, MovingWhileWatchedBreaksTheSongAndTheHeadFliesAtTheChildWithItsCatchZoneLive) {
    BabyWorld w;
    w.baby->EnterNearPlayer(w.child);
    w.Seconds(1.05f);
    ASSERT_FALSE(w.baby->isPlayMugunghwa);
    // Forced walks do not count.
    w.Post(EVENT_TYPE::PLAYER_FORCE_MOVE);
    EXPECT_FALSE(w.baby->isMoveToPlayer);
    w.Drag();
    EXPECT_TRUE(w.baby->isMoveToPlayer);
    EXPECT_FALSE(w.Singing());
    w.Seconds(0.5f);
    EXPECT_GT(w.HomeDistance(), 0.5f);
    EXPECT_TRUE(w.zone->activeSelf());
    EXPECT_TRUE(w.baby->breathSound->isPlaying()) << "breathes while away";
    EXPECT_FALSE(w.baby->isPlayMugunghwa) << "the song sequence stays stopped";

    // Leaving sends the head home, still dangerous on the way; home, it rests facing down.
    w.baby->ExitNearPlayer(w.child);
    w.Seconds(0.1f);
    EXPECT_TRUE(w.zone->activeSelf());
    w.Seconds(3);
    EXPECT_LT(w.HomeDistance(), 0.5f);
    EXPECT_FALSE(w.zone->activeSelf());
    EXPECT_FALSE(w.baby->isMoveToPlayer);
    EXPECT_FALSE(w.baby->breathSound->isPlaying());
    EXPECT_EQ(GhostWorld::Dir(*w.baby), 0);
    EXPECT_FALSE(w.baby->anim->GetBool("isMove"));
}

TEST(GhostBaby, ComingBackStartsWithTheSongAndAZeroFreezeWatchesForOneFrame) {
    BabyWorld w(0.0f);
    w.baby->EnterNearPlayer(w.child);
    w.Seconds(0.5f);
    w.baby->ExitNearPlayer(w.child);
    EXPECT_FALSE(w.Singing());
    w.baby->EnterNearPlayer(w.child);
    EXPECT_TRUE(w.baby->isPlayMugunghwa);
    int watchFrames = 0;
    for (int i = 0; i < 120; ++i) {
        w.world.Frame();
        watchFrames += !w.baby->isPlayMugunghwa;
    }
    EXPECT_EQ(watchFrames, 1);
}
