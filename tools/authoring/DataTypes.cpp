#include "tools/authoring/DataTypes.h"

#include <cctype>
#include <fmt/format.h>
#include <functional>
#include <memory>

#include "engine/content/FieldTraits.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "game/core/CollectorScript.h"
#include "tools/authoring/AnimatorString.h"
#include "tools/authoring/BehaviourString.h"
#include "tools/authoring/ButtonString.h"
#include "tools/authoring/ImageString.h"
#include "tools/authoring/InputFieldString.h"
#include "tools/authoring/NodeString.h"
#include "tools/authoring/SliderString.h"
#include "tools/authoring/TextString.h"
#include "tools/authoring/ToggleString.h"

namespace {

// The records in the order they are tested; BehaviourString also catches every ScriptString.
NameRecord* AsRecord(engine::WalkedRecord* r) {
    if (!r) return nullptr;
    if (auto* x = dynamic_cast<ButtonString*>(r)) return x;
    if (auto* x = dynamic_cast<TextString*>(r)) return x;
    if (auto* x = dynamic_cast<InputFieldString*>(r)) return x;
    if (auto* x = dynamic_cast<ToggleString*>(r)) return x;
    if (auto* x = dynamic_cast<SliderString*>(r)) return x;
    if (auto* x = dynamic_cast<ImageString*>(r)) return x;
    if (auto* x = dynamic_cast<AnimatorString*>(r)) return x;
    if (auto* x = dynamic_cast<NodeString*>(r)) return x;
    if (auto* x = dynamic_cast<BehaviourString*>(r)) return x;
    return nullptr;
}

const char* TypeOf(const engine::FieldValue& v) { return v.missing ? "???" : v.typeName; }

// A registry the records can ask for the duration of one operation. While playing it is the
// scene's; on a file opened for authoring (no scene runs, no script was created) it is gathered
// over that file's trees, so the same names are found in both.
class WalkRegistry {
public:
    explicit WalkRegistry(engine::Script& script) {
        if (engine::Engine::IsPlaying()) return;
        holder_ = std::make_unique<engine::Node>("NameReferenceRegistry");
        auto* registry = holder_->AddScript<CollectorScript>();
        std::vector<engine::Node*> roots;
        if (engine::Scene* s = script.node().scene())
            for (auto& r : s->roots()) roots.push_back(r.get());
        else roots.push_back(script.node().root());
        registry->InitializeFromTrees(roots);
        scope_ = std::make_unique<NameRecord::RegistryScope>(registry);
    }

private:
    std::unique_ptr<engine::Node> holder_;
    std::unique_ptr<NameRecord::RegistryScope> scope_;
};

bool Walkable(engine::Script& script) {
    // A script whose destruction is under way has nothing left to bind.
    return !script.pendingDestroy() && !script.node().pendingDestroy();
}

// Rules 1 to 4 of the walk for one value: `onRecord` is the operation's record action,
// `ignored` the end of the line for any other value.
void Visit(const engine::FieldValue& v, const std::function<void(NameRecord&)>& onRecord, const char* ignored) {
    if (NameRecord* r = AsRecord(v.record)) {
        onRecord(*r);
    } else if (v.kind == engine::FieldKind::List) {
        engine::Log::Info(fmt::format("ListExtraction {0}", v.name));
        for (size_t i = 0; i < v.count; ++i) v.element(i, [&](const engine::FieldValue& e) { Visit(e, onRecord, ignored); });
    } else if (v.members) {
        engine::Log::Info(fmt::format("SerializableClassExtraction {0}", v.name));
        v.members([&](const engine::FieldValue& m) { Visit(m, onRecord, ignored); });
    } else {
        engine::Log::Info(fmt::format("{0}{1}", TypeOf(v), ignored));
    }
}

void WalkFields(engine::Script& script, const std::function<void(NameRecord&)>& onRecord, const char* ignored) {
    if (!Walkable(script)) return;
    WalkRegistry registry(script);
    for (const engine::FieldDesc& f : script.Type().fields)
        if (f.walk) f.walk(script, [&](const engine::FieldValue& v) { Visit(v, onRecord, ignored); });
}

void Loaded(NameRecord& r, const std::function<void(NameRecord&)>& load) {
    load(r);
    engine::Log::Info(fmt::format("{0} LoadByName", r.ToString()));
}

// The rename walk: a record takes its name from its field (plus the list index suffix).
// A nested record outside any list starts again from the empty suffix; inside a list element
// the element's index still names its fields.
void RenameValue(const engine::FieldValue& v, const std::string& suffix, bool inList) {
    if (NameRecord* r = AsRecord(v.record)) {
        std::string name = DataTypes::NameFromField(std::string(v.name), suffix);
        engine::Log::Info(name);
        engine::Node* target = r->ReferencedNode();
        if (!target || target->pendingDestroy()) {
            // Nothing to rename: the reference is empty or its object is going.
            engine::Log::Warning(fmt::format("{0} skipped: it refers to nothing", r->ToString()));
            return;
        }
        target->SetName(name);
        r->m_nameOfObject = name;
        r->LoadByName();
    } else if (v.kind == engine::FieldKind::List) {
        engine::Log::Info(fmt::format("ListExtraction {0}", v.name));
        for (size_t i = 0; i < v.count; ++i)
            v.element(i, [&](const engine::FieldValue& e) { RenameValue(e, suffix + fmt::format(" ({0})", i), true); });
    } else if (v.members) {
        engine::Log::Info(fmt::format("SerializableClassExtraction {0}", v.name));
        const std::string inner = inList ? suffix : std::string();
        v.members([&](const engine::FieldValue& m) { RenameValue(m, inner, inList); });
    } else {
        engine::Log::Info(fmt::format("{0} IgnoredRename", TypeOf(v)));
    }
}

}  // namespace

