/*
 * Writes values changed on a running node back into the scene or template file it came from, by
 * patching the file's text. Save finds the node's place through NodeOrigin, loads the file's
 * present text as a tree and keeps the edits whose running value differs from it. Apply then
 * patches the text one change at a time. The result is loaded again and compared with the running
 * values, and only after that does WriteText replace the file and UpdateLoadedTemplate bring the
 * template in memory up to date. Helpers report failure by throwing, and Save turns that into its
 * Result.
 */
#include "engine/content/EditSaver.h"

#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "engine/content/AssetDatabase.h"
#include "engine/content/ContentError.h"
#include "engine/content/FieldTraits.h"
#include "engine/content/JsonText.h"
#include "engine/content/NodeOrigin.h"
#include "engine/content/NodeTemplate.h"
#include "engine/content/SceneLoader.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/TypeInfo.h"

namespace engine {

namespace {

using OJ = nlohmann::ordered_json;
using What = EditSaver::Edit::What;

// Carries only the reason; Save puts the node's label in front when it fills the Result's message.
struct SaveError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Going through text turns a Json into the ordered type that JsonText takes. Objects built
// directly as OJ keep the order they are written in, so a new override starts with its "path".
OJ Ordered(const Json& j) { return OJ::parse(j.dump()); }

// The running tree's references as the file writes them; a node the file cannot name is noted.
class RunningContext : public SaveContext {
public:
    // Keeps a reference, so the origin must outlive this context.
    explicit RunningContext(const NodeOrigin& o) : o_(o) {}
    std::string PathOf(const Node& n) override {
        NodeOrigin other = NodeOrigin::Of(n);
        // A scene's nodes can name each other across roots. A template may have several running
        // copies, so there the file alone is not enough: the other node must hang under the same
        // copy's root.
        if (other.file == o_.file && (other.fileRoot == o_.fileRoot || !o_.isTemplate)) return other.PathInFile();
        if (!NodeTemplate::OfRoot(&n)) outside = &n;  // a template's root is written as its asset
        return {};
    }
    // Set as a side effect of saving a field and not cleared here; Save resets it before each
    // field and reads it afterwards.
    const Node* outside = nullptr;

private:
    const NodeOrigin& o_;
};

// A tree loaded from the file's text: paths from its roots.
class FreshContext : public SaveContext {
public:
    // Keeps a reference to the list, so the loaded trees must outlive this context.
    explicit FreshContext(const std::vector<std::unique_ptr<Node>>& roots) : roots_(roots) {}
    std::string PathOf(const Node& n) override {
        for (auto& r : roots_)
            if (n.IsChildOf(r.get())) {
                std::string p = n.name();
                // Grows from the node upwards: "Hand", "Arm/Hand", "Body/Arm/Hand" for a root
                // "Body". The form has to agree with PathInFile, because Save compares references
                // written through either context.
                for (const Node* a = n.parent(); a && a != r->parent(); a = a->parent()) p = a->name() + "/" + p;
                return p;
            }
        return {};
    }

private:
    const std::vector<std::unique_ptr<Node>>& roots_;
};

// One edit made concrete: which script (by type and its rank among the node's scripts of that
// type), and the value the running node holds.
struct Change {
    // Pointers into the running tree mean nothing in a tree loaded from text, so a script is found
    // again there by type and rank.
    EditSaver::Edit edit;
    std::string type;
    int rank = 0;
    // Null unless the edit is a field.
    const FieldDesc* field = nullptr;
    Json value;
    std::string name;
};

// The rank goes down only when the type matches, because && stops before it otherwise. For scripts
// Door, Light, Door and rank 1, the first Door lowers it to 0 and the second is returned.
const Script* NthOfType(const Node& n, const std::string& type, int rank) {
    for (auto& s : n.scripts())
        if (!s->pendingDestroy() && s->TypeName() == type && rank-- == 0) return s.get();
    return nullptr;
}

// Reads the running node, the file's present tree and the re-loaded tree in the same form, so that
// plain == can compare them.
Json ValueOf(const Node& n, const Change& c, SaveContext& ctx) {
    switch (c.edit.what) {
        case What::Active: return n.activeSelf();
        case What::Position: {
            Vec3 p = n.transform.localPosition();
            return Json::array({detail::FloatJson(p.x), detail::FloatJson(p.y), detail::FloatJson(p.z)});
        }
        case What::Rotation: {
            Vec3 e = n.transform.localEulerAngles();
            return Json::array({detail::AngleJson(e.x), detail::AngleJson(e.y), detail::AngleJson(e.z)});
        }
        case What::Scale: {
            Vec3 s = n.transform.localScale();
            return Json::array({detail::FloatJson(s.x), detail::FloatJson(s.y), detail::FloatJson(s.z)});
        }
        case What::Field: break;
    }
    // Only fields get here. A missing script is an error and not a null value, so it cannot pass
    // for a difference to save.
    const Script* s = NthOfType(n, c.type, c.rank);
    if (!s) throw SaveError("the file's node has no " + c.type + " (added in play?)");
    return c.field->save(*s, ctx);
}

std::vector<std::unique_ptr<Node>> LoadTree(const Json& j, const std::string& file) {
    const std::string kind = j.is_object() ? j.value("kind", std::string()) : std::string();
    // The single root is wrapped in a list so that both kinds go through LoadRoots and give a list
    // of trees.
    if (kind == "template" && j.contains("root")) return SceneLoader::LoadRoots(Json::array({j["root"]}), file, "/root");
    if (kind == "scene" && j.contains("roots")) return SceneLoader::LoadRoots(j["roots"], file, "/roots");
    throw SaveError("it is no scene or template file");
}

// The first root of that name decides; if the inner path is not under it, the result is null and
// no further root is tried.
Node* FindIn(const std::vector<std::unique_ptr<Node>>& roots, const NodeOrigin& o) {
    for (auto& r : roots)
        if (r->name() == o.rootName) return o.inner.empty() ? r.get() : r->Find(o.inner);
    return nullptr;
}

// An empty path gives an empty list, so Locate stays at the root for it.
std::vector<std::string> Split(const std::string& path) {
    std::vector<std::string> out;
    std::stringstream ss(path);
    for (std::string seg; std::getline(ss, seg, '/');) out.push_back(seg);
    return out;
}

// Where the node sits in the file's text: a node entry of its own, or inside the template
// instance `entry` at `sub` (a path inside that instance; empty for the instance's root).
struct Spot {
    size_t entry = std::string::npos;
    bool instance = false;
    std::string sub;
};

// An instance without a name of its own goes by its template's root. If the template does not
// load, it falls back to the name used for unnamed entries.
std::string InstanceRootName(const std::string& instanceFile) {
    try {
        if (const Node* r = AssetDatabase::Current().Load<NodeTemplate>(instanceFile)->root()) return r->name();
    } catch (const ContentError&) {}
    return "Node";
}

std::string EntryName(const JsonText& jt, size_t e) {
    if (jt.Member(e, "name") != std::string::npos) return jt.String(e, "name");
    if (jt.Member(e, "instance") != std::string::npos) return InstanceRootName(jt.String(e, "instance"));
    return "Node";
}

// An empty `sub` stands for the instance's root; Locate extends it on the way down.
Spot Enter(const JsonText& jt, size_t e) { return {e, jt.Member(e, "instance") != std::string::npos, ""}; }

// Accepts npos, so the result of Member can be passed in unchecked. The first entry of the name
// wins.
size_t ChildNamed(const JsonText& jt, size_t array, const std::string& name) {
    if (array == std::string::npos || jt.at(array).kind != JsonText::Kind::Array) return std::string::npos;
    for (size_t item : jt.at(array).items)
        if (jt.at(item).kind == JsonText::Kind::Object && EntryName(jt, item) == name) return item;
    return std::string::npos;
}

// Overrides of an instance entry at `sub` holding `key`, in file order.
std::vector<size_t> OverridesAt(const JsonText& jt, size_t entry, const std::string& sub, const char* key) {
    std::vector<size_t> out;
    size_t list = jt.Member(entry, "overrides");
    if (list == std::string::npos || jt.at(list).kind != JsonText::Kind::Array) return out;
    for (size_t o : jt.at(list).items)
        if (jt.at(o).kind == JsonText::Kind::Object && jt.String(o, "path") == sub && jt.Member(o, key) != std::string::npos)
            out.push_back(o);
    return out;
}

// Follows the node's path through the text. Example: for inner path "Arm/Hand", where "Arm" is an
// instance, the first step enters the Arm entry and the second finds no text for "Hand", so the
// result is that entry with `sub` "Hand".
Spot Locate(const JsonText& jt, const NodeOrigin& o) {
    Spot s;
    if (o.isTemplate) {
        size_t root = jt.Member(jt.root(), "root");
        if (root == std::string::npos) throw SaveError("the file has no \"root\"");
        s = Enter(jt, root);
    } else {
        size_t r = ChildNamed(jt, jt.Member(jt.root(), "roots"), o.rootName);
        if (r == std::string::npos) throw SaveError("the file has no root node '" + o.rootName + "'");
        s = Enter(jt, r);
    }
    for (const std::string& seg : Split(o.inner)) {
        if (!s.instance) {
            size_t c = ChildNamed(jt, jt.Member(s.entry, "children"), seg);
            if (c == std::string::npos) throw SaveError("the file has no node '" + seg + "' there (made in play?)");
            s = Enter(jt, c);
            continue;
        }
        // A child this file adds to the instance is an entry of its own.
        size_t added = std::string::npos;
        // Checked at every step, because such an entry holds its values itself and not through
        // overrides of the surrounding instance. The last match in file order is used.
        for (size_t ov : OverridesAt(jt, s.entry, s.sub, "children"))
            if (size_t c = ChildNamed(jt, jt.Member(ov, "children"), seg); c != std::string::npos) added = c;
        // Whether the template really has this node is not checked here; Save has already found it
        // in the tree loaded from the same text.
        if (added != std::string::npos) s = Enter(jt, added);
        else s.sub = s.sub.empty() ? seg : s.sub + "/" + seg;
    }
    return s;
}

// The member's index among the object's members: where a new key goes after.
size_t LastOf(const JsonText& jt, size_t object, std::initializer_list<const char*> keys) {
    // With members name, position, scripts and the keys of a node's head, the answer is 1, so a
    // new "rotation" lands after "position" and before the scripts. None of the keys present gives
    // npos.
    const auto& m = jt.at(object).members;
    size_t at = std::string::npos;
    for (size_t i = 0; i < m.size(); ++i)
        for (const char* k : keys)
            if (m[i].first == k) at = i;
    return at;
}

// `after` matters only when the key is new; an existing member keeps its place and only its value
// changes.
std::string SetMember(const JsonText& jt, size_t object, const std::string& key, const OJ& value, std::initializer_list<const char*> after) {
    if (size_t v = jt.Member(object, key); v != std::string::npos) return jt.Replace(v, value);
    return jt.AddMember(object, key, value, LastOf(jt, object, after));
}

// New overrides go to the end of the list, behind any that rename or add the nodes their path may
// depend on.
std::string AddOverride(const JsonText& jt, size_t entry, const OJ& o) {
    size_t list = jt.Member(entry, "overrides");
    if (list == std::string::npos) return jt.AddMember(entry, "overrides", OJ::array({o}));
    if (jt.at(list).kind != JsonText::Kind::Array) throw SaveError("the instance's \"overrides\" is not a list");
    return jt.Append(list, o);
}

// A field of a script entry: {"type": T, "fields": {...}}.
std::string SetScriptField(const JsonText& jt, size_t script, const std::string& field, const OJ& value) {
    // An entry with no "fields" yet gets the object together with its first field.
    size_t fields = jt.Member(script, "fields");
    if (fields == std::string::npos) return jt.AddMember(script, "fields", OJ{{field, value}});
    if (jt.at(fields).kind != JsonText::Kind::Object) throw SaveError("the script's \"fields\" is not an object");
    return SetMember(jt, fields, field, value, {});
}

// `rank` is a reference so that a search can go on in another list: with rank 2 and one match in
// the first list, 1 is left, and the second match of the next list is returned.
size_t NthScriptEntry(const JsonText& jt, size_t scripts, const std::string& type, int& rank) {
    if (scripts == std::string::npos || jt.at(scripts).kind != JsonText::Kind::Array) return std::string::npos;
    for (size_t s : jt.at(scripts).items)
        if (jt.String(s, "type") == type && rank-- == 0) return s;
    return std::string::npos;
}

// Meant for the three transform edits only; every other value would come out as "scale".
const char* TransformKey(What w) { return w == What::Position ? "position" : w == What::Rotation ? "rotation" : "scale"; }

// Makes one change and returns the whole new text. The entry indexes belong to one parse, so each
// call parses and locates again. The value goes to one of three places: the node's own entry, the
// instance entry for an instance's root, or an override for a node deeper inside.
std::string Apply(const std::string& text, const NodeOrigin& o, const Change& c) {
    JsonText jt(text);
    Spot s = Locate(jt, o);
    const OJ value = Ordered(c.value);
    const std::initializer_list<const char*> nodeKeys = {"name", "active", "tag", "layer", "hideFlags", "position", "rotation", "scale"};
    if (c.edit.what == What::Active) {
        if (!s.instance) return SetMember(jt, s.entry, "active", value, {"name"});
        if (s.sub.empty()) return SetMember(jt, s.entry, "active", value, {"instance", "name"});
        auto at = OverridesAt(jt, s.entry, s.sub, "active");
        // Of several overrides setting this, the last in the file is edited, so that no later one
        // undoes the change.
        if (!at.empty()) return jt.Replace(jt.Member(at.back(), "active"), value);
        return AddOverride(jt, s.entry, OJ{{"path", s.sub}, {"active", value}});
    }
    if (c.edit.what != What::Field) {
        const char* key = TransformKey(c.edit.what);
        // A plain node holds its pose keys directly; an instance and an override hold them inside
        // "transform".
        if (!s.instance) return SetMember(jt, s.entry, key, value, nodeKeys);
        if (s.sub.empty()) {
            size_t t = jt.Member(s.entry, "transform");
            if (t == std::string::npos) return jt.AddMember(s.entry, "transform", OJ{{key, value}}, LastOf(jt, s.entry, {"instance", "name", "active"}));
            return SetMember(jt, t, key, value, {"position", "rotation", "scale"});
        }
        auto at = OverridesAt(jt, s.entry, s.sub, "transform");
        if (!at.empty()) return SetMember(jt, jt.Member(at.back(), "transform"), key, value, {"position", "rotation", "scale"});
        return AddOverride(jt, s.entry, OJ{{"path", s.sub}, {"transform", OJ{{key, value}}}});
    }
    const std::string& field = c.field->name;
    if (!s.instance) {
        // A copy, because the search counts it down.
        int rank = c.rank;
        size_t script = NthScriptEntry(jt, jt.Member(s.entry, "scripts"), c.type, rank);
        if (script == std::string::npos) throw SaveError("the file's node has no " + c.type + " entry (added in play?)");
        return SetScriptField(jt, script, field, value);
    }
    // Inside an instance: the template's own scripts come first, then those this file adds.
    int fromTemplate = 0;
    try {
        const Node* root = AssetDatabase::Current().Load<NodeTemplate>(jt.String(s.entry, "instance"))->root();
        // Counts the template's scripts of this type on the node; the comparison adds 1 or 0. An
        // empty `sub` means the template's root.
        if (const Node* t = root && !s.sub.empty() ? root->Find(s.sub) : root)
            for (auto& sc : t->scripts()) fromTemplate += sc->TypeName() == c.type;
        else fromTemplate = 1;  // a node renamed by an override: the verification below catches a wrong guess
    } catch (const ContentError& e) { throw SaveError(e.lines().empty() ? "the instance does not load" : e.lines().front()); }
    // With one Door in the template, rank 0 is the template's and needs an override, while rank 1
    // is the first Door this file adds.
    if (c.rank < fromTemplate) {
        // An override names a script by type alone, so it has no means to point at a second one of
        // that type.
        if (c.rank > 0) throw SaveError("an override reaches only the first " + c.type + " of a node; this is another");
        // Goes from the last override to the first, so that the one edited is the one no later
        // override of the same field replaces.
        for (size_t ov : [&] {
                 auto all = OverridesAt(jt, s.entry, s.sub, "script");
                 return std::vector<size_t>(all.rbegin(), all.rend());
             }())
            if (jt.String(ov, "script") == c.type && jt.String(ov, "field") == field && jt.Member(ov, "value") != std::string::npos)
                return jt.Replace(jt.Member(ov, "value"), value);
        return AddOverride(jt, s.entry, OJ{{"path", s.sub}, {"script", c.type}, {"field", field}, {"value", value}});
    }
    int rank = c.rank - fromTemplate;
    // The added scripts may be spread over several overrides; `rank` carries over from one list to
    // the next.
    for (size_t ov : OverridesAt(jt, s.entry, s.sub, "scripts"))
        if (size_t script = NthScriptEntry(jt, jt.Member(ov, "scripts"), c.type, rank); script != std::string::npos)
            return SetScriptField(jt, script, field, value);
    throw SaveError("the file's node has no " + c.type + " entry (added in play?)");
}

std::string ReadText(const std::filesystem::path& full) {
    // Binary mode keeps the line endings as they are, so the parts not edited stay the same.
    std::ifstream in(full, std::ios::binary);
    if (!in) throw SaveError(std::string("cannot read it: ") + std::strerror(errno));
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteText(const std::filesystem::path& full, const std::string& text) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // Read before writing because the replacement is a new file, which must be given the old one's
    // mode.
    const fs::perms perms = fs::status(full, ec).permissions();
    if (ec) throw SaveError("cannot read its permissions: " + ec.message());
    // Asked by mode, not only by access(): a file marked read-only stays unwritten for root too.
    if ((perms & (fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write)) == fs::perms::none ||
        access(full.c_str(), W_OK) != 0)
        throw SaveError("the file is read-only");
    // In the same folder, so that the rename stays within one file system.
    fs::path tmp = full;
    tmp += ".saving";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << text;
        // Flushing here brings out a full disk while the real file is still untouched; the partial
        // copy is removed.
        if (!out.flush()) {
            fs::remove(tmp, ec);
            throw SaveError("cannot write " + tmp.filename().string() + " beside it");
        }
    }
    fs::permissions(tmp, perms, ec);
    // A rename: an editor or --watch never sees half a file.
    fs::rename(tmp, full, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(tmp, ignored);
        throw SaveError("cannot replace it: " + ec.message());
    }
}

// Pairs the nodes and scripts of two trees of the same shape; false when their shapes differ.
bool Pair(const Node& a, Node& b, CloneMap& map) {
    // The map takes nodes and scripts of `a` to their partners in `b`. On false it is left partly
    // filled and must not be used.
    if (a.childCount() != b.childCount() || a.scripts().size() != b.scripts().size() || a.name() != b.name()) return false;
    map[&a] = &b;
    for (size_t i = 0; i < a.scripts().size(); ++i) {
        if (a.scripts()[i]->TypeName() != b.scripts()[i]->TypeName()) return false;
        map[a.scripts()[i].get()] = b.scripts()[i].get();
    }
    for (int i = 0; i < a.childCount(); ++i)
        if (!Pair(*a.GetChild(i), *b.GetChild(i), map)) return false;
    return true;
}

// The loaded template takes the saved values, so a level made again from it shows them.
void UpdateLoadedTemplate(const NodeOrigin& o, const std::vector<std::unique_ptr<Node>>& saved, const std::vector<Change>& changes) {
    // Find and not Load: a template that is not in memory needs no update, as its next load reads
    // the new file. A scene ends here too, since it is no NodeTemplate.
    auto* t = dynamic_cast<NodeTemplate*>(AssetDatabase::Current().Find(o.file));
    if (!t || !t->root() || saved.size() != 1) return;
    CloneMap map;
    Node* tn = o.inner.empty() ? t->root() : t->root()->Find(o.inner);
    const Node* from = FindIn(saved, o);
    // The whole tree is paired, not just the edited node, because a copied field may refer to any
    // node of the template.
    if (!tn || !from || !Pair(*saved[0], *t->root(), map)) {
        Log::Warning(o.file + ": saved; the loaded copy differs from the file, so the next copy of it shows the edit after a reload");
        return;
    }
    for (const Change& c : changes) {
        switch (c.edit.what) {
            case What::Active: tn->SetActive(from->activeSelf()); break;
            case What::Position: tn->transform.SetLocalPosition(from->transform.localPosition()); break;
            case What::Rotation: tn->transform.SetLocalRotation(from->transform.localRotation()); break;
            case What::Scale: tn->transform.SetLocalScale(from->transform.localScale()); break;
            case What::Field: {
                const Script* src = NthOfType(*from, c.type, c.rank);
                // The lookup returns const, but the script belongs to the template being updated,
                // which is not const.
                auto* dst = const_cast<Script*>(NthOfType(*tn, c.type, c.rank));
                // The map turns references into the saved tree into references to the loaded
                // template; without it they would dangle once Save destroys that tree.
                if (src && dst) c.field->copy(*dst, *src, map);
                break;
            }
        }
    }
}

}  // namespace

