#include "engine/ui/SaveNotice.h"

#include "engine/core/Engine.h"
#include "engine/platform/store/SettingsStore.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine {

ENGINE_SYSTEM(SaveNotice, 900);

void SaveNotice::RunPhase(Phase p) {
    // Decided at the start of a frame from the previous frame's commit, so the frame that
    // follows a failed save already shows the line.
    if (p != Phase::FrameBegin) return;
    bool failing = SettingsStore::Current().SavingFails();
    if (failing && !notice_) Show();
    else if (!failing && notice_) {
        engine_.Destroy(notice_.get());
        notice_.Reset();
    }
}

void SaveNotice::Show() {
    auto root = std::make_unique<Node>(kNodeName);
    auto* canvas = root->AddScript<Canvas>();
    canvas->sortingOrder = 32000;  // above every panel
    canvas->referenceResolution = {1080, 1920};
    auto line = std::make_unique<Node>("Line");
    auto* rect = line->AddScript<RectTransform>();
    rect->SetAnchorMin({0, 1});
    rect->SetAnchorMax({1, 1});
    rect->SetPivot({0.5f, 1});
    rect->SetAnchoredPosition({0, -8});
    rect->SetSizeDelta({-32, 120});
    auto* text = line->AddScript<Text>();
    text->text = kText;
    text->fontSize = 40;
    text->alignment = TextAnchor::UpperCenter;
    text->color = Color(1, 0.25f, 0.2f, 1);
    root->AddChild(std::move(line));
    notice_ = engine_.AddToScene(std::move(root), &engine_.persistentScene());
}

}  // namespace engine
