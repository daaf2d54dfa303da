/*
 * Builds the inspector's ImGui windows anew on each frame and turns what the user does in them
 * into live changes of nodes and scripts. Draw first takes in new log lines and drops edits whose
 * node is gone, then shows either the badge or the tabs. The Scene tab finds a lost selection
 * again, draws the tree and then the selected node; active, transform and field edits are noted by
 * Track until SaveSelected hands them to EditSaver. DisplayContext and RefLabel turn a reference
 * into text, and ParseRefText and LiveLoadContext turn typed text back into one. Nodes and scripts
 * are kept between frames as Ref, which reads as null once its target is destroyed, so test it
 * before use.
 */
#include "engine/app/Inspector.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cctype>
#include <cfloat>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/content/AssetDatabase.h"
#include "engine/content/ContentFieldError.h"
#include "engine/content/FieldTraits.h"
#include "engine/content/LoadContext.h"
#include "engine/content/NodeOrigin.h"
#include "engine/content/NodeTemplate.h"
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

// References as the selected node's file writes them ("Level3/Hand/Fingers"); a node of another
// file or made in play by its path in the running scene. The last node asked for is kept, so a
// reference field can show what it points to.
class DisplayContext : public SaveContext {
public:
    explicit DisplayContext(const NodeOrigin& home) : home_(home) {}
    std::string PathOf(const Node& n) override {
        // Recorded before the early return below, so the caller learns the target whichever form
        // the path takes.
        last = &n;
        if (n.isTemplate()) return {};  // a template's root: written as its asset
        NodeOrigin o = NodeOrigin::Of(n);
        // A path inside the file is enough only when it leads back to the same node. A template's
        // file can have several copies running, so for one the node must also share the selected
        // node's file root; a node of another copy gets its full scene path instead.
        if (o.fromFile() && o.file == home_.file && (o.fileRoot == home_.fileRoot || !o.isTemplate)) return o.PathInFile();
        return n.Path();
    }
    const Node* last = nullptr;

private:
    // Held by reference, so the NodeOrigin must outlive this context. DrawScript keeps it on its
    // stack for the whole call.
    const NodeOrigin& home_;
};

// The running node that a file's node became: "levels/level3.json" and "Level3/Hand". A copy
// under `prefer` (the selected node's level) wins over other copies of the same file.
Node* FindFromFile(Engine& engine, const std::string& file, const std::string& path, const Node* prefer) {
    // Holds the best match so far: the first copy met, until one under `prefer` replaces it.
    Node* found = nullptr;
    for (Scene* s : engine.loadedScenes())
        for (auto& r : s->roots())
            r->Walk([&](Node& n) {
                // Once the match lies under `prefer` nothing can beat it, so the rest of the walk
                // is skipped node by node.
                if (n.sourceFile != file || (found && found->IsChildOf(prefer))) return;
                NodeOrigin o = NodeOrigin::Of(n);
                // The first segment is compared with the name of the file's root and the rest is
                // looked up below that root. For "Level3/Hand" slash is 6, so "Level3" must equal
                // rootName and "Hand" is searched from n. Without a slash substr takes the whole
                // path, and the root itself is the answer.
                size_t slash = path.find('/');
                if (path.substr(0, slash) != o.rootName) return;
                Node* at = slash == std::string::npos ? &n : n.Find(path.substr(slash + 1));
                if (at && (!found || at->IsChildOf(prefer))) found = at;
            });
    return found;
}

