/*
 * Pays a worker by passing a point near its node to the GameManager, worked out anew at each call.
 */
#include "game/shop/WorkerEarnings.h"

#include "engine/content/ScriptType.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "game/flow/GameManager.h"

ENGINE_REGISTER_SCRIPT(WorkerEarnings)

void WorkerEarnings::Describe(engine::TypeBuilder<WorkerEarnings>& t) {
    t.Field("offset", &WorkerEarnings::offset);
    t.Op("Earn", &WorkerEarnings::Earn);
}

void WorkerEarnings::Earn() {
    GameManager* game = GameManager::Instance();
    if (!game) {
        engine::Log::Error("WorkerEarnings on " + node().Path() + ": the scene has no GameManager; nothing is paid");
        return;
    }
    // A worker at (2, 0, 1) with offset (0, 2, 0) gives the point (2, 2, 1).
    game->OnEvent_AddEarnings(transform().position() + offset);
}
