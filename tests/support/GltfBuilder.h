/*
 * Grows a JSON document and one byte vector side by side. Adding data, a view or a node returns
 * the index of the new entry, and callers feed that index to later calls: accessors as a channel's
 * input and output, nodes as scene roots. Typed arrays pass through Accessor to View, where their
 * bytes are appended. The two exporters work on copies, so a test may export, add more and export
 * again.
 */
#pragma once
// Writes small glTF 2.0 files in code, for importer tests and benchmarks: each array added
// becomes a buffer view and an accessor in one buffer, embedded as a base64 data URI (Gltf) or
// as the binary chunk (Glb).
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/TypeInfo.h"

namespace testing_support {

class GltfBuilder {
public:
    // Scenes, animations and buffers are absent here; Scene, Channel and the exporters add them
    // when needed.
    GltfBuilder() {
        doc = {{"asset", {{"version", "2.0"}}}, {"nodes", engine::Json::array()}, {"accessors", engine::Json::array()},
               {"bufferViews", engine::Json::array()}};
    }

    // Float elements of `type` ("SCALAR", "VEC3", "VEC4", "MAT4"...).
    int Floats(const std::vector<float>& v, const char* type) { return Accessor(v.data(), v.size() * 4, 5126, Count(v.size(), type), type); }
    // 5123 is glTF's component type for unsigned short, 5126 the one for float. Six values as
    // "VEC3" make 12 bytes and a count of 2.
    int UShorts(const std::vector<uint16_t>& v, const char* type) { return Accessor(v.data(), v.size() * 2, 5123, Count(v.size(), type), type); }
    // A view of raw bytes (for sparse indices and values); returns the view's index.
    int View(const void* data, size_t bytes) {
        // An accessor's data must start at a multiple of its component size, and 4 suits both
        // floats and shorts. After a 6-byte view the next starts at 8, while the first keeps
        // byteLength 6.
        Align();
        const size_t at = bin.size();
        bin.resize(at + bytes);
        std::memcpy(bin.data() + at, data, bytes);
        doc["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", at}, {"byteLength", bytes}});
        return static_cast<int>(doc["bufferViews"].size() - 1);
    }

    int Node(engine::Json node) {
        doc["nodes"].push_back(std::move(node));
        return static_cast<int>(doc["nodes"].size() - 1);
    }
    // One scene of the given roots.
    void Scene(const std::vector<int>& roots) {
        // A second call replaces the scene instead of adding one.
        doc["scene"] = 0;
        doc["scenes"] = engine::Json::array({{{"nodes", roots}}});
    }
    // An animation channel with its own sampler.
    void Channel(const std::string& animation, int node, const char* path, int input, int output, const char* interpolation = "LINEAR") {
        // Channels with the same animation name share one animation. The sampler is pushed before
        // its channel, so size() - 1 is its index: the third channel gets sampler 2.
        if (!doc.contains("animations")) doc["animations"] = engine::Json::array();
        engine::Json* anim = nullptr;
        for (auto& a : doc["animations"])
            if (a["name"] == animation) anim = &a;
        if (!anim) {
            doc["animations"].push_back({{"name", animation}, {"channels", engine::Json::array()}, {"samplers", engine::Json::array()}});
            // Taken only after the push, which may move the array's elements.
            anim = &doc["animations"].back();
        }
        (*anim)["samplers"].push_back({{"input", input}, {"output", output}, {"interpolation", interpolation}});
        (*anim)["channels"].push_back({{"sampler", (*anim)["samplers"].size() - 1}, {"target", {{"node", node}, {"path", path}}}});
    }

    std::string Gltf() const {
        engine::Json j = doc;
        j["buffers"] = engine::Json::array({{{"byteLength", bin.size()}, {"uri", "data:application/octet-stream;base64," + Base64(bin)}}});
        return j.dump();
    }
    // Both chunks are padded to 4 bytes, the JSON with spaces so that it still parses; the
    // buffer's byteLength stays unpadded. With 21 bytes of JSON and 6 of data, total is 12 + 8 +
    // 24 + 8 + 8 = 60.
    std::vector<unsigned char> Glb() const {
        engine::Json j = doc;
        j["buffers"] = engine::Json::array({{{"byteLength", bin.size()}}});
        std::string json = j.dump();
        while (json.size() % 4) json += ' ';
        std::vector<unsigned char> b = bin;
        while (b.size() % 4) b.push_back(0);
        const size_t total = 12 + 8 + json.size() + 8 + b.size();
        std::vector<unsigned char> out(total);
        size_t at = 0;
        // Writes the low byte first whatever the host's byte order, and moves `at` on.
        auto u32 = [&](uint32_t v) {
            for (int i = 0; i < 4; ++i) out[at++] = static_cast<unsigned char>(v >> (8 * i));
        };
        u32(0x46546C67u);  // "glTF"
        u32(2);
        u32(static_cast<uint32_t>(total));
        u32(static_cast<uint32_t>(json.size()));
        u32(0x4E4F534Au);  // "JSON"
        std::memcpy(out.data() + at, json.data(), json.size());
        at += json.size();
        u32(static_cast<uint32_t>(b.size()));
        u32(0x004E4942u);  // "BIN"
        if (!b.empty()) std::memcpy(out.data() + at, b.data(), b.size());
        return out;
    }

    // Three bytes become four letters; bytes missing at the end count as 0 and show as '='. The
    // single byte 0x4D gives "TQ==".
    static std::string Base64(const std::vector<unsigned char>& in) {
        static const char* k = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string out;
        for (size_t i = 0; i < in.size(); i += 3) {
            uint32_t v = uint32_t(in[i]) << 16 | (i + 1 < in.size() ? uint32_t(in[i + 1]) << 8 : 0) | (i + 2 < in.size() ? in[i + 2] : 0);
            out += k[v >> 18 & 63];
            out += k[v >> 12 & 63];
            out += i + 1 < in.size() ? k[v >> 6 & 63] : '=';
            out += i + 2 < in.size() ? k[v & 63] : '=';
        }
        return out;
    }

    // Public, so a test can add what has no method here, such as meshes.
    engine::Json doc;
    std::vector<unsigned char> bin;

private:
    static size_t Count(size_t values, const std::string& type) {
        const size_t per = type == "SCALAR" ? 1 : type == "VEC2" ? 2 : type == "VEC3" ? 3 : type == "VEC4" ? 4 : type == "MAT4" ? 16 : 1;
        return values / per;
    }
    void Align() {
        while (bin.size() % 4) bin.push_back(0);
    }
    int Accessor(const void* data, size_t bytes, int componentType, size_t count, const char* type) {
        const int view = View(data, bytes);
        doc["accessors"].push_back({{"bufferView", view}, {"componentType", componentType}, {"count", count}, {"type", type}});
        return static_cast<int>(doc["accessors"].size() - 1);
    }
};

}  // namespace testing_support
