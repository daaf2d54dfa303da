#include <gtest/gtest.h>

#include "AnimTest.h"

using engine::Animation;
using engine::WrapMode;

namespace {

class AnimationPlayerTest : public AnimTest {
protected:
    // idle.json: x from 0 to 1 over 1 s, once; wave.json: y from 0 to 2 over 0.5 s, looping.
    Animation* Player() {
        Animation* a = AddPlayer();
        idle = Clip("clips/idle.json");
        wave = Clip("clips/wave.json");
        a->AddClip(idle, idle->name());
        a->AddClip(wave, wave->name());
        return a;
    }
    engine::AnimationClip* idle = nullptr;
    engine::AnimationClip* wave = nullptr;
    float X() const { return rig->transform.localPosition().x; }
    float Y() const { return rig->transform.localPosition().y; }
};

TEST_F(AnimationPlayerTest, ClipsAreHeldByName) {
    Animation* a = Player();
    EXPECT_TRUE(a->HasClip("idle"));
    EXPECT_TRUE(a->HasClip("wave"));
    EXPECT_FALSE(a->HasClip("run"));
    EXPECT_EQ(a->GetClip("idle"), idle);
    EXPECT_EQ(a->GetClipCount(), 2);
    a->AddClip(wave, "second");
    EXPECT_EQ(a->GetClip("second"), wave);
    ASSERT_NE((*a)["idle"], nullptr);
    EXPECT_FLOAT_EQ((*a)["idle"]->length(), 1.0f);
    EXPECT_EQ(a->State("run"), nullptr);
    EXPECT_FALSE(a->Play("run"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "no clip named 'run'"));
}

TEST_F(AnimationPlayerTest, IdleThenLoopSequence) {
    Animation* a = Player();
    a->clip = engine::Ref<engine::AnimationClip>(idle);  // the default clip
    // Stop, play idle by name, sample at once, play the default clip.
    a->Stop();
    ASSERT_TRUE(a->Play("idle"));
    a->Sample();
    EXPECT_EQ(X(), 0.0f);
    ASSERT_TRUE(a->Play());
    EXPECT_TRUE(a->IsPlaying("idle"));
    a->wrapMode = WrapMode::Loop;
    Frames(30);
    EXPECT_NEAR(X(), 0.5f, 1e-4);
    // Put idle's time at 0.9 and sample, then cross-fade to the loop clip over 0.1 s.
    (*a)["idle"]->time = 0.9;
    a->Sample();
    EXPECT_NEAR(X(), 0.9f, 1e-6);
    a->CrossFade("wave", 0.1f);
    EXPECT_TRUE(a->IsPlaying("idle"));
    EXPECT_TRUE(a->IsPlaying("wave"));
    Frames(3);
    EXPECT_GT((*a)["wave"]->weight, 0.0f);
    EXPECT_LT((*a)["idle"]->weight, 1.0f);
    Frames(4);
    EXPECT_FALSE(a->IsPlaying("idle"));
    EXPECT_TRUE(a->IsPlaying("wave"));
    // End of the fade: idle at normalised time 1 and sampled, then the loop from the fade time.
    a->Play("idle");
    (*a)["idle"]->SetNormalizedTime(1);
    a->Sample();
    EXPECT_EQ(X(), 1.0f);
    a->Play("wave");
    (*a)["wave"]->time = 0.1;
    EXPECT_FALSE(a->IsPlaying("idle"));
    Frames(60);  // the loop keeps going round
    EXPECT_TRUE(a->IsPlaying("wave"));
    EXPECT_NEAR((*a)["wave"]->time, 1.1, 1e-4);
    EXPECT_NEAR(Y(), 2.0f * 0.1f / 0.5f, 1e-3);  // 1.1 s into a 0.5 s loop
    EXPECT_NEAR((*a)["wave"]->normalizedTime(), 2.2f, 1e-4);
}

TEST_F(AnimationPlayerTest, OnceStopsAtTheExactEndPoseAndRewinds) {
    Animation* a = Player();
    a->Play("idle");
    Frames(70);
    EXPECT_EQ(X(), 1.0f);
    EXPECT_FALSE(a->IsPlaying());
    EXPECT_EQ((*a)["idle"]->time, 0.0);
    (*a)["idle"]->wrapMode = WrapMode::Loop;  // a state's own mode wins
    a->Play("idle");
    Frames(90);
    EXPECT_TRUE(a->IsPlaying("idle"));
    EXPECT_NEAR(X(), 0.5f, 1e-3);
}

TEST_F(AnimationPlayerTest, StopKeepsThePoseAndSampleWritesOnlyPlayingClips) {
    Animation* a = Player();
    a->Play("wave");
    Frames(15);
    float y = Y();
    EXPECT_GT(y, 0.0f);
    a->Stop();
    EXPECT_FALSE(a->IsPlaying());
    Frames(5);
    EXPECT_EQ(Y(), y);
    rig->transform.SetLocalPosition({0, 0, 0});
    a->Sample();  // nothing playing: nothing written
    EXPECT_EQ(Y(), 0.0f);
}

TEST_F(AnimationPlayerTest, PlayAutomaticallyStartsTheDefaultClipFromContent) {
    auto root = std::make_unique<engine::Node>("Auto");
    auto* a = root->AddScript<Animation>();
    a->clip = engine::Ref<engine::AnimationClip>(Clip("clips/wave.json"));
    a->clips.push_back(engine::Ref<engine::AnimationClip>(Clip("clips/idle.json")));
    engine::Node* n = eng->AddToScene(std::move(root), scene);
    EXPECT_TRUE(a->IsPlaying("wave"));
    EXPECT_TRUE(a->HasClip("idle"));
    Frames(15);
    EXPECT_NEAR(n->transform.localPosition().y, 1.0f, 1e-3);
}

}  // namespace
