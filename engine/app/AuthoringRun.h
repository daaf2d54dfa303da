#pragma once
// `--edit FILE --run 'Node/Path:Script.Command' ... [--save]`: loads a scene or template file in
// edit mode (scripts exist with their fields, none is created or started, no frame runs), runs
// the authoring commands in order, and with --save writes the file back through the saver.
// A bad path, script or command stops the run before that command with exit code 2 and the
// reason; a command that throws stops it with exit code 1. Nothing is saved after a failure.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/TypeInfo.h"

namespace engine {

struct CommandLine;
class Node;
class Scene;
class Script;

class AuthoringRun {
public:
    // Runs the --edit part of a command line; the engine must not be running yet.
    static int Run(const CommandLine& cl);

    // A parsed 'Node/Path:Script.Command'; false with the reason when malformed.
    struct Target {
        std::string nodePath, scriptType, command;
    };
    static bool ParseTarget(const std::string& text, Target& out, std::string& why);
    // The script and command a target names among these roots; null with the reason when the
    // path, the script or the command is missing.
    static Script* Resolve(const std::vector<Node*>& roots, const Target& t, const CommandDesc** command, std::string& why);

    // `--new-level [--from N]`: writes levels/levelK.json (K the next free number) from the story
    // of catalogue level N (default the last), lists it in the catalogue's levelDatas and
    // backgroundColors (N's background) in one edit of the scene file, and prints the file's
    // path and the commands to check and preview it.
    static int NewLevel(const CommandLine& cl);
    // The position just past the last entry of the list written after "key" in a JSON text (a
    // key that appears once; npos otherwise or for an empty list), with the entries' text and
    // the last one's indentation (empty when the entries share a line).
    static size_t ListEnd(const std::string& text, const std::string& key, std::string& indent, std::vector<std::string>& entries);
};

}  // namespace engine
