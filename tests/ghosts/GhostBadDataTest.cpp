// Ghosts placed with broken scene data stand (or skip the bad spot), say once what is
// wrong and whose it is, and never bring the game down.

#include <gtest/gtest.h>

#include "GhostTestWorld.h"
#include "ghosts/Ghost_Baby.h"
#include "ghosts/Ghost_Dad.h"
#include "ghosts/Ghost_Grandfather.h"
#include "ghosts/Ghost_Grandmother.h"
#include "ghosts/Ghost_Mom.h"

using namespace duskhouse;

using namespace ghosttest;

// Each row builds a ghost with one thing missing and takes it through a second of idling, the
// child's approach, a drag and another second. A fault reported again on one of those paths would
// push the count past one, and getting to the count at all shows the ghost kept running without
// the missing part.
TEST(GhostBadData, EachFaultGivesOneLineNamingTheGhostAndWhatIsMissing) {
    struct Case {
        const char* what;
        std::function<Ghost*(GhostWorld&)> make;
        const char* line;
    };
    // Gives the empty-route ghost his sound children, so that the route is what he lacks.
    const GhostParts full{.sounds = {"FootprintSound1", "FootprintSound2", "IdleSound", "RunSound"}};
    const Case cases[] = {
        {"empty route",
         [&](GhostWorld& w) -> Ghost* { return w.MakeGhost<Ghost_Grandfather>("Gramps", {}, {}, full); },
         "Ghost_Grandfather 'Gramps': no route spots; he stands"},
        {"missing sound",
         [](GhostWorld& w) -> Ghost* {
             // One sound is present and the other is not, so the line has to name the missing
             // child.
             return w.MakeGhost<Ghost_Grandmother>("Granny", {}, {{2, 0, 0}}, {.sounds = {"FootprintSound"}});
         },
         "Ghost_Grandmother 'Granny': no audio source on a child named 'BreathSound'"},
        {"missing animator",
         [](GhostWorld& w) -> Ghost* {
             return w.MakeGhost<Ghost_Dad>("Dad", {}, {{2, 0, 0}}, {.animator = false});
         },
         "Ghost_Dad 'Dad': no Animator on it or its children; it is not animated"},
        {"missing agent",
         [](GhostWorld& w) -> Ghost* {
             return w.MakeGhost<Ghost_Mom>("Mom", {}, {{2, 0, 0}}, {.agent = false});
         },
         "Ghost_Mom 'Mom': no NavMeshAgent2D on it or its children; it stands"},
        {"baby without its head",
         [](GhostWorld& w) -> Ghost* { return w.MakeGhost<Ghost_Baby>("Baby", {}, {}); },
         "Ghost_Baby 'Baby': no child named 'GhostHead'"},
    };
    for (const Case& c : cases) {
        // Capturing starts before the ghost is built, so a line logged during its construction or
        // activation is counted too.
        LogCapture log;
        GhostWorld w;
        w.MakeChild({3, 3, 0});
        Ghost* g = c.make(w);
        w.Seconds(1);
        g->EnterNearPlayer(w.child);
        w.Drag();
        w.Seconds(1);
        EXPECT_EQ(log.Count(c.line, true), 1u) << c.what;
    }
}

TEST(GhostBadData, ARouteSpotOffTheSurfaceIsSkippedWithOneLine) {
    LogCapture log;
    GhostWorld w;
    // The bad spot is listed first and a good one second, so the ghost has something to fall back
    // on.
    auto* g = w.MakeGhost<Ghost_Grandmother>("Granny", {0, 0, 0}, {{30, 30, 0}, {3, 0, 0}});
    w.Seconds(2);
    EXPECT_EQ(
        log.Count(
            "Ghost_Grandmother 'Granny': route spot 'GrannySpot0' is off the navigation surface; skipped"),
        1u);
    // The good spot is at x = 3: the upper bound allows half a unit beyond it, and the lower one
    // shows the ghost has left the origin.
    EXPECT_LT(g->transform().position().x, 3.5f);
    EXPECT_GT(g->transform().position().x, 1.0f) << "walking to the good spot instead";
    // With nothing but a bad spot the ghost stands.
    auto* stuck = w.MakeGhost<Ghost_Grandmother>("Stuck", {-3, 0, 0}, {{-30, 30, 0}});
    w.Seconds(1);
    EXPECT_EQ(stuck->transform().position(), (Vector3{-3, 0, 0}));
    // The log still holds Granny's line from above, so the text searched for includes this ghost's
    // name.
    EXPECT_EQ(log.Count("'Stuck': route spot", true), 1u);
}
