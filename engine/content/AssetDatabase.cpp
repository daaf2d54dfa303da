/*
 * Loads content files into assets and caches them under their full path string, overrides
 * included. Load checks the file, picks a loader by JSON kind or file extension and runs it with a
 * context through which nested references come back into Load. The loading_ stack shared by these
 * calls reveals cycles and tells NoteUse which asset is using a file; the users_ map filled that
 * way decides what a reload replaces. A reload runs from BeginReload, through the caller's loads,
 * to CommitReload or AbortReload. A loader's ContentFieldError becomes a ContentError whose lines
 * name the file.
 */
#include "engine/content/AssetDatabase.h"
#include "engine/content/ContentFile.h"

#include <nlohmann/json.hpp>
#include <algorithm>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include "engine/content/AssetRef.h"
#include "engine/content/FieldTraits.h"
#include "engine/core/Engine.h"

namespace engine {
namespace {
// A function-local static, because registrations in other source files run during static
// initialisation, perhaps before this file's globals are built.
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
// A first pass over the text that builds nothing and stops at the first value nested too deep,
// naming its JSON path. Any other fault is left to the real parse, which reports it.
class DepthCheck : public nlohmann::json_sax<Json> {
public:
    explicit DepthCheck(int limit) : limit_(limit) {}
    bool null() override { return Value(); }
    bool boolean(bool) override { return Value(); }
    bool number_integer(number_integer_t) override { return Value(); }
    bool number_unsigned(number_unsigned_t) override { return Value(); }
    bool number_float(number_float_t, const string_t&) override { return Value(); }
    bool string(string_t&) override { return Value(); }
    bool binary(binary_t&) override { return Value(); }
    bool start_object(std::size_t) override { return Open(false); }
    bool key(string_t& k) override {
        if (!frames_.empty()) frames_.back().key = k;
        return true;
    }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(true); }
    bool end_array() override { return Close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

    bool tooDeep() const { return tooDeep_; }
    // Value has already counted the entry being opened, so an array's index is one ahead: inside
    // the second entry of "steps" it is 2, and the path reads /steps/1.
    std::string Path() const {
        std::string p;
        for (const Frame& f : frames_) p += "/" + (f.array ? std::to_string(f.index - 1) : f.key);
        return p.empty() ? "/" : p;
    }

private:
    struct Frame {
        bool array;
        size_t index = 0;
        std::string key;
    };
    bool Value() {
        if (!frames_.empty() && frames_.back().array) ++frames_.back().index;
        return true;
    }
    // With a limit of 2, [[1]] passes and [[[1]]] stops at the third bracket. The refused
    // container is not pushed, so frames_ still tells Path where it stands.
    bool Open(bool array) {
        Value();
        if (static_cast<int>(frames_.size()) >= limit_) {
            tooDeep_ = true;
            return false;
        }
        frames_.push_back({array});
        return true;
    }
    bool Close() {
        frames_.pop_back();
        return true;
    }
    int limit_;
    bool tooDeep_ = false;
    std::vector<Frame> frames_;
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

// The failed asset's lines go into the referring asset's context, and a field error replaces the
// exception. Each level then adds its own line, so the report runs from the inner cause out to the
// asset first asked for.
Asset* AssetDatabase::LoadForField(const std::string& path, std::vector<std::string>& nested) {
    try {
        return Current().Load(path);
    } catch (const ContentError& e) {
        nested.insert(nested.end(), e.lines().begin(), e.lines().end());
        throw ContentFieldError("asset '" + path + "' failed to load");
    }
}

// The top of loading_ is the asset whose loader is running, so it is recorded as a user of path.
// The entry leads from the used file to its user, the direction Dependents follows.
void AssetDatabase::NoteUse(const std::string& path) {
    if (!loading_.empty() && loading_.back() != path) users_[path].insert(loading_.back());
}

bool AssetDatabase::DestroyRuntime(Asset* a) {
    if (!a) return false;
    auto it = std::find_if(runtime_.begin(), runtime_.end(), [&](const std::unique_ptr<Asset>& p) { return p.get() == a; });
    if (it == runtime_.end()) return false;
    // Out of the list first: the asset's destructor may release others it made.
    std::unique_ptr<Asset> doomed = std::move(*it);
    runtime_.erase(it);
    doomed.reset();
    return true;
}

// Returns the path joined to the root, links unresolved, once its target has proved to be a
// regular file inside the root and within the size limit. A refusal throws a ContentError.
std::filesystem::path ContentFile::Checked(const std::string& path) {
    namespace fs = std::filesystem;
    auto refuse = [&](const std::string& reason) { return ContentError({path + ": /: " + reason}); };
    if (path.empty()) throw refuse("an empty path");
    if (fs::path(path).is_absolute()) throw refuse("an absolute path; content paths are relative to the content folder");
    std::error_code ec;
    const fs::path full = AssetDatabase::Root() / path;
    const fs::path real = fs::canonical(full, ec);
    if (ec) throw refuse("file not found or unreadable (content root " + AssetDatabase::Root().string() + ")");
    const fs::path root = fs::canonical(AssetDatabase::Root(), ec);
    if (ec) throw refuse("the content root " + AssetDatabase::Root().string() + " cannot be resolved");
    // Inside the root, component by component, after every link is followed.
    auto r = root.begin(), f = real.begin();
    // Comparing whole components keeps a sibling folder such as content2 from passing as content.
    for (; r != root.end() && f != real.end() && *r == *f; ++r, ++f) {}
    if (r != root.end()) throw refuse("the path leads outside the content folder (to " + real.string() + ")");
    const fs::file_status st = fs::status(real, ec);
    if (fs::is_directory(st)) throw refuse("is a directory, not a file");
    if (!fs::is_regular_file(st)) throw refuse("not a regular file (a device, pipe or socket is never read)");
    const std::uintmax_t size = fs::file_size(real, ec);
    if (ec) throw refuse("cannot read the file's size (" + ec.message() + ")");
    if (size > kMaxBytes)
        throw refuse(fmt::format("the file is {} bytes, over the limit of {} bytes ({} MiB) for a content file", size, kMaxBytes,
                                 kMaxBytes >> 20));
    return full;
}

// The use is noted before the file is opened, so a missing or malformed file still counts as used
// by the asset being loaded.
Json AssetDatabase::ReadJson(const std::string& path) {
    if (g_db) g_db->NoteUse(path);
    std::ifstream in(ContentFile::Checked(path));
    if (!in) throw ContentError({path + ": /: file not found or unreadable (content root " + Root().string() + ")"});
    std::stringstream ss;
    ss << in.rdbuf();
    return ParseJson(ss.str(), path);
}

Json AssetDatabase::ParseJson(const std::string& text, const std::string& path) {
    // This pass comes first because the real parse builds the whole tree. It runs non-strict,
    // leaving text after the value for Json::parse to reject.
    DepthCheck depth(kMaxJsonDepth);
    Json::sax_parse(text, &depth, nlohmann::detail::input_format_t::json, false);
    if (depth.tooDeep()) {
        std::string where = depth.Path();
        // The path of a value so deep is mostly repetition: its start and end say where it is.
        if (where.size() > 160) where = where.substr(0, 80) + "/.../" + where.substr(where.size() - 40);
        throw ContentError({fmt::format("{}: {}: nested deeper than {} levels", path, where, kMaxJsonDepth)});
    }
    try {
        return Json::parse(text);
    } catch (const Json::exception& e) {
        // Parse errors and numbers out of range (1e400) alike.
        throw ContentError({path + ": /: malformed JSON: " + e.what()});
    }
}

// Returns the cached asset or builds it. The cache is filled only after the loader succeeds, so a
// failed load leaves no asset behind and the next call tries again.
Asset* AssetDatabase::Load(const std::string& path) {
    NoteUse(path);
    if (auto it = assets_.find(path); it != assets_.end()) return it->second.get();
    // A path still on loading_ has a loader waiting for this very call. With a, b and c loading, a
    // request for b reports b -> c -> b.
    if (auto at = std::find(loading_.begin(), loading_.end(), path); at != loading_.end()) {
        std::string chain;
        for (auto it = at; it != loading_.end(); ++it) chain += *it + " -> ";
        throw ContentError({path + ": /: the asset refers to itself through other assets: " + chain + path});
    }
    // A '#' separates a part only when it stands before any '?', since override text may contain
    // one too. With no '?' the find gives npos, which is greater than any position.
    if (size_t hash = path.find('#'); hash != std::string::npos && hash < path.find('?')) {
        // A part of a file that holds several assets: loading the file makes every part.
        const std::string file = path.substr(0, hash), name = path.substr(hash + 1);
        Asset* whole = Load(file);
        Asset* part = whole->SubAsset(name);
        if (!part) throw ContentError({file + ": /: the " + std::string(whole->AssetKind()) + " has no part named '" + name + "'"});
        return part;
    }
    const size_t query = path.find('?');
    const std::string file = path.substr(0, query);
    std::string ext = std::filesystem::path(file).extension().string();
    Json json;
    const Json* jp = nullptr;
    AssetLoaderFn* loader = nullptr;
    if (query != std::string::npos && ext != ".json")
        throw ContentError({file + ": /: only JSON assets take overrides"});
    if (ext == ".json") {
        json = ReadJson(file);
        if (query != std::string::npos) {
            users_[file].insert(path);  // a change to the base file reloads what derives from it
            try {
                // Overrides are merged before the kind is read, so the loader sees a single
                // finished document.
                json = ApplyAssetOverrides(std::move(json), ParseJson(path.substr(query + 1), file));
            } catch (const ContentFieldError& e) {
                throw ContentError({file + ": " + e.what() + " (an override of a reference to it)"});
            }
        }
        jp = &json;
        if (!json.is_object() || !json.contains("kind") || !json["kind"].is_string())
            throw ContentError({path + ": /kind: missing the asset kind"});
        auto it = Loaders().find(json["kind"].get<std::string>());
        if (it == Loaders().end()) throw ContentError({path + ": /kind: unknown asset kind '" + json["kind"].get<std::string>() + "'"});
        loader = &it->second;
    } else {
        ContentFile::Checked(path);
        auto it = Loaders().find(ext);
        if (it == Loaders().end()) throw ContentError({path + ": /: no loader for files of type '" + ext + "'"});
        loader = &it->second;
    }
    // While path is on the stack, whatever its loader loads is recorded as used by it. The catches
    // pop it before throwing, because an entry left behind would make the next load of path look
    // like a cycle.
    loading_.push_back(path);
    AssetLoadContext ctx(path);
    std::unique_ptr<Asset> asset;
    try {
        asset = (*loader)(path, jp, ctx);
    } catch (const ContentFieldError& e) {
        loading_.pop_back();
        std::vector<std::string> lines = ctx.nested;
        lines.push_back(file + ": " + e.what() + (query != std::string::npos ? " (with the overrides of a reference to it)" : ""));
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
    // The map keeps ownership; callers borrow a pointer that ends when a reload replaces the
    // asset.
    Asset* raw = asset.get();
    assets_[path] = std::move(asset);
    return raw;
}

// Builds from JSON already in memory, with the same kind lookup as Load. The caller owns the
// result: it is not cached, and path is not put on loading_, so the assets it refers to are not
// recorded as used by it.
std::unique_ptr<Asset> ContentFile::Build(const std::string& path, const Json& json) {
    if (!json.is_object() || !json.contains("kind") || !json["kind"].is_string()) throw ContentError({path + ": /kind: missing the asset kind"});
    auto it = Loaders().find(json["kind"].get<std::string>());
    if (it == Loaders().end()) throw ContentError({path + ": /kind: unknown asset kind '" + json["kind"].get<std::string>() + "'"});
    AssetLoadContext ctx(path);
    try {
        return it->second(path, &json, ctx);
    } catch (const ContentFieldError& e) {
        std::vector<std::string> lines = ctx.nested;
        lines.push_back(path + ": " + e.what());
        throw ContentError(lines);
    } catch (const ContentError&) {
        throw;
    } catch (const std::exception& e) { throw ContentError({path + ": /: " + e.what()}); }
}

// Flattens a reference into the string Load takes: asset a.json with one override becomes
// a.json?[{"path":"size","value":2}]. References with equal text therefore share one asset, and an
// empty list gives the base asset itself.
std::string AssetRefPath(const Json& ref) {
    if (!ref.is_object() || !ref.contains("asset") || !ref["asset"].is_string())
        throw ContentFieldError("expected {\"asset\": \"path\"} or null, got " + JsonExcerpt(ref));
    std::string path = ref["asset"].get<std::string>();
    if (!ref.contains("overrides")) return path;
    const Json& o = ref["overrides"];
    if (!o.is_array()) throw ContentFieldError("/overrides: expected a list of {\"path\": ..., \"value\": ...}");
    for (size_t i = 0; i < o.size(); ++i)
        if (!o[i].is_object() || !o[i].contains("path") || !o[i]["path"].is_string() || !o[i].contains("value") || o[i].size() != 2)
            throw ContentFieldError("/overrides/" + std::to_string(i) + ": expected {\"path\": \"steps/to/value\", \"value\": ...}");
    if (o.empty()) return path;
    return path + "?" + o.dump();
}

Json AssetRefOf(const std::string& path) {
    const size_t query = path.find('?');
    if (query == std::string::npos) return Json{{"asset", path}};
    Json overrides = Json::parse(path.substr(query + 1), nullptr, false);
    return Json{{"asset", path.substr(0, query)}, {"overrides", overrides}};
}

// Follows each override's path from the root and replaces the value it ends on, in list order, so
// a later override can change what an earlier one wrote. Only a missing last key of an object is
// created; another missing step throws.
Json ApplyAssetOverrides(Json base, const Json& overrides) {
    for (size_t i = 0; i < overrides.size(); ++i) {
        const std::string at = "/overrides/" + std::to_string(i) + "/path";
        const std::string path = overrides[i].value("path", std::string());
        Json* cur = &base;
        size_t start = 0;
        while (true) {
            size_t slash = path.find('/', start);
            const std::string step = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
            const bool last = slash == std::string::npos;
            Json* next = nullptr;
            if (cur->is_object()) {
                if (cur->contains(step)) next = &(*cur)[step];
                else if (last) next = &(*cur)[step];  // a value the file leaves to its default
            } else if (cur->is_array()) {
                // At most six digits count as an index, which keeps std::stoul in range. Longer
                // numbers and indexes past the end fall through to the search by name.
                bool index = !step.empty() && step.find_first_not_of("0123456789") == std::string::npos && step.size() < 7;
                if (index && std::stoul(step) < cur->size()) next = &(*cur)[std::stoul(step)];
                // An entry by its name, or by any key's text: "transitions/from=Finger_1".
                const size_t eq = step.find('=');
                const std::string key = eq == std::string::npos ? "name" : step.substr(0, eq);
                const std::string want = eq == std::string::npos ? step : step.substr(eq + 1);
                // The first match wins. "from=Finger_1" looks for an entry whose "from" is
                // "Finger_1", while a plain "Idle" is compared with "name". As want is text, only
                // string values can match.
                for (auto& e : *cur)
                    if (!next && e.is_object() && e.contains(key) && e[key] == want) next = &e;
            }
            // An empty step, left by a doubled or trailing slash or an empty path, is refused as
            // well.
            if (!next || step.empty())
                throw ContentFieldError(at + ": '" + path + "' names nothing in the file (no '" + step + "')");
            cur = next;
            if (last) break;
            start = slash + 1;
        }
        *cur = overrides[i]["value"];
    }
    return base;
}

// Copies value, moving the overrides of the references it reaches into their path strings. It does
// not descend into such a reference, so references within override values keep their form.
Json FoldAssetOverrides(const Json& value) {
    if (value.is_array()) {
        Json out = Json::array();
        for (auto& e : value) out.push_back(FoldAssetOverrides(e));
        return out;
    }
    if (!value.is_object()) return value;
    if (value.contains("asset") && value.contains("overrides") && value["asset"].is_string()) {
        Json out = value;
        out.erase("overrides");
        out["asset"] = AssetRefPath(value);
        return out;
    }
    Json out = Json::object();
    for (auto& [k, v] : value.items()) out[k] = FoldAssetOverrides(v);
    return out;
}

// Gathers the files and their direct and indirect users: if b uses a and c uses b, a change to a
// yields all three.
std::set<std::string> AssetDatabase::Dependents(const std::vector<std::string>& files) const {
    std::set<std::string> out;
    std::vector<std::string> todo(files.begin(), files.end());
    while (!todo.empty()) {
        std::string f = todo.back();
        todo.pop_back();
        // Skipping paths already seen also ends the walk when uses form a ring, which a refused
        // cyclic load can leave in users_.
        if (!out.insert(f).second) continue;
        if (auto it = users_.find(f); it != users_.end())
            for (auto& u : it->second) todo.push_back(u);
    }
    // users_ can also name paths with no cached asset, such as failed loads. They must go, because
    // BeginReload uses its lookup in assets_ unchecked.
    for (auto it = out.begin(); it != out.end();) it = assets_.count(*it) ? std::next(it) : out.erase(it);
    return out;
}

// Moves the affected assets out of the cache so that the next Load builds them anew, while stale_
// keeps the old objects alive for pointers still held and for AbortReload. A reload still open is
// undone first.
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

// The old assets are destroyed here, so pointers to them must have been replaced by now.
void AssetDatabase::CommitReload() {
    if (!reloading_) return;
    reloading_ = false;
    stale_.clear();
    beforeReload_.clear();
}

// Destroys what was loaded since BeginReload and puts the stale assets back under their paths.
// They are the same objects, so pointers held from before the reload stay valid.
void AssetDatabase::AbortReload() {
    if (!reloading_) return;
    reloading_ = false;
    for (auto it = assets_.begin(); it != assets_.end();) it = beforeReload_.count(it->first) ? std::next(it) : assets_.erase(it);
    for (auto& [k, v] : stale_) assets_[k] = std::move(v);
    stale_.clear();
    beforeReload_.clear();
}

}  // namespace engine
