/*
 * Most effects here follow the same steps: check the fields with Require, instantiate a template,
 * place it, then let the script on the new node set its own lifetime, or set a timed destroy here.
 * The coin burst has no such timer. SpawnMoneyEffect3D creates the coins and starts MoveCoins,
 * which scatters them and then starts MoveCoinsToCoin; that routine gathers them, destroys their
 * container and returns the canvas to overlay mode. The container's removal therefore depends on
 * both routines running to their end.
 */
#include "game/fx/EffectsManager.h"

#include <fmt/format.h>

#include "engine/content/ScriptType.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "game/core/CoroutineActions.h"
#include "game/fx/CoinEntity3D.h"
#include "game/fx/EarningItem.h"
#include "game/fx/EffectsScript.h"

ENGINE_REGISTER_SCRIPT(EffectsManager)

void EffectsManager::Describe(engine::TypeBuilder<EffectsManager>& t) {
    t.Field("earningTemplate", &EffectsManager::earningTemplate);
    t.Field("earningPanel", &EffectsManager::earningPanel);
    t.Field("oldMoneyEffectTemplate", &EffectsManager::oldMoneyEffectTemplate);
    t.Field("oldMoneyEffectTr", &EffectsManager::oldMoneyEffectTr);
    t.Field("shineTemplate", &EffectsManager::shineTemplate);
    t.Field("coinTemplate", &EffectsManager::coinTemplate);
    t.Field("canvas", &EffectsManager::canvas);
    t.Field("m_coinEffect", &EffectsManager::m_coinEffect);
    t.Field("m_coinModel", &EffectsManager::m_coinModel);
    t.Field("m_moneyHolderTr", &EffectsManager::m_moneyHolderTr);
    t.Field("m_moneyCount", &EffectsManager::m_moneyCount);
    t.Field("m_timeOfEffectFly", &EffectsManager::m_timeOfEffectFly);
    t.Field("m_speedOfEffectFlyCurve", &EffectsManager::m_speedOfEffectFlyCurve);
    t.Field("m_speedOfFlyToIcon", &EffectsManager::m_speedOfFlyToIcon);
    t.Field("m_rotationSpeed", &EffectsManager::m_rotationSpeed);
    t.Field("m_startSize", &EffectsManager::m_startSize);
    t.Field("m_targetSizeDuringIconFly", &EffectsManager::m_targetSizeDuringIconFly);
    t.Field("m_changeSizeSpeed", &EffectsManager::m_changeSizeSpeed);
    t.Field("m_disappearSpeed", &EffectsManager::m_disappearSpeed);
    t.Field("m_worldMoneyIconPos", &EffectsManager::m_worldMoneyIconPos);
    t.Op("SpawnMoneyEffect3D", &EffectsManager::SpawnMoneyEffect3D);
}

void EffectsManager::Initialize() {
    DLOG_ENABLED();
    SetEnabled(true);
}

bool EffectsManager::Require(const engine::Ref<engine::Node>& field, const char* name) const {
    if (field) return true;
    engine::Log::Error(fmt::format("EffectsManager on {}: {} is not set; the effect is skipped", node().Path(), name));
    return false;
}

void EffectsManager::CreateEarningEffect(engine::Vec3 worldPos, double money) {
    DLOG("CreateEarningEffect {0}", money);
    // The test stops at the first unset field, so a call logs one error at most.
    if (!Require(earningTemplate, "earningTemplate") || !Require(earningPanel, "earningPanel")) return;
    engine::Node* popup = engine::Instantiate(*earningTemplate, earningPanel.get());
    // The pop-up lives on a screen-space canvas, whose world units are pixels.
    if (engine::Camera* cam = engine::Camera::main()) {
        // Without a main camera the pop-up stays where its instantiation put it. Only the
        // projected x and y are used; z is fixed at 0.
        engine::Vec3 s = cam->WorldToScreenPoint(worldPos);
        popup->transform.SetPosition({s.x, s.y, 0});
    }
    // A template without an EarningItem shows no amount, but its instance is still removed after
    // the same time.
    if (auto* item = popup->GetScript<EarningItem>()) item->SetAndShow(money);
    else engine::Destroy(popup, EarningItem::kLifetime);
}

