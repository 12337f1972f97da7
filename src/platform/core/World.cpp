/*
 * Runs the game world: it owns the objects, scenes, clock and systems and drives them through a
 * fixed frame order. Components enter through attach or activation hooks, wait in a start queue,
 * then sit in the update lists until they are disabled or destroyed. Destruction requested during
 * a frame is only marked and queued, and the end of the frame runs the hooks and frees the memory,
 * so raw pointers held by a walk in progress stay valid until then. The free functions at the end
 * forward to the current world, which has to exist when they are called.
 */
#include "platform/core/World.h"

#include <algorithm>
#include <cassert>

#include "platform/core/Component.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SequenceScheduler.h"
#include "platform/core/Settings.h"
#include "platform/core/Tween.h"
#include "platform/files/Files.h"

namespace engine {

namespace {
// Worlds nest like a stack: each constructor saves the value found here in previous_ and the
// destructor puts it back, so worlds should be destroyed in the reverse order of their creation.
World* gCurrent = nullptr;
}

World& World::Current() {
    // An assert disappears in NDEBUG builds, so code that may run without a world has to ask
    // CurrentOrNull instead.
    assert(gCurrent && "no World exists");
    return *gCurrent;
}
World* World::CurrentOrNull() {
    return gCurrent;
}

// background_ can read config_ in this list because config_ is declared before it in the class.
// The parameter has been moved from by then, so the body reads config_ only.
World::World(EngineConfig config) : config_(std::move(config)), background_(config_.backgroundWork) {
    previous_ = gCurrent;
    gCurrent = this;
    if (!config_.shareFolderName.empty() || !config_.buildTreeNote.empty())
        files::SetShippedNames({config_.shareFolderName, config_.buildTreeNote});
    previousRoots_ = files::Roots();
    files::SetRoots(files::RootsFor(config_.assetDir, config_.generatedAssetDir));
    Log::ResetOnce();
    activeSceneOwned_ = std::make_unique<SceneRecord>();
    activeSceneOwned_->name = "Untitled";
    activeScene_ = activeSceneOwned_.get();
    persistentScene_ = std::make_unique<SceneRecord>();
    persistentScene_->name = "DontDestroyOnLoad";
    persistentScene_->persistent = true;
    sceneManager_ = std::make_unique<SceneManager>(*this);
    sequences_ = std::make_unique<SequenceScheduler>(*this);
    tweens_ = std::make_unique<TweenManager>();
    settings_ = std::make_unique<Settings>(config_.dataDir);
    random_ = std::make_unique<Random>(config_.randomSeed);
}

World::~World() {
    // Shutdown hooks may use the static facades, which have to reach this world even if another
    // one was made later.
    gCurrent = this;
    for (auto& s : systems_) s->OnWorldShutdown();
    // Objects first (their hooks may still talk to systems), then systems in reverse.
    constructing_ = 0;
    // OnDestroy hooks may create new objects, so the roots are collected again up to four times.
    // What still remains after that is freed by the clear below without going through DestroyNow.
    for (int pass = 0; pass < 4 && !objects_.empty(); ++pass) {
        std::vector<GameObject*> roots;
        for (auto& o : objects_)
            if (!o->parent_) roots.push_back(o.get());
        for (GameObject* r : roots) DestroyNow(r);
    }
    // Sequences have to outlive the objects, because DestroyNow calls StopAll on them for each
    // component.
    objects_.clear();
    sequences_.reset();
    tweens_.reset();
    sceneManager_.reset();
    while (!systems_.empty()) systems_.pop_back();
    gCurrent = previous_;
    files::SetRoots(std::move(previousRoots_));
}

void World::CreateRegisteredSystems() {
    // This is a copy, so sorting leaves the shared registry in registration order. The stable sort
    // keeps that order between systems with an equal order value.
    auto entries = RegisteredSystems();
    std::stable_sort(entries.begin(), entries.end(),
                     [](const SystemEntry& a, const SystemEntry& b) { return a.order < b.order; });
    // A factory may return null to leave its system out for this configuration. The order of
    // systems_ is also the order of their hooks in each frame.
    for (auto& e : entries)
        if (auto s = e.factory(*this, config_)) systems_.push_back(std::move(s));
}

void World::AddSystem(std::unique_ptr<EngineSystem> system) {
    systems_.push_back(std::move(system));
}

// --- frame --------------------------------------------------------------------

void World::Frame(double realSeconds) {
    // The previous current world is restored at the end, so a frame of one world can run while
    // another is current.
    World* saved = gCurrent;
    gCurrent = this;
    inFrame_ = true;
    // 1. time
    float dt = config_.headless && !config_.frameTimeFromCaller ? config_.fixedFrameTime
                                                                : static_cast<float>(realSeconds);
    if (dt < 0) dt = 0;
    time_.frameCount++;
    time_.unscaledDeltaTime = dt;
    time_.unscaledTime += dt;
    // Only the scaled step is capped, and the cap comes before the scale. With a maximum of 0.1
    // and a scale of 0.5, a 0.4 s stall gives deltaTime 0.05 while unscaledDeltaTime stays 0.4.
    time_.deltaTime = std::min(dt, time_.maximumDeltaTime) * time_.timeScale;
    time_.time += time_.deltaTime;
    // 2. input, 3. physics
    for (auto& s : systems_) s->OnInput();
    // Physics runs before Start and Update, so contacts reported here are seen by this frame's
    // updates.
    for (auto& s : systems_) s->OnPhysics();
    // 4. first-frame hooks, 5. updates
    RunStarts();
    // Components started just above are already in the list, so their first Update comes in the
    // same frame as their Start.
    RunUpdateList(updateList_, false);
    // 6. sequences, delayed calls
    sequences_->Tick();
    RunInvokes();
    // 7. tweens
    tweens_->Step(time_.deltaTime, time_.unscaledDeltaTime);
    // 8. late
    RunUpdateList(lateList_, true);
    for (auto& s : systems_) s->OnLateFrame();
    // 9. end of frame, then what the frame's result derives (the same drawn or not)
    EndOfFrame();
    for (auto& s : systems_) s->OnFrameEnd();
    inFrame_ = false;
    // 10. render
    if (drawing_)
        for (auto& s : systems_) s->OnRender();
    gCurrent = saved;
}

void World::RunFrames(int n) {
    for (int i = 0; i < n; ++i) Frame(config_.fixedFrameTime);
}

void World::RunStarts() {
    if (startQueue_.empty()) return;
    std::vector<Ref<Component>> queue;
    // Swapping the queue out means that a component enabled from inside a Start hook lands in the
    // fresh queue and starts next frame.
    queue.swap(startQueue_);
    for (auto& ref : queue) {
        Component* c = ref.Get();
        if (!c) continue;
        // Cleared before the checks, so a component that is disabled at this moment can be queued
        // again by EnableComponent when it is next enabled.
        c->startQueued_ = false;
        if (c->started_ || !c->isActiveAndEnabled()) continue;
        c->started_ = true;
        GuardHook(*c, Hook::Start, [c] { c->Start(); });
        // Start may have disabled its own component, in which case it must not enter the lists.
        // Enabling it later adds it directly, since started_ is now set.
        if (c->isActiveAndEnabled() && c->enabledCalled_) AddToUpdateLists(c);
    }
}

// One walk for Update and LateUpdate: the length is read once, so components enabled
// during the walk wait for the next frame; a type that turns out not to override the
// hook leaves the list.
void World::RunUpdateList(std::vector<Component*>& list, bool late) {
    const size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        // Null entries are holes left by components removed since the last compaction, possibly by
        // a hook earlier in this same walk.
        if (!c) continue;
        if (late)
            GuardHook(*c, Hook::LateUpdate, [c] { c->LateUpdate(); });
        else
            GuardHook(*c, Hook::Update, [c] { c->Update(); });
        int& slot = late ? c->lateSlot_ : c->updateSlot_;
        // The hook may have disabled its own component, which already made the hole and set the
        // slot to -1. Testing the slot keeps that hole from being counted twice.
        if ((late ? c->noLateUpdate_ : c->noUpdate_) && slot >= 0) {
            list[static_cast<size_t>(slot)] = nullptr;
            slot = -1;
            (late ? lateHoles_ : updateHoles_)++;
        }
    }
}

