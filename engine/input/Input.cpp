/*
 * Queues injected pointer events and, on each Latch, replays them in order into one shared state
 * that the getters read. Between latches the getters therefore give steady answers, and a newly
 * injected event stays unseen until the next Latch.
 */
#include "engine/input/Input.h"

#include "engine/core/ResetRegistry.h"

namespace engine {
namespace {
struct State {
    bool down = false, up = false, held = false;
    Vec2 position{0, 0}, pressPos{0, 0}, releasePos{0, 0};
};
State g_state;
}  // namespace

ENGINE_ON_RESET({ Input::Reset(); });

// Function-local, so the queue exists on first use whatever the order of static initialisation.
std::vector<PointerEvent>& Input::Pending() {
    static std::vector<PointerEvent> p;
    return p;
}

bool Input::GetMouseButtonDown(int button) { return button == 0 && g_state.down; }
bool Input::GetMouseButtonUp(int button) { return button == 0 && g_state.up; }
bool Input::GetMouseButton(int button) { return button == 0 && g_state.held; }
Vec2 Input::mousePosition() { return g_state.position; }
Vec2 Input::pressPosition() { return g_state.pressPos; }
Vec2 Input::releasePosition() { return g_state.releasePos; }
int Input::touchCount() { return g_state.held ? 1 : 0; }

void Input::InjectPointerDown(Vec2 p) { Pending().push_back({PointerEventKind::Down, p}); }
void Input::InjectPointerUp(Vec2 p) { Pending().push_back({PointerEventKind::Up, p}); }
void Input::InjectPointerMove(Vec2 p) { Pending().push_back({PointerEventKind::Move, p}); }

// Clears only the two edges; held and the positions carry over. A Down and an Up queued together
// leave both edges set and held false.
void Input::Latch() {
    g_state.down = false;
    g_state.up = false;
    auto& pending = Pending();
    for (const PointerEvent& e : pending) {
        g_state.position = e.position;
        switch (e.kind) {
            case PointerEventKind::Down:
                // A repeated Down while held is no new press, so pressPos keeps the first point.
                if (!g_state.held) {
                    g_state.down = true;
                    g_state.held = true;
                    g_state.pressPos = e.position;
                }
                break;
            case PointerEventKind::Up:
                if (g_state.held) {
                    g_state.up = true;
                    g_state.held = false;
                    g_state.releasePos = e.position;
                }
                break;
            case PointerEventKind::Move:
                break;
        }
    }
    pending.clear();
}

void Input::Reset() {
    g_state = State{};
    Pending().clear();
}

}  // namespace engine
