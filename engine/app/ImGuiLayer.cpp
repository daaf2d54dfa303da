/*
 * Runs ImGui's lifetime and frames on a GL context that the caller owns and has made current.
 * Start builds the ImGui context and its backends, and sdl_ then records whether input and display
 * size come from SDL or from the caller. A frame is BeginFrame, the caller's widgets, then
 * EndFrame, and needs a successful Start before it.
 */
#include "engine/app/ImGuiLayer.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

namespace engine {

// Stop deletes GL objects, so the layer has to go while the GL context still exists and is
// current.
ImGuiLayer::~ImGuiLayer() { Stop(); }

bool ImGuiLayer::Start(SDL_Window* window, void* glContext, std::string* why) {
    if (started_) return true;
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // no imgui.ini next to the game
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    ImGui::StyleColorsDark();
    if (window) {
        if (!ImGui_ImplSDL2_InitForOpenGL(window, glContext)) {
            if (why) *why = "the SDL2 backend did not start";
            ImGui::DestroyContext();
            return false;
        }
        sdl_ = true;
    } else {
        // Headless: keys are fed by their ImGuiKey number.
        for (int k = 0; k < ImGuiKey_COUNT; ++k) io.KeyMap[k] = k;
    }
    if (!ImGui_ImplOpenGL3_Init("#version 330 core")) {
        if (why) *why = "the OpenGL 3 backend did not start";
        // A failed Start takes down what it had built, so that Start can be called again.
        if (sdl_) ImGui_ImplSDL2_Shutdown();
        sdl_ = false;
        ImGui::DestroyContext();
        return false;
    }
    started_ = true;
    return true;
}

void ImGuiLayer::Stop() {
    if (!started_) return;
    // The backends go first: they keep their data in the ImGui context destroyed below.
    ImGui_ImplOpenGL3_Shutdown();
    if (sdl_) ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    started_ = sdl_ = false;
}

bool ImGuiLayer::ProcessEvent(const SDL_Event& ev) {
    if (!started_ || !sdl_) return false;
    ImGui_ImplSDL2_ProcessEvent(&ev);
    // ImGui works out the capture flags in NewFrame, so the answer rests on the last frame's
    // widgets.
    const ImGuiIO& io = ImGui::GetIO();
    switch (ev.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION:
        case SDL_MOUSEWHEEL:
            return io.WantCaptureMouse;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        case SDL_TEXTINPUT:
            return io.WantCaptureKeyboard;
        default:
            return false;
    }
}

// The started_ test comes first because GetIO needs a context.
bool ImGuiLayer::wantsMouse() const { return started_ && ImGui::GetIO().WantCaptureMouse; }
bool ImGuiLayer::wantsKeyboard() const { return started_ && ImGui::GetIO().WantCaptureKeyboard; }

void ImGuiLayer::BeginFrame(int width, int height, float dt) {
    ImGui_ImplOpenGL3_NewFrame();
    if (sdl_) ImGui_ImplSDL2_NewFrame();
    ImGuiIO& io = ImGui::GetIO();
    if (!sdl_) {
        io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
        io.DisplayFramebufferScale = ImVec2(1, 1);
    }
    // Set after the SDL2 backend, which writes its own DeltaTime. ImGui asserts on a step of zero,
    // so a dt of 0 becomes 1/60.
    io.DeltaTime = dt > 0 ? dt : 1.0f / 60.0f;
    ImGui::NewFrame();
}

void ImGuiLayer::EndFrame() {
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

}  // namespace engine
