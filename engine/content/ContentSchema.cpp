/*
 * Builds one JSON Schema document from the registered script types and from the templates found in
 * the content folder. Generate first fills a table of shared definitions that refer to each other
 * by name, so they may be recursive. It then adds an if/then case per script type and per field,
 * and one per template for the override paths allowed on its instances. Last come the layouts of
 * clip, controller and material files, which are written out here by hand and do not follow from
 * the registered types. The top level picks a layout by the file's "kind".
 */
#include "engine/content/ContentSchema.h"

#include <filesystem>
#include <map>
#include <set>

#include "engine/content/AssetDatabase.h"
#include "engine/content/NodeTemplate.h"
#include "engine/content/SceneSaver.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

// Exactly three numbers. A braced list whose elements are all pairs starting with a string becomes
// a JSON object, and other lists become arrays; all the nested literals below rely on this, so one
// missing pair of braces changes the result without a compile error.
Json Vec3Schema() { return {{"type", "array"}, {"items", {{"type", "number"}}}, {"minItems", 3}, {"maxItems", 3}}; }
// A reference by name lets a definition be used before it is filled and lets definitions form
// cycles, as node, entry and node do. In draft 7 the keywords beside "$ref" are ignored, so a
// default or description cannot be added to the result.
Json Def(const std::string& name) { return {{"$ref", "#/definitions/" + name}}; }
// Keys not listed in `props` are refused. That refusal sees only the properties declared in the
// same schema object, so a key whose real check sits in an "allOf" case must still be listed here,
// if only with a loose schema.
Json Obj(Json props, std::vector<std::string> required = {}) {
    Json o = {{"type", "object"}, {"properties", std::move(props)}, {"additionalProperties", false}};
    if (!required.empty()) o["required"] = required;
    return o;
}

// A field's values, within its sound range if it has one: an enum's values one by one.
Json FieldSchema(const FieldDesc& f) {
    // A field without a schema function starts from an empty object, which accepts every value.
    Json fs = f.schema ? f.schema() : Json::object();
    // An enum from 0 to 3 becomes the list 0, 1, 2, 3. A span of 64 or more falls through to a
    // plain minimum and maximum, which keeps the schema short.
    if (f.hasRange && f.kind == FieldKind::Enum && f.max - f.min < 64) {
        Json values = Json::array();
        for (int v = static_cast<int>(f.min); v <= static_cast<int>(f.max); ++v) values.push_back(v);
        fs["enum"] = values;
    } else if (f.hasRange) {
        fs["minimum"] = f.min;
        fs["maximum"] = f.max;
    }
    return fs;
}

// Each template file of the content folder with the paths of its nodes ("" its root), for
// checking overrides; none when no content folder or engine is there.
std::map<std::string, std::vector<std::string>> TemplatePaths() {
    std::map<std::string, std::vector<std::string>> out;
    std::error_code ec;
    const std::filesystem::path root = AssetDatabase::Root();
    // The folder "templates" only decides whether this is a content tree; the walk below covers
    // the whole root, so templates kept elsewhere are found too.
    if (!std::filesystem::is_directory(root / "templates", ec)) return out;
    AssetDatabase* db = nullptr;
    try {
        // A logic_error here is taken to mean that there is no engine to load templates with, and
        // the schema is then made without path checks.
        db = &AssetDatabase::Current();
    } catch (const std::logic_error&) { return out; }
    // The error code forms do not throw; an error in opening or advancing the walk ends it, and
    // the templates gathered so far are kept.
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec); !ec && it != std::filesystem::recursive_directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const std::string ext = it->path().extension().string();
        // Forward slashes on every platform, because this string becomes the constant that an
        // entry's "instance" text is compared with.
        const std::string rel = std::filesystem::relative(it->path(), root, ec).generic_string();
        if (ext == ".json") {
            try {
                // Looking at the kind first keeps scenes, clips and other JSON files from being
                // loaded as assets just to be dropped by the cast below.
                Json j = AssetDatabase::ReadJson(rel);
                if (!j.is_object() || j.value("kind", std::string()) != "template") continue;
            } catch (const ContentError&) { continue; }
        } else if (ext != ".gltf" && ext != ".glb") {
            continue;
        }
        NodeTemplate* tpl = nullptr;
        {
            LogCapture quiet;  // a file that does not load is --check-content's to report
            try {
                // The database owns the template, so the pointer stays usable after this block.
                // The cast gives null for an asset of another kind.
                tpl = dynamic_cast<NodeTemplate*>(db->Load(rel));
            } catch (const ContentError&) {}
        }
        if (!tpl || !tpl->root()) continue;
        std::vector<std::string>& paths = out[rel];
        // With a root "Body", the path "Body/Arm" is stored as "Arm", the form an override's
        // "path" has.
        const std::string prefix = tpl->root()->Path() + "/";
        tpl->root()->Walk([&](Node& n) {
            const std::string p = n.Path();
            // The root needs its own case: its path is one character shorter than the prefix, and
            // substr would throw out_of_range.
            paths.push_back(&n == tpl->root() ? std::string() : p.substr(prefix.size()));
        });
    }
    return out;
}

}  // namespace

