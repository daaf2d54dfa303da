/*
 * Matches bones by node name to copy poses between two lists and to read, compare, remap and
 * replace the bone list of a skinned mesh. The transforms list is the shared working state:
 * GetAllBoneNamesFromSMR fills it from the mesh, RefillTransformsListByMatchesInTransform swaps
 * its nodes for namesakes under root, and SetAllBonesFromCurrentTransformsList hands it back to
 * the mesh. Run in that order, the three bind the mesh to another hierarchy.
 */
#include "tools/rig/CharacterChecker.h"

#include <fmt/format.h>

#include "engine/content/ScriptType.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"

ENGINE_REGISTER_SCRIPT(CharacterChecker)

void CharacterChecker::Describe(engine::TypeBuilder<CharacterChecker>& t) {
    t.Field("from", &CharacterChecker::from)
        .Field("to", &CharacterChecker::to)
        .Field("root", &CharacterChecker::root)
        .Field("transforms", &CharacterChecker::transforms)
        .Field("matches", &CharacterChecker::matches)
        .Field("differences", &CharacterChecker::differences);
    t.Command("CopyFromTo", &CharacterChecker::CopyFromTo);
    t.Command("GetAllBoneNamesFromSMR", &CharacterChecker::GetAllBoneNamesFromSMR);
    t.Command("SetAllBonesFromCurrentTransformsList", &CharacterChecker::SetAllBonesFromCurrentTransformsList);
    t.Command("GetDifferences", &CharacterChecker::GetDifferences);
    t.Command("RefillTransformsListByMatchesInTransform", &CharacterChecker::RefillTransformsListByMatchesInTransform);
}

engine::SkinnedMeshRenderer* CharacterChecker::Smr() {
    auto* smr = GetScript<engine::SkinnedMeshRenderer>();
    if (!smr) smr = node().GetScriptInChildren<engine::SkinnedMeshRenderer>(true);
    if (!smr) engine::Log::Error("You didn't have smr");
    return smr;
}

void CharacterChecker::CopyFromTo() {
    int copies = 0;
    // Compares every pair, so one source can pose several targets of the same name, and each
    // counts as a copy. If several sources share a name, the last one wins.
    for (auto& t : to)
        for (auto& f : from)
            if (t && f && t->name() == f->name()) {
                // Local values are copied, so each target keeps its place under its own parent.
                t->transform.SetLocalPosition(f->transform.localPosition());
                t->transform.SetLocalRotation(f->transform.localRotation());
                t->transform.SetLocalScale(f->transform.localScale());
                ++copies;
            }
    engine::Log::Info(fmt::format("to count: {0}, from count: {1}, matches: {2}", to.size(), from.size(), copies));
}

void CharacterChecker::GetAllBoneNamesFromSMR() {
    engine::SkinnedMeshRenderer* smr = Smr();
    if (!smr) return;
    transforms = smr->bones;
    // Empty slots are kept in the list and logged as "None".
    for (auto& b : transforms) engine::Log::Info(fmt::format("{0}", b ? b->name() : std::string("None")));
}

void CharacterChecker::SetAllBonesFromCurrentTransformsList() {
    engine::SkinnedMeshRenderer* smr = Smr();
    if (!smr) return;
    smr->bones = transforms;
}

void CharacterChecker::GetDifferences() {
    engine::SkinnedMeshRenderer* smr = Smr();
    if (!smr) return;
    for (auto& bone : smr->bones) {
        if (!bone) continue;
        bool found = false;
        for (auto& t : transforms)
            if (t && t->name() == bone->name()) {
                // There is no break, so a bone gets one entry for each transform with its name.
                matches.push_back(bone->name());
                found = true;
            }
        if (!found) differences.push_back(bone->name());
    }
}

void CharacterChecker::RefillTransformsListByMatchesInTransform() {
    // Built aside because the loop is still reading transforms.
    std::vector<engine::Ref<engine::Node>> refilled;
    for (auto& t : transforms) {
        if (!t || !root) continue;
        engine::Node* match = nullptr;
        root->Walk(
            [&](engine::Node& n) {
                // The walk goes on after a hit, so this test keeps the first namesake in walk
                // order.
                if (!match && n.name() == t->name()) match = &n;
            },
            true);
        if (match) refilled.emplace_back(match);
    }
    transforms = std::move(refilled);
}