void DataTypes::GetNamesAll(engine::Script& script) {
    WalkFields(
        script,
        [](NameRecord& r) {
            r.SaveName();
            engine::Log::Info(fmt::format("{0} SaveName", r.ToString()));
        },
        " IgnoredSave");
}

void DataTypes::FindByNamesAll(engine::Script& script) {
    WalkFields(
        script, [](NameRecord& r) { Loaded(r, [](NameRecord& x) { x.LoadByName(); }); }, " IgnoredLoad");
}

void DataTypes::FindByRootNamesChildren(const std::string& nameOfScript, engine::Script& script, const std::string& rootName) {
    // The qualifier reaches every level: nested walks get it as their nameOfScript and no root.
    const std::string root = rootName.empty() ? nameOfScript : rootName;
    WalkFields(
        script, [&](NameRecord& r) { Loaded(r, [&](NameRecord& x) { x.LoadByRootChildName(root); }); }, " IgnoredLoad");
}

void DataTypes::FindByParentNamesChildren(const std::string& nameOfScript, engine::Script& script, const std::string& parentName) {
    const std::string parent = parentName.empty() ? nameOfScript : parentName;
    WalkFields(
        script, [&](NameRecord& r) { Loaded(r, [&](NameRecord& x) { x.LoadByParentChildName(parent); }); }, " IgnoredLoad");
}

void DataTypes::RenameObjectsLikeScriptNames(engine::Script& script, const std::string& forListOnly) {
    if (!Walkable(script)) return;
    WalkRegistry registry(script);
    for (const engine::FieldDesc& f : script.Type().fields)
        if (f.walk) f.walk(script, [&](const engine::FieldValue& v) { RenameValue(v, forListOnly, false); });
}

std::string DataTypes::NameFromField(const std::string& fieldName, const std::string& suffix) {
    std::string n;
    for (size_t i = 0; i < fieldName.size();) {
        if (fieldName.compare(i, 2, "m_") == 0) {
            i += 2;
            continue;
        }
        n += fieldName[i++];
    }
    n += suffix;
    if (!n.empty() && n[0] == '_') n.erase(0, 1);
    if (n.empty()) return n;
    return fmt::format("{0}{1}", static_cast<char>(std::toupper(static_cast<unsigned char>(n[0]))), n.substr(1));
}
