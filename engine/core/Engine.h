#pragma once
// The running world: scenes, templates, the frame loop and its clock, deferred destruction.
// One engine is current at a time; tests create a fresh one per test.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/System.h"
#include "engine/core/Time.h"

namespace engine {

struct EngineSettings {
    std::optional<double> fixedFrameTime;  // seconds; empty means measured
    int screenWidth = 1080;
    int screenHeight = 1920;
    uint64_t seed = 1;
    // Edit mode: a file is loaded for authoring (`--edit`) without starting play.
    // Fixed for the engine's life, so every script sees the same answer from its first hook on.
    bool editMode = false;
};

class Engine {
public:
    explicit Engine(EngineSettings settings = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Current();
    static bool HasCurrent();

    const EngineSettings& settings() const { return settings_; }
    bool editMode() const { return settings_.editMode; }
    // For scripts: whether the current engine is in edit mode (false when none runs), and its
    // opposite, the running game.
    static bool IsEditMode();
    static bool IsPlaying() { return !IsEditMode(); }
    TimeState& time() { return time_; }
    void SetFixedFrameTime(std::optional<double> dt);

    // ---- the frame ----
    void RunFrame();
    void RunFrames(int n);
    // Runs frames until pred() holds or maxFrames ran; returns whether pred() held.
    bool RunUntil(const std::function<bool()>& pred, int maxFrames);
    bool inFrame() const { return inFrame_; }

    // ---- screen ----
    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }
    void SetScreenSize(int w, int h);

    // ---- scenes ----
    Scene* activeScene() const { return activeScene_; }
    Scene& persistentScene();
    // Makes an empty scene the active one (tests and tools build content by hand).
    Scene& CreateScene(const std::string& name, int buildIndex = -1);
    // Loads scene `index` of the project at the end of this frame (now, before the first frame).
    void LoadScene(int index);
    // Loads scene `index` at once, between frames (live reload): the new scene is built first, so
    // when its content fails (ContentError) the old scene runs on untouched.
    void LoadSceneNow(int index);
    // Builds scene `index`; set by the content layer. Throws ContentError.
    std::function<std::unique_ptr<Scene>(int index)> sceneBuilder;
    int sceneCount = 0;
    // Puts a built tree into the active scene and runs its creation (OnCreate/OnEnable).
    Node* AddToScene(std::unique_ptr<Node> root, Scene* scene = nullptr);
    void DontDestroyOnLoad(Node& node);

    // ---- templates (node trees that belong to no scene) ----
    void RegisterTemplate(Node& root);
    void UnregisterTemplate(Node& root);
    const std::vector<Node*>& templates() const { return templates_; }

    // Deep copy; the copy's root is named after the original plus "(Clone)". References inside
    // the copied tree point into the copy. With a parent the copy keeps the original's local pose.
    Node* Instantiate(const Node& original, Node* parent = nullptr);
    Node* Instantiate(const Node& original, Vec3 position, Quat rotation, Node* parent = nullptr);

    // Deferred to the end of the frame (step 12). delaySeconds > 0: the first frame whose game
    // time reaches now + delay.
    void Destroy(Node* node, float delaySeconds = 0);
    void Destroy(Script* script);
    // Immediate, for tools working outside the frame.
    void DestroyImmediate(Node* node);
    void DestroyImmediate(Script* script);

    // ---- finding ----
    // First script of a type (scripts in creation order); activeOnly skips inactive nodes.
    template <typename T>
    T* FindFirstOfType(bool includeInactive = false) const {
        for (Script* s : scripts_)
            if (s && !s->pendingDestroy())
                if (auto* t = dynamic_cast<T*>(s))
                    if (includeInactive || s->node().activeInHierarchy()) return t;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> FindAllOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (Script* s : scripts_)
            if (s && !s->pendingDestroy())
                if (auto* t = dynamic_cast<T*>(s))
                    if (includeInactive || s->node().activeInHierarchy()) out.push_back(t);
        return out;
    }
    // First active node of that name in the loaded scenes.
    Node* FindNode(const std::string& name) const;
    std::vector<Node*> FindNodesWithTag(const std::string& tag) const;
    Node* FindNodeWithTag(const std::string& tag) const;
    // Every loaded node, active or not: scene nodes, the persistent scene, then template nodes.
    void ForEachLoadedNode(const std::function<void(Node&)>& fn) const;
    std::vector<Scene*> loadedScenes() const;

