// Instantiate: a deep copy through the scripts' field descriptions, with references
// that point into the original tree re-pointed into the copy.
#include "engine/content/NodeTemplate.h"
#include "engine/core/TypeInfo.h"
#include "engine/core/Engine.h"

namespace engine {
namespace {

std::unique_ptr<Node> CloneNodes(const Node& src, CloneMap& map, std::vector<std::pair<Script*, const Script*>>& scripts) {
    auto n = std::make_unique<Node>(src.name());
    map[&src] = n.get();
    n->SetActive(src.activeSelf());
    n->SetTag(src.tag());
    n->layer = src.layer;
    n->hideFlags = src.hideFlags;
    n->instanceOf = src.instanceOf;
    n->transform.SetLocalPose(src.transform.localPosition(), src.transform.localRotation(), src.transform.localScale());
    for (auto& s : src.scripts()) {
        if (s->pendingDestroy()) continue;
        const TypeInfo& info = s->Type();
        if (!info.factory) continue;
        std::unique_ptr<Script> copy = info.factory();
        copy->SetEnabled(s->enabled());
        Script* raw = n->AttachScript(std::move(copy));
        map[s.get()] = raw;
        scripts.emplace_back(raw, s.get());
    }
    for (auto& c : src.children()) n->AddChild(CloneNodes(*c, map, scripts));
    return n;
}

void Count(const Node& n, size_t& objects) {
    objects += 1 + n.scripts().size();
    for (auto& c : n.children()) Count(*c, objects);
}

// Room in the map for every node and script of the tree, so that it never rehashes mid-copy.
void Reserve(const Node& original, CloneMap& map) {
    size_t objects = 0;
    Count(original, objects);
    map.reserve(objects);
}

std::unique_ptr<Node> CopyTree(const Node& original) {
    CloneMap map;
    Reserve(original, map);
    std::vector<std::pair<Script*, const Script*>> scripts;
    std::unique_ptr<Node> copy = CloneNodes(original, map, scripts);
    for (auto& [dst, src] : scripts)
        for (auto& f : src->Type().fields) f.copy(*dst, *src, map);
    return copy;
}

// A copy of a template's root remembers the file, so that edits made in play can go back to it.
void NoteSource(const Node& original, Node& copy) {
    if (const NodeTemplate* t = NodeTemplate::OfRoot(&original)) copy.sourceFile = t->assetPath;
}

}  // namespace

std::unique_ptr<Node> NodeTemplate::MakeCopy() const { return root_ ? CopyTree(*root_) : nullptr; }

Node* Engine::Instantiate(const Node& original, Node* parent) {
    CloneMap map;
    Reserve(original, map);
    std::vector<std::pair<Script*, const Script*>> scripts;
    std::unique_ptr<Node> copy = CloneNodes(original, map, scripts);
    for (auto& [dst, src] : scripts)
        for (auto& f : src->Type().fields) f.copy(*dst, *src, map);
    copy->SetName(original.name() + "(Clone)");
    NoteSource(original, *copy);
    if (parent) return parent->AddChild(std::move(copy));
    return AddToScene(std::move(copy));
}

Node* Engine::Instantiate(const Node& original, Vec3 position, Quat rotation, Node* parent) {
    CloneMap map;
    Reserve(original, map);
    std::vector<std::pair<Script*, const Script*>> scripts;
    std::unique_ptr<Node> copy = CloneNodes(original, map, scripts);
    for (auto& [dst, src] : scripts)
        for (auto& f : src->Type().fields) f.copy(*dst, *src, map);
    copy->SetName(original.name() + "(Clone)");
    NoteSource(original, *copy);
    // Place before it goes live so OnCreate already sees the final pose.
    if (parent) {
        copy->transform.SetLocalPosition(Vec3(parent->transform.worldToLocal() * Vec4(position, 1)));
        copy->transform.SetLocalRotation(glm::inverse(parent->transform.rotation()) * rotation);
        return parent->AddChild(std::move(copy));
    }
    copy->transform.SetLocalPosition(position);
    copy->transform.SetLocalRotation(rotation);
    return AddToScene(std::move(copy));
}

}  // namespace engine
