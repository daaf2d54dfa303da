/*
 * Tests read the order of engine callbacks from the journal, where an entry is the label, a dot
 * and the event, such as a.create. Updates would flood that list, so they are counted in counter
 * instead. Describe makes the listed fields available to JSON content by name.
 */
#pragma once
// A script that records its life-cycle calls into one shared journal.
#include <string>
#include <vector>

#include "engine/content/ScriptType.h"
#include "engine/core/Engine.h"

class Probe : public engine::Script {
    ENGINE_SCRIPT(Probe)
public:
    std::string label = "p";
    int counter = 0;
    float value = 0;
    engine::Ref<engine::Node> other;
    engine::Ref<Probe> peer;
    // Not listed in Describe, so only code can set it.
    bool throwInUpdate = false;

    static std::vector<std::string>& Journal();
    void Note(const std::string& what) { Journal().push_back(label + "." + what); }

    void OnCreate() override { Note("create"); }
    void OnEnable() override { Note("enable"); }
    void OnStart() override { Note("start"); }
    void OnUpdate() override {
        // Counts before the throw, so a failing update is counted too.
        ++counter;
        if (throwInUpdate) throw std::runtime_error("probe failed");
    }
    void OnLateUpdate() override {}
    void OnDisable() override { Note("disable"); }
    void OnDestroy() override { Note("destroy"); }
    void OnAppPause(bool p) override { Note(p ? "pause" : "resume"); }
    void OnAppQuit() override { Note("quit"); }
    void Bump(int by) { counter += by; }

    static void Describe(engine::TypeBuilder<Probe>& t) {
        t.Field("label", &Probe::label)
            .Field("counter", &Probe::counter)
            .Field("value", &Probe::value)
            .Field("other", &Probe::other)
            .Field("peer", &Probe::peer)
            .Op("Bump", &Probe::Bump);
    }
};
