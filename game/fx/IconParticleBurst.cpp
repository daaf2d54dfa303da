/*
 * PlayEffect emits the particles by hand with random velocities, and a delayed action later
 * rewrites the velocity and remaining life of those still alive. Both steps divide by the world x
 * of aspectTr to get from screen to particle space, so each rejects a zero there.
 */
#include "game/fx/IconParticleBurst.h"

#include <vector>

#include "engine/content/ScriptType.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/render/Camera.h"
#include "game/core/CoroutineActions.h"

ENGINE_REGISTER_SCRIPT(IconParticleBurst)

void IconParticleBurst::Describe(engine::TypeBuilder<IconParticleBurst>& t) {
    t.Field("aspectTr", &IconParticleBurst::aspectTr);
    t.Field("energyIconTr", &IconParticleBurst::energyIconTr);
    t.Field("particleCount", &IconParticleBurst::particleCount);
    t.Field("particlesSize", &IconParticleBurst::particlesSize);
    t.Op("PlayEffect", &IconParticleBurst::PlayEffect);
}

void IconParticleBurst::OnCreate() { rewardPS = engine::Ref<engine::ParticleSystem>(GetScript<engine::ParticleSystem>()); }

void IconParticleBurst::PlayEffect() {
    const char* missing = !rewardPS ? "rewardPS (no particle system on the node)" : !aspectTr ? "aspectTr" : !energyIconTr ? "energyIconTr" : nullptr;
    const float a = aspectTr ? aspectTr->transform.position().x : 0;
    if (!missing && a == 0) missing = "aspectTr (its world x is 0)";
    if (missing) {
        engine::Log::Error("IconParticleBurst on " + node().Path() + ": " + missing + "; the burst is skipped");
        return;
    }
    engine::Camera* cam = engine::Camera::main();
    const float pw = cam ? static_cast<float>(cam->pixelWidth()) : 0, ph = cam ? static_cast<float>(cam->pixelHeight()) : 0;
    rewardPS->Play();
    // Unlike the coin burst there is no + 1, so {3, 5} gives 3 or 4 particles.
    const int n = engine::Random::Range(particleCount.x, particleCount.y);
    for (int i = 0; i < n; ++i) {
        engine::EmitParams p;
        // On a 1080 by 1920 screen with a = 2 this is (270, 533.3): mid-width and, as 1 / 1.8 is
        // about 0.56, a little above mid-height.
        p.position = engine::Vec3(pw / a * 0.5f, ph / a / 1.8f, 0);
        // Long enough to outlast the scatter; the delayed action sets the real remaining time.
        p.startLifetime = 1000;
        p.remainingLifetime = 1000;
        p.startSize = particlesSize;
        p.startColor = engine::Color::White();
        p.velocity = engine::Random::insideUnitSphere() * 30.0f;
        rewardPS->Emit(p, 1);
    }
    engine::Ref<IconParticleBurst> self(this);
    CoroutineActions::ExecuteAction(kScatterTime, [self] {
        // Checked again because the node or its references may have gone during the delay.
        if (!self || !self->rewardPS || !self->aspectTr || !self->energyIconTr) return;
        const float k = self->aspectTr->transform.position().x;
        if (k == 0) return;
        const engine::Vec3 icon = self->energyIconTr->transform.position();
        std::vector<engine::Particle> live;
        self->rewardPS->GetParticles(live);
        // With icon x 600, k 2 and particle x 100, the speed is (600 - 200) / 2 / 12, about 16.7;
        // 12 s add 200 and give 300, which is 600 / 2.
        for (auto& p : live) {
            // Reaches icon / k exactly as it expires.
            p.velocity = (icon - p.position * k) / k / kFlightTime;
            p.remainingLifetime = kFlightTime;
        }
        // The changes were made in the local list and take effect through this call.
        self->rewardPS->SetParticles(live);
    });
}
