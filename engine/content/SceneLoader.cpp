#include "engine/content/SceneLoader.h"

#include <nlohmann/json.hpp>
#include <filesystem>
#include <fstream>
#include <set>

#include "engine/content/AssetDatabase.h"
#include "engine/content/NodeTemplate.h"
#include "engine/core/TypeInfo.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

struct PendingFields {
    Script* script;
    const Json* fields;
    std::string jsonPath;
};

class FileContext : public LoadContext {
public:
    FileContext(std::string file, std::vector<Node*> roots) : file_(std::move(file)), roots_(std::move(roots)) {}
    Node* ResolveNode(const std::string& path) override {
        size_t slash = path.find('/');
        std::string first = path.substr(0, slash);
        for (Node* r : roots_)
            if (r->name() == first) {
                if (slash == std::string::npos) return r;
                if (Node* n = r->Find(path.substr(slash + 1))) return n;
            }
        throw ContentFieldError("no node at path '" + path + "' in this file");
    }
    Asset* LoadAssetAny(const std::string& path) override { return AssetDatabase::LoadForField(path, nested); }
    const std::string& fileName() const override { return file_; }
    std::vector<std::string> nested;

private:
    std::string file_;
    std::vector<Node*> roots_;
};

const std::set<std::string> kNodeKeys = {"name",     "active",   "tag",   "layer",   "hideFlags",
                                         "position", "rotation", "scale", "scripts", "children"};
const std::set<std::string> kScriptKeys = {"type", "enabled", "fields"};

std::unique_ptr<Node> BuildNode(const Json& j, const std::string& file, const std::string& jp, std::vector<std::string>& errors,
                                std::vector<PendingFields>& pending) {
    auto err = [&](const std::string& where, const std::string& why) { errors.push_back(file + ": " + where + ": " + why); };
    if (!j.is_object()) {
        err(jp, "a node must be an object");
        return nullptr;
    }
    auto node = std::make_unique<Node>(j.value("name", std::string("Node")));
    for (auto it = j.begin(); it != j.end(); ++it)
        if (!kNodeKeys.count(it.key())) err(jp + "/" + it.key(), "unknown node key");
    try {
        if (j.contains("name") && !j["name"].is_string()) err(jp + "/name", "expected a string");
        if (j.contains("active")) {
            if (!j["active"].is_boolean()) err(jp + "/active", "expected true or false");
            else node->SetActive(j["active"].get<bool>());
        }
        if (j.contains("tag")) {
            if (!j["tag"].is_string()) err(jp + "/tag", "expected a string");
            else node->SetTag(j["tag"].get<std::string>());
        }
        if (j.contains("layer")) {
            if (!j["layer"].is_number_integer()) err(jp + "/layer", "expected an integer");
            else node->layer = j["layer"].get<int>();
        }
        if (j.contains("hideFlags")) {
            if (!j["hideFlags"].is_number_unsigned()) err(jp + "/hideFlags", "expected a non-negative integer");
            else node->hideFlags = j["hideFlags"].get<uint32_t>();
        }
        auto vec3 = [&](const char* key, auto apply) {
            if (!j.contains(key)) return;
            const Json& v = j[key];
            if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number()) {
                err(jp + "/" + key, "expected an array of 3 numbers");
                return;
            }
            apply(Vec3(v[0].get<float>(), v[1].get<float>(), v[2].get<float>()));
        };
        vec3("position", [&](Vec3 v) { node->transform.SetLocalPosition(v); });
        vec3("rotation", [&](Vec3 v) { node->transform.SetLocalEulerAngles(v); });
        vec3("scale", [&](Vec3 v) { node->transform.SetLocalScale(v); });
    } catch (const std::exception& e) { err(jp, e.what()); }
    if (j.contains("scripts")) {
        const Json& scripts = j["scripts"];
        if (!scripts.is_array()) {
            err(jp + "/scripts", "expected an array");
        } else {
            for (size_t i = 0; i < scripts.size(); ++i) {
                std::string sp = jp + "/scripts/" + std::to_string(i);
                const Json& s = scripts[i];
                if (!s.is_object() || !s.contains("type") || !s["type"].is_string()) {
                    err(sp, "a script needs a \"type\"");
                    continue;
                }
                for (auto it = s.begin(); it != s.end(); ++it)
                    if (!kScriptKeys.count(it.key())) err(sp + "/" + it.key(), "unknown script key");
                std::string type = s["type"].get<std::string>();
                const TypeInfo* info = TypeRegistry::Find(type);
                if (!info) {
                    err(sp + "/type", "unknown script type '" + type + "'");
                    continue;
                }
                if (!info->factory) {
                    err(sp + "/type", "script type '" + type + "' is abstract");
                    continue;
                }
                std::unique_ptr<Script> script = info->factory();
                if (s.contains("enabled")) {
                    if (!s["enabled"].is_boolean()) err(sp + "/enabled", "expected true or false");
                    else script->SetEnabled(s["enabled"].get<bool>());
                }
                Script* raw = node->AttachScript(std::move(script));
                if (s.contains("fields")) {
                    if (!s["fields"].is_object()) err(sp + "/fields", "expected an object");
                    else pending.push_back({raw, &s["fields"], sp + "/fields"});
                }
            }
        }
    }
    if (j.contains("children")) {
        const Json& ch = j["children"];
        if (!ch.is_array()) {
            err(jp + "/children", "expected an array");
        } else {
            for (size_t i = 0; i < ch.size(); ++i)
                if (auto c = BuildNode(ch[i], file, jp + "/children/" + std::to_string(i), errors, pending)) node->AddChild(std::move(c));
        }
    }
    return node;
}

