/*
 * Works in two phases that meet in currentBones. In edit mode Match gives the nodes of both
 * skeletons path names, looks up each of the mesh's names among the donor's and stores the nodes
 * it finds; in play AttachMesh puts that stored list on the renderer, with no matching of its own.
 * The RB commands change only the mesh's root bone. Match refuses to run once both meshes share a
 * root bone, so it has to come before RB1 or RB2.
 */
#include "tools/rig/SkinnedMeshAddon.h"

#include "engine/content/ScriptType.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"

ENGINE_REGISTER_SCRIPT(SkinnedMeshAddon)

void SkinnedMeshAddon::Describe(engine::TypeBuilder<SkinnedMeshAddon>& t) {
    t.Field("isAttachOnAwake", &SkinnedMeshAddon::isAttachOnAwake)
        .Field("currentMeshRenderer", &SkinnedMeshAddon::currentMeshRenderer)
        .Field("donorMeshRenderer", &SkinnedMeshAddon::donorMeshRenderer)
        .Field("customDonorBoneRoot", &SkinnedMeshAddon::customDonorBoneRoot)
        .Field("currentBones", &SkinnedMeshAddon::currentBones)
        .Field("donorBones", &SkinnedMeshAddon::donorBones)
        .Field("donorNames", &SkinnedMeshAddon::donorNames)
        .Field("currentNames", &SkinnedMeshAddon::currentNames)
        .Field("isChangeMade", &SkinnedMeshAddon::isChangeMade);
    t.Op("AttachMesh", &SkinnedMeshAddon::AttachMesh);
    t.Command("AttachMesh", &SkinnedMeshAddon::AttachMesh);
    t.Command("Editor_InitWithoutRootBoneChange", &SkinnedMeshAddon::Editor_InitWithoutRootBoneChange);
    t.Command("Editor_InitWithSelfBones", &SkinnedMeshAddon::Editor_InitWithSelfBones);
    t.Command("SetCustomBoneWithSameName", &SkinnedMeshAddon::SetCustomBoneWithSameName);
    t.Command("RB1", &SkinnedMeshAddon::RB1);
    t.Command("RB2", &SkinnedMeshAddon::RB2);
    t.Command("RB3", &SkinnedMeshAddon::RB3);
}

void SkinnedMeshAddon::OnCreate() {
    // Filled in before AttachMesh, which reads the field directly and does not search the node
    // itself.
    if (!currentMeshRenderer) currentMeshRenderer = engine::Ref<engine::SkinnedMeshRenderer>(GetScript<engine::SkinnedMeshRenderer>());
    if (isAttachOnAwake) AttachMesh();
}

// Stores the renderer it finds in the field, so running an authoring command also fills an empty
// reference. Returns null, after logging, when the node has none.
engine::SkinnedMeshRenderer* SkinnedMeshAddon::CurrentMesh() {
    if (!currentMeshRenderer) currentMeshRenderer = engine::Ref<engine::SkinnedMeshRenderer>(GetScript<engine::SkinnedMeshRenderer>());
    if (!currentMeshRenderer) engine::Log::Error("No SkinnedMeshRenderer found on object " + node().name());
    return currentMeshRenderer.get();
}

void SkinnedMeshAddon::AttachMesh() {
    // Outside play the mesh keeps its own bone list, which Match still needs to read.
    if (!engine::Engine::IsPlaying()) return;
    engine::SkinnedMeshRenderer* mesh = currentMeshRenderer.get();
    if (!mesh) {
        engine::Log::Error("You didnt initialized addon on smr " + node().name());
        return;
    }
    mesh->bones = currentBones;
}

// Appends each node and its path in the same step, so one index serves both lists; neither is
// cleared first. With Hips as root, then Spine, then Chest, the paths are "root", "root/Spine" and
// "root/Spine/Chest". The root's own name is left out, so skeletons whose roots are named
// differently can still match.
void SkinnedMeshAddon::GetAllTransforms(engine::Node& tr, engine::Node& root, std::vector<engine::Node*>& nodes, std::vector<std::string>& paths,
                                        const std::string& path) {
    const std::string here = &tr == &root ? std::string("root") : path + "/" + tr.name();
    nodes.push_back(&tr);
    paths.push_back(here);
    for (auto& c : tr.children()) GetAllTransforms(*c, root, nodes, paths, here);
}

std::vector<std::string> SkinnedMeshAddon::GetBoneNames(const engine::SkinnedMeshRenderer& mesh, engine::Node* customRoot, bool isGetAll) {
    engine::Node* root = customRoot ? customRoot : mesh.rootBone.get();
    std::vector<engine::Node*> nodes;
    std::vector<std::string> paths;
    if (root) GetAllTransforms(*root, *root, nodes, paths);
    // Every path below the root, whether or not the mesh uses that node as a bone; without a root
    // the list is empty.
    if (isGetAll) return paths;
    std::vector<std::string> out;
    for (auto& bone : mesh.bones)
        for (size_t i = 0; i < nodes.size(); ++i)
            if (nodes[i] == bone.get()) {
                out.push_back(paths[i]);
                break;
            }
    return out;
}

