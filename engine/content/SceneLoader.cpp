/*
 * Turns scene and template files into node trees and reports every problem it finds by file, JSON
 * path and node path. A load has two passes: Builder makes the nodes and scripts and queues their
 * field values, then LoadFields loads these once the whole tree exists, so that a field can refer
 * to a node built later. Errors gather in one list and are thrown together at the end. Templates
 * enter through the asset database and use the same LoadRoots, so instances nest. The project
 * check loads the files the same way and lists each problem once.
 */
#include "engine/content/SceneLoader.h"
#include "engine/content/FailedEntries.h"
#include "engine/content/ProjectFile.h"

#include <cmath>
#include <fmt/format.h>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <filesystem>
#include <fstream>
#include <set>

#include "engine/content/FieldTraits.h"
#include "engine/content/AssetDatabase.h"
#include "engine/content/AssetRef.h"
#include "engine/content/NodeTemplate.h"
#include "engine/content/SceneSaver.h"
#include "engine/core/TypeInfo.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

// A field value waiting for the second pass. The pointers own nothing: the script belongs to its
// node and the value lies inside the parsed file, so both must outlive LoadFields.
struct PendingField {
    Script* script;
    const FieldDesc* field;
    const Json* value;
    std::string jsonPath;  // of the value
    std::string nodePath;
    std::string instance;  // the instance file an override reaches into, for its messages
};

// Ends a message with the node's place, or with nothing when there is no path yet, as for a root
// entry that is not an object.
std::string At(const std::string& nodePath) { return nodePath.empty() ? "" : " (at " + nodePath + ")"; }

// Answers the field loaders of one file: node paths are looked up among that file's roots only,
// assets through the database.
class FileContext : public LoadContext {
public:
    FileContext(std::string file, std::vector<Node*> roots) : file_(std::move(file)), roots_(std::move(roots)) {}
    // For "Level/Views/Start" the part before the first slash picks the root and Find takes
    // "Views/Start". Roots may share a name, so a root without the rest of the path does not end
    // the search.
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
    // Shared by all fields of the file; LoadFields notes its size before each field to tell which
    // lines that field added.
    std::vector<std::string> nested;

private:
    std::string file_;
    std::vector<Node*> roots_;
};

// A key outside these sets is reported, so that a misspelt one does not go unnoticed. A key newly
// read by Builder must be listed here too, or files that use it will not load.
const std::set<std::string> kNodeKeys = {"name",     "active",   "tag",   "layer",   "hideFlags",
                                         "position", "rotation", "scale", "scripts", "children"};
// An instance entry has no scripts or children of its own; it adds them through its overrides.
const std::set<std::string> kInstanceKeys = {"instance", "name", "active", "transform", "overrides"};
const std::set<std::string> kOverrideKeys = {"path",    "name",   "active", "transform", "children",
                                             "scripts", "script", "field",  "value",     "enabled"};
const std::set<std::string> kTransformKeys = {"position", "rotation", "scale"};
const std::set<std::string> kScriptKeys = {"type", "enabled", "fields"};

// One file's nodes being built: the problems found so far and the field values to load once
// every node of the file exists (references may point anywhere in it).
struct Builder {
    // These three belong to LoadRoots, which reads them after building, so a Builder must not
    // outlive that call.
    const std::string& file;
    std::vector<std::string>& errors;
    std::vector<PendingField>& pending;
    std::vector<std::string> failedInstances;  // node paths of instances that did not load

    // Only records the problem. Callers carry on with whatever can still be built, so one load can
    // list several mistakes.
    void Err(const std::string& where, const std::string& why, const std::string& nodePath) {
        errors.push_back(file + ": " + where + ": " + why + At(nodePath));
    }
    static std::string Join(const std::string& parent, const std::string& name) { return parent.empty() ? name : parent + "/" + name; }