    // ---- systems ----
    template <typename T>
    T* GetSystem() const {
        for (auto& s : systems_)
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }

    // ---- application events ----
    void PostPause(bool paused);
    void PostQuit();
    bool quitRequested() const { return quitRequested_; }
    bool paused() const { return paused_; }
    // Delivers quit to scripts at once (the shell calls this before tearing the scene down).
    void DeliverQuit();

    // Runs a callback of a script, logging anything it throws with the node and script.
    template <typename F>
    void Guard(Script* s, const char* what, F&& f) {
        try {
            f();
        } catch (const std::exception& e) { ReportError(s, what, e.what()); } catch (...) {
            ReportError(s, what, "unknown error");
        }
    }
    static void ReportError(const Script* s, const char* what, const char* message);

    // ---- used by Node ----
    void OnActivated(Node& n);
    void OnDeactivated(Node& n);
    void OnNodeMoved(Node& n, Node* oldParent);
    void OnScriptAttached(Script& s);
    void OnScriptEnabledChanged(Script& s, bool on);
    void AdoptScripts(Node& root);

    uint64_t scriptsCreated() const { return scriptsCreated_; }
    // The scripts a per-frame hook will call (HookBits, one bit), in calling order; and the
    // scripts waiting for their OnStart. For tests and benchmarks.
    std::vector<Script*> HookList(uint8_t hook) const;
    size_t pendingStartCount() const;

private:
    void StepClock();
    void RunStart();
    template <typename Hook>
    void RunHook(int list, Hook hook, const char* what);
    // Puts a script on or takes it off the hook lists and the start list, from its state now.
    void SyncLists(Script& s);
    void AddToHook(int list, Script& s);
    void RemoveFromHook(int list, Script& s);
    void Enlist(Script& s);
    void RunPhase(Phase p);
    void RunDestruction();
    void DestroyNow(Node* n);
    void TearDownScript(Script& s);
    void DoLoadScene(int index);
    void MarkActive(Node& n);
    void CreateScripts(Node& n);
    void DisableScripts(Node& n);

    EngineSettings settings_;
    TimeState time_;
    int screenWidth_, screenHeight_;
    std::vector<std::unique_ptr<System>> systems_;
    std::vector<std::unique_ptr<Scene>> scenes_;
    Scene* activeScene_ = nullptr;
    Scene* persistent_ = nullptr;
    std::vector<Node*> templates_;
    std::vector<Script*> scripts_;  // creation order; holes are compacted at the end of a frame
    bool scriptHoles_ = false;
    uint64_t nextSeq_ = 1;
    // One list per per-frame hook of the enabled, started scripts on active nodes whose type
    // overrides it, in creation order. Leaving marks the entry empty (a walk in progress keeps
    // its place); the holes are closed at the end of the frame.
    struct HookEntry {
        uint64_t seq;
        Script* script;
    };
    std::vector<HookEntry> hooks_[3];
    uint64_t hookInserts_[3] = {0, 0, 0};
    bool hookHoles_ = false;
    std::vector<Script*> pendingStart_;  // created, enabled, active, not started; empty slots left by teardown
    std::vector<Ref<Node>> destroyQueue_;
    std::vector<Ref<Script>> scriptDestroyQueue_;
    struct Timed {
        double due;
        Ref<Node> node;
    };
    std::vector<Timed> timedDestroys_;
    std::optional<int> pendingScene_;
    bool inFrame_ = false;
    bool quitRequested_ = false;
    bool paused_ = false;
    std::vector<bool> pendingPause_;
    bool pendingQuit_ = false;
    std::chrono::steady_clock::time_point lastFrame_{};
    bool haveLastFrame_ = false;
    uint64_t fixedFramesSinceScale_ = 0;
    double timeBase_ = 0;
    double fixedAccumulator_ = 0;
    uint64_t scriptsCreated_ = 0;
};

// Short forms used throughout game code.
inline Node* Instantiate(const Node& original, Node* parent = nullptr) { return Engine::Current().Instantiate(original, parent); }
inline void Destroy(Node* n, float delay = 0) { Engine::Current().Destroy(n, delay); }
inline void Destroy(Script* s) { Engine::Current().Destroy(s); }
Node* MainCameraNode();  // the first active node tagged "MainCamera"

}  // namespace engine