void SkinnedMeshAddon::Match(bool allDonorTransforms) {
    if (!engine::Engine::IsEditMode()) return;
    engine::SkinnedMeshRenderer* current = CurrentMesh();
    if (!current) return;
    engine::SkinnedMeshRenderer* donor = donorMeshRenderer.get();
    if (!donor) {
        engine::Log::Error("No donor SkinnedMeshRenderer set on object " + node().name());
        return;
    }
    engine::Node* currentRoot = current->rootBone.get();
    // With a shared root there is nothing to pair. Like the returns above, this one leaves the
    // lists of an earlier run untouched.
    if (!currentRoot || currentRoot == donor->rootBone.get() || currentRoot == customDonorBoneRoot.get()) return;

    donorNames = GetBoneNames(*donor, customDonorBoneRoot.get(), allDonorTransforms);
    currentNames = GetBoneNames(*current, nullptr, false);
    donorBones.clear();
    if (allDonorTransforms) {
        // The same root and the same walk as in GetBoneNames, so donorBones[j] is the node whose
        // path is donorNames[j].
        engine::Node* root = customDonorBoneRoot ? customDonorBoneRoot.get() : donor->rootBone.get();
        std::vector<engine::Node*> nodes;
        std::vector<std::string> paths;
        if (root) GetAllTransforms(*root, *root, nodes, paths);
        for (engine::Node* n : nodes) donorBones.emplace_back(n);
    } else {
        donorBones = donor->bones;
    }
    // Starts with one empty reference per bone of the mesh, because skin weights refer to bones by
    // index: a bone without a match must leave a gap rather than shift the ones after it.
    currentBones.assign(current->bones.size(), engine::Ref<engine::Node>());
    for (size_t i = 0; i < currentNames.size() && i < currentBones.size(); ++i)
        for (size_t j = 0; j < donorNames.size(); ++j)
            if (donorNames[j] == currentNames[i]) {
                if (j < donorBones.size()) currentBones[i] = donorBones[j];
                // The first equal path wins, so among donor siblings of the same name the earlier
                // one is taken.
                break;
            }
    // True only when there is at least one bone and each has a partner: two matches out of three
    // give false, and so does a mesh without bones.
    isChangeMade = !currentBones.empty();
    for (auto& b : currentBones) isChangeMade &= static_cast<bool>(b);
}

void SkinnedMeshAddon::Editor_InitWithoutRootBoneChange() { Match(false); }
void SkinnedMeshAddon::Editor_InitWithSelfBones() { Match(true); }

// Looks for the donor bone named like this mesh's root bone, so that both sets of paths can start
// from corresponding nodes. The first hit is taken; without one the field keeps its value.
void SkinnedMeshAddon::SetCustomBoneWithSameName() {
    engine::SkinnedMeshRenderer* current = CurrentMesh();
    engine::SkinnedMeshRenderer* donor = donorMeshRenderer.get();
    if (!current || !donor || !current->rootBone) return;
    for (auto& b : donor->bones)
        if (b && b->name() == current->rootBone->name()) {
            customDonorBoneRoot = b;
            return;
        }
}

// Takes over the donor's root bone whatever its name. The stored bones stay as they are, but the
// flag is cleared.
void SkinnedMeshAddon::RB1() {
    engine::SkinnedMeshRenderer* current = CurrentMesh();
    engine::SkinnedMeshRenderer* donor = donorMeshRenderer.get();
    if (!current || !donor || current->rootBone.get() == donor->rootBone.get()) return;
    current->rootBone = donor->rootBone;
    isChangeMade = false;
}

void SkinnedMeshAddon::RB2() {
    engine::SkinnedMeshRenderer* current = CurrentMesh();
    engine::SkinnedMeshRenderer* donor = donorMeshRenderer.get();
    if (!current || !donor || current->rootBone.get() == donor->rootBone.get()) return;
    // Unlike RB1, this goes ahead only when both root bones exist and have the same name.
    if (!current->rootBone || !donor->rootBone || current->rootBone->name() != donor->rootBone->name()) return;
    current->rootBone = donor->rootBone;
    isChangeMade = false;
}

void SkinnedMeshAddon::RB3() {
    engine::SkinnedMeshRenderer* current = CurrentMesh();
    engine::SkinnedMeshRenderer* donor = donorMeshRenderer.get();
    if (!current || !donor || current->rootBone.get() == donor->rootBone.get() || !current->rootBone) return;
    if (donor->rootBone && current->rootBone->name() == donor->rootBone->name()) {
        current->rootBone = donor->rootBone;
        return;
    }
    // The root names differ, so any donor bone may serve: a mesh rooted at Spine on a donor rooted
    // at Hips gets the donor's Spine. If no name fits, the root bone stays unchanged.
    for (auto& b : donor->bones)
        if (b && b->name() == current->rootBone->name()) {
            current->rootBone = b;
            isChangeMade = false;
            return;
        }
}
