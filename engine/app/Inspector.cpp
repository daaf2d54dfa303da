#include "engine/app/Inspector.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/content/AssetDatabase.h"
#include "engine/content/ContentFieldError.h"
#include "engine/content/FieldTraits.h"
#include "engine/content/LoadContext.h"
#include "engine/core/TypeInfo.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/core/Script.h"
#include "engine/core/DebugSwitches.h"
#include "engine/platform/events/EventLog.h"
#include "engine/platform/events/EventUploader.h"
#include "engine/platform/store/SettingsStore.h"
#include "engine/render/DebugDraw.h"

namespace engine {

namespace {

const ImVec4 kRed(1.0f, 0.35f, 0.3f, 1), kYellow(1.0f, 0.85f, 0.3f, 1), kGrey(0.6f, 0.6f, 0.6f, 1);

// Paths as the content writes them: from the scene root down.
class LiveSaveContext : public SaveContext {
public:
    std::string PathOf(const Node& n) override { return n.Path(); }
};

// Field edits typed as JSON resolve node paths among the loaded scenes.
class LiveLoadContext : public LoadContext {
public:
    explicit LiveLoadContext(Engine& e) : engine_(e) {}
    Node* ResolveNode(const std::string& path) override {
        size_t slash = path.find('/');
        std::string first = path.substr(0, slash);
        for (Scene* s : engine_.loadedScenes())
            for (auto& r : s->roots())
                if (r->name() == first) {
                    if (slash == std::string::npos) return r.get();
                    if (Node* n = r->Find(path.substr(slash + 1))) return n;
                }
        throw ContentFieldError("no node at path '" + path + "'");
    }
    Asset* LoadAssetAny(const std::string& path) override { return AssetDatabase::LoadForField(path, nested_); }
    const std::string& fileName() const override { return name_; }

private:
    Engine& engine_;
    std::vector<std::string> nested_;
    std::string name_ = "inspector";
};

}  // namespace

// What the content watcher logs when changed files loaded and replaced the running content.
constexpr const char* kReloadedLine = "--watch: reloaded ";

Inspector::Inspector() = default;

void Inspector::SetOpen(bool open) {
    open_ = open;
    DebugDraw::SetInspectorOpen(open);
    if (open && !badge_.empty()) {
        showConsole_ = true;
        badge_.clear();
    }
}

void Inspector::Select(Node* n) {
    selected_ = n;
    reveal_ = n;
}

void Inspector::CollectLog() {
    auto& lines = capture_.Lines();
    if (lines.empty()) return;
    for (auto& l : lines) {
        // Content that loads again after a reload takes the old error's badge with it.
        if (l.level == LogLevel::Info && l.text.rfind(kReloadedLine, 0) == 0) badge_.clear();
        if (l.level == LogLevel::Error && !open_ && badge_.empty()) {
            std::string first = Log::StripTags(l.text);
            badge_ = first.substr(0, first.find('\n'));
        }
        console_.push_back(l);
        if (console_.size() > kConsoleLines) console_.pop_front();
    }
    capture_.Clear();
}

void Inspector::Remember(const std::string& key) {
    ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    widgets_[key] = {a.x, a.y, b.x, b.y};
}

void Inspector::Draw(Engine& engine) {
    CollectLog();
    widgets_.clear();
    if (!open_) {
        if (!badge_.empty()) DrawBadge();
        return;
    }
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(0, 0), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(io.DisplaySize.x, io.DisplaySize.y * 0.62f), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowBgAlpha(0.9f);
    if (!ImGui::Begin("Inspector (F1)", nullptr, ImGuiWindowFlags_NoCollapse)) {
        ImGui::End();
        return;
    }
    if (ImGui::BeginTabBar("tabs")) {
        if (ImGui::BeginTabItem("Scene")) {
            DrawScene(engine);
            ImGui::EndTabItem();
        }
        if (ImGui::BeginTabItem("Debug")) {
            DrawDebug();
            ImGui::EndTabItem();
        }
        if (ImGui::BeginTabItem("Store")) {
            DrawStore();
            ImGui::EndTabItem();
        }
        if (ImGui::BeginTabItem("Console", nullptr, showConsole_ ? ImGuiTabItemFlags_SetSelected : 0)) {
            DrawConsole();
            ImGui::EndTabItem();
        }
        showConsole_ = false;
        ImGui::EndTabBar();
    }
    ImGui::End();
}

void Inspector::DrawBadge() {
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(8, 8));
    ImGui::SetNextWindowSizeConstraints(ImVec2(0, 0), ImVec2(io.DisplaySize.x - 16, 80));
    ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(0.75f, 0.08f, 0.08f, 0.92f));
    ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1, 1, 1, 1));
    ImGui::Begin("##error", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoInputs |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav);
    ImGui::PushTextWrapPos(io.DisplaySize.x - 32);
    ImGui::TextUnformatted(("error: " + badge_).c_str());
    ImGui::PopTextWrapPos();
    ImGui::TextUnformatted("F1: console");
    ImGui::End();
    ImGui::PopStyleColor(2);
}

