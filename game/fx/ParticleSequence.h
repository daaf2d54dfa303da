#pragma once
// The timed particle sequence shared by LevelCompleteExplosion and ParticleSystemsPlay: one run
// plays each entry's system once its delay has passed and, when the run's lifetime is over,
// stops them all and clears their flags. The run resumes at the end of each frame; its first
// step runs inside the start call.
#include <vector>

#include "engine/content/FieldTraits.h"
#include "engine/core/Ref.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/routines/Routine.h"

class ParticleSequence {
public:
    struct Data {
        engine::Ref<engine::ParticleSystem> ps;
        float m_delay = 0;          // seconds after the start of a run
        bool m_isStarted = false;   // played in the current run

        static void DescribeStruct(engine::StructBuilder<Data>& s) {
            s.Field("ps", &Data::ps);
            s.Field("m_delay", &Data::m_delay);
        }
    };

    // One run over `data` (owned by the script that starts the routine) lasting `lifetime` seconds.
    static engine::Routine Run(std::vector<Data>& data, const float& lifetime);
};
