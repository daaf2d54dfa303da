#pragma once
// Loads content assets by path, once each, and owns them (and assets made at run time).
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/content/Asset.h"
#include "engine/content/ContentError.h"
#include "engine/content/LoadContext.h"
#include "engine/core/System.h"

namespace engine {

class AssetDatabase;

// Loads one asset file; `json` is the parsed file for JSON assets, null otherwise.
// Report problems by throwing ContentFieldError (one problem) or ContentError (many).
using AssetLoaderFn = std::function<std::unique_ptr<Asset>(const std::string& path, const Json* json, LoadContext& ctx)>;

struct AssetKindRegistration {
    // kind: the "kind" of a JSON asset file, or a file extension such as ".png".
    AssetKindRegistration(const char* kind, AssetLoaderFn loader);
};

class AssetDatabase : public System {
public:
    explicit AssetDatabase(Engine&);
    ~AssetDatabase() override;
    static AssetDatabase& Current();

    // The content root; set by the program from --content (default "content").
    static void SetRoot(std::filesystem::path root);
    static const std::filesystem::path& Root();
    std::filesystem::path FullPath(const std::string& rel) const { return Root() / rel; }

    // Loads (or returns the loaded) asset; throws ContentError naming file, JSON path and reason.
    Asset* Load(const std::string& path);
    template <typename T>
    T* Load(const std::string& path) {
        Asset* a = Load(path);
        auto* t = dynamic_cast<T*>(a);
        if (!t) throw ContentError({path + ": the asset is a " + std::string(a->AssetKind()) + ", not the expected kind"});
        return t;
    }
    bool IsLoaded(const std::string& path) const { return assets_.count(path) != 0; }
    // The loaded asset of a path, or null; never reads a file.
    Asset* Find(const std::string& path) const {
        auto it = assets_.find(path);
        return it == assets_.end() ? nullptr : it->second.get();
    }
    // Takes ownership of an asset made at run time (a material copy, a painted texture).
    template <typename T>
    T* Adopt(std::unique_ptr<T> a) {
        T* raw = a.get();
        runtime_.push_back(std::move(a));
        return raw;
    }
    // Destroys an asset Adopt took (every Ref to it turns empty); false, and nothing done, for
    // an asset it does not hold. For things made and replaced while running (bakes, copies).
    bool DestroyRuntime(Asset* a);
    size_t runtimeCount() const { return runtime_.size(); }
    // For field loaders: the asset, or ContentFieldError with the asset's own lines added to `nested`.
    static Asset* LoadForField(const std::string& path, std::vector<std::string>& nested);
    // Parses a JSON file of the content tree; throws ContentError.
    static Json ReadJson(const std::string& path);
    // The same for text already read; `path` names it in errors. Nesting deeper than
    // kMaxJsonDepth is refused before any tree is built, so no walk over content recurses deeper.
    static Json ParseJson(const std::string& text, const std::string& path);
    static constexpr int kMaxJsonDepth = 256;

    // ---- live reload ----
    // Every loaded asset built from one of these files, or from an asset that was (loads and
    // file reads are recorded per asset).
    std::set<std::string> Dependents(const std::vector<std::string>& files) const;
    // Forgets those assets so the next loads read their files again; the old objects stay alive
    // (and in use) until CommitReload destroys them or AbortReload puts them back and drops
    // whatever was loaded since. Returns the forgotten paths.
    std::vector<std::string> BeginReload(const std::vector<std::string>& files);
    void CommitReload();
    void AbortReload();

private:
    void NoteUse(const std::string& path);
    std::map<std::string, std::unique_ptr<Asset>> assets_;
    std::vector<std::unique_ptr<Asset>> runtime_;
    std::vector<std::string> loading_;                     // to report reference cycles
    std::map<std::string, std::set<std::string>> users_;   // file -> assets whose load used it
    std::map<std::string, std::unique_ptr<Asset>> stale_;  // forgotten by BeginReload
    std::set<std::string> beforeReload_;
    bool reloading_ = false;
};

}  // namespace engine