// A slot is the component's index in the list, or -1 when absent, which makes removal a direct
// lookup and prevents double entries. A started component enabled again during the Update walk
// joins both lists: it gets LateUpdate this frame but Update only from the next.
void World::AddToUpdateLists(Component* c) {
    if (!c->noUpdate_ && c->updateSlot_ < 0) {
        c->updateSlot_ = static_cast<int>(updateList_.size());
        updateList_.push_back(c);
    }
    if (!c->noLateUpdate_ && c->lateSlot_ < 0) {
        c->lateSlot_ = static_cast<int>(lateList_.size());
        lateList_.push_back(c);
    }
}

// Entries are set to null and not erased, because a walk may be in progress and erasing would
// shift the other components' slots. The hole counts tell EndOfFrame when to compact.
void World::RemoveFromUpdateLists(Component* c) {
    if (c->updateSlot_ >= 0) {
        updateList_[static_cast<size_t>(c->updateSlot_)] = nullptr;
        c->updateSlot_ = -1;
        updateHoles_++;
    }
    if (c->lateSlot_ >= 0) {
        lateList_[static_cast<size_t>(c->lateSlot_)] = nullptr;
        c->lateSlot_ = -1;
        lateHoles_++;
    }
}

// Closes the holes while keeping the order, and rewrites each moved slot. For example [A, null, B]
// becomes [A, B] and B's slot goes from 2 to 1. It must not run during a walk of the same list.
void World::Compact(std::vector<Component*>& list, bool late) {
    size_t w = 0;
    for (size_t r = 0; r < list.size(); ++r) {
        Component* c = list[r];
        if (!c) continue;
        (late ? c->lateSlot_ : c->updateSlot_) = static_cast<int>(w);
        list[w++] = c;
    }
    list.resize(w);
}

