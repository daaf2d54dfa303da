#pragma once
// A node tree loaded as an asset; it belongs to no scene and is what Instantiate copies.
#include <memory>

#include "engine/content/Asset.h"
#include "engine/core/Node.h"

namespace engine {

class NodeTemplate : public Asset {
public:
    ~NodeTemplate() override;
    const char* AssetKind() const override { return "template"; }
    Node* root() const { return root_.get(); }
    void SetRoot(std::unique_ptr<Node> r);
    // A deep copy of the tree outside any scene, with no life cycle run: what an instance
    // entry of another file starts from before its overrides.
    std::unique_ptr<Node> MakeCopy() const;
    // The template whose root this is, if any.
    static NodeTemplate* OfRoot(const Node* root);

private:
    std::unique_ptr<Node> root_;
};

}  // namespace engine
