/*
 * Nodes are gathered either from everything the engine has loaded or from given trees, into a list
 * that keeps duplicates and a map that keeps one node per name. Lookups by part of a name, root or
 * ancestor scan the list in order, while a plain single-name lookup uses the map. The slot fillers
 * build on these lookups and write the result into the caller's reference, so one of the two
 * gathering methods has to run first.
 */
#include "game/core/CollectorScript.h"

#include "engine/content/ScriptType.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/RectTransform.h"

ENGINE_REGISTER_SCRIPT(CollectorScript)

void CollectorScript::Initialize() {
    // Both collections are built aside and moved in when complete, replacing the previous snapshot
    // as a whole.
    std::vector<engine::Ref<engine::Node>> all;
    engine::Engine::Current().ForEachLoadedNode([&](engine::Node& n) {
        if (n.hideFlags == engine::HideNone) all.emplace_back(&n);
    });
    m_allNodes = std::move(all);

    decltype(m_allNodesDictionary) map;
    map.reserve(m_allNodes.size());
    for (auto& r : m_allNodes) {
        engine::Node* n = r.get();
        // Template nodes belong to no scene: never in the map.
        if (!n->scene() || n->scene()->name().empty()) continue;
        map.try_emplace(n->name(), r);  // the first node of a name wins
    }
    m_allNodesDictionary = std::move(map);
    DLOG("CollectorScript is Initialized");
    SetEnabled(true);
}

// Null roots are skipped. When trees share a name, the map keeps the node met first, so the order
// of the roots matters.
void CollectorScript::InitializeFromTrees(const std::vector<engine::Node*>& roots) {
    m_allNodes.clear();
    m_allNodesDictionary.clear();
    for (engine::Node* root : roots)
        if (root)
            root->Walk(
                [&](engine::Node& n) {
                    if (n.hideFlags != engine::HideNone) return;
                    m_allNodes.emplace_back(&n);
                    m_allNodesDictionary.try_emplace(n.name(), engine::Ref<engine::Node>(&n));
                },
                true);
}

std::vector<engine::Node*> CollectorScript::GetSceneNodes(std::string_view name) const {
    std::vector<engine::Node*> out;
    for (auto& r : m_allNodes)
        if (engine::Node* n = r.get())
            if (n->name() == name) out.push_back(n);
    return out;
}

// An empty part is found in every name, so it returns all live nodes.
std::vector<engine::Node*> CollectorScript::GetSceneNodesNameContain(std::string_view part) const {
    std::vector<engine::Node*> out;
    for (auto& r : m_allNodes)
        if (engine::Node* n = r.get())
            if (n->name().find(part) != std::string::npos) out.push_back(n);
    return out;
}

// The first match in list order wins, and template nodes can match here, unlike in the map lookup.
// A root node never matches because it has no parent.
engine::Node* CollectorScript::GetSceneNode(std::string_view name, std::string_view rootName, std::string_view parentName) const {
    for (auto& r : m_allNodes)
        if (engine::Node* n = r.get())
            if (n->name() == name && n->root()->name() == rootName && n->parent() && n->parent()->name() == parentName) return n;
    DLOG(kNotFound);
    return nullptr;
}

std::vector<engine::Node*> CollectorScript::FindAllWhereAnyParentIs(std::string_view part, std::string_view parentPart) const {
    std::vector<engine::Node*> found = GetSceneNodesNameContain(part);
    // With no parent filter the matches are returned as they are, including nodes that have no
    // parent.
    if (parentPart.empty()) return found;
    std::vector<engine::Node*> out;
    // The climb starts at the parent, so a node's own name does not satisfy the filter. The break
    // keeps a node with several matching ancestors from being listed twice.
    for (engine::Node* n : found)
        for (const engine::Node* p = n->parent(); p; p = p->parent())
            if (p->name().find(parentPart) != std::string::npos) {
                out.push_back(n);
                break;
            }
    return out;
}

// Overload resolution prefers this and the two overloads below to the template for their slot
// types. They leave a live slot alone without a log line; an unknown name writes an empty
// reference and logs.
void CollectorScript::InitProperty(engine::Ref<engine::Node>& slot, std::string_view name) {
    if (slot) return;
    Write(slot, GetSceneNode(name));
}

void CollectorScript::InitProperty(engine::Ref<engine::RectTransform>& slot, std::string_view name) {
    if (slot) return;
    Write(slot, GetSceneNode<engine::RectTransform>(name));
}

void CollectorScript::InitProperty(engine::Ref<engine::Rigidbody>& slot, std::string_view name) {
    if (slot) return;
    Write(slot, GetSceneNode<engine::Rigidbody>(name));
}

// The ancestor's name must match in full, not in part. If no candidate has such an ancestor the
// slot is not written at all.
void CollectorScript::InitPropertyWhereAnyParentIs(engine::Ref<engine::Node>& slot, std::string_view name, std::string_view parentName) {
    if (slot) return;
    for (engine::Node* n : GetSceneNodes(name))
        if (HasAncestorNamed(*n, parentName)) {
            Write(slot, n);
            return;
        }
}
