/*
 * Takes ownership of root nodes and gives it back, setting a root's parent and scene pointers on
 * the way in.
 */
#include "engine/core/Scene.h"

#include <algorithm>

namespace engine {

Scene::~Scene() = default;

Node* Scene::AddRoot(std::unique_ptr<Node> n) {
    Node* raw = n.get();
    raw->parent_ = nullptr;
    raw->SetSceneRecursive(this);
    roots_.push_back(std::move(n));
    return raw;
}

// Null when n is not a root here; the node handed back keeps its scene pointer.
std::unique_ptr<Node> Scene::TakeRoot(Node* n) {
    auto it = std::find_if(roots_.begin(), roots_.end(), [&](auto& r) { return r.get() == n; });
    if (it == roots_.end()) return nullptr;
    auto out = std::move(*it);
    roots_.erase(it);
    return out;
}

}  // namespace engine
