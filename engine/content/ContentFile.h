#pragma once
// Content may name only files of its own folder, of a sound size: every path is relative and
// resolves, links included, inside the content root, to a regular file of at most kMaxBytes.
// Images are at most kMaxImageSide pixels a side and kMaxImagePixels in all. These are checked
// before anything is read (content/README.md lists them for designers).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/content/Asset.h"
#include "engine/content/LoadContext.h"

namespace engine {

class ContentFile {
public:
    static constexpr std::uintmax_t kMaxBytes = 32u << 20;
    static constexpr int kMaxImageSide = 4096;
    static constexpr long long kMaxImagePixels = 4096ll * 4096ll;

    // The full path of a content file that passes those checks; throws ContentError
    // "path: /: reason" otherwise.
    static std::filesystem::path Checked(const std::string& path);
    // The asset that a JSON content file's text makes, by its "kind", apart from the asset
    // database's cache (fuzzing); `path` names it in errors. Throws ContentError.
    static std::unique_ptr<Asset> Build(const std::string& path, const Json& json);
};

}  // namespace engine
