/*
 * Applies named script commands to a scene or template loaded in edit mode and can write the
 * result back, or adds a level to the catalogue by copying an existing one. In the first job each
 * target string is parsed before the content is loaded, then resolved to a script and run in the
 * order given; saving comes last, so a failed command returns before anything is written here. The
 * second job finds the catalogue by parsing the scene file, but edits that file as raw text,
 * inserting entries at offsets found by a small bracket scanner. Both jobs write to a neighbouring
 * temporary file and rename it into place, and return an exit code: 2 for bad arguments or
 * content, 1 for a command or write that failed.
 */
#include "engine/app/AuthoringRun.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>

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

// Builds the list shown in the unknown-command message; an empty list reads "none" so the sentence
// still makes sense.
std::string Names(const std::vector<CommandDesc>& commands) {
    std::string s;
    for (auto& c : commands) s += (s.empty() ? "" : ", ") + c.name;
    return s.empty() ? "none" : s;
}
}  // namespace

// Splits at the last colon and then at the first dot after it, so a node path may itself contain
// colons or dots. "Player/Hand:Sword.Swing" gives "Player/Hand", "Sword" and "Swing". An empty
// part is refused, and out is filled only on success.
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

// Returns the script and sets *command, or returns null with the reason in why and leaves *command
// alone. Each step has its own message, so the user learns which part of the target did not match.
Script* AuthoringRun::Resolve(const std::vector<Node*>& roots, const Target& t, const CommandDesc** command, std::string& why) {
    const std::string where = "--run '" + t.nodePath + ":" + t.scriptType + "." + t.command + "': ";
    size_t slash = t.nodePath.find('/');
    std::string first = t.nodePath.substr(0, slash);
    Node* node = nullptr;
    for (Node* r : roots)
        if (r->name() == first) {
            // Roots may share a name: when the rest of the path is not found under this one, the
            // loop goes on to the next root of that name.
            node = slash == std::string::npos ? r : r->Find(t.nodePath.substr(slash + 1));
            if (node) break;
        }
    if (!node) {
        why = where + "no node at path '" + t.nodePath + "'";
        return nullptr;
    }
    // Checked before the node's scripts, so that a misspelt type is told apart from a node that
    // merely lacks such a script.
    if (!TypeRegistry::Find(t.scriptType)) {
        why = where + "no script type named '" + t.scriptType + "'";
        return nullptr;
    }
    Script* script = nullptr;
    // The first matching script in the node's order wins; a target has no way to pick a later one
    // of the same type.
    for (auto& s : node->scripts())
        if (s->IsA(t.scriptType)) {
            script = s.get();
            break;
        }
    if (!script) {
        why = where + "node '" + t.nodePath + "' has no " + t.scriptType;
        return nullptr;
    }
    // The lookup uses the found script's own type, which need not be the type named in the target;
    // the error below names that type and its commands.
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
    // All targets are parsed up front, so a malformed one ends the run before an earlier one has
    // been executed.
    std::vector<Target> targets;
    for (auto& r : cl.runCommands) {
        Target t;
        std::string why;
        if (!ParseTarget(r, t, why)) return Fail(2, why);
        targets.push_back(t);
    }
    // Declared before the scene and the template roots, so it is destroyed after them.
    Engine engine({.fixedFrameTime = 1.0 / 60.0, .editMode = true});
    // The file as a path inside the content folder; a path from here into it works too.
    std::string file = cl.edit;
    {
        std::error_code ec;
        std::filesystem::path given(cl.edit);
        // The content folder takes precedence. With the root at "content", a given
        // "content/levels/a.json" that exists only from the working directory becomes
        // "levels/a.json". A relative path starting with ".." lies outside the folder, so the
        // argument is then kept as typed.
        if (!std::filesystem::exists(AssetDatabase::Root() / given, ec) && std::filesystem::exists(given, ec)) {
            auto rel = std::filesystem::relative(std::filesystem::absolute(given), std::filesystem::absolute(AssetDatabase::Root()), ec);
            if (!ec && !rel.empty() && *rel.begin() != "..") file = rel.generic_string();
        }
    }
    Json original;
    std::unique_ptr<Scene> scene;
    std::vector<std::unique_ptr<Node>> templateRoots;
    // Plain pointers into the scene or templateRoots, which keep ownership; this lets Resolve
    // treat both kinds of file alike.
    std::vector<Node*> roots;
    try {
        original = AssetDatabase::ReadJson(file);
        std::string kind = original.is_object() ? original.value("kind", std::string()) : std::string();
        if (kind == "scene") {
            scene = SceneLoader::LoadSceneFile(file, -1);
            for (auto& r : scene->roots()) roots.push_back(r.get());
        } else if (kind == "template") {
            if (!original.contains("root")) return Fail(2, file + ": /root: a template needs a \"root\" node");
            // The loader takes a list of nodes, so the template's single root is wrapped in an
            // array; saving later uses element 0.
            templateRoots = SceneLoader::LoadRoots(Json::array({original["root"]}), file, "/root");
            for (auto& r : templateRoots) roots.push_back(r.get());
        } else {
            return Fail(2, file + ": /kind: --edit takes a scene or a template file");
        }
    } catch (const ContentError& e) {
        for (auto& l : e.lines()) std::fprintf(stderr, "%s\n", l.c_str());
        return 2;
    }

    for (auto& t : targets) {
        std::string why;
        const CommandDesc* command = nullptr;
        // Resolved just before its command runs, not in advance, so a target is looked up in the
        // tree as the earlier commands left it.
        Script* script = Resolve(roots, t, &command, why);
        if (!script) return Fail(2, file + ": " + why);
        const std::string name = t.nodePath + ":" + t.scriptType + "." + t.command;
        // Commands report what went wrong in the log as well as by throwing; either way the
        // file is left as it was.
        LogCapture log;
        // The capture is made anew for each target, so an error line is blamed on the command that
        // logged it. A failure also drops the changes of the commands before it, since they exist
        // only in memory until the save below.
        try {
            command->call(*script);
        } catch (const std::exception& e) {
            return Fail(1, file + ": " + name + " failed: " + e.what());
        }
        for (auto& line : log.Lines())
            if (line.level == LogLevel::Error) return Fail(1, file + ": " + name + " failed: " + line.text + "; nothing was saved");
        Log::Info("ran " + t.nodePath + ":" + t.scriptType + "." + t.command);
    }

    if (cl.save) {
        // The saver's own ordered form: a file saved without changes comes back byte for byte.
        std::string text;
        try {
            text = SceneSaver::Format(scene ? SceneSaver::SaveScene(*scene) : SceneSaver::SaveTemplate(*templateRoots[0]));
        } catch (const ContentError& e) {
            for (auto& l : e.lines()) std::fprintf(stderr, "%s\n", l.c_str());
            return 2;
        }
        std::filesystem::path full = AssetDatabase::Root() / file;
        std::filesystem::path tmp = full;
        // Appended to the whole name, as in "a.json.saving", which keeps the temporary file in the
        // same folder; a rename cannot replace a file across file systems.
        tmp += ".saving";
        {
            std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
            f << text;
            // Testing the stream after the flush also catches a file that could not be opened,
            // because the failed state persists through the write. The enclosing block closes the
            // stream before the rename.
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

// Finds the list under key in raw JSON text and returns the offset just past its last entry, where
// a new one can be inserted. For "a": [1, 23] the entries are "1" and "23", and the result is the
// offset of the closing bracket. Gives npos when the key is not followed by a list, or the list is
// empty or never closed.
size_t AuthoringRun::ListEnd(const std::string& text, const std::string& key, std::string& indent, std::vector<std::string>& entries) {
    const std::string quoted = "\"" + key + "\"";
    size_t at = text.find(quoted);
    // The quoted key must occur exactly once in the whole text; with two there would be no telling
    // which list is meant.
    if (at == std::string::npos || text.find(quoted, at + 1) != std::string::npos) return std::string::npos;
    size_t open = text.find_first_not_of(" \n\r\t:", at + quoted.size());
    if (open == std::string::npos || text[open] != '[') return std::string::npos;
    // To the matching bracket, skipping strings; the last entry runs from the last comma of
    // this list (or its opening bracket) to the last character before the closing one.
    int depth = 0;
    bool inString = false;
    // afterComma is where the current entry's text begins, blanks included; lastChar is the latest
    // non-blank character inside the list, so blanks before a comma or the closing bracket stay
    // out of the entry.
    size_t afterComma = open + 1, lastChar = std::string::npos;
    for (size_t i = open; i < text.size(); ++i) {
        const char c = text[i];
        const bool blank = c == ' ' || c == '\n' || c == '\r' || c == '\t';
        if (inString) {
            // Skips the escaped character, so that \" does not end the string.
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
            lastChar = i;
            continue;
        }
        if (c == '"') inString = true;
        if (c == '[' || c == '{') ++depth;
        if (c == ']' || c == '}') {
            if (--depth == 0) {
                if (lastChar == std::string::npos || lastChar <= open) return std::string::npos;  // an empty list
                size_t start = text.find_first_not_of(" \n\r\t", afterComma);
                // The text between the line's start and the last entry is its indent if it is all
                // spaces. Anything else, such as the key or an earlier entry, means the list
                // shares a line, and an empty indent tells the caller so.
                size_t lineStart = text.rfind('\n', start);
                lineStart = lineStart == std::string::npos ? 0 : lineStart + 1;
                indent = text.substr(lineStart, start - lineStart);
                if (indent.find_first_not_of(' ') != std::string::npos) indent.clear();  // entries on one line
                entries.push_back(text.substr(start, lastChar + 1 - start));
                return lastChar + 1;
            }
        }
        // Only commas at the list's own depth separate entries; those inside a nested object or
        // array belong to the entry.
        if (c == ',' && depth == 1) {
            size_t start = text.find_first_not_of(" \n\r\t", afterComma);
            entries.push_back(text.substr(start, lastChar + 1 - start));
            afterComma = i + 1;
        }
        else if (!blank && i != open) lastChar = i;
    }
    return std::string::npos;
}

namespace {
// Every {"node": "Old/..."} of a level's tree, renamed to the new root.
void RenameRoot(OrderedJson& j, const std::string& from, const std::string& to) {
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (it.key() == "node" && it.value().is_string()) {
                std::string p = it.value().get<std::string>();
                // The match needs the whole name or the name plus a slash: going from "Level2" to
                // "Level5", "Level2/Door" becomes "Level5/Door" while "Level20/Door" stays.
                if (p == from || p.rfind(from + "/", 0) == 0) it.value() = to + p.substr(from.size());
            } else {
                RenameRoot(it.value(), from, to);
            }
        }
    } else if (j.is_array()) {
        for (auto& e : j) RenameRoot(e, from, to);
    }
}

// Replaces the target only once the full text has been flushed to the temporary file; on failure
// why holds the reason and the target keeps its old content.
bool WriteWhole(const std::filesystem::path& full, const std::string& text, std::string& why) {
    std::filesystem::path tmp = full;
    tmp += ".saving";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        f << text;
        if (!f.flush()) {
            why = "cannot write " + tmp.string();
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, full, ec);
    if (ec) why = "cannot replace " + full.string() + ": " + ec.message();
    return !ec;
}
}  // namespace

int AuthoringRun::NewLevel(const CommandLine& cl) {
    Engine engine({.fixedFrameTime = 1.0 / 60.0, .editMode = true});
    std::string sceneFile;
    Json levels;
    try {
        Json project = AssetDatabase::ReadJson("project.json");
        if (!project.contains("scenes") || !project["scenes"].is_array() || project["scenes"].empty() || !project["scenes"][0].is_string())
            return Fail(2, "project.json: /scenes: no game scene to hold the level catalogue");
        sceneFile = project["scenes"][0].get<std::string>();
        Json scene = AssetDatabase::ReadJson(sceneFile);
        // Walks the node tree depth first, a std::function because it calls itself. If several
        // scripts match, the last one visited supplies the list; if none does, levels stays null
        // and is refused below.
        std::function<void(const Json&)> find = [&](const Json& n) {
            if (!n.is_object()) return;
            if (n.contains("scripts") && n["scripts"].is_array())
                for (auto& s : n["scripts"])
                    if (s.is_object() && s.value("type", std::string()) == "EditorDatabase" && s.contains("fields") && s["fields"].contains("levelDatas"))
                        levels = s["fields"]["levelDatas"];
            if (n.contains("children") && n["children"].is_array())
                for (auto& c : n["children"]) find(c);
        };
        if (scene.contains("roots") && scene["roots"].is_array())
            for (auto& r : scene["roots"]) find(r);
    } catch (const ContentError& e) {
        for (auto& l : e.lines()) std::fprintf(stderr, "%s\n", l.c_str());
        return 2;
    }
    if (!levels.is_array() || levels.empty()) return Fail(2, sceneFile + ": no EditorDatabase.levelDatas lists a level to start from");
    const int count = static_cast<int>(levels.size());
    // Zero means no source was chosen, so the last level in the catalogue is copied. Numbers here
    // count from 1.
    const int from = cl.newLevelFrom ? cl.newLevelFrom : count;
    if (from < 1 || from > count) return Fail(2, "--from " + std::to_string(from) + ": the catalogue has levels 1 to " + std::to_string(count));
    const Json& entry = levels[static_cast<size_t>(from - 1)];
    if (!entry.is_object() || !entry.contains("asset") || !entry["asset"].is_string())
        return Fail(2, sceneFile + ": catalogue entry " + std::to_string(from) + " names no level file");
    const std::string source = entry["asset"].get<std::string>();
    // The file number may run ahead of the catalogue position: with 4 entries and level5.json
    // already on disk, the new file is level6.json but the level is number 5.
    int k = count + 1;
    std::error_code ec;
    while (std::filesystem::exists(AssetDatabase::Root() / ("levels/level" + std::to_string(k) + ".json"), ec)) ++k;
    const std::string file = "levels/level" + std::to_string(k) + ".json", name = "Level" + std::to_string(k);

    // The story of the source level under the new name; every reference inside follows it.
    OrderedJson level;
    try {
        std::ifstream in(AssetDatabase::Root() / source);
        std::stringstream text;
        text << in.rdbuf();
        // The ordered type keeps the source's key order in the copy. A source that cannot be
        // opened yields empty text, which the parser rejects by throwing.
        level = OrderedJson::parse(text.str());
    } catch (const std::exception& e) { return Fail(2, source + ": cannot read the level to start from: " + e.what()); }
    if (!level.is_object() || !level.contains("root") || !level["root"].is_object()) return Fail(2, source + ": /root: not a level template");
    // Read before the name is overwritten, since the references in the tree still use it.
    const std::string oldName = level["root"].value("name", std::string());
    level["root"]["name"] = name;
    if (!oldName.empty()) RenameRoot(level["root"], oldName, name);

    // The catalogue's two lists in one edit of the scene file, the rest of it untouched.
    std::string sceneText;
    {
        std::ifstream in(AssetDatabase::Root() / sceneFile);
        std::stringstream text;
        text << in.rdbuf();
        sceneText = text.str();
    }
    std::string levelIndent, bgIndent;
    std::vector<std::string> levelEntries, bgEntries;
    size_t levelsEnd = ListEnd(sceneText, "levelDatas", levelIndent, levelEntries);
    size_t bgEnd = ListEnd(sceneText, "backgroundColors", bgIndent, bgEntries);
    if (levelsEnd == std::string::npos || bgEnd == std::string::npos)
        return Fail(2, sceneFile + ": cannot find the catalogue's levelDatas and backgroundColors lists to add the level to");
    // The new level takes its source's background (the last one when the list is short), copied
    // as it is written.
    const std::string background = bgEntries[std::min(bgEntries.size(), static_cast<size_t>(from)) - 1];
    // Continues a list in its own layout: on a new line with the same indent when entries have
    // their own lines, otherwise after a comma and a space.
    auto item = [](const std::string& indent, const std::string& value) { return indent.empty() ? ", " + value : ",\n" + indent + value; };
    const std::string levelItem = item(levelIndent, "{\"asset\": \"" + file + "\"}"), bgItem = item(bgIndent, background);
    // The later position is filled first, because an insertion shifts every offset behind it and
    // would make the other one stale.
    if (levelsEnd < bgEnd) {
        sceneText.insert(bgEnd, bgItem);
        sceneText.insert(levelsEnd, levelItem);
    } else {
        sceneText.insert(levelsEnd, levelItem);
        sceneText.insert(bgEnd, bgItem);
    }

    std::string why;
    // The level goes first, so the catalogue is not changed to name a file that has yet to be
    // written.
    if (!WriteWhole(AssetDatabase::Root() / file, SceneSaver::Format(level), why)) return Fail(1, why);
    if (!WriteWhole(AssetDatabase::Root() / sceneFile, sceneText, why)) {
        // Without its catalogue entry the new level would be a stray file, and the next attempt
        // would skip its number.
        std::filesystem::remove(AssetDatabase::Root() / file, ec);
        return Fail(1, why);
    }
    // The catalogue position, which --level takes in the commands printed below; k numbers only
    // the file and the screenshot folder.
    const std::string n = std::to_string(count + 1);
    std::printf("%s\n", (AssetDatabase::Root() / file).string().c_str());
    std::printf("  level %s of the catalogue, from the story of level %d (%s); listed in %s\n", n.c_str(), from, source.c_str(),
                sceneFile.c_str());
    std::printf("  check it:    ./play.sh --check-content\n");
    std::printf("  play it:     ./play.sh --headless --autoplay --levels 1 --level %s --screenshots /tmp/level%d\n", n.c_str(), k);
    std::printf("  edit it:     ./play.sh --level %s --reload\n", n.c_str());
    return 0;
}

}  // namespace engine
