/*
 * Creates and caches the GL objects behind textures, meshes, render textures, shader programs and
 * the offscreen screen target, each when it is first needed. Every cached name is kept with the
 * generation of the context it was made in; under another generation it counts as gone and a new
 * object is built, while version counters trigger a new upload of changed texture and mesh data.
 * Attach comes first, then EnsureScreen before the screen target can be bound. Drawing goes to the
 * target chosen by BindTarget, and PresentScreen copies the screen target to the window.
 */
#include "engine/render/GlDevice.h"

#include "engine/render/GlApi.h"

#include <array>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture.h"

namespace engine {

namespace {
// Uploads happen in the middle of batches: put back the texture and framebuffer bindings the
// batch relies on.
struct KeepBindings {
    GLint texture = 0, framebuffer = 0;
    KeepBindings() {
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    }
    ~KeepBindings() {
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
        // GL_FRAMEBUFFER sets the read and the draw binding together; the saved name was the draw
        // one.
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
    }
};

struct ProgramSlot {
    GlProgram program;
    uint64_t generation = 0;
};
// One slot per shader pass, indexed by the enum's value, which must therefore stay below 3.
std::array<ProgramSlot, 3> g_programs;
unsigned g_white = 0;
uint64_t g_whiteGeneration = 0;

// One source per shader for both targets; only the version and precision lines differ.
#ifdef __EMSCRIPTEN__
constexpr const char* kShaderPrefix = "#version 300 es\nprecision highp float;\nprecision highp int;\n";
#else
constexpr const char* kShaderPrefix = "#version 330 core\n";
#endif

unsigned Compile(GLenum kind, const char* src, std::string& log) {
    unsigned s = glCreateShader(kind);
    // GL joins the two strings. The prefix goes first because #version has to precede the rest of
    // the source.
    const char* parts[2] = {kShaderPrefix, src};
    glShaderSource(s, 2, parts, nullptr);
    glCompileShader(s);
    int ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char buf[2048];
        glGetShaderInfoLog(s, sizeof buf, nullptr, buf);
        log = buf;
    }
    // The shader is returned even when it failed to compile; the filled log tells Program, which
    // reports it along with the link result.
    return s;
}

// Generates only the names that are still 0 and allocates storage again for the others, so a
// resize keeps the same names. It leaves fbo bound, which the callers' completeness checks rely
// on. The new pixels are undefined until something clears or draws them.
void MakeDepthStencilTarget(unsigned& fbo, unsigned& color, unsigned& depth, int w, int h, bool withDepth) {
    if (!fbo) glGenFramebuffers(1, &fbo);
    if (!color) glGenTextures(1, &color);
    glBindTexture(GL_TEXTURE_2D, color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // GL's default minifying filter expects mipmaps; with the single level allocated here the
    // texture would be incomplete and could not be sampled properly.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
    if (withDepth) {
        if (!depth) glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
    }
}
}  // namespace

// Returns the generation, which the caller passes back when it attaches the same context again. At
// generation 5, passing 5 keeps all cached names, passing 0 announces a new context and gives
// 1005, and passing 7 switches to 7.
uint64_t GlDevice::Attach(const std::string& label, uint64_t sameContextGeneration) {
    if (sameContextGeneration == 0 || sameContextGeneration != generation_) {
        // The screen target belonged to whichever context was attached before.
        generation_ = sameContextGeneration ? sameContextGeneration : generation_ + 1000;
        // Forgotten, not deleted: in the context now attached the same numbers could name other
        // objects.
        screenFbo_ = screenColor_ = screenDepth_ = 0;
        screenW_ = screenH_ = 0;
    }
    label_ = label;
    attached_ = true;
    suspended_ = false;
    return generation_;
}

// The generation and the screen target's names stay, so attaching the same context again finds its
// objects still cached.
void GlDevice::Detach() {
    attached_ = false;
    label_.clear();
}

void GlDevice::EnsureScreen(int w, int h) {
    if (!attached_ || w <= 0 || h <= 0) return;
    // With an unchanged size the picture is left alone; a new size reallocates the target and
    // clears it to black.
    if (screenFbo_ && screenW_ == w && screenH_ == h) return;
    MakeDepthStencilTarget(screenFbo_, screenColor_, screenDepth_, w, h, true);
    screenW_ = w;
    screenH_ = h;
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) lastError_ = "the screen target is incomplete";
    glViewport(0, 0, w, h);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

bool GlDevice::EnsureRenderTexture(RenderTexture& rt) {
    if (rt.width <= 0 || rt.height <= 0) return false;
    if (rt.gpuGeneration != generation_) rt.gpuFramebuffer = rt.gpuColor = rt.gpuDepth = 0;
    if (rt.gpuFramebuffer && rt.gpuWidth == rt.width && rt.gpuHeight == rt.height) return true;
    // Taken after the early return, so a target that is already up to date costs no state queries.
    // The old bindings come back only on return, after the completeness check has seen the new
    // framebuffer.
    KeepBindings keep;
    MakeDepthStencilTarget(rt.gpuFramebuffer, rt.gpuColor, rt.gpuDepth, rt.width, rt.height, rt.depth > 0);
    rt.gpuGeneration = generation_;
    rt.gpuWidth = rt.width;
    rt.gpuHeight = rt.height;
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        lastError_ = "render texture " + rt.name() + " is incomplete";
        return false;
    }
    return true;
}

