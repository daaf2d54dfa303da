/*
 * Runs the one current engine: its clock, the fixed order of a frame, the script life cycle,
 * scenes and destruction. A script entering the world gets a rising seq_, which sets its turn in
 * the start and update walks. Whatever changes a script's enabled, active, started or in-world
 * state then calls SyncLists, which brings the pending-start and hook lists into line. Scripts
 * that leave during a walk are nulled in place, and the gaps in scripts_ and the hook lists are
 * closed in RunDestruction near the end of the frame. Destroy only queues its target for that
 * step, while DestroyImmediate acts at once.
 */
#include "engine/core/Engine.h"

#include <algorithm>
#include <fmt/format.h>

#include "engine/core/TypeInfo.h"
#include "engine/core/ResetRegistry.h"
#include "engine/core/Log.h"

namespace engine {
namespace {
Engine* g_current = nullptr;

// A static inside a function, so the list exists by the time registrations in other source files
// run during static initialization.
std::vector<SystemFactory>& Factories() {
    static std::vector<SystemFactory> f;
    return f;
}
}  // namespace

// The stable sort keeps systems of equal order in the sequence they registered: orders 10, 5, 10
// become 5, then the first 10, then the second.
SystemRegistration::SystemRegistration(const char* name, int order, std::function<std::unique_ptr<System>(Engine&)> make) {
    auto& f = Factories();
    f.push_back({name, order, std::move(make)});
    std::stable_sort(f.begin(), f.end(), [](auto& a, auto& b) { return a.order < b.order; });
}
const std::vector<SystemFactory>& RegisteredSystems() { return Factories(); }

Engine& Engine::Current() {
    if (!g_current) throw std::logic_error("no engine is running");
    return *g_current;
}
bool Engine::HasCurrent() { return g_current != nullptr; }
bool Engine::IsEditMode() { return g_current && g_current->settings_.editMode; }

// The registry's resets run before any system exists, and g_current is set before the systems are
// made, so a system's factory can already call Current().
Engine::Engine(EngineSettings settings) : settings_(settings), screenWidth_(settings.screenWidth), screenHeight_(settings.screenHeight) {
    if (g_current) throw std::logic_error("an engine is already running");
    ResetRegistry::RunAll();
    g_current = this;
    for (auto& f : RegisteredSystems()) systems_.push_back(f.make(*this));
}

Engine::~Engine() {
    // Tear down like a quit: scenes first (their callbacks may still reach systems), then systems.
    for (auto& sc : scenes_) {
        while (!sc->roots().empty()) DestroyNow(sc->roots().back().get());
    }
    scenes_.clear();
    activeScene_ = persistent_ = nullptr;
    templates_.clear();
    systems_.clear();
    // Cleared only after scenes and systems are gone, so their callbacks and destructors can still
    // reach the engine through Current().
    g_current = nullptr;
    ResetRegistry::RunAll();
}

// Restarts the frame count from the present time, so the clock carries on without a jump: at time
// 5 with a new step of 0.1, the next frame is at 5.1.
void Engine::SetFixedFrameTime(std::optional<double> dt) {
    settings_.fixedFrameTime = dt;
    timeBase_ = time_.time;
    fixedFramesSinceScale_ = 0;
}

void Engine::SetScreenSize(int w, int h) {
    screenWidth_ = w;
    screenHeight_ = h;
}

void Engine::ReportError(const Script* s, const char* what, const char* message) {
    Log::Error(fmt::format("Exception in {} of {}: {}", what, s ? s->Describe() : std::string("<engine>"), message));
}

// ---------------------------------------------------------------- the frame

void Engine::StepClock() {
    time_.frameCount += 1;
    double raw;
    if (settings_.fixedFrameTime) {
        raw = *settings_.fixedFrameTime;
    } else {
        auto now = std::chrono::steady_clock::now();
        // The first real-time frame has no earlier reading to subtract, so it counts as 1/60 s.
        raw = haveLastFrame_ ? std::chrono::duration<double>(now - lastFrame_).count() : 1.0 / 60.0;
        lastFrame_ = now;
        haveLastFrame_ = true;
    }
    // Caps the step after a long stall. The cap applies to a fixed frame time as well, and to the
    // unscaled time.
    raw = std::min(raw, static_cast<double>(time_.maximumDeltaTime));
    time_.unscaledDeltaTime = static_cast<float>(raw);
    time_.unscaledTime += raw;
    double scaled = raw * time_.timeScale;
    time_.deltaTime = static_cast<float>(scaled);
    if (settings_.fixedFrameTime && time_.timeScale == 1.0f) {
        // Multiplying keeps n fixed frames at exactly n * dt, so "2 seconds" is 120 frames at 1/60.
        fixedFramesSinceScale_ += 1;
        time_.time = timeBase_ + static_cast<double>(fixedFramesSinceScale_) * raw;
    } else {
        // On real time, or at any other time scale, steps are summed. The base follows along, so a
        // later return to the multiplying branch continues from here.
        time_.time += scaled;
        timeBase_ = time_.time;
        fixedFramesSinceScale_ = 0;
    }
}

// Calls one hook on each script of a list in seq_ order; list 0 is fixed update, 1 update and 2
// late update. It goes by index because a callback may insert entries and make the vector
// reallocate.
template <typename Hook>
void Engine::RunHook(int list, Hook hook, const char* what) {
    // Scripts that join during the walk and come later in the order run in this walk, as those
    // that leave before their turn do not: the same as checking each script's state in turn.
    auto& hl = hooks_[list];
    for (size_t i = 0; i < hl.size(); ++i) {
        Script* s = hl[i].script;
        // A gap left by RemoveFromHook during this frame.
        if (!s) continue;
        const uint64_t seq = hl[i].seq, inserts = hookInserts_[list];
        Guard(s, what, [&] { (s->*hook)(); });
        // With entries 3, 7, 9 and 7 running at index 1, inserting 5 moves 7 to index 2. The
        // search sets i to 2, so 9 comes next and 7 does not run twice. The entry is found even if
        // its script has left, as the gap keeps its seq.
        if (hookInserts_[list] != inserts)  // entries moved: find our place again
            i = static_cast<size_t>(std::lower_bound(hl.begin(), hl.end(), seq, [](const HookEntry& e, uint64_t q) { return e.seq < q; }) -
                                    hl.begin());
    }
}

void Engine::RunStart() {
    // Creation order, as the frame's other walks; what joins during the walk was created or
    // enabled in this frame and waits for the next one.
    size_t w = 0;
    for (Script* s : pendingStart_)
        if (s) pendingStart_[w++] = s;
    pendingStart_.resize(w);
    // Scripts were listed in the order they became ready, so one enabled late can sit behind
    // scripts created after it. Sorting moves entries, hence the new pendingSlot_ values on the
    // next line.
    std::sort(pendingStart_.begin(), pendingStart_.end(), [](const Script* a, const Script* b) { return a->seq_ < b->seq_; });
    for (size_t i = 0; i < pendingStart_.size(); ++i) pendingStart_[i]->pendingSlot_ = i;
    // Scripts listed by callbacks land at or beyond n and stay for the next frame.
    const size_t n = pendingStart_.size();
    for (size_t i = 0; i < n; ++i) {
        Script* s = pendingStart_[i];
        if (!s) continue;
        if (s->started_ || !s->created_ || !s->enabled_ || !s->node_->activeInHierarchy_) {
            // Enabling or activating lists it again.
            pendingStart_[i] = nullptr;
            s->inPending_ = false;
            continue;
        }
        // A script created in frame 8 has eligibleFrame_ 8, so it stays listed during frame 8 and
        // starts in frame 9.
        if (s->eligibleFrame_ >= time_.frameCount) continue;
        pendingStart_[i] = nullptr;
        s->inPending_ = false;
        // Set before SyncLists, which puts only started scripts in the hook lists; the script so
        // gets its first update in this same frame, after OnStart.
        s->started_ = true;
        SyncLists(*s);
        Guard(s, "OnStart", [&] { s->OnStart(); });
    }
    // Closes the gaps and renews each slot number, because SyncLists uses pendingSlot_ to clear
    // the entry of a script that leaves the world.
    w = 0;
    for (Script* s : pendingStart_)
        if (s) {
            s->pendingSlot_ = w;
            pendingStart_[w++] = s;
        }
    pendingStart_.resize(w);
}

void Engine::AddToHook(int list, Script& s) {
    auto& hl = hooks_[list];
    auto it = std::lower_bound(hl.begin(), hl.end(), s.seq_, [](const HookEntry& e, uint64_t q) { return e.seq < q; });
    // A script switched off and on again before the gaps are closed takes back its old entry.
    // Nothing moves, so the insert counter stays as it is.
    if (it != hl.end() && it->seq == s.seq_) {
        it->script = &s;  // its old place, not yet closed
        return;
    }
    hl.insert(it, HookEntry{s.seq_, &s});
    // Tells a running RunHook that its index may no longer point at the same entry.
    ++hookInserts_[list];
}

void Engine::RemoveFromHook(int list, Script& s) {
    auto& hl = hooks_[list];
    auto it = std::lower_bound(hl.begin(), hl.end(), s.seq_, [](const HookEntry& e, uint64_t q) { return e.seq < q; });
    if (it != hl.end() && it->seq == s.seq_) {
        // Nulled and not erased, since RunHook may be walking this list; RunDestruction erases it
        // later.
        it->script = nullptr;
        hookHoles_ = true;
    }
}

// Compares what the script's state calls for with what it is listed in, and changes only the
// difference. With typeHooks_ 6 and hookMask_ 2, a live, started script is added to list 2 and
// keeps its place in list 1. Once disabled, its wanted mask is 0 and it leaves both.
void Engine::SyncLists(Script& s) {
    const bool live = s.inWorld_ && s.enabled_ && s.node_->activeInHierarchy_;
    const uint8_t want = live && s.started_ ? s.typeHooks_ : 0;
    if (want != s.hookMask_) {
        for (int h = 0; h < 3; ++h) {
            const uint8_t bit = static_cast<uint8_t>(1u << h);
            if ((want & bit) && !(s.hookMask_ & bit)) AddToHook(h, s);
            else if (!(want & bit) && (s.hookMask_ & bit)) RemoveFromHook(h, s);
        }
        s.hookMask_ = want;
    }
    if (live && s.created_ && !s.started_ && !s.inPending_) {
        s.inPending_ = true;
        s.pendingSlot_ = pendingStart_.size();
        pendingStart_.push_back(&s);
    } else if (!s.inWorld_ && s.inPending_) {
        // Only leaving the world clears the entry at once, as the pointer is about to go stale. A
        // script that is merely disabled stays listed until RunStart drops it.
        pendingStart_[s.pendingSlot_] = nullptr;
        s.inPending_ = false;
    }
}

// worldIndex_ lets TearDownScript clear the script's slot without a search. seq_ comes from a
// counter that only rises, so it orders scripts by when they entered the world.
void Engine::Enlist(Script& s) {
    s.inWorld_ = true;
    s.worldIndex_ = scripts_.size();
    s.seq_ = nextSeq_++;
    s.typeHooks_ = s.Type().hooks;
    scripts_.push_back(&s);
}

// Takes exactly one bit: 1, 2 or 4. A mask with several bits matches no list and returns an empty
// result.
std::vector<Script*> Engine::HookList(uint8_t hook) const {
    std::vector<Script*> out;
    for (int h = 0; h < 3; ++h)
        if (hook == (1u << h))
            for (const HookEntry& e : hooks_[h])
                if (e.script) out.push_back(e.script);
    return out;
}

size_t Engine::pendingStartCount() const {
    size_t n = 0;
    for (Script* s : pendingStart_) n += s != nullptr;
    return n;
}

void Engine::RunPhase(Phase p) {
    for (auto& sys : systems_) sys->RunPhase(p);
}

void Engine::RunFrame() {
    // While this is set, LoadScene postpones its work and LoadSceneNow throws.
    inFrame_ = true;
    // 1. clock
    StepClock();
    // 2. input and platform events
    RunPhase(Phase::Input);
    for (bool p : pendingPause_) {
        paused_ = p;
        for (auto& sys : systems_) sys->OnAppPause(p);
        // The count is fixed before the callbacks, so a script added by one of them is not told of
        // this change. Null slots belong to scripts already torn down.
        size_t n = scripts_.size();
        for (size_t i = 0; i < n; ++i)
            if (Script* s = scripts_[i]; s && s->created_) Guard(s, "OnAppPause", [&] { s->OnAppPause(p); });
    }
    pendingPause_.clear();
    if (pendingQuit_) {
        pendingQuit_ = false;
        DeliverQuit();
    }
    RunPhase(Phase::FrameBegin);
    // 3. start
    RunStart();
    // 4. physics
    fixedAccumulator_ += time_.deltaTime;
    int steps = 0;
    // Runs as many whole steps as the saved time covers and carries the rest over: 0.05 s at a
    // step of 0.02 gives two steps and leaves about 0.01. The small tolerance keeps rounding from
    // delaying a step that is due.
    while (fixedAccumulator_ + 1e-9 >= time_.fixedDeltaTime && steps < 10) {
        fixedAccumulator_ -= time_.fixedDeltaTime;
        ++steps;
        time_.inFixedStep = true;
        time_.fixedTime += time_.fixedDeltaTime;
        RunHook(0, &Script::OnFixedUpdate, "OnFixedUpdate");
        RunPhase(Phase::FixedStep);
        time_.inFixedStep = false;
    }
    // After ten steps the remaining debt is dropped, so a slow frame does not load the following
    // ones with catch-up steps. Owing 0.3 s at 0.02 runs 0.2 s and forgets 0.1.
    if (steps == 10) fixedAccumulator_ = 0;
    // 5. UI pointer events
    RunPhase(Phase::UiEvents);
    // 6. update
    RunHook(1, &Script::OnUpdate, "OnUpdate");
    // 7. routines
    RunPhase(Phase::Routines);
    // 8. animation
    RunPhase(Phase::Animation);
    // 9. late update
    RunHook(2, &Script::OnLateUpdate, "OnLateUpdate");
    // 10. render
    RunPhase(Phase::Render);
    // 11. end-of-frame routines
    RunPhase(Phase::EndOfFrame);
    // 12. destructions, then a pending scene load
    RunDestruction();
    if (pendingScene_) {
        int index = *pendingScene_;
        // Cleared before loading, so a LoadScene call made by the new scene's callbacks is kept
        // for the end of the next frame.
        pendingScene_.reset();
        DoLoadScene(index);
    }
    RunPhase(Phase::FrameEnd);
    inFrame_ = false;
}

// A quit delivered inside a frame lets that frame finish; no further one starts.
void Engine::RunFrames(int n) {
    for (int i = 0; i < n && !quitRequested_; ++i) RunFrame();
}

// The condition is tested before each frame and once more after the last, so it is checked even
// when maxFrames is 0.
bool Engine::RunUntil(const std::function<bool()>& pred, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (pred()) return true;
        RunFrame();
    }
    return pred();
}

