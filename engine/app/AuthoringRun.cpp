/*
 * Loads one scene or template from the content folder, runs the commands named by the --run
 * arguments on its scripts and, with --save, writes the result back over the file. Run drives it
 * all: ParseTarget splits each argument into a Target, then Resolve walks the loaded roots to the
 * Script and CommandDesc that the Target names. Frames are not run; a command acts directly on the
 * loaded nodes. The content root must be set before Run, as RunApp does, because loading and
 * saving both resolve the file against it.
 */
#include "engine/app/AuthoringRun.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/app/CommandLine.h"
#include "engine/content/AssetDatabase.h"
#include "engine/content/SceneLoader.h"
#include "engine/content/SceneSaver.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
int Fail(int code, const std::string& line) {
    std::fprintf(stderr, "tapstory: %s\n", line.c_str());
    return code;
}

std::string Names(const std::vector<CommandDesc>& commands) {
    std::string s;
    for (auto& c : commands) s += (s.empty() ? "" : ", ") + c.name;
    return s.empty() ? "none" : s;
}
}  // namespace

// Splits at the last colon and then at the first dot after it, so a node path may itself hold dots
// or colons: "UI/v1.2:Door.Open" gives "UI/v1.2", "Door" and "Open". An empty piece is refused,
// and out is written only on success.
bool AuthoringRun::ParseTarget(const std::string& text, Target& out, std::string& why) {
    size_t colon = text.rfind(':');
    size_t dot = colon == std::string::npos ? std::string::npos : text.find('.', colon);
    if (colon == std::string::npos || dot == std::string::npos || colon == 0 || dot == colon + 1 || dot + 1 == text.size()) {
        why = "--run '" + text + "': expected 'Node/Path:Script.Command'";
        return false;
    }
    out.nodePath = text.substr(0, colon);
    out.scriptType = text.substr(colon + 1, dot - colon - 1);
    out.command = text.substr(dot + 1);
    return true;
}

// Returns a script still owned by its node, or null with the reason in why; *command is set only
// on success.
Script* AuthoringRun::Resolve(const std::vector<Node*>& roots, const Target& t, const CommandDesc** command, std::string& why) {
    const std::string where = "--run '" + t.nodePath + ":" + t.scriptType + "." + t.command + "': ";
    size_t slash = t.nodePath.find('/');
    std::string first = t.nodePath.substr(0, slash);
    Node* node = nullptr;
    for (Node* r : roots)
        if (r->name() == first) {
            // Roots may share a name, so a root lacking the rest of the path does not end the
            // search. For "A/B/C", the root must be "A" and Find gets "B/C".
            node = slash == std::string::npos ? r : r->Find(t.nodePath.substr(slash + 1));
            if (node) break;
        }
    if (!node) {
        why = where + "no node at path '" + t.nodePath + "'";
        return nullptr;
    }
    // Tested apart from the node's scripts so that a mistyped type name gets its own message.
    if (!TypeRegistry::Find(t.scriptType)) {
        why = where + "no script type named '" + t.scriptType + "'";
        return nullptr;
    }
    Script* script = nullptr;
    for (auto& s : node->scripts())
        if (s->IsA(t.scriptType)) {
            script = s.get();
            break;
        }
    if (!script) {
        why = where + "node '" + t.nodePath + "' has no " + t.scriptType;
        return nullptr;
    }
    // Looked up on the type of the script found, which is also the one the error message names.
    const CommandDesc* c = script->Type().FindCommand(t.command);
    if (!c) {
        why = where + script->TypeName() + " has no authoring command '" + t.command +
              "' (its commands: " + Names(script->Type().commands) + ")";
        return nullptr;
    }
    *command = c;
    return script;
}