    // position / rotation / scale of an object (a node entry, or an instance's "transform").
    void Pose(const Json& j, Node& node, const std::string& jp, const std::string& nodePath) {
        // An absent key changes nothing, which lets an instance's "transform" keep the template's
        // values for the parts it does not name. The value is applied whole or not at all.
        auto vec3 = [&](const char* key, auto apply) {
            if (!j.contains(key)) return;
            const Json& v = j[key];
            if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number()) {
                Err(jp + "/" + key, "expected an array of 3 numbers", nodePath);
                return;
            }
            Vec3 out(v[0].get<float>(), v[1].get<float>(), v[2].get<float>());
            // Checked after narrowing: 1e39 is a fine double in JSON but lies outside what a float
            // can hold.
            if (!std::isfinite(out.x) || !std::isfinite(out.y) || !std::isfinite(out.z)) {
                Err(jp + "/" + key, "expected 3 finite numbers (within +-3.4e38), got " + JsonExcerpt(v), nodePath);
                return;
            }
            apply(out);
        };
        vec3("position", [&](Vec3 v) { node.transform.SetLocalPosition(v); });
        vec3("rotation", [&](Vec3 v) { node.transform.SetLocalEulerAngles(v); });
        vec3("scale", [&](Vec3 v) { node.transform.SetLocalScale(v); });
    }

    // An unknown key is reported, yet the known ones beside it are still read and checked.
    void Transform(const Json& t, Node& node, const std::string& jp, const std::string& nodePath) {
        if (!t.is_object()) {
            Err(jp, "expected an object with \"position\", \"rotation\" and/or \"scale\"", nodePath);
            return;
        }
        for (auto it = t.begin(); it != t.end(); ++it)
            if (!kTransformKeys.count(it.key())) Err(jp + "/" + it.key(), "unknown transform key", nodePath);
        Pose(t, node, jp, nodePath);
    }

    // Attaches one script and queues its fields. Without a usable type nothing is attached, and
    // the entry's fields are not checked either, since only the type can tell which fields exist.
    void Script(const Json& s, const std::string& sp, Node& node, const std::string& nodePath) {
        if (!s.is_object() || !s.contains("type") || !s["type"].is_string()) {
            Err(sp, "a script needs a \"type\"", nodePath);
            return;
        }
        for (auto it = s.begin(); it != s.end(); ++it)
            if (!kScriptKeys.count(it.key())) Err(sp + "/" + it.key(), "unknown script key", nodePath);
        std::string type = s["type"].get<std::string>();
        const TypeInfo* info = TypeRegistry::Find(type);
        if (!info) {
            Err(sp + "/type", "unknown script type '" + type + "'", nodePath);
            return;
        }
        // A registered type without a factory can be named but not created.
        if (!info->factory) {
            Err(sp + "/type", "script type '" + type + "' is abstract", nodePath);
            return;
        }
        // The namespace must be spelled out, as the method Script hides the class of that name
        // inside Builder.
        std::unique_ptr<engine::Script> script = info->factory();
        if (s.contains("enabled")) {
            if (!s["enabled"].is_boolean()) Err(sp + "/enabled", "expected true or false", nodePath);
            else script->SetEnabled(s["enabled"].get<bool>());
        }
        // The node takes ownership here; the raw pointer is kept for the queued fields and stays
        // good as long as the node keeps the script.
        engine::Script* raw = node.AttachScript(std::move(script));
        if (!s.contains("fields")) return;
        const Json& fields = s["fields"];
        if (!fields.is_object()) {
            Err(sp + "/fields", "expected an object", nodePath);
            return;
        }
        // Names are checked now, values are only queued: a reference among them may point to a
        // node that is not built yet.
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            const FieldDesc* f = info->FindField(it.key());
            if (!f) Err(sp + "/fields/" + it.key(), "unknown field '" + it.key() + "' of " + info->name, nodePath);
            else pending.push_back({raw, f, &it.value(), sp + "/fields/" + it.key(), nodePath, {}});
        }
    }

    void Scripts(const Json& scripts, const std::string& jp, Node& node, const std::string& nodePath) {
        if (!scripts.is_array()) {
            Err(jp, "expected an array", nodePath);
            return;
        }
        for (size_t i = 0; i < scripts.size(); ++i) Script(scripts[i], jp + "/" + std::to_string(i), node, nodePath);
    }

    void Children(const Json& ch, const std::string& jp, Node& node, const std::string& nodePath) {
        if (!ch.is_array()) {
            Err(jp, "expected an array", nodePath);
            return;
        }
        // An entry that could not be built comes back null and is left out; its siblings are still
        // built, so their problems show up too.
        for (size_t i = 0; i < ch.size(); ++i)
            if (auto c = Node(ch[i], jp + "/" + std::to_string(i), nodePath)) node.AddChild(std::move(c));
    }

    // Builds one entry and everything below it. It returns null when the entry is no object or
    // when its instance could not be made; other faults are recorded and the node is still
    // returned, so that its scripts and children get checked.
    std::unique_ptr<engine::Node> Node(const Json& j, const std::string& jp, const std::string& parentPath) {
        if (!j.is_object()) {
            Err(jp, "a node must be an object", parentPath);
            return nullptr;
        }
        if (j.contains("instance")) return Instance(j, jp, parentPath);
        // A name of another type is reported below; it must not end the load before the checks.
        auto node = std::make_unique<engine::Node>(j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>() : std::string("Node"));
        // Uses the node's actual name, so an entry without one appears as "Node" in the messages.
        const std::string nodePath = Join(parentPath, node->name());
        for (auto it = j.begin(); it != j.end(); ++it)
            if (!kNodeKeys.count(it.key())) Err(jp + "/" + it.key(), "unknown node key", nodePath);
        // An exception from a setter or a conversion becomes one error line for this node instead
        // of ending the whole load.
        try {
            if (j.contains("name") && !j["name"].is_string()) Err(jp + "/name", "expected a string", nodePath);
            if (j.contains("active")) {
                if (!j["active"].is_boolean()) Err(jp + "/active", "expected true or false", nodePath);
                else node->SetActive(j["active"].get<bool>());
            }
            if (j.contains("tag")) {
                if (!j["tag"].is_string()) Err(jp + "/tag", "expected a string", nodePath);
                else node->SetTag(j["tag"].get<std::string>());
            }
            if (j.contains("layer")) {
                // Layers index 32-bit masks.
                const Json& l = j["layer"];
                // Compared at full width before narrowing: 4294967299 is above 31 and refused,
                // while cut down to an int it could pass as 3. Unsigned and signed values are each
                // read in their own 64-bit type, so neither wraps.
                if (!l.is_number_integer() || (l.is_number_unsigned() ? l.get<uint64_t>() > 31 : l.get<int64_t>() < 0 || l.get<int64_t>() > 31))
                    Err(jp + "/layer", "expected a layer from 0 to 31, got " + JsonExcerpt(l), nodePath);
                else node->layer = l.get<int>();
            }
            if (j.contains("hideFlags")) {
                // The parser stores whole numbers from 0 up as unsigned, so this one test refuses
                // negatives, fractions and other types.
                if (!j["hideFlags"].is_number_unsigned() || j["hideFlags"].get<uint64_t>() > UINT32_MAX)
                    Err(jp + "/hideFlags", "expected a non-negative integer of 32 bits", nodePath);
                else node->hideFlags = j["hideFlags"].get<uint32_t>();
            }
            Pose(j, *node, jp, nodePath);
        } catch (const std::exception& e) { Err(jp, e.what(), nodePath); }
        // Outside the try block, so that scripts and children are read even after a setter has
        // thrown.
        if (j.contains("scripts")) Scripts(j["scripts"], jp + "/scripts", *node, nodePath);
        if (j.contains("children")) Children(j["children"], jp + "/children", *node, nodePath);
        return node;
    }

    // {"instance": "templates/x.json", "name": ..., "active": ..., "transform": {...}, "overrides": [...]}
    std::unique_ptr<engine::Node> Instance(const Json& j, const std::string& jp, const std::string& parentPath) {
        // Serves the messages until the copy exists; nodePath takes over once the node's final
        // name is known.
        std::string here = Join(parentPath, j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>() : "");
        if (!j["instance"].is_string()) {
            Err(jp + "/instance", "expected the path of a template file", here);
            return nullptr;
        }
        const std::string source = j["instance"].get<std::string>();
        for (auto it = j.begin(); it != j.end(); ++it)
            if (!kInstanceKeys.count(it.key())) Err(jp + "/" + it.key(), "unknown instance key", here);
        // With an error code the file test does not throw, and whatever goes wrong in it counts as
        // no file.
        std::error_code ec;
        if (!std::filesystem::is_regular_file(AssetDatabase::Root() / source, ec)) {
            Err(jp + "/instance", "no template file '" + source + "'", here);
            // Remembered so that LoadFields can keep quiet about references that fail only because
            // this instance is absent.
            failedInstances.push_back(here);
            return nullptr;
        }
        NodeTemplate* tpl = nullptr;
        try {
            Asset* a = AssetDatabase::Current().Load(source);
            tpl = dynamic_cast<NodeTemplate*>(a);
            if (!tpl) {
                Err(jp + "/instance", "'" + source + "' is a " + a->AssetKind() + ", not a template", here);
                failedInstances.push_back(here);
                return nullptr;
            }
        } catch (const ContentError& e) {
            // The instance's own lines, each led by where this file uses it: one line per problem.
            for (auto& l : e.lines()) errors.push_back(file + ": " + jp + "/instance: " + l);
            failedInstances.push_back(here);
            return nullptr;
        }
        // The changes below go to a copy, so the template and its other instances keep their
        // values. The template's own fields were loaded with its file; the overrides' fields are
        // queued with this file and resolve their node paths here.
        std::unique_ptr<engine::Node> node = tpl->MakeCopy();
        node->instanceOf = source;
        if (j.contains("name")) {
            if (!j["name"].is_string()) Err(jp + "/name", "expected a string", here);
            else node->SetName(j["name"].get<std::string>());
        }
        const std::string nodePath = Join(parentPath, node->name());
        if (j.contains("active")) {
            if (!j["active"].is_boolean()) Err(jp + "/active", "expected true or false", nodePath);
            else node->SetActive(j["active"].get<bool>());
        }
        if (j.contains("transform")) Transform(j["transform"], *node, jp + "/transform", nodePath);
        if (!j.contains("overrides")) return node;
        const Json& overrides = j["overrides"];
        if (!overrides.is_array()) {
            Err(jp + "/overrides", "expected an array", nodePath);
            return node;
        }
        // Applied in file order on the same tree, so a later override can reach a node that an
        // earlier one added, and must use the name an earlier one gave.
        for (size_t i = 0; i < overrides.size(); ++i)
            Override(overrides[i], jp + "/overrides/" + std::to_string(i), *node, nodePath, source);
        return node;
    }

    // One change to a node inside an instance: {"path": "Hand/Finger3", then one of
    //   "name": text (later overrides use the new name) | "active": bool | "transform": {...} | "script": T, "field": f, "value": v | "script": T, "enabled": bool |
    //   "children": [nodes to add] | "scripts": [scripts to add]}
    void Override(const Json& o, const std::string& op, engine::Node& instance, const std::string& instancePath,
                  const std::string& source) {
        if (!o.is_object()) {
            Err(op, "an override must be an object", instancePath);
            return;
        }
        for (auto it = o.begin(); it != o.end(); ++it)
            if (!kOverrideKeys.count(it.key())) Err(op + "/" + it.key(), "unknown override key", instancePath);
        std::string path;
        if (o.contains("path")) {
            if (!o["path"].is_string()) {
                Err(op + "/path", "expected a node path inside the instance (\"\" for its root)", instancePath);
                return;
            }
            path = o["path"].get<std::string>();
        }
        // An empty or absent path means the instance's root.
        engine::Node* target = path.empty() ? &instance : instance.Find(path);
        if (!target) {
            Err(op + "/path", "no node '" + path + "' in the instance of " + source, instancePath);
            return;
        }
        const std::string nodePath = path.empty() ? instancePath : instancePath + "/" + path;
        // "field", "value" and "enabled" only go with "script" and are not counted. A bare "path"
        // gives 0 and "name" with "active" gives 2; both are refused.
        int kinds = 0;
        for (const char* k : {"name", "active", "transform", "children", "scripts", "script"}) kinds += o.contains(k) ? 1 : 0;
        if (kinds != 1) {
            Err(op,
                "an override changes one thing: \"name\", \"active\", \"transform\", \"script\" (with \"field\" and \"value\", or "
                "\"enabled\"), or adds \"children\" or \"scripts\"",
                nodePath);
            return;
        }
        if (o.contains("name")) {
            if (!o["name"].is_string() || o["name"].get<std::string>().empty()) Err(op + "/name", "expected a node name", nodePath);
            else if (target == &instance) Err(op + "/name", "the instance's own \"name\" names its root", nodePath);
            else target->SetName(o["name"].get<std::string>());
        } else if (o.contains("active")) {
            if (!o["active"].is_boolean()) Err(op + "/active", "expected true or false", nodePath);
            else target->SetActive(o["active"].get<bool>());
        } else if (o.contains("transform")) {
            Transform(o["transform"], *target, op + "/transform", nodePath);
        } else if (o.contains("children")) {
            // The added nodes go through the usual path, so they may hold scripts and further
            // instances.
            Children(o["children"], op + "/children", *target, nodePath);
        } else if (o.contains("scripts")) {
            Scripts(o["scripts"], op + "/scripts", *target, nodePath);
        } else {
            if (!o["script"].is_string()) {
                Err(op + "/script", "expected a script type name", nodePath);
                return;
            }
            const std::string type = o["script"].get<std::string>();
            engine::Script* script = target->GetScriptByType(type);
            if (!script) {
                Err(op + "/script", "node '" + path + "' of the instance of " + source + " has no script '" + type + "'", nodePath);
                return;
            }
            // Equal means both or neither, so exactly one of the two must be there.
            if (o.contains("enabled") == o.contains("field")) {
                Err(op, "a script override names a \"field\" (with its \"value\") or sets \"enabled\"", nodePath);
                return;
            }
            if (o.contains("enabled")) {
                if (!o["enabled"].is_boolean()) Err(op + "/enabled", "expected true or false", nodePath);
                else script->SetEnabled(o["enabled"].get<bool>());
                return;
            }
            if (!o["field"].is_string()) {
                Err(op + "/field", "expected a field name", nodePath);
                return;
            }
            const std::string name = o["field"].get<std::string>();
            const FieldDesc* f = script->Type().FindField(name);
            if (!f) {
                Err(op + "/field", "unknown field '" + name + "' of " + type + " in the instance of " + source, nodePath);
                return;
            }
            // Tests for the key, not its content: a "value" of null is passed on to the field's
            // loader.
            if (!o.contains("value")) {
                Err(op, "a field override needs a \"value\"", nodePath);
                return;
            }
            // The source goes along so that a message can name the template file. Values load in
            // queue order, so of two overrides of one field the later one has the last word.
            pending.push_back({script, f, &o["value"], op + "/value", nodePath, source});
        }
    }
};

