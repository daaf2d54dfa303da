/*
 * Builds a JSON Schema for scene and template files out of the registered script types. Generate
 * collects the names of types and operations, writes shared definitions that refer to each other
 * by name, adds checks for each type's fields, and ends with a choice on the file's "kind".
 * Because the references are plain strings, a definition may be used before it is filled in, but
 * it must exist by the end.
 */
#include "engine/content/ContentSchema.h"

#include <set>

#include "engine/content/SceneSaver.h"

namespace engine {
namespace {

Json Vec3Schema() { return {{"type", "array"}, {"items", {{"type", "number"}}}, {"minItems", 3}, {"maxItems", 3}}; }
Json Def(const std::string& name) { return {{"$ref", "#/definitions/" + name}}; }
// Builds an object schema that refuses keys not in `props`, so a misspelt key is an error. With
// nothing required, the "required" key is left out.
Json Obj(Json props, std::vector<std::string> required = {}) {
    Json o = {{"type", "object"}, {"properties", std::move(props)}, {"additionalProperties", false}};
    if (!required.empty()) o["required"] = required;
    return o;
}

}  // namespace

Json ContentSchema::Generate() {
    std::vector<const TypeInfo*> types;
    for (const TypeInfo* t : TypeRegistry::All())
        if (t->factory) types.push_back(t);
    Json typeNames = Json::array();
    // A set, as several types may share an operation name and an enum should list it once.
    std::set<std::string> ops;
    for (const TypeInfo* t : types) {
        typeNames.push_back(t->name);
        for (auto& o : t->ops) ops.insert(o.name);
    }

    Json defs = Json::object();
    defs["vec3"] = Vec3Schema();
    // The range 0..1 is told only in the description; the array form checks just for three or four
    // numbers.
    defs["color"] = {{"description", "\"#rrggbb\", \"#rrggbbaa\" or [r, g, b(, a)] in 0..1"},
                     {"oneOf",
                      {{{"type", "string"}, {"pattern", "^#([0-9a-fA-F]{6}|[0-9a-fA-F]{8})$"}},
                       {{"type", "array"}, {"items", {{"type", "number"}}}, {"minItems", 3}, {"maxItems", 4}}}}};
    defs["nodeRef"] = {
        {"description", "a node of the same file by path from its root, or a template's root"},
        {"oneOf",
         {{{"type", "null"}}, Obj({{"node", {{"type", "string"}}}}, {"node"}), Obj({{"asset", {{"type", "string"}}}}, {"asset"})}}};
    defs["scriptRef"] = {{"description", "a script on a node of the same file"},
                         {"oneOf",
                          {{{"type", "null"}},
                           Obj({{"node", {{"type", "string"}}}, {"script", {{"enum", typeNames}}}}, {"node"}),
                           Obj({{"asset", {{"type", "string"}}}, {"script", {{"enum", typeNames}}}}, {"asset"})}}};
    defs["assetRef"] = {{"description", "an asset by path under the content folder"},
                        {"oneOf", {{{"type", "null"}}, Obj({{"asset", {{"type", "string"}}}}, {"asset"})}}};
    defs["binding"] = Obj({{"node", {{"type", "string"}}},
                           {"script", {{"enum", typeNames}}},
                           {"op", {{"enum", Json(ops)}}},
                           {"arg", {{"type", {"null", "integer", "number", "boolean", "string"}}}}},
                          {"node", "op"});
    defs["transform"] = Obj({{"position", Def("vec3")}, {"rotation", Def("vec3")}, {"scale", Def("vec3")}});
    // An entry with an "instance" key is checked as an instance and any other as a node, so the
    // keys of the two cannot be mixed.
    defs["entry"] = {{"if", {{"type", "object"}, {"required", {"instance"}}}}, {"then", Def("instance")}, {"else", Def("node")}};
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
    defs["instance"] = Obj({{"instance", {{"type", "string"}, {"description", "a template file under the content folder"}}},
                            {"name", {{"type", "string"}}},
                            {"active", {{"type", "boolean"}}},
                            {"transform", Def("transform")},
                            {"overrides", {{"type", "array"}, {"items", Def("override")}}}},
                           {"instance"});

    // A script entry: its "fields" checked against the type named by "type"; an override's
    // "value" against the field it names.
    Json scriptCases = Json::array();
    Json valueCases = Json::array();
    for (const TypeInfo* t : types) {
        // Runs parallel to t->fields by index; a null entry means there is no default to show.
        const std::vector<Json>& defaults = SceneSaver::FieldDefaults(*t);
        Json props = Json::object();
        for (size_t i = 0; i < t->fields.size(); ++i) {
            const FieldDesc& f = t->fields[i];
            // A field without a schema function gets an empty schema, which accepts any value.
            Json fs = f.schema ? f.schema() : Json::object();
            fs["description"] = f.typeName;
            if (i < defaults.size() && !defaults[i].is_null()) fs["default"] = defaults[i];
            props[f.name] = fs;
            // One case per field, applied when an override names this script and this field.
            // "required" matters in the condition: "properties" alone also holds when the keys are
            // absent, so an override that only renames a node would match every case.
            valueCases.push_back(
                {{"if",
                  {{"properties", {{"script", {{"const", t->name}}}, {"field", {{"const", f.name}}}}}, {"required", {"script", "field"}}}},
                 {"then", {{"properties", {{"value", f.schema ? f.schema() : Json::object()}}}}}});
        }
        Json fieldNames = Json::array();
        for (auto& f : t->fields) fieldNames.push_back(f.name);
        defs["fields." + t->name] = Obj(props);
        // Ties a script's "fields" to its type's definition. A type with fields a and b adds one
        // case here, and three to valueCases: one for each value and one for the allowed names.
        scriptCases.push_back({{"if", {{"properties", {{"type", {{"const", t->name}}}}}}},
                               {"then", {{"properties", {{"fields", Def("fields." + t->name)}}}}}});
        // Without this list, a field name the type lacks would match none of the cases above and
        // its value would pass unchecked.
        valueCases.push_back({{"if", {{"properties", {{"script", {{"const", t->name}}}}}, {"required", {"script", "field"}}}},
                              {"then", {{"properties", {{"field", {{"enum", fieldNames}}}}}}}});
    }
    defs["script"] =
        Obj({{"type", {{"enum", typeNames}}}, {"enabled", {{"type", "boolean"}, {"default", true}}}, {"fields", {{"type", "object"}}}},
            {"type"});
    // The cases narrow "fields", but the key must also be listed in the object above, because
    // "additionalProperties" looks only at the properties beside it. The same goes for "value" and
    // "field" in the override.
    defs["script"]["allOf"] = scriptCases;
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

    // The root is an entry, so a template may itself start from an instance of another.
    Json templateFile = Obj({{"kind", {{"const", "template"}}}, {"root", Def("entry")}}, {"kind", "root"});
    Json sceneFile =
        Obj({{"kind", {{"const", "scene"}}}, {"name", {{"type", "string"}}}, {"roots", {{"type", "array"}, {"items", Def("entry")}}}},
            {"kind", "roots"});
    // Requires the key as well, since otherwise a file without "kind" would count as a template.
    auto kindIs = [](const char* k) { return Json{{"properties", {{"kind", {{"const", k}}}}}, {"required", {"kind"}}}; };
    // Tests for a template, then for a scene. The inner choice has no "else", so a file of another
    // kind needs only to be an object.
    return {{"$schema", "http://json-schema.org/draft-07/schema#"},
            {"title", "Tapstory content file"},
            {"description", "Scenes and templates are checked in full; other kinds (clip, controller, material) are passed through."},
            {"type", "object"},
            {"definitions", defs},
            {"if", kindIs("template")},
            {"then", templateFile},
            {"else", {{"if", kindIs("scene")}, {"then", sceneFile}}}};
}

}  // namespace engine
