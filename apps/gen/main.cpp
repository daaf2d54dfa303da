// Writes generated content files: `tapstory_gen humanoid DIR`.
#include <cstdio>
#include <exception>
#include <string>

#include "tools/rig/HumanoidGenerator.h"

int main(int argc, char** argv) {
    // The count is tested first, so argv[1] is not read when no argument was given. A usage
    // mistake exits with 2, a failed write with 1, which lets scripts tell them apart.
    if (argc != 3 || std::string(argv[1]) != "humanoid") {
        std::fprintf(stderr, "usage: tapstory_gen humanoid DIR   (writes DIR/humanoid.gltf and DIR/humanoid.bin)\n");
        return 2;
    }
    try {
        tools::HumanoidGenerator::Write(argv[2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tapstory_gen: %s\n", e.what());
        return 1;
    }
    std::printf("wrote %s/humanoid.gltf and %s/humanoid.bin\n", argv[2], argv[2]);
    return 0;
}
