/*
 * Applies one of several looks to a button. Every request ends in SetOutlook, which clamps the id,
 * finds the Button and gathers the active child nodes on first use, then writes the look to the
 * button, its image and the children. OnCreate applies the default look. The applied index is kept
 * apart from currentOutlookId, and text changes go to the look it names.
 */
#include "game/ui/ButtonOutlook.h"

#include <algorithm>

#include "engine/content/ScriptType.h"
#include "engine/core/Log.h"
#include "engine/ui/Image.h"

ENGINE_REGISTER_SCRIPT(ButtonOutlook)

void ButtonOutlook::Describe(engine::TypeBuilder<ButtonOutlook>& t) {
    t.Field("outlooks", &ButtonOutlook::outlooks);
    t.Field("defaultOutlookId", &ButtonOutlook::defaultOutlookId);
    t.Op("SetOutlook", &ButtonOutlook::SetOutlookById);
    t.Op("SetDefaultOutlook", &ButtonOutlook::ApplyDefaultOutlook);
}

void ButtonOutlook::OnCreate() {
    if (CheckInitialization()) SetDefaultOutlook(true);
}

ButtonOutlook::Outlook* ButtonOutlook::currentOutlook() {
    // Uses appliedIndex_ because SetDefaultOutlook writes currentOutlookId before a look is
    // applied. The upper test also covers a list that has shrunk since.
    if (appliedIndex_ < 0 || appliedIndex_ >= static_cast<int>(outlooks.size())) return nullptr;
    return &outlooks[static_cast<size_t>(appliedIndex_)];
}

// Active relative to the button node, so a look can be applied while its panel is switched off.
void ButtonOutlook::GatherActive(engine::Node& parent) {
    for (auto& c : parent.children())
        if (c->activeSelf()) {
            childObjects.emplace_back(c.get());
            GatherActive(*c);
        }
}

// Needs a non-empty list: with no outlooks the upper bound would be -1, below the lower one, which
// std::clamp does not allow. With three outlooks, 7 becomes 2 and -1 becomes 0.
int ButtonOutlook::ClampId(int id) const { return std::clamp(id, 0, static_cast<int>(outlooks.size()) - 1); }

bool ButtonOutlook::CheckInitialization() {
    if (isCheckedOutlookInitialization) return true;
    if (!outlooks.empty()) {
        isCheckedOutlookInitialization = true;
        return true;
    }
    engine::Log::Error("Outlooks not initialized");
    return false;
}

void ButtonOutlook::SetDefaultOutlook(bool forced) {
    if (!outlooks.empty()) currentOutlookId = ClampId(defaultOutlookId);
    SetOutlook(defaultOutlookId, forced);
}

void ButtonOutlook::SetOutlook(int id, bool forced) {
    if (!CheckInitialization()) return;
    // The list may have been emptied after it was confirmed.
    if (outlooks.empty()) return;
    id = ClampId(id);
    if (!forced && id == currentOutlookId) return;

    // Gathering must come before the loops below switch nodes, or it would miss those a look had
    // hidden. Without a Button the flag stays false, so a later call tries again.
    if (!isButtonAttached) {
        engine::Button* b = GetScript<engine::Button>();
        if (!b) {
            engine::Log::Error("Button not attached for ButtonOutlook " + node().name());
            return;
        }
        button = engine::Ref<engine::Button>(b);
        isButtonAttached = true;
        childObjects.clear();
        GatherActive(node());
    }

    currentOutlookId = id;
    appliedIndex_ = id;
    Outlook& look = outlooks[static_cast<size_t>(id)];

    button->SetInteractable(look.isInteractable);
    if (engine::Image* img = button->image()) {
        img->sprite = look.sprite;
        img->color = look.color;
    }
    // Hiding comes first because a node may be in both lists. A nested node shows only if its
    // gathered ancestors are activated too.
    for (auto& child : childObjects)
        if (child) child->SetActive(false);
    for (auto& go : look.gosToActivate)
        if (go) go->SetActive(true);
}

void ButtonOutlook::ChangeCurrentOutlookText(int textId, const std::string& text) {
    Outlook* look = currentOutlook();
    if (!look || textId < 0 || textId >= static_cast<int>(look->texts.size())) return;
    auto& entry = look->texts[static_cast<size_t>(textId)];
    if (!entry) return;
    entry->text = text;
}
