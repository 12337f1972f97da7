#pragma once
// The flags a page's address may pass to the browser build: "?autopilot",
// "?scene=NAME", "?mobile" (the phone's layouts, as on a touch-first device),
// "?language=CODE", "?speed=N" (frames the autopilot runs per animation frame). Anything else is ignored, and
// nothing from the address can name a path, a file or an address: a scene is a plain name among the game's
// own.

#include <string>
#include <string_view>
#include <vector>

namespace duskhouse {

struct WebQuery {
    std::vector<std::string> flags;    // for the flag parser, e.g. {"--scene", "InGame"}
    std::vector<std::string> ignored;  // what was left out and why, one line each
    int speed = 1;
};

// `query` is the address's search part, with or without its leading '?'.
WebQuery ParseWebQuery(std::string_view query);

}  // namespace duskhouse
