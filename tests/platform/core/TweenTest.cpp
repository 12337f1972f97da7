/*
 * Checks easing curves, value tweens, transform tweens and the range rules of the random
 * generator. A tween is made through world.tweens() with a getter, a setter, an end value and a
 * duration; running frames then moves the value, which the test reads back from a local variable
 * or a transform. The address given as target is what Kill later uses to find the tween. Expected
 * values follow from frame counts at sixty frames a second.
 */
#include <gtest/gtest.h>

#include "platform/core/Random.h"
#include "platform/core/Tween.h"
#include "platform/core/World.h"

using namespace engine;

namespace {

TEST(TweenTest, EasingsStartAtZeroEndAtOneAndBackOvershoots) {
    for (Ease e : {Ease::Linear, Ease::InQuad, Ease::OutQuad, Ease::InQuart, Ease::OutBack, Ease::InBack,
                   Ease::InOutSine, Ease::OutBounce}) {
        // A small tolerance, since curves built from sines or several pieces need not hit the ends
        // exactly in float.
        EXPECT_NEAR(Evaluate(e, 0), 0, 1e-5);
        EXPECT_NEAR(Evaluate(e, 1), 1, 1e-5);
    }
    EXPECT_GT(Evaluate(Ease::OutBack, 0.7f), 1.0f);
    EXPECT_LT(Evaluate(Ease::InBack, 0.2f), 0.0f);
    // The fourth power of 0.5 is 0.0625.
    EXPECT_FLOAT_EQ(Evaluate(Ease::InQuart, 0.5f), 0.0625f);
}

TEST(TweenTest, FadeRunsOverItsDurationInScaledTimeAndCompletes) {
    World world;
    float alpha = 1;
    int completed = 0;
    world.tweens()
        .To(
            nullptr, &alpha, [&] { return alpha; }, [&](float v) { alpha = v; }, 0.0f, 1.0f)
        ->SetEase(Ease::Linear)
        .OnComplete([&] { completed++; });
    // Half of the one-second duration, so a linear fade from 1 to 0 stands at 0.5. The tolerance
    // is slightly more than one frame's step of 1/60.
    world.RunFrames(30);
    EXPECT_NEAR(alpha, 0.5f, 0.02f);
    Time::SetTimeScale(0);
    world.RunFrames(30);
    EXPECT_NEAR(alpha, 0.5f, 0.02f);  // frozen
    Time::SetTimeScale(1);
    // With the 30 frames before the pause this makes 61, one more than the duration needs, so
    // rounding cannot leave the fade unfinished.
    world.RunFrames(31);
    EXPECT_FLOAT_EQ(alpha, 0.0f);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(world.tweens().ActiveCount(), 0);
}

TEST(TweenTest, UnscaledTweensRunWhilePausedAndKillByTargetChoosesCompletion) {
    World world;
    // Only the first tween asks for unscaled time through SetUpdate(true). It finishes its 30
    // frames while the second stays at its start.
    Time::SetTimeScale(0);
    float a = 0, b = 0;
    int doneA = 0, doneB = 0;
    world.tweens()
        .To(
            nullptr, &a, [&] { return a; }, [&](float v) { a = v; }, 1.0f, 0.5f)
        ->SetUpdate(true)
        .OnComplete([&] { doneA++; });
    world.tweens()
        .To(
            nullptr, &b, [&] { return b; }, [&](float v) { b = v; }, 1.0f, 5.0f)
        ->OnComplete([&] { doneB++; });
    world.RunFrames(31);
    EXPECT_FLOAT_EQ(a, 1.0f);
    EXPECT_EQ(doneA, 1);
    // With true, the killed tween jumps to its end value and runs its callback; the result is the
    // number of tweens killed.
    EXPECT_EQ(world.tweens().Kill(&b, true), 1);
    EXPECT_FLOAT_EQ(b, 1.0f);
    EXPECT_EQ(doneB, 1);
    float c = 0;
    int doneC = 0;
    world.tweens()
        .To(
            nullptr, &c, [&] { return c; }, [&](float v) { c = v; }, 1.0f, 1.0f)
        ->OnComplete([&] { doneC++; });
    // With false, the value stays where it is and no callback runs. No frame has passed, so c is
    // still 0.
    world.tweens().Kill(&c, false);
    EXPECT_EQ(doneC, 0);
    EXPECT_FLOAT_EQ(c, 0.0f);
}

TEST(TweenTest, TransformShortcutsMovePunchAndFollowAPath) {
    World world;
    auto* o = world.CreateObject("o");
    world.tweens().Move(o->transform(), {2, 0, 0}, 0.5f);
    world.RunFrames(31);
    EXPECT_NEAR(o->transform().position().x, 2, 1e-5);

    world.tweens().PunchScale(o->transform(), {0.5f, 0.5f, 0}, 1.0f, 5, 1.0f);
    float maxScale = 0;
    // Steps one frame at a time because the peak lies somewhere in the middle and the scale is
    // back at 1 at the end.
    for (int i = 0; i < 61; ++i) {
        world.Frame();
        maxScale = std::max(maxScale, o->transform().localScale().x);
    }
    EXPECT_GT(maxScale, 1.3f);
    EXPECT_NEAR(o->transform().localScale().x, 1.0f, 1e-4);  // back to the start

    // The object starts at (2, 0), so the path has two legs of length 2 and half its length ends
    // at the corner (2, 2).
    auto path = world.tweens().Path(o->transform(), {{2, 2, 0}, {0, 2, 0}}, 1.0f);
    world.RunFrames(30);  // half the length: the corner
    EXPECT_NEAR(o->transform().position().x, 2, 0.05f);
    EXPECT_NEAR(o->transform().position().y, 2, 0.05f);
    // Had the path gone on, the next ten frames would have carried x from 2 towards 0.
    path->Kill();
    world.RunFrames(10);
    EXPECT_NEAR(o->transform().position().x, 2, 0.05f);
    // A destroyed owner ends its tweens quietly.
    world.tweens().Move(o->transform(), {9, 9, 0}, 1.0f);
    world.Destroy(o);
    world.RunFrames(2);
    EXPECT_EQ(world.tweens().ActiveCount(), 0);
}

TEST(RandomTest, FloatRangeIsClosedAndIntRangeExcludesTheTop) {
    // A fixed seed makes the run repeatable.
    Random r(7);
    bool sawHigh = false;
    for (int i = 0; i < 20000; ++i) {
        int v = r.Range(0, 3);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 3);
        sawHigh |= v == 2;
        float f = r.Range(-1.0f, 1.0f);
        ASSERT_GE(f, -1.0f);
        ASSERT_LE(f, 1.0f);
    }
    // Without this, a generator that never reached the highest allowed value would pass too.
    EXPECT_TRUE(sawHigh);
    // An empty integer range gives its lower bound.
    EXPECT_EQ(r.Range(5, 5), 5);
    Random a(1), b(1);
    EXPECT_EQ(a.NextU64(), b.NextU64());
}

}  // namespace
