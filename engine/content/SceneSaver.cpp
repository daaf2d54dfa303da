/*
 * Turns live node trees into ordered JSON and that JSON into text. Each node goes through
 * SaveEntry, which either writes the node in full minus default values or, for an instance, loads
 * its template and writes only the differences as overrides; both ways call SaveEntry again for
 * child nodes. A save context travels along and gives the node paths that field values may need,
 * and which context is used depends on whether a value is being compared or written. The formatter
 * at the end works on finished JSON alone and knows nothing of nodes.
 */
#include "engine/content/SceneSaver.h"

#include <map>

#include "engine/content/AssetDatabase.h"
#include "engine/content/ContentError.h"
#include "engine/content/FieldTraits.h"
#include "engine/content/NodeTemplate.h"

namespace engine {
namespace {

// Counted in bytes from the start of the line; a comma after the value is not included.
constexpr size_t kLineWidth = 120;

OrderedJson Ordered(const Json& j) {
    if (j.is_object()) {
        OrderedJson o = OrderedJson::object();
        for (auto it = j.begin(); it != j.end(); ++it) o[it.key()] = Ordered(it.value());
        return o;
    }
    if (j.is_array()) {
        OrderedJson a = OrderedJson::array();
        for (auto& e : j) a.push_back(Ordered(e));
        return a;
    }
    // A scalar crosses between the two JSON types as text, which keeps integers and floats apart.
    return OrderedJson::parse(j.dump());
}

// Paths of nodes from the roots of the file being saved ("Level1/Views/Start").
class TreeSaveContext : public SaveContext {
public:
    // Keeps raw pointers, so the nodes must outlive the context.
    explicit TreeSaveContext(std::vector<const Node*> roots) : roots_(std::move(roots)) {}
    // The first root that contains the node wins, and a node under none of them gives an empty
    // path.
    std::string PathOf(const Node& n) override {
        for (const Node* r : roots_)
            if (n.IsChildOf(r)) {
                std::string p = n.name();
                // Stops at the root's parent, not at the root, so the root's own name is included
                // and names above a saved subtree are not.
                for (const Node* a = n.parent(); a && a != r->parent(); a = a->parent()) p = a->name() + "/" + p;
                return p;
            }
        return {};
    }

private:
    std::vector<const Node*> roots_;
};

// Paths inside an instance written as the template file would write them (its root under the
// template root's name), so that a reference the instance did not change compares equal.
class InstanceSaveContext : public SaveContext {
public:
    InstanceSaveContext(const Node& inst, std::string rootName, SaveContext& outer)
        : inst_(inst), rootName_(std::move(rootName)), outer_(outer) {}
    // With a template root "Groom" and an instance renamed "Bob", the node Head/Mouth inside it
    // gives "Groom/Head/Mouth", just as TreeSaveContext does for the template's own node.
    std::string PathOf(const Node& n) override {
        if (!n.IsChildOf(&inst_)) {
            std::string p = outer_.PathOf(n);
            return p.empty() ? p : "\x01" + p;  // outside the instance: never equal to a template path
        }
        std::string p = rootName_;
        std::string rel;
        for (const Node* a = &n; a != &inst_; a = a->parent()) rel = rel.empty() ? a->name() : a->name() + "/" + rel;
        return rel.empty() ? p : p + "/" + rel;
    }

private:
    const Node& inst_;
    std::string rootName_;
    SaveContext& outer_;
};

class NullSaveContext : public SaveContext {
public:
    std::string PathOf(const Node&) override { return {}; }
};

// Each script type's fields as a fresh script has them: a field equal to that is left out.
const std::vector<Json>& Defaults(const TypeInfo& info) {
    // Keyed by the address of the type info and filled once per type. A map keeps its elements in
    // place, so references returned earlier stay valid when other types are added.
    static std::map<const TypeInfo*, std::vector<Json>> cache;
    auto it = cache.find(&info);
    if (it != cache.end()) return it->second;
    std::vector<Json> values;
    // Without a factory the list stays empty, and SaveScript then writes every field.
    if (info.factory) {
        std::unique_ptr<Script> fresh = info.factory();
        NullSaveContext ctx;
        for (auto& f : info.fields) values.push_back(f.save(*fresh, ctx));
    }
    return cache.emplace(&info, std::move(values)).first->second;
}

OrderedJson Vec(const Json& a) { return Ordered(a); }

Json PositionJson(const Node& n) {
    Vec3 p = n.transform.localPosition();
    return Json::array({detail::FloatJson(p.x), detail::FloatJson(p.y), detail::FloatJson(p.z)});
}
Json RotationJson(const Node& n) {
    Vec3 e = n.transform.localEulerAngles();
    return Json::array({detail::AngleJson(e.x), detail::AngleJson(e.y), detail::AngleJson(e.z)});
}
Json ScaleJson(const Node& n) {
    Vec3 s = n.transform.localScale();
    return Json::array({detail::FloatJson(s.x), detail::FloatJson(s.y), detail::FloatJson(s.z)});
}
// JSON numbers compare by value, so these integers also match 0.0 and 1.0.
const Json kZero = Json::array({0, 0, 0});
const Json kOne = Json::array({1, 1, 1});

OrderedJson SaveEntry(const Node& n, SaveContext& ctx);

OrderedJson SaveScript(const Script& sc, SaveContext& ctx) {
    OrderedJson o = {{"type", sc.TypeName()}};
    if (!sc.enabled()) o["enabled"] = false;
    const TypeInfo& info = sc.Type();
    const std::vector<Json>& defaults = Defaults(info);
    OrderedJson fields = OrderedJson::object();
    // Defaults are matched to fields by index, so both lists must follow the order of info.fields.
    for (size_t i = 0; i < info.fields.size(); ++i) {
        Json v = info.fields[i].save(sc, ctx);
        if (i < defaults.size() && v == defaults[i]) continue;
        fields[info.fields[i].name] = Ordered(v);
    }
    if (!fields.empty()) o["fields"] = fields;
    return o;
}

// Writes the name always and the rest only where it differs from the default. Children get the
// same context, so their paths start from the same roots.
OrderedJson SavePlain(const Node& n, SaveContext& ctx) {
    OrderedJson j = OrderedJson::object();
    j["name"] = n.name();
    if (!n.activeSelf()) j["active"] = false;
    if (n.tag() != "Untagged") j["tag"] = n.tag();
    if (n.layer != 0) j["layer"] = n.layer;
    if (n.hideFlags != 0) j["hideFlags"] = n.hideFlags;
    if (Json p = PositionJson(n); p != kZero) j["position"] = Vec(p);
    if (Json r = RotationJson(n); r != kZero) j["rotation"] = Vec(r);
    if (Json s = ScaleJson(n); s != kOne) j["scale"] = Vec(s);
    if (!n.scripts().empty()) {
        OrderedJson scripts = OrderedJson::array();
        for (auto& sc : n.scripts())
            if (!sc->pendingDestroy()) scripts.push_back(SaveScript(*sc, ctx));
        j["scripts"] = scripts;
    }
    if (n.childCount() > 0) {
        OrderedJson ch = OrderedJson::array();
        for (auto& c : n.children()) ch.push_back(SaveEntry(*c, ctx));
        j["children"] = ch;
    }
    return j;
}

// Gives the values of a that differ from b, compared in their written form. A vector is written
// whole even if one component differs: [1,0,0] against [0,0,0] gives [1,0,0].
OrderedJson TransformDiff(const Node& a, const Node& b) {
    OrderedJson t = OrderedJson::object();
    if (Json p = PositionJson(a); p != PositionJson(b)) t["position"] = Vec(p);
    if (Json r = RotationJson(a); r != RotationJson(b)) t["rotation"] = Vec(r);
    if (Json s = ScaleJson(a); s != ScaleJson(b)) t["scale"] = Vec(s);
    return t;
}

// Collects the overrides for one instance. It holds references to the caller's contexts and nodes,
// so it must not outlive the SaveInstance call that makes it.
struct InstanceDiff {
    const std::string& source;
    SaveContext& outer;
    InstanceSaveContext& instCtx;
    TreeSaveContext& tplCtx;
    const Node& instRoot;
    OrderedJson overrides = OrderedJson::array();

