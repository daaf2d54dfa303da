#pragma once
// Dear ImGui on our GL context: the context, its OpenGL 3 backend and, in the window, its
// SDL2 backend. Started on first use (the inspector opening, an error badge), so a run that
// never shows either pays nothing. Draws into whatever framebuffer is bound.
#include <string>

union SDL_Event;
struct SDL_Window;

namespace engine {

class ImGuiLayer {
public:
    ~ImGuiLayer();
    // On the current GL context; with a window, its input comes through the SDL2 backend,
    // otherwise (headless) the caller feeds ImGui's IO itself (io.KeysDown indexed by ImGuiKey).
    // False with the reason on failure.
    bool Start(SDL_Window* window = nullptr, void* glContext = nullptr, std::string* why = nullptr);
    void Stop();
    bool started() const { return started_; }

    // Window events; true when ImGui takes the event (the game should not see it).
    bool ProcessEvent(const SDL_Event& ev);
    bool wantsMouse() const;
    bool wantsKeyboard() const;

    // A frame of width x height pixels (headless: the display size; windowed: from SDL).
    void BeginFrame(int width, int height, float dt);
    // Renders the frame's draw lists into the bound framebuffer.
    void EndFrame();

private:
    bool started_ = false;
    bool sdl_ = false;
};

}  // namespace engine