// Field edits typed as JSON resolve node paths in the selected node's file first, then among the
// loaded scenes; typed as "file: path", in the copy of that file.
class LiveLoadContext : public LoadContext {
public:
    // An empty labelFile selects the search by the selected node's file and then the scenes; a
    // filled one restricts the search to running copies of that file.
    LiveLoadContext(Engine& e, const NodeOrigin& home, std::string labelFile = {}) : engine_(e), home_(home), labelFile_(std::move(labelFile)) {}
    Node* ResolveNode(const std::string& path) override {
        if (!labelFile_.empty()) {
            if (Node* n = FindFromFile(engine_, labelFile_, path, home_.fileRoot)) return n;
            // A labelled path never falls back to other files. The exception reaches the catch in
            // DrawScript, which logs it, and the edit is not tracked.
            throw ContentFieldError("no node " + labelFile_ + ": " + path + " is running");
        }
        size_t slash = path.find('/');
        std::string first = path.substr(0, slash);
        // Tried before the scenes, so that a path relative to the file stays within the selected
        // node's own copy even when another root has the same name. The const_cast is needed
        // because the origin gives its root as const while a field stores a plain Node pointer.
        if (home_.fromFile() && first == home_.rootName)
            if (Node* n = slash == std::string::npos ? const_cast<Node*>(home_.fileRoot) : home_.fileRoot->Find(path.substr(slash + 1))) return n;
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
    const NodeOrigin& home_;
    std::string labelFile_;
    std::vector<std::string> nested_;
    std::string name_ = "inspector";
};

// A reference for people: "levels/level3.json: Level3/Hand/Fingers (Animator)", an asset by its
// path, "none".
std::string RefLabel(const Json& value, const Node* target) {
    // The order matters. Null and asset values are complete in themselves and need no node. A
    // value without a target, such as the "<message>" text DrawScript puts in when saving a field
    // fails, is shown as raw JSON. Only then is the target's origin read.
    if (value.is_null()) return "none";
    if (value.is_object() && value.contains("asset") && value["asset"].is_string()) return value["asset"].get<std::string>();
    if (!target) return value.dump();
    NodeOrigin o = NodeOrigin::Of(*target);
    std::string label = o.Label(*target);
    if (value.is_object() && value.contains("script") && value["script"].is_string()) label += " (" + value["script"].get<std::string>() + ")";
    return label;
}

// The reference a designer typed: JSON as the content writes it, "none", an asset's path, or
// "file: path" with an optional " (Script)". `file` is set for the last form.
Json ParseRefText(const std::string& text, std::string& file) {
    // The text is trimmed of spaces at both ends and its form is then decided by the first test
    // that fits. `file` is left untouched except in the last form, so the caller must pass it in
    // empty.
    std::string t = text;
    while (!t.empty() && t.back() == ' ') t.pop_back();
    while (!t.empty() && t.front() == ' ') t.erase(0, 1);
    if (t.empty() || t == "none" || t == "null") return nullptr;
    // Malformed JSON throws here; DrawScript catches it and logs it under the field's name.
    if (t.front() == '{') return Json::parse(t);
    // The separator is a colon followed by a space. Text without it is taken as an asset path, so
    // a bare "Level3/Hand" names an asset and not a node.
    size_t colon = t.find(": ");
    if (colon == std::string::npos) return Json{{"asset", t}};
    file = t.substr(0, colon);
    std::string path = t.substr(colon + 2);
    Json j;
    if (path.size() > 2 && path.back() == ')') {
        // For "levels/level3.json: Level3/Hand/Fingers (Animator)" the path part has 30 characters
        // and open is 19. The script is then the 30 - 19 - 3 = 8 characters from 21, "Animator",
        // and the path is cut to "Level3/Hand/Fingers". Searching from the end keeps an earlier "
        // (" inside the node's path.
        size_t open = path.rfind(" (");
        if (open != std::string::npos) {
            j["script"] = path.substr(open + 2, path.size() - open - 3);
            path = path.substr(0, open);
        }
    }
    j["node"] = path;
    return j;
}

}  // namespace

// What the content watcher logs when changed files loaded and replaced the running content.
constexpr const char* kReloadedLine = "--watch: reloaded ";

Inspector::Inspector() = default;

