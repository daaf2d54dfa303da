/*
 * Binds the UI panels and their elements to scene nodes by name, shows and hides panels, and
 * checks a scene for the nodes the binding will look for. Contract turns the panel types' element
 * lists into node names and kinds, LinkAll and LinkSlots fill the references through the
 * CollectorScript, and CheckPanels tests a loaded scene against the contract. Binding and checking
 * both derive element names with NodeNameOf, so they must keep sharing it. The positioning and
 * scaling commands work on panels that are already bound.
 */
#include "game/ui/GeneratedUI.h"

#include <cctype>
#include <utility>

#include "engine/content/AssetDatabase.h"
#include "engine/content/ContentError.h"
#include "engine/content/SceneLoader.h"
#include "engine/content/ScriptType.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/app/App.h"
#include "game/core/CollectorScript.h"
#include "game/ui/GenericUI.h"

ENGINE_REGISTER_SCRIPT(GeneratedUI)

void GeneratedUI::Describe(engine::TypeBuilder<GeneratedUI>& t) {
    t.Field("canvas", &GeneratedUI::canvas);
    t.Field("sideBoostButtonPanel", &GeneratedUI::sideBoostButtonPanel);
    t.Field("rouletteWinPanel", &GeneratedUI::rouletteWinPanel);
    t.Field("tapToStartPanel", &GeneratedUI::tapToStartPanel);
    t.Field("levelRewardPanel", &GeneratedUI::levelRewardPanel);
    t.Field("levelLosePanel", &GeneratedUI::levelLosePanel);
    t.Field("playerStatusPanel", &GeneratedUI::playerStatusPanel);
    t.Field("upgradesPanel", &GeneratedUI::upgradesPanel);
    t.Field("cutMinigamePanel", &GeneratedUI::cutMinigamePanel);
    t.Field("fingersMinigamePanel", &GeneratedUI::fingersMinigamePanel);
    t.Field("pushMinigamePanel", &GeneratedUI::pushMinigamePanel);
    t.Field("marriageChooserMinigamePanel", &GeneratedUI::marriageChooserMinigamePanel);
    t.Field("pregnancyChooserMinigamePanel", &GeneratedUI::pregnancyChooserMinigamePanel);
    t.Op("LinkAll", &GeneratedUI::LinkAll);
    t.Op("PositionEditorOnly", &GeneratedUI::PositionEditorOnly);
    t.Op("PositionGameReady", &GeneratedUI::PositionGameReady);
    t.Op("ShowAllUI", &GeneratedUI::ShowAllUI);
    t.Op("HideAllUI", &GeneratedUI::HideAllUI);
}

// ---- the contract ----

std::string GeneratedUI::NodeNameOf(const std::string& field) {
    // Only the first letter changes: playButton becomes PlayButton, and an empty name stays empty.
    // The cast to unsigned char is needed because std::toupper is undefined for negative char
    // values.
    std::string n = field;
    if (!n.empty()) n[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(n[0])));
    return n;
}

const char* GeneratedUI::KindName(ElementKind k) {
    switch (k) {
        case ElementKind::Node:
            return "node";
        case ElementKind::Image:
            return "image";
        case ElementKind::Button:
            return "button";
        case ElementKind::Text:
            return "text";
    }
    return "node";
}

const std::vector<GeneratedUI::PanelContract>& GeneratedUI::Contract() {
    // Built on the first call and kept for the program's life, so callers may hold the returned
    // reference. The entries come from PanelTypes, so a type added there enters the contract
    // without a change here, but the name tests below must be extended if it needs a controller or
    // an idle state.
    static const std::vector<PanelContract> contract = [] {
        std::vector<PanelContract> out;
        // The type_identity argument carries only the panel type, so no panel object has to be
        // made to read its name and elements.
        auto add = [&]<typename P>(std::type_identity<P>) {
            PanelContract c;
            c.name = P::kName;
            // Taken before the entry is added, so numbering starts at 1: the list is empty for the
            // first panel, giving 0 + 1.
            c.k = static_cast<int>(out.size()) + 1;
            std::string n = c.name;
            // UIManager drives the mini-game panels' controllers directly, and always hides the
            // status bar instantly; the others may fall back to scaling.
            c.needsController = n == "PlayerStatusPanel" || n == "CutMinigamePanel" || n == "FingersMinigamePanel" ||
                                n == "PushMinigamePanel" || n == "MarriageChooserMinigamePanel" || n == "PregnancyChooserMinigamePanel";
            c.needsIdle = n == "PlayerStatusPanel" || n == "TapToStartPanel" || n == "LevelRewardPanel" || n == "UpgradesPanel";
            // Elements supplies a field name and a member pointer for each element. The declval
            // expression is only examined for its type, never run, and KindOf turns that type into
            // the element kind.
            P::Elements([&](const char* field, auto member) {
                using R = std::remove_reference_t<decltype(std::declval<P&>().*member)>;
                c.elements.push_back({field, NodeNameOf(field), KindOf<R>()});
            });
            out.push_back(std::move(c));
        };
        // The fold over the comma operator runs from left to right, so the contract keeps the
        // order of the types in PanelTypes.
        [&]<size_t... I>(std::index_sequence<I...>) { (add(std::type_identity<std::tuple_element_t<I, PanelTypes>>{}), ...); }
        (std::make_index_sequence<std::tuple_size_v<PanelTypes>>{});
        return out;
    }();
    return contract;
}