// ---------------------------------------------------------------- life cycle

void Engine::OnScriptAttached(Script& s) {
    // On an inactive node the script is only enlisted; CreateScripts calls its OnCreate when the
    // node becomes active.
    if (!s.inWorld_) Enlist(s);
    if (s.node_->activeInHierarchy_ && !s.created_) {
        s.created_ = true;
        ++scriptsCreated_;
        s.eligibleFrame_ = time_.frameCount;
        SyncLists(s);
        Guard(&s, "OnCreate", [&] { s.OnCreate(); });
        // Tested again because OnCreate may have disabled the script, queued it for destruction or
        // deactivated its node.
        if (s.enabled_ && !s.pendingDestroy_ && s.node_->activeInHierarchy_) {
            s.enableCalled_ = true;
            Guard(&s, "OnEnable", [&] { s.OnEnable(); });
        }
    }
}

// Scripts already in the world keep their seq_ and slot, so repeating this at each activation
// affects only newcomers.
void Engine::AdoptScripts(Node& root) {
    root.Walk(
        [&](Node& n) {
            for (auto& s : n.scripts_)
                if (!s->inWorld_) Enlist(*s);
        },
        true);
}

// The whole subtree is marked active before any OnCreate runs, so a singleton looked up from
// an early OnCreate finds scripts further down the same tree.
void Engine::MarkActive(Node& n) {
    // A node switched off itself keeps its whole subtree inactive, whatever its children's own
    // flags say.
    if (!n.activeSelf_) return;
    n.activeInHierarchy_ = true;
    // Puts scripts that had already started back in their hook lists. Those not yet created are
    // not listed for start until CreateScripts marks them.
    for (auto& s : n.scripts_) SyncLists(*s);
    for (auto& c : n.children_) MarkActive(*c);
}