// Opening with a badge pending leads straight to the console, where the error's full text is, and
// frees the badge for the next error. Closing leaves the selection and the tracked edits as they
// are.
void Inspector::SetOpen(bool open) {
    open_ = open;
    DebugDraw::SetInspectorOpen(open);
    if (open && !badge_.empty()) {
        showConsole_ = true;
        badge_.clear();
    }
}

// Forgetting the remembered file matters when n is null: otherwise Reselect would find the old
// node again and undo the deselection. For a live node Reselect fills the file and path in again
// on the next Scene draw.
void Inspector::Select(Node* n) {
    selected_ = n;
    reveal_ = n;
    selectedFile_.clear();
}

// Runs at the start of every Scene draw. While the selection lives it refreshes the file and path,
// since they can no longer be read from the node once it is destroyed.
void Inspector::Reselect(Engine& engine) {
    if (Node* n = selected_.get()) {
        NodeOrigin o = NodeOrigin::Of(*n);
        selectedFile_ = o.file;
        selectedPath_ = o.PathInFile();
        return;
    }
    // A reload (or a level made again) replaced the selection: the same node of the same file.
    if (selectedFile_.empty() || Node::hierarchyStamp() == reselectStamp_) return;
    // Stored before the search, so that a failed search over all the loaded scenes is not repeated
    // each frame. It is tried again only when the hierarchy stamp has changed.
    reselectStamp_ = Node::hierarchyStamp();
    if (Node* n = FindFromFile(engine, selectedFile_, selectedPath_, nullptr)) {
        selected_ = n;
        // The new nodes have new ImGui IDs, so their tree rows start out closed and have to be
        // opened again down to the selection.
        reveal_ = n;
    }
}

void Inspector::CollectLog() {
    auto& lines = capture_.Lines();
    if (lines.empty()) return;
    // Lines are handled in the order they were logged, so an error that follows a reload line in
    // the same batch still sets a badge.
    for (auto& l : lines) {
        // Content that loads again after a reload takes the old error's badge with it.
        if (l.level == LogLevel::Info && l.text.rfind(kReloadedLine, 0) == 0) badge_.clear();
        // Only the first error sets the badge; later ones often follow from it and are found in
        // the console.
        if (l.level == LogLevel::Error && !open_ && badge_.empty()) {
            std::string first = Log::StripTags(l.text);
            badge_ = first.substr(0, first.find('\n'));
        }
        console_.push_back(l);
        // One line goes out for each line that comes in above kConsoleLines, so the oldest are
        // lost first and the console's size stays bounded while the inspector is closed.
        if (console_.size() > kConsoleLines) console_.pop_front();
    }
    capture_.Clear();
}

// Call it right after the widget it names, because ImGui reports the rectangle of the last item
// submitted. A key used twice in a frame keeps the later rectangle, as when a node has two scripts
// of the same type.
void Inspector::Remember(const std::string& key) {
    ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    widgets_[key] = {a.x, a.y, b.x, b.y};
}

void Inspector::Draw(Engine& engine) {
    CollectLog();
    // Cleared even while closed, so widgets() never reports a place from an earlier frame.
    widgets_.clear();
    // Runs before the closed check as well, so edits of destroyed nodes do not pile up while the
    // inspector is shut.
    std::erase_if(edits_, [](const Tracked& t) { return !t.node; });
    if (!open_) {
        if (!badge_.empty()) DrawBadge();
        return;
    }
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(0, 0), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(io.DisplaySize.x, io.DisplaySize.y * 0.62f), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowBgAlpha(0.9f);
    // ImGui wants End after Begin even when Begin returns false, unlike the tab and table calls
    // below, whose End belongs only to a true result.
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
        // The tab is forced for a single draw; left set, it would pull the user back to the
        // console every frame. The early return above keeps the request alive until the tabs are
        // really drawn.
        showConsole_ = false;
        ImGui::EndTabBar();
    }
    ImGui::End();
}

