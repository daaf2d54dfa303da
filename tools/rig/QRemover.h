#pragma once
// Clean-up commands over a whole character: switch its renderers on or off, or strip one kind
// of component from every node below the script's (and from its own node with
// isForCurrentTransformToo). Removals happen at once in edit mode, at the end of the frame in play.
#include <functional>

#include "engine/core/TypeInfo.h"
#include "engine/core/Script.h"

class QRemover : public engine::Script {
    ENGINE_SCRIPT(QRemover)
public:
    bool isForCurrentTransformToo = false;

    void EnableSMRs();
    void EnableMRs();
    void DisableSMRs();
    void DisableMRs();
    void RemovePS();
    void RemoveQBones();
    void RemoveColliders();
    void RemoveMeshFilters();
    void RemoveMeshRenderers();
    void RemoveSkinnedMeshRenderers();

    static void Describe(engine::TypeBuilder<QRemover>& t);

private:
    // The node itself (when isForCurrentTransformToo), then every descendant depth first.
    void ForEach(const std::function<void(engine::Node&)>& action);
    template <typename T>
    void Remove(const char* logLine);
};