void Engine::CreateScripts(Node& n) {
    // Parents before children, scripts in their order on the node.
    if (!n.activeInHierarchy_) return;
    // The size is read anew on each round, so scripts attached by a callback are reached too; the
    // flags below keep callbacks already made from being repeated.
    for (size_t i = 0; i < n.scripts_.size(); ++i) {
        Script* s = n.scripts_[i].get();
        if (!n.activeInHierarchy_) return;  // a callback deactivated the node
        if (s->pendingDestroy_) continue;
        if (!s->created_) {
            s->created_ = true;
            ++scriptsCreated_;
            s->eligibleFrame_ = time_.frameCount;
            SyncLists(*s);
            Guard(s, "OnCreate", [&] { s->OnCreate(); });
        }
        if (s->enabled_ && !s->enableCalled_ && n.activeInHierarchy_) {
            s->enableCalled_ = true;
            // A script activated again before it ever started waits for the next frame: created in
            // frame 4 and reactivated in frame 9, it starts in frame 10.
            if (!s->started_) s->eligibleFrame_ = std::max(s->eligibleFrame_, time_.frameCount);
            Guard(s, "OnEnable", [&] { s->OnEnable(); });
        }
    }
    for (size_t i = 0; i < n.children_.size(); ++i) {
        if (!n.activeInHierarchy_) return;
        CreateScripts(*n.children_[i]);
    }
}