void Inspector::DrawBadge() {
    const ImGuiIO& io = ImGui::GetIO();
    // The position is set each frame, and the size limits leave 8 pixels on both sides: on a
    // display 1280 wide the badge is at most 1264 wide and its text wraps at 1248. NoInputs lets
    // clicks pass through to what lies below.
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
    // Comes before the tree, so that a selection found again is highlighted and revealed in this
    // same frame.
    Reselect(engine);
    const float treeWidth = ImGui::GetContentRegionAvail().x * 0.42f;
    ImGui::BeginChild("tree", ImVec2(treeWidth, 0), true);
    Scene* kept = nullptr;
    for (Scene* s : engine.loadedScenes()) {
        // Both tests are needed, since an ordinary scene could bear the same name. The scene is
        // put aside to be drawn last, under its own heading.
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
    // Dropped once the whole tree has been drawn with it. Kept longer, it would force the
    // ancestors open each frame and the user could not close them.
    reveal_.Reset();
    ImGui::SameLine();
    ImGui::BeginChild("selected", ImVec2(0, 0), true);
    // Asked for only after the tree, because a click there may have changed the selection and a
    // toggle may have destroyed the node.
    if (Node* n = selected_.get()) DrawSelected(engine, *n);
    else ImGui::TextColored(kGrey, "Select a node in the tree.");
    ImGui::EndChild();
}

void Inspector::DrawTree(Node& n) {
    // The ID comes from the node's address, because siblings may share a name and would otherwise
    // share their open state and clicks.
    ImGui::PushID(&n);
    bool active = n.activeSelf();
    if (ImGui::Checkbox("##active", &active)) {
        n.SetActive(active);
        Track(n, EditSaver::Edit::What::Active);
    }
    ImGui::SameLine();
    ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_OpenOnDoubleClick | ImGuiTreeNodeFlags_SpanAvailWidth;
    // NoTreePushOnOpen means a leaf pushes nothing, which is why TreePop below runs only for nodes
    // with children. The two conditions have to stay in step or ImGui's ID stack goes out of
    // balance.
    if (n.childCount() == 0) flags |= ImGuiTreeNodeFlags_Leaf | ImGuiTreeNodeFlags_NoTreePushOnOpen;
    if (selected_.get() == &n) flags |= ImGuiTreeNodeFlags_Selected;
    // Opens the ancestors of the node to reveal but not that node itself, whose own children stay
    // as the user left them.
    if (Node* r = reveal_.get(); r && r != &n && r->IsChildOf(&n)) ImGui::SetNextItemOpen(true);
    if (!n.activeInHierarchy()) ImGui::PushStyleColor(ImGuiCol_Text, kGrey);
    bool openNode = ImGui::TreeNodeEx("node", flags, "%s", n.name().c_str());
    if (!n.activeInHierarchy()) ImGui::PopStyleColor();
    // A click on the arrow only opens or closes the row; without the second test it would also
    // change the selection.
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

void Inspector::Track(Node& n, EditSaver::Edit::What what, Script* script, const std::string& field) {
    // Notes which value was touched, not the value itself. Dragging a position over thirty frames
    // therefore leaves one entry, at the place of the first touch, which keeps the list oldest
    // first.
    for (auto& t : edits_)
        if (t.node.get() == &n && t.what == what && t.script.get() == script && t.field == field) return;
    edits_.push_back({Ref<Node>(&n), what, Ref<Script>(script), field});
}

std::vector<EditSaver::Edit> Inspector::EditsOf(const Node& n) const {
    std::vector<EditSaver::Edit> out;
    // A field edit whose script has been destroyed is left out, while active and transform edits
    // have no script by nature. The result carries plain script pointers, so use it at once and do
    // not keep it across frames.
    for (auto& t : edits_)
        if (t.node.get() == &n && (t.what != EditSaver::Edit::What::Field || t.script)) out.push_back({t.what, t.script.get(), t.field});
    return out;
}

EditSaver::Result Inspector::SaveSelected() {
    Node* n = selected_.get();
    if (!n) {
        lastSave_ = {};
        lastSave_.message = "cannot save: no node is selected";
        Log::Error(lastSave_.message);
        return lastSave_;
    }
    lastSave_ = EditSaver::Save(*n, EditsOf(*n));
    // Remembered so that DrawSaveBar shows the message only under the node it belongs to and not
    // under the next one selected.
    lastSaveNode_ = n;
    // A failed save keeps the edits, so the user can mend the cause and press the button again.
    if (lastSave_.ok)
        std::erase_if(edits_, [&](const Tracked& t) { return !t.node || t.node.get() == n; });
    return lastSave_;
}

void Inspector::DrawSaveBar(Node& n) {
    const NodeOrigin o = NodeOrigin::Of(n);
    if (o.fromFile()) {
        ImGui::TextColored(kGrey, "from");
        ImGui::SameLine();
        ImGui::PushTextWrapPos(0);
        ImGui::TextUnformatted(o.Label(n).c_str());
        ImGui::PopTextWrapPos();
    } else {
        ImGui::TextColored(kGrey, "made in play: from no file");
    }
    const size_t count = EditsOf(n).size();
    ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.2f, 0.35f, 0.6f, 1));
    // The click is only noted here and acted on after the count is drawn. The outcome below is
    // then already that of this click, while the count falls on the next frame.
    bool save = ImGui::Button("Save to file");
    ImGui::PopStyleColor();
    Remember("save");
    ImGui::SameLine();
    ImGui::TextColored(kGrey, "%zu %s edited", count, count == 1 ? "value" : "values");
    if (save) SaveSelected();
    if (lastSaveNode_.get() == &n && !lastSave_.message.empty()) {
        ImGui::PushTextWrapPos(0);
        ImGui::TextColored(lastSave_.ok ? ImVec4(0.45f, 0.9f, 0.45f, 1) : kRed, "%s", lastSave_.message.c_str());
        ImGui::PopTextWrapPos();
    }
}

