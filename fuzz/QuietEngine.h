#pragma once
// What every content fuzz target starts with: one engine for the whole run over the shipped
// content, with the console off (millions of inputs' log lines would only slow the run down).
#include <string>

#include "engine/content/AssetDatabase.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace fuzz {

inline void StartQuietEngine() {
    engine::Log::SetConsole(false);
    engine::AssetDatabase::SetRoot(std::string(TAPSTORY_SOURCE_DIR) + "/content");
    static engine::Engine eng(engine::EngineSettings{.fixedFrameTime = 1.0 / 60.0});
}

}  // namespace fuzz
