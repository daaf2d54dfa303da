#pragma once
// Class-level pool of reusable instances of scene templates, keyed by name. A template is
// registered under its name plus the engine's copy suffix, so every instance (named after its
// template with that suffix) is filed under its own name. Get hands out the oldest waiting
// instance, or instantiates a fresh one at the scene root; Pool gives an instance back,
// deactivated and queued. Handed-out instances are not tracked.
#include <deque>
#include <map>
#include <optional>
#include <string>

#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "game/core/DLog.h"

class PoolModule {
    DLOG_SWITCH(PoolModule)
public:
    static constexpr const char* kCloneSuffix = "(Clone)";

    // Refused (error log) when the template's name already carries the suffix. A second
    // template under a name that is taken is refused with a warning; the first one stays.
    static void RegisterTemplate(engine::Node* templateNode);
    // An active instance, or null when the name is not registered.
    static engine::Node* Get(const std::string& goName);
    static engine::Node* Get(const engine::Node* go);
    // Gives an instance back: deactivated and queued under its own name. A destroyed or
    // unregistered node is not queued.
    static void Pool(engine::Node* go);
    static void Clear(bool isDestroyPoolGOs);

    // Waiting instances under a name (with or without the suffix); 0 for unknown names.
    static size_t WaitingCount(const std::string& goName);

    static void Reset();

private:
    static bool IsTemplateRegistryContainsNode(const std::string& name);
    static void MakeSurePoolIsInitialized();
    static std::string WithSuffix(const std::string& name);

    static inline std::optional<std::map<std::string, engine::Ref<engine::Node>>> templateRegistry;
    static inline std::optional<std::map<std::string, std::deque<engine::Ref<engine::Node>>>> pool;
};
