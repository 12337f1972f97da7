// The browser build's frame loop: one Session::Step per animation frame (the
// autopilot may run a few), with the run's state on the heap, since the browser calls
// in afresh each frame on a stack of its own.

#include "app/WebMain.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/Session.h"
#include "app/StateDigest.h"
#include "app/WebQuery.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "player/Player.h"

namespace duskhouse {

namespace {

struct BrowserRun {
    std::unique_ptr<engine::World> world;
    std::unique_ptr<Session> session;
    int speed = 1;
    bool ended = false;
    std::string scene;
};
BrowserRun* gRun = nullptr;
int gSpeed = 1;

// The page (and a test driving it) reads the end from the title and the console.
EM_JS(void, ReportEnd, (int code), {
    document.title = "Duskhouse: the run ended (" + code + ")";
    console.log("duskhouse: the run ended with code " + code);
    if (Module.onRunEnded) Module.onRunEnded(code);
});

// Each scene as it becomes active, for the page and its tests.
EM_JS(void, ReportScene, (const char* name), {
    document.body.dataset.scene = UTF8ToString(name);
    (window.dhSceneAt = window.dhSceneAt || {})[UTF8ToString(name)] = performance.now();
    console.log("duskhouse: scene " + UTF8ToString(name));
});

// What one animation frame cost the game (its frames and their drawing calls), kept
// while a measure asks for it (window.dhFrameCosts, an array).
EM_JS(void, ReportCost, (double ms), {
    if (window.dhFrameCosts) window.dhFrameCosts.push(ms);
});

EM_JS(void, ReportStart, (), {
    if (Module.onRunStarted) Module.onRunStarted();
});

EM_JS_DEPS(duskhouse_page, "$stringToNewUTF8,$UTF8ToString");

// The address's query, as the page was opened.
EM_JS(char*, PageQuery, (), { return stringToNewUTF8(location.search || ""); });

void Frame() {
    BrowserRun& r = *gRun;
    if (r.ended) return;
    const double start = emscripten_get_now();
    for (int i = 0; i < r.speed; ++i) {
        r.world->SetDrawing(i == r.speed - 1);  // only the frame that is shown
        const bool more = r.session->Step(*r.world);
        if (r.world->activeScene().name != r.scene) {
            r.scene = r.world->activeScene().name;
            ReportScene(r.scene.c_str());
        }
        if (more) {
            if (i == r.speed - 1) ReportCost(emscripten_get_now() - start);
            continue;
        }
        r.ended = true;
        const int code = r.session->Finish(*r.world);
        std::fflush(stdout);
        emscripten_cancel_main_loop();
        ReportEnd(code);
        return;
    }
}

}  // namespace

std::vector<std::string> BrowserArguments(std::vector<std::string> args) {
    char* search = PageQuery();
    const WebQuery query = ParseWebQuery(search ? search : "");
    std::free(search);
    for (const auto& line : query.ignored)
        std::printf("duskhouse: the address's %s (ignored)\n", line.c_str());
    gSpeed = query.speed;
    std::vector<std::string> out = {"--assets",   "/assets",    "--generated-assets",
                                    "/generated", "--data-dir", "/save"};
    out.insert(out.end(), query.flags.begin(), query.flags.end());
    out.insert(out.end(), args.begin(), args.end());
    return out;
}

int RunInBrowser(std::unique_ptr<engine::World> world, std::unique_ptr<Session> session,
                 const std::string& firstScene) {
    session->paceFrames = false;  // the display's refresh paces the frames
    session->endWithAutopilot = true;
    session->fixedStep = session->autopilot;
    if (auto code = session->Begin(*world, firstScene)) {
        ReportEnd(*code);
        return *code;
    }
    const int speed = session->autopilot ? gSpeed : 1;
    gRun = new BrowserRun{std::move(world), std::move(session), speed, false};
    ReportStart();
    emscripten_set_main_loop(Frame, 0, false);
    return 0;
}

}  // namespace duskhouse

// The page calls this when the tab is shown again: the time it was hidden is not
// game time.
extern "C" EMSCRIPTEN_KEEPALIVE void dh_resumed() {
    if (duskhouse::gRun && duskhouse::gRun->session) duskhouse::gRun->session->RestartClock();
}

// Where the run stands (scene, the child's place, a hash of the objects), for tests.
extern "C" EMSCRIPTEN_KEEPALIVE const char* dh_digest() {
    static std::string line;
    line = duskhouse::gRun ? duskhouse::StateDigest(*duskhouse::gRun->world) : "";
    return line.c_str();
}

// Whether the child carries the flashlight and it shines: 1 on, 0 off, -1 no child.
extern "C" EMSCRIPTEN_KEEPALIVE int dh_flashlight_on() {
    duskhouse::Player* player = duskhouse::Player::Instance();
    if (!player) return -1;
    for (auto& part : player->flashlight)
        if (engine::GameObject* o = part.Get()) return o->activeSelf() ? 1 : 0;
    return 0;
}