void Engine::OnActivated(Node& n) {
    // Outside a scene nothing runs yet; AddToScene takes the same three steps when the tree joins
    // one.
    if (!n.scene_) return;
    AdoptScripts(n);
    MarkActive(n);
    CreateScripts(n);
}

void Engine::DisableScripts(Node& n) {
    // A subtree that is already inactive had its OnDisable calls earlier, so it is skipped.
    if (!n.activeInHierarchy_) return;
    // The node is inactive and its scripts are off the hook lists before OnDisable runs. Children
    // follow afterwards, so they still read as active during their parent's callbacks.
    n.activeInHierarchy_ = false;
    for (auto& s : n.scripts_) SyncLists(*s);
    for (auto& sys : systems_) sys->OnNodeDeactivated(n);
    for (auto& s : n.scripts_)
        if (s->enableCalled_) {
            s->enableCalled_ = false;
            Guard(s.get(), "OnDisable", [&] { s->OnDisable(); });
        }
    for (size_t i = 0; i < n.children_.size(); ++i) DisableScripts(*n.children_[i]);
}

void Engine::OnDeactivated(Node& n) { DisableScripts(n); }

void Engine::OnNodeMoved(Node& n, Node* oldParent) {
    for (auto& sys : systems_) sys->OnNodeMoved(n, oldParent);
}

