#pragma once
// JSON scenes and node trees. A node entry:
//   { "name": "Cube", "active": true, "tag": "Untagged", "layer": 0,
//     "position": [0,0,0], "rotation": [0,0,0] (Euler degrees), "scale": [1,1,1],
//     "scripts": [ { "type": "Spinner", "enabled": true, "fields": { "speed": 90 } } ],
//     "children": [ ... ] }
// A scene file: { "kind": "scene", "name": "Main", "roots": [ nodes ] }
// A template file: { "kind": "template", "root": node }
// A node entry may instead be an instance of a template file, with overrides of what lies inside:
//   { "instance": "templates/figures/groom.json", "name": "Groom", "active": true,
//     "transform": { "position": [..], "rotation": [..], "scale": [..] },
//     "overrides": [ { "path": "ArmL", "transform": { "rotation": [0, 0, -40] } },
//                    { "path": "Head/Mouth", "active": false },
//                    { "path": "", "script": "Animator", "field": "controller", "value": {..} },
//                    { "path": "", "script": "Animator", "enabled": false },
//                    { "path": "Head", "children": [ nodes ] }, { "path": "", "scripts": [ scripts ] } ] }
// A project file: { "scenes": [ "scenes/main.json", ... ] }
#include <memory>
#include <string>
#include <vector>

#include "engine/content/ContentError.h"
#include "engine/content/LoadContext.h"
#include "engine/core/Scene.h"

namespace engine {

class SceneLoader {
public:
    // Builds node trees from JSON; nothing is left behind when it throws ContentError.
    static std::vector<std::unique_ptr<Node>> LoadRoots(const Json& roots, const std::string& file, const std::string& jsonPath);
    static std::unique_ptr<Scene> LoadSceneFile(const std::string& path, int buildIndex);
    // Reads project.json and installs the engine's scene builder. Throws ContentError.
    static std::vector<std::string> InstallProject(const std::string& projectFile = "project.json");

    // Writes a tree back in the same format (authoring tools, round trips); see SceneSaver.
    static Json SaveNode(const Node& n);
    static Json SaveScene(const Scene& s);
    // Validates every JSON asset and scene under the content root; returns the error lines.
    static std::vector<std::string> CheckAll();
    // For extra content checks: scene 0 of the project, loaded apart from the engine's scenes,
    // with its file in `file`; null when the project or the scene does not load (CheckAll
    // reports why).
    static std::unique_ptr<Scene> LoadFirstSceneForCheck(std::string& file);
};

}  // namespace engine