// While the content check runs, the lines of catalogue entries that fail to load are collected
// here instead of logged: the check reports each problem once, in its own list.
std::vector<std::string>* g_checkSink = nullptr;

// Redirects failure lines to the given list for as long as it lives, then puts back the sink it
// found. Sinks nest, so they must end in the reverse order of their creation, and the list must
// outlive its sink.
struct CheckSink {
    explicit CheckSink(std::vector<std::string>& lines) : saved(g_checkSink) { g_checkSink = &lines; }
    ~CheckSink() { g_checkSink = saved; }
    std::vector<std::string>* saved;
};

}  // namespace

// Takes part in the same nesting as CheckSink, but gathers the lines in a list of its own.
FailedEntries::FailedEntries() : saved_(g_checkSink) { g_checkSink = &lines_; }
FailedEntries::~FailedEntries() { g_checkSink = saved_; }

namespace {

// A copy of a list of references in which every asset entry that fails to load is null; the
// failures go to the log with the file, the JSON path and the asset's own error lines.
Json WithoutFailedAssets(const Json& list, const std::string& file, const std::string& jp) {
    Json out = list;
    for (size_t i = 0; i < out.size(); ++i) {
        const Json& e = out[i];
        if (!e.is_object() || !e.contains("asset") || !e["asset"].is_string()) continue;
        // Copied out because e refers into out, and the entry is set to null before the log line
        // uses the path.
        const std::string path = e["asset"].get<std::string>();
        try {
            AssetDatabase::Current().Load(AssetRefPath(e));
        } catch (const ContentFieldError&) {
            continue;  // the field's own loader reports a malformed reference
        } catch (const ContentError& err) {
            out[i] = nullptr;
            // During a check the asset's own lines are enough; the line about the entry left empty
            // is for the log only.
            if (g_checkSink) {
                g_checkSink->insert(g_checkSink->end(), err.lines().begin(), err.lines().end());
                continue;
            }
            for (auto& l : err.lines()) Log::Error(l);
            Log::Error(file + ": " + jp + "/" + std::to_string(i) + ": asset '" + path + "' failed to load; the entry is left empty");
        }
    }
    return out;
}

// A reference into an instance that failed to load fails too; that is no problem of its own.
bool IntoFailedInstance(const Json& value, const std::vector<std::string>& failed) {
    if (failed.empty()) return false;
    const std::string text = value.dump();
    for (auto& f : failed)
        if (text.find("\"" + f + "\"") != std::string::npos || text.find("\"" + f + "/") != std::string::npos) return true;
    return false;
}

// The second pass. Each field has its own try block, so one bad value does not keep the later ones
// from being loaded and checked.
void LoadFields(std::vector<PendingField>& pending, FileContext& ctx, std::vector<std::string>& errors,
                const std::vector<std::string>& failedInstances) {
    for (auto& p : pending) {
        const std::string where = ctx.fileName() + ": " + p.jsonPath + ": ";
        const std::string tail =
            (p.instance.empty() ? "" : " (field " + p.field->name + " in the instance of " + p.instance + ")") + At(p.nodePath);
        size_t before = ctx.nested.size();
        // Both ends of the range are allowed. Only plain numbers are tested here; a value of
        // another type goes straight to the field's loader.
        if (p.field->hasRange && p.value->is_number()) {
            double v = p.value->get<double>();
            if (!(v >= p.field->min && v <= p.field->max)) {
                errors.push_back(fmt::format("{}expected a number from {} to {}, got {}{}", where, p.field->min, p.field->max,
                                             JsonExcerpt(*p.value), tail));
                continue;
            }
        }
        try {
            // References that change their asset by overrides load as the derived asset's path.
            const Json folded = p.value->is_structured() ? FoldAssetOverrides(*p.value) : Json();
            const Json& value = p.value->is_structured() ? folded : *p.value;
            // For fields marked this way, an asset in a list that fails to load costs only its own
            // entry, not the whole file.
            if (p.field->failedAssetsLeaveEmpty && value.is_array()) {
                p.field->load(*p.script, WithoutFailedAssets(value, ctx.fileName(), p.jsonPath), ctx);
                continue;
            }
            p.field->load(*p.script, value, ctx);
        } catch (const ContentFieldError& e) {
            // First the lines of the assets this field tried to load, then the field's own line,
            // unless it merely points into an instance already reported.
            errors.insert(errors.end(), ctx.nested.begin() + static_cast<long>(before), ctx.nested.end());
            if (!IntoFailedInstance(*p.value, failedInstances)) errors.push_back(where + e.what() + tail);
        } catch (const std::exception& e) { errors.push_back(where + e.what() + tail); }
    }
}

// Makes "template" files loadable as assets. The single root is wrapped in an array so that scenes
// and templates share one loader.
AssetKindRegistration g_templateKind("template", [](const std::string& path, const Json* json, LoadContext&) -> std::unique_ptr<Asset> {
    if (!json->contains("root")) throw ContentFieldError("/root: a template needs a \"root\" node");
    auto roots = SceneLoader::LoadRoots(Json::array({(*json)["root"]}), path, "/root");
    // LoadRoots numbers the single root as /root/0; that is only in messages.
    auto t = std::make_unique<NodeTemplate>();
    // The name is read before the next line moves the root away. roots[0] exists because an entry
    // that yields no node is reported, and LoadRoots throws when there are errors.
    t->SetName(roots[0]->name());
    t->SetRoot(std::move(roots[0]));
    return t;
});

}  // namespace