void Engine::OnScriptEnabledChanged(Script& s, bool on) {
    // The lists follow the flag in every case; the callbacks below need a created script on an
    // active node. enableCalled_ keeps OnEnable and OnDisable in pairs.
    SyncLists(s);
    if (!s.created_ || !s.node_->activeInHierarchy_) return;
    if (on && !s.enableCalled_) {
        s.enableCalled_ = true;
        if (!s.started_) s.eligibleFrame_ = time_.frameCount;
        Guard(&s, "OnEnable", [&] { s.OnEnable(); });
    } else if (!on && s.enableCalled_) {
        s.enableCalled_ = false;
        Guard(&s, "OnDisable", [&] { s.OnDisable(); });
    }
}

// ---------------------------------------------------------------- scenes

Scene& Engine::persistentScene() {
    // Made on first use. scenes_ holds scenes by unique_ptr, so the raw pointers to them survive
    // growth of the vector.
    if (!persistent_) {
        scenes_.push_back(std::make_unique<Scene>("DontDestroyOnLoad", -1));
        persistent_ = scenes_.back().get();
    }
    return *persistent_;
}

Scene& Engine::CreateScene(const std::string& name, int buildIndex) {
    scenes_.push_back(std::make_unique<Scene>(name, buildIndex));
    activeScene_ = scenes_.back().get();
    return *activeScene_;
}

