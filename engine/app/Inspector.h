#pragma once
// The in-window inspector (F1), drawn with Dear ImGui over the game:
//   Scene    the loaded scenes' node trees with active toggles (the nodes kept across loads
//            apart); the selected node's transform and each script's fields from its
//            description, editable live (references shown as the file and path they point
//            to); the operations content may bind and the authoring commands of each script, as
//            buttons, a command with the `--edit` line that runs it on the file. A node that
//            came from a file has "Save to file": the values edited here (and those a command
//            changed) go into that file, the rest of it untouched (EditSaver).
//   Debug    the per-class debug switches (while open, every class's editor drawing shows).
//   Store    the settings store's keys and values.
//   Console  the log, the engine's errors in red.
// While closed it draws nothing and costs nothing but the log lines it keeps for the console.
// An error logged while closed shows as a small red badge with its first line over the game,
// until the inspector opens on its console.
//
// This class only builds ImGui windows; the window (SDL2) or a headless test supplies the
// ImGui context, its input and its GL backend (ImGuiLayer).
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "engine/content/EditSaver.h"
#include "engine/core/Ref.h"
#include "engine/core/Log.h"

namespace engine {

class Engine;
class Node;
class Script;

class Inspector {
public:
    Inspector();

    bool open() const { return open_; }
    void SetOpen(bool open);
    void Toggle() { SetOpen(!open_); }

    // Takes the log lines written since the last call into the console (and the badge). Cheap:
    // the window calls it every frame.
    void CollectLog();
    // The first error line since the console was last opened; empty when there is none.
    const std::string& badge() const { return badge_; }
    // Whether there is anything to draw this frame (open, or a badge to show).
    bool wantsDrawing() const { return open_ || !badge_.empty(); }

    // Builds this frame's ImGui windows; call between ImGui::NewFrame and ImGui::Render.
    void Draw(Engine& engine);

    Node* selected() const { return selected_.get(); }
    // Selects a node and opens the tree down to it.
    void Select(Node* n);

    // Where the last Draw put a script's field editor ("Type.field") or a button
    // ("Type.Command"), in ImGui screen pixels (top-left origin): for tests driving the UI.
    struct Rect {
        float x0, y0, x1, y1;
    };
    const std::map<std::string, Rect>& widgets() const { return widgets_; }

    // The values edited on a node since they were last saved, oldest first.
    std::vector<EditSaver::Edit> EditsOf(const Node& n) const;
    // What "Save to file" does for the selected node; the outcome also shows under the button.
    EditSaver::Result SaveSelected();
    // The outcome of the last save: its line (red when it failed) under the button.
    const EditSaver::Result& lastSave() const { return lastSave_; }

    static constexpr size_t kConsoleLines = 2000;

private:
    void DrawBadge();
    void DrawScene(Engine& engine);
    void DrawTree(Node& n);
    void DrawSelected(Engine& engine, Node& n);
    void DrawScript(Script& s, int index);
    void DrawDebug();
    void DrawStore();
    void DrawConsole();
    void Remember(const std::string& key);
    void Track(Node& n, EditSaver::Edit::What what, Script* script = nullptr, const std::string& field = {});
    void DrawSaveBar(Node& n);
    void Reselect(Engine& engine);

    bool open_ = false;
    bool showConsole_ = false;  // select the console tab on the next draw
    Ref<Node> selected_;
    Ref<Node> reveal_;
    LogCapture capture_;
    std::deque<LogLine> console_;
    std::string badge_;
    std::map<std::string, std::string> opArgs_;  // argument text per "Type.Op"
    std::string editingRef_;                     // the reference field ("Type.field") being typed into
    bool focusRef_ = false;
    std::map<std::string, Rect> widgets_;

    struct Tracked {
        Ref<Node> node;
        EditSaver::Edit::What what;
        Ref<Script> script;
        std::string field;
    };
    std::vector<Tracked> edits_;
    EditSaver::Result lastSave_;
    Ref<Node> lastSaveNode_;
    // The selection's file and path, to find it again when a reload makes the level anew.
    std::string selectedFile_, selectedPath_;
    uint64_t reselectStamp_ = 0;
};

}  // namespace engine