// Builds all roots, then loads the queued fields, then decides. It either returns a tree for each
// entry or throws with the collected lines.
std::vector<std::unique_ptr<Node>> SceneLoader::LoadRoots(const Json& roots, const std::string& file, const std::string& jsonPath) {
    std::vector<std::string> errors;
    std::vector<PendingField> pending;
    std::vector<std::unique_ptr<Node>> out;
    if (!roots.is_array()) throw ContentError({file + ": " + jsonPath + ": expected an array of nodes"});
    Builder b{file, errors, pending};
    for (size_t i = 0; i < roots.size(); ++i) {
        // A template's only root is called "/root" in messages, as in its file; scene roots are
        // numbered, as in "/roots/0".
        std::string jp = roots.size() == 1 && jsonPath == "/root" ? jsonPath : jsonPath + "/" + std::to_string(i);
        if (auto n = b.Node(roots[i], jp, "")) out.push_back(std::move(n));
    }
    std::vector<Node*> raw;
    // The context looks but does not own; out keeps the nodes alive while the fields load.
    for (auto& r : out) raw.push_back(r.get());
    FileContext ctx(file, raw);
    LoadFields(pending, ctx, errors, b.failedInstances);
    if (!errors.empty()) throw ContentError(errors);  // `out` goes with the throw: nothing half-loaded
    return out;
}

