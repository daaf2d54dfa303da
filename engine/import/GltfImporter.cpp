/*
 * Turns a .gltf or .glb file into a GltfModel holding materials, meshes, a node tree and animation
 * clips in the engine's left-handed space. ImportBytes checks the JSON, lets tinygltf parse it
 * with file callbacks tied to the model's folder, then hands the parsed model to a Builder. The
 * Builder makes materials, then nodes with their meshes and skins, then clips, sharing lookup
 * tables keyed by glTF index, so that order matters. Bad input ends in a ContentFieldError that
 * starts with the place in the file. Static objects at the end register both extensions and the
 * blend shape hook.
 */
#include "engine/import/GltfImporter.h"

#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include <fmt/format.h>

#include "engine/anim/Animation.h"
#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimationHooks.h"
#include "engine/content/AssetDatabase.h"
#include "engine/content/ContentFieldError.h"
#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Joins place and reason into one message, such as "/accessors/3/type: the wrong element type for
// NORMAL". Being noreturn, it lets callers use the checked value straight after the test.
[[noreturn]] void Fail(const std::string& where, const std::string& why) { throw ContentFieldError(where + ": " + why); }

// glTF's right-handed space into the engine's left-handed one: z is mirrored.
Vec3 MirrorV(Vec3 v) { return {v.x, v.y, -v.z}; }
// A rotation's axis turns the other way under a mirror, so x and y change sign while z and w stay.
// A quarter turn about +X that took y to z must now take y to -z, which is a quarter turn about
// -X. This agrees with what MirrorM does to the same rotation as a matrix.
Quat MirrorQ(Quat q) { return Quat(q.w, -q.x, -q.y, q.z); }
// Mirrors both the input and the output side of the matrix, so it maps mirrored points to mirrored
// points. A translation of (1, 2, 3) becomes (1, 2, -3), and the determinant keeps its sign
// because the two mirrors cancel there.
Mat4 MirrorM(const Mat4& m) {
    const Mat4 s = glm::scale(Mat4(1), Vec3(1, 1, -1));
    return s * m * s;
}

// Buffers come from the model's own folder only: a file's URI cannot reach anywhere else.
struct BufferFolder {
    fs::path dir;  // absolute
    std::string error;
};

// At most 60 characters of a URI in a message: an embedded buffer's URI can be megabytes.
std::string UriExcerpt(const std::string& uri) { return uri.size() <= 60 ? uri : uri.substr(0, 60) + "..."; }

// Decides on the text of the URI alone, before the disk is touched. Empty, rooted, backslashed and
// colon-bearing URIs are refused, the last covering drive letters and schemes. A ".." part is
// refused even where the path would end up inside the folder, as in "a/../b.bin".
bool SafeRelative(const std::string& uri) {
    if (uri.empty() || uri[0] == '/' || uri.find('\\') != std::string::npos || uri.find(':') != std::string::npos) return false;
    for (auto& part : fs::path(uri))
        if (part == "..") return false;
    return true;
}

// This callback has no error parameter, so the reason is left in the BufferFolder, and ImportBytes
// puts it in front of the library's message.
bool FileExistsCb(const std::string& uri, void* user) {
    auto* f = static_cast<BufferFolder*>(user);
    if (!SafeRelative(uri)) {
        f->error = "buffer '" + UriExcerpt(uri) + "' is outside the model's folder";
        return false;
    }
    // The error_code overload reports a file system error as "not a regular file" instead of
    // throwing through the library.
    std::error_code ec;
    return fs::is_regular_file(f->dir / uri, ec);
}
// Hands the path back unchanged, so no variable or home folder expansion is applied to it.
std::string ExpandCb(const std::string& uri, void*) { return uri; }
// Repeats the path check rather than counting on FileExistsCb having run for this URI. The file is
// read whole in binary mode, and out is left untouched on failure.
bool ReadCb(std::vector<unsigned char>* out, std::string* err, const std::string& uri, void* user) {
    auto* f = static_cast<BufferFolder*>(user);
    if (!SafeRelative(uri)) {
        if (err) *err = "buffer '" + UriExcerpt(uri) + "' is outside the model's folder";
        return false;
    }
    std::ifstream in(f->dir / uri, std::ios::binary);
    if (!in) {
        if (err) *err = "cannot read buffer '" + UriExcerpt(uri) + "'";
        return false;
    }
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}
// The library wants a complete set of callbacks; this one refuses, so a parse cannot create files
// through it.
bool WriteCb(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
    if (err) *err = "the importer writes no files";
    return false;
}

// The same for every data: URI inside a message from the glTF library.
std::string CapUris(std::string s) {
    // A data URI is taken to run up to the next space, newline or quote. One of 5000 characters
    // shrinks to its first 60 plus "...", while one of 60 or fewer stays whole. The search goes on
    // one character further, so it ends and also reaches later URIs.
    for (size_t at = s.find("data:"); at != std::string::npos; at = s.find("data:", at + 1)) {
        size_t end = at;
        while (end < s.size() && s[end] != ' ' && s[end] != '\n' && s[end] != '\'' && s[end] != '"') ++end;
        if (end - at > 60) s.replace(at, end - at, s.substr(at, 60) + "...");
    }
    return s;
}

// A buffer embedded as base64 must decode to exactly its byteLength; said here with both sizes,
// since the library's own message quotes the whole URI and neither size.
void CheckDataUris(const Json& doc) {
    // A document without a buffers array passes here without complaint; the library parses the
    // same text afterwards.
    if (!doc.is_object() || !doc.contains("buffers") || !doc["buffers"].is_array()) return;
    const Json& buffers = doc["buffers"];
    for (size_t i = 0; i < buffers.size(); ++i) {
        const Json& b = buffers[i];
        // Buffers without a string URI are passed over, as are plain file URIs below; those are
        // read later through ReadCb.
        if (!b.is_object() || !b.contains("uri") || !b["uri"].is_string()) continue;
        const std::string& uri = b["uri"].get_ref<const std::string&>();
        if (uri.rfind("data:", 0) != 0) continue;
        const std::string at = fmt::format("/buffers/{}", i);
        const size_t comma = uri.find(',');
        // The marker ";base64" is 7 characters long and must end exactly at the first comma. A URI
        // that merely contains the word further back in its media type is refused.
        if (comma == std::string::npos || uri.rfind(";base64", comma) == std::string::npos || uri.rfind(";base64", comma) + 7 != comma)
            throw ContentFieldError(at + "/uri: '" + UriExcerpt(uri) + "' is not a base64 data URI");
        // Four base64 characters carry three bytes and "=" carries none. "AAAA" gives 4 * 3 / 4 =
        // 3 bytes, "AAA=" gives 3 * 3 / 4 = 2 and "AA==" gives 2 * 3 / 4 = 1. The test chars > pad
        // keeps the count from running back over the comma.
        size_t chars = uri.size() - comma - 1, pad = 0;
        while (pad < 2 && chars > pad && uri[uri.size() - 1 - pad] == '=') ++pad;
        const size_t decoded = (chars - pad) * 3 / 4;
        if (b.contains("byteLength") && b["byteLength"].is_number_unsigned() && b["byteLength"].get<uint64_t>() != decoded)
            throw ContentFieldError(fmt::format("{}/uri: the data URI '{}' decodes to {} bytes; byteLength is {}", at, UriExcerpt(uri), decoded,
                                                b["byteLength"].get<uint64_t>()));
    }
}

// Makes a library message fit on one line: trailing blanks go and inner newlines become spaces, so
// "a\nb\n" turns into "a b".
std::string Trim(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    for (char& c : s)
        if (c == '\n') c = ' ';
    return s;
}

// Carries one import from the parsed model to the output. It keeps references to both, so they
// must outlive it. When a check throws midway the output is left half filled, and ImportBytes
// drops it along with the exception.
class Builder {
public:
    Builder(const tinygltf::Model& m, GltfModel& out, std::string stem) : m_(m), out_(out), stem_(std::move(stem)) {}