// Null selects the offscreen screen target, not the window. The viewport is set along with it
// because GL does not store it per framebuffer. On false the previous binding and viewport stay in
// place.
bool GlDevice::BindTarget(RenderTexture* rt) {
    if (!attached_) return false;
    if (rt) {
        if (!EnsureRenderTexture(*rt)) return false;
        glBindFramebuffer(GL_FRAMEBUFFER, rt->gpuFramebuffer);
        glViewport(0, 0, rt->width, rt->height);
        return true;
    }
    if (!screenFbo_) return false;
    glBindFramebuffer(GL_FRAMEBUFFER, screenFbo_);
    glViewport(0, 0, screenW_, screenH_);
    return true;
}

unsigned GlDevice::RenderTextureColor(RenderTexture& rt) {
    if (!attached_ || !EnsureRenderTexture(rt)) return WhiteTexture();
    return rt.gpuColor;
}

bool GlDevice::ReadPixels(RenderTexture* rt, int x, int y, int w, int h, std::vector<uint8_t>& rgba) {
    if (!BindTarget(rt)) return false;
    // Four bytes per pixel, bottom row first as GL delivers them: 2 x 3 pixels fill 24 bytes. The
    // width and height must not be negative, since they are cast to an unsigned size.
    rgba.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return glGetError() == GL_NO_ERROR;
}

