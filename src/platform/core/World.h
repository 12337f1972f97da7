#pragma once
// The running game: every object, the scenes, the clock, the engine systems, the
// timed sequences and delayed calls, and the frame loop.
//
// Frame order (World::Frame), fixed:
//   1. time (scaled and unscaled)
//   2. input and pointer events                 (systems' OnInput)
//   3. physics steps and their contacts          (systems' OnPhysics)
//   4. first-frame hooks (Start) of new components
//   5. per-frame updates (Update)
//   6. timed sequences, then delayed calls
//   7. tweens
//   8. LateUpdate, then systems' OnLateFrame
//   9. end of frame: main-thread callback queue, destruction, scene switch, then
//      systems' OnFrameEnd (the interface's layout)
//  10. render                                    (systems' OnRender)

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/core/BackgroundWork.h"
#include "platform/core/EngineConfig.h"
#include "platform/core/EngineSystem.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Sequence.h"
#include "platform/core/Time.h"

namespace engine {

class Component;
class SequenceScheduler;
class TweenManager;
class Settings;
class Random;
class SceneManager;
struct OpInfo;

// A loaded scene: its name and root objects. The persistent scene holds objects
// marked to survive loads.
struct SceneRecord {
    std::string name;
    std::string path;
    bool persistent = false;
    std::vector<GameObject*> roots;
};

class World {
public:
    explicit World(EngineConfig config = {});
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world the static facades (Time, Destroy, ...) talk to: the last one made.
    static World& Current();
    static World* CurrentOrNull();

    const EngineConfig& config() const { return config_; }

    // Creates the registered engine systems (window, input, physics, audio, ...).
    void CreateRegisteredSystems();
    void AddSystem(std::unique_ptr<EngineSystem> system);
    template <class T>
    T* GetSystem() const {
        for (auto& s : systems_)
            if (auto* p = dynamic_cast<T*>(s.get())) return p;
        return nullptr;
    }

    // Runs one frame. realSeconds is the wall time since the previous frame; when
    // headless the fixed frame time is used instead (unless config.frameTimeFromCaller).
    void Frame(double realSeconds);
    void Frame() { Frame(config_.fixedFrameTime); }
    // Runs n frames at the fixed frame time.
    void RunFrames(int n);