    // Attach looks materials up by index, so they come first. Animation channels need the finished
    // nodes, their final names and the list of morph renderers, so they come last.
    void Build() {
        Materials();
        Nodes();
        Animations();
    }

private:
    // ---- accessors ----
    struct View {
        const unsigned char* data = nullptr;  // null: every element is zero
        // Bytes from the start of one element to the start of the next; larger than an element
        // when a buffer view interleaves several attributes. It stays 0 while data is null.
        size_t stride = 0;
        size_t count = 0;
        int componentType = 0;
        int components = 0;
        bool normalized = false;
        std::shared_ptr<const std::vector<unsigned char>> owned;  // a sparse accessor's dense copy
    };

    // The common gate for accessor reads: it checks the index, the element type against the
    // accepted list and the byte range, then returns a View that Component and Index can walk
    // without further bounds checks. A bad index is reported under the caller's name for the data,
    // other faults under the accessor's own path.
    View Access(int index, std::initializer_list<int> types, const std::string& where) const {
        if (index < 0 || static_cast<size_t>(index) >= m_.accessors.size()) Fail(where, fmt::format("no accessor {}", index));
        const tinygltf::Accessor& a = m_.accessors[static_cast<size_t>(index)];
        const std::string at = fmt::format("/accessors/{}", index);
        bool typeOk = false;
        for (int t : types) typeOk |= a.type == t;
        if (!typeOk) Fail(at + "/type", "the wrong element type for " + where);
        const int csize = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(a.componentType));
        const int ncomp = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(a.type));
        if (csize <= 0 || ncomp <= 0) Fail(at + "/componentType", "unknown component type");
        View v;
        v.count = a.count;
        v.componentType = a.componentType;
        v.components = ncomp;
        v.normalized = a.normalized;
        const uint64_t elem = static_cast<uint64_t>(csize) * static_cast<uint64_t>(ncomp);
        if (a.bufferView < 0) {
            // Without a buffer view no bytes in the file limit the count, so a tiny file could ask
            // for a huge array of zeros. The cap is 1 << 24, or 16777216 elements.
            if (a.count > 1u << 24) Fail(at + "/count", "too many elements");
        } else {
            v.data = Bytes(a.bufferView, a.byteOffset, a.count, elem, at, &v.stride);
        }
        // Has to follow the base view setup, because Densify copies from v.data when it is set and
        // starts from zeros otherwise.
        if (a.sparse.isSparse) Densify(a, at, elem, v);
        return v;
    }

    // Where `count` elements of `elem` bytes start in a buffer view, checked to lie inside it.
    const unsigned char* Bytes(int view, size_t byteOffset, size_t count, uint64_t elem, const std::string& at, size_t* strideOut) const {
        if (view < 0 || static_cast<size_t>(view) >= m_.bufferViews.size()) Fail(at + "/bufferView", fmt::format("no buffer view {}", view));
        const tinygltf::BufferView& bv = m_.bufferViews[static_cast<size_t>(view)];
        const std::string bvAt = fmt::format("/bufferViews/{}", view);
        if (bv.buffer < 0 || static_cast<size_t>(bv.buffer) >= m_.buffers.size()) Fail(bvAt + "/buffer", fmt::format("no buffer {}", bv.buffer));
        const tinygltf::Buffer& b = m_.buffers[static_cast<size_t>(bv.buffer)];
        // A null strideOut marks data that is read tightly packed, as for sparse indices and
        // values; a byteStride on their view is then ignored. A byteStride of 0 means packed too.
        const uint64_t stride = strideOut && bv.byteStride ? bv.byteStride : elem;
        if (stride < elem) Fail(bvAt + "/byteStride", fmt::format("{} bytes, less than one element of {} bytes", stride, elem));
        // The view is held against the bytes really loaded, and the element range further down
        // against the view, so together they keep reads inside the buffer.
        if (static_cast<uint64_t>(bv.byteOffset) + bv.byteLength > b.data.size())
            Fail(bvAt, fmt::format("bytes {} to {} lie outside the buffer of {} bytes", bv.byteOffset, static_cast<uint64_t>(bv.byteOffset) + bv.byteLength,
                                   b.data.size()));
        if (count > 0) {
            // The last element needs its own bytes but not a full stride. Three elements of 12
            // bytes at stride 16 from offset 0 end at 16 * 2 + 12 = 44, not 48.
            const uint64_t end = static_cast<uint64_t>(byteOffset) + stride * (count - 1) + elem;
            // An element takes at least one byte, so a count above the buffer's size is
            // impossible. Testing it separately also matters because the product in end could wrap
            // around for a huge count.
            if (count > b.data.size() || end > bv.byteLength)
                Fail(at, fmt::format("{} elements need {} bytes, the buffer view has {}", count, end, bv.byteLength));
        }
        if (strideOut) *strideOut = static_cast<size_t>(stride);
        return b.data.data() + bv.byteOffset + byteOffset;
    }

    // A sparse accessor becomes a dense copy: its base view (or zeros) with the listed elements replaced.
    void Densify(const tinygltf::Accessor& a, const std::string& at, uint64_t elem, View& v) const {
        const std::string sAt = at + "/sparse";
        const auto& sp = a.sparse;
        // Indices must rise strictly and stay below a.count, so there can be no more replacements
        // than elements.
        if (sp.count < 1 || static_cast<size_t>(sp.count) > a.count)
            Fail(sAt + "/count", fmt::format("{} replaced elements for an accessor of {}", sp.count, a.count));
        if (sp.indices.byteOffset < 0 || sp.values.byteOffset < 0) Fail(sAt, "a negative byteOffset");
        const int isize = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(sp.indices.componentType));
        if (sp.indices.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE && sp.indices.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
            sp.indices.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT)
            Fail(sAt + "/indices/componentType", "expected unsigned integers");
        const size_t n = static_cast<size_t>(sp.count);
        const unsigned char* idx = Bytes(sp.indices.bufferView, static_cast<size_t>(sp.indices.byteOffset), n, static_cast<uint64_t>(isize), sAt + "/indices", nullptr);
        const unsigned char* val = Bytes(sp.values.bufferView, static_cast<size_t>(sp.values.byteOffset), n, elem, sAt + "/values", nullptr);
        // Sized for packed elements, whatever stride the base view had; elements without a base
        // view or a replacement stay zero.
        auto dense = std::make_shared<std::vector<unsigned char>>(a.count * elem, 0);
        if (v.data)
            for (size_t i = 0; i < a.count; ++i) std::memcpy(dense->data() + i * elem, v.data + i * v.stride, elem);
        // A small View over the index bytes lets Index handle the three integer widths here too.
        View iv;
        iv.data = idx;
        iv.stride = static_cast<size_t>(isize);
        iv.componentType = sp.indices.componentType;
        uint64_t last = 0;
        for (size_t k = 0; k < n; ++k) {
            const uint32_t e = Index(iv, k, 0);
            if (e >= a.count) Fail(sAt + "/indices", fmt::format("index {} is {}; the accessor has {} elements", k, e, a.count));
            // Strictly rising indices rule out duplicates, so no element is replaced twice. The
            // first entry has nothing before it, hence the test on k.
            if (k && e <= last) Fail(sAt + "/indices", fmt::format("index {} is {}, not above the one before", k, e));
            last = e;
            std::memcpy(dense->data() + e * elem, val + k * elem, elem);
        }
        // The shared pointer keeps the copy alive for as long as some copy of the View exists,
        // while data points into it. Setting data without owned would leave it dangling when this
        // method returns.
        v.owned = dense;
        v.data = dense->data();
        v.stride = static_cast<size_t>(elem);
    }

    // Reads one component as a float, scaling normalised integers. Multi-byte values go through
    // memcpy because their address need not be aligned for the type. The caller keeps i and c in
    // range.
    static float Component(const View& v, size_t i, int c) {
        if (!v.data) return 0;
        const unsigned char* p = v.data + i * v.stride;
        switch (v.componentType) {
            case TINYGLTF_COMPONENT_TYPE_FLOAT: {
                float f;
                std::memcpy(&f, p + 4 * c, 4);
                return f;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return static_cast<float>(p[c]) / (v.normalized ? 255.0f : 1.0f);
            case TINYGLTF_COMPONENT_TYPE_BYTE: {
                float f = static_cast<float>(static_cast<int8_t>(p[c]));
                // Signed bytes reach one step further down than up: -128 / 127 is about -1.008, so
                // it is clamped to -1.
                return v.normalized ? std::max(f / 127.0f, -1.0f) : f;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                uint16_t s;
                std::memcpy(&s, p + 2 * c, 2);
                return static_cast<float>(s) / (v.normalized ? 65535.0f : 1.0f);
            }
            case TINYGLTF_COMPONENT_TYPE_SHORT: {
                int16_t s;
                std::memcpy(&s, p + 2 * c, 2);
                float f = static_cast<float>(s);
                return v.normalized ? std::max(f / 32767.0f, -1.0f) : f;
            }
            default: return 0;
        }
    }
    // Integer twin of Component: widens to 32 bits without normalising, and gives 0 when there is
    // no data. Indices and Densify check the component type before calling it.
    static uint32_t Index(const View& v, size_t i, int c) {
        if (!v.data) return 0;
        const unsigned char* p = v.data + i * v.stride;
        switch (v.componentType) {
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return p[c];
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                uint16_t s;
                std::memcpy(&s, p + 2 * c, 2);
                return s;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
                uint32_t s;
                std::memcpy(&s, p + 4 * c, 4);
                return s;
            }
            default: return 0;
        }
    }

    // Floats (or normalised integers where glTF allows them), each finite.
    std::vector<float> Floats(int index, std::initializer_list<int> types, bool allowNormalized, const std::string& where, View* info = nullptr) const {
        View v = Access(index, types, where);
        // Integers count as floats here only when the caller allows it and the accessor is marked
        // normalised; plain integers are refused.
        const bool ok = v.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT ||
                        (allowNormalized && v.normalized && v.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT);
        if (!ok) Fail(fmt::format("/accessors/{}/componentType", index), "expected float components for " + where);
        // The result is flat: component c of element i sits at i * components + c. For a VEC3
        // accessor, the y of element 2 is out[7].
        std::vector<float> out(v.count * static_cast<size_t>(v.components));
        for (size_t i = 0; i < v.count; ++i)
            for (int c = 0; c < v.components; ++c) {
                float f = Component(v, i, c);
                // Stopping NaN and infinity here spares later code its own tests, for instance on
                // vertices, weights and key times.
                if (!std::isfinite(f)) Fail(fmt::format("/accessors/{}", index), fmt::format("element {} is not a finite number", i));
                out[i * static_cast<size_t>(v.components) + static_cast<size_t>(c)] = f;
            }
        if (info) *info = v;
        return out;
    }
    std::vector<uint32_t> Indices(int index, std::initializer_list<int> types, const std::string& where, View* info = nullptr) const {
        // Same flat layout as Floats, for joint numbers and triangle indices. Values are not
        // compared with any limit here; MeshOf does that, knowing the vertex and joint counts.
        View v = Access(index, types, where);
        if (v.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE && v.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
            v.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT)
            Fail(fmt::format("/accessors/{}/componentType", index), "expected unsigned integers for " + where);
        std::vector<uint32_t> out(v.count * static_cast<size_t>(v.components));
        for (size_t i = 0; i < v.count; ++i)
            for (int c = 0; c < v.components; ++c) out[i * static_cast<size_t>(v.components) + static_cast<size_t>(c)] = Index(v, i, c);
        if (info) *info = v;
        return out;
    }

    // ---- names ----
    static std::string Clean(std::string s) {
        // A slash separates the pieces of part names and of animation paths, so one inside a name
        // would look like a further level. "Arm/L#2" becomes "Arm_L_2".
        for (char& c : s)
            if (c == '/' || c == '#') c = '_';
        return s;
    }
    std::string PartName(const std::string& folder, const std::string& name, size_t index) {
        // An unnamed part is called after its folder without the last letter, plus its index: the
        // third material becomes "materials/material2". A name already taken gets a suffix, so a
        // second "Red" is "materials/Red_1". Names thus depend on the order in which parts are
        // made.
        std::string base = folder + "/" + (name.empty() ? fmt::format("{}{}", folder.substr(0, folder.size() - 1), index) : Clean(name));
        std::string n = base;
        for (int k = 1; used_.count(n); ++k) n = fmt::format("{}_{}", base, k);
        used_.insert(n);
        return n;
    }

    // ---- materials ----
    void Materials() {
        for (size_t i = 0; i < m_.materials.size(); ++i) {
            const auto& src = m_.materials[i];
            auto mat = std::make_unique<Material>();
            const auto& f = src.pbrMetallicRoughness.baseColorFactor;
            if (f.size() != 4) Fail(fmt::format("/materials/{}/pbrMetallicRoughness/baseColorFactor", i), "expected 4 numbers");
            // Checked as doubles before the narrowing to float below.
            for (double d : f)
                if (!std::isfinite(d)) Fail(fmt::format("/materials/{}/pbrMetallicRoughness/baseColorFactor", i), "expected finite numbers");
            mat->color = Color(static_cast<float>(f[0]), static_cast<float>(f[1]), static_cast<float>(f[2]), static_cast<float>(f[3]));
            // The output owns the material; the raw pointer is kept at the same position as in the
            // glTF array, so Attach can use the file's material index directly.
            materials_.push_back(out_.AddPart(PartName("materials", src.name, i), std::move(mat)));
        }
    }

    // ---- meshes ----
    // One engine mesh per primitive and skin (bind poses live in the mesh).
    Mesh* MeshOf(size_t meshIndex, size_t prim, int skin) {
        // Nodes that share a primitive and a skin get the same engine mesh. The skin is part of
        // the key because bind poses and joint numbers belong to it; -1 stands for no skin. Attach
        // has checked the mesh and skin numbers before the call.
        auto key = std::make_tuple(meshIndex, prim, skin);
        if (auto it = meshes_.find(key); it != meshes_.end()) return it->second;
        const tinygltf::Mesh& gm = m_.meshes[meshIndex];
        const tinygltf::Primitive& p = gm.primitives[prim];
        const std::string at = fmt::format("/meshes/{}/primitives/{}", meshIndex, prim);
        // A mode of -1 is one the file left unset, and glTF then means triangles.
        if (p.mode != -1 && p.mode != TINYGLTF_MODE_TRIANGLES) Fail(at + "/mode", "only triangle lists are supported");
        auto attr = [&](const char* name) {
            auto it = p.attributes.find(name);
            return it == p.attributes.end() ? -1 : it->second;
        };
        auto mesh = std::make_unique<Mesh>();
        const int pos = attr("POSITION");
        if (pos < 0) Fail(at + "/attributes", "no POSITION");
        std::vector<float> v = Floats(pos, {TINYGLTF_TYPE_VEC3}, false, "POSITION");
        const size_t n = v.size() / 3;
        mesh->vertices.resize(n);
        for (size_t i = 0; i < n; ++i) mesh->vertices[i] = MirrorV({v[3 * i], v[3 * i + 1], v[3 * i + 2]});
        // Vertex attributes run in parallel, so each one checked here must have as many elements
        // as POSITION. The parameter per is the number of components in an element.
        auto same = [&](const std::vector<float>& a, size_t per, const char* what) {
            if (a.size() != n * per) Fail(at + "/attributes/" + what, fmt::format("{} elements for {} vertices", a.size() / per, n));
        };
        if (int nrm = attr("NORMAL"); nrm >= 0) {
            std::vector<float> a = Floats(nrm, {TINYGLTF_TYPE_VEC3}, false, "NORMAL");
            same(a, 3, "NORMAL");
            mesh->normals.resize(n);
            for (size_t i = 0; i < n; ++i) mesh->normals[i] = MirrorV({a[3 * i], a[3 * i + 1], a[3 * i + 2]});
        }
        // Needs the positions for the vertex count, and the file's normals to decide whether
        // normal deltas are kept, so it runs after both.
        if (!p.targets.empty()) Morph(meshIndex, prim, *mesh);
        if (int uv = attr("TEXCOORD_0"); uv >= 0) {
            std::vector<float> a = Floats(uv, {TINYGLTF_TYPE_VEC2}, true, "TEXCOORD_0");
            same(a, 2, "TEXCOORD_0");
            mesh->uv.resize(n);
            for (size_t i = 0; i < n; ++i) mesh->uv[i] = Vec2(a[2 * i], 1 - a[2 * i + 1]);  // glTF's v runs down the image
        }
        if (skin >= 0) {
            if (attr("JOINTS_0") < 0 || attr("WEIGHTS_0") < 0) Fail(at + "/attributes", "a skinned mesh needs JOINTS_0 and WEIGHTS_0");
            const size_t jointCount = m_.skins[static_cast<size_t>(skin)].joints.size();
            // Every set of four the file has (JOINTS_0/WEIGHTS_0, JOINTS_1/WEIGHTS_1, ...).
            std::vector<std::vector<uint32_t>> js;
            std::vector<std::vector<float>> ws;
            for (int set = 0;; ++set) {
                const std::string jn = fmt::format("JOINTS_{}", set), wn = fmt::format("WEIGHTS_{}", set);
                const int ja = attr(jn.c_str()), wa = attr(wn.c_str());
                // Sets are numbered without gaps, so the first number with neither attribute ends
                // the search. One half of a pair without the other is an error.
                if (ja < 0 && wa < 0) break;
                if (ja < 0 || wa < 0) Fail(at + "/attributes", fmt::format("{} without {}", ja < 0 ? wn : jn, ja < 0 ? jn : wn));
                js.push_back(Indices(ja, {TINYGLTF_TYPE_VEC4}, jn));
                ws.push_back(Floats(wa, {TINYGLTF_TYPE_VEC4}, true, wn));
                if (js.back().size() != n * 4) Fail(at + "/attributes/" + jn, fmt::format("{} elements for {} vertices", js.back().size() / 4, n));
                same(ws.back(), 4, wn.c_str());
            }
            mesh->boneWeights.resize(n);
            float dropped = 0;  // the largest weight left out, over the whole mesh
            std::vector<std::pair<float, int>> infl;
            for (size_t i = 0; i < n; ++i) {
                float sum = 0;
                infl.clear();
                for (size_t set = 0; set < js.size(); ++set)
                    for (size_t k = 0; k < 4; ++k) {
                        const float wk = ws[set][4 * i + k];
                        const uint32_t jk = js[set][4 * i + k];
                        if (wk < 0) Fail(fmt::format("{}/attributes/WEIGHTS_{}", at, set), fmt::format("vertex {} has a negative weight", i));
                        // Slots with weight 0 may name any joint, since they pull on nothing. Such
                        // a slot is stored with index 0 below, so an out-of-range number does not
                        // get into the mesh.
                        if (wk > 0 && jk >= jointCount)
                            Fail(fmt::format("{}/attributes/JOINTS_{}", at, set), fmt::format("vertex {} names joint {}; the skin has {}", i, jk, jointCount));
                        sum += wk;
                        if (wk > 0) infl.emplace_back(wk, static_cast<int>(jk));
                        if (js.size() == 1) {
                            // One set: each slot as the file has it.
                            mesh->boneWeights[i].index[k] = wk > 0 ? static_cast<int>(jk) : 0;
                            mesh->boneWeights[i].weight[k] = wk;
                        }
                    }
                // Allows for rounding, above all in weights stored as bytes: a sum of 0.995 passes
                // and 0.98 fails. A vertex without any weight sums to 0 and fails as well.
                if (std::abs(sum - 1) > 0.01f)
                    Fail(at + "/attributes/" + (js.size() > 1 ? "WEIGHTS_0.." + std::to_string(js.size() - 1) : std::string("WEIGHTS_0")),
                         fmt::format("the weights of vertex {} sum to {}, not 1", i, sum));
                // With a single set the slots were already written in file order, so sorting and
                // renormalising are not needed.
                if (js.size() == 1) continue;
                // Skinning follows four bones: the heaviest four, renormalised to sum to 1.
                std::stable_sort(infl.begin(), infl.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
                BoneWeight& bw = mesh->boneWeights[i];
                bw.weight = {0, 0, 0, 0};
                float kept = 0;
                for (size_t k = 0; k < infl.size() && k < 4; ++k) kept += infl[k].first;
                for (size_t k = 0; k < infl.size() && k < 4; ++k) {
                    bw.index[k] = infl[k].second;
                    // Weights 0.4, 0.3, 0.15, 0.1 and 0.05 keep 0.95 in total, so the first
                    // becomes 0.4 / 0.95, about 0.421. With four influences or fewer nothing was
                    // dropped and the values stay as they were.
                    bw.weight[k] = infl.size() > 4 ? infl[k].first / kept : infl[k].first;
                }
                // After the sort, entry 4 is the heaviest of those left out.
                if (infl.size() > 4) dropped = std::max(dropped, infl[4].first);
            }
            // The key holds just the mesh number, so further primitives or skins of the same mesh
            // do not repeat the warning.
            if (dropped > 0 && warned_.insert(fmt::format("weights{}", meshIndex)).second)
                Log::Warning(fmt::format("{}: /meshes/{} ({}): vertices with more than four bone weights keep their four heaviest; the largest weight "
                                         "dropped is {:.3g}",
                                         out_.assetPath, meshIndex, gm.name.empty() ? "unnamed" : gm.name, dropped));
            mesh->bindposes = Bindposes(skin);
        }
        if (p.indices >= 0) {
            std::vector<uint32_t> idx = Indices(p.indices, {TINYGLTF_TYPE_SCALAR}, "indices");
            if (idx.size() % 3) Fail(at + "/indices", fmt::format("{} indices do not make whole triangles", idx.size()));
            for (size_t i = 0; i < idx.size(); ++i)
                if (idx[i] >= n) Fail(at + "/indices", fmt::format("index {} is {}; the primitive has {} vertices", i, idx[i], n));
            // The mirror leaves the picture of a face as it was, counter-clockwise seen from
            // outside; the engine's front faces wind clockwise.
            for (size_t t = 0; t + 2 < idx.size(); t += 3) std::swap(idx[t + 1], idx[t + 2]);
            // Ownership of the checked and rewound index list moves to the mesh; idx must not be
            // used after this.
            mesh->triangles = std::move(idx);
        } else {
            if (n % 3) Fail(at, fmt::format("{} vertices without indices do not make whole triangles", n));
            mesh->triangles.resize(n);
            // Applies the same winding swap to a plain vertex list: six vertices become 0, 2, 1,
            // 3, 5, 4.
            for (size_t i = 0; i < n; ++i) mesh->triangles[i] = static_cast<uint32_t>(i % 3 == 0 ? i : i % 3 == 1 ? i + 1 : i - 1);
        }
        // Validate reports with a plain invalid_argument; it is rethrown through Fail so the
        // message names the primitive.
        try {
            mesh->Validate();
        } catch (const std::invalid_argument& e) { Fail(at, e.what()); }
        // Waits until vertices and triangles are both in place. Morph has already run by now, so a
        // mesh that gets its normals here has no normal deltas in its blend shapes.
        if (mesh->normals.empty()) mesh->RecalculateNormals();
        // With several primitives the number tells the parts apart: "Body" becomes "Body_0" and
        // "Body_1".
        std::string name = gm.primitives.size() == 1 ? gm.name : fmt::format("{}_{}", gm.name.empty() ? fmt::format("mesh{}", meshIndex) : gm.name, prim);
        // The first skin a primitive is built with gets the plain name; a later one, say skin 2,
        // gets "Body_skin2".
        if (skin >= 0 && skinOfMesh_.count({meshIndex, prim}) && skinOfMesh_[{meshIndex, prim}] != skin) name += fmt::format("_skin{}", skin);
        // emplace leaves an existing entry alone, so the map goes on holding the first skin.
        skinOfMesh_.emplace(std::make_pair(meshIndex, prim), skin);
        Mesh* raw = out_.AddPart(PartName("meshes", name, meshIndex), std::move(mesh));
        meshes_[key] = raw;
        return raw;
    }

    // Morph targets become the mesh's blend shapes (positions and normals; tangents are not imported).
    void Morph(size_t meshIndex, size_t prim, Mesh& mesh) {
        const tinygltf::Primitive& p = m_.meshes[meshIndex].primitives[prim];
        const std::string at = fmt::format("/meshes/{}/primitives/{}/targets", meshIndex, prim);
        // Vertex count of the base mesh, which must already be filled; each imported delta array
        // has to match it.
        const size_t n = mesh.vertices.size();
        for (size_t t = 0; t < p.targets.size(); ++t) {
            BlendShape bs;
            bs.name = fmt::format("target{}", t);
            // Starts at zero for the full vertex count, so a target without POSITION moves no
            // vertex and still keeps its place in the numbering.
            bs.deltaVertices.assign(n, Vec3(0));
            for (auto& [name, accessor] : p.targets[t]) {
                const bool position = name == "POSITION", normal = name == "NORMAL";
                if (!position && !normal) continue;
                std::vector<float> d = Floats(accessor, {TINYGLTF_TYPE_VEC3}, true, "morph target " + name);
                if (d.size() != n * 3) Fail(fmt::format("{}/{}/{}", at, t, name), fmt::format("{} elements for {} vertices", d.size() / 3, n));
                // A normal delta needs a normal to be added to, so it is skipped when the file
                // gave the mesh none. The accessor has still been read and checked by then.
                if (normal && mesh.normals.size() != n) continue;
                std::vector<Vec3>& dst = position ? bs.deltaVertices : bs.deltaNormals;
                dst.resize(n);
                // Deltas are mirrored like positions: the mirror is linear, so base plus delta
                // comes out the same whether it is applied before or after the sum.
                for (size_t i = 0; i < n; ++i) dst[i] = MirrorV({d[3 * i], d[3 * i + 1], d[3 * i + 2]});
            }
            mesh.blendShapes.push_back(std::move(bs));
        }
    }

    // A node's morph weights at rest: its own, else its mesh's, else zeros.
    std::vector<float> DefaultWeights(size_t node) const {
        const tinygltf::Node& g = m_.nodes[node];
        const tinygltf::Mesh& gm = m_.meshes[static_cast<size_t>(g.mesh)];
        // Takes the largest target count among the primitives, because one weight list serves the
        // whole mesh. Attach then fits the result to each primitive.
        size_t targets = 0;
        for (auto& p : gm.primitives) targets = std::max(targets, p.targets.size());
        const bool own = !g.weights.empty();
        const std::vector<double>& dw = own ? g.weights : gm.weights;
        const std::string at = own ? fmt::format("/nodes/{}/weights", node) : fmt::format("/meshes/{}/weights", g.mesh);
        if (!dw.empty() && dw.size() != targets) Fail(at, fmt::format("{} weights for {} morph targets", dw.size(), targets));
        std::vector<float> out(targets, 0.0f);
        for (size_t t = 0; t < dw.size(); ++t) {
            // The test also covers the narrowing to float, as no double up to 1e6 in size
            // overflows there.
            if (!std::isfinite(dw[t]) || std::abs(dw[t]) > 1e6) Fail(fmt::format("{}/{}", at, t), "expected a finite number");
            out[t] = static_cast<float>(dw[t]);
        }
        return out;
    }

    // Gives one matrix per joint, in the skin's joint order, which is the order the bone indices
    // refer to. Without matrices in the file they are identities; extra matrices are ignored and
    // too few are an error. They are mirrored so that they fit the mirrored vertices and nodes.
    std::vector<Mat4> Bindposes(int skin) {
        const tinygltf::Skin& s = m_.skins[static_cast<size_t>(skin)];
        std::vector<Mat4> out(s.joints.size(), Mat4(1));
        if (s.inverseBindMatrices < 0) return out;
        std::vector<float> f = Floats(s.inverseBindMatrices, {TINYGLTF_TYPE_MAT4}, false, "inverseBindMatrices");
        if (f.size() / 16 < s.joints.size())
            Fail(fmt::format("/skins/{}/inverseBindMatrices", skin), fmt::format("{} matrices for {} joints", f.size() / 16, s.joints.size()));
        for (size_t j = 0; j < s.joints.size(); ++j) {
            Mat4 m;
            std::memcpy(&m[0][0], &f[16 * j], sizeof(float) * 16);  // both column-major
            out[j] = MirrorM(m);
        }
        return out;
    }

    // ---- nodes ----
    void Nodes() {
        // Links are checked before any node is made: child numbers, one parent at most and no
        // loops. MakeNode walks the children recursively and tests none of this itself.
        const size_t count = m_.nodes.size();
        std::vector<int> parent(count, -1);
        for (size_t i = 0; i < count; ++i)
            for (size_t c = 0; c < m_.nodes[i].children.size(); ++c) {
                int ch = m_.nodes[i].children[c];
                const std::string at = fmt::format("/nodes/{}/children/{}", i, c);
                if (ch < 0 || static_cast<size_t>(ch) >= count) Fail(at, fmt::format("no node {}", ch));
                if (parent[static_cast<size_t>(ch)] >= 0 || static_cast<size_t>(ch) == i) Fail(at, fmt::format("node {} has two parents", ch));
                parent[static_cast<size_t>(ch)] = static_cast<int>(i);
            }
        // A parent chain that loops never reaches a root.
        for (size_t i = 0; i < count; ++i) {
            size_t steps = 0;
            // Among count nodes a chain without a loop has fewer than count steps up, so going
            // past count proves a loop. With 3 nodes, the fourth step fails.
            for (int p = parent[i]; p >= 0; p = parent[static_cast<size_t>(p)])
                if (++steps > count) Fail(fmt::format("/nodes/{}", i), "the node is its own ancestor");
        }
        for (size_t s = 0; s < m_.skins.size(); ++s) {
            for (size_t j = 0; j < m_.skins[s].joints.size(); ++j) {
                int jn = m_.skins[s].joints[j];
                if (jn < 0 || static_cast<size_t>(jn) >= count) Fail(fmt::format("/skins/{}/joints/{}", s, j), fmt::format("no node {}", jn));
            }
            // A negative number means the file names no skeleton node, and that is accepted;
            // SkinRoot then picks one.
            int sk = m_.skins[s].skeleton;
            if (sk >= static_cast<int>(count)) Fail(fmt::format("/skins/{}/skeleton", s), fmt::format("no node {}", sk));
        }

        std::vector<int> roots;
        if (!m_.scenes.empty()) {
            // Falls back to the first scene when the file names no default. Nodes outside the
            // chosen scene are not created.
            size_t scene = m_.defaultScene >= 0 ? static_cast<size_t>(m_.defaultScene) : 0;
            if (scene >= m_.scenes.size()) Fail("/scene", fmt::format("no scene {}", m_.defaultScene));
            for (size_t r = 0; r < m_.scenes[scene].nodes.size(); ++r) {
                int n = m_.scenes[scene].nodes[r];
                const std::string at = fmt::format("/scenes/{}/nodes/{}", scene, r);
                if (n < 0 || static_cast<size_t>(n) >= count) Fail(at, fmt::format("no node {}", n));
                if (parent[static_cast<size_t>(n)] >= 0) Fail(at, fmt::format("node {} is a child of node {}", n, parent[static_cast<size_t>(n)]));
                if (std::find(roots.begin(), roots.end(), n) != roots.end()) Fail(at, fmt::format("node {} is listed twice", n));
                roots.push_back(n);
            }
        } else {
            // Without scenes, each node that has no parent counts as a root.
            for (size_t i = 0; i < count; ++i)
                if (parent[i] < 0) roots.push_back(static_cast<int>(i));
        }
        if (roots.empty()) Fail("/scenes", "the file has no nodes to show");

        // One slot per glTF node. A null left here marks a node outside the scene, which Attach
        // and Animations test before using it as a joint or target.
        made_.assign(count, nullptr);
        std::unique_ptr<Node> root;
        // A lone root becomes the model's root itself; several are gathered under a new node named
        // after the file.
        if (roots.size() == 1) {
            root = MakeNode(static_cast<size_t>(roots[0]));
        } else {
            root = std::make_unique<Node>(stem_);
            for (int r : roots) AddUnique(*root, MakeNode(static_cast<size_t>(r)));
        }
        // The raw pointer stays good after the move into the output below, since the node object
        // itself does not move. Animations still needs it.
        rootNode_ = root.get();
        // Meshes and skins once every node exists: joints may be anywhere in the tree.
        for (size_t i = 0; i < count; ++i)
            if (made_[i]) Attach(i);
        out_.SetRoot(std::move(root));
    }

    // Animation curves find nodes by a path of names, so siblings that share one would be
    // ambiguous. A second "Arm" under the same parent becomes "Arm_1". Renaming has to be finished
    // before PathBelowRoot is called.
    static void AddUnique(Node& parent, std::unique_ptr<Node> child) {
        std::string base = child->name(), name = base;
        for (int k = 1; parent.Find(name); ++k) name = fmt::format("{}_{}", base, k);
        child->SetName(name);
        parent.AddChild(std::move(child));
    }

    // Builds a node and, by recursion, its whole subtree, without meshes. Ownership goes up
    // through the return value, while made_ keeps a plain pointer for later lookups by glTF index.
    std::unique_ptr<Node> MakeNode(size_t i) {
        const tinygltf::Node& g = m_.nodes[i];
        const std::string at = fmt::format("/nodes/{}", i);
        auto node = std::make_unique<Node>(g.name.empty() ? fmt::format("Node{}", i) : Clean(g.name));
        made_[i] = node.get();
        // Returns false for a property the file leaves out, so the caller skips it. Values above
        // 3.4e38 are refused because they would overflow when narrowed to float.
        auto finite = [&](const std::vector<double>& v, size_t size, const char* what) {
            if (v.empty()) return false;
            if (v.size() != size) Fail(at + "/" + what, fmt::format("expected {} numbers", size));
            for (double d : v)
                if (!std::isfinite(d) || std::abs(d) > 3.4e38) Fail(at + "/" + what, "expected finite numbers");
            return true;
        };
        // A matrix takes precedence: when there is one, separate translation, rotation and scale
        // values are not read.
        if (finite(g.matrix, 16, "matrix")) {
            Mat4 m;
            for (int k = 0; k < 16; ++k) (&m[0][0])[k] = static_cast<float>(g.matrix[static_cast<size_t>(k)]);
            m = MirrorM(m);
            // Translation, rotation and scale (glTF forbids skew and projection in node matrices).
            Vec3 scale(glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2])));
            // The columns are divided by these lengths below, so a zero would give no usable
            // rotation.
            if (scale.x < 1e-12f || scale.y < 1e-12f || scale.z < 1e-12f) Fail(at + "/matrix", "a scale of zero");
            // A quaternion cannot hold a reflection, so a negative determinant is moved into the x
            // scale. For a diagonal of (2, 3, -4) the scale becomes (-2, 3, 4), and the remaining
            // diagonal (-1, 1, -1) is a half turn about y.
            if (glm::determinant(glm::mat3(m)) < 0) scale.x = -scale.x;
            const glm::mat3 r{Vec3(m[0]) / scale.x, Vec3(m[1]) / scale.y, Vec3(m[2]) / scale.z};
            node->transform.SetLocalPosition(Vec3(m[3]));
            node->transform.SetLocalRotation(glm::normalize(glm::quat_cast(r)));
            node->transform.SetLocalScale(scale);
        } else {
            if (finite(g.translation, 3, "translation"))
                node->transform.SetLocalPosition(MirrorV(Vec3(static_cast<float>(g.translation[0]), static_cast<float>(g.translation[1]),
                                                              static_cast<float>(g.translation[2]))));
            if (finite(g.rotation, 4, "rotation")) {
                // The file stores x, y, z, w, while the constructor takes w first.
                Quat q(static_cast<float>(g.rotation[3]), static_cast<float>(g.rotation[0]), static_cast<float>(g.rotation[1]),
                       static_cast<float>(g.rotation[2]));
                // Normalising a quaternion of length zero would divide by zero.
                if (glm::length(q) < 1e-6f) Fail(at + "/rotation", "not a rotation (zero length)");
                node->transform.SetLocalRotation(MirrorQ(glm::normalize(q)));
            }
            // Scale is not mirrored: flipping z before and after scaling along the axes cancels
            // out, just as in MirrorM.
            if (finite(g.scale, 3, "scale"))
                node->transform.SetLocalScale(Vec3(static_cast<float>(g.scale[0]), static_cast<float>(g.scale[1]), static_cast<float>(g.scale[2])));
        }
        // The recursion ends because Nodes has already ruled out loops and second parents.
        for (int c : g.children) AddUnique(*node, MakeNode(static_cast<size_t>(c)));
        return node;
    }

    // Gives a finished node its renderers. It runs in a second pass over the nodes, because a
    // skin's joints may come later in the file than the node that uses them.
    void Attach(size_t i) {
        const tinygltf::Node& g = m_.nodes[i];
        Node* node = made_[i];
        // Tested before the early return, so a bad skin number is reported even on a node without
        // a mesh.
        if (g.skin >= 0 && static_cast<size_t>(g.skin) >= m_.skins.size()) Fail(fmt::format("/nodes/{}/skin", i), fmt::format("no skin {}", g.skin));
        if (g.mesh < 0) return;
        if (static_cast<size_t>(g.mesh) >= m_.meshes.size()) Fail(fmt::format("/nodes/{}/mesh", i), fmt::format("no mesh {}", g.mesh));
        const tinygltf::Mesh& gm = m_.meshes[static_cast<size_t>(g.mesh)];
        if (gm.primitives.empty()) Fail(fmt::format("/meshes/{}/primitives", g.mesh), "a mesh needs a primitive");
        for (size_t p = 0; p < gm.primitives.size(); ++p) {
            // One renderer per primitive: the node itself, or a child per primitive.
            Node* target = node;
            if (gm.primitives.size() > 1) {
                auto child = std::make_unique<Node>(fmt::format("{}_{}", node->name(), p));
                // The plain pointer has to be taken before the child is moved into the tree.
                // AddUnique may rename the child if the node already has one of that name.
                target = child.get();
                AddUnique(*node, std::move(child));
            }
            Mesh* mesh = MeshOf(static_cast<size_t>(g.mesh), p, g.skin);
            Material* mat = nullptr;
            // A negative number means the primitive has no material; the renderer's list is then
            // left as it is.
            int mi = gm.primitives[p].material;
            if (mi >= 0) {
                if (static_cast<size_t>(mi) >= materials_.size())
                    Fail(fmt::format("/meshes/{}/primitives/{}/material", g.mesh, p), fmt::format("no material {}", mi));
                mat = materials_[static_cast<size_t>(mi)];
            }
            if (g.skin >= 0 || !mesh->blendShapes.empty()) {
                // Morph targets are blended on the CPU path skinning has, so a mesh with them
                // gets a skinned renderer even without a skin.
                auto* smr = target->AddScript<SkinnedMeshRenderer>();
                smr->sharedMesh = Ref<Mesh>(mesh);
                if (mat) smr->materials = {Ref<Material>(mat)};
                if (!mesh->blendShapes.empty()) {
                    smr->blendShapeWeights = DefaultWeights(i);
                    // Cuts or pads the list to this primitive's own targets. Three default weights
                    // become one for a primitive with a single target.
                    smr->blendShapeWeights.resize(mesh->blendShapes.size(), 0.0f);
                    // Remembered under the glTF node number, so a weights channel for that node
                    // reaches the renderers of its primitives.
                    morphTargets_[i].push_back(target);
                }
                // A morphing mesh without a skin is done here; it has no bones to list.
                if (g.skin < 0) continue;
                const tinygltf::Skin& s = m_.skins[static_cast<size_t>(g.skin)];
                // Bones must be added in the order of the skin's joints, because bone indices and
                // bind poses count in that order.
                for (int j : s.joints) {
                    if (!made_[static_cast<size_t>(j)]) Fail(fmt::format("/skins/{}/joints", g.skin), fmt::format("joint node {} is not in the scene", j));
                    smr->bones.push_back(Ref<Node>(made_[static_cast<size_t>(j)]));
                }
                smr->rootBone = Ref<Node>(SkinRoot(s));
            } else {
                auto* mf = target->AddScript<MeshFilter>();
                mf->SetMesh(mesh);
                auto* mr = target->AddScript<MeshRenderer>();
                if (mat) mr->materials = {Ref<Material>(mat)};
            }
        }
    }

    // The skin's skeleton node, else the joint no other joint is an ancestor of.
    Node* SkinRoot(const tinygltf::Skin& s) const {
        // A skeleton node outside the chosen scene is passed over in favour of the search. That
        // search relies on Attach having checked that the joints exist. If several joints qualify,
        // the first in the skin's list wins; with no joints the result is null.
        if (s.skeleton >= 0 && made_[static_cast<size_t>(s.skeleton)]) return made_[static_cast<size_t>(s.skeleton)];
        std::set<const Node*> joints;
        for (int j : s.joints) joints.insert(made_[static_cast<size_t>(j)]);
        for (int j : s.joints) {
            Node* n = made_[static_cast<size_t>(j)];
            bool top = true;
            for (Node* p = n->parent(); p; p = p->parent()) top &= !joints.count(p);
            if (top) return n;
        }
        return nullptr;
    }

    // ---- animations ----
    std::string PathBelowRoot(const Node* n) const {
        // Joins the names from just below the root down to the node, such as "Hips/Spine/Head".
        // The root itself gives an empty path and its name does not appear in the others.
        std::string path;
        for (; n && n != rootNode_; n = n->parent()) path = path.empty() ? n->name() : n->name() + "/" + path;
        return path;
    }

    void Animations() {
        std::vector<Ref<AnimationClip>> clips;
        for (size_t a = 0; a < m_.animations.size(); ++a) {
            const tinygltf::Animation& ga = m_.animations[a];
            auto clip = std::make_unique<AnimationClip>();
            // Numbers the curves within one clip across its channels. A channel may produce
            // several curves, so this is not the channel number.
            int curveIndex = 0;
            for (size_t c = 0; c < ga.channels.size(); ++c) {
                const tinygltf::AnimationChannel& ch = ga.channels[c];
                const std::string at = fmt::format("/animations/{}/channels/{}", a, c);
                if (ch.target_node < 0 || static_cast<size_t>(ch.target_node) >= made_.size()) Fail(at + "/target/node", fmt::format("no node {}", ch.target_node));
                const Node* target = made_[static_cast<size_t>(ch.target_node)];
                if (!target) Fail(at + "/target/node", fmt::format("node {} is not in the scene", ch.target_node));
                if (ch.sampler < 0 || static_cast<size_t>(ch.sampler) >= ga.samplers.size()) Fail(at + "/sampler", fmt::format("no sampler {}", ch.sampler));
                const tinygltf::AnimationSampler& s = ga.samplers[static_cast<size_t>(ch.sampler)];
                const std::string sAt = fmt::format("/animations/{}/samplers/{}", a, ch.sampler);
                std::vector<float> times = Floats(s.input, {TINYGLTF_TYPE_SCALAR}, false, "animation input");
                // Equal neighbouring times pass; a negative time or a step back is refused.
                for (size_t k = 0; k < times.size(); ++k)
                    if (times[k] < 0 || (k && times[k] < times[k - 1])) Fail(sAt + "/input", fmt::format("key {}: times must be positive and rising", k));
                if (s.interpolation != "LINEAR" && s.interpolation != "STEP" && s.interpolation != "CUBICSPLINE")
                    Fail(sAt + "/interpolation", "unknown interpolation '" + s.interpolation + "'");
                const bool cubic = s.interpolation == "CUBICSPLINE";
                const size_t per = cubic ? 3 : 1;  // in-tangent, value, out-tangent
                if (ch.target_path == "weights") {
                    auto it = morphTargets_.find(static_cast<size_t>(ch.target_node));
                    if (it == morphTargets_.end()) Fail(at + "/target/node", fmt::format("node {} has no mesh with morph targets", ch.target_node));
                    // The renderers listed for this node come from one glTF mesh, and the first
                    // one stands for them in the count.
                    const size_t targets = it->second.front()->GetScript<SkinnedMeshRenderer>()->blendShapeWeights.size();
                    std::vector<float> values = Floats(s.output, {TINYGLTF_TYPE_SCALAR}, true, "animation output");
                    // Two cubic keys for three targets need 2 * 3 * 3 = 18 values; linear keys
                    // would need 6.
                    if (values.size() != times.size() * per * targets)
                        Fail(sAt + "/output", fmt::format("{} weights for {} keys of {} morph targets", values.size(), times.size(), targets));
                    if (times.empty()) continue;
                    const AnimationCurve::Mode mode = s.interpolation == "STEP" ? AnimationCurve::Mode::Constant
                                                      : cubic                    ? AnimationCurve::Mode::Smooth
                                                                                 : AnimationCurve::Mode::Linear;
                    // Key k holds (in-tangents,) the weights of every target (, out-tangents).
                    auto w = [&](size_t k, size_t part, size_t t) { return values[(k * per + (cubic ? part : 0)) * targets + t]; };
                    for (Node* r : it->second)
                        for (size_t t = 0; t < targets; ++t) {
                            // Pulls one target's keys out of the interleaved list. With three
                            // targets and cubic keys, the out-tangent of key 1 for target 0 is
                            // value (1 * 3 + 2) * 3 + 0 = 15.
                            std::vector<Keyframe> keys;
                            for (size_t k = 0; k < times.size(); ++k)
                                keys.push_back({times[k], w(k, 1, t), cubic ? w(k, 0, t) : 0, cubic ? w(k, 2, t) : 0});
                            ClipCurve cc;
                            // Taken from the renderer's node rather than the channel's, because a
                            // mesh with several primitives has its renderers on child nodes.
                            cc.path = PathBelowRoot(r);
                            cc.target = ClipTarget::BlendShape;
                            cc.component = static_cast<int>(t);
                            cc.curve = AnimationCurve(std::move(keys), mode, !cubic);
                            cc.jsonIndex = curveIndex++;
                            clip->curves.push_back(std::move(cc));
                        }
                    // The clip lasts until the latest final key among its channels, so shorter
                    // channels do not cut it off.
                    clip->length = std::max(clip->length, times.back());
                    continue;
                }
                int comps;
                if (ch.target_path == "translation") comps = 3;
                else if (ch.target_path == "rotation") comps = 4;
                else if (ch.target_path == "scale") comps = 3;
                else Fail(at + "/target/path", "unknown target '" + ch.target_path + "'");
                // Rotations may be stored as normalised integers; translations and scales must be
                // floats.
                std::vector<float> values = Floats(s.output, {comps == 4 ? TINYGLTF_TYPE_VEC4 : TINYGLTF_TYPE_VEC3}, comps == 4, "animation output");
                if (values.size() != times.size() * per * static_cast<size_t>(comps))
                    Fail(sAt + "/output", fmt::format("{} values for {} keys", values.size() / static_cast<size_t>(comps), times.size()));
                if (times.empty()) continue;
                // Element k of part `part` (0 in-tangent, 1 value, 2 out-tangent for cubic keys).
                auto elem = [&](size_t k, size_t part, int i) {
                    // The y of a cubic translation key 1 is value (1 * 3 + 1) * 3 + 1 = 13. For
                    // linear and step keys the part is ignored, as there is one element per key.
                    return values[(k * per + (cubic ? part : 0)) * static_cast<size_t>(comps) + static_cast<size_t>(i)];
                };
                const std::string path = PathBelowRoot(target);
                if (comps == 4) {
                    std::vector<QuaternionKey> keys(times.size());
                    // Tangents pass through the same mirror as the values. It just flips signs, so
                    // it holds for them although they are not unit quaternions.
                    auto quat = [&](size_t k, size_t part) { return MirrorQ(Quat(elem(k, part, 3), elem(k, part, 0), elem(k, part, 1), elem(k, part, 2))); };
                    for (size_t k = 0; k < times.size(); ++k) {
                        keys[k].time = times[k];
                        keys[k].value = quat(k, 1);
                        // Only the value is tested; a zero tangent is legitimate, as it describes
                        // a key at rest.
                        if (glm::length(keys[k].value) < 1e-6f) Fail(sAt + "/output", fmt::format("key {} is not a rotation", k));
                        if (cubic) {
                            keys[k].inTangent = quat(k, 0);
                            keys[k].outTangent = quat(k, 2);
                        }
                    }
                    ClipCurve cc;
                    cc.path = path;
                    cc.target = ClipTarget::Rotation;
                    cc.rotation = QuaternionCurve(std::move(keys), cubic ? QuaternionCurve::Mode::Cubic
                                                                  : s.interpolation == "STEP" ? QuaternionCurve::Mode::Step : QuaternionCurve::Mode::Linear);
                    cc.jsonIndex = curveIndex++;
                    clip->curves.push_back(std::move(cc));
                } else {
                    const bool position = ch.target_path == "translation";
                    const AnimationCurve::Mode mode = s.interpolation == "STEP" ? AnimationCurve::Mode::Constant
                                                      : cubic                    ? AnimationCurve::Mode::Smooth
                                                                                 : AnimationCurve::Mode::Linear;
                    auto vec = [&](size_t k, size_t part) {
                        Vec3 v(elem(k, part, 0), elem(k, part, 1), elem(k, part, 2));
                        // Positions are mirrored and scales are not, matching how MakeNode sets
                        // the rest pose.
                        return position ? MirrorV(v) : v;
                    };
                    // One list each for x, y and z, since the engine's curves hold a single number
                    // per key.
                    std::vector<std::vector<Keyframe>> keys(3);
                    for (size_t k = 0; k < times.size(); ++k) {
                        const Vec3 v = vec(k, 1);
                        // Cubic keys carry their own tangents, in value per second as the curve's are.
                        const Vec3 in = cubic ? vec(k, 0) : Vec3(0), out = cubic ? vec(k, 2) : Vec3(0);
                        for (int i = 0; i < 3; ++i) keys[static_cast<size_t>(i)].push_back({times[k], v[i], in[i], out[i]});
                    }
                    for (int i = 0; i < 3; ++i) {
                        ClipCurve cc;
                        cc.path = path;
                        cc.target = ClipTarget::Transform;
                        // Translation fills components 0 to 2 and scale 6 to 8; for scale z that
                        // is 6 + 2 = 8. Rotation does not come this way, as it has a curve type of
                        // its own.
                        cc.component = (position ? 0 : 6) + i;
                        cc.curve = AnimationCurve(keys[static_cast<size_t>(i)], mode, !cubic);
                        cc.jsonIndex = curveIndex++;
                        clip->curves.push_back(std::move(cc));
                    }
                }
                clip->length = std::max(clip->length, times.back());
            }
            // The clip becomes a part of the output even when its channels gave no curves, so
            // there is one clip for each glTF animation, in file order.
            clips.push_back(Ref<AnimationClip>(out_.AddPart(PartName("clips", ga.name, a), std::move(clip))));
        }
        // A model without animations gets no player on its root.
        if (clips.empty()) return;
        auto* player = rootNode_->AddScript<Animation>();
        player->clips = clips;
        player->playAutomatically = false;
    }

    const tinygltf::Model& m_;
    GltfModel& out_;
    std::string stem_;
    // Full part names with their folder, so a mesh and a material may share a name.
    std::set<std::string> used_;
    std::set<std::string> warned_;  // one warning of a kind per glTF mesh
    std::map<size_t, std::vector<Node*>> morphTargets_;  // per glTF node, its renderers with blend shapes
    std::vector<Material*> materials_;
    std::map<std::tuple<size_t, size_t, int>, Mesh*> meshes_;
    std::map<std::pair<size_t, size_t>, int> skinOfMesh_;
    // Plain pointers indexed by glTF node number; the tree under the root owns the nodes.
    std::vector<Node*> made_;
    Node* rootNode_ = nullptr;
};