namespace {
// A table row: the name in the left column, wrapped when longer than it, the editor in the right.
void NameCell(const std::string& name) {
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    // Lines no wider than the column, broken between the words of the camelCase name where it
    // can; a word wider than the column breaks where ImGui wraps it.
    const float width = ImGui::GetContentRegionAvail().x;
    std::vector<std::string> words;
    for (size_t i = 0; i < name.size(); ++i) {
        const bool upper = std::isupper(static_cast<unsigned char>(name[i]));
        // A word starts at a capital whose predecessor is not one, so "maxHTTPRetries" splits into
        // "max" and "HTTPRetries": the R follows another capital. The casts are needed because
        // isupper is undefined for negative char values.
        if (words.empty() || (upper && i > 0 && !std::isupper(static_cast<unsigned char>(name[i - 1])))) words.emplace_back();
        words.back() += name[i];
    }
    // The group makes the wrapped lines count as one item, so the Remember that follows a script's
    // name cell gets the rectangle of the whole name.
    ImGui::BeginGroup();
    ImGui::PushTextWrapPos(0);
    std::string line;
    for (auto& w : words) {
        // The line is written out before the word that would overflow it. An empty line takes its
        // word whatever the width, so an overlong word cannot cause a blank line.
        if (!line.empty() && ImGui::CalcTextSize((line + w).c_str()).x > width) {
            ImGui::TextUnformatted(line.c_str());
            line.clear();
        }
        line += w;
    }
    ImGui::TextUnformatted(line.c_str());
    ImGui::PopTextWrapPos();
    ImGui::EndGroup();
}

void ValueCell() {
    ImGui::TableNextColumn();
    // A tiny negative width is ImGui's way to stretch the next widget to the right edge of its
    // cell.
    ImGui::SetNextItemWidth(-FLT_MIN);
}

// The name column as wide as the longest name, up to 45% of the panel; longer names wrap.
bool BeginFields(const char* id, const std::vector<std::string>& names) {
    float widest = 0;
    for (auto& n : names) widest = std::max(widest, ImGui::CalcTextSize(n.c_str()).x);
    // With 400 pixels available the limit is 180: a widest name of 120 gives a column of 128, and
    // one of 200 gives 180 and wraps. Call EndTable only when this function returned true.
    const float width = std::min(widest + 8, ImGui::GetContentRegionAvail().x * 0.45f);
    if (!ImGui::BeginTable(id, 2, ImGuiTableFlags_SizingFixedFit)) return false;
    ImGui::TableSetupColumn("name", ImGuiTableColumnFlags_WidthFixed, width);
    ImGui::TableSetupColumn("value", ImGuiTableColumnFlags_WidthStretch);
    return true;
}
}  // namespace

