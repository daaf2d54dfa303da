#pragma once
// The last drawn frame of the screen target, as a texture or a PNG file.
#include <memory>
#include <string>

namespace engine {

class Texture;

class Screenshot {
public:
    // Null when nothing can be read (no GL context, nothing drawn yet).
    static std::unique_ptr<Texture> Capture();
    // False (with the reason in *error) when there is no picture or the file can't be written.
    static bool Save(const std::string& file, std::string* error = nullptr);
};

}  // namespace engine