// The file's outer shape is checked first, and each fault there throws at once, since nothing
// below it could be read sensibly.
std::unique_ptr<Scene> SceneLoader::LoadSceneFile(const std::string& path, int buildIndex) {
    Json j = AssetDatabase::ReadJson(path);
    if (!j.is_object() || !j.contains("kind") || j["kind"] != "scene") throw ContentError({path + ": /kind: expected \"scene\""});
    if (!j.contains("roots")) throw ContentError({path + ": /roots: a scene needs \"roots\""});
    if (j.contains("name") && !j["name"].is_string()) throw ContentError({path + ": /name: expected a string"});
    auto roots = LoadRoots(j["roots"], path, "/roots");
    // Without a name the scene is called after its file: "scenes/main.json" gives "main".
    auto scene = std::make_unique<Scene>(j.contains("name") ? j["name"].get<std::string>() : std::filesystem::path(path).stem().string(),
                                         buildIndex);
    for (auto& r : roots) {
        // Only the roots are marked; NodeOrigin::Of climbs from a deeper node until it meets this.
        r->sourceFile = path;
        scene->AddRoot(std::move(r));
    }
    return scene;
}

// Tells the engine how many scenes there are and how to build one by index. The scene files
// themselves are not opened until the builder is called.
std::vector<std::string> SceneLoader::InstallProject(const std::string& projectFile) {
    std::vector<std::string> scenes = ProjectFile::Scenes(AssetDatabase::ReadJson(projectFile), projectFile);
    Engine& e = Engine::Current();
    e.sceneCount = static_cast<int>(scenes.size());
    // The list is captured by value because the engine keeps this function after InstallProject
    // has returned.
    e.sceneBuilder = [scenes](int index) -> std::unique_ptr<Scene> {
        if (index < 0 || index >= static_cast<int>(scenes.size()))
            throw ContentError({"project.json: /scenes: no scene with index " + std::to_string(index)});
        return LoadSceneFile(scenes[static_cast<size_t>(index)], index);
    };
    return scenes;
}