void Inspector::DrawSelected(Engine& engine, Node& n) {
    ImGui::TextUnformatted(n.Path().c_str());
    DrawSaveBar(n);
    ImGui::Separator();
    bool active = n.activeSelf();
    if (ImGui::Checkbox("active", &active)) {
        n.SetActive(active);
        Track(n, EditSaver::Edit::What::Active);
    }
    ImGui::SameLine();
    ImGui::TextColored(kGrey, "tag %s, layer %d", n.tag().c_str(), n.layer);
    // These are copies. The drag widgets change three floats in a row starting at x, and the
    // result reaches the node only through the setters, in the frames where a widget reports a
    // change.
    Vec3 p = n.transform.localPosition(), e = n.transform.localEulerAngles(), s = n.transform.localScale();
    if (BeginFields("transform", {"position", "rotation", "scale"})) {
        NameCell("position");
        ValueCell();
        if (ImGui::DragFloat3("##position", &p.x, 0.01f)) {
            n.transform.SetLocalPosition(p);
            Track(n, EditSaver::Edit::What::Position);
        }
        Remember("transform.position");
        NameCell("rotation");
        ValueCell();
        if (ImGui::DragFloat3("##rotation", &e.x, 0.5f)) {
            n.transform.SetLocalEulerAngles(e);
            Track(n, EditSaver::Edit::What::Rotation);
        }
        Remember("transform.rotation");
        NameCell("scale");
        ValueCell();
        if (ImGui::DragFloat3("##scale", &s.x, 0.01f)) {
            n.transform.SetLocalScale(s);
            Track(n, EditSaver::Edit::What::Scale);
        }
        Remember("transform.scale");
        ImGui::EndTable();
    }
    (void)engine;
    int i = 0;
    // Toggles, field edits and buttons in DrawScript run script code that may add or remove
    // scripts, so the loop walks a snapshot and skips those that are gone. The running index
    // serves as the ImGui ID and keeps two scripts of one type apart.
    std::vector<Ref<Script>> scripts;
    for (auto& sc : n.scripts()) scripts.emplace_back(sc.get());
    for (auto& r : scripts)
        if (Script* sc = r.get()) DrawScript(*sc, i++);
}