// A copy of a list of references in which every asset entry that fails to load is null; the
// failures go to the log with the file, the JSON path and the asset's own error lines.
Json WithoutFailedAssets(const Json& list, const std::string& file, const std::string& jp) {
    Json out = list;
    for (size_t i = 0; i < out.size(); ++i) {
        const Json& e = out[i];
        if (!e.is_object() || !e.contains("asset") || !e["asset"].is_string()) continue;
        const std::string path = e["asset"].get<std::string>();
        try {
            AssetDatabase::Current().Load(path);
        } catch (const ContentError& err) {
            for (auto& l : err.lines()) Log::Error(l);
            Log::Error(file + ": " + jp + "/" + std::to_string(i) + ": asset '" + path + "' failed to load; the entry is left empty");
            out[i] = nullptr;
        }
    }
    return out;
}

void LoadFields(std::vector<PendingFields>& pending, FileContext& ctx, std::vector<std::string>& errors) {
    for (auto& p : pending) {
        const TypeInfo& info = p.script->Type();
        for (auto it = p.fields->begin(); it != p.fields->end(); ++it) {
            std::string fp = p.jsonPath + "/" + it.key();
            const FieldDesc* f = info.FindField(it.key());
            if (!f) {
                errors.push_back(ctx.fileName() + ": " + fp + ": unknown field '" + it.key() + "' of " + info.name);
                continue;
            }
            size_t before = ctx.nested.size();
            try {
                if (f->failedAssetsLeaveEmpty && it.value().is_array()) {
                    f->load(*p.script, WithoutFailedAssets(it.value(), ctx.fileName(), fp), ctx);
                    continue;
                }
                f->load(*p.script, it.value(), ctx);
            } catch (const ContentFieldError& e) {
                errors.insert(errors.end(), ctx.nested.begin() + static_cast<long>(before), ctx.nested.end());
                errors.push_back(ctx.fileName() + ": " + fp + ": " + e.what());
            } catch (const std::exception& e) { errors.push_back(ctx.fileName() + ": " + fp + ": " + e.what()); }
        }
    }
}

