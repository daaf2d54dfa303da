// Name references: the records as content fields (name beside the reference), the DataTypes
// walk over fields, lists and nested records, the registry finding them again by name, by
// root and by parent, renaming after field names, MyRename and MyDontDestroy; in play and on
// a tree opened for authoring.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/content/ContentError.h"
#include "engine/content/SceneLoader.h"
#include "engine/content/ScriptType.h"
#include "engine/ui/Image.h"
#include "game/core/CollectorScript.h"
#include "support/TestEngine.h"
#include "tools/authoring/AnimatorString.h"
#include "tools/authoring/BehaviourString.h"
#include "tools/authoring/ButtonString.h"
#include "tools/authoring/DataTypes.h"
#include "tools/authoring/DataTypesRunner.h"
#include "tools/authoring/ImageString.h"
#include "tools/authoring/InputFieldString.h"
#include "tools/authoring/MyDontDestroy.h"
#include "tools/authoring/MyRename.h"
#include "tools/authoring/NodeString.h"
#include "tools/authoring/ScriptString.h"
#include "tools/authoring/SliderString.h"
#include "tools/authoring/TextString.h"
#include "tools/authoring/ToggleString.h"

namespace {
using engine::Json;

// A plain struct with a record inside. In a list it makes the walk go through two levels, the list
// and then the struct, before it reaches a record; weight is an ordinary value beside it.
struct Item {
    ImageString _icon;
    int weight = 1;
    static void DescribeStruct(engine::StructBuilder<Item>& b) { b.Field("_icon", &Item::_icon).Field("weight", &Item::weight); }
};

// The script the commands are tried on: a record of each kind, a list of records, a list of
// structs, a struct outside any list, and an int. Together they cover what the walk must go into
// and what it must pass over.
class RefHolder : public engine::Script {
    ENGINE_SCRIPT(RefHolder)
public:
    ButtonString m_closeButton;
    TextString title;
    InputFieldString input;
    ToggleString toggle;
    SliderString slider;
    ImageString image;
    AnimatorString animator;
    NodeString m_panel;
    BehaviourString behaviour;
    // Not a record, so the walk leaves it alone and logs that it did: the tests look for "int
    // IgnoredSave", "int IgnoredLoad" and "int IgnoredRename".
    int count = 3;
    std::vector<ButtonString> buttons;
    std::vector<Item> items;
    Item badge;  // a nested record outside any list

    // The order matters to the renaming test. m_closeButton and buttons[0] refer to one button,
    // title and behaviour to one text, and the field described later gives the object its final
    // name.
    static void Describe(engine::TypeBuilder<RefHolder>& t) {
        t.Field("m_closeButton", &RefHolder::m_closeButton)
            .Field("title", &RefHolder::title)
            .Field("input", &RefHolder::input)
            .Field("toggle", &RefHolder::toggle)
            .Field("slider", &RefHolder::slider)
            .Field("image", &RefHolder::image)
            .Field("animator", &RefHolder::animator)
            .Field("m_panel", &RefHolder::m_panel)
            .Field("behaviour", &RefHolder::behaviour)
            .Field("count", &RefHolder::count)
            .Field("buttons", &RefHolder::buttons)
            .Field("items", &RefHolder::items)
            .Field("badge", &RefHolder::badge);
    }

    // Every record of the script with its stored name, for checks over all kinds at once.
    std::vector<NameRecord*> Records() {
        // Tests use positions in this list: 0 is m_closeButton, 1 title, 7 m_panel, 8 behaviour,
        // then the two buttons at 9 and 10 and the two item icons at 11 and 12. A new record put
        // in the middle shifts the expected lists. The badge's record is not in it; a test of its
        // own checks that one.
        std::vector<NameRecord*> r = {&m_closeButton, &title, &input, &toggle, &slider, &image, &animator, &m_panel, &behaviour};
        for (auto& b : buttons) r.push_back(&b);
        for (auto& i : items) r.push_back(&i._icon);
        return r;
    }
};

}  // namespace
// Makes the type known under the name the scene text below uses for it.
ENGINE_REGISTER_SCRIPT(RefHolder)