// ---- binding ----

std::vector<GeneratedUI::BoundElement> GeneratedUI::Bindings() {
    // Lists each panel's root and animator first, then its elements, whether bound or not: a null
    // node marks an unbound reference.
    std::vector<BoundElement> out;
    ForEachPanel(*this, [&](auto& p) {
        using P = std::decay_t<decltype(p)>;
        out.push_back({P::kName, "current", p.current.get()});
        out.push_back({P::kName, "currentAnimator", p.currentAnimator ? &p.currentAnimator->node() : nullptr});
        P::Elements([&](const char* field, auto member) {
            auto& ref = p.*member;
            engine::Node* n = nullptr;
            // A Ref to a node is used as it is, while a widget Ref is turned into the node that
            // carries the widget. The decay is needed because decltype(ref) is a reference type
            // and would never equal the plain Ref type.
            if constexpr (std::is_same_v<std::decay_t<decltype(ref)>, engine::Ref<engine::Node>>) n = ref.get();
            else n = ref ? &ref->node() : nullptr;
            out.push_back({P::kName, field, n});
        });
    });
    return out;
}

void GeneratedUI::LinkAll() {
    CollectorScript* registry = CollectorScript::Instance();
    if (!registry) {
        engine::Log::Error("GeneratedUI.LinkAll: the scene has no CollectorScript; the panels stay unbound");
        return;
    }
    // A canvas that is not found is only logged; the panels are linked all the same.
    registry->InitProperty(canvas, kCanvasName);
    if (!canvas) engine::Log::Info("Cant init canvas");
    ForEachPanel(*this, [](auto& panel) { panel.Link(); });
}

// Each slot pairs a pointer to a Ref with the kind that tells which Ref type it is. The casts
// below cannot check this, so kind and slot must agree or the wrong type is written.
void GeneratedUI::LinkSlots(const char* panel, engine::Ref<engine::Node>& current, engine::Ref<engine::Animator>& animator,
                            ElementSlot* slots, size_t count) {
    CollectorScript* registry = CollectorScript::Instance();
    if (!registry) {
        engine::Log::Error(std::string("GeneratedUI: the scene has no CollectorScript; ") + panel + " stays unbound");
        return;
    }
    const std::string p = panel;
    // The panel's own name serves for both its root node and its animator.
    registry->InitProperty(current, p);
    if (!current) engine::Log::Info("Cant init current panel");
    registry->InitProperty<engine::Animator>(animator, p);
    if (!animator) engine::Log::Info(p + ": No panel animator found");
    for (size_t i = 0; i < count; ++i) {
        const ElementSlot& s = slots[i];
        // Both the element's and the panel's name go into the lookup: a field title in
        // UpgradesPanel asks for Title with UpgradesPanel as a parent.
        const std::string nodeName = NodeNameOf(s.field);
        bool bound = false;
        switch (s.kind) {
            case ElementKind::Node: {
                auto& r = *static_cast<engine::Ref<engine::Node>*>(s.slot);
                registry->InitPropertyWhereAnyParentIs(r, nodeName, p);
                bound = static_cast<bool>(r);
                break;
            }
            case ElementKind::Image: {
                auto& r = *static_cast<engine::Ref<engine::Image>*>(s.slot);
                registry->InitPropertyWhereAnyParentIs<engine::Image>(r, nodeName, p);
                bound = static_cast<bool>(r);
                break;
            }
            case ElementKind::Button: {
                auto& r = *static_cast<engine::Ref<engine::Button>*>(s.slot);
                registry->InitPropertyWhereAnyParentIs<engine::Button>(r, nodeName, p);
                bound = static_cast<bool>(r);
                break;
            }
            case ElementKind::Text: {
                auto& r = *static_cast<engine::Ref<engine::Text>*>(s.slot);
                registry->InitPropertyWhereAnyParentIs<engine::Text>(r, nodeName, p);
                bound = static_cast<bool>(r);
                break;
            }
        }
        // An unbound element is logged and the loop goes on, so one missing node does not keep the
        // rest of the panel from being bound.
        if (!bound) engine::Log::Info(std::string("Cant init ") + s.field);
    }
}

