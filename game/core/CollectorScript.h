#pragma once
// Registry of every loaded node by name, gathered once at start-up (active and inactive nodes,
// and nodes of loaded templates), for binding panels by node name.
//
// After Initialize: no node with a hide flag is held; the list keeps every node in the engine's
// enumeration order (several of one name, template nodes too); the map binds each name to the
// first node of that name that lies in a named scene, so template nodes are never in it. Both
// are snapshots until the next Initialize. Destroyed nodes cannot be handed out: lookups skip
// them (a dead entry reads as none).
//
// Slots are the caller's reference fields, passed by reference. A transform slot is a
// Ref<engine::Node> (a node's transform lives in the node).
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/content/ScriptType.h"
#include "engine/core/Node.h"
#include "game/core/DLog.h"
#include "game/core/Singleton.h"

namespace engine {
class RectTransform;
class Rigidbody;
}  // namespace engine

class CollectorScript : public Singleton<CollectorScript, SingletonDuplicate::Keep, SingletonInit::EveryCreate> {
    ENGINE_SCRIPT(CollectorScript)
    DLOG_SWITCH(CollectorScript)
public:
    static constexpr const char* kNotFound = "Probably you must Re-initialize Collector through context menu";
    static constexpr const char* kAlreadySet = "Already initialized property didnt inited";

    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };

    std::vector<engine::Ref<engine::Node>> m_allNodes;
    std::unordered_map<std::string, engine::Ref<engine::Node>, KeyHash, std::equal_to<>> m_allNodesDictionary;

    void Initialize();
    void Reinitialize() { Initialize(); }
    // The same gathering over given trees only, every node of them in the map: a file opened for
    // authoring is in no running scene, and its nodes are the scene being edited.
    void InitializeFromTrees(const std::vector<engine::Node*>& roots);

    // ---- lookups ----
    std::vector<engine::Node*> GetSceneNodes(std::string_view name) const;
    std::vector<engine::Node*> GetSceneNodesNameContain(std::string_view part) const;
    // One hash lookup.
    engine::Node* GetSceneNode(std::string_view name) const {
        auto it = m_allNodesDictionary.find(name);
        if (it == m_allNodesDictionary.end()) {
            DLOG(kNotFound);
            return nullptr;
        }
        return it->second.get();
    }
    engine::Node* GetSceneNode(std::string_view name, std::string_view rootName, std::string_view parentName) const;
    std::vector<engine::Node*> FindAllWhereAnyParentIs(std::string_view part, std::string_view parentPart) const;

    template <typename T>
    std::vector<T*> GetSceneNodes(std::string_view name) const {
        std::vector<T*> out;
        for (engine::Node* n : GetSceneNodes(name))
            if (T* c = Component<T>(*n)) out.push_back(c);
        return out;
    }
    template <typename T>
    std::vector<T*> GetSceneNodes() const {
        std::vector<T*> out;
        for (auto& r : m_allNodes)
            if (engine::Node* n = r.get())
                if (T* c = Component<T>(*n)) out.push_back(c);
        return out;
    }
    // Prunes destroyed nodes from the list first.
    template <typename T>
    T* GetSceneNode() {
        std::erase_if(m_allNodes, [](const engine::Ref<engine::Node>& r) { return !r; });
        for (auto& r : m_allNodes)
            if (T* c = Component<T>(*r)) return c;
        return nullptr;
    }
    template <typename T>
    T* GetSceneNode(std::string_view name) const {
        auto it = m_allNodesDictionary.find(name);
        if (it == m_allNodesDictionary.end()) {
            DLOG(kNotFound);
            return nullptr;
        }
        engine::Node* n = it->second.get();
        return n ? Component<T>(*n) : nullptr;
    }

    // ---- filling slots: only an empty slot, or one whose object is gone, is filled ----
    void InitProperty(engine::Ref<engine::Node>& slot, std::string_view name);
    void InitProperty(engine::Ref<engine::RectTransform>& slot, std::string_view name);
    void InitProperty(engine::Ref<engine::Rigidbody>& slot, std::string_view name);
    template <typename T>
    void InitProperty(engine::Ref<T>& slot, std::string_view name) {
        if (slot) {
            DLOG(kAlreadySet);
            return;
        }
        Write(slot, GetSceneNode<T>(name));
    }
    // Only a slot never assigned is filled (one whose object is gone is left as is).
    template <typename T>
    void InitPropertyWhereRootIs(engine::Ref<T>& slot, std::string_view name, std::string_view rootName) {
        if (slot.assigned()) return;
        for (engine::Node* n : GetSceneNodes(name))
            if (n->root()->name() == rootName) {
                Write(slot, Component<T>(*n));
                return;
            }
    }
    template <typename T>
    void InitPropertyWhereRootParentIs(engine::Ref<T>& slot, std::string_view name, std::string_view rootName,
                                       std::string_view parentName) {
        if (slot.assigned()) return;
        for (engine::Node* n : GetSceneNodes(name))
            if (n->root()->name() == rootName && n->parent() && n->parent()->name() == parentName) {
                Write(slot, Component<T>(*n));
                return;
            }
    }
    void InitPropertyWhereAnyParentIs(engine::Ref<engine::Node>& slot, std::string_view name, std::string_view parentName);
    // The first candidate with such an ancestor decides, even when it lacks the component.
    // Proceeds when the slot was never assigned (a node slot always proceeds).
    template <typename T>
    void InitPropertyWhereAnyParentIs(engine::Ref<T>& slot, std::string_view name, std::string_view parentName) {
        if constexpr (!std::is_same_v<T, engine::Node>)
            if (slot.assigned()) return;
        for (engine::Node* n : GetSceneNodes(name))
            if (HasAncestorNamed(*n, parentName)) {
                Write(slot, Component<T>(*n));
                return;
            }
    }

    static void Describe(engine::TypeBuilder<CollectorScript>& t) { t.Op("Reinitialize", &CollectorScript::Reinitialize); }

private:
    template <typename T>
    static T* Component(engine::Node& n) {
        if constexpr (std::is_same_v<T, engine::Node>) return &n;
        else return n.GetScript<T>();
    }
    template <typename T>
    void Write(engine::Ref<T>& slot, T* value) {
        slot = engine::Ref<T>(value);
        if (!value) DLOG(kNotFound);
    }
    static bool HasAncestorNamed(const engine::Node& n, std::string_view name) {
        for (const engine::Node* p = n.parent(); p; p = p->parent())
            if (p->name() == name) return true;
        return false;
    }
};
