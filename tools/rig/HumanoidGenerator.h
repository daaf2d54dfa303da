#pragma once
// Makes the project's rigged humanoid from primitives, as a glTF 2.0 file and its buffer:
// a skeleton of 19 joints (hips, spine, chest, neck, head, a shoulder and an arm of three
// bones on each side, two legs of three bones), capsule limbs whose vertices near a joint are shared between the two bones
// so the mesh bends there, separate meshes by material (skin, shirt, trousers, shoes, eyes,
// hat, all on the one skin), and three clips: Idle, Wave and Push.
//
//   tapstory_gen humanoid content/models     # writes humanoid.gltf and humanoid.bin
#include <filesystem>
#include <string>
#include <vector>

namespace tools {

class HumanoidGenerator {
public:
    struct Files {
        std::string gltf;              // the JSON text
        std::vector<unsigned char> bin;  // the buffer it names, "humanoid.bin"
    };
    static Files Make();
    // Writes <dir>/humanoid.gltf and <dir>/humanoid.bin.
    static void Write(const std::filesystem::path& dir);
};

}  // namespace tools
