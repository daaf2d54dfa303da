#pragma once
// A scene node: name, active flag, parent and ordered children, transform, tag, layer and scripts.
// Nodes belong to a scene, or to a template asset (scene() is null then).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/Script.h"
#include "engine/core/Transform.h"

namespace engine {

class Scene;

class Node : public Object {
public:
    explicit Node(std::string name = "Node");
    ~Node() override;

    Transform transform{*this};

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Immediate: creates/enables or disables the subtree's scripts inside the call.
    void SetActive(bool on);

    const std::string& tag() const { return tag_; }
    void SetTag(std::string t) { tag_ = std::move(t); }
    bool CompareTag(const std::string& t) const { return tag_ == t; }
    int layer = 0;
    // The template file this node's subtree was instanced from ("templates/figures/groom.json"),
    // so that the saver writes it back as an instance with its overrides; empty otherwise.
    std::string instanceOf;
    // The content file this tree was made from, on its root only (a scene file's roots, the copy
    // of a template's root): where an edit of the tree can be saved. Empty for nodes made in play.
    std::string sourceFile;

    Scene* scene() const { return scene_; }
    bool isTemplate() const { return scene_ == nullptr; }

    Node* parent() const { return parent_; }
    Node* root();
    const std::vector<std::unique_ptr<Node>>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    Node* GetChild(int i) const;
    int siblingIndex() const;
    // Path of names below this node, "a/b/c"; null when absent.
    Node* Find(const std::string& path) const;
    // "Root/Child/Leaf".
    std::string Path() const;
    bool IsChildOf(const Node* ancestor) const;

    // Re-parent (null: make a root of its scene). worldPositionStays keeps the world pose.
    void SetParent(Node* newParent, bool worldPositionStays = true);
    void SetSiblingIndex(int index);
    // Changes whenever any node gains or loses a parent or is destroyed anywhere: unchanged
    // means every node's chain of ancestors is what it was.
    static uint64_t hierarchyStamp();

    // Depth-first, this node first.
    void Walk(const std::function<void(Node&)>& fn, bool includeInactive = true);

    const std::vector<std::unique_ptr<Script>>& scripts() const { return scripts_; }
    template <typename T>
    T* GetScript() const {
        for (auto& s : scripts_)
            if (!s->pendingDestroy_)
                if (auto* t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> GetScripts() const {
        std::vector<T*> out;
        for (auto& s : scripts_)
            if (auto* t = dynamic_cast<T*>(s.get())) out.push_back(t);
        return out;
    }
    template <typename T>
    T* GetScriptInChildren(bool includeInactive = false) const {
        T* found = nullptr;
        const_cast<Node*>(this)->WalkUntil([&](Node& n) {
            if (!includeInactive && !n.activeInHierarchy() && !n.isTemplate()) return false;
            found = n.GetScript<T>();
            return found != nullptr;
        });
        return found;
    }
    template <typename T>
    std::vector<T*> GetScriptsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        const_cast<Node*>(this)->Walk(
            [&](Node& n) {
                if (!includeInactive && !n.activeInHierarchy() && !n.isTemplate()) return;
                for (auto* s : n.GetScripts<T>()) out.push_back(s);
            },
            true);
        return out;
    }
    template <typename T>
    T* GetScriptInParent() const {
        for (const Node* n = this; n; n = n->parent_)
            if (auto* s = n->GetScript<T>()) return s;
        return nullptr;
    }
    Script* GetScriptByType(const std::string& typeName) const;

    // Adds a script; on a live active node it is created (and enabled) inside the call.
    template <typename T, typename... A>
    T* AddScript(A&&... args) {
        auto s = std::make_unique<T>(std::forward<A>(args)...);
        T* raw = s.get();
        AttachScript(std::move(s));
        return raw;
    }
    Script* AttachScript(std::unique_ptr<Script> s);

    // Adds a child node (constructed, not yet created when this tree is being built).
    Node* AddChild(std::unique_ptr<Node> child);
    Node* CreateChild(const std::string& name);

    bool pendingDestroy() const { return pendingDestroy_; }

private:
    friend class Engine;
    friend class Scene;
    bool WalkUntil(const std::function<bool(Node&)>& fn);
    void SetSceneRecursive(Scene* s);

    std::string tag_ = "Untagged";
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;  // false until the tree is live in a scene
    bool pendingDestroy_ = false;
    Scene* scene_ = nullptr;
    Node* parent_ = nullptr;
    std::vector<std::unique_ptr<Node>> children_;
    std::vector<std::unique_ptr<Script>> scripts_;
};

template <typename T>
T* Script::GetScript() const {
    return node_->GetScript<T>();
}
template <typename T>
std::vector<T*> Script::GetScripts() const {
    return node_->GetScripts<T>();
}

}  // namespace engine