void World::RunInvokes() {
    if (invokes_.empty()) return;
    // Calls added by a running call lie beyond n and wait for the next frame. Entries are reached
    // by index because such an addition may reallocate the vector.
    const size_t n = invokes_.size();
    for (size_t i = 0; i < n; ++i) {
        if (invokes_[i].cancelled) continue;
        Component* c = invokes_[i].target.Get();
        if (!c) {
            invokes_[i].cancelled = true;
            continue;
        }
        // The small tolerance absorbs rounding in the summed clock, so a call due exactly on a
        // frame does not slip to the next one.
        if (time_.time + 1e-9 < invokes_[i].at) continue;
        const OpInfo* op = invokes_[i].op;
        // The entry is updated before the call, so a CancelInvoke made inside it sticks. A repeat
        // advances from its due time, not from now: due at 1.0 with a repeat of 0.5 and run at
        // 1.02, it is next due at 1.5. At most one call per entry runs in a frame, so late repeats
        // catch up over the following frames.
        if (invokes_[i].repeat > 0) {
            invokes_[i].at += invokes_[i].repeat;
        } else {
            invokes_[i].cancelled = true;
        }
        GuardHook(*c, Hook::DelayedCall, [&] { op->invoke(c, CallArg{}); });
    }
    std::erase_if(invokes_, [](const InvokeEntry& e) { return e.cancelled; });
}

void World::EndOfFrame() {
    // Main-thread callback queue.
    std::vector<std::function<void()>> queue;
    {
        // The lock covers only the swap. A callback can therefore post another one without
        // deadlocking on the mutex, and that one runs next frame.
        std::lock_guard lock(mainQueueMutex_);
        queue.swap(mainQueue_);
    }
    for (auto& fn : queue) fn();

    // Destroy drops the object's handles, so entries handled here, and those whose object went
    // away earlier, are erased just below.
    for (auto& d : delayedDestroys_)
        if (GameObject* o = d.object.Get(); o && time_.time + 1e-9 >= d.at) Destroy(o);
    std::erase_if(delayedDestroys_,
                  [this](const DelayedDestroy& d) { return !d.object.Get() || time_.time + 1e-9 >= d.at; });

    // Comes after the callbacks and the delayed destroys, so whatever they queued is freed in this
    // same frame.
    FlushDestroyed();

    if (updateHoles_ > 0) {
        Compact(updateList_, false);
        updateHoles_ = 0;
    }
    if (lateHoles_ > 0) {
        Compact(lateList_, true);
        lateHoles_ = 0;
    }
    // A scene unloaded here leaves new holes in the lists after the compaction. They are skipped
    // as null and closed at the end of the next frame.
    sceneManager_->EndOfFrame(true);
    background_.EndFrame();
}