void Inspector::DrawScript(Script& s, int index) {
    const TypeInfo& t = s.Type();
    Node& node = s.node();
    ImGui::PushID(index);
    ImGui::Separator();
    bool enabled = s.enabled();
    if (ImGui::Checkbox("##enabled", &enabled)) s.SetEnabled(enabled);
    ImGui::SameLine();
    if (!ImGui::CollapsingHeader(t.name.c_str(), ImGuiTreeNodeFlags_DefaultOpen)) {
        // This early return has to undo the PushID above too. A closed header hides the operations
        // and commands along with the fields.
        ImGui::PopID();
        return;
    }
    // Lives until the end of the call, because the display and load contexts below keep a
    // reference to it.
    const NodeOrigin home = NodeOrigin::Of(node);
    std::vector<std::string> names;
    for (const FieldDesc& f : t.fields) names.push_back(f.name);
    if (!t.fields.empty() && BeginFields("fields", names)) {
        for (const FieldDesc& f : t.fields) {
            ImGui::PushID(f.name.c_str());
            NameCell(f.name);
            Remember("name:" + t.name + "." + f.name);
            ValueCell();
            // A field may have no address; it is then edited through its save and load functions
            // in JSON form, whatever its kind.
            void* a = f.address ? f.address(s) : nullptr;
            const char* label = "##value";
            bool simple = a != nullptr;
            bool edited = false;
            // The widgets write straight into the script's memory, so each cast relies on the kind
            // matching the member's real type. The vector and colour kinds are treated as two,
            // three or four floats in a row.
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
                // Everything else as its content form: a reference as the file and path it points
                // to, lists and records as JSON; an edit is taken with Enter and loaded like content.
                std::string key = t.name + "." + f.name;
                const bool reference = f.kind == FieldKind::NodeRef || f.kind == FieldKind::ScriptRef;
                // Made anew for each field, so `last` can only be a node that this field's own
                // save asked for.
                DisplayContext display(home);
                Json value;
                try {
                    // A save that throws must not break off the frame between ImGui's push and pop
                    // calls, so the message is shown in place of the value.
                    value = f.save(s, display);
                } catch (const std::exception& ex) { value = std::string("<") + ex.what() + ">"; }
                // ImGui keeps its own copy of the text while the field is being edited.
                std::string text = reference ? RefLabel(value, display.last) : value.dump();
                bool typed = false;
                if (reference && editingRef_ != key) {
                    // Shown whole, wrapped; a click turns it into a text box.
                    ImGui::PushTextWrapPos(0);
                    ImGui::TextUnformatted(text.c_str());
                    ImGui::PopTextWrapPos();
                    if (ImGui::IsItemClicked()) {
                        editingRef_ = key;
                        focusRef_ = true;
                    }
                } else {
                    if (reference && focusRef_) {
                        ImGui::SetKeyboardFocusHere();
                        // Focus is requested once, on the first frame of the text box; asking
                        // every frame would keep the user from leaving it.
                        focusRef_ = false;
                    }
                    typed = ImGui::InputText(label, &text, ImGuiInputTextFlags_EnterReturnsTrue | (reference ? ImGuiInputTextFlags_AutoSelectAll : 0));
                    // Both Enter and leaving the box return the field to plain text. Leaving
                    // without Enter drops what was typed, since `typed` stays false.
                    if (reference && (typed || ImGui::IsItemDeactivated())) editingRef_.clear();
                }
                if (typed) {
                    try {
                        std::string file;
                        // Must come before the context is made, because it fills in `file`, which
                        // decides where the context looks for nodes. For a field that is not a
                        // reference `file` stays empty.
                        Json parsed = reference ? ParseRefText(text, file) : Json::parse(text);
                        LiveLoadContext ctx(Engine::Current(), home, file);
                        f.load(s, parsed, ctx);
                        // Reached only when parsing and loading did not throw, so a rejected text
                        // neither notifies the script nor marks the field for saving.
                        edited = true;
                    } catch (const std::exception& ex) { Log::Error(key + ": " + ex.what()); }
                }
            }
            if (edited) {
                // The script is told after the new value is in place, and on each frame that
                // changes it: a drag calls this many times over.
                s.OnFieldsEdited();
                Track(node, EditSaver::Edit::What::Field, &s, f.name);
            }
            Remember(t.name + "." + f.name);
            ImGui::PopID();
        }
        ImGui::EndTable();
    }
    // Operations that content binds, then the authoring commands.
    for (const OpDesc& op : t.ops) {
        ImGui::PushID(op.name.c_str());
        // Scripts of the same type share this key, so an argument typed for one also stands in the
        // box of the others and remains there when the selection changes.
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
                // The argument is read as JSON, so a string needs its quotes: "hello" in quotes
                // parses, the bare word throws and is logged. An empty box counts as null.
                if (op.arg != OpArgKind::None) arg = ParseOpArg(Json::parse(opArgs_[key].empty() ? "null" : opArgs_[key]), op.arg);
                Engine::Current().Guard(&s, op.name.c_str(), [&] { op.call(s, arg); });
            } catch (const std::exception& ex) { Log::Error(key + ": " + ex.what()); }
        }
        ImGui::PopID();
    }
    for (const CommandDesc& c : t.commands) {
        // The prefix keeps the ID of a command apart from that of an operation with the same name.
        ImGui::PushID(("cmd:" + c.name).c_str());
        ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.2f, 0.45f, 0.25f, 1));
        bool run = ImGui::SmallButton(c.name.c_str());
        ImGui::PopStyleColor();
        Remember(t.name + "." + c.name);
        if (run) {
            // A command does not report which fields it changed, so every field of the script is
            // tracked once it has run.
            Engine::Current().Guard(&s, c.name.c_str(), [&] { c.call(s); });
            // What the command changed is saved with the node's other edits.
            for (const FieldDesc& f : t.fields) Track(node, EditSaver::Edit::What::Field, &s, f.name);
        }
        ImGui::SameLine();
        // The line addresses the node by its path inside the file, for example --run
        // 'Level3/Hand:Type.Command', so it can be offered only for a node that came from a file.
        if (home.fromFile()) {
            // The same command on the file, without playing.
            const std::string line =
                "./play.sh --edit " + home.file + " --run '" + home.PathInFile() + ":" + t.name + "." + c.name + "' --save";
            if (ImGui::SmallButton("copy --edit")) ImGui::SetClipboardText(line.c_str());
            Remember("copy:" + t.name + "." + c.name);
            if (ImGui::IsItemHovered()) {
                ImGui::BeginTooltip();
                ImGui::PushTextWrapPos(ImGui::GetIO().DisplaySize.x * 0.8f);
                ImGui::TextUnformatted(line.c_str());
                ImGui::PopTextWrapPos();
                ImGui::EndTooltip();
            }
        } else {
            ImGui::TextColored(kGrey, "command");
        }
        ImGui::PopID();
    }
    ImGui::PopID();
}

