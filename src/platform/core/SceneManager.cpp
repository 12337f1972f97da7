#include "platform/core/SceneManager.h"

#include <filesystem>

#include "platform/core/Log.h"
#include "platform/core/Os.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/Threads.h"
#include "platform/core/World.h"
#include "platform/files/Files.h"

namespace fs = std::filesystem;

namespace engine {

// The worker writes into the AsyncLoad through a raw pointer, and destroying a joinable
// std::thread terminates the program, so it is joined first.
SceneManager::~SceneManager() {
    if (async_ && async_->worker_.joinable()) async_->worker_.join();
}

std::string SceneManager::ResolvePath(const std::string& nameOrPath) const {
    return ResolvePath(nameOrPath, files::Roots());
}

std::string SceneManager::ResolvePath(const std::string& nameOrPath, const std::vector<std::string>& roots) {
    // Windows paths may be written with backslashes.
    bool looksLikePath = nameOrPath.find_first_of("/\\") != std::string::npos ||
                         (nameOrPath.size() > 5 && nameOrPath.substr(nameOrPath.size() - 5) == ".json");
    // A path is a file from the current folder or one in the asset roots (scenes/Room.json).
    if (looksLikePath) return files::FindGiven(nameOrPath, roots).value_or("");
    return files::Find("scenes/" + nameOrPath + ".json", roots).value_or("");
}

namespace {
// A scene that is not there: what was looked for and where, so a broken install says which
// folders it searched.
std::string NoSuchScene(const std::string& nameOrPath) {
    const auto roots = files::DescribeRoots(files::Roots());
    const bool looksLikePath = nameOrPath.find('/') != std::string::npos ||
                               (nameOrPath.size() > 5 && nameOrPath.substr(nameOrPath.size() - 5) == ".json");
    if (looksLikePath) return nameOrPath + ": no such scene (not from here, nor in " + roots + ")";
    return nameOrPath + ": no such scene (no scenes/" + nameOrPath + ".json in " + roots + ")";
}
}  // namespace

void SceneManager::LoadScene(const std::string& nameOrPath) {
    // One slot: a second request before the end of the frame replaces the first.
    pending_ = nameOrPath;
    hasPending_ = true;
}

void SceneManager::LoadSceneNow(const std::string& nameOrPath) {
    std::string path = ResolvePath(nameOrPath);
    if (path.empty()) throw SceneDataError(NoSuchScene(nameOrPath));
    auto data = SceneData::FromFile(path);
    SwitchTo(os::Utf8(os::PathFromUtf8(path).stem()), path, *data);
}

void SceneManager::SwitchTo(const std::string& name, const std::string& path, const SceneData& data) {
    world_.UnloadScene(world_.activeScene());
    auto rec = std::make_unique<SceneRecord>();
    rec->name = name;
    rec->path = path;
    world_.SetActiveScene(std::move(rec));
    BuildScene(world_, data, &world_.activeScene());
}

std::shared_ptr<AsyncLoad> SceneManager::LoadSceneAsync(const std::string& nameOrPath) {
    if (async_ && async_->worker_.joinable()) async_->worker_.join();
    auto op = std::make_shared<AsyncLoad>();
    op->name_ = nameOrPath;
    op->allowSceneActivation = true;
    op->path_ = ResolvePath(nameOrPath);
    // A recording must see what its replay will: progress as of the frame it was taken in.
    op->followsFrames_ =
        world_.background().mode() != BackgroundMode::Real || world_.background().capturing();
    op->startedFrame_ = world_.time().frameCount;
    async_ = op;
    if (op->path_.empty()) {
        op->error_ = NoSuchScene(nameOrPath);
        Log::Error("Cannot load scene " + op->error_);
        op->errorLogged_ = true;
        op->parsed_ = true;
        return op;
    }
    AsyncLoad* raw = op.get();
    // Reading and parsing run on a worker; building the objects is main-thread work.
    auto parse = [raw] {
        try {
            raw->progress_ = 0.1f;
            raw->data_ = SceneData::FromFile(raw->path_);
        } catch (const std::exception& e) {
            raw->error_ = e.what();
        }
        raw->progress_ = 0.9f;
        raw->parsed_ = true;
    };
    // Without threads the file is read here; it is still taken in at the frame's end.
    if (threads::Available())
        op->worker_ = std::thread(parse);
    else
        parse();
    return op;
}

void SceneManager::EndOfFrame(bool) {
    if (async_ && !async_->taken_ &&
        world_.background().MayTake(BackgroundJob::SceneLoad, async_->startedFrame_, world_.time().frameCount,
                                    async_->parsed_.load())) {
        if (async_->worker_.joinable()) async_->worker_.join();
        async_->taken_ = true;
        async_->shownProgress_ = 0.9f;
    }
    if (async_ && async_->taken_ && !async_->done_.load()) {
        auto op = async_;
        if (!op->error_.empty()) {
            op->done_ = true;
            lastError_ = op->error_;
            if (op->data_ == nullptr && !op->errorLogged_) Log::Error("Cannot load scene " + op->error_);
            async_.reset();
        } else if (op->allowSceneActivation) {
            try {
                SwitchTo(os::Utf8(os::PathFromUtf8(op->path_).stem()), op->path_, *op->data_);
            } catch (const SceneDataError& e) {
                lastError_ = e.what();
                Log::Error(e.what());
            }
            op->progress_ = 1.0f;
            op->shownProgress_ = 1.0f;
            op->done_ = true;
            async_.reset();
        }
    }
    if (hasPending_) {
        hasPending_ = false;
        std::string name = pending_;
        try {
            LoadSceneNow(name);
        } catch (const SceneDataError& e) {
            // The current scene is already gone if building failed; report it.
            lastError_ = e.what();
            Log::Error(e.what());
        }
    }
}

}  // namespace engine
