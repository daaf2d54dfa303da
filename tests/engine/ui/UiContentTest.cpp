/*
 * Checks how button and slider events written as scene JSON are bound to script operations,
 * called, saved back and copied. Scene() wraps a given onClick value in a small scene; Load() puts
 * that scene into the running engine, while ErrorsOf() only tries to load it and hands back the
 * error lines. UiProbe, found at Root/Managers, records the calls it receives, so most tests
 * compare its list with the expected text.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/ui/Slider.h"

using engine::Json;

namespace {

class UiContentTest : public testing_support::EngineTest {
protected:
    // One scene root "Root" holding the managers and a canvas with a button bound by `onClick`.
    static std::string Scene(const std::string& onClick) {
        // The onClick text is spliced in as raw JSON, not as a quoted string, so a test can pass a
        // list of bindings or a value of the wrong shape, such as a bare object.
        return R"([{"name":"Root","children":[
            {"name":"Managers","scripts":[{"type":"UiProbe"}]},
            {"name":"MainCanvas","scripts":[{"type":"Canvas"},{"type":"RectTransform"}],"children":[
              {"name":"TapToPlayButton","scripts":[
                {"type":"RectTransform","fields":{"anchorMin":[0.5,0],"anchorMax":[0.5,0],"pivot":[0.5,0],
                                                  "anchoredPosition":[0,100],"sizeDelta":[400,150]}},
                {"type":"Image","fields":{"color":"#ff8800"}},
                {"type":"Button","fields":{"onClick":)" +
               onClick + R"(}}]}]}]}])";
    }
    // An empty result means the scene loaded without a ContentError. The loaded roots are dropped
    // at once and never join the scene.
    std::vector<std::string> ErrorsOf(const std::string& json) {
        try {
            engine::SceneLoader::LoadRoots(Json::parse(json), "main.json", "/roots");
        } catch (const engine::ContentError& e) { return e.lines(); }
        return {};
    }
    // Only the first root is added, which suits Scene() because it has just one; at(0) throws if
    // the list is empty.
    engine::Node* Load(const std::string& json) {
        auto roots = engine::SceneLoader::LoadRoots(Json::parse(json), "main.json", "/roots");
        return eng->AddToScene(std::move(roots.at(0)), scene);
    }
};

TEST_F(UiContentTest, ABoundClickCallsTheOperationWithItsArgument) {
    engine::Node* root = Load(Scene(R"([{"node":"Root/Managers","script":"UiProbe","op":"Tapped","arg":null},
                                        {"node":"Root/Managers","script":"UiProbe","op":"Take","arg":false},
                                        {"node":"Root/Managers","script":"UiProbe","op":"Level"  ,"arg":3},
                                        {"node":"Root/Managers","script":"UiProbe","op":"Place"  ,"arg":[1,2.5,-3]}])"));
    auto* probe = root->Find("Managers")->GetScript<UiProbe>();
    auto* button = root->Find("MainCanvas/TapToPlayButton")->GetScript<engine::Button>();
    EXPECT_EQ(button->onClick.GetPersistentEventCount(), 4);
    // With its pivot at the bottom centre, the button covers x 340 to 740 and y 100 to 250, so y
    // 175 is its exact middle.
    Tap({540, 175});  // bottom-centred, 100 up, 150 high
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"Tapped", "Take(false)", "Level(3)", "Place(1,2.5,-3)"}));

    // Saved back in the same form.
    Json saved = engine::SceneLoader::SaveNode(*root);
    // The indices follow the order in Scene(): child 1 of the root is MainCanvas, its child 0 is
    // the button node, and script 2 there is the Button, after RectTransform and Image.
    const Json& fields = saved["children"][1]["children"][0]["scripts"][2]["fields"]["onClick"];
    ASSERT_EQ(fields.size(), 4u);
    EXPECT_EQ(fields[1], Json::parse(R"({"node":"Root/Managers","script":"UiProbe","op":"Take","arg":false})"));
    EXPECT_EQ(fields[3], Json::parse(R"({"node":"Root/Managers","script":"UiProbe","op":"Place","arg":[1,2.5,-3]})"));
}

TEST_F(UiContentTest, BadBindingsAreContentErrors) {
    struct Case {
        const char* name;
        const char* binding;
        const char* expected;
    };
    const Case cases[] = {
        {"unknown op", R"([{"node":"Root/Managers","script":"UiProbe","op":"OnClick_Nothing","arg":null}])",
         "unknown op 'OnClick_Nothing' of UiProbe"},
        {"wrong argument", R"([{"node":"Root/Managers","script":"UiProbe","op":"Take","arg":"yes"}])", "takes a bool argument"},
        {"missing argument", R"([{"node":"Root/Managers","script":"UiProbe","op":"Level"}])", "takes an int argument"},
        {"short vector", R"([{"node":"Root/Managers","script":"UiProbe","op":"Place","arg":[1,2]}])", "takes a Vec3 argument"},
        {"argument to none", R"([{"node":"Root/Managers","script":"UiProbe","op":"Tapped","arg":1}])", "takes no argument"},
        {"no such node", R"([{"node":"Root/Nobody","script":"UiProbe","op":"Tapped"}])", "no node at path 'Root/Nobody'"},
        {"no such script", R"([{"node":"Root/Managers","script":"Canvas","op":"Tapped"}])", "has no script of type 'Canvas'"},
        {"not a list", R"({"op":"Tapped"})", "expected an array"},
    };
    // Each bad binding must give exactly one error. The assertion on the count also stops the test
    // before errors[0] is read from an empty list. The path in the message leads down to the
    // onClick field, as the same button is used each time.
    for (const Case& c : cases) {
        auto errors = ErrorsOf(Scene(c.binding));
        ASSERT_EQ(errors.size(), 1u) << c.name;
        EXPECT_NE(errors[0].find("main.json: /roots/0/children/1/children/0/scripts/2/fields/onClick"), std::string::npos)
            << c.name << ": " << errors[0];
        EXPECT_NE(errors[0].find(c.expected), std::string::npos) << c.name << ": " << errors[0];
    }
}

TEST_F(UiContentTest, AnEventArgumentReachesAnUnboundParameter) {
    engine::Node* root = Load(Scene("[]"));
    engine::Node* sliderNode = root->Find("MainCanvas")->CreateChild("Volume");
    auto* slider = sliderNode->AddScript<engine::Slider>();
    auto* probe = root->Find("Managers")->GetScript<UiProbe>();
    // No argument is stored with this binding, so the slider's own value is what gets passed: 0.25
    // arrives at the probe and is recorded as 25.
    ASSERT_TRUE(slider->onValueChanged.AddPersistentListener(*probe, "Volume"));
    slider->SetValue(0.25f);
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"Volume(25)"}));
}

TEST_F(UiContentTest, InstantiatedCopiesCallIntoTheCopyAndDropCodeListeners) {
    engine::Node* root = Load(Scene(R"([{"node":"Root/Managers","script":"UiProbe","op":"Tapped"}])"));
    auto* button = root->Find("MainCanvas/TapToPlayButton")->GetScript<engine::Button>();
    int code = 0;
    button->onClick.AddListener([&] { ++code; });
    // The binding names its target by node, so in the copy it has to lead to the copy's own
    // Managers. The probe under the original stays empty, and the lambda added in code is not
    // carried over, which keeps the counter at 0.
    engine::Node* copy = eng->Instantiate(*root);
    auto* copyButton = copy->Find("MainCanvas/TapToPlayButton")->GetScript<engine::Button>();
    EXPECT_EQ(copyButton->onClick.runtimeListenerCount(), 0);
    copyButton->onClick.Invoke();
    EXPECT_EQ(copy->Find("Managers")->GetScript<UiProbe>()->calls.size(), 1u);
    EXPECT_TRUE(root->Find("Managers")->GetScript<UiProbe>()->calls.empty());
    EXPECT_EQ(code, 0);
}

}  // namespace
