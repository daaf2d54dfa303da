#pragma once
// A loaded scene: a name, its build index and its root nodes.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Node.h"

namespace engine {

class Scene {
public:
    explicit Scene(std::string name, int buildIndex = -1) : name_(std::move(name)), buildIndex_(buildIndex) {}
    ~Scene();

    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }
    const std::vector<std::unique_ptr<Node>>& roots() const { return roots_; }

    Node* AddRoot(std::unique_ptr<Node> n);
    std::unique_ptr<Node> TakeRoot(Node* n);

private:
    std::string name_;
    int buildIndex_;
    std::vector<std::unique_ptr<Node>> roots_;
};

}  // namespace engine
