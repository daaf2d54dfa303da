#pragma once
// One input of the content loader's fuzz target, also replayed by the tests: the bytes are a
// whole content file of any kind the loader reads (scene, template, clip, controller, material
// and the other asset kinds, or the project file). Loading may fail only with a ContentError; a
// loaded tree is saved back and its save loaded again.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/content/AssetDatabase.h"
#include "engine/content/ContentFile.h"
#include "engine/content/ProjectFile.h"
#include "engine/content/SceneLoader.h"
#include "engine/core/Engine.h"

namespace fuzz {

// What became of an input: built by its loader, refused with a ContentError, or not a content
// file at all (no loader looked at it).
enum class ContentInputResult { Loaded, Refused, NotContent };

// Needs a running engine whose content root is the shipped content (asset references resolve there).
inline ContentInputResult RunContentLoaderInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    try {
        engine::Json j = engine::AssetDatabase::ParseJson(text, "fuzz.json");
        if (!j.is_object()) return ContentInputResult::NotContent;
        if (!j.contains("kind")) {
            engine::ProjectFile::Scenes(j, "project.json");
            return ContentInputResult::Loaded;
        }
        engine::Json roots;
        if (j["kind"] == "scene" && j.contains("roots")) roots = j["roots"];
        else if (j["kind"] == "template" && j.contains("root")) roots = engine::Json::array({j["root"]});
        else if (j["kind"] == "scene" || j["kind"] == "template") return ContentInputResult::NotContent;
        else {
            engine::ContentFile::Build("fuzz.json", j);
            return ContentInputResult::Loaded;
        }
        auto nodes = engine::SceneLoader::LoadRoots(roots, "fuzz.json", "/roots");
        engine::Json saved = engine::Json::array();
        for (auto& n : nodes) saved.push_back(engine::SceneLoader::SaveNode(*n));
        engine::SceneLoader::LoadRoots(saved, "fuzz-saved.json", "/roots");
        return ContentInputResult::Loaded;
    } catch (const engine::ContentError&) {
        return ContentInputResult::Refused;  // the expected answer to bad content
    }
}

}  // namespace fuzz