// posOnCanvas is used as given, without the camera projection CreateEarningEffect applies, and the
// label keeps the template's rotation.
void EffectsManager::SpawnOldMoneyEffect(engine::Vec3 posOnCanvas, double money, float existTime, float moveSpeed) {
    if (!Require(oldMoneyEffectTemplate, "oldMoneyEffectTemplate") || !Require(oldMoneyEffectTr, "oldMoneyEffectTr")) return;
    engine::Node* label = engine::Engine::Current().Instantiate(*oldMoneyEffectTemplate, posOnCanvas, oldMoneyEffectTemplate->transform.rotation(),
                                              oldMoneyEffectTr.get());
    if (auto* fx = label->GetScript<EffectsScript>()) fx->SetUp(money, existTime, moveSpeed);
    else engine::Destroy(label, existTime);
}

void EffectsManager::CreateShineEffect(engine::Node* parent, engine::Vec3 offset, float duration) {
    DLOG("CreateShineEffect {0}, {1}, {2}", parent ? parent->name() : std::string("null"),
         fmt::format("({:.2f}, {:.2f}, {:.2f})", offset.x, offset.y, offset.z), duration);
    if (!Require(shineTemplate, "shineTemplate")) return;
    if (!parent) {
        engine::Log::Error("EffectsManager on " + node().Path() + ": CreateShineEffect without a parent; the effect is skipped");
        return;
    }
    engine::Node* shine = engine::Instantiate(*shineTemplate, parent);
    // Offset and scale are relative to the parent: under a parent scaled by 2, the sparkle appears
    // at 0.2 and twice as far away.
    shine->transform.SetLocalPosition(offset);
    shine->transform.SetLocalScale(engine::Vec3(0.1f));
    engine::Destroy(shine, duration);
}

void EffectsManager::Create3DCoinEffect(engine::Vec3 position, float scale, float duration, float animationSpeed, bool isRotateToCamera) {
    if (!Require(coinTemplate, "coinTemplate")) return;
    engine::Node* coin = engine::Instantiate(*coinTemplate);
    coin->transform.SetPosition(position);
    // The direction runs from the coin to the camera, so the coin's forward axis points at the
    // viewer. Without a main camera the template's rotation stays.
    if (isRotateToCamera)
        if (engine::Camera* cam = engine::Camera::main())
            coin->transform.SetRotation(engine::math::LookRotation(cam->transform().position() - position, engine::Vec3(0, 1, 0)));
    // Run sets the destroy delay itself, so only a coin without a CoinEntity3D needs one here.
    if (auto* entity = coin->GetScript<CoinEntity3D>()) entity->Run(scale, animationSpeed, duration);
    else engine::Destroy(coin, duration);
}

// The main camera is looked up on every switch to camera mode. Overlay mode leaves worldCamera and
// planeDistance as they were, and the next switch overwrites them.
void EffectsManager::SetCanvasMode(bool cameraMode) {
    if (!canvas) return;
    if (cameraMode) {
        canvas->renderMode = engine::Canvas::RenderMode::ScreenSpaceCamera;
        canvas->worldCamera = engine::Ref<engine::CanvasCamera>(engine::Camera::main());
        canvas->planeDistance = kCameraPlaneDistance;
    } else {
        canvas->renderMode = engine::Canvas::RenderMode::ScreenSpaceOverlay;
    }
}

void EffectsManager::SpawnMoneyEffect3D() {
    // Checked before the canvas is switched, because only the end of a burst switches it back.
    if (!Require(m_coinEffect, "m_coinEffect") || !Require(m_moneyHolderTr, "m_moneyHolderTr") || !Require(m_coinModel, "m_coinModel"))
        return;
    SetCanvasMode(true);
    engine::Node* container = engine::Instantiate(*m_coinEffect, m_moneyHolderTr.get());
    container->transform.SetLocalPosition({0, 0, 3});
    // Range leaves out its upper bound, so the + 1 makes the maximum reachable: {3, 5} gives 3, 4
    // or 5 coins.
    const int n = engine::Random::Range(m_moneyCount.x, m_moneyCount.y + 1);
    std::vector<engine::Ref<engine::Node>> coins;
    std::vector<engine::Vec3> directions;
    for (int i = 0; i < n; ++i) {
        engine::Node* coin = engine::Instantiate(*m_coinModel, container);
        coin->transform.SetLocalScale(engine::Vec3(m_startSize));
        coin->transform.SetRotation(engine::Random::rotationUniform());
        // The spin outlives this call, so it holds Refs and tests them. If the manager is gone,
        // the coin turns at speed 0.
        engine::Ref<engine::Node> ref(coin);
        engine::Ref<EffectsManager> self(this);
        // Spins until deactivated at the icon (or destroyed with the container).
        CoroutineActions::DoActionUntilConditionIsTrue([ref] { return ref && ref->activeSelf(); },
                                                       [ref, self] {
                                                           const float speed = self ? self->m_rotationSpeed : 0;
                                                           ref->transform.Rotate({0, engine::Time::deltaTime() * speed, 0});
                                                       });
        // coins and directions grow together; MoveCoins pairs them by index.
        coins.push_back(ref);
        directions.push_back(engine::Random::onUnitSphere());
    }
    engine::StartRoutine(*this, MoveCoins(engine::Ref<engine::Node>(container), std::move(coins), std::move(directions)));
}

