/*
 * Answers each frame whether the picture has to be drawn again, by folding what it is made of into
 * one 64-bit number and comparing it with the number from the call before. ShouldDraw first looks
 * for motion that needs a draw whatever the number says, then asks Signature, and keeps the number
 * and the time of the last draw for the next call.
 */
#include "engine/app/PictureWatch.h"

#include <cstring>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/core/Transform.h"
#include "engine/fx/ParticleSimulator.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/routines/RoutineScheduler.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEventSystem.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine {

namespace {
struct Hash {
    uint64_t h = 1469598103934665603ull;
    void Bytes(const void* p, size_t n) {
        const auto* c = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) {
            h ^= c[i];
            h *= 1099511628211ull;
        }
    }
    // Hashes the value's own bytes, so a pointer counts by its address and a std::string would
    // count by its internals. That is why a widget's text goes through Bytes.
    template <typename T>
    void Add(const T& v) {
        Bytes(&v, sizeof v);
    }
};
}  // namespace

uint64_t PictureWatch::Signature(Engine& e) {
    Hash h;
    h.Add(Transform::poseStamp());
    h.Add(Node::hierarchyStamp());
    h.Add(e.scriptsCreated());
    h.Add(e.screenWidth());
    h.Add(e.screenHeight());
    if (auto* ui = PointerEventSystem::Current())
        for (Canvas* c : ui->canvasesTopFirst()) {
            const auto& graphics = c->graphics();  // lays the canvas out first
            // Read after graphics(), so a layout done by that call already shows in this frame's
            // number.
            h.Add(c->rebuildCount());
            h.Add(c->recomputeCount());
            for (Graphic* g : graphics) {
                if (!g) continue;
                h.Add(g);
                h.Add(g->color);
                h.Add(g->tint);
                h.Add(g->groupAlpha());
                h.Add(g->material.get());
                if (auto* t = dynamic_cast<Text*>(g)) {
                    h.Bytes(t->text.data(), t->text.size());
                    h.Add(t->fontSize);
                } else if (auto* i = dynamic_cast<Image*>(g)) {
                    h.Add(i->sprite.get());
                    h.Add(i->fillAmount);
                } else if (auto* r = dynamic_cast<RawImage*>(g)) {
                    h.Add(r->texture.get());
                    h.Add(r->uvRect);
                }
            }
        }
    return h.h;
}

bool PictureWatch::ShouldDraw(Engine& e, bool busy, Clock::time_point now) {
    if (!busy)
        if (auto* routines = e.GetSystem<RoutineScheduler>())
            busy = routines->liveCount() > routines->sleepingCount();  // one runs every frame
    if (!busy)
        if (auto* particles = ParticleSimulator::Current())
            for (ParticleSystem* p : particles->systems())
                if (p && p->IsAlive()) {
                    busy = true;
                    break;
                }
    // Taken even when busy has settled the answer: otherwise the first quiet frame would be
    // compared with an outdated number.
    const uint64_t sig = Signature(e);
    const bool draw = busy || !drawn_ || sig != signature_ || now - lastDraw_ >= kMaxRest;
    if (draw) {
        drawn_ = true;
        lastDraw_ = now;
    }
    signature_ = sig;
    return draw;
}

}  // namespace engine