// The order in the file is the scene index, so the list is returned as written, with repeated
// names left in.
std::vector<std::string> ProjectFile::Scenes(const Json& j, const std::string& projectFile) {
    if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array())
        throw ContentError({projectFile + ": /scenes: expected an array of scene files"});
    std::vector<std::string> scenes;
    for (size_t i = 0; i < j["scenes"].size(); ++i) {
        if (!j["scenes"][i].is_string()) throw ContentError({projectFile + ": /scenes/" + std::to_string(i) + ": expected a file name"});
        scenes.push_back(j["scenes"][i].get<std::string>());
    }
    if (scenes.empty()) throw ContentError({projectFile + ": /scenes: a project needs at least one scene"});
    return scenes;
}

// The trip through text turns the saver's own JSON type into the Json that the loader reads.
Json SceneLoader::SaveNode(const Node& n) { return Json::parse(SceneSaver::SaveNode(n).dump()); }

Json SceneLoader::SaveScene(const Scene& s) { return Json::parse(SceneSaver::SaveScene(s).dump()); }

namespace {
// The problem a line reports: for a problem inside an instanced template ("a.json: /x/instance:
// t.json: /root/y: reason") that is the template's own line, which the check of the template
// file reports too; each problem is listed once.
std::string ProblemKey(const std::string& line) {
    static const std::string marker = "/instance: ";
    // Goes from the last marker to the left and stops at the first rest that begins with a .json
    // name. "a.json: /roots/0/instance: t.json: /root/y: bad" gives "t.json: /root/y: bad". If the
    // template itself lacks an instance file, the text behind the last marker is only a reason, so
    // the marker before it decides.
    for (size_t at = line.rfind(marker); at != std::string::npos; at = at == 0 ? std::string::npos : line.rfind(marker, at - 1)) {
        std::string rest = line.substr(at + marker.size());
        size_t colon = rest.find(": ");
        if (colon != std::string::npos && colon > 5 && rest.compare(colon - 5, 5, ".json") == 0 && rest.find(' ') > colon) return rest;
    }
    return line;
}
}  // namespace