Json ContentSchema::Generate() {
    std::vector<const TypeInfo*> types;
    // Types without a factory cannot be created from a file (copying a tree skips them as well),
    // so the schema does not offer them.
    for (const TypeInfo* t : TypeRegistry::All())
        if (t->factory) types.push_back(t);
    Json typeNames = Json::array();
    // The set merges operations of the same name from different types. The schema therefore
    // accepts an operation of any type in a binding, without checking that the bound script has
    // it.
    std::set<std::string> ops;
    for (const TypeInfo* t : types) {
        typeNames.push_back(t->name);
        for (auto& o : t->ops) ops.insert(o.name);
    }

    Json defs = Json::object();
    defs["vec3"] = Vec3Schema();
    defs["color"] = {{"description", "\"#rrggbb\", \"#rrggbbaa\" or [r, g, b(, a)] in 0..1"},
                     {"oneOf",
                      {{{"type", "string"}, {"pattern", "^#([0-9a-fA-F]{6}|[0-9a-fA-F]{8})$"}},
                       {{"type", "array"}, {"items", {{"type", "number"}}}, {"minItems", 3}, {"maxItems", 4}}}}};
    // Each form requires its own key and refuses the other's, so at most one matches, as "oneOf"
    // demands; a value holding both "node" and "asset" matches none.
    defs["nodeRef"] = {
        {"description", "a node of the same file by path from its root, or a template's root"},
        {"oneOf",
         {{{"type", "null"}}, Obj({{"node", {{"type", "string"}}}}, {"node"}), Obj({{"asset", {{"type", "string"}}}}, {"asset"})}}};
    // "script" is optional in both forms; only the node or the asset is required.
    defs["scriptRef"] = {{"description", "a script on a node of the same file"},
                         {"oneOf",
                          {{{"type", "null"}},
                           Obj({{"node", {{"type", "string"}}}, {"script", {{"enum", typeNames}}}}, {"node"}),
                           Obj({{"asset", {{"type", "string"}}}, {"script", {{"enum", typeNames}}}}, {"asset"})}}};
    // The empty object for "value" accepts anything, since the type depends on the place the path
    // leads to.
    defs["assetOverride"] = Obj({{"path", {{"type", "string"}, {"description", "keys, list indexes or entry names, by /"}}},
                                 {"value", Json::object()}},
                                {"path", "value"});
    defs["assetRef"] = {{"description", "an asset by path under the content folder, with values changed by path"},
                        {"oneOf",
                         {{{"type", "null"}},
                          Obj({{"asset", {{"type", "string"}}}, {"overrides", {{"type", "array"}, {"items", Def("assetOverride")}}}},
                              {"asset"})}}};
    defs["binding"] = Obj({{"node", {{"type", "string"}}},
                           {"script", {{"enum", typeNames}}},
                           {"op", {{"enum", Json(ops)}}},
                           {"arg", {{"type", {"null", "integer", "number", "boolean", "string"}}}}},
                          {"node", "op"});
    defs["transform"] = Obj({{"position", Def("vec3")}, {"rotation", Def("vec3")}, {"scale", Def("vec3")}});
    // Choosing by the presence of "instance" means that errors come from the one form that
    // applies. The "type" test matters because "required" passes for anything that is not an
    // object; such a value now goes to the node form and fails there.
    defs["entry"] = {{"if", {{"type", "object"}, {"required", {"instance"}}}}, {"then", Def("instance")}, {"else", Def("node")}};
    // No key is required, so an empty object is a valid node.
    defs["node"] = Obj({{"name", {{"type", "string"}}},
                        {"active", {{"type", "boolean"}, {"default", true}}},
                        {"tag", {{"type", "string"}, {"default", "Untagged"}}},
                        {"layer", {{"type", "integer"}, {"default", 0}}},
                        {"hideFlags", {{"type", "integer"}, {"minimum", 0}, {"default", 0}}},
                        {"position", Def("vec3")},
                        {"rotation", Def("vec3")},
                        {"scale", Def("vec3")},
                        {"scripts", {{"type", "array"}, {"items", Def("script")}}},
                        {"children", {{"type", "array"}, {"items", Def("entry")}}}});
    // Unlike a node, an instance keeps its pose under "transform" and has no "scripts" or
    // "children" of its own; those are added through overrides. EditSaver writes edits in this
    // same layout.
    defs["instance"] = Obj({{"instance", {{"type", "string"}, {"description", "a template file under the content folder"}}},
                            {"name", {{"type", "string"}}},
                            {"active", {{"type", "boolean"}}},
                            {"transform", Def("transform")},
                            {"overrides", {{"type", "array"}, {"items", Def("override")}}}},
                           {"instance"});

    // A script entry: its "fields" checked against the type named by "type"; an override's
    // "value" against the field it names.
    Json scriptCases = Json::array();
    // These cases end up in "override", while scriptCases end up in "script"; both are built in
    // the one loop over the types.
    Json valueCases = Json::array();
    for (const TypeInfo* t : types) {
        // The defaults run parallel to the type's fields by index.
        const std::vector<Json>& defaults = SceneSaver::FieldDefaults(*t);
        Json props = Json::object();
        for (size_t i = 0; i < t->fields.size(); ++i) {
            const FieldDesc& f = t->fields[i];
            Json fs = FieldSchema(f);
            fs["description"] = f.typeName;
            // A null default counts as no default, and a list shorter than the fields leaves the
            // rest without one.
            if (i < defaults.size() && !defaults[i].is_null()) fs["default"] = defaults[i];
            props[f.name] = fs;
            // "required" inside the "if" is essential: "properties" passes when a key is absent,
            // so without it an override that only sets "active" would match the case of every
            // field. The value's schema is made afresh, leaving out the description and default.
            valueCases.push_back(
                {{"if",
                  {{"properties", {{"script", {{"const", t->name}}}, {"field", {{"const", f.name}}}}}, {"required", {"script", "field"}}}},
                 {"then", {{"properties", {{"value", FieldSchema(f)}}}}}});
        }
        Json fieldNames = Json::array();
        for (auto& f : t->fields) fieldNames.push_back(f.name);
        defs["fields." + t->name] = Obj(props);
        // This condition has no "required", so an entry without "type" matches every case; it is
        // refused anyway, because "script" itself requires "type".
        scriptCases.push_back({{"if", {{"properties", {{"type", {{"const", t->name}}}}}}},
                               {"then", {{"properties", {{"fields", Def("fields." + t->name)}}}}}});
        // Catches a misspelt field: such an override matches none of the per-field cases above, so
        // only this list of names refuses it.
        valueCases.push_back({{"if", {{"properties", {{"script", {{"const", t->name}}}}}, {"required", {"script", "field"}}}},
                              {"then", {{"properties", {{"field", {{"enum", fieldNames}}}}}}}});
    }
    // "fields" is declared as any object only so that the key is allowed; the case for the entry's
    // type does the real check.
    defs["script"] =
        Obj({{"type", {{"enum", typeNames}}}, {"enabled", {{"type", "boolean"}, {"default", true}}}, {"fields", {{"type", "object"}}}},
            {"type"});
    defs["script"]["allOf"] = scriptCases;
    // Only "path" is required, and one override may change several things of its node at once.
    defs["override"] = Obj({{"path", {{"type", "string"}, {"description", "a node inside the instance, \"\" for its root"}}},
                            {"name", {{"type", "string"}}},
                            {"active", {{"type", "boolean"}}},
                            {"transform", Def("transform")},
                            {"children", {{"type", "array"}, {"items", Def("entry")}}},
                            {"scripts", {{"type", "array"}, {"items", Def("script")}}},
                            {"script", {{"enum", typeNames}}},
                            {"field", {{"type", "string"}}},
                            {"value", Json::object()},
                            {"enabled", {{"type", "boolean"}}}},
                           {"path"});
    defs["override"]["allOf"] = valueCases;

    // An instance's override paths name nodes of the template it instances, where the content
    // folder is at hand to say which.
    Json pathCases = Json::array();
    // Where an override renames a node or adds children, later ones may name those: the paths
    // of such an instance are left to --check-content.
    const Json grows = {{"contains", {{"anyOf", {{{"required", {"name"}}}, {{"required", {"children"}}}}}}}};
    // One case per template file, applied to the instances that name it.
    for (auto& [file, paths] : TemplatePaths()) {
        Json exact = {{"items", {{"properties", {{"path", {{"enum", paths}}}}}}}};
        // If any override of the instance has "name" or "children", the paths are not checked;
        // otherwise each must be in the list. For a template holding "" and "Arm", a lone override
        // at "Leg" is refused.
        pathCases.push_back({{"if", {{"properties", {{"instance", {{"const", file}}}}}, {"required", {"instance"}}}},
                             {"then", {{"properties", {{"overrides", {{"if", grows}, {"else", exact}}}}}}}});
    }
    // Draft 7 does not allow an empty "allOf", so the key is left out when no template was found.
    if (!pathCases.empty()) defs["instance"]["allOf"] = pathCases;

    // The other kinds of file, as their loaders read them.
    const Json num = {{"type", "number"}}, str = {{"type", "string"}}, boolean = {{"type", "boolean"}};
    // A state's clip is either a bare path or a reference object, which may carry overrides.
    defs["clipRef"] = {{"oneOf", {str, Def("assetRef")}}};
    Json curve = Obj({{"path", str},
                      {"property", {{"type", "string"},
                                    {"pattern", "^(active|local(Position|EulerAngles|Scale)\\.[xyz])$"}}},
                      {"script", {{"enum", typeNames}}},
                      {"field", str},
                      {"material", str},
                      {"keys", {{"type", "array"},
                                {"items", {{"type", "array"}, {"items", num}, {"minItems", 2}, {"maxItems", 4}}}}},
                      {"mode", {{"enum", {"linear", "smooth", "constant"}}}}});
    // A curve has exactly one kind of target: "property", "script" with "field", or "material".
    // One with both "property" and "material" is refused.
    curve["oneOf"] = {{{"required", {"property"}}}, {{"required", {"script", "field"}}}, {{"required", {"material"}}}};
    Json event = Obj({{"time", num}, {"op", {{"enum", Json(ops)}}}, {"arg", {{"type", {"null", "integer", "number", "boolean", "string"}}}},
                      {"script", {{"enum", typeNames}}}},
                     {"time", "op"});
    Json clipFile = Obj({{"kind", {{"const", "clip"}}}, {"name", str}, {"figure", str}, {"length", {{"type", "number"}, {"minimum", 0}}}, {"loop", boolean},
                         {"curves", {{"type", "array"}, {"items", curve}}}, {"events", {{"type", "array"}, {"items", event}}}},
                        {"kind"});
    Json parameter = Obj({{"name", str}, {"type", {{"enum", {"float", "int", "bool", "trigger"}}}}, {"default", {{"type", {"number", "boolean"}}}}},
                         {"name", "type"});
    Json state = Obj({{"name", str}, {"clip", Def("clipRef")}, {"speed", num}, {"speedParameter", str}, {"loop", boolean}}, {"name"});
    Json condition = Obj({{"param", str}, {"equals", {{"type", {"number", "boolean"}}}}, {"notEquals", num}, {"greater", num}, {"less", num}},
                         {"param"});
    Json transition = Obj({{"from", str}, {"to", str}, {"conditions", {{"type", "array"}, {"items", condition}}}, {"exitTime", num},
                           {"hasExitTime", boolean}, {"duration", {{"type", "number"}, {"minimum", 0}}}, {"offset", num},
                           {"canTransitionToSelf", boolean}},
                          {"from", "to"});
    // "minItems" makes a controller without states an error.
    Json controllerFile = Obj({{"kind", {{"const", "controller"}}}, {"figure", str}, {"parameters", {{"type", "array"}, {"items", parameter}}},
                               {"states", {{"type", "array"}, {"items", state}, {"minItems", 1}}},
                               {"transitions", {{"type", "array"}, {"items", transition}}}, {"defaultState", str}},
                              {"kind", "states"});
    // An object with free key names whose values must all fit one schema.
    auto named = [](Json values) { return Json{{"type", "object"}, {"additionalProperties", std::move(values)}}; };
    // The shader names are only a description, so the schema accepts a name that is not among
    // them.
    Json materialFile = Obj({{"kind", {{"const", "material"}}}, {"name", str}, {"shader", {{"type", "string"}, {"description", "Standard, Transparent, Unlit, Unlit/Transparent, Sprite, UI, UI/Gradient, Particles"}}}, {"color", Def("color")},
                             {"mainTexture", Def("assetRef")}, {"floats", named(num)}, {"ints", named({{"type", "integer"}})},
                             {"colors", named(Def("color"))}, {"renderQueue", {{"type", "integer"}}}},
                            {"kind"});

    // The root is an entry like any child, so a template's root may itself be an instance of
    // another template.
    Json templateFile = Obj({{"kind", {{"const", "template"}}}, {"root", Def("entry")}}, {"kind", "root"});
    Json sceneFile =
        Obj({{"kind", {{"const", "scene"}}}, {"name", {{"type", "string"}}}, {"roots", {{"type", "array"}, {"items", Def("entry")}}}},
            {"kind", "roots"});
    // Without "required", a file lacking "kind" would match all five cases at once and fail most
    // of them.
    auto kindIs = [](const char* k) { return Json{{"properties", {{"kind", {{"const", k}}}}}, {"required", {"kind"}}}; };
    // A file whose kind matches no case only has to be an object.
    return {{"$schema", "http://json-schema.org/draft-07/schema#"},
            {"title", "Tapstory content file"},
            {"description", "Scenes, templates, clips, controllers and materials; other kinds are passed through."},
            {"type", "object"},
            {"definitions", defs},
            {"allOf",
             {{{"if", kindIs("template")}, {"then", templateFile}},
              {{"if", kindIs("scene")}, {"then", sceneFile}},
              {{"if", kindIs("clip")}, {"then", clipFile}},
              {{"if", kindIs("controller")}, {"then", controllerFile}},
              {{"if", kindIs("material")}, {"then", materialFile}}}}};
}

}  // namespace engine
