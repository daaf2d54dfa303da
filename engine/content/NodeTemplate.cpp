/*
 * Links each template to its root node through one static map, by which OfRoot recognises a
 * template's root, and through the current engine when there is one. SetRoot and the destructor
 * keep both in step with root_.
 */
#include "engine/content/NodeTemplate.h"

#include "engine/core/Engine.h"

#include <unordered_map>

namespace engine {
namespace {
std::unordered_map<const Node*, NodeTemplate*>& Roots() {
    static std::unordered_map<const Node*, NodeTemplate*> r;
    return r;
}
}  // namespace

NodeTemplate* NodeTemplate::OfRoot(const Node* root) {
    auto it = Roots().find(root);
    return it == Roots().end() ? nullptr : it->second;
}

NodeTemplate::~NodeTemplate() {
    if (root_) Roots().erase(root_.get());
    if (root_ && Engine::HasCurrent()) Engine::Current().UnregisterTemplate(*root_);
}

void NodeTemplate::SetRoot(std::unique_ptr<Node> r) {
    // Both entries of the old root go before the move below destroys it.
    if (root_ && Engine::HasCurrent()) Engine::Current().UnregisterTemplate(*root_);
    if (root_) Roots().erase(root_.get());
    root_ = std::move(r);
    if (root_) Roots()[root_.get()] = this;
    if (root_ && Engine::HasCurrent()) Engine::Current().RegisterTemplate(*root_);
}

}  // namespace engine
