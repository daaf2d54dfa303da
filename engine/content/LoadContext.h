#pragma once
#include <string>
#include <typeinfo>

#include "engine/content/Asset.h"
#include "engine/content/ContentFieldError.h"
#include "engine/core/TypeInfo.h"

namespace engine {

class Node;

// What a field loader may ask of the file being loaded.
class LoadContext {
public:
    virtual ~LoadContext() = default;
    // A node of the same file by path from the file's root ("Level/Views/Start"); throws when absent.
    virtual Node* ResolveNode(const std::string& path) = 0;
    // An asset by content path; throws ContentFieldError naming the file and reason.
    virtual Asset* LoadAssetAny(const std::string& path) = 0;
    template <typename T>
    T* LoadAsset(const std::string& path) {
        Asset* a = LoadAssetAny(path);
        auto* t = dynamic_cast<T*>(a);
        if (!t)
            throw ContentFieldError("asset '" + path + "' is a " + std::string(a ? a->AssetKind() : "nothing") +
                                    ", not the kind this field takes");
        return t;
    }
    virtual const std::string& fileName() const = 0;
};

class SaveContext {
public:
    virtual ~SaveContext() = default;
    // The path of a node inside the saved tree, or empty when it lies outside.
    virtual std::string PathOf(const Node& n) = 0;
};

}  // namespace engine