void Inspector::DrawScene(Engine& engine) {
    const float treeWidth = ImGui::GetContentRegionAvail().x * 0.42f;
    ImGui::BeginChild("tree", ImVec2(treeWidth, 0), true);
    Scene* kept = nullptr;
    for (Scene* s : engine.loadedScenes()) {
        if (s->name() == "DontDestroyOnLoad" && s->buildIndex() < 0) {
            kept = s;
            continue;
        }
        ImGui::TextColored(kYellow, "%s", s->name().c_str());
        for (auto& r : s->roots()) DrawTree(*r);
    }
    if (kept && !kept->roots().empty()) {
        ImGui::Separator();
        ImGui::TextColored(kYellow, "Kept across loads");
        for (auto& r : kept->roots()) DrawTree(*r);
    }
    ImGui::EndChild();
    reveal_.Reset();
    ImGui::SameLine();
    ImGui::BeginChild("selected", ImVec2(0, 0), true);
    if (Node* n = selected_.get()) DrawSelected(engine, *n);
    else ImGui::TextColored(kGrey, "Select a node in the tree.");
    ImGui::EndChild();
}

void Inspector::DrawTree(Node& n) {
    ImGui::PushID(&n);
    bool active = n.activeSelf();
    if (ImGui::Checkbox("##active", &active)) n.SetActive(active);
    ImGui::SameLine();
    ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_OpenOnDoubleClick | ImGuiTreeNodeFlags_SpanAvailWidth;
    if (n.childCount() == 0) flags |= ImGuiTreeNodeFlags_Leaf | ImGuiTreeNodeFlags_NoTreePushOnOpen;
    if (selected_.get() == &n) flags |= ImGuiTreeNodeFlags_Selected;
    if (Node* r = reveal_.get(); r && r != &n && r->IsChildOf(&n)) ImGui::SetNextItemOpen(true);
    if (!n.activeInHierarchy()) ImGui::PushStyleColor(ImGuiCol_Text, kGrey);
    bool openNode = ImGui::TreeNodeEx("node", flags, "%s", n.name().c_str());
    if (!n.activeInHierarchy()) ImGui::PopStyleColor();
    if (ImGui::IsItemClicked() && !ImGui::IsItemToggledOpen()) selected_ = &n;
    Remember("tree:" + n.Path());
    if (openNode && n.childCount() > 0) {
        // A child may be destroyed by a toggle above; walk a snapshot by Ref.
        std::vector<Ref<Node>> kids;
        for (auto& c : n.children()) kids.emplace_back(c.get());
        for (auto& k : kids)
            if (Node* c = k.get()) DrawTree(*c);
        ImGui::TreePop();
    }
    ImGui::PopID();
}

