#pragma once
// A button whose whole look switches between designer-made variants: interactable state,
// sprite and tint of its own image, which child nodes show, and which texts belong to the look.
#include <string>
#include <vector>

#include "engine/core/TypeInfo.h"
#include "engine/core/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

class ButtonOutlook : public engine::Script {
    ENGINE_SCRIPT(ButtonOutlook)
public:
    struct Outlook {
        bool isInteractable = true;
        engine::Ref<engine::Asset> sprite;
        engine::Color color{1, 1, 1, 1};
        std::vector<engine::Ref<engine::Node>> gosToActivate;  // nodes below the button shown in this look
        std::vector<engine::Ref<engine::Text>> texts;          // addressed by index

        static void DescribeStruct(engine::StructBuilder<Outlook>& b) {
            b.Field("isInteractable", &Outlook::isInteractable);
            b.Field("sprite", &Outlook::sprite);
            b.Field("color", &Outlook::color);
            b.Field("gosToActivate", &Outlook::gosToActivate);
            b.Field("texts", &Outlook::texts);
        }
    };

    std::vector<Outlook> outlooks;  // index = outlook id
    int defaultOutlookId = 0;

    // Run-time state.
    engine::Ref<engine::Button> button;
    int currentOutlookId = 0;
    bool isButtonAttached = false;
    std::vector<engine::Ref<engine::Node>> childObjects;  // gathered once, on the first application
    bool isCheckedOutlookInitialization = false;

    // The outlook last applied; null before the first application.
    Outlook* currentOutlook();

    void SetOutlook(int id, bool forced);
    void SetDefaultOutlook(bool forced = true);
    void ChangeCurrentOutlookText(int textId, const std::string& text);
    bool CheckInitialization();

    void OnCreate() override;

    // Content bindings: one argument at most.
    void SetOutlookById(int id) { SetOutlook(id, false); }
    void ApplyDefaultOutlook() { SetDefaultOutlook(true); }

    static void Describe(engine::TypeBuilder<ButtonOutlook>& t);

private:
    int ClampId(int id) const;
    void GatherActive(engine::Node& parent);
    int appliedIndex_ = -1;
};