// The parameters are taken by value so that they live in the routine's own frame; references to
// the caller's lists would dangle once SpawnMoneyEffect3D returned.
engine::Routine EffectsManager::MoveCoins(engine::Ref<engine::Node> container, std::vector<engine::Ref<engine::Node>> coins,
                                          std::vector<engine::Vec3> directions) {
    float timer = 0;
    // A fly time of 0 skips the scatter, and with it the division by that time.
    while (timer < m_timeOfEffectFly) {
        const float dt = engine::Time::deltaTime();
        // The curve is read over the elapsed share of the time: 1 s into 2 s reads it at 0.5,
        // where the default line from 1 to 0 gives 0.5 units per second.
        const float speed = m_speedOfEffectFlyCurve.Evaluate(timer / m_timeOfEffectFly);
        for (size_t i = 0; i < coins.size(); ++i)
            if (coins[i]) coins[i]->transform.Translate(directions[i] * (dt * speed));
        timer += dt;
        co_await engine::EndOfFrame{};
    }
    engine::StartRoutine(*this, MoveCoinsToCoin(std::move(container), std::move(coins)));
}

engine::Routine EffectsManager::MoveCoinsToCoin(engine::Ref<engine::Node> container, std::vector<engine::Ref<engine::Node>> coins) {
    bool isAllAtPlace = false;
    for (;;) {
        // Tested at the top, so the cleanup comes one frame after the first pass in which no coin
        // had to move or shrink.
        if (isAllAtPlace) {
            if (container) engine::Destroy(container.get());
            SetCanvasMode(false);
            co_return;
        }
        // Assumed true for each pass; a coin that still flies or shrinks sets it back to false.
        isAllAtPlace = true;
        const float dt = engine::Time::deltaTime();
        engine::Camera* cam = engine::Camera::main();
        // The goal follows the camera, so a gliding camera drags the destination along.
        const engine::Vec3 goal = (cam ? cam->transform().position() : engine::Vec3(0)) + m_worldMoneyIconPos;
        for (auto& coin : coins) {
            // A coin destroyed early is passed over, so it cannot hold up the end of the burst.
            if (!coin) continue;
            engine::Transform& t = coin->transform;
            // Each coin's stage is worked out anew every frame from its distance and scale, with
            // no stored state. A coin that is shrinking when the camera moves away flies again and
            // heads back to its flight size.
            if (glm::distance(t.position(), goal) >= kArrivalDistance) {
                t.SetPosition(engine::math::MoveTowards(t.position(), goal, m_speedOfFlyToIcon * dt));
                t.SetLocalScale(engine::math::MoveTowards(t.localScale(), engine::Vec3(m_targetSizeDuringIconFly), m_changeSizeSpeed * dt));
                isAllAtPlace = false;
            } else if (t.localScale().x > kVanishedScale) {
                // The goal of 0.001 lies below kVanishedScale (0.02), so shrinking does cross the
                // threshold and the coin reaches the last branch.
                t.SetLocalScale(engine::math::MoveTowards(t.localScale(), engine::Vec3(0.001f), m_disappearSpeed * dt));
                isAllAtPlace = false;
            } else if (coin->activeSelf()) {
                // Deactivating also meets the end condition of the coin's spin. The flag stays
                // true here, as this coin needs no further pass.
                coin->SetActive(false);
            }
        }
        co_await engine::EndOfFrame{};
    }
}