class TreeSaveContext : public SaveContext {
public:
    explicit TreeSaveContext(std::vector<const Node*> roots) : roots_(std::move(roots)) {}
    std::string PathOf(const Node& n) override {
        for (const Node* r : roots_)
            if (n.IsChildOf(r)) {
                std::string p = n.name();
                for (const Node* a = n.parent(); a && a != r->parent(); a = a->parent()) p = a->name() + "/" + p;
                return p;
            }
        return {};
    }

private:
    std::vector<const Node*> roots_;
};

Json SaveNodeWith(const Node& n, SaveContext& ctx) {
    Json j = Json::object();
    j["name"] = n.name();
    if (!n.activeSelf()) j["active"] = false;
    if (n.tag() != "Untagged") j["tag"] = n.tag();
    if (n.layer != 0) j["layer"] = n.layer;
    if (n.hideFlags != 0) j["hideFlags"] = n.hideFlags;
    Vec3 p = n.transform.localPosition(), e = n.transform.localEulerAngles(), s = n.transform.localScale();
    if (p != Vec3(0)) j["position"] = {p.x, p.y, p.z};
    if (e != Vec3(0)) j["rotation"] = {e.x, e.y, e.z};
    if (s != Vec3(1)) j["scale"] = {s.x, s.y, s.z};
    if (!n.scripts().empty()) {
        Json scripts = Json::array();
        for (auto& sc : n.scripts()) {
            Json o = {{"type", sc->TypeName()}};
            if (!sc->enabled()) o["enabled"] = false;
            Json fields = Json::object();
            for (auto& f : sc->Type().fields) fields[f.name] = f.save(*sc, ctx);
            if (!fields.empty()) o["fields"] = fields;
            scripts.push_back(o);
        }
        j["scripts"] = scripts;
    }
    if (n.childCount() > 0) {
        Json ch = Json::array();
        for (auto& c : n.children()) ch.push_back(SaveNodeWith(*c, ctx));
        j["children"] = ch;
    }
    return j;
}

AssetKindRegistration g_templateKind("template", [](const std::string& path, const Json* json, LoadContext&) -> std::unique_ptr<Asset> {
    if (!json->contains("root")) throw ContentFieldError("/root: a template needs a \"root\" node");
    auto roots = SceneLoader::LoadRoots(Json::array({(*json)["root"]}), path, "/root");
    // LoadRoots numbers the single root as /root/0; that is only in messages.
    auto t = std::make_unique<NodeTemplate>();
    t->SetName(roots[0]->name());
    t->SetRoot(std::move(roots[0]));
    return t;
});

}  // namespace

std::vector<std::unique_ptr<Node>> SceneLoader::LoadRoots(const Json& roots, const std::string& file, const std::string& jsonPath) {
    std::vector<std::string> errors;
    std::vector<PendingFields> pending;
    std::vector<std::unique_ptr<Node>> out;
    if (!roots.is_array()) throw ContentError({file + ": " + jsonPath + ": expected an array of nodes"});
    for (size_t i = 0; i < roots.size(); ++i) {
        std::string jp = roots.size() == 1 && jsonPath == "/root" ? jsonPath : jsonPath + "/" + std::to_string(i);
        if (auto n = BuildNode(roots[i], file, jp, errors, pending)) out.push_back(std::move(n));
    }
    std::vector<Node*> raw;
    for (auto& r : out) raw.push_back(r.get());
    FileContext ctx(file, raw);
    LoadFields(pending, ctx, errors);
    if (!errors.empty()) throw ContentError(errors);  // `out` goes with the throw: nothing half-loaded
    return out;
}

std::unique_ptr<Scene> SceneLoader::LoadSceneFile(const std::string& path, int buildIndex) {
    Json j = AssetDatabase::ReadJson(path);
    if (!j.is_object() || j.value("kind", std::string()) != "scene") throw ContentError({path + ": /kind: expected \"scene\""});
    if (!j.contains("roots")) throw ContentError({path + ": /roots: a scene needs \"roots\""});
    auto roots = LoadRoots(j["roots"], path, "/roots");
    auto scene = std::make_unique<Scene>(j.value("name", std::filesystem::path(path).stem().string()), buildIndex);
    for (auto& r : roots) scene->AddRoot(std::move(r));
    return scene;
}