int AuthoringRun::Run(const CommandLine& cl) {
    // Every target is parsed before the engine is made, so a malformed one ends the run with
    // nothing loaded.
    std::vector<Target> targets;
    for (auto& r : cl.runCommands) {
        Target t;
        std::string why;
        if (!ParseTarget(r, t, why)) return Fail(2, why);
        targets.push_back(t);
    }
    Engine engine({.fixedFrameTime = 1.0 / 60.0, .editMode = true});
    // The file as a path inside the content folder; a path from here into it works too.
    std::string file = cl.edit;
    {
        std::error_code ec;
        std::filesystem::path given(cl.edit);
        // A match inside the content folder wins. Otherwise, with the root "content",
        // "content/scenes/a.json" becomes "scenes/a.json"; a result starting with ".." lies
        // outside the root and leaves the path as given.
        if (!std::filesystem::exists(AssetDatabase::Root() / given, ec) && std::filesystem::exists(given, ec)) {
            auto rel = std::filesystem::relative(std::filesystem::absolute(given), std::filesystem::absolute(AssetDatabase::Root()), ec);
            if (!ec && !rel.empty() && *rel.begin() != "..") file = rel.generic_string();
        }
    }
    Json original;
    std::unique_ptr<Scene> scene;
    std::vector<std::unique_ptr<Node>> templateRoots;
    // Borrowed pointers: scene or templateRoots owns the nodes, depending on the kind, and must
    // outlive this list.
    std::vector<Node*> roots;
    try {
        original = AssetDatabase::ReadJson(file);
        std::string kind = original.is_object() ? original.value("kind", std::string()) : std::string();
        if (kind == "scene") {
            scene = SceneLoader::LoadSceneFile(file, -1);
            for (auto& r : scene->roots()) roots.push_back(r.get());
        } else if (kind == "template") {
            if (!original.contains("root")) return Fail(2, file + ": /root: a template needs a \"root\" node");
            templateRoots = SceneLoader::LoadRoots(Json::array({original["root"]}), file, "/root");
            for (auto& r : templateRoots) roots.push_back(r.get());
        } else {
            return Fail(2, file + ": /kind: --edit takes a scene or a template file");
        }
    } catch (const ContentError& e) {
        for (auto& l : e.lines()) std::fprintf(stderr, "%s\n", l.c_str());
        return 2;
    }

    // Each target is resolved just before it runs, so it sees what earlier commands changed. The
    // first failure returns before the save below, leaving the file unwritten by it.
    for (auto& t : targets) {
        std::string why;
        const CommandDesc* command = nullptr;
        Script* script = Resolve(roots, t, &command, why);
        if (!script) return Fail(2, file + ": " + why);
        try {
            command->call(*script);
        } catch (const std::exception& e) {
            return Fail(1, file + ": " + t.nodePath + ":" + t.scriptType + "." + t.command + " failed: " + e.what());
        }
        Log::Info("ran " + t.nodePath + ":" + t.scriptType + "." + t.command);
    }

    if (cl.save) {
        // The saver's own ordered form: a file saved without changes comes back byte for byte.
        std::string text;
        try {
            // scene is set only for the "scene" kind; otherwise templateRoots holds the root to
            // save.
            text = SceneSaver::Format(scene ? SceneSaver::SaveScene(*scene) : SceneSaver::SaveTemplate(*templateRoots[0]));
        } catch (const ContentError& e) {
            for (auto& l : e.lines()) std::fprintf(stderr, "%s\n", l.c_str());
            return 2;
        }
        std::filesystem::path full = AssetDatabase::Root() / file;
        std::filesystem::path tmp = full;
        // Kept beside the target, as "a.json.saving" for "a.json", so the rename stays within one
        // folder.
        tmp += ".saving";
        {
            // The inner block closes the stream before the rename. The explicit flush brings out
            // write errors, such as a full disk, that the destructor would swallow.
            std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
            f << text;
            if (!f.flush()) return Fail(1, "cannot write " + tmp.string());
        }
        // A rename, so an editor or --watch never sees half a file.
        std::error_code ec;
        std::filesystem::rename(tmp, full, ec);
        if (ec) return Fail(1, "cannot replace " + full.string() + ": " + ec.message());
        Log::Info("saved " + file);
    }
    return 0;
}

}  // namespace engine
