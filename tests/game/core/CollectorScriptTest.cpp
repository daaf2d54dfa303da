/*
 * Pins down how CollectorScript finds nodes by name and fills references with them. SetUp builds a
 * small tree with a repeated name, an inactive node, a flagged node and a template, and adds the
 * collector last so that its search sees them all. Lookups answer from that stored search, so a
 * test that adds nodes afterwards has to call Reinitialize() before they can be found. The later
 * tests cover the InitProperty family, which writes only to some slots, and the log messages.
 */
#include "game/core/CollectorScript.h"

#include <gtest/gtest.h>

#include "engine/content/ScriptType.h"
#include "engine/ui/RectTransform.h"
#include "support/TestEngine.h"

namespace {
// Has no data of its own. It tells nodes with the wanted script from those without: the first
// button carries it and the second does not.
class Marker : public engine::Script {
    ENGINE_SCRIPT(Marker)
};
}  // namespace
ENGINE_REGISTER_SCRIPT(Marker)

// Scene: UI/Panel/Button (marked), UI/Other/Button, Hidden/Panel (inactive), a hidden-flag node,
// and a template "Prefab" with a child "Button" that belongs to no scene.
class CollectorScriptTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        tmpl = std::make_unique<engine::Node>("Prefab");
        tmpl->CreateChild("Button");
        tmpl->CreateChild("OnlyInTemplate");
        // Makes the template known to the engine although it belongs to no scene, which is how its
        // nodes can get into the collector's list.
        eng->RegisterTemplate(*tmpl);

        ui = AddNode("UI");
        panel = AddNode("Panel", ui);
        firstButton = AddNode("Button", panel);
        firstButton->AddScript<Marker>();
        other = AddNode("Other", ui);
        secondButton = AddNode("Button", other);
        hiddenRoot = AddNode("Hidden");
        inactive = AddNode("Sleeping", hiddenRoot);
        inactive->SetActive(false);
        flagged = AddNode("Flagged");
        flagged->hideFlags = engine::HideInHierarchy;
        // Has to stay after the other nodes: what is added later is missing from the collector's
        // snapshot.
        collector = AddNode("Collector")->AddScript<CollectorScript>();
    }
    void TearDown() override {
        // The template is unregistered while both it and the engine still exist, before the base
        // TearDown runs. The check covers a missing engine.
        if (eng) eng->UnregisterTemplate(*tmpl);
        EngineTest::TearDown();
    }
    std::unique_ptr<engine::Node> tmpl;
    engine::Node *ui, *panel, *firstButton, *other, *secondButton, *hiddenRoot, *inactive, *flagged;
    CollectorScript* collector;
};

// The two lookups read different containers. GetSceneNodes uses a list that keeps every match,
// templates included, while GetSceneNode uses a map with one scene node per name. That is why
// "Button" gives 3 nodes from one and a single node from the other.
TEST_F(CollectorScriptTest, ListAndMapInvariants) {
    EXPECT_EQ(CollectorScript::Instance(), collector);
    EXPECT_TRUE(collector->enabled());
    EXPECT_EQ(collector->GetSceneNode("Button"), firstButton);  // first of the name wins
    EXPECT_EQ(collector->GetSceneNodes("Button").size(), 3u);   // both scene buttons and the template's
    EXPECT_EQ(collector->GetSceneNode("Sleeping"), inactive);   // inactive nodes are collected
    EXPECT_EQ(collector->GetSceneNode("Flagged"), nullptr);     // hide flags: in neither container
    EXPECT_TRUE(collector->GetSceneNodes("Flagged").empty());
    EXPECT_EQ(collector->GetSceneNode("OnlyInTemplate"), nullptr);  // templates never in the map
    EXPECT_EQ(collector->GetSceneNodes("OnlyInTemplate").size(), 1u);
    EXPECT_EQ(collector->GetSceneNode<Marker>("Button"), firstButton->GetScript<Marker>());
    EXPECT_EQ(collector->GetSceneNode<Marker>("Panel"), nullptr);
    EXPECT_EQ(collector->GetSceneNodes<Marker>().size(), 1u);
}

TEST_F(CollectorScriptTest, SnapshotUntilReinitialize) {
    auto* late = AddNode("Late");
    EXPECT_EQ(collector->GetSceneNode("Late"), nullptr);
    collector->Reinitialize();
    EXPECT_EQ(collector->GetSceneNode("Late"), late);
    // A second registry script re-runs the search on the stored one and is kept.
    engine::Ref<engine::Node> second(AddNode("Collector2"));
    // The node is held through a Ref, so if the second collector's node were destroyed during the
    // frame, the check below would read false.
    second->AddScript<CollectorScript>();
    Frames(1);
    EXPECT_TRUE(second);
    EXPECT_EQ(CollectorScript::Instance(), collector);
}