namespace {
using engine::Json;

// Two roots, each with a Panel holding one widget of every kind; the holder refers to Canvas's.
const char* kScene = R"([
  {"name": "Canvas", "children": [
    {"name": "Panel", "children": [
      {"name": "Close", "scripts": [{"type": "Button"}]},
      {"name": "Title", "scripts": [{"type": "Text", "fields": {"text": "Hello"}}]},
      {"name": "Input", "scripts": [{"type": "InputField"}]},
      {"name": "Toggle", "scripts": [{"type": "Toggle"}]},
      {"name": "Slider", "scripts": [{"type": "Slider"}]},
      {"name": "Image", "scripts": [{"type": "Image"}]},
      {"name": "Figure", "scripts": [{"type": "Animator"}]},
      {"name": "Ok", "scripts": [{"type": "Button"}]},
      {"name": "Icon", "scripts": [{"type": "Image"}]},
      {"name": "Badge", "scripts": [{"type": "Image"}]}
    ]}
  ]},
  {"name": "Popup", "children": [
    {"name": "Panel", "children": [
      {"name": "Close", "scripts": [{"type": "Button"}]},
      {"name": "Title", "scripts": [{"type": "Text"}]}
    ]}
  ]},
  {"name": "Holder", "scripts": [
    {"type": "RefHolder", "fields": {
      "m_closeButton": {"m_nameOfObject": "Close", "Value": {"node": "Canvas/Panel/Close", "script": "Button"}},
      "title": {"m_nameOfObject": "Title", "Value": {"node": "Canvas/Panel/Title", "script": "Text"}},
      "input": {"m_nameOfObject": "Input", "Value": {"node": "Canvas/Panel/Input", "script": "InputField"}},
      "toggle": {"m_nameOfObject": "Toggle", "Value": {"node": "Canvas/Panel/Toggle", "script": "Toggle"}},
      "slider": {"m_nameOfObject": "Slider", "Value": {"node": "Canvas/Panel/Slider", "script": "Slider"}},
      "image": {"m_nameOfObject": "Image", "Value": {"node": "Canvas/Panel/Image", "script": "Image"}},
      "animator": {"m_nameOfObject": "Figure", "Value": {"node": "Canvas/Panel/Figure", "script": "Animator"}},
      "m_panel": {"m_nameOfObject": "Panel", "Value": {"node": "Canvas/Panel"}},
      "behaviour": {"m_nameOfObject": "Title", "m_value": {"node": "Canvas/Panel/Title", "script": "Text"}},
      "buttons": [{"m_nameOfObject": "Close", "Value": {"node": "Canvas/Panel/Close", "script": "Button"}},
                  {"m_nameOfObject": "Ok", "Value": {"node": "Canvas/Panel/Ok", "script": "Button"}}],
      "items": [{"_icon": {"m_nameOfObject": "Icon", "Value": {"node": "Canvas/Panel/Icon", "script": "Image"}}},
                {"_icon": {"m_nameOfObject": "Image", "Value": null}, "weight": 2}],
      "badge": {"_icon": {"m_nameOfObject": "Badge", "Value": {"node": "Canvas/Panel/Badge", "script": "Image"}}}
    }},
    {"type": "DataTypesRunner"}
  ]},
  {"name": "Registry", "scripts": [{"type": "CollectorScript"}]}
])";