void Inspector::DrawDebug() {
    ImGui::TextColored(kGrey, "While the inspector is open every class's editor drawing shows.");
    for (const std::string& name : DebugSwitches::Names()) {
        // Read from the switches on every draw and not cached here, so a change made elsewhere
        // shows at once.
        bool on = DebugSwitches::IsOn(name);
        if (ImGui::Checkbox(name.c_str(), &on)) DebugSwitches::Set(name, on);
    }
}

void Inspector::DrawStore() {
    // Fetched again on each draw, so the table follows changes the game makes while it is open.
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
    // Comes before the clipper takes its count, so the rows drawn below match what is left in the
    // console.
    if (ImGui::SmallButton("clear")) console_.clear();
    ImGui::BeginChild("log", ImVec2(0, 0), true, ImGuiWindowFlags_HorizontalScrollbar);
    ImGuiListClipper clip;
    clip.Begin(static_cast<int>(console_.size()));
    // Only the rows in view are formatted, which keeps a full console of 2000 lines cheap to draw.
    while (clip.Step())
        for (int i = clip.DisplayStart; i < clip.DisplayEnd; ++i) {
            const LogLine& l = console_[static_cast<size_t>(i)];
            std::string text = Log::StripTags(l.text);
            // Log text goes through "%s" or TextUnformatted because a percent sign in it would
            // otherwise be read as a format.
            if (l.level == LogLevel::Error) ImGui::TextColored(kRed, "%s", text.c_str());
            else if (l.level == LogLevel::Warning) ImGui::TextColored(kYellow, "%s", text.c_str());
            else ImGui::TextUnformatted(text.c_str());
        }
    // Follows new lines only while the view is within 4 pixels of the bottom, so a user who has
    // scrolled up to read is not pulled away.
    if (ImGui::GetScrollY() >= ImGui::GetScrollMaxY() - 4) ImGui::SetScrollHereY(1.0f);
    ImGui::EndChild();
}

}  // namespace engine