TEST_F(CollectorScriptTest, QualifiedLookups) {
    // The arguments are the node's name, its root and its parent. Both scene buttons are under UI,
    // and the parent picks out the second.
    EXPECT_EQ(collector->GetSceneNode("Button", "UI", "Other"), secondButton);
    EXPECT_EQ(collector->GetSceneNode("Button", "UI", "Nope"), nullptr);
    EXPECT_EQ(collector->GetSceneNodesNameContain("utt").size(), 3u);
    auto found = collector->FindAllWhereAnyParentIs("Butt", "");
    EXPECT_EQ(found.size(), 3u);
    // The ancestor's name may be given in part: "Ot" fits Other, which only the second button has
    // above it, while "U" fits UI, which is above both scene buttons.
    found = collector->FindAllWhereAnyParentIs("Button", "Ot");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], secondButton);
    found = collector->FindAllWhereAnyParentIs("Button", "U");  // the template's button has no such ancestor
    EXPECT_EQ(found.size(), 2u);
}

TEST_F(CollectorScriptTest, SlotFillingRules) {
    engine::Ref<engine::Node> slot;
    collector->InitProperty(slot, "Panel");
    EXPECT_EQ(slot.get(), panel);
    collector->InitProperty(slot, "Other");  // a live slot is left as is
    EXPECT_EQ(slot.get(), panel);

    engine::Ref<Marker> marker;
    collector->InitPropertyWhereRootIs(marker, "Button", "UI");
    EXPECT_EQ(marker.get(), firstButton->GetScript<Marker>());

    engine::Ref<engine::Node> rootParent;
    collector->InitPropertyWhereRootParentIs(rootParent, "Button", "UI", "Other");
    EXPECT_EQ(rootParent.get(), secondButton);

    engine::Ref<Marker> underUi;
    collector->InitPropertyWhereAnyParentIs(underUi, "Button", "UI");
    EXPECT_EQ(underUi.get(), firstButton->GetScript<Marker>());
    // The first candidate with the ancestor decides, even though it lacks the component.
    engine::Ref<Marker> none;
    // The only button below Other is the second one, and it has no Marker, so the slot stays
    // empty; the search does not move on to the first button.
    collector->InitPropertyWhereAnyParentIs(none, "Button", "Other");
    EXPECT_FALSE(none);

    // No qualifying candidate: the slot is not written.
    engine::Ref<engine::Node> untouched(other);
    collector->InitPropertyWhereAnyParentIs<engine::Node>(untouched, "Button", "Nowhere");
    EXPECT_EQ(untouched.get(), other);

    engine::Ref<engine::RectTransform> rect;
    // Panel exists but was created without a RectTransform, so finding the node by name is not
    // enough to fill a typed slot.
    collector->InitProperty(rect, "Panel");
    EXPECT_FALSE(rect);
}

TEST_F(CollectorScriptTest, DestroyedSlotIsRefilledOnlyByTheUnqualifiedForms) {
    auto* victim = AddNode("Victim");
    victim->AddScript<Marker>();
    collector->Reinitialize();
    engine::Ref<Marker> slot(victim->GetScript<Marker>());
    // Two slots point at the same script, so that the qualified and the unqualified form can each
    // be tried on a destroyed target.
    engine::Ref<Marker> rootSlot(victim->GetScript<Marker>());
    engine::Destroy(victim);
    Frames(1);
    // A slot that was never set is filled by this form, as SlotFillingRules shows, but one whose
    // target was destroyed is not, even though both test as false. Code that relies on refilling
    // has to use plain InitProperty, which replaces the dead reference below.
    collector->InitPropertyWhereRootIs(rootSlot, "Button", "UI");
    EXPECT_FALSE(rootSlot);  // left as is
    collector->InitProperty(slot, "Button");
    EXPECT_EQ(slot.get(), firstButton->GetScript<Marker>());
    // The first-match typed lookup prunes destroyed nodes.
    size_t before = collector->m_allNodes.size();
    // With no name given, the lookup walks the list itself and removes the destroyed victim on the
    // way, so the size drops by exactly one.
    EXPECT_NE(collector->GetSceneNode<Marker>(), nullptr);
    EXPECT_EQ(collector->m_allNodes.size(), before - 1);
}

TEST_F(CollectorScriptTest, MessagesOnlyWhileSwitchedOn) {
    engine::Ref<engine::Node> slot;
    // Runs before the switch is turned on, so the failed search must leave no message.
    collector->InitProperty(slot, "Missing");
    EXPECT_FALSE(log.Contains(CollectorScript::kNotFound));
    CollectorScript::isDebug = true;
    collector->GetSceneNode("Missing");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "CollectorScript: Probably you must Re-initialize Collector through context menu"));
    // The slot is already live, so InitProperty leaves it alone and, with messages on, says so in
    // the log.
    engine::Ref<Marker> filled(firstButton->GetScript<Marker>());
    collector->InitProperty(filled, "Button");
    EXPECT_TRUE(log.Contains("CollectorScript: Already initialized property didnt inited"));
    collector->Reinitialize();
    EXPECT_TRUE(log.Contains("CollectorScript: CollectorScript is Initialized"));
}