// Loads the project's scenes first, then the remaining content files under the root, and returns
// the lines without repeats. As a side effect the engine is left with the project's scene count
// and builder.
std::vector<std::string> SceneLoader::CheckAll() {
    std::vector<std::string> errors;
    CheckSink sink(errors);
    std::vector<std::string> sceneFiles;
    try {
        // Without a readable project file the check ends here with that file's lines alone.
        sceneFiles = InstallProject();
    } catch (const ContentError& e) { return e.lines(); }
    std::set<std::string> seen;
    for (size_t i = 0; i < sceneFiles.size(); ++i) {
        // Noted before the load, so a scene that fails is not loaded a second time by the walk
        // below.
        seen.insert(sceneFiles[i]);
        try {
            LoadSceneFile(sceneFiles[i], static_cast<int>(i));
        } catch (const ContentError& e) {
            errors.insert(errors.end(), e.lines().begin(), e.lines().end());
        } catch (const std::exception& e) { errors.push_back(sceneFiles[i] + ": /: " + e.what()); }
    }
    const auto& root = AssetDatabase::Root();
    // If the root folder cannot be opened, ec is set and the loop does not run.
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec); !ec && it != std::filesystem::recursive_directory_iterator();
         ++it) {
        if (!it->is_regular_file()) continue;
        // Forward slashes on every platform, so that the name compares equal to those in the
        // project file.
        std::string rel = std::filesystem::relative(it->path(), root).generic_string();
        const auto ext = it->path().extension();
        // Models are checked whether or not anything uses them yet.
        const bool model = ext == ".gltf" || ext == ".glb";
        if ((ext != ".json" && !model) || rel == "project.json" || seen.count(rel)) continue;
        try {
            if (model) {
                AssetDatabase::Current().Load(rel);
                continue;
            }
            Json j = AssetDatabase::ReadJson(rel);
            // Index -1 marks a scene that the project does not list. JSON without a "kind" is
            // read, which shows whether it parses, and then left alone.
            if (j.is_object() && j.contains("kind") && j["kind"] == "scene") LoadSceneFile(rel, -1);
            else if (j.is_object() && j.contains("kind")) AssetDatabase::Current().Load(rel);
        } catch (const ContentError& e) {
            for (auto& l : e.lines())
                if (std::find(errors.begin(), errors.end(), l) == errors.end()) errors.push_back(l);
        } catch (const std::exception& e) {
            // Whatever the cause, one line for this file, and the check goes on with the rest.
            errors.push_back(rel + ": /: " + e.what());
        }
    }
    // Lines that come down to the same problem share a key, and the first one stays. Project
    // scenes were loaded first, so the line kept is often the one that shows where a template is
    // used.
    std::vector<std::string> once;
    std::set<std::string> keys;
    for (auto& l : errors)
        if (keys.insert(ProblemKey(l)).second) once.push_back(l);
    return once;
}

// Returns null when the project or its first scene cannot be loaded. The sink's list is dropped at
// the end, which keeps these failures out of the log.
std::unique_ptr<Scene> SceneLoader::LoadFirstSceneForCheck(std::string& file) {
    std::vector<std::string> reported;  // CheckAll reports them
    CheckSink sink(reported);
    try {
        Json project = AssetDatabase::ReadJson("project.json");
        if (!project.is_object() || !project.contains("scenes") || !project["scenes"].is_array() || project["scenes"].empty() ||
            !project["scenes"][0].is_string())
            return nullptr;
        // Set before the load, so the caller learns the file name even when the scene itself
        // fails.
        file = project["scenes"][0].get<std::string>();
        return LoadSceneFile(file, 0);
    } catch (const ContentError&) { return nullptr; }
}

}  // namespace engine