Node* Engine::AddToScene(std::unique_ptr<Node> root, Scene* scene) {
    // Without a given scene the root joins the active one, or a new scene that becomes active if
    // there is none.
    if (!scene) scene = activeScene_ ? activeScene_ : &CreateScene("Scene");
    Node* raw = scene->AddRoot(std::move(root));
    AdoptScripts(*raw);
    MarkActive(*raw);
    CreateScripts(*raw);
    return raw;
}

void Engine::DontDestroyOnLoad(Node& node) {
    if (node.parent_) {
        Log::Warning("DontDestroyOnLoad only works for root nodes: " + node.Path());
        return;
    }
    if (node.scene_ == &persistentScene()) return;
    // Only ownership moves, with no life cycle callbacks. The node then outlasts scene loads
    // because DoLoadScene tears down just the active scene.
    auto self = node.scene_->TakeRoot(&node);
    if (self) persistentScene().AddRoot(std::move(self));
}

// Loads at once only before the first frame. Later calls wait for the end of a frame, and a newer
// request replaces one still waiting.
void Engine::LoadScene(int index) {
    if (time_.frameCount == 0 && !inFrame_) {
        DoLoadScene(index);
        return;
    }
    pendingScene_ = index;
}

void Engine::LoadSceneNow(int index) {
    if (inFrame_) throw std::logic_error("LoadSceneNow runs between frames");
    DoLoadScene(index);
}

void Engine::DoLoadScene(int index) {
    if (!sceneBuilder) throw std::logic_error("no scene builder is installed");
    std::unique_ptr<Scene> built = sceneBuilder(index);  // throws on bad content: the old scene stays
    if (activeScene_) {
        Scene* old = activeScene_;
        while (!old->roots().empty()) DestroyNow(old->roots().back().get());
        scenes_.erase(std::remove_if(scenes_.begin(), scenes_.end(), [&](auto& s) { return s.get() == old; }), scenes_.end());
        activeScene_ = nullptr;
    }
    scenes_.push_back(std::move(built));
    activeScene_ = scenes_.back().get();
    // A copy, because callbacks may change the scene's root list, for example by calling
    // DontDestroyOnLoad from OnCreate.
    std::vector<Node*> roots;
    for (auto& r : activeScene_->roots()) {
        r->SetSceneRecursive(activeScene_);
        roots.push_back(r.get());
    }
    // Every script of the scene exists before the first OnCreate runs.
    for (Node* r : roots) AdoptScripts(*r);
    // All roots are active before the first OnCreate, so FindNode can find a node under a later
    // root.
    for (Node* r : roots) MarkActive(*r);
    for (Node* r : roots) CreateScripts(*r);
}

// ---------------------------------------------------------------- templates

void Engine::RegisterTemplate(Node& root) {
    // Registering twice has no effect. The list does not own the nodes, so a template must be
    // unregistered before it is freed.
    if (std::find(templates_.begin(), templates_.end(), &root) == templates_.end()) templates_.push_back(&root);
}
void Engine::UnregisterTemplate(Node& root) {
    templates_.erase(std::remove(templates_.begin(), templates_.end(), &root), templates_.end());
}