// The path is taken relative to the content root. An empty file gives an empty vector here and is
// left for the later checks.
std::vector<unsigned char> ReadAll(const std::string& path) {
    std::ifstream in(AssetDatabase::Root() / path, std::ios::binary);
    if (!in) throw ContentFieldError("/: file not found or unreadable");
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Builds the number byte by byte, so the result does not depend on the machine's byte order or on
// alignment. The bytes 01 02 00 00 give 1 + 2 * 256 = 513.
uint32_t Le32(const unsigned char* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

}  // namespace

std::unique_ptr<GltfModel> GltfImporter::Import(const std::string& path) { return ImportBytes(path, ReadAll(path)); }

std::unique_ptr<GltfModel> GltfImporter::ImportBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
    // The extension decides, with exact case; anything other than ".glb" is read as JSON text.
    const bool binary = fs::path(path).extension() == ".glb";
    // The JSON part is checked for depth first: the library's own walk over it recurses.
    std::string json;
    if (binary) {
        // A binary file starts with a 12 byte header and the 8 byte head of its first chunk.
        // Requiring 20 bytes also keeps the subtraction bytes.size() - 20 below from wrapping.
        if (bytes.size() < 20 || std::memcmp(bytes.data(), "glTF", 4) != 0) throw ContentFieldError("/: not a binary glTF file (no glTF header)");
        uint32_t total = Le32(&bytes[8]), chunk = Le32(&bytes[12]);
        // In a file of 100 bytes the first chunk may take at most 80. Its type must spell "JSON"
        // when read as little-endian text.
        if (total > bytes.size() || chunk > bytes.size() - 20 || Le32(&bytes[16]) != 0x4E4F534Au)
            throw ContentFieldError("/: truncated or malformed binary glTF header");
        json.assign(reinterpret_cast<const char*>(&bytes[20]), chunk);
    } else {
        json.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    try {
        CheckDataUris(AssetDatabase::ParseJson(json, path));
    } catch (const ContentFieldError&) {
        // Messages from CheckDataUris already have the right form, so they pass unchanged ahead of
        // the handler that rewrites the others.
        throw;
    } catch (const ContentError& e) {
        // "path: where: why" without the path: the database adds it again.
        std::string line = e.lines().empty() ? std::string("/: malformed JSON") : e.lines()[0];
        // Turns "models/a.gltf: /nodes: bad" into "/nodes: bad".
        if (line.rfind(path + ": ", 0) == 0) line = line.substr(path.size() + 2);
        throw ContentFieldError(line);
    }
    // The library takes lengths as unsigned, so a larger file would be cut short by the casts
    // below.
    if (bytes.size() > std::numeric_limits<unsigned>::max()) throw ContentFieldError("/: the file is too large");

    // The callbacks receive a pointer to this object, so it must live until the load call has
    // returned.
    BufferFolder folder{fs::absolute(AssetDatabase::Root() / fs::path(path).parent_path()), {}};
    tinygltf::TinyGLTF loader;
    loader.SetFsCallbacks({&FileExistsCb, &ExpandCb, &ReadCb, &WriteCb, &folder});
    tinygltf::Model model;
    std::string err, warn;
    bool ok = binary ? loader.LoadBinaryFromMemory(&model, &err, &warn, bytes.data(), static_cast<unsigned>(bytes.size()), "")
                     : loader.LoadASCIIFromString(&model, &err, &warn, json.data(), static_cast<unsigned>(json.size()), "");
    if (!ok) {
        // Some failures leave err empty, and then the warning text is the best explanation there
        // is. CapUris keeps an embedded buffer from flooding the message.
        std::string why = CapUris(Trim(err.empty() ? warn : err));
        if (!folder.error.empty()) why = folder.error + (why.empty() ? "" : " (" + why + ")");
        throw ContentFieldError("/: not a glTF 2.0 file we can read: " + (why.empty() ? std::string("unknown reason") : why));
    }
    // Accepts "2.0" and later 2.x versions by their prefix; a version of "1.0" or none at all is
    // refused.
    if (model.asset.version.rfind("2.", 0) != 0)
        throw ContentFieldError("/asset/version: glTF " + model.asset.version + " is not supported (only 2.x)");
    auto out = std::make_unique<GltfModel>();
    // Has to be set before the build, since warnings logged there name the asset by it.
    out->assetPath = path;
    Builder(model, *out, fs::path(path).stem().string()).Build();
    // With a single root this is that node's name from the file; with several it is the file name
    // without its extension.
    out->SetName(out->root()->name());
    return out;
}

namespace {
// Clips made here animate morph weights; the animation layer reaches the renderer through this.
void SetBlendShapeWeight(Node& node, int index, float weight) {
    // A node without a skinned renderer is passed over silently.
    if (auto* r = node.GetScript<SkinnedMeshRenderer>()) r->SetBlendShapeWeight(index, weight);
}
// The comma expression installs the hook and yields true, so initialising this constant is what
// performs the assignment at program start.
const bool g_blendShapeHook = (AnimationHooks::setBlendShapeWeight = &SetBlendShapeWeight, true);

// The handler ignores the Json argument and reads the file itself through Import, so both
// extensions follow the same path.
AssetKindRegistration g_gltfKind(".gltf", [](const std::string& path, const Json*, LoadContext&) -> std::unique_ptr<Asset> {
    return GltfImporter::Import(path);
});
AssetKindRegistration g_glbKind(".glb", [](const std::string& path, const Json*, LoadContext&) -> std::unique_ptr<Asset> {
    return GltfImporter::Import(path);
});
}  // namespace

}  // namespace engine
