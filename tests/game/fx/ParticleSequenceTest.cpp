// The timed particle sequence of LevelCompleteExplosion and ParticleSystemsPlay.
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/fx/ParticleSystem.h"
#include "game/core/CoroutineActions.h"
#include "game/fx/LevelCompleteExplosion.h"
#include "game/fx/ParticleSystemsPlay.h"
#include "support/TestEngine.h"

namespace {

// Checks when the timed scripts start and stop their particle systems. AddSystem makes silent
// systems, Fill lists them with delays in a script's m_data, and each test then starts a run and
// steps frames while reading isPlaying and the m_isStarted flags. The systems must be silent
// before a run starts, or isPlaying would say nothing about the run.
class ParticleSequenceTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        AddNode("CoroutineActions")->AddScript<CoroutineActions>();
    }
    engine::ParticleSystem* AddSystem(const std::string& name, bool playOnAwake = false) {
        auto* ps = AddNode(name)->AddScript<engine::ParticleSystem>();
        ps->playOnAwake = playOnAwake;
        ps->rateOverTime = 0;
        ps->Stop(true, engine::ParticleStopBehavior::StopEmittingAndClear);  // it played when added
        return ps;
    }
    // A template because each script has its own Data type. Entries are appended in the given
    // order, which tests rely on when they index m_data.
    template <typename S>
    void Fill(S* s, std::initializer_list<std::pair<engine::ParticleSystem*, float>> entries) {
        for (auto [ps, delay] : entries) {
            typename S::Data d;
            d.ps = engine::Ref<engine::ParticleSystem>(ps);
            d.m_delay = delay;
            s->m_data.push_back(d);
        }
    }
};

TEST_F(ParticleSequenceTest, EachSystemPlaysPastItsDelayAndAllStopAtTheLifetime) {
    auto* now = AddSystem("Now");
    auto* late = AddSystem("Late");
    auto* mid = AddSystem("Mid");
    auto* fx = AddNode("LevelCompleteExplosion")->AddScript<LevelCompleteExplosion>();
    // The delays are deliberately out of order, so a run that stopped at the first entry not yet
    // due would start Mid too late.
    Fill(fx, {{now, 0}, {late, 4.9f}, {mid, 2}});
    Frames(1);
    fx->PlayEffect();
    EXPECT_TRUE(now->isPlaying()) << "a delay of 0 plays inside the start call";
    EXPECT_TRUE(fx->m_data[0].m_isStarted);
    EXPECT_FALSE(mid->isPlaying());

    // The run's timer: one frame time inside the call, then one per frame.
    float timer = engine::Time::deltaTime();
    while (!late->isPlaying() && timer < 6) {
        Frames(1);
        timer += engine::Time::deltaTime();
        // Checked only while Late is silent: a silent system past its delay is a missed start. The
        // limit of 6 keeps a run that never plays it from looping forever.
        if (!late->isPlaying()) {
            EXPECT_LE(timer, 4.9f + 1e-4f);
        }
    }
    EXPECT_TRUE(late->isPlaying());
    EXPECT_GT(timer, 4.9f - 1e-4f) << "plays in the first frame past 4.9 s";
    EXPECT_LT(timer, 4.9f + engine::Time::deltaTime() + 1e-4f);
    EXPECT_TRUE(mid->isPlaying());

    // Late has only about 0.1 s, or 6 frames, between its delay of 4.9 s and the stop at 5 s.
    while (late->isPlaying() && timer < 6) {
        Frames(1);
        timer += engine::Time::deltaTime();
    }
    EXPECT_NEAR(timer, 5, 2 * engine::Time::deltaTime()) << "all stopped at 5 s";
    for (auto* ps : {now, late, mid}) EXPECT_FALSE(ps->isPlaying()) << ps->node().name();
    for (const auto& d : fx->m_data) EXPECT_FALSE(d.m_isStarted);
}

TEST_F(ParticleSequenceTest, ASecondRunDoesNotReplayWhatTheFirstPlayed) {
    auto* now = AddSystem("Now");
    auto* mid = AddSystem("Mid");
    auto* fx = AddNode("LevelCompleteExplosion")->AddScript<LevelCompleteExplosion>();
    Fill(fx, {{now, 0}, {mid, 1}});
    Frames(1);
    fx->PlayEffect();
    // Silenced by hand, so that playing again could only come from a replay.
    now->Stop(true, engine::ParticleStopBehavior::StopEmittingAndClear);
    // About 0.17 s, well before Mid is due at 1 s, so the second call falls inside the first run.
    Frames(10);
    fx->PlayEffect();
    EXPECT_FALSE(now->isPlaying()) << "already started in this run";
    // 70 frames since the first call, about 1.17 s, take Mid past its delay.
    Frames(60);
    EXPECT_TRUE(mid->isPlaying());
    EXPECT_FALSE(now->isPlaying());
}

TEST_F(ParticleSequenceTest, SimplePlayEffectsRestartsTheSystemsByTogglingTheirNodesNextFrame) {
    // Both systems play on awake, since switching a node off and on restarts only a system that
    // does.
    auto* a = AddSystem("A", true);
    auto* b = AddSystem("B", true);
    auto* play = AddNode("Confetti")->AddScript<ParticleSystemsPlay>();
    Fill(play, {{a, 0.5f}, {b, 0}});
    Frames(1);
    for (auto* ps : {a, b}) ps->Stop(true, engine::ParticleStopBehavior::StopEmittingAndClear);
    play->SimplePlayEffects(0);
    EXPECT_FALSE(a->isPlaying()) << "not inside the call";
    Frames(1);
    // A plays at once although its delay is 0.5 s: this call does not use the delays.
    EXPECT_TRUE(a->isPlaying());
    EXPECT_TRUE(b->isPlaying());
    for (const auto& d : play->m_data) EXPECT_FALSE(d.m_isStarted) << "the flags are left alone";

    // PlayEffect is the same timed run as the singleton's.
    for (auto* ps : {a, b}) ps->Stop(true, engine::ParticleStopBehavior::StopEmittingAndClear);
    play->m_lifetime = 1;
    play->PlayEffect();
    EXPECT_TRUE(b->isPlaying());
    EXPECT_FALSE(a->isPlaying());
    // 40 frames are about 0.67 s, past A's delay of 0.5 s; the 30 after them reach about 1.17 s,
    // past the lifetime of 1 s.
    Frames(40);
    EXPECT_TRUE(a->isPlaying());
    Frames(30);
    EXPECT_FALSE(a->isPlaying());
    EXPECT_FALSE(b->isPlaying());
}

}  // namespace