void GlDevice::PresentScreen(int ww, int wh) {
    if (!attached_ || !screenFbo_) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, screenFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Neither the clear nor the blit obeys the viewport; it is set for what is drawn on the window
    // afterwards, such as an overlay. For the same reason framebuffer 0 is left bound at the end.
    glViewport(0, 0, ww, wh);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The whole target is stretched to the window's size, so differing aspect ratios distort the
    // picture.
    glBlitFramebuffer(0, 0, screenW_, screenH_, 0, 0, ww, wh, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

const GlProgram& GlDevice::Program(ShaderPass pass) {
    ProgramSlot& slot = g_programs[static_cast<size_t>(pass)];
    if (slot.generation == generation_ && slot.program.id) return slot.program;
    std::string log;
    unsigned vs = Compile(GL_VERTEX_SHADER, Shader::VertexSource(pass), log);
    unsigned fs = Compile(GL_FRAGMENT_SHADER, Shader::FragmentSource(pass), log);
    unsigned p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // While attached to the program the shaders are only marked for deletion; GL frees them
    // together with it.
    glDeleteShader(vs);
    glDeleteShader(fs);
    int ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    // A filled log means a shader failed to compile. The slot is filled below in that case too, so
    // the error is logged once per pass and generation instead of at each request.
    if (!ok || !log.empty()) {
        char buf[2048] = {};
        glGetProgramInfoLog(p, sizeof buf, nullptr, buf);
        Log::Error("shader program failed to build: " + log + buf);
    }
    GlProgram& g = slot.program;
    g.id = p;
    // A uniform the linked program does not use gets location -1, which the glUniform calls
    // silently ignore.
    g.uMvp = glGetUniformLocation(p, "uMvp");
    g.uNormalMat = glGetUniformLocation(p, "uNormalMat");
    g.uColor = glGetUniformLocation(p, "uColor");
    g.uMainTex = glGetUniformLocation(p, "uMainTex");
    g.uLightDir = glGetUniformLocation(p, "uLightDir");
    g.uLightColor = glGetUniformLocation(p, "uLightColor");
    g.uAmbient = glGetUniformLocation(p, "uAmbient");
    g.uOverrideWhite = glGetUniformLocation(p, "uOverrideWhite");
    slot.generation = generation_;
    // glUniform1i acts on the program in use, so this has to come first. The sampler's unit is
    // stored in the program, so setting it once is enough. The new program stays in use.
    glUseProgram(p);
    glUniform1i(g.uMainTex, 0);
    return g;
}

unsigned GlDevice::WhiteTexture() {
    if (g_white && g_whiteGeneration == generation_) return g_white;
    KeepBindings keep;
    glGenTextures(1, &g_white);
    glBindTexture(GL_TEXTURE_2D, g_white);
    const uint8_t px[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    // Nearest filtering without mipmaps makes the single 1 x 1 level a complete texture.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    g_whiteGeneration = generation_;
    return g_white;
}

unsigned GlDevice::TextureName(Texture& t) {
    // After a context change the old name is dropped. A texture that still has its pixels is
    // uploaded again below; one whose pixels were released falls through to the white texture.
    if (t.gpuGeneration != generation_) t.gpuTexture = 0;
    if (t.gpuTexture && t.gpuVersion == t.version()) return t.gpuTexture;
    if (t.data().empty() && t.gpuTexture) return t.gpuTexture;  // no longer readable: keep what was uploaded
    if (t.width() == 0 || t.height() == 0 || t.data().empty()) return WhiteTexture();
    KeepBindings keep;
    // A changed version is uploaded into the existing name, so names handed out earlier show the
    // new pixels.
    if (!t.gpuTexture) glGenTextures(1, &t.gpuTexture);
    glBindTexture(GL_TEXTURE_2D, t.gpuTexture);
    // Rows are tightly packed. With the default alignment of 4, an RGB image 3 pixels wide would
    // be read in steps of 12 bytes instead of 9.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (t.format() == TextureFormat::Alpha8) {
#ifdef __EMSCRIPTEN__
        // WebGL 2 has no texture swizzle: the GPU copy is white with the coverage as alpha.
        std::vector<uint8_t> rgba(t.data().size() * 4, 255);
        for (size_t i = 0; i < t.data().size(); ++i) rgba[i * 4 + 3] = t.data()[i];
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width(), t.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
#else
        // A quarter of the memory of RGBA; the swizzle makes it sample as white with alpha.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, t.width(), t.height(), 0, GL_RED, GL_UNSIGNED_BYTE, t.data().data());
        const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
        glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
#endif
    } else {
        // Any format other than Alpha8 and RGBA32 is read as three bytes per pixel.
        bool rgba = t.format() == TextureFormat::RGBA32;
        glTexImage2D(GL_TEXTURE_2D, 0, rgba ? GL_RGBA8 : GL_RGB8, t.width(), t.height(), 0, rgba ? GL_RGBA : GL_RGB, GL_UNSIGNED_BYTE,
                     t.data().data());
    }
    bool linear = t.filterMode == FilterMode::Bilinear;
    // The levels are derived from level 0, so this follows the upload. Only textures with mipmaps
    // get a mipmap filter below; without the levels such a filter would make them incomplete.
    if (t.mipmaps()) glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    t.mipmaps() ? (linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST) : (linear ? GL_LINEAR : GL_NEAREST));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    t.gpuVersion = t.version();
    t.gpuGeneration = generation_;
    return t.gpuTexture;
}

// Leaves the mesh's vertex array bound and returns the number of indices to draw, 0 when there is
// nothing to draw. A changed version uploads everything again into the same buffers.
int GlDevice::BindMesh(Mesh& m) {
    if (m.gpuGeneration != generation_) m.gpuVao = m.gpuVbo = m.gpuIbo = 0;
    if (!m.gpuVao || m.gpuVersion != m.version()) {
        if (!m.gpuVao) {
            glGenVertexArrays(1, &m.gpuVao);
            glGenBuffers(1, &m.gpuVbo);
            glGenBuffers(1, &m.gpuIbo);
        }
        std::vector<float> v;
        v.reserve(m.vertices.size() * 8);
        for (size_t i = 0; i < m.vertices.size(); ++i) {
            Vec3 p = m.vertices[i];
            // Short normal or uv lists are filled up with an upward normal and uv (0, 0), so each
            // vertex has its 8 floats.
            Vec3 n = i < m.normals.size() ? m.normals[i] : Vec3(0, 1, 0);
            Vec2 uv = i < m.uv.size() ? m.uv[i] : Vec2(0);
            v.insert(v.end(), {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y});
        }
        // Bound before the rest because the vertex array records the index buffer and the
        // attribute layout; later calls then need to bind only this one object.
        glBindVertexArray(m.gpuVao);
        glBindBuffer(GL_ARRAY_BUFFER, m.gpuVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.gpuIbo);
        // Indices past the vertex list would read outside the buffer: draw nothing for such meshes.
        bool valid = true;
        for (uint32_t i : m.triangles) valid = valid && i < m.vertices.size();
        // Drops an unfinished last triangle: 8 indices are uploaded as 6.
        size_t count = valid ? m.triangles.size() - m.triangles.size() % 3 : 0;
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * sizeof(uint32_t)), m.triangles.data(), GL_STATIC_DRAW);
        const GLsizei stride = 8 * sizeof(float);
        glEnableVertexAttribArray(0);
        // Locations 0, 1 and 2 are position, normal and uv, at byte offsets 0, 12 and 24 of a
        // 32-byte vertex.
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
        m.gpuVersion = m.version();
        m.gpuGeneration = generation_;
        m.gpuIndexCount = static_cast<int>(count);
    } else {
        glBindVertexArray(m.gpuVao);
    }
    return m.gpuIndexCount;
}