// ---- showing and hiding ----

void GeneratedUI::SetPanelActiveSlots(const char* panel, const engine::Ref<engine::Node>& current,
                                      const engine::Ref<engine::Animator>& animator, const engine::Ref<engine::Image>* background,
                                      bool value, bool isInstant) {
    // An unbound panel was reported by LinkAll ("Cant init current panel"); the game goes on without it.
    if (!current) return;
    // A panel without an Animator is shown by scaling its first child to 1 and hidden by scaling
    // it to 0. This takes effect at once, so isInstant makes no difference here.
    if (!animator) {
        engine::Node* child = current->GetChild(0);
        if (!child) throw engine::MissingReference(std::string(panel) + " has no animation controller and no child to scale");
        const engine::Vec3 scale = value ? engine::Vec3(1, 1, 1) : engine::Vec3(0, 0, 0);
        child->transform.SetLocalScale(scale);
        if (background) (*background)->node().transform.SetLocalScale(scale);
        return;
    }
    if (value) {
        GenericUI::Show(animator);
        return;
    }
    GenericUI::Hide(animator);
    // Hide has already run at this point; an instant hide also jumps to the idle state.
    // CheckPanels therefore requires that state of panels marked needsIdle.
    if (isInstant) animator->Play(kIdleState);
}

// ---- authoring commands ----

void GeneratedUI::PositionEditorOnly() {
    engine::Camera* cam = engine::Camera::main();
    if (!cam) throw engine::MissingReference("PositionEditorOnly: the scene has no main camera");
    // Lays the panels out side by side, one camera width apart. Dividing by the canvas scale turns
    // pixels into the canvas's local units: at width 1080 and scale 0.5 the first panel goes to
    // 2160 and the second to 4320. The canvas and every panel root must be bound before this runs.
    const float canvasScaleX = canvas->transform.lossyScale().x;
    const int width = cam->pixelWidth();
    int k = 0;
    ForEachPanel(*this, [&](auto& panel) {
        ++k;
        const float x = static_cast<float>(k * width) / canvasScaleX;
        panel.current->transform.SetLocalPosition(engine::Vec3(x, 0, 0));
    });
}

void GeneratedUI::PositionGameReady() {
    // Undoes PositionEditorOnly by putting every panel root back at the local origin.
    ForEachPanel(*this, [](auto& panel) { panel.current->transform.SetLocalPosition(engine::Vec3(0, 0, 0)); });
}

void GeneratedUI::ShowAllUI() { SetFirstChildScales(engine::Vec3(1, 1, 1)); }

void GeneratedUI::HideAllUI() { SetFirstChildScales(engine::Vec3(0, 0, 1)); }

// Scales the first child and not the root, the same node SetPanelActiveSlots scales for a panel
// without an Animator. Panels with no child are skipped, but each root must be bound.
void GeneratedUI::SetFirstChildScales(engine::Vec3 scale) {
    ForEachPanel(*this, [&](auto& panel) {
        if (engine::Node* child = panel.current->GetChild(0)) child->transform.SetLocalScale(scale);
    });
}

// ---- content check ----

namespace {

// Searches depth first: a node comes before its children, and a child's whole subtree before the
// next sibling. With duplicate names the first in that order wins. includeSelf concerns only the
// starting node, as the recursion passes true.
engine::Node* FindFirstNamed(engine::Node& n, const std::string& name, bool includeSelf) {
    if (includeSelf && n.name() == name) return &n;
    for (auto& c : n.children())
        if (engine::Node* f = FindFirstNamed(*c, name, true)) return f;
    return nullptr;
}

bool HasWidget(const engine::Node& n, GeneratedUI::ElementKind kind) {
    switch (kind) {
        // A plain node element needs no widget, so being found by name is enough.
        case GeneratedUI::ElementKind::Node:
            return true;
        case GeneratedUI::ElementKind::Image:
            return n.GetScript<engine::Image>() != nullptr;
        case GeneratedUI::ElementKind::Button:
            return n.GetScript<engine::Button>() != nullptr;
        case GeneratedUI::ElementKind::Text:
            return n.GetScript<engine::Text>() != nullptr;
    }
    return true;
}

const char* WidgetType(GeneratedUI::ElementKind kind) {
    switch (kind) {
        case GeneratedUI::ElementKind::Image:
            return "Image";
        case GeneratedUI::ElementKind::Button:
            return "Button";
        case GeneratedUI::ElementKind::Text:
            return "Text";
        // The message that uses this text is not reached for plain nodes, because HasWidget
        // accepts them.
        default:
            return "";
    }
}

}  // namespace

