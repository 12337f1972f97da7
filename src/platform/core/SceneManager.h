#pragma once
// Scene loading by name ("Title" -> <assets>/scenes/Title.json, or a path to a
// .json file), at once (switched at the end of the frame) or in the background.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace engine {

class World;
class SceneData;

// A background load. Progress reaches 0.9 when the data is read and held until
// allowSceneActivation is set; the switch then happens at the end of a frame. When
// background work follows frames (World::background) or is recorded, progress
// moves only at the end of a frame: 0 until the frame the data is taken in, then
// 0.9, then 1.
class AsyncLoad {
public:
    float progress() const { return followsFrames_ ? shownProgress_ : progress_.load(); }
    bool isDone() const { return done_.load(); }
    bool allowSceneActivation = true;
    const std::string& sceneName() const { return name_; }
    const std::string& error() const { return error_; }

private:
    friend class SceneManager;
    std::string name_;
    std::string path_;
    std::atomic<float> progress_{0};
    std::atomic<bool> done_{false};
    std::atomic<bool> parsed_{false};
    bool taken_ = false;        // the main thread has the worker's result
    bool errorLogged_ = false;  // the failure's one line is written
    bool followsFrames_ = false;
    float shownProgress_ = 0;
    uint64_t startedFrame_ = 0;
    std::shared_ptr<SceneData> data_;
    std::string error_;
    std::thread worker_;
};

class SceneManager {
public:
    explicit SceneManager(World& world) : world_(world) {}
    ~SceneManager();

    // Resolves a scene name or path to a file path ("" if none exists).
    std::string ResolvePath(const std::string& nameOrPath) const;
    // The same in the given asset roots, before any world exists.
    static std::string ResolvePath(const std::string& nameOrPath, const std::vector<std::string>& roots);
    // Switches at the end of the current frame (at once if called outside a frame).
    void LoadScene(const std::string& nameOrPath);
    std::shared_ptr<AsyncLoad> LoadSceneAsync(const std::string& nameOrPath);
    // Loads now, replacing the active scene. Throws SceneDataError on bad data.
    void LoadSceneNow(const std::string& nameOrPath);
    const std::string& lastError() const { return lastError_; }

    // Called by World at the end of every frame.
    void EndOfFrame(bool inFrame);

private:
    void SwitchTo(const std::string& name, const std::string& path, const SceneData& data);
    World& world_;
    std::string pending_;
    bool hasPending_ = false;
    std::shared_ptr<AsyncLoad> async_;
    std::string lastError_;
};

}  // namespace engine
