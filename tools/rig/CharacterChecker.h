#pragma once
// Compares and copies bone lists and bone poses between models (editor commands).
#include <string>
#include <vector>

#include "engine/core/TypeInfo.h"
#include "engine/core/Script.h"
#include "engine/render/SkinnedMeshRenderer.h"

class CharacterChecker : public engine::Script {
    ENGINE_SCRIPT(CharacterChecker)
public:
    std::vector<engine::Ref<engine::Node>> from;
    std::vector<engine::Ref<engine::Node>> to;
    engine::Ref<engine::Node> root;
    std::vector<engine::Ref<engine::Node>> transforms;
    std::vector<std::string> matches;
    std::vector<std::string> differences;

    void CopyFromTo();
    void GetAllBoneNamesFromSMR();
    void SetAllBonesFromCurrentTransformsList();
    void GetDifferences();
    void RefillTransformsListByMatchesInTransform();

    static void Describe(engine::TypeBuilder<CharacterChecker>& t);

private:
    // The node's skinned mesh renderer, else the first below it; logs "You didn't have smr".
    engine::SkinnedMeshRenderer* Smr();
};
