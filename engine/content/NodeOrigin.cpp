/*
 * Finds a running node's content file by climbing to the nearest ancestor that has a sourceFile,
 * gathering names on the way as the path below it.
 */
#include "engine/content/NodeOrigin.h"

#include "engine/content/AssetDatabase.h"
#include "engine/content/NodeTemplate.h"
#include "engine/core/Node.h"

namespace engine {

std::string NodeOrigin::PathInFile() const { return inner.empty() ? rootName : rootName + "/" + inner; }

std::string NodeOrigin::Label(const Node& n) const {
    if (!fromFile()) return n.Path() + " (made in play)";
    return file + ": " + PathInFile();
}

NodeOrigin NodeOrigin::Of(const Node& n) {
    NodeOrigin o;
    std::string inner;
    for (const Node* a = &n; a; a = a->parent()) {
        if (!a->sourceFile.empty()) {
            o.file = a->sourceFile;
            o.fileRoot = a;
            o.inner = inner;
            break;
        }
        inner = inner.empty() ? a->name() : a->name() + "/" + inner;
    }
    if (!o.fromFile()) return o;
    o.rootName = o.fileRoot->name();
    // The running root may bear another name than the file gives it, so for a template the name
    // comes from the loaded asset's own root.
    if (Asset* a = AssetDatabase::Current().Find(o.file))
        if (auto* t = dynamic_cast<NodeTemplate*>(a); t && t->root()) {
            o.isTemplate = true;
            o.rootName = t->root()->name();
        }
    return o;
}

}  // namespace engine
