/*
 * Walks the node trees of scenes and collects an error line for each faulty walk or way link.
 * Static initialisation adds CheckProject to the app's content checks; it loads the scenes listed
 * in project.json and passes their roots to CheckRoots, which keeps nothing between calls.
 */
#include "game/motion/MotionContentCheck.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/app/App.h"
#include "engine/content/AssetDatabase.h"
#include "engine/content/SceneLoader.h"
#include "engine/core/Node.h"
#include "game/motion/RepeatMoveScript.h"
#include "game/motion/WayLink.h"

std::vector<std::string> MotionContentCheck::CheckRoots(const std::vector<engine::Node*>& roots, const std::string& file) {
    std::vector<std::string> out;
    for (engine::Node* root : roots)
        root->Walk([&](engine::Node& n) {
            for (RepeatMoveScript* walk : n.GetScripts<RepeatMoveScript>()) {
                size_t points = 0;
                // Counts the references that are set, not the list's slots: three entries with one
                // empty give 2, enough for a turning walk.
                for (const auto& p : walk->path) points += p ? 1 : 0;
                if (points == 0) out.push_back(file + ": " + n.Path() + ": RepeatMoveScript: the path has no points");
                else if (points < 2 && walk->isAlsoRotate)
                    out.push_back(file + ": " + n.Path() + ": RepeatMoveScript: a walk that also turns needs two points on its path");
            }
            for (WayLink* link : n.GetScripts<WayLink>())
                if (!link->p1 || !link->p2)
                    out.push_back(file + ": " + n.Path() + ": WayLink: a link to a missing way point (set p1 and p2)");
        });
    return out;
}

std::vector<std::string> MotionContentCheck::CheckProject() {
    std::vector<std::string> out;
    engine::Json project;
    try {
        project = engine::AssetDatabase::ReadJson("project.json");
    } catch (const engine::ContentError&) {
        return out;  // the loader's own check reports the project file
    }
    if (!project.is_object() || !project.contains("scenes") || !project["scenes"].is_array()) return out;
    int index = 0;
    for (const auto& entry : project["scenes"]) {
        // A non-string entry uses up no index, but a scene that fails to load does: "a", 7, "b"
        // are loaded with 0 and 1.
        if (!entry.is_string()) continue;
        const std::string file = entry.get<std::string>();
        try {
            std::unique_ptr<engine::Scene> scene = engine::SceneLoader::LoadSceneFile(file, index);
            // These raw pointers are borrowed from the scene, which dies with the try block, so
            // the check must finish inside it.
            std::vector<engine::Node*> roots;
            for (auto& r : scene->roots()) roots.push_back(r.get());
            for (auto& line : CheckRoots(roots, file)) out.push_back(std::move(line));
        } catch (const std::exception&) {
            // The loader's own check reports the file.
        }
        ++index;
    }
    return out;
}

namespace {
// The lambda runs for its side effect; the bool only gives it something to initialise.
const bool g_motionCheck = [] {
    engine::AppHooks::Get().contentChecks.push_back([](const engine::CommandLine&) { return MotionContentCheck::CheckProject(); });
    return true;
}();
}  // namespace
