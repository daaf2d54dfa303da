/*
 * Maintains the node tree: each node owns its children and scripts through unique_ptr, while
 * parent_ and scene_ are plain back pointers. Structural edits first move ownership and update
 * those pointers, then tell the current Engine, so its callbacks see the finished tree. Nodes
 * outside a scene, or with no engine running, change silently. activeInHierarchy_ is only read
 * here, and compared with the wanted state to decide whether OnActivated or OnDeactivated is due.
 */
#include "engine/core/Node.h"

#include <algorithm>

#include "engine/core/TypeInfo.h"
#include "engine/core/Engine.h"

namespace engine {

namespace {
uint64_t g_hierarchyStamp = 1;
}

uint64_t Node::hierarchyStamp() { return g_hierarchyStamp; }

// name_ belongs to the Object base, so it cannot go in this constructor's initialiser list.
Node::Node(std::string name) { name_ = std::move(name); }

Node::~Node() {
    // The explicit clears below set the order; left to the language, members die in reverse order
    // of declaration and scripts_ would go before children_.
    ++g_hierarchyStamp;
    // Children first, then scripts, so Refs die in the same order destruction callbacks ran.
    children_.clear();
    scripts_.clear();
}

namespace {
bool Live(const Node& n) { return n.scene() != nullptr && Engine::HasCurrent(); }
}  // namespace

void Node::SetActive(bool on) {
    if (activeSelf_ == on) return;
    activeSelf_ = on;
    if (!Live(*this)) return;
    bool parentActive = parent_ ? parent_->activeInHierarchy_ : true;
    bool now = on && parentActive;
    // Under an inactive parent the flag changes but the effective state does not, so there is
    // nothing to report.
    if (now == activeInHierarchy_) return;
    if (now) Engine::Current().OnActivated(*this);
    else Engine::Current().OnDeactivated(*this);
}

Node* Node::root() {
    Node* n = this;
    while (n->parent_) n = n->parent_;
    return n;
}

Node* Node::GetChild(int i) const {
    if (i < 0 || i >= childCount()) return nullptr;
    return children_[static_cast<size_t>(i)].get();
}

// A linear search of the owning list; 0 also stands for a parentless node without a scene, so it
// does not prove the node is in a list.
int Node::siblingIndex() const {
    if (!parent_) {
        if (!scene_) return 0;
        auto& roots = scene_->roots();
        for (size_t i = 0; i < roots.size(); ++i)
            if (roots[i].get() == this) return static_cast<int>(i);
        return 0;
    }
    for (size_t i = 0; i < parent_->children_.size(); ++i)
        if (parent_->children_[i].get() == this) return static_cast<int>(i);
    return 0;
}

Node* Node::Find(const std::string& path) const {
    const Node* cur = this;
    size_t start = 0;
    // Empty parts are skipped, so "/a//b" equals "a/b" and an empty path yields this node. The
    // first child with a matching name is taken without backtracking: with two children called
    // "a", "a/b" looks only in the first.
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (!part.empty()) {
            const Node* next = nullptr;
            for (auto& c : cur->children_)
                if (c->name() == part) {
                    next = c.get();
                    break;
                }
            if (!next) return nullptr;
            cur = next;
        }
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return const_cast<Node*>(cur);
}

std::string Node::Path() const {
    std::string p = name_;
    for (const Node* n = parent_; n; n = n->parent_) p = n->name_ + "/" + p;
    return p;
}

bool Node::IsChildOf(const Node* ancestor) const {
    // The search starts at this node, so a node counts as its own child; SetParent relies on that
    // to refuse itself as parent.
    for (const Node* n = this; n; n = n->parent_)
        if (n == ancestor) return true;
    return false;
}

void Node::Walk(const std::function<void(Node&)>& fn, bool includeInactive) {
    if (!includeInactive && !activeInHierarchy_) return;
    fn(*this);
    // Indexing with a fresh size check lets fn append children during the walk, which would
    // invalidate a range-for's iterators.
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->Walk(fn, includeInactive);
}

bool Node::WalkUntil(const std::function<bool(Node&)>& fn) {
    if (fn(*this)) return true;
    // Iterators are held across the calls, so fn must not add or remove children here.
    for (auto& c : children_)
        if (c->WalkUntil(fn)) return true;
    return false;
}

void Node::SetSceneRecursive(Scene* s) {
    scene_ = s;
    for (auto& c : children_) c->SetSceneRecursive(s);
}

Script* Node::GetScriptByType(const std::string& typeName) const {
    for (auto& s : scripts_)
        if (s->IsA(typeName)) return s.get();
    return nullptr;
}

Script* Node::AttachScript(std::unique_ptr<Script> s) {
    Script* raw = s.get();
    // Set before the engine is told, so the script can already reach its node inside
    // OnScriptAttached.
    raw->node_ = this;
    scripts_.push_back(std::move(s));
    if (Live(*this)) Engine::Current().OnScriptAttached(*raw);
    return raw;
}

Node* Node::AddChild(std::unique_ptr<Node> child) {
    Node* raw = child.get();
    raw->parent_ = this;
    ++g_hierarchyStamp;
    children_.push_back(std::move(child));
    raw->transform.MarkDirty();
    // The whole subtree takes this node's scene before the engine calls below, which run only for
    // a live tree.
    if (scene_ != raw->scene_) raw->SetSceneRecursive(scene_);
    if (Live(*this)) {
        Engine::Current().AdoptScripts(*raw);
        Engine::Current().OnNodeMoved(*raw, nullptr);
        // The child starts only if this node is active in the hierarchy and the child's own flag
        // is on.
        if (activeInHierarchy_ && raw->activeSelf_) Engine::Current().OnActivated(*raw);
    }
    return raw;
}

Node* Node::CreateChild(const std::string& name) { return AddChild(std::make_unique<Node>(name)); }

void Node::SetParent(Node* newParent, bool worldPositionStays) {
    // A null parent for a node that is already a scene root does not return here; it goes on
    // through TakeRoot and AddRoot.
    if (newParent == parent_ && (newParent || !scene_)) return;
    if (newParent && newParent->IsChildOf(this)) return;  // would make a cycle
    // The world pose and active state are read before detaching, as they depend on the old chain
    // of parents.
    Vec3 pos = transform.position();
    Quat rot = transform.rotation();
    Vec3 scale = transform.lossyScale();
    bool wasActive = activeInHierarchy_;
    Node* oldParent = parent_;

    std::unique_ptr<Node> self;
    if (parent_) {
        auto& sib = parent_->children_;
        auto it = std::find_if(sib.begin(), sib.end(), [&](auto& c) { return c.get() == this; });
        // self keeps the node alive between leaving the old list and joining the new one.
        self = std::move(*it);
        sib.erase(it);
    } else if (scene_) {
        self = scene_->TakeRoot(this);
    }
    if (!self) return;  // a template root has no owner to move it from here
    ++g_hierarchyStamp;
    Scene* targetScene = newParent ? newParent->scene_ : scene_;
    if (newParent) {
        parent_ = newParent;
        newParent->children_.push_back(std::move(self));
        if (scene_ != targetScene) SetSceneRecursive(targetScene);
    } else {
        targetScene->AddRoot(std::move(self));
    }
    transform.MarkDirty();
    if (worldPositionStays) {
        transform.SetPosition(pos);
        transform.SetRotation(rot);
        Vec3 ps = newParent ? newParent->transform.lossyScale() : Vec3(1);
        // Local scale is the old world scale divided by the new parent's: 6 under a parent of 2
        // becomes 3. Where the parent's scale is 0, the world value is used as it is.
        auto safe = [](float a, float b) { return b == 0 ? a : a / b; };
        transform.SetLocalScale({safe(scale.x, ps.x), safe(scale.y, ps.y), safe(scale.z, ps.z)});
    }
    if (!Live(*this)) return;
    Engine::Current().OnNodeMoved(*this, oldParent);
    // Activity is worked out afresh under the new parent, so moving a running node below an
    // inactive one deactivates it.
    bool now = activeSelf_ && (parent_ ? parent_->activeInHierarchy_ : true);
    if (now && !wasActive) Engine::Current().OnActivated(*this);
    if (!now && wasActive) Engine::Current().OnDeactivated(*this);
}

void Node::SetSiblingIndex(int index) {
    // Without a parent the list comes from scene_, so such a node must be in a scene.
    auto& list = parent_ ? parent_->children_ : const_cast<std::vector<std::unique_ptr<Node>>&>(scene_->roots());
    auto it = std::find_if(list.begin(), list.end(), [&](auto& c) { return c.get() == this; });
    if (it == list.end()) return;
    auto self = std::move(*it);
    list.erase(it);
    // Clamped after the removal, so index is the final position: moving A to 1 in A, B, C gives B,
    // A, C, and a large index means last.
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, std::move(self));
    // The old parent passed is the current one, since only the order changed; ancestors stay the
    // same, so the hierarchy stamp is left alone.
    if (Live(*this)) Engine::Current().OnNodeMoved(*this, parent_);
}

}  // namespace engine
