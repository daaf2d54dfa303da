/*
 * Drives delayed particle starts from one coroutine timer instead of a routine for each entry.
 */
#include "game/fx/ParticleSequence.h"

#include "engine/core/Time.h"

engine::Routine ParticleSequence::Run(std::vector<Data>& data, const float& lifetime) {
    float timer = 0;
    while (timer < lifetime) {
        timer += engine::Time::deltaTime();
        for (Data& d : data)
            if (!d.m_isStarted && d.m_delay < timer) {
                // The flag is set even without a system, so an empty entry is handled just once.
                if (d.ps) d.ps->Play();
                d.m_isStarted = true;
            }
        co_await engine::EndOfFrame{};
    }
    for (Data& d : data) {
        if (d.ps) d.ps->Stop();
        d.m_isStarted = false;
    }
}
