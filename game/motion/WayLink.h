#pragma once
// A link between two way points; registers with WayPointSystem when it is created and joins
// its ends when both are set.
#include "engine/core/TypeInfo.h"
#include "engine/core/Ref.h"
#include "engine/core/Script.h"

class WayPoint;

class WayLink : public engine::Script {
    ENGINE_SCRIPT(WayLink)
public:
    engine::Ref<WayPoint> p1, p2;
    bool isInitialized = false;
    bool isBuilt = false;  // the link counts as built (built-only routes use it)
    float distance = 0;    // between the ends, set by CalcDistance

    WayPoint* P1() const { return p1.get(); }
    WayPoint* P2() const { return p2.get(); }

    // Error "Cant set empty p1, p2" and no change when either is none.
    void SetWayPoints(WayPoint* a, WayPoint* b);
    void Build() { isBuilt = true; }
    void Destruct() { isBuilt = false; }
    bool Contains(const WayPoint* p) const;
    // The other end, or null when p is neither end.
    WayPoint* GetInverse(const WayPoint* p) const;
    void CalcDistance();

    void OnCreate() override;

    static void Describe(engine::TypeBuilder<WayLink>& t);
};
