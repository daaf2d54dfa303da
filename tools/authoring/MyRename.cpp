/*
 * Gathers the whole subtree before it renames anything, so a number is simply a position in that
 * list.
 */
#include "tools/authoring/MyRename.h"

#include <fmt/format.h>
#include <vector>

#include "engine/core/Node.h"

ENGINE_REGISTER_SCRIPT(MyRename)

void MyRename::Rename() {
    std::vector<engine::Node*> all;
    node().Walk([&](engine::Node& n) { all.push_back(&n); }, true);
    // all[0] is the node itself.
    for (size_t i = 1; i < all.size(); ++i) all[i]->SetName(fmt::format("{0} ({1})", nameTemplete, i));
}