std::vector<std::string> SceneLoader::InstallProject(const std::string& projectFile) {
    Json j = AssetDatabase::ReadJson(projectFile);
    if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array())
        throw ContentError({projectFile + ": /scenes: expected an array of scene files"});
    std::vector<std::string> scenes;
    for (size_t i = 0; i < j["scenes"].size(); ++i) {
        if (!j["scenes"][i].is_string()) throw ContentError({projectFile + ": /scenes/" + std::to_string(i) + ": expected a file name"});
        scenes.push_back(j["scenes"][i].get<std::string>());
    }
    Engine& e = Engine::Current();
    e.sceneCount = static_cast<int>(scenes.size());
    e.sceneBuilder = [scenes](int index) -> std::unique_ptr<Scene> {
        if (index < 0 || index >= static_cast<int>(scenes.size()))
            throw ContentError({"project.json: /scenes: no scene with index " + std::to_string(index)});
        return LoadSceneFile(scenes[static_cast<size_t>(index)], index);
    };
    return scenes;
}

Json SceneLoader::SaveNode(const Node& n) {
    TreeSaveContext ctx({&n});
    return SaveNodeWith(n, ctx);
}

Json SceneLoader::SaveScene(const Scene& s) {
    std::vector<const Node*> roots;
    for (auto& r : s.roots()) roots.push_back(r.get());
    TreeSaveContext ctx(roots);
    Json arr = Json::array();
    for (auto& r : s.roots()) arr.push_back(SaveNodeWith(*r, ctx));
    return {{"kind", "scene"}, {"name", s.name()}, {"roots", arr}};
}

std::vector<std::string> SceneLoader::CheckAll() {
    std::vector<std::string> errors;
    std::vector<std::string> sceneFiles;
    try {
        sceneFiles = InstallProject();
    } catch (const ContentError& e) { return e.lines(); }
    std::set<std::string> seen;
    for (size_t i = 0; i < sceneFiles.size(); ++i) {
        seen.insert(sceneFiles[i]);
        try {
            LoadSceneFile(sceneFiles[i], static_cast<int>(i));
        } catch (const ContentError& e) { errors.insert(errors.end(), e.lines().begin(), e.lines().end()); }
    }
    const auto& root = AssetDatabase::Root();
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec); !ec && it != std::filesystem::recursive_directory_iterator();
         ++it) {
        if (!it->is_regular_file()) continue;
        std::string rel = std::filesystem::relative(it->path(), root).generic_string();
        if (it->path().extension() != ".json" || rel == "project.json" || seen.count(rel)) continue;
        try {
            Json j = AssetDatabase::ReadJson(rel);
            if (j.is_object() && j.value("kind", std::string()) == "scene") LoadSceneFile(rel, -1);
            else if (j.is_object() && j.contains("kind")) AssetDatabase::Current().Load(rel);
        } catch (const ContentError& e) {
            for (auto& l : e.lines())
                if (std::find(errors.begin(), errors.end(), l) == errors.end()) errors.push_back(l);
        }
    }
    return errors;
}

std::unique_ptr<Scene> SceneLoader::LoadFirstSceneForCheck(std::string& file) {
    try {
        Json project = AssetDatabase::ReadJson("project.json");
        if (!project.is_object() || !project.contains("scenes") || !project["scenes"].is_array() || project["scenes"].empty() ||
            !project["scenes"][0].is_string())
            return nullptr;
        file = project["scenes"][0].get<std::string>();
        return LoadSceneFile(file, 0);
    } catch (const ContentError&) { return nullptr; }
}

}  // namespace engine
