/*
 * Applies one small action to a whole subtree of nodes, on command. Every command goes through
 * ForEach, which supplies the nodes: the enable and disable commands switch the renderer found on
 * each one, while the removing commands share one template that picks a script by its C++ type.
 * Nothing is remembered between runs, so the commands do not depend on each other's order.
 */
#include "tools/rig/QRemover.h"

#include "engine/content/ScriptType.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "tools/rig/QBone.h"

ENGINE_REGISTER_SCRIPT(QRemover)

void QRemover::Describe(engine::TypeBuilder<QRemover>& t) {
    t.Field("isForCurrentTransformToo", &QRemover::isForCurrentTransformToo);
    t.Command("EnableSMRs", &QRemover::EnableSMRs);
    t.Command("EnableMRs", &QRemover::EnableMRs);
    t.Command("DisableSMRs", &QRemover::DisableSMRs);
    t.Command("DisableMRs", &QRemover::DisableMRs);
    t.Command("RemovePS", &QRemover::RemovePS);
    t.Command("RemoveQBones", &QRemover::RemoveQBones);
    t.Command("RemoveColliders", &QRemover::RemoveColliders);
    t.Command("RemoveMeshFilters", &QRemover::RemoveMeshFilters);
    t.Command("RemoveMeshRenderers", &QRemover::RemoveMeshRenderers);
    t.Command("RemoveSkinnedMeshRenderers", &QRemover::RemoveSkinnedMeshRenderers);
}

void QRemover::ForEach(const std::function<void(engine::Node&)>& action) {
    std::function<void(engine::Node&)> below = [&](engine::Node& n) {
        // A copy of the child list: an action may not change it, but a removal must not
        // invalidate the walk either way.
        std::vector<engine::Node*> children;
        for (auto& c : n.children()) children.push_back(c.get());
        for (engine::Node* c : children) {
            // The action runs before this node's own children are listed. The list holds raw
            // pointers and the node is used again on the next line, so an action may remove
            // scripts but must not destroy the node.
            action(*c);
            below(*c);
        }
    };
    if (isForCurrentTransformToo) action(node());
    below(node());
}

template <typename T>
void QRemover::Remove(const char* logLine) {
    ForEach([](engine::Node& n) {
        // In play a removed script stays on its node until the frame ends, so pendingDestroy
        // passes over it; a second run in the same frame takes the next match, if there is one.
        // The cast also accepts types derived from T.
        for (auto& s : n.scripts())
            if (!s->pendingDestroy() && dynamic_cast<T*>(s.get())) {
                if (engine::Engine::IsEditMode()) engine::Engine::Current().DestroyImmediate(s.get());
                else engine::Engine::Current().Destroy(s.get());
                // Leaving here also keeps the loop off a list that DestroyImmediate may just have
                // changed.
                break;  // at most one of its kind per node
            }
    });
    if (logLine) engine::Log::Info(logLine);
}

void QRemover::EnableSMRs() {
    ForEach([](engine::Node& n) {
        if (auto* r = n.GetScript<engine::SkinnedMeshRenderer>()) r->SetEnabled(true);
    });
    engine::Log::Info("EnableSMRs");
}
void QRemover::EnableMRs() {
    ForEach([](engine::Node& n) {
        if (auto* r = n.GetScript<engine::MeshRenderer>()) r->SetEnabled(true);
    });
    engine::Log::Info("EnableMRs");
}
void QRemover::DisableSMRs() {
    ForEach([](engine::Node& n) {
        if (auto* r = n.GetScript<engine::SkinnedMeshRenderer>()) r->SetEnabled(false);
    });
    engine::Log::Info("DisableSMRs");
}
void QRemover::DisableMRs() {
    ForEach([](engine::Node& n) {
        if (auto* r = n.GetScript<engine::MeshRenderer>()) r->SetEnabled(false);
    });
    engine::Log::Info("DisableMRs");
}
void QRemover::RemovePS() { Remove<engine::ParticleSystem>("RemovePS"); }
// The null log line makes this removal silent.
void QRemover::RemoveQBones() { Remove<QBone>(nullptr); }
void QRemover::RemoveColliders() { Remove<engine::Collider>("RemoveColliders"); }
void QRemover::RemoveMeshFilters() { Remove<engine::MeshFilter>("RemoveMeshFilters"); }
void QRemover::RemoveMeshRenderers() { Remove<engine::MeshRenderer>("RemoveMeshRenderers"); }
void QRemover::RemoveSkinnedMeshRenderers() { Remove<engine::SkinnedMeshRenderer>("RemoveSkinnedMeshRenderers"); }