// Loads the scene text into the running engine's scene before a test, and keeps pointers to the
// script with the records and to the runner whose commands walk it. Tests break or redirect
// references through holder, run a command, then compare nodes, stored names and log lines.
class NameReferencesTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The roots go in as the text lists them, Canvas before Popup. Both have a Panel, a Close
        // and a Title, and the searches by bare name expect Canvas's.
        for (auto& root : engine::SceneLoader::LoadRoots(Json::parse(kScene), "names.json", "/roots"))
            eng->AddToScene(std::move(root), scene);
        holder = eng->FindNode("Holder")->GetScript<RefHolder>();
        runner = eng->FindNode("Holder")->GetScript<DataTypesRunner>();
    }
    void TearDown() override {
        // The flag is static and outlives the fixture, so a test that turned it on must not leave
        // it on for the next.
        CollectorScript::isDebug = false;
        EngineTest::TearDown();
    }
    // The part before the first slash is looked up as a node in the engine, the rest as a path
    // below it: "Canvas/Panel/Close" becomes "Canvas" and "Panel/Close". The path needs a slash
    // and its first node must exist. Names are matched as they are now, so after a rename the old
    // path no longer leads there.
    engine::Node* N(const std::string& path) const {
        auto slash = path.find('/');
        return eng->FindNode(path.substr(0, slash))->Find(path.substr(slash + 1));
    }
    // The whole line must match, not a part of it.
    bool Logged(const std::string& text) const {
        for (auto& l : log.Lines())
            if (l.text == text) return true;
        return false;
    }
    // Empties every reference (never assigned, as a broken reference read from a file is).
    void ForgetAll() {
        // The stored names stay, since the searches work from them. The behaviour record keeps its
        // reference in m_value, because its Value is a function that takes the wanted type.
        holder->m_closeButton.Value.Reset();
        holder->title.Value.Reset();
        holder->input.Value.Reset();
        holder->toggle.Value.Reset();
        holder->slider.Value.Reset();
        holder->image.Value.Reset();
        holder->animator.Value.Reset();
        holder->m_panel.Value.Reset();
        holder->behaviour.m_value.Reset();
        for (auto& b : holder->buttons) b.Value.Reset();
        for (auto& i : holder->items) i._icon.Value.Reset();
    }
    // Where each record points now: the node path, or "" when empty.
    std::vector<std::string> Targets() {
        // The result has the order of Records(), so the same index means the same record in both.
        std::vector<std::string> out;
        for (NameRecord* r : holder->Records()) {
            engine::Node* n = r->ReferencedNode();
            out.push_back(n ? n->Path() : "");
        }
        return out;
    }
    RefHolder* holder = nullptr;
    DataTypesRunner* runner = nullptr;
};

TEST_F(NameReferencesTest, RecordsLoadAndSaveWithTheirNamesBesideTheReference) {
    EXPECT_EQ(holder->m_closeButton.Value.get(), N("Canvas/Panel/Close")->GetScript<engine::Button>());
    EXPECT_EQ(holder->m_panel.gameObject(), N("Canvas/Panel"));
    EXPECT_EQ(holder->title.text(), "Hello");
    EXPECT_EQ(holder->behaviour.Value<engine::Text>(), holder->title.Value.get());
    // The record holds a Text, so asking for it as a Button gives null instead of a wrongly typed
    // pointer. ScriptString below behaves the same for a type fixed in advance.
    EXPECT_EQ(holder->behaviour.Value<engine::Button>(), nullptr);
    ScriptString<engine::Text> typed(holder->behaviour);
    EXPECT_EQ(typed.Value(), holder->title.Value.get());
    EXPECT_EQ(ScriptString<engine::Image>(holder->behaviour).Value(), nullptr);

    Json saved = engine::SceneLoader::SaveScene(*scene);
    Json f;
    // The records are in scripts[0] because the scene text puts RefHolder before DataTypesRunner
    // on the Holder node.
    for (auto& r : saved["roots"])
        if (r["name"] == "Holder") f = r["scripts"][0]["fields"];
    EXPECT_EQ(f["m_closeButton"], Json::parse(R"({"m_nameOfObject": "Close", "Value": {"node": "Canvas/Panel/Close", "script": "Button"}})"));
    EXPECT_EQ(f["behaviour"]["m_nameOfObject"], "Title");
    // A record without a reference must survive saving: its name is written beside a null Value,
    // so a later search can still bind it.
    EXPECT_EQ(f["items"][1], Json::parse(R"({"_icon": {"m_nameOfObject": "Image", "Value": null}, "weight": 2})"));

    // A record names only its own two fields.
    try {
        // The field is spelled "value" here, while the record has "Value". Field names are
        // case-sensitive, so the load must stop with a content error instead of dropping the
        // reference silently.
        engine::SceneLoader::LoadRoots(
            Json::parse(R"([{"name": "H", "scripts": [{"type": "RefHolder", "fields": {"title": {"m_nameOfObject": "T", "value": null}}}]}])"),
            "bad.json", "/roots");
        ADD_FAILURE() << "an unknown record field loaded";
    } catch (const engine::ContentError& e) {
        ASSERT_FALSE(e.lines().empty());
        EXPECT_NE(e.lines()[0].find("unknown field 'value'"), std::string::npos) << e.lines()[0];
    }
}