void Inspector::DrawSelected(Engine& engine, Node& n) {
    ImGui::TextUnformatted(n.Path().c_str());
    bool active = n.activeSelf();
    if (ImGui::Checkbox("active", &active)) n.SetActive(active);
    ImGui::SameLine();
    ImGui::TextColored(kGrey, "tag %s, layer %d", n.tag().c_str(), n.layer);
    Vec3 p = n.transform.localPosition(), e = n.transform.localEulerAngles(), s = n.transform.localScale();
    if (ImGui::DragFloat3("position", &p.x, 0.01f)) n.transform.SetLocalPosition(p);
    Remember("transform.position");
    if (ImGui::DragFloat3("rotation", &e.x, 0.5f)) n.transform.SetLocalEulerAngles(e);
    if (ImGui::DragFloat3("scale", &s.x, 0.01f)) n.transform.SetLocalScale(s);
    (void)engine;
    int i = 0;
    std::vector<Ref<Script>> scripts;
    for (auto& sc : n.scripts()) scripts.emplace_back(sc.get());
    for (auto& r : scripts)
        if (Script* sc = r.get()) DrawScript(*sc, i++);
}

void Inspector::DrawScript(Script& s, int index) {
    const TypeInfo& t = s.Type();
    ImGui::PushID(index);
    ImGui::Separator();
    bool enabled = s.enabled();
    if (ImGui::Checkbox("##enabled", &enabled)) s.SetEnabled(enabled);
    ImGui::SameLine();
    if (!ImGui::CollapsingHeader(t.name.c_str(), ImGuiTreeNodeFlags_DefaultOpen)) {
        ImGui::PopID();
        return;
    }
    LiveSaveContext save;
    for (const FieldDesc& f : t.fields) {
        ImGui::PushID(f.name.c_str());
        void* a = f.address ? f.address(s) : nullptr;
        const char* label = f.name.c_str();
        bool simple = a != nullptr;
        bool edited = false;
        switch (f.kind) {
            case FieldKind::Bool:
                if (a) edited = ImGui::Checkbox(label, static_cast<bool*>(a));
                break;
            case FieldKind::Int:
                if (a) edited = ImGui::DragInt(label, static_cast<int*>(a));
                break;
            case FieldKind::Float:
                if (a) edited = ImGui::DragFloat(label, static_cast<float*>(a), 0.01f);
                break;
            case FieldKind::Double:
                if (a) edited = ImGui::InputDouble(label, static_cast<double*>(a));
                break;
            case FieldKind::String:
                if (a) edited = ImGui::InputText(label, static_cast<std::string*>(a));
                break;
            case FieldKind::Vec2:
                if (a) edited = ImGui::DragFloat2(label, static_cast<float*>(a), 0.01f);
                break;
            case FieldKind::Vec3:
                if (a) edited = ImGui::DragFloat3(label, static_cast<float*>(a), 0.01f);
                break;
            case FieldKind::Vec4:
                if (a) edited = ImGui::DragFloat4(label, static_cast<float*>(a), 0.01f);
                break;
            case FieldKind::Color:
                if (a) edited = ImGui::ColorEdit4(label, static_cast<float*>(a), ImGuiColorEditFlags_Float);
                break;
            default:
                simple = false;
                break;
        }
        if (!simple) {
            // Everything else as its content form: references as paths, lists and records as
            // JSON; an edit is taken with Enter and loaded like content.
            std::string key = t.name + "." + f.name;
            Json value;
            try {
                value = f.save(s, save);
            } catch (const std::exception& ex) { value = std::string("<") + ex.what() + ">"; }
            // ImGui keeps its own copy of the text while the field is being edited.
            std::string text = value.dump();
            if (ImGui::InputText(label, &text, ImGuiInputTextFlags_EnterReturnsTrue)) {
                try {
                    LiveLoadContext ctx(Engine::Current());
                    f.load(s, Json::parse(text), ctx);
                    edited = true;
                } catch (const std::exception& ex) { Log::Error(key + ": " + ex.what()); }
            }
        }
        if (edited) s.OnFieldsEdited();
        Remember(t.name + "." + f.name);
        ImGui::PopID();
    }
    // Operations that content binds, then the authoring commands.
    for (const OpDesc& op : t.ops) {
        ImGui::PushID(op.name.c_str());
        std::string key = t.name + "." + op.name;
        bool run = ImGui::SmallButton(op.name.c_str());
        Remember(key);
        if (op.arg != OpArgKind::None) {
            ImGui::SameLine();
            ImGui::SetNextItemWidth(120);
            ImGui::InputTextWithHint("##arg", OpArgKindName(op.arg), &opArgs_[key]);
        }
        if (run) {
            try {
                OpArg arg = std::monostate{};
                if (op.arg != OpArgKind::None) arg = ParseOpArg(Json::parse(opArgs_[key].empty() ? "null" : opArgs_[key]), op.arg);
                Engine::Current().Guard(&s, op.name.c_str(), [&] { op.call(s, arg); });
            } catch (const std::exception& ex) { Log::Error(key + ": " + ex.what()); }
        }
        ImGui::PopID();
    }
    for (const CommandDesc& c : t.commands) {
        ImGui::PushID(("cmd:" + c.name).c_str());
        ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.2f, 0.45f, 0.25f, 1));
        bool run = ImGui::SmallButton(c.name.c_str());
        ImGui::PopStyleColor();
        Remember(t.name + "." + c.name);
        if (run) Engine::Current().Guard(&s, c.name.c_str(), [&] { c.call(s); });
        ImGui::SameLine();
        ImGui::TextColored(kGrey, "command");
        ImGui::PopID();
    }
    ImGui::PopID();
}

