#pragma once
// A component on a node: designer fields, an enabled flag and life-cycle hooks.
// Engine components (camera, animator, colliders, widgets) are scripts too.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace engine {

class Node;
class Transform;
struct TypeInfo;

class Script : public Object {
public:
    ~Script() override;

    Node& node() const { return *node_; }
    Transform& transform() const;
    // The node's name; scripts share their node's name.
    const std::string& nodeName() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    // Enabled and on a node that is active in the hierarchy.
    bool isActiveAndEnabled() const;

    virtual const TypeInfo& Type() const = 0;
    const std::string& TypeName() const;
    bool IsA(const std::string& typeName) const;

    template <typename T>
    T* GetScript() const;
    template <typename T>
    std::vector<T*> GetScripts() const;

    // Life cycle, called by the engine; see Engine for the order.
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnStart() {}
    virtual void OnFixedUpdate() {}
    virtual void OnUpdate() {}
    virtual void OnLateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnAppPause(bool /*paused*/) {}
    virtual void OnAppQuit() {}
    // After a tool (the inspector) wrote the script's fields through its type description.
    virtual void OnFieldsEdited() {}

    bool created() const { return created_; }
    bool started() const { return started_; }
    bool pendingDestroy() const { return pendingDestroy_; }
    // Where errors are reported: "Node/Path (Type)".
    std::string Describe() const;

protected:
    Script() = default;

private:
    friend class Node;
    friend class Engine;
    Node* node_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    bool enableCalled_ = false;  // OnEnable ran without a matching OnDisable
    bool pendingDestroy_ = false;
    bool inWorld_ = false;  // listed in the engine's script list
    bool inPending_ = false;  // waiting in the engine's start list
    uint8_t typeHooks_ = 0;   // per-frame hooks the type overrides (TypeInfo::hooks)
    uint8_t hookMask_ = 0;    // per-frame hook lists the script is on now
    size_t worldIndex_ = 0;
    size_t pendingSlot_ = 0;
    uint64_t seq_ = 0;  // creation order, never reused: the order within every hook list
    uint64_t eligibleFrame_ = 0;  // OnStart may run from the frame after this one
};

}  // namespace engine