// --- objects ------------------------------------------------------------------

GameObject* World::CreateObject(std::string name, GameObject* parent) {
    auto obj = std::make_unique<GameObject>(*this, std::move(name));
    GameObject* raw = obj.get();
    // The object remembers its index in objects_, so DestroyNow can remove it without a search.
    raw->storageIndex_ = objects_.size();
    objects_.push_back(std::move(obj));
    if (parent) {
        raw->parent_ = parent;
        parent->children_.push_back(raw);
        raw->activeInHierarchy_ = parent->activeInHierarchy_;
    } else {
        // Only roots are listed in a scene record; a child belongs to its scene through its
        // topmost parent.
        RegisterRoot(raw, activeScene_);
        raw->activeInHierarchy_ = true;
    }
    return raw;
}

void World::RegisterRoot(GameObject* o, SceneRecord* scene) {
    o->scene_ = scene;
    scene->roots.push_back(o);
}

void World::UnregisterRoot(GameObject* o) {
    if (o->scene_) std::erase(o->scene_->roots, o);
    o->scene_ = nullptr;
}

// During construction nothing runs here, and ActivateBuilt makes up for it later. On an inactive
// object Awake also waits, until RunActivation reaches the component.
void World::OnComponentAttached(Component* c) {
    if (constructing_ > 0) return;
    GameObject* o = c->owner_;
    if (!o->activeInHierarchy_ || o->destroyPending_) return;
    c->awoken_ = true;
    GuardHook(*c, Hook::Awake, [c] { c->Awake(); });
    // Awake may have destroyed its own component or deactivated the object, so both are checked
    // again before enabling.
    if (c->destroyPending_ || !c->IsAlive()) return;
    if (c->enabled_ && o->activeInHierarchy_) EnableComponent(c);
}

void World::EnableComponent(Component* c) {
    if (c->enabledCalled_) return;
    // Set before the hook, so an OnEnable that disables its own component goes through
    // DisableComponent properly. The test after the hook then stops it from being queued for
    // Start.
    c->enabledCalled_ = true;
    GuardHook(*c, Hook::OnEnable, [c] { c->OnEnable(); });
    if (!c->enabledCalled_ || c->destroyPending_) return;
    if (!c->started_) {
        if (!c->startQueued_) {
            c->startQueued_ = true;
            startQueue_.emplace_back(c);
        }
    } else {
        AddToUpdateLists(c);
    }
}

void World::DisableComponent(Component* c) {
    if (!c->enabledCalled_) return;
    c->enabledCalled_ = false;
    // Removal comes before OnDisable. If that hook enables the component again, the new list entry
    // is therefore kept.
    RemoveFromUpdateLists(c);
    GuardHook(*c, Hook::OnDisable, [c] { c->OnDisable(); });
}

void World::ComponentEnabledChanged(Component* c) {
    // A component that has not had Awake yet is left alone: RunActivation or OnComponentAttached
    // reads enabled_ when its turn comes.
    if (constructing_ > 0 || !c->awoken_ || c->destroyPending_) return;
    if (!c->owner_->activeInHierarchy_) return;
    if (c->enabled_) {
        EnableComponent(c);
    } else {
        DisableComponent(c);
    }
}

void World::RunActivation(GameObject* root) {
    // Parents first; a hook may deactivate or destroy what follows, so re-check.
    if (!root->activeInHierarchy_ || root->destroyPending_) return;
    // The loop uses an index and reads the size each time because Awake or OnEnable may attach
    // components. Those have already run their own hooks through OnComponentAttached, and awoken_
    // and enabledCalled_ keep them from running twice.
    for (size_t i = 0; i < root->components_.size(); ++i) {
        Component* c = root->components_[i].get();
        if (c->destroyPending_ || !c->IsAlive()) continue;
        if (!root->activeInHierarchy_) return;
        if (!c->awoken_) {
            c->awoken_ = true;
            GuardHook(*c, Hook::Awake, [c] { c->Awake(); });
            if (c->destroyPending_ || !c->IsAlive()) continue;
        }
        if (c->enabled_ && root->activeInHierarchy_) EnableComponent(c);
    }
    // The copy protects the walk from hooks that change the child list, and the parent test skips
    // children that were moved elsewhere meanwhile.
    auto children = root->children_;
    for (GameObject* ch : children)
        if (ch->parent_ == root) RunActivation(ch);
}