// ---------------------------------------------------------------- destruction

void Engine::Destroy(Node* node, float delaySeconds) {
    if (!node) return;
    if (delaySeconds > 0) {
        // Due by scaled game time, so the wait stands still at time scale 0. The Ref turns false
        // if the node dies earlier, and the entry is then ignored.
        timedDestroys_.push_back({time_.time + delaySeconds, Ref<Node>(node)});
        return;
    }
    // The flag keeps a node from being queued twice. The node stays in its scene until
    // RunDestruction.
    if (node->pendingDestroy_) return;
    node->pendingDestroy_ = true;
    destroyQueue_.emplace_back(node);
}

void Engine::Destroy(Script* s) {
    if (!s || s->pendingDestroy_) return;
    s->pendingDestroy_ = true;
    scriptDestroyQueue_.emplace_back(s);
}

void Engine::DestroyImmediate(Node* node) {
    if (node) DestroyNow(node);
}

void Engine::DestroyImmediate(Script* s) {
    if (!s) return;
    TearDownScript(*s);
    auto& list = s->node_->scripts_;
    // The unique_ptr going out of the list ends the script: its Refs turn false.
    list.erase(std::remove_if(list.begin(), list.end(), [&](auto& p) { return p.get() == s; }), list.end());
}

// OnDisable runs only if OnEnable did, and OnDestroy only if OnCreate did. Systems are told next,
// while the script still exists; freeing it is left to the caller.
void Engine::TearDownScript(Script& s) {
    if (s.enableCalled_) {
        s.enableCalled_ = false;
        Guard(&s, "OnDisable", [&] { s.OnDisable(); });
    }
    if (s.created_) Guard(&s, "OnDestroy", [&] { s.OnDestroy(); });
    for (auto& sys : systems_) sys->OnScriptDestroyed(s);
    if (s.inWorld_) {
        // The slot is nulled, not removed, since a loop over scripts_ may be running and other
        // scripts' worldIndex_ values must stay right.
        scripts_[s.worldIndex_] = nullptr;
        s.inWorld_ = false;
        scriptHoles_ = true;
        // With inWorld_ now false this removes the script from the hook lists and the pending
        // list, so none of them keeps a pointer to it once it is freed.
        SyncLists(s);
    }
}

// Each call takes the child out of children_, so the loop runs from the last index down and the
// remaining indexes stay valid.
void Engine::DestroyNow(Node* n) {
    // Children before parents.
    for (size_t i = n->children_.size(); i-- > 0;) DestroyNow(n->children_[i].get());
    if (n->activeInHierarchy_) {
        n->activeInHierarchy_ = false;
        for (auto& s : n->scripts_) SyncLists(*s);
        for (auto& sys : systems_) sys->OnNodeDeactivated(*n);
    }
    for (auto& s : n->scripts_) TearDownScript(*s);
    // Ownership is taken only after all callbacks have run. A node with neither parent nor scene
    // is torn down but not freed here, as its owner lies elsewhere.
    std::unique_ptr<Node> self;
    if (n->parent_) {
        auto& sib = n->parent_->children_;
        auto it = std::find_if(sib.begin(), sib.end(), [&](auto& c) { return c.get() == n; });
        if (it != sib.end()) {
            self = std::move(*it);
            sib.erase(it);
        }
    } else if (n->scene_) {
        self = n->scene_->TakeRoot(n);
    }
    // self going out of scope frees the node; its handle clears and every Ref to it turns false.
}

