#pragma once
// Lets a skinned mesh made for one skeleton be worn by another character: an editor command
// matches the mesh's bones to the donor character's bones by their paths below the two root
// bones and stores the matched bones with the scene; when the game runs, the script hands them
// to the mesh as it is created.
//
//   tapstory --edit scenes/rig.json --run 'Rig/Donor/Hat:SkinnedMeshAddon.Editor_InitWithoutRootBoneChange' --save
#include <string>
#include <vector>

#include "engine/core/TypeInfo.h"
#include "engine/core/Script.h"
#include "engine/render/SkinnedMeshRenderer.h"

class SkinnedMeshAddon : public engine::Script {
    ENGINE_SCRIPT(SkinnedMeshAddon)
public:
    bool isAttachOnAwake = true;
    engine::Ref<engine::SkinnedMeshRenderer> currentMeshRenderer;  // none: the one on this node
    engine::Ref<engine::SkinnedMeshRenderer> donorMeshRenderer;    // a mesh already on the target skeleton
    engine::Ref<engine::Node> customDonorBoneRoot;                 // the donor skeleton's root, when not the donor's root bone
    std::vector<engine::Ref<engine::Node>> currentBones;           // one per bone of the current mesh
    std::vector<engine::Ref<engine::Node>> donorBones;
    std::vector<std::string> donorNames;
    std::vector<std::string> currentNames;
    bool isChangeMade = false;

    void AttachMesh();
    void Editor_InitWithoutRootBoneChange();
    void Editor_InitWithSelfBones();
    void SetCustomBoneWithSameName();
    void RB1();
    void RB2();
    void RB3();

    // Depth first from `root` ("root"; below it the parent's path + "/" + name).
    static void GetAllTransforms(engine::Node& tr, engine::Node& root, std::vector<engine::Node*>& nodes, std::vector<std::string>& paths,
                                 const std::string& path = "");
    static std::vector<std::string> GetBoneNames(const engine::SkinnedMeshRenderer& mesh, engine::Node* customRoot, bool isGetAll);

    void OnCreate() override;
    static void Describe(engine::TypeBuilder<SkinnedMeshAddon>& t);

private:
    engine::SkinnedMeshRenderer* CurrentMesh();
    void Match(bool allDonorTransforms);
};