// Handles this one object and does not visit its children. Sequences are stopped even for
// components that were already disabled.
void World::RunDeactivation(GameObject* o) {
    for (size_t i = 0; i < o->components_.size(); ++i) {
        Component* c = o->components_[i].get();
        sequences_->StopAll(c);
        if (c->enabledCalled_) DisableComponent(c);
    }
}

// Marks the whole subtree and drops its handles at once, but queues only the top object. Hooks and
// freeing wait for FlushDestroyed. A second call on the object, or a call on a descendant already
// marked, does nothing.
void World::Destroy(GameObject* object) {
    if (!object || object->destroyPending_) return;
    struct Mark {
        static void Run(World& w, GameObject* o) {
            o->destroyPending_ = true;
            for (auto& c : o->components_) {
                w.sequences_->StopAll(c.get());
                c->InvalidateHandles();
            }
            o->InvalidateHandles();
            for (GameObject* ch : o->children_) Run(w, ch);
        }
    };
    Mark::Run(*this, object);
    destroyObjects_.push_back(object);
}

void World::Destroy(Component* component) {
    if (!component || component->destroyPending_) return;
    component->destroyPending_ = true;
    sequences_->StopAll(component);
    component->InvalidateHandles();
    destroyComponents_.push_back(component);
}

void World::Destroy(GameObject* object, float delaySeconds) {
    if (!object) return;
    if (delaySeconds <= 0) return Destroy(object);
    // The delay counts scaled time, so a time scale of 0 suspends it. The handle lets the object
    // be destroyed earlier by other means.
    delayedDestroys_.push_back({Ref<GameObject>(object), time_.time + delaySeconds});
}

// Destruction hooks may destroy more, so this runs until nothing is queued (bounded,
// so a hook that keeps destroying cannot hang the frame).
void World::FlushDestroyed() {
    for (int guard = 0; guard < 64 && (!destroyComponents_.empty() || !destroyObjects_.empty()); ++guard) {
        std::vector<Component*> comps;
        comps.swap(destroyComponents_);
        // Components go before objects, since freeing an object also frees its components and
        // would leave dangling pointers in this local list.
        for (Component* c : comps) DestroyComponentNow(c);
        std::vector<GameObject*> objs;
        objs.swap(destroyObjects_);
        for (GameObject* o : objs) DestroyNow(o);
    }
}