// Deletes only while attached and within the name's own generation, since in another context the
// number could belong to a different object. The name is cleared in either case, so a second
// release does nothing.
void GlDevice::ReleaseTexture(unsigned& name, uint64_t generation) {
    if (name && attached_ && generation == generation_) glDeleteTextures(1, &name);
    name = 0;
}

void GlDevice::ReleaseMesh(Mesh& m) {
    // The vertex array and both buffers are created together, so checking one name covers all
    // three.
    if (m.gpuVao && attached_ && m.gpuGeneration == generation_) {
        glDeleteVertexArrays(1, &m.gpuVao);
        glDeleteBuffers(1, &m.gpuVbo);
        glDeleteBuffers(1, &m.gpuIbo);
    }
    m.gpuVao = m.gpuVbo = m.gpuIbo = 0;
}

void GlDevice::ReleaseRenderTexture(RenderTexture& rt) {
    if (rt.gpuFramebuffer && attached_ && rt.gpuGeneration == generation_) {
        glDeleteFramebuffers(1, &rt.gpuFramebuffer);
        glDeleteTextures(1, &rt.gpuColor);
        // Stays 0 for a render texture made without depth.
        if (rt.gpuDepth) glDeleteRenderbuffers(1, &rt.gpuDepth);
    }
    rt.gpuFramebuffer = rt.gpuColor = rt.gpuDepth = 0;
}

}  // namespace engine