void Inspector::DrawDebug() {
    ImGui::TextColored(kGrey, "While the inspector is open every class's editor drawing shows.");
    for (const std::string& name : DebugSwitches::Names()) {
        bool on = DebugSwitches::IsOn(name);
        if (ImGui::Checkbox(name.c_str(), &on)) DebugSwitches::Set(name, on);
    }
}

void Inspector::DrawStore() {
    auto entries = SettingsStore::Current().Entries();
    ImGui::TextColored(kGrey, "%zu keys", entries.size());
    if (ImGui::BeginTable("store", 3, ImGuiTableFlags_RowBg | ImGuiTableFlags_Borders | ImGuiTableFlags_ScrollY)) {
        ImGui::TableSetupColumn("key");
        ImGui::TableSetupColumn("kind", ImGuiTableColumnFlags_WidthFixed, 50);
        ImGui::TableSetupColumn("value");
        ImGui::TableHeadersRow();
        for (auto& e : entries) {
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            ImGui::TextUnformatted(e.key.c_str());
            ImGui::TableNextColumn();
            ImGui::TextUnformatted(e.kind.c_str());
            ImGui::TableNextColumn();
            // The collector's address may hold a password or a token: the host only.
            if (e.key == EventLog::kUrlSetting) ImGui::TextColored(kGrey, "%s (rest hidden)", EventUploader::HostOf(e.value).c_str());
            else ImGui::TextUnformatted(e.value.c_str());
        }
        ImGui::EndTable();
    }
}

void Inspector::DrawConsole() {
    if (ImGui::SmallButton("clear")) console_.clear();
    ImGui::BeginChild("log", ImVec2(0, 0), true, ImGuiWindowFlags_HorizontalScrollbar);
    ImGuiListClipper clip;
    clip.Begin(static_cast<int>(console_.size()));
    while (clip.Step())
        for (int i = clip.DisplayStart; i < clip.DisplayEnd; ++i) {
            const LogLine& l = console_[static_cast<size_t>(i)];
            std::string text = Log::StripTags(l.text);
            if (l.level == LogLevel::Error) ImGui::TextColored(kRed, "%s", text.c_str());
            else if (l.level == LogLevel::Warning) ImGui::TextColored(kYellow, "%s", text.c_str());
            else ImGui::TextUnformatted(text.c_str());
        }
    if (ImGui::GetScrollY() >= ImGui::GetScrollMaxY() - 4) ImGui::SetScrollHereY(1.0f);
    ImGui::EndChild();
}

}  // namespace engine
