#pragma once
// Assets derived from another by overrides. A reference may change a few values of the file it
// names, by path, instead of copying the file:
//   {"asset": "controllers/levels/cut.json", "overrides": [{"path": "states/Cut/clip", "value": "clips/x.json"}]}
// A path's steps are object keys, list indexes, the "name" of a list's entry, or "key=text" for
// the entry whose key holds that text ("transitions/from=Finger_1"). The asset database loads
// such an asset once per distinct reference, under the path "file?overrides".
#include <string>

#include "engine/core/TypeInfo.h"

namespace engine {

// The database path of {"asset": path} with optional "overrides"; throws ContentFieldError.
std::string AssetRefPath(const Json& ref);
// The reference a database path stands for: {"asset": path}, with its overrides if any.
Json AssetRefOf(const std::string& path);
// `base` with the overrides applied; throws ContentFieldError naming the override.
Json ApplyAssetOverrides(Json base, const Json& overrides);
// A field value with every {"asset": ..., "overrides": [...]} in it turned into {"asset": "file?..."},
// the form the field loaders read.
Json FoldAssetOverrides(const Json& value);

}  // namespace engine
