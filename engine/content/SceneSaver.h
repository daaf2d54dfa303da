#pragma once
// Writes node trees back to content files in the form the loader reads. Only what differs
// from a script's defaults is written; a node instanced from a template file is written as
// that instance with only what differs from the template (its overrides), never flattened.
// The text is canonical, so a shipped file loads and saves back to the same bytes.
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/TypeInfo.h"
#include "engine/core/Scene.h"

namespace engine {

using OrderedJson = nlohmann::ordered_json;

class SceneSaver {
public:
    // Throws ContentError when an instance's tree no longer matches its template's (a child
    // removed, renamed or reordered, a script removed): overrides cannot say that.
    static OrderedJson SaveNode(const Node& n);
    static OrderedJson SaveTemplate(const Node& root);  // {"kind": "template", "root": ...}
    static OrderedJson SaveScene(const Scene& s);       // {"kind": "scene", "name": ..., "roots": [...]}
    static OrderedJson SaveRoots(const std::string& name, const std::vector<const Node*>& roots);
    // Each field of a type as a fresh script of it saves it (what the saver leaves out).
    static const std::vector<Json>& FieldDefaults(const TypeInfo& info);
    // The file's text: two-space indents, anything that fits in a line of 120 columns on one line.
    static std::string Format(const OrderedJson& j);
    // One value laid out the same way where a line is already `indent` deep and the value starts
    // at `column`; no line break after it.
    static std::string FormatAt(const OrderedJson& j, size_t indent, size_t column);
};

}  // namespace engine
