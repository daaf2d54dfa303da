#include "engine/content/AssetDatabase.h"

#include <nlohmann/json.hpp>
#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/core/Engine.h"

namespace engine {
namespace {
std::map<std::string, AssetLoaderFn>& Loaders() {
    static std::map<std::string, AssetLoaderFn> l;
    return l;
}
std::filesystem::path g_root = "content";
AssetDatabase* g_db = nullptr;

class AssetLoadContext : public LoadContext {
public:
    explicit AssetLoadContext(std::string file) : file_(std::move(file)) {}
    Node* ResolveNode(const std::string& path) override {
        throw ContentFieldError("node path '" + path + "' cannot be used in this kind of asset");
    }
    Asset* LoadAssetAny(const std::string& path) override { return AssetDatabase::LoadForField(path, nested); }
    const std::string& fileName() const override { return file_; }
    std::vector<std::string> nested;

private:
    std::string file_;
};
}  // namespace

ENGINE_SYSTEM(AssetDatabase, -1000);

AssetKindRegistration::AssetKindRegistration(const char* kind, AssetLoaderFn loader) { Loaders()[kind] = std::move(loader); }

AssetDatabase::AssetDatabase(Engine&) { g_db = this; }
AssetDatabase::~AssetDatabase() {
    // Templates unregister from the engine as they go; runtime assets may point at loaded ones.
    runtime_.clear();
    assets_.clear();
    if (g_db == this) g_db = nullptr;
}

AssetDatabase& AssetDatabase::Current() {
    if (!g_db) throw std::logic_error("no asset database: no engine is running");
    return *g_db;
}

void AssetDatabase::SetRoot(std::filesystem::path root) { g_root = std::move(root); }
const std::filesystem::path& AssetDatabase::Root() { return g_root; }

Asset* AssetDatabase::LoadForField(const std::string& path, std::vector<std::string>& nested) {
    try {
        return Current().Load(path);
    } catch (const ContentError& e) {
        nested.insert(nested.end(), e.lines().begin(), e.lines().end());
        throw ContentFieldError("asset '" + path + "' failed to load");
    }
}

void AssetDatabase::NoteUse(const std::string& path) {
    if (!loading_.empty() && loading_.back() != path) users_[path].insert(loading_.back());
}

Json AssetDatabase::ReadJson(const std::string& path) {
    if (g_db) g_db->NoteUse(path);
    std::ifstream in(Root() / path);
    if (!in) throw ContentError({path + ": /: file not found or unreadable (content root " + Root().string() + ")"});
    std::stringstream ss;
    ss << in.rdbuf();
    try {
        return Json::parse(ss.str());
    } catch (const Json::parse_error& e) { throw ContentError({path + ": /: malformed JSON: " + e.what()}); }
}

Asset* AssetDatabase::Load(const std::string& path) {
    NoteUse(path);
    if (auto it = assets_.find(path); it != assets_.end()) return it->second.get();
    if (std::find(loading_.begin(), loading_.end(), path) != loading_.end())
        throw ContentError({path + ": /: the asset refers to itself through other assets"});
    std::string ext = std::filesystem::path(path).extension().string();
    Json json;
    const Json* jp = nullptr;
    AssetLoaderFn* loader = nullptr;
    if (ext == ".json") {
        json = ReadJson(path);
        jp = &json;
        if (!json.is_object() || !json.contains("kind") || !json["kind"].is_string())
            throw ContentError({path + ": /kind: missing the asset kind"});
        auto it = Loaders().find(json["kind"].get<std::string>());
        if (it == Loaders().end()) throw ContentError({path + ": /kind: unknown asset kind '" + json["kind"].get<std::string>() + "'"});
        loader = &it->second;
    } else {
        auto it = Loaders().find(ext);
        if (it == Loaders().end()) throw ContentError({path + ": /: no loader for files of type '" + ext + "'"});
        if (!std::filesystem::exists(Root() / path)) throw ContentError({path + ": /: file not found"});
        loader = &it->second;
    }
    loading_.push_back(path);
    AssetLoadContext ctx(path);
    std::unique_ptr<Asset> asset;
    try {
        asset = (*loader)(path, jp, ctx);
    } catch (const ContentFieldError& e) {
        loading_.pop_back();
        std::vector<std::string> lines = ctx.nested;
        lines.push_back(path + ": " + e.what());
        throw ContentError(lines);
    } catch (const ContentError&) {
        loading_.pop_back();
        throw;
    } catch (const std::exception& e) {
        loading_.pop_back();
        throw ContentError({path + ": /: " + e.what()});
    }
    loading_.pop_back();
    asset->assetPath = path;
    Asset* raw = asset.get();
    assets_[path] = std::move(asset);
    return raw;
}

std::set<std::string> AssetDatabase::Dependents(const std::vector<std::string>& files) const {
    std::set<std::string> out;
    std::vector<std::string> todo(files.begin(), files.end());
    while (!todo.empty()) {
        std::string f = todo.back();
        todo.pop_back();
        if (!out.insert(f).second) continue;
        if (auto it = users_.find(f); it != users_.end())
            for (auto& u : it->second) todo.push_back(u);
    }
    for (auto it = out.begin(); it != out.end();) it = assets_.count(*it) ? std::next(it) : out.erase(it);
    return out;
}

std::vector<std::string> AssetDatabase::BeginReload(const std::vector<std::string>& files) {
    if (reloading_) AbortReload();
    reloading_ = true;
    std::vector<std::string> forgotten;
    for (auto& path : Dependents(files)) {
        auto it = assets_.find(path);
        stale_[path] = std::move(it->second);
        assets_.erase(it);
        forgotten.push_back(path);
    }
    beforeReload_.clear();
    for (auto& [k, v] : assets_) beforeReload_.insert(k);
    return forgotten;
}

void AssetDatabase::CommitReload() {
    if (!reloading_) return;
    reloading_ = false;
    stale_.clear();
    beforeReload_.clear();
}

void AssetDatabase::AbortReload() {
    if (!reloading_) return;
    reloading_ = false;
    for (auto it = assets_.begin(); it != assets_.end();) it = beforeReload_.count(it->first) ? std::next(it) : assets_.erase(it);
    for (auto& [k, v] : stale_) assets_[k] = std::move(v);
    stale_.clear();
    beforeReload_.clear();
}

}  // namespace engine