TEST_F(NameReferencesTest, GetNamesAllStoresTheReferencedNamesAndKeepsThoseWithoutReference) {
    // Close is renamed before its parent, because the path to it still goes through "Panel". The
    // other way round, this lookup would fail.
    N("Canvas/Panel/Close")->SetName("CloseX");
    N("Canvas/Panel")->SetName("Panel2");
    runner->GetNamesAll();
    EXPECT_EQ(holder->m_closeButton.m_nameOfObject, "CloseX");
    // The same button is referenced from the single field and from the list, and both records must
    // take its new name.
    EXPECT_EQ(holder->buttons[0].m_nameOfObject, "CloseX");
    EXPECT_EQ(holder->m_panel.m_nameOfObject, "Panel2");
    EXPECT_EQ(holder->items[1]._icon.m_nameOfObject, "Image");  // no reference: the stored name stays
    EXPECT_TRUE(Logged("ButtonString(CloseX) SaveName"));
    EXPECT_TRUE(Logged("ListExtraction buttons"));
    EXPECT_TRUE(Logged("SerializableClassExtraction items"));
    EXPECT_TRUE(Logged("int IgnoredSave"));
}

TEST_F(NameReferencesTest, EveryRecordKindIsFoundAgainByNameByRootAndByParent) {
    // Expected targets in the order of Records(). The last one is items[1], whose Value is null in
    // the scene text: its stored name "Image" is enough for a search to bind it.
    const std::vector<std::string> canvas = {"Canvas/Panel/Close", "Canvas/Panel/Title",  "Canvas/Panel/Input", "Canvas/Panel/Toggle",
                                             "Canvas/Panel/Slider", "Canvas/Panel/Image", "Canvas/Panel/Figure", "Canvas/Panel",
                                             "Canvas/Panel/Title", "Canvas/Panel/Close", "Canvas/Panel/Ok",     "Canvas/Panel/Icon",
                                             "Canvas/Panel/Image"};
    // Guards the fixed indexes used further down, up to got[9].
    ASSERT_EQ(Targets().size(), canvas.size());
    struct Case {
        const char* what;
        std::function<void()> run;
        const char* closeAt;  // where m_closeButton points afterwards
    };
    // Three cases must end in Canvas and three in Popup. The searches by parent expect the widgets
    // too, though these sit under Panel, one level below the named parent, so a match on the
    // direct parent alone would not do.
    const std::vector<Case> cases = {
        {"by name (the first in the registry)", [&] { runner->FindByNamesAll(); }, "Canvas/Panel/Close"},
        {"by root Canvas", [&] { DataTypes::FindByRootNamesChildren("", *holder, "Canvas"); }, "Canvas/Panel/Close"},
        {"by parent Canvas", [&] { DataTypes::FindByParentNamesChildren("", *holder, "Canvas"); }, "Canvas/Panel/Close"},
        {"by root Popup", [&] { DataTypes::FindByRootNamesChildren("", *holder, "Popup"); }, "Popup/Panel/Close"},
        // An empty root or parent name qualifies every record, nested ones too, by nameOfScript.
        {"by nameOfScript as root", [&] { DataTypes::FindByRootNamesChildren("Popup", *holder, ""); }, "Popup/Panel/Close"},
        {"by nameOfScript as parent", [&] { DataTypes::FindByParentNamesChildren("Popup", *holder, ""); }, "Popup/Panel/Close"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A live reference is not replaced by a search, so without this the Popup cases would
        // still show the Canvas targets of the cases before them.
        ForgetAll();
        c.run();
        std::vector<std::string> got = Targets();
        EXPECT_EQ(got[0], c.closeAt);
        // True when closeAt begins with "Canvas". Those cases compare the full list; the Popup
        // ones check chosen positions, as most names do not exist there.
        if (std::string(c.closeAt).rfind("Canvas", 0) == 0) {
            EXPECT_EQ(got, canvas);
        } else {
            // Popup has only a Close and a Title: the rest stays empty.
            EXPECT_EQ(got[1], "Popup/Panel/Title");
            EXPECT_EQ(got[2], "");
            EXPECT_EQ(got[7], "Popup/Panel");
            EXPECT_EQ(got[9], "Popup/Panel/Close");  // inside the list
        }
    }
    EXPECT_TRUE(Logged("ButtonString(Close) LoadByName"));
    EXPECT_TRUE(Logged("int IgnoredLoad"));
}

TEST_F(NameReferencesTest, ALiveReferenceStaysAndAMissingNameStaysEmptyWithTheRegistrysMessage) {
    // This button is also named "Close", but a search by name would give Canvas's. If the
    // reference still points here afterwards, the search left it alone.
    engine::Button* popupClose = N("Popup/Panel/Close")->GetScript<engine::Button>();
    holder->m_closeButton.Value = engine::Ref<engine::Button>(popupClose);
    holder->title.Value.Reset();
    holder->title.m_nameOfObject = "Nowhere";
    // Turned on before the search so that the registry's message about the missing name can be
    // looked for in the log; TearDown turns it off again.
    CollectorScript::isDebug = true;
    runner->FindByNamesAll();
    EXPECT_EQ(holder->m_closeButton.Value.get(), popupClose);  // alive: not replaced by the first "Close"
    EXPECT_FALSE(holder->title.Value);
    bool said = false;
    for (auto& l : log.Lines()) said = said || l.text.find(CollectorScript::kNotFound) != std::string::npos;
    EXPECT_TRUE(said);

    // A destroyed reference is filled again.
    engine::Destroy(N("Canvas/Panel/Ok"));
    // Destroy does not finish at once; a frame has to run before the node is gone and the
    // reference to it counts as empty.
    Frames(1);
    // No node is called "Ok" any more, so the record gets a name that exists. The first "Close" in
    // the registry is Canvas's, which is the one expected.
    holder->buttons[1].m_nameOfObject = "Close";
    runner->FindByNamesAll();
    EXPECT_EQ(holder->buttons[1].Value.get(), N("Canvas/Panel/Close")->GetScript<engine::Button>());
}

TEST_F(NameReferencesTest, RenamingGivesTheReferencedObjectsTheirFieldsNames) {
    runner->RenameObjectsLikeScriptNames();
    // The button is first named "CloseButton" after m_closeButton, then "Buttons (0)" as the first
    // element of buttons.
    EXPECT_EQ(holder->m_closeButton.ReferencedNode()->name(), "Buttons (0)");  // the same button, renamed again by the list
    EXPECT_EQ(holder->m_panel.gameObject()->name(), "Panel");
    EXPECT_EQ(holder->title.ReferencedNode()->name(), "Behaviour");  // the behaviour record refers to the same text
    // A record stores the name given while its own field was handled. When behaviour later renames
    // the shared text, title's stored name does not follow, so it differs from the object's name.
    EXPECT_EQ(holder->title.m_nameOfObject, "Title");                 // as it was when its own field was renamed
    EXPECT_EQ(holder->buttons[1].ReferencedNode()->name(), "Buttons (1)");
    EXPECT_EQ(holder->buttons[1].m_nameOfObject, "Buttons (1)");
    // An element that is a struct takes the name of the field inside it plus its index in the
    // list, so it is "Icon (0)" and not "Items (0)".
    EXPECT_EQ(holder->items[0]._icon.ReferencedNode()->name(), "Icon (0)");
    EXPECT_TRUE(Logged("CloseButton"));
    EXPECT_TRUE(Logged("ListExtraction items"));
    EXPECT_TRUE(Logged("int IgnoredRename"));
    // This is items[1], which has a name but a null Value. There is no object to rename, and the
    // walk says so and goes on.
    EXPECT_TRUE(Logged("ImageString(Image) skipped: it refers to nothing"));

    // A record alone in its field, and the usual shape of a list of records: a third element's _icon.
    EXPECT_EQ(DataTypes::NameFromField("m_closeButton", ""), "CloseButton");
    EXPECT_EQ(DataTypes::NameFromField("_icon", " (2)"), "Icon (2)");
    EXPECT_EQ(DataTypes::NameFromField("m_m_x", "Tail"), "XTail");
    EXPECT_EQ(DataTypes::NameFromField("", ""), "");
}

// The suffix names the script's own records and a list's elements, never the fields of a nested
// record that sits outside any list.
TEST_F(NameReferencesTest, ANestedRecordOutsideAListIsRenamedWithTheEmptySuffix) {
    // With the suffix "Z", m_panel becomes "PanelZ" and the first item's icon "IconZ (0)", the
    // suffix before the index. The badge's icon is plain "Icon".
    DataTypes::RenameObjectsLikeScriptNames(*holder, "Z");
    EXPECT_EQ(holder->badge._icon.ReferencedNode()->name(), "Icon");
    EXPECT_EQ(holder->badge._icon.m_nameOfObject, "Icon");
    EXPECT_EQ(holder->items[0]._icon.ReferencedNode()->name(), "IconZ (0)");
    EXPECT_EQ(holder->m_panel.gameObject()->name(), "PanelZ");
    EXPECT_TRUE(Logged("SerializableClassExtraction badge"));
}

// One dead element must not stop the walk or lose its stored name, and its live neighbour in the
// same list must still be handled by both commands.
TEST_F(NameReferencesTest, ARecordInAListWhoseObjectWasDestroyedIsSkipped) {
    engine::Destroy(N("Canvas/Panel/Ok"));
    Frames(1);
    N("Canvas/Panel/Close")->SetName("CloseX");
    runner->GetNamesAll();
    EXPECT_EQ(holder->buttons[0].m_nameOfObject, "CloseX");
    EXPECT_EQ(holder->buttons[1].m_nameOfObject, "Ok");  // kept: nothing to read a name from
    runner->RenameObjectsLikeScriptNames();
    EXPECT_EQ(holder->buttons[1].m_nameOfObject, "Ok");
    EXPECT_TRUE(Logged("ButtonString(Ok) skipped: it refers to nothing"));
    // The path uses the new name, as the list renamed the button last. Panel can still be found
    // under its old name because m_panel's field name also gives "Panel".
    EXPECT_EQ(N("Canvas/Panel/Buttons (0)"), holder->m_closeButton.ReferencedNode());
}

TEST_F(NameReferencesTest, AScriptBeingDestroyedIsNotWalked) {
    // No frame may run between this and the checks: the script is marked for destruction but still
    // there, and holder is used below. After a frame the pointer would no longer be valid.
    engine::Destroy(holder);
    // Emptied so that a walk would have something to fill; "Close" exists, so a search would bind
    // it again.
    holder->m_closeButton.Value.Reset();
    size_t before = log.Lines().size();
    DataTypes::FindByNamesAll(*holder);
    EXPECT_FALSE(holder->m_closeButton.Value);
    // The walk logs even the fields it ignores, so an unchanged count shows that it did not start.
    EXPECT_EQ(log.Lines().size(), before);
}

// The tree is Slots with A and B below it, and Inner below A. Numbers start at 1 and a node's
// children come before its next sibling, so Inner gets 2 and B gets 3. Slots itself keeps its
// name, and B is counted although it is inactive.
TEST_F(NameReferencesTest, MyRenameNumbersDescendantsDepthFirstAndMyDontDestroyKeepsItsNode) {
    engine::Node* slots = AddNode("Slots");
    engine::Node* a = AddNode("A", slots);
    engine::Node* inner = AddNode("Inner", a);
    engine::Node* b = AddNode("B", slots);
    b->SetActive(false);
    auto* r = slots->AddScript<MyRename>();
    r->nameTemplete = "Slot";
    r->Rename();
    EXPECT_EQ(slots->name(), "Slots");
    EXPECT_EQ(a->name(), "Slot (1)");
    EXPECT_EQ(inner->name(), "Slot (2)");
    EXPECT_EQ(b->name(), "Slot (3)");

    // Scene index 1 must exist before it can be loaded; the builder supplies an empty scene for
    // whatever index is asked for.
    eng->sceneCount = 2;
    eng->sceneBuilder = [](int index) { return std::make_unique<engine::Scene>("S" + std::to_string(index), index); };
    engine::Node* keep = AddNode("Keep");
    keep->AddScript<MyDontDestroy>();
    // A reference that empties when its node is destroyed. Slots has no MyDontDestroy, so its loss
    // proves that the old scene's nodes went, and Keep, added to the same scene, stayed for the
    // reason tested.
    engine::Ref<engine::Node> gone(slots);
    eng->LoadScene(1);
    Frames(1);
    EXPECT_FALSE(gone);
    EXPECT_NE(eng->FindNode("Keep"), nullptr);
}

// The commands on a tree opened for authoring: no scene runs and no script was created, so the
// registry is gathered over the file's own trees.
TEST(NameReferencesEditTest, CommandsFindNamesInTheEditedFile) {
    engine::LogCapture log;
    engine::Engine e({.fixedFrameTime = 1.0 / 60, .editMode = true});
    engine::Scene edited("Edited", -1);  // the engine's scenes do not hold it: nothing is created
    for (auto& r : engine::SceneLoader::LoadRoots(Json::parse(kScene), "names.json", "/roots")) edited.AddRoot(std::move(r));
    engine::Node* holderNode = nullptr;
    // The engine does not hold this scene, so the node is found by going through the scene's own
    // roots.
    for (auto& r : edited.roots())
        if (r->name() == "Holder") holderNode = r.get();
    ASSERT_NE(holderNode, nullptr);
    auto* holder = holderNode->GetScript<RefHolder>();
    holder->m_closeButton.Value.Reset();
    holder->m_panel.Value.Reset();
    // The command is looked up by its name in the type's description and called through that, so
    // this also checks that FindByNamesAll is registered as a command and not just a method.
    const engine::CommandDesc* find = holderNode->GetScript<DataTypesRunner>()->Type().FindCommand("FindByNamesAll");
    ASSERT_NE(find, nullptr);
    find->call(*holderNode->GetScript<DataTypesRunner>());
    ASSERT_TRUE(holder->m_closeButton.Value);
    EXPECT_EQ(holder->m_closeButton.ReferencedNode()->Path(), "Canvas/Panel/Close");
    // The first root is Canvas, as in the scene text, so the bare name "Panel" must give its Panel
    // and not Popup's.
    EXPECT_EQ(holder->m_panel.gameObject(), edited.roots()[0]->Find("Panel"));
}

}  // namespace