// Collects all problems instead of stopping at the first, and returns an empty list when the
// contract is met. A panel whose root is missing yields one error and its elements are skipped.
std::vector<std::string> GeneratedUI::CheckPanels(const std::vector<engine::Node*>& roots, const std::string& file) {
    std::vector<std::string> errors;
    auto first = [&](const std::string& name) -> engine::Node* {
        for (engine::Node* r : roots)
            if (engine::Node* f = FindFirstNamed(*r, name, true)) return f;
        return nullptr;
    };
    auto err = [&](const std::string& path, const std::string& reason) { errors.push_back(file + ": " + path + ": " + reason); };

    if (!first(kCanvasName)) err(kCanvasName, "no node named \"MainCanvas\" (the main UI canvas)");

    for (const PanelContract& pc : Contract()) {
        engine::Node* root = first(pc.name);
        if (!root) {
            err(pc.name, "no panel root node named \"" + pc.name + "\"");
            continue;
        }
        const std::string rootPath = root->Path();
        engine::Animator* anim = root->GetScript<engine::Animator>();
        // Mirrors what SetPanelActiveSlots needs at run time: either an Animator, or a child to
        // scale, without which it throws. Panels marked needsController do not get the second
        // choice.
        if (!anim) {
            if (pc.needsController) err(rootPath, "panel needs an Animator whose controller has the bool parameter \"IsShow\"");
            else if (root->childCount() == 0) err(rootPath, "panel without an Animator needs a child node to scale");
        } else if (!anim->controller) {
            err(rootPath, "the panel's Animator has no controller");
        } else {
            const engine::AnimatorController& ctl = *anim->controller;
            int param = ctl.FindParameter(GenericUI::kShowParameter);
            // The negative result for a missing parameter must be tested first, since it would
            // otherwise be used as an index.
            if (param < 0 || ctl.parameters[static_cast<size_t>(param)].type != engine::AnimatorParameterType::Bool)
                err(rootPath, "the panel's controller has no bool parameter \"IsShow\"");
            if (pc.needsIdle && ctl.FindState(kIdleState) < 0)
                err(rootPath, "the panel's controller has no state \"Idle\" (the game hides this panel instantly)");
        }
        for (const ElementContract& ec : pc.elements) {
            // The search leaves out the root, so a panel cannot pass as its own element. Only the
            // first node of that name is tested for the widget.
            engine::Node* n = FindFirstNamed(*root, ec.nodeName, false);
            if (!n) {
                err(rootPath + "/" + ec.nodeName,
                    std::string("missing ") + KindName(ec.kind) + " node \"" + ec.nodeName + "\" (field " + ec.field + ") below the panel");
            } else if (!HasWidget(*n, ec.kind)) {
                err(n->Path(), std::string("node has no ") + WidgetType(ec.kind) + " (field " + ec.field + ")");
            }
        }
    }
    return errors;
}

std::vector<std::string> GeneratedUI::CheckMainScene() {
    std::string file;
    std::unique_ptr<engine::Scene> scene = engine::SceneLoader::LoadFirstSceneForCheck(file);
    if (!scene) return {};  // the content loader's own check says why
    std::vector<engine::Node*> roots;
    // These raw pointers are valid while scene lives, which covers the CheckPanels call; the
    // result holds only strings, so nothing refers to the scene afterwards.
    for (auto& r : scene->roots()) roots.push_back(r.get());
    return CheckPanels(roots, file);
}

namespace {
// Registered at start-up so that `tapstory --check-content` also checks the panel contract.
const bool g_panelCheck = [] {
    // Runs while globals are initialized, and the bool exists only to trigger it. The scene is
    // loaded later, when the hook is called.
    engine::AppHooks::Get().contentChecks.push_back([](const engine::CommandLine&) { return GeneratedUI::CheckMainScene(); });
    return true;
}();
}  // namespace
