#pragma once
// The browser build's side of main(): the flags it always runs with and those the
// page's address adds, and the run handed to the browser's animation frames.

#include <memory>
#include <string>
#include <vector>

namespace engine {
class World;
}

namespace duskhouse {

class Session;

// The browser's flags (assets, the save folder) and the address's, before `args`.
std::vector<std::string> BrowserArguments(std::vector<std::string> args);

// Starts the frames and returns at once: the run goes on in the browser's loop.
int RunInBrowser(std::unique_ptr<engine::World> world, std::unique_ptr<Session> session,
                 const std::string& firstScene);

}  // namespace duskhouse
