#pragma once
// The project file: {"scenes": ["scenes/main.json", ...]}, the scenes by index.
#include <string>
#include <vector>

#include "engine/content/LoadContext.h"

namespace engine {

class ProjectFile {
public:
    // The scene files a parsed project file lists; throws ContentError naming `file`.
    static std::vector<std::string> Scenes(const Json& project, const std::string& file);
};

}  // namespace engine
