#pragma once
// The game's short-lived reward effects, each an instance of a scene template that goes away by
// itself: the earnings pop-up over a scene point, the floating "+amount" label, a shine sparkle,
// a single rising 3D coin, and the burst of 3D coins that scatter, fly to the money icon and
// vanish while the UI canvas is drawn by the main camera (so the coins pass in front of it).
//
// A template or parent missing from the fields skips that effect with one error naming the
// node and the field; nothing else is affected (the caller's reward is still paid).
#include <vector>

#include "engine/anim/AnimationCurve.h"
#include "engine/core/Math.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeInfo.h"
#include "engine/routines/Routine.h"
#include "engine/ui/Canvas.h"
#include "game/core/DLog.h"
#include "game/core/Singleton.h"
#include "game/fx/IntPair.h"

class EffectsManager : public Singleton<EffectsManager, SingletonDuplicate::SilentDestroy> {
    ENGINE_SCRIPT(EffectsManager)
    DLOG_SWITCH(EffectsManager)
public:
    static constexpr float kCameraPlaneDistance = 6;
    static constexpr float kArrivalDistance = 0.02f;
    static constexpr float kVanishedScale = 0.02f;

    // ---- scene values ----
    engine::Ref<engine::Node> earningTemplate;  // with an EarningItem
    engine::Ref<engine::Node> earningPanel;
    engine::Ref<engine::Node> oldMoneyEffectTemplate;  // with an EffectsScript
    engine::Ref<engine::Node> oldMoneyEffectTr;
    engine::Ref<engine::Node> shineTemplate;
    engine::Ref<engine::Node> coinTemplate;  // with a CoinEntity3D
    engine::Ref<engine::Canvas> canvas;      // switched to camera mode during a coin burst
    engine::Ref<engine::Node> m_coinEffect;  // container of one burst
    engine::Ref<engine::Node> m_coinModel;   // one coin of a burst
    engine::Ref<engine::Node> m_moneyHolderTr;
    IntPair m_moneyCount{3, 5};  // coins in a burst, both ends included
    float m_timeOfEffectFly = 2;  // seconds of the scatter
    engine::AnimationCurve m_speedOfEffectFlyCurve = engine::AnimationCurve::Linear(0, 1, 1, 0);  // units/s over 0..1
    float m_speedOfFlyToIcon = 3;         // units per second
    float m_rotationSpeed = 20;           // degrees per second
    float m_startSize = 1;
    float m_targetSizeDuringIconFly = 1;
    float m_changeSizeSpeed = 1;   // scale units per second
    float m_disappearSpeed = 1;    // scale units per second
    engine::Vec3 m_worldMoneyIconPos{0};  // the money icon as an offset from the main camera, world axes

    void Initialize();

    void CreateEarningEffect(engine::Vec3 worldPos, double money);
    void SpawnOldMoneyEffect(engine::Vec3 posOnCanvas, double money, float existTime, float moveSpeed);
    void CreateShineEffect(engine::Node* parent, engine::Vec3 offset, float duration);
    void Create3DCoinEffect(engine::Vec3 position, float scale, float duration, float animationSpeed, bool isRotateToCamera);
    void SpawnMoneyEffect3D();

    // The burst's two phases, started on the manager.
    engine::Routine MoveCoins(engine::Ref<engine::Node> container, std::vector<engine::Ref<engine::Node>> coins,
                              std::vector<engine::Vec3> directions);
    engine::Routine MoveCoinsToCoin(engine::Ref<engine::Node> container, std::vector<engine::Ref<engine::Node>> coins);

    static void Describe(engine::TypeBuilder<EffectsManager>& t);

private:
    // False, with one error naming the field, when a template or parent is not set.
    bool Require(const engine::Ref<engine::Node>& field, const char* name) const;
    void SetCanvasMode(bool cameraMode);
};