    [[noreturn]] void Mismatch(const Node& n, const std::string& why) {
        throw ContentError({source + ": the instance at '" + n.Path() + "' cannot be saved as an instance: " + why});
    }

    // Steps through instance and template side by side, pairing scripts and children by index, so
    // additions must come after what the template has. The path is relative to the instance root
    // and empty for the root itself.
    void Walk(const Node& inst, const Node& tpl, const std::string& path) {
        // Puts the path first, then the extra keys, then the value, as in { "path", "script",
        // "field", "value" }.
        auto add = [&](const char* key, OrderedJson value, OrderedJson extra = nullptr) {
            OrderedJson o = {{"path", path}};
            if (extra.is_object())
                for (auto& [k, v] : extra.items()) o[k] = v;
            o[key] = std::move(value);
            overrides.push_back(std::move(o));
        };
        // The root's own active flag and transform are written by SaveInstance on the entry
        // itself.
        if (&inst != &instRoot) {
            if (inst.activeSelf() != tpl.activeSelf()) add("active", inst.activeSelf());
            if (OrderedJson t = TransformDiff(inst, tpl); !t.empty()) add("transform", t);
        }
        const auto& is = inst.scripts();
        const auto& ts = tpl.scripts();
        if (is.size() < ts.size()) Mismatch(inst, "a script of the template was removed");
        for (size_t i = 0; i < ts.size(); ++i) {
            const Script& a = *is[i];
            const Script& b = *ts[i];
            if (&a.Type() != &b.Type()) Mismatch(inst, "its scripts differ from the template's");
            // An override names a script by type alone, so looking up that type must lead back to
            // this very script.
            if (inst.GetScriptByType(b.TypeName()) != &a) Mismatch(inst, "two scripts of type " + b.TypeName() + " cannot be told apart");
            if (a.enabled() != b.enabled()) add("enabled", a.enabled(), {{"script", a.TypeName()}});
            for (auto& f : a.Type().fields) {
                // Both sides are saved with paths in the template's form, so a reference to the
                // matching node compares equal.
                if (f.save(a, instCtx) == f.save(b, tplCtx)) continue;
                // Saved a second time with the outer context, because the written value needs
                // paths of the file being saved.
                add("value", Ordered(f.save(a, outer)), {{"script", a.TypeName()}, {"field", f.name}});
            }
        }
        if (is.size() > ts.size()) {
            OrderedJson added = OrderedJson::array();
            for (size_t i = ts.size(); i < is.size(); ++i)
                if (!is[i]->pendingDestroy()) added.push_back(SaveScript(*is[i], outer));
            add("scripts", added);
        }
        if (inst.childCount() < tpl.childCount()) Mismatch(inst, "a child of the template was removed");
        if (inst.childCount() > tpl.childCount()) {
            OrderedJson added = OrderedJson::array();
            // Added children are full entries of their own and may be instances too.
            for (int i = tpl.childCount(); i < inst.childCount(); ++i) added.push_back(SaveEntry(*inst.GetChild(i), outer));
            add("children", added);
        }
        // If the template's "ArmL" is now "LeftArm", the rename goes out under path "ArmL" and
        // everything below it under "LeftArm". The rename must therefore be pushed before the walk
        // into the child.
        for (int i = 0; i < tpl.childCount(); ++i) {
            const Node& ic = *inst.GetChild(i);
            const Node& tc = *tpl.GetChild(i);
            std::string p = path.empty() ? ic.name() : path + "/" + ic.name();
            // A renamed child: found by its template name, later overrides use the new one.
            if (ic.name() != tc.name())
                overrides.push_back({{"path", path.empty() ? tc.name() : path + "/" + tc.name()}, {"name", ic.name()}});
            // Overrides find nodes by path, so siblings sharing a name would make the target
            // ambiguous; the save throws instead.
            if (instRoot.Find(p) != &ic) Mismatch(ic, "two nodes at '" + p + "' cannot be told apart");
            Walk(ic, tc, p);
        }
    }
};

OrderedJson SaveInstance(const Node& n, SaveContext& ctx) {
    NodeTemplate* t = AssetDatabase::Current().Load<NodeTemplate>(n.instanceOf);
    const Node& tpl = *t->root();
    OrderedJson j = {{"instance", n.instanceOf}, {"name", n.name()}};
    if (n.activeSelf() != tpl.activeSelf()) j["active"] = n.activeSelf();
    if (OrderedJson tr = TransformDiff(n, tpl); !tr.empty()) j["transform"] = tr;
    // Takes the template root's name, not the instance's, so that its paths line up with those of
    // tplCtx.
    InstanceSaveContext instCtx(n, tpl.name(), ctx);
    TreeSaveContext tplCtx({&tpl});
    InstanceDiff diff{n.instanceOf, ctx, instCtx, tplCtx, n};
    diff.Walk(n, tpl, "");
    if (!diff.overrides.empty()) j["overrides"] = std::move(diff.overrides);
    return j;
}

OrderedJson SaveEntry(const Node& n, SaveContext& ctx) { return n.instanceOf.empty() ? SavePlain(n, ctx) : SaveInstance(n, ctx); }

std::string Compact(const OrderedJson& j) {
    if (j.is_object()) {
        if (j.empty()) return "{}";
        std::string s = "{";
        bool first = true;
        for (auto it = j.begin(); it != j.end(); ++it) {
            s += first ? "" : ", ";
            first = false;
            // Dumping the key as a JSON string adds the quotes and escapes.
            s += OrderedJson(it.key()).dump() + ": " + Compact(it.value());
        }
        return s + "}";
    }
    if (j.is_array()) {
        if (j.empty()) return "[]";
        std::string s = "[";
        for (size_t i = 0; i < j.size(); ++i) s += (i ? ", " : "") + Compact(j[i]);
        return s + "]";
    }
    return j.dump();
}

// Puts a value on one line if it fits, otherwise breaks it and lets each element decide for
// itself. The column is where the value starts, the indent that of its line: at column 100, 20
// bytes still fit and 21 do not. Scalars and empty containers are never broken.
void Write(std::string& out, const OrderedJson& j, size_t indent, size_t column) {
    std::string c = Compact(j);
    if (!j.is_structured() || j.empty() || column + c.size() <= kLineWidth) {
        out += c;
        return;
    }
    std::string pad(indent + 2, ' ');
    if (j.is_object()) {
        out += "{\n";
        size_t i = 0;
        for (auto it = j.begin(); it != j.end(); ++it, ++i) {
            std::string key = OrderedJson(it.key()).dump() + ": ";
            out += pad + key;
            // The value starts after its key: at indent 0, "name" with quotes, colon and space
            // takes 8 bytes, so the column is 10.
            Write(out, it.value(), indent + 2, indent + 2 + key.size());
            out += i + 1 < j.size() ? ",\n" : "\n";
        }
        out += std::string(indent, ' ') + "}";
        return;
    }
    out += "[\n";
    for (size_t i = 0; i < j.size(); ++i) {
        out += pad;
        Write(out, j[i], indent + 2, indent + 2);
        out += i + 1 < j.size() ? ",\n" : "\n";
    }
    out += std::string(indent, ' ') + "]";
}

}  // namespace

const std::vector<Json>& SceneSaver::FieldDefaults(const TypeInfo& info) { return Defaults(info); }

// The node is the only root, so references to nodes outside its tree get an empty path.
OrderedJson SceneSaver::SaveNode(const Node& n) {
    TreeSaveContext ctx({&n});
    return SaveEntry(n, ctx);
}

OrderedJson SceneSaver::SaveTemplate(const Node& root) { return {{"kind", "template"}, {"root", SaveNode(root)}}; }

OrderedJson SceneSaver::SaveRoots(const std::string& name, const std::vector<const Node*>& roots) {
    // One context covers all roots, so a reference from one root's tree into another still gets a
    // path.
    TreeSaveContext ctx(roots);
    OrderedJson arr = OrderedJson::array();
    for (const Node* r : roots) arr.push_back(SaveEntry(*r, ctx));
    return {{"kind", "scene"}, {"name", name}, {"roots", arr}};
}

OrderedJson SceneSaver::SaveScene(const Scene& s) {
    std::vector<const Node*> roots;
    for (auto& r : s.roots()) roots.push_back(r.get());
    return SaveRoots(s.name(), roots);
}

// For text placed inside an existing line: the first line gets no indent and no newline is added
// at the end.
std::string SceneSaver::FormatAt(const OrderedJson& j, size_t indent, size_t column) {
    std::string out;
    Write(out, j, indent, column);
    return out;
}

std::string SceneSaver::Format(const OrderedJson& j) {
    std::string out;
    Write(out, j, 0, 0);
    return out + "\n";
}

}  // namespace engine