void Engine::RunDestruction() {
    for (size_t i = 0; i < timedDestroys_.size();) {
        if (timedDestroys_[i].due <= time_.time + 1e-9) {
            if (Node* n = timedDestroys_[i].node.get()) Destroy(n);
            // The next entry slides into index i, so i does not advance.
            timedDestroys_.erase(timedDestroys_.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
    // Callbacks run here may destroy more; keep going until the queues are empty.
    while (!destroyQueue_.empty() || !scriptDestroyQueue_.empty()) {
        // The queue is moved out first because callbacks may add to it during the walk. If a
        // parent and its child are both queued, destroying the parent frees the child, whose Ref
        // then gives null and is skipped.
        auto nodes = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (auto& r : nodes)
            if (Node* n = r.get()) DestroyNow(n);
        auto scripts = std::move(scriptDestroyQueue_);
        scriptDestroyQueue_.clear();
        for (auto& r : scripts)
            if (Script* s = r.get()) {
                TearDownScript(*s);
                auto& list = s->node_->scripts_;
                list.erase(std::remove_if(list.begin(), list.end(), [&](auto& p) { return p.get() == s; }), list.end());
            }
    }
    // Closes the gaps and updates each worldIndex_, which TearDownScript relies on.
    if (scriptHoles_) {
        size_t w = 0;
        for (size_t i = 0; i < scripts_.size(); ++i)
            if (scripts_[i]) {
                scripts_[i]->worldIndex_ = w;
                scripts_[w++] = scripts_[i];
            }
        scripts_.resize(w);
        scriptHoles_ = false;
    }
    if (hookHoles_) {
        // Erasing keeps the order by seq, which the binary searches need. The frame's hook walks
        // are over by now, so entries may move.
        for (auto& hl : hooks_) std::erase_if(hl, [](const HookEntry& e) { return e.script == nullptr; });
        hookHoles_ = false;
    }
}

// ---------------------------------------------------------------- finding

std::vector<Scene*> Engine::loadedScenes() const {
    std::vector<Scene*> out;
    for (auto& s : scenes_) out.push_back(s.get());
    return out;
}

// Visits registered templates as well as scene nodes, whereas the Find methods search only scenes.
void Engine::ForEachLoadedNode(const std::function<void(Node&)>& fn) const {
    for (auto& sc : scenes_)
        for (size_t i = 0; i < sc->roots().size(); ++i) sc->roots()[i]->Walk(fn, true);
    for (Node* t : templates_) t->Walk(fn, true);
}

// Returns the first active match, going through scenes in load order and roots in their order, or
// null if there is none.
Node* Engine::FindNode(const std::string& name) const {
    Node* found = nullptr;
    for (auto& sc : scenes_) {
        for (auto& r : sc->roots()) {
            r->WalkUntil([&](Node& n) {
                if (n.activeInHierarchy_ && n.name() == name) found = &n;
                return found != nullptr;
            });
            if (found) return found;
        }
    }
    return nullptr;
}

std::vector<Node*> Engine::FindNodesWithTag(const std::string& tag) const {
    std::vector<Node*> out;
    for (auto& sc : scenes_)
        for (auto& r : sc->roots())
            r->Walk(
                [&](Node& n) {
                    if (n.tag() == tag) out.push_back(&n);
                },
                false);
    return out;
}

Node* Engine::FindNodeWithTag(const std::string& tag) const {
    Node* found = nullptr;
    for (auto& sc : scenes_)
        for (auto& r : sc->roots()) {
            r->WalkUntil([&](Node& n) {
                if (n.activeInHierarchy_ && n.tag() == tag) found = &n;
                return found != nullptr;
            });
            if (found) return found;
        }
    return nullptr;
}

// Null when no active node has the tag; throws when no engine is running.
Node* MainCameraNode() { return Engine::Current().FindNodeWithTag("MainCamera"); }

// ---------------------------------------------------------------- app events

void Engine::PostPause(bool paused) { pendingPause_.push_back(paused); }
// A flag, so several requests before the next frame count as one; RunFrame acts on it right after
// the input phase.
void Engine::PostQuit() { pendingQuit_ = true; }

void Engine::DeliverQuit() {
    // Scripts and systems hear of a quit once, even if it is posted again later.
    if (quitRequested_) return;
    quitRequested_ = true;
    size_t n = scripts_.size();
    for (size_t i = 0; i < n; ++i)
        if (Script* s = scripts_[i]; s && s->created_) Guard(s, "OnAppQuit", [&] { s->OnAppQuit(); });
    // Systems last, so what scripts save on quit is still committed.
    for (auto& sys : systems_) sys->OnAppQuit();
}

}  // namespace engine
