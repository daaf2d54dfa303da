#pragma once
// One input of the content loader's fuzz target, also replayed by the tests: the bytes are a
// whole scene or template file. Loading may fail only with a ContentError; a loaded tree is
// saved back and its save loaded again.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/content/AssetDatabase.h"
#include "engine/content/SceneLoader.h"
#include "engine/core/Engine.h"

namespace fuzz {

// Needs a running engine whose content root is the shipped content (asset references resolve there).
inline void RunContentLoaderInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    try {
        engine::Json j = engine::AssetDatabase::ParseJson(text, "fuzz.json");
        if (!j.is_object() || !j.contains("kind")) return;
        engine::Json roots;
        if (j["kind"] == "scene" && j.contains("roots")) roots = j["roots"];
        else if (j["kind"] == "template" && j.contains("root")) roots = engine::Json::array({j["root"]});
        else return;
        auto nodes = engine::SceneLoader::LoadRoots(roots, "fuzz.json", "/roots");
        engine::Json saved = engine::Json::array();
        for (auto& n : nodes) saved.push_back(engine::SceneLoader::SaveNode(*n));
        engine::SceneLoader::LoadRoots(saved, "fuzz-saved.json", "/roots");
    } catch (const engine::ContentError&) {
        // The expected answer to bad content.
    }
}

}  // namespace fuzz