void World::DestroyComponentNow(Component* c) {
    GameObject* o = c->owner_;
    if (c->enabledCalled_) DisableComponent(c);
    RemoveFromUpdateLists(c);
    if (c->awoken_) {
        // Cleared before the hook so that OnDestroy runs at most once. A component that never had
        // Awake gets no OnDestroy.
        c->awoken_ = false;
        GuardHook(*c, Hook::OnDestroy, [c] { c->OnDestroy(); });
    }
    sequences_->StopAll(c);
    // Looked up only after the hooks, as they may have changed the component list. The erase frees
    // the component, so c must not be used afterwards.
    auto it = std::find_if(o->components_.begin(), o->components_.end(),
                           [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
    if (it != o->components_.end()) o->components_.erase(it);
}

void World::CollectDestroy(GameObject* o, std::vector<GameObject*>& out) {
    out.push_back(o);
    for (GameObject* c : o->children_) CollectDestroy(c, out);
}

// Frees a subtree at once, in passes over a list with parents before children: mark all, disable
// all, run all OnDestroy hooks, unlink, free. Since freeing comes last, a hook can still reach any
// other object of the subtree in memory.
void World::DestroyNow(GameObject* object) {
    std::vector<GameObject*> all;
    CollectDestroy(object, all);
    for (GameObject* o : all) {
        o->destroyPending_ = true;
        o->freeing_ = true;
        o->InvalidateHandles();
    }
    // Deactivation hooks for what was active, then destruction hooks where creation ran.
    for (GameObject* o : all)
        for (auto& c : o->components_) {
            sequences_->StopAll(c.get());
            if (c->enabledCalled_) DisableComponent(c.get());
            RemoveFromUpdateLists(c.get());
        }
    for (GameObject* o : all)
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component* c = o->components_[i].get();
            c->destroyPending_ = true;
            c->InvalidateHandles();
            if (c->awoken_) {
                c->awoken_ = false;
                GuardHook(*c, Hook::OnDestroy, [c] { c->OnDestroy(); });
            }
            // Stopped a second time because OnDestroy may have started new sequences on the
            // component.
            sequences_->StopAll(c);
        }
    if (object->parent_) {
        std::erase(object->parent_->children_, object);
        object->parent_ = nullptr;
    } else {
        UnregisterRoot(object);
    }
    // Drop queued references to what is going away.
    std::erase_if(destroyComponents_,
                  [&](Component* c) { return std::find(all.begin(), all.end(), c->owner_) != all.end(); });
    std::erase_if(destroyObjects_,
                  [&](GameObject* g) { return std::find(all.begin(), all.end(), g) != all.end(); });
    // Free deepest first.
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        GameObject* o = *it;
        size_t idx = o->storageIndex_;
        assert(objects_[idx].get() == o);
        // The last object takes the freed place, so removal needs no shifting. Freeing index 1 of
        // [A, B, C, D] leaves [A, D, C] with D's stored index set to 1. The order of objects_ is
        // therefore not the order of creation.
        if (idx != objects_.size() - 1) {
            std::swap(objects_[idx], objects_.back());
            objects_[idx]->storageIndex_ = idx;
        }
        objects_.pop_back();
    }
}

GameObject* World::FindObject(std::string_view path) const {
    // For "Root/Child/Leaf" the root name is "Root" and FindChild gets "Child/Leaf". Without a
    // slash the whole path is the root name. The active scene is searched first, and when several
    // roots share a name, the next is tried if the rest of the path is not found.
    size_t slash = path.find('/');
    std::string_view rootName = path.substr(0, slash);
    for (SceneRecord* s : {activeScene_, persistentScene_.get()})
        for (GameObject* r : s->roots) {
            if (r->name != rootName || r->destroyPending_) continue;
            if (slash == std::string_view::npos) return r;
            if (GameObject* f = r->FindChild(path.substr(slash + 1))) return f;
        }
    return nullptr;
}

void World::ActivateBuilt(GameObject* root) {
    if (root->activeInHierarchy_) RunActivation(root);
}

void World::DiscardBuilt(GameObject* root) {
    int saved = constructing_;
    constructing_ = 1;  // no hooks ran, none run now
    std::vector<GameObject*> all;
    CollectDestroy(root, all);
    // With both flags cleared, DestroyNow skips OnDisable and OnDestroy, which matches a subtree
    // whose Awake never ran.
    for (GameObject* o : all)
        for (auto& c : o->components_) c->awoken_ = false, c->enabledCalled_ = false;
    constructing_ = saved;
    DestroyNow(root);
}

// --- scenes -------------------------------------------------------------------

void World::DontDestroyOnLoad(GameObject* object) {
    // For a child, its topmost parent is moved, and with it everything under that root.
    if (!object) return;
    GameObject* root = object;
    while (root->parent_) root = root->parent_;
    if (root->scene_ == persistentScene_.get()) return;
    UnregisterRoot(root);
    RegisterRoot(root, persistentScene_.get());
}

void World::UnloadScene(SceneRecord& scene) {
    for (auto& s : systems_) s->OnSceneUnloading();
    // Copied because DestroyNow takes each root out of scene.roots. The flush then frees what the
    // hooks queued, before the listeners hear of the unload.
    auto roots = scene.roots;
    for (GameObject* r : roots) DestroyNow(r);
    FlushDestroyed();
    // Copied so that a listener can add or remove listeners while being called.
    auto listeners = unloadListeners_;
    for (auto& l : listeners) l.fn(scene);
}

