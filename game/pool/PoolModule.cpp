/*
 * Reuses nodes by name instead of instantiating each time. The template registry and the waiting
 * queues share one key, the template's name plus kCloneSuffix, so RegisterTemplate has to come
 * before Get or Pool for that name. Pool deactivates a node and queues it; Get reactivates a
 * waiting one or, when none is usable, instantiates the template.
 */
#include "game/pool/PoolModule.h"

#include "engine/core/Engine.h"
#include "engine/core/ResetRegistry.h"
#include "engine/core/Log.h"

// The maps are static and would otherwise carry their entries over an engine reset.
ENGINE_ON_RESET({ PoolModule::Reset(); });

void PoolModule::Reset() {
    templateRegistry.reset();
    pool.reset();
}

// Looks for the suffix anywhere in the name, so adding it twice is impossible and Get accepts a
// template's name or an instance's.
std::string PoolModule::WithSuffix(const std::string& name) {
    return name.find(kCloneSuffix) == std::string::npos ? name + kCloneSuffix : name;
}

void PoolModule::RegisterTemplate(engine::Node* templateNode) {
    if (!templateNode) {
        engine::Log::Error("PoolModule: RegisterTemplate was given no template");
        return;
    }
    const std::string& name = templateNode->name();
    if (name.find(kCloneSuffix) != std::string::npos) {
        engine::Log::Error("PoolModule: register a template whose name has no " + std::string(kCloneSuffix) + " suffix, not the instance " +
                           name);
        return;
    }
    if (!templateRegistry) templateRegistry.emplace();
    // try_emplace leaves an existing entry untouched. Registering the same template again is
    // silent.
    auto [it, added] = templateRegistry->try_emplace(name + kCloneSuffix, templateNode);
    if (!added && it->second.get() != templateNode) {
        if (!it->second) it->second = templateNode;  // the first one is gone: the name is free again
        else engine::Log::Warning("PoolModule: a template named " + name + " is registered already; the first one stays");
    }
}

// Expects the full key with its suffix. It logs the miss itself, so callers just return.
bool PoolModule::IsTemplateRegistryContainsNode(const std::string& name) {
    DLOG("IsTemplateRegistryContainsNode " + name);
    if (templateRegistry && templateRegistry->count(name)) return true;
    engine::Log::Error("PoolModule: register the template of " + name + " with RegisterTemplate before using it in the pool");
    return false;
}

void PoolModule::MakeSurePoolIsInitialized() {
    DLOG("MakeSurePoolIsInitialized");
    if (!pool) pool.emplace();
}

engine::Node* PoolModule::Get(const engine::Node* go) {
    if (!go) return nullptr;
    return Get(go->name());
}

engine::Node* PoolModule::Get(const std::string& goName) {
    const bool hadSuffix = goName.find(kCloneSuffix) != std::string::npos;
    const std::string name = WithSuffix(goName);
    DLOG("Get {0}, {1}", name, hadSuffix);
    if (!IsTemplateRegistryContainsNode(name)) return nullptr;
    MakeSurePoolIsInitialized();
    auto q = pool->find(name);
    if (q != pool->end()) {
        // An instance destroyed while it waited is skipped, never handed out.
        while (!q->second.empty()) {
            // Taken from the front while Pool adds at the back, so the longest waiting node goes
            // out first. The Ref is moved out before pop_front destroys its slot.
            engine::Ref<engine::Node> next = std::move(q->second.front());
            q->second.pop_front();
            if (engine::Node* n = next.get(); n && !n->pendingDestroy()) {
                n->SetActive(true);
                return n;
            }
        }
    }
    DLOG("IsFirstOccuranceInPool " + name);
    // The registry check above passed, so the key exists and operator[] does not insert an empty
    // entry. The template itself may still be gone.
    engine::Node* tmpl = (*templateRegistry)[name].get();
    if (!tmpl) {
        engine::Log::Error("PoolModule: the template of " + name + " has been destroyed");
        return nullptr;
    }
    DLOG("InstantiateNew " + name);
    engine::Node* made = engine::Instantiate(*tmpl);
    if (made) made->SetActive(true);
    return made;
}

void PoolModule::Pool(engine::Node* go) {
    if (!go || go->pendingDestroy()) {
        engine::Log::Warning("PoolModule: Pool was given a destroyed node; nothing is queued");
        return;
    }
    // The name is used as it stands, without WithSuffix, so a node whose name lacks the suffix is
    // refused. A refused node stays active.
    const std::string& name = go->name();
    DLOG("Pool " + name);
    if (!IsTemplateRegistryContainsNode(name)) return;
    MakeSurePoolIsInitialized();
    auto it = pool->find(name);
    if (it == pool->end()) {
        DLOG("AddFirstKey " + name);
        (*pool)[name].push_back(go);
    } else {
        DLOG("AddToExistingPool " + name);
        it->second.push_back(go);
    }
    go->SetActive(false);
}

// Forgets the templates too, so they must be registered again before the next Get or Pool. Nodes
// already handed out are not touched, and without isDestroyPoolGOs the waiting ones stay inactive,
// no longer tracked here.
void PoolModule::Clear(bool isDestroyPoolGOs) {
    DLOG("Clear {0}", isDestroyPoolGOs);
    templateRegistry.emplace();
    if (pool && isDestroyPoolGOs && engine::Engine::HasCurrent())
        for (auto& [name, queue] : *pool)
            for (auto& n : queue)
                if (engine::Node* node = n.get()) engine::Destroy(node);
    pool.emplace();
}

// Counts queue entries, including instances destroyed while waiting, until Get reaches and drops
// them.
size_t PoolModule::WaitingCount(const std::string& goName) {
    if (!pool) return 0;
    auto it = pool->find(WithSuffix(goName));
    return it == pool->end() ? 0 : it->second.size();
}