    // --- objects --------------------------------------------------------------
    // New active object at the root of the active scene (or under parent).
    GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
    // Deferred to the end of the frame; references read none at once.
    void Destroy(GameObject* object);
    void Destroy(Component* component);
    void Destroy(GameObject* object, float delaySeconds);
    // Object at a path from a root of any loaded scene ("Root/Child").
    GameObject* FindObject(std::string_view path) const;
    template <class T>
    T* FindFirst(bool includeInactive = false) const {
        for (auto& o : objects_) {
            if (o->destroyPending_ || (!includeInactive && !o->activeInHierarchy())) continue;
            if (auto* c = o->GetComponent<T>()) return c;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindAll(bool includeInactive = false) const {
        std::vector<T*> out;
        for (auto& o : objects_) {
            if (o->destroyPending_ || (!includeInactive && !o->activeInHierarchy())) continue;
            for (auto* c : o->GetComponents<T>()) out.push_back(c);
        }
        return out;
    }
    size_t objectCount() const { return objects_.size(); }

    // --- scenes ---------------------------------------------------------------
    SceneRecord& activeScene() { return *activeScene_; }
    SceneRecord& persistentScene() { return *persistentScene_; }
    // Moves a root object (and its subtree) into the persistent scene.
    void DontDestroyOnLoad(GameObject* object);
    SceneManager& scenes() { return *sceneManager_; }

    // --- services owned by the world -------------------------------------------
    TimeState& time() { return time_; }
    const TimeState& time() const { return time_; }
    SequenceScheduler& sequences() { return *sequences_; }
    TweenManager& tweens() { return *tweens_; }
    Settings& settings() { return *settings_; }
    Random& random() { return *random_; }
    // When background results are taken in (config.backgroundWork).
    BackgroundWork& background() { return background_; }

    // Asks the app's loop to stop after this frame.
    void RequestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }
    // Off: frames run without being drawn (a caller that shows one of several frames,
    // such as the browser's autopilot at speed). What is played never depends on it.
    void SetDrawing(bool on) { drawing_ = on; }
    bool drawing() const { return drawing_; }

    // Thread-safe: fn runs on the main thread at the end of the current (or next) frame.
    void PostToMainThread(std::function<void()> fn);

    // Callbacks for the scene-unloaded notification; returns an id for removal.
    int AddSceneUnloadedListener(std::function<void(const SceneRecord&)> fn);
    void RemoveSceneUnloadedListener(int id);

    // Delayed calls by name (Component::Invoke).
    void AddInvoke(Component* target, const OpInfo* op, float delay, float repeat);
    void CancelInvoke(Component* target, std::string_view op);
    bool IsInvoking(const Component* target, std::string_view op) const;

    // While > 0, new components get no hooks (scene data is being built).
    void BeginConstruction() { constructing_++; }
    void EndConstruction() { constructing_--; }
    bool constructing() const { return constructing_ > 0; }

    // Runs creation and activation hooks for a subtree that was built with
    // construction suspended.
    void ActivateBuilt(GameObject* root);
    // Frees a subtree at once without hooks (failed loads).
    void DiscardBuilt(GameObject* root);

    // Called by SceneManager at the end of frame.
    void UnloadScene(SceneRecord& scene);
    void SetActiveScene(std::unique_ptr<SceneRecord> scene);

    // Internal, used by GameObject/Component.
    void OnComponentAttached(Component* c);
    void RunActivation(GameObject* root);
    void RunDeactivation(GameObject* root);
    void ComponentEnabledChanged(Component* c);
    void RegisterRoot(GameObject* o, SceneRecord* scene);
    void UnregisterRoot(GameObject* o);

private:
    void RunStarts();
    void RunUpdateList(std::vector<Component*>& list, bool late);
    void RunInvokes();
    void EndOfFrame();
    void DestroyNow(GameObject* object);
    void FlushDestroyed();
    void DestroyComponentNow(Component* c);
    void CollectDestroy(GameObject* o, std::vector<GameObject*>& out);
    void EnableComponent(Component* c);
    void DisableComponent(Component* c);
    void AddToUpdateLists(Component* c);
    void RemoveFromUpdateLists(Component* c);
    void Compact(std::vector<Component*>& list, bool late);

    EngineConfig config_;
    World* previous_ = nullptr;
    std::vector<std::string> previousRoots_;  // the asset roots in use before this world
    TimeState time_;
    BackgroundWork background_;
    std::vector<std::unique_ptr<EngineSystem>> systems_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::unique_ptr<SceneRecord> activeSceneOwned_;
    SceneRecord* activeScene_ = nullptr;
    std::unique_ptr<SceneRecord> persistentScene_;
    std::unique_ptr<SceneManager> sceneManager_;
    std::unique_ptr<SequenceScheduler> sequences_;
    std::unique_ptr<TweenManager> tweens_;
    std::unique_ptr<Settings> settings_;
    std::unique_ptr<Random> random_;

    std::vector<Ref<Component>> startQueue_;
    std::vector<Component*> updateList_;
    std::vector<Component*> lateList_;
    size_t updateHoles_ = 0, lateHoles_ = 0;
    std::vector<GameObject*> destroyObjects_;
    std::vector<Component*> destroyComponents_;
    struct DelayedDestroy {
        Ref<GameObject> object;
        double at;
    };
    std::vector<DelayedDestroy> delayedDestroys_;

    struct InvokeEntry {
        Ref<Component> target;
        const OpInfo* op;
        double at;
        float repeat;
        bool cancelled;
    };
    std::vector<InvokeEntry> invokes_;

    std::mutex mainQueueMutex_;
    std::vector<std::function<void()>> mainQueue_;

    struct UnloadListener {
        int id;
        std::function<void(const SceneRecord&)> fn;
    };
    std::vector<UnloadListener> unloadListeners_;
    int nextListenerId_ = 1;
    int constructing_ = 0;
    bool inFrame_ = false;
    bool quitRequested_ = false;
    bool drawing_ = true;
};

// Convenience facades over World::Current().
void Destroy(GameObject* object);
void Destroy(Component* component);
void Destroy(GameObject* object, float delaySeconds);
GameObject* CreateGameObject(std::string name, GameObject* parent = nullptr);
void DontDestroyOnLoad(GameObject* object);

}  // namespace engine