void World::SetActiveScene(std::unique_ptr<SceneRecord> scene) {
    // This frees the previous record, so its roots have to be destroyed or moved first: they point
    // to it through scene_.
    activeSceneOwned_ = std::move(scene);
    activeScene_ = activeSceneOwned_.get();
}

int World::AddSceneUnloadedListener(std::function<void(const SceneRecord&)> fn) {
    unloadListeners_.push_back({nextListenerId_, std::move(fn)});
    return nextListenerId_++;
}

void World::RemoveSceneUnloadedListener(int id) {
    std::erase_if(unloadListeners_, [id](const UnloadListener& l) { return l.id == id; });
}

void World::PostToMainThread(std::function<void()> fn) {
    std::lock_guard lock(mainQueueMutex_);
    mainQueue_.push_back(std::move(fn));
}

// --- delayed calls ----------------------------------------------------------------

void World::AddInvoke(Component* target, const OpInfo* op, float delay, float repeat) {
    // A negative delay counts as 0, and a repeat of 0 means a single call. A call added in Update
    // with no delay still runs this frame, because delayed calls come after the updates.
    invokes_.push_back({Ref<Component>(target), op, time_.time + std::max(0.0f, delay), repeat, false});
}

void World::CancelInvoke(Component* target, std::string_view op) {
    // Entries are only marked, since this may be called from inside RunInvokes, which erases them
    // after its walk. An empty name matches every call of the target.
    for (auto& e : invokes_)
        if (e.target.Get() == target && (op.empty() || e.op->name == op)) e.cancelled = true;
}

bool World::IsInvoking(const Component* target, std::string_view op) const {
    for (auto& e : invokes_)
        if (!e.cancelled && e.target.Get() == target && (op.empty() || e.op->name == op)) return true;
    return false;
}

// --- facades ------------------------------------------------------------------------

void Destroy(GameObject* object) {
    World::Current().Destroy(object);
}
void Destroy(Component* component) {
    World::Current().Destroy(component);
}
void Destroy(GameObject* object, float delaySeconds) {
    World::Current().Destroy(object, delaySeconds);
}
GameObject* CreateGameObject(std::string name, GameObject* parent) {
    return World::Current().CreateObject(std::move(name), parent);
}
void DontDestroyOnLoad(GameObject* object) {
    World::Current().DontDestroyOnLoad(object);
}

namespace Time {
float deltaTime() {
    return World::Current().time().deltaTime;
}
float unscaledDeltaTime() {
    return World::Current().time().unscaledDeltaTime;
}
// The clock is kept as a double, and a float of it grows coarse: from 131072 s on, about 36 hours,
// it moves in steps of 1/64 s. Long runs should use timeAsDouble.
float time() {
    return static_cast<float>(World::Current().time().time);
}
float unscaledTime() {
    return static_cast<float>(World::Current().time().unscaledTime);
}
double timeAsDouble() {
    return World::Current().time().time;
}
double unscaledTimeAsDouble() {
    return World::Current().time().unscaledTime;
}
float timeScale() {
    return World::Current().time().timeScale;
}
void SetTimeScale(float scale) {
    // Negative scales become 0, so scaled time can stop but not run backwards. Unscaled time is
    // not affected.
    World::Current().time().timeScale = scale < 0 ? 0 : scale;
}
float fixedDeltaTime() {
    return World::Current().time().fixedDeltaTime;
}
uint64_t frameCount() {
    return World::Current().time().frameCount;
}
int targetFrameRate() {
    return World::Current().time().targetFrameRate;
}
void SetTargetFrameRate(int fps) {
    World::Current().time().targetFrameRate = fps;
}
}  // namespace Time

std::vector<SystemEntry>& RegisteredSystems() {
    // A static inside the function is built on first use, so registrars that are global objects
    // can add to it whatever order they are initialised in.
    static std::vector<SystemEntry> entries;
    return entries;
}

SystemRegistrar::SystemRegistrar(std::string name, int order, SystemFactory factory) {
    // Only entries registered before CreateRegisteredSystems runs become systems of that world.
    RegisteredSystems().push_back({std::move(name), order, std::move(factory)});
}

Settings& GetSettings() {
    return World::Current().settings();
}
Random& GetRandom() {
    return World::Current().random();
}
TweenManager& Tweens() {
    return World::Current().tweens();
}

}  // namespace engine