std::string EditSaver::Name(const Edit& e) {
    switch (e.what) {
        case What::Active: return "active";
        case What::Position: return "position";
        case What::Rotation: return "rotation";
        case What::Scale: return "scale";
        case What::Field: break;
    }
    // A field reads like "Door.speed"; this name is used in messages and in the list of what was
    // written.
    return (e.script ? e.script->TypeName() : std::string("?")) + "." + e.field;
}

// All edits of the call go into the file together or not at all: the changes pile up in memory,
// and one write follows the final check.
EditSaver::Result EditSaver::Save(const Node& n, const std::vector<Edit>& edits) {
    Result r;
    const NodeOrigin o = NodeOrigin::Of(n);
    r.file = o.file;
    const std::string label = o.Label(n);
    try {
        if (!o.fromFile()) throw SaveError("it was made in play and comes from no file");
        // Such a path is the database's name for a file with overrides applied, so there is no
        // file of that name to patch.
        if (o.file.find_first_of("?#") != std::string::npos)
            throw SaveError("it comes from " + o.file.substr(0, o.file.find_first_of("?#")) +
                            " as changed by a reference's overrides; edit those overrides instead");
        const std::filesystem::path full = AssetDatabase::Root() / o.file;
        // Read from disk, not taken from the loaded asset, so that changes made to the file since
        // it loaded are kept.
        const std::string text = ReadText(full);
        std::vector<std::unique_ptr<Node>> before;
        try {
            before = LoadTree(AssetDatabase::ParseJson(text, o.file), o.file);
        } catch (const ContentError& e) { throw SaveError("the file does not load as it is: " + e.lines().front()); }
        const Node* old = FindIn(before, o);
        if (!old) throw SaveError("the file has no node " + o.PathInFile() + " (made in play, or the file changed since it loaded)");

        // What the running node holds that the file does not.
        std::vector<Change> changes;
        RunningContext running(o);
        FreshContext fresh(before);
        for (const Edit& e : edits) {
            // An edit listed twice becomes one change.
            if (std::find_if(changes.begin(), changes.end(), [&](const Change& c) { return c.edit == e; }) != changes.end()) continue;
            Change c{e, {}, 0, nullptr, {}, Name(e)};
            if (e.what == What::Field) {
                // Starts at -1 so that the first script of the type gets 0. For Door, Light, Door,
                // the last has rank 1.
                int rank = -1;
                for (auto& s : n.scripts()) {
                    if (s->TypeName() == (e.script ? e.script->TypeName() : std::string())) ++rank;
                    if (s.get() == e.script) break;
                }
                if (!e.script || &e.script->node() != &n) continue;  // a script removed since
                c.type = e.script->TypeName();
                c.rank = rank;
                c.field = e.script->Type().FindField(e.field);
                if (!c.field) throw SaveError(c.name + " is no field of " + c.type);
                // Cleared for each field, or one field's unnameable reference would be blamed on
                // the next.
                running.outside = nullptr;
                c.value = c.field->save(*e.script, running);
                if (running.outside)
                    throw SaveError(c.name + " refers to " + NodeOrigin::Of(*running.outside).Label(*running.outside) +
                                    ", which " + o.file + " cannot name");
            } else {
                c.value = ValueOf(n, c, running);
            }
            // A value changed and then put back equals the file's and is dropped here.
            if (ValueOf(*old, c, fresh) == c.value) continue;
            changes.push_back(std::move(c));
        }
        // Counts as success with nothing in `written`; the file is not touched.
        if (changes.empty()) {
            r.ok = true;
            r.message = label + ": nothing to save, " + o.file + " already holds these values";
            Log::Info(r.message);
            return r;
        }

        std::string out = text;
        for (const Change& c : changes) {
            try {
                // Each change works on the text left by the one before. When an instance's root is
                // moved and turned, the first change creates "transform" and the second adds its
                // key to it.
                out = Apply(out, o, c);
            } catch (const SaveError& e) { throw SaveError(c.name + ": " + e.what()); }
        }

        // The new text must load, and load to what is running.
        std::vector<std::unique_ptr<Node>> after;
        try {
            after = LoadTree(AssetDatabase::ParseJson(out, o.file), o.file);
        } catch (const ContentError& e) { throw SaveError("the edited file would not load: " + e.lines().front()); }
        const Node* saved = FindIn(after, o);
        if (!saved) throw SaveError("the edited file would lose the node");
        FreshContext afterCtx(after);
        // Catches a change that landed in the wrong place, such as on another script of the same
        // type, or one that another entry in the file overrides.
        for (const Change& c : changes) {
            Json got = ValueOf(*saved, c, afterCtx);
            if (got != c.value) throw SaveError("the edited file would load " + c.name + " as " + got.dump() + ", not " + c.value.dump());
        }

        WriteText(full, out);
        // Uses the tree loaded from the new text, so the template in memory gets the values as the
        // file gives them.
        UpdateLoadedTemplate(o, after, changes);
        for (auto& c : changes) r.written.push_back(c.name);
        std::string names;
        for (auto& w : r.written) names += (names.empty() ? "" : ", ") + w;
        r.ok = true;
        r.message = "saved " + names + " of " + label;
        Log::Info(r.message);
    } catch (const std::exception& e) {
        r.ok = false;
        r.message = "cannot save " + label + ": " + e.what() + "; nothing was written";
        Log::Error(r.message);
    }
    return r;
}

}  // namespace engine
