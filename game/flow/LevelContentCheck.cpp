/*
 * Collects content mistakes in level templates as text lines. CheckCatalogue loads the first
 * scene, looks for level files that no catalogue lists, gathers the chooser panels' question texts
 * and then runs one Checker for each level that loaded. Checker::CheckLevel goes through the
 * mini-game sequence, hands a step to the check for its class, and finally test-binds the
 * animation clips. Checkers append to one shared list through Fail, so a single run can report
 * many mistakes; a check returns early only where its later tests need what is missing. The static
 * at the end registers CheckCatalogue with the application's content checks.
 */
#include "game/flow/LevelContentCheck.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimationPose.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/app/App.h"
#include "engine/content/AssetDatabase.h"
#include "engine/content/NodeTemplate.h"
#include "engine/content/SceneLoader.h"
#include "engine/core/Scene.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/render/UiRenderer.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/flow/EditorDatabase.h"
#include "game/flow/Level.h"
#include "game/flow/MiniGamesController.h"
#include "game/flow/MinigameBase.h"
#include "game/minigames/ChooserMiniGame.h"
#include "game/minigames/CutMinigame.h"
#include "game/minigames/FingerController.h"
#include "game/minigames/FingersMinigame.h"
#include "game/minigames/HandAnimatorController.h"
#include "game/minigames/PushMinigame.h"
#include "game/minigames/TongueMinigame.h"
#include "game/rewards/RouletteGame.h"

namespace {

using engine::AnimatorController;
using engine::AnimatorParameterType;

// Holds the file name and output list for checking one level. CheckLevel is the entry point and
// calls the other checks; questionTexts has to be set before it runs, or the chooser questions are
// not measured.
class Checker {
public:
    Checker(const std::string& file, std::vector<std::string>& out) : file_(file), out_(out) {}

    // Only records the line and returns. A caller whose next step depends on the failed condition
    // has to return or continue by itself.
    void Fail(const engine::Node& at, const std::string& why) { out_.push_back(file_ + ": " + at.Path() + ": " + why); }

    // Null covers two cases, no Animator on the node and an Animator without a controller, which
    // is why the messages built on it name both.
    static const AnimatorController* ControllerOf(const engine::Node& n) {
        auto* a = n.GetScript<engine::Animator>();
        return a ? a->controller.get() : nullptr;
    }

    // The name alone is not enough: a parameter called Finger_1 that is a float is reported just
    // like a missing one when a trigger is wanted.
    void NeedParameter(const engine::Node& n, const AnimatorController& c, const std::string& name, AnimatorParameterType type) {
        int i = c.FindParameter(name);
        if (i < 0 || c.parameters[static_cast<size_t>(i)].type != type)
            Fail(n, "its controller has no " + std::string(AnimatorController::TypeName(type)) + " parameter \"" + name + "\"");
    }

    // The first clip event of the controller calling `op`, or null.
    static const engine::ClipEvent* FindEvent(const AnimatorController& c, const std::string& op,
                                              const engine::AnimationClip** clipOut = nullptr) {
        // States are searched in their stored order, and states without a clip are skipped.
        // clipOut is written only on a match, so a caller should initialise it and test the
        // returned event first.
        for (auto& s : c.states) {
            if (!s.clip) continue;
            for (auto& e : s.clip->events)
                if (e.op == op) {
                    if (clipOut) *clipOut = s.clip.get();
                    return &e;
                }
        }
        return nullptr;
    }

    void NeedEvent(const engine::Node& n, const AnimatorController& c, const std::string& op) {
        if (!FindEvent(c, op)) Fail(n, "no clip of its controller has an event calling " + op);
    }

    // The clip that completes the cut must also drive CutMinigame.t, so the curve is looked up in
    // the very clip that holds the event, not in the whole controller.
    void CheckCut(const engine::Node& n, const AnimatorController& c) {
        NeedParameter(n, c, CutMinigame::SPEED_ANIMATOR_FLOAT, AnimatorParameterType::Float);
        const engine::AnimationClip* clip = nullptr;
        const engine::ClipEvent* done = FindEvent(c, "CompleteMiniGame", &clip);
        if (!done) {
            Fail(n, "no clip of its controller has an event calling CompleteMiniGame");
            return;
        }
        // The panel hides once t is exactly 1, so the clip must write 1 before it completes.
        const engine::ClipCurve* tCurve = nullptr;
        for (auto& cv : clip->curves)
            if (cv.target == engine::ClipTarget::ScriptField && cv.path.empty() && cv.scriptType == "CutMinigame" && cv.name == "t")
                tCurve = &cv;
        // An empty curve counts as a missing one; without this return, the calls to back() and
        // lastTime() below would have no key to read.
        if (!tCurve || tCurve->curve.length() == 0) {
            Fail(n, "the clip calling CompleteMiniGame does not animate CutMinigame.t");
            return;
        }
        // The comparison is exact on purpose: a last key of 0.999 would leave the panel showing,
        // so no tolerance is allowed.
        if (tCurve->curve.keys().back().value != 1.0f) Fail(n, "the cut clip's last key of t is not exactly 1");
        // Strictly earlier is required. With the event at 0.8 s, a last key at 0.7 s passes, while
        // one at 0.8 s is reported because both would fall on the same moment.
        if (!(tCurve->curve.lastTime() < done->time)) Fail(n, "the cut clip must reach t = 1 before its CompleteMiniGame event");
    }

    // Two controllers take part, the mini-game's own and the hand's, and both need the four finger
    // triggers. The catch event belongs to the first and the finger animation event to the second.
    // Without a hand the finger tests are skipped too.
    void CheckFingers(const engine::Node& n, const AnimatorController& c, const Level& level) {
        NeedEvent(n, c, "StartCatchRaycast");
        for (const char* f : {"Finger_1", "Finger_2", "Finger_3", "Finger_4"}) NeedParameter(n, c, f, AnimatorParameterType::Trigger);
        if (!level.handAnimatorController) {
            Fail(level.node(), "a fingers mini-game needs the level's handAnimatorController");
            return;
        }
        const engine::Node& hand = level.handAnimatorController->node();
        const AnimatorController* hc = ControllerOf(hand);
        if (!hc) {
            Fail(hand, "the hand has no Animator with a controller");
        } else {
            for (const char* f : {"Finger_1", "Finger_2", "Finger_3", "Finger_4"})
                NeedParameter(hand, *hc, f, AnimatorParameterType::Trigger);
            NeedEvent(hand, *hc, "PlayFingerAnimation");
        }
        // Fingers are gathered from the level's root downwards, so one placed outside the hand
        // counts towards the four as well.
        std::vector<FingerController*> fingers = level.node().GetScriptsInChildren<FingerController>(true);
        std::set<FingerType> types;
        int right = 0;
        for (FingerController* f : fingers) {
            types.insert(f->fingerType);
            right += f->isCorrectFinger ? 1 : 0;
            if (f->isCorrectFinger) {
                CheckRightFingerCompletes(n, c, *f);
                CheckFingerHint(*f);
            }
            if (!f->node().GetScript<engine::Collider>()) Fail(f->node(), "a finger needs a collider to be tapped");
        }
        // Both sizes are needed. Four controllers with types 1, 2, 2 and 3 give a set of three,
        // and five controllers covering all four types give a list of five; either case is
        // reported.
        if (fingers.size() != 4 || types.size() != 4)
            Fail(level.node(), "a fingers level needs four FingerControllers, one of each finger");
        // Zero and two right fingers both fail here. The completion and hint checks above have by
        // then run for each finger marked as right, so their lines come before this one.
        if (right != 1)
            Fail(level.node(), "exactly one finger must be the right one, found " + std::to_string(right) +
                                   " (set FingerController.isCorrectFinger on one Hand/FingerN in the level file)");
    }

    // Tapping the right finger fires its trigger; the state it leads to must end the mini-game.
    void CheckRightFingerCompletes(const engine::Node& n, const AnimatorController& c, const FingerController& f) {
        // FingerTypeTrigger can yield null, which is turned into -1 and ends the check in the same
        // way as an unknown parameter.
        const char* trigger = FingerTypeTrigger(f.fingerType);
        int param = trigger ? c.FindParameter(trigger) : -1;
        if (param < 0) return;  // reported as a missing trigger
        // One path is enough: the search stops at the first transition that has this trigger among
        // its conditions and enters a state whose clip calls CompleteMiniGame. The state the
        // transition starts from plays no part.
        for (auto& t : c.transitions)
            for (auto& cond : t.conditions)
                if (cond.parameter == param) {
                    const auto& state = c.states[static_cast<size_t>(t.to)];
                    if (state.clip)
                        for (auto& e : state.clip->events)
                            if (e.op == "CompleteMiniGame") return;
                }
        Fail(n, std::string("the right finger is ") + f.node().name() + " (" + trigger + "), but no clip that " + trigger +
                    " leads to in this controller calls CompleteMiniGame");
    }

    // A level's own question must fit the panel that shows it: a word wider than the text's
    // box, or more lines than it holds, would be cut off.
    void CheckQuestionFits(const engine::Node& n, const ChooserMiniGame& c) {
        // The chooser type is used directly as an index, so its values must stay 0 and 1, in the
        // same order as the panel names in CheckCatalogue.
        const engine::Text* panelText = questionTexts ? (*questionTexts)[static_cast<int>(c.chooserType)] : nullptr;
        if (!panelText) return;  // no panel to measure against (a level checked alone)
        engine::Vec2 box = BoxOf(panelText->node());
        // The probe takes over the panel text's font, size, wrapping, rich text and line spacing,
        // since each of them changes how much room the question needs. A new layout setting on
        // Text that affects size has to be copied here too.
        engine::Text probe;
        probe.text = c.question;
        probe.fontSize = panelText->fontSize;
        probe.wrap = panelText->wrap;
        probe.richText = panelText->richText;
        probe.lineSpacing = panelText->lineSpacing;
        probe.font = panelText->font;
        // Anchoring at the upper left makes overflow appear only to the right and below, so two
        // limits are enough; centred text could also spill out on the left and top.
        probe.alignment = engine::TextAnchor::UpperLeft;
        auto quads = engine::UiRenderer::LayoutText(probe, static_cast<float>(probe.fontSize), box);
        // Y grows upwards with the box's bottom at 0, so lo starts at the top edge and sinks with
        // each line. A question without quads keeps lo at box.y and right at 0, and passes if the
        // box has a normal size.
        float lo = box.y, right = 0;
        for (auto& q : quads) lo = std::min(lo, q.lo.y), right = std::max(right, q.hi.x);
        // Half a unit of slack absorbs rounding. In a box 400 wide, glyphs ending at 400.4 pass
        // and at 401 fail; a lowest line reaching -0.4 passes and -1 fails.
        if (lo < -0.5f || right > box.x + 0.5f)
            Fail(n, "ChooserMiniGame.question \"" + c.question + "\" does not fit its panel's text box (" + std::to_string(int(box.x)) + " x " +
                        std::to_string(int(box.y)) + " at font size " + std::to_string(probe.fontSize) + "): make it shorter");
    }

    // The size of a UI node's rectangle from its anchors and sizes up to a fixed-size ancestor.
    static engine::Vec2 BoxOf(const engine::Node& n) {
        // A node without a RectTransform counts as 0 x 0, so a stretched child below it is left
        // with just its sizeDelta.
        auto* rt = n.GetScript<engine::RectTransform>();
        if (!rt) return {0, 0};
        engine::Vec2 span{rt->anchorMax().x - rt->anchorMin().x, rt->anchorMax().y - rt->anchorMin().y};
        // The parent's size matters only when the anchors span some of it, so the recursion ends
        // at the first node whose anchors coincide on both axes, or at the root.
        engine::Vec2 parent = (span.x != 0 || span.y != 0) && n.parent() ? BoxOf(*n.parent()) : engine::Vec2{0, 0};
        // For example, in a parent of 800 x 600, anchors spanning 1 by 0 with a sizeDelta of (-40,
        // 120) give 800 * 1 - 40 = 760 by 600 * 0 + 120 = 120.
        return {parent.x * span.x + rt->sizeDelta().x, parent.y * span.y + rt->sizeDelta().y};
    }

    // The question texts of the two chooser panels, by chooser type; null when unknown.
    const std::array<engine::Text*, 2>* questionTexts = nullptr;

    // The player has nothing else to tell the right finger by, so the story must mark it.
    void CheckFingerHint(const FingerController& f) {
        // Only direct children are looked at, and rfind with position 0 is a prefix test, so a
        // finger prop nested deeper does not count as the hint.
        for (auto& child : f.node().children()) {
            const std::string& from = child->instanceOf;
            if (from.rfind("templates/props/finger_", 0) == 0) return;
        }
        Fail(f.node(), "the right finger carries no hint: add one of the templates/props/finger_*.json props as a child "
                       "(a children override on this finger)");
    }

    // Every clip a level's animator plays must find the nodes, scripts and operations it names;
    // the game would only log it when the state first plays.
    void CheckClipBindings(engine::Node& root) {
        std::vector<engine::Animator*> animators = root.GetScriptsInChildren<engine::Animator>(true);
        for (engine::Animator* a : animators) {
            const AnimatorController* c = a->controller.get();
            if (!c) continue;
            // The set is kept per animator because binding depends on the node: a clip shared by
            // two states is bound once and reported under the first, but another animator using it
            // binds it again.
            std::set<const engine::AnimationClip*> seen;
            for (auto& st : c->states) {
                const engine::AnimationClip* clip = st.clip.get();
                if (!clip || !seen.insert(clip).second) continue;
                // Binding reports problems through the log, so the capture is created before Bind
                // and its error lines become check failures. A fresh one for each clip keeps
                // errors from being repeated under the next state.
                engine::LogCapture log;
                engine::AnimationPose pose;
                pose.Bind(*clip, a->node());
                for (auto& line : log.Lines())
                    if (line.level == engine::LogLevel::Error) Fail(a->node(), "state " + st.name + ": " + line.text);
            }
        }
    }

    // The push step needs nothing from its own controller here; its animation requirement is a
    // trigger on the hand's controller.
    void CheckPush(const engine::Node& n, const Level& level) {
        if (!level.handAnimatorController) {
            Fail(n, "a push mini-game needs the level's handAnimatorController");
            return;
        }
        const engine::Node& hand = level.handAnimatorController->node();
        if (const AnimatorController* hc = ControllerOf(hand))
            NeedParameter(hand, *hc, HandAnimatorController::TONGUE_ANIMATOR_TRIGGER, AnimatorParameterType::Trigger);
        else Fail(hand, "the hand has no Animator with a controller");
    }

    // Runs from the root inwards. A missing Level or sequence ends the check, since everything
    // after it reads through them, while a missing reference is recorded and the check goes on.
    void CheckLevel(engine::Node& root) {
        auto* level = root.GetScript<Level>();
        if (!level) {
            Fail(root, "the template's root has no Level script");
            return;
        }
        if (!level->startCameraTransform) Fail(root, "Level.startCameraTransform is not set");
        MiniGamesController* seq = level->miniGamesController.get();
        if (!seq) {
            Fail(root, "Level.miniGamesController is not set");
            return;
        }
        const engine::Node& sn = seq->node();
        // The references have different types, so each is reduced to whether it is set, next to
        // the field name used in the message. A new required reference only needs a row here.
        const std::pair<const char*, bool> refs[] = {
            {"idleCharacter", bool(seq->idleCharacter)},
            {"confetti", bool(seq->confetti)},
            {"completePlayerNode", bool(seq->completePlayerNode)},
            {"characterNode", bool(seq->characterNode)},
            {"cameraLevelCompleteTransform", bool(seq->cameraLevelCompleteTransform)},
            {"failPlayerNode", bool(seq->failPlayerNode)},
            {"cameraLevelFailTransform", bool(seq->cameraLevelFailTransform)},
        };
        for (auto& [name, set] : refs)
            if (!set) Fail(sn, std::string("MiniGamesController.") + name + " is not set");
        if (seq->minigames.empty()) Fail(sn, "the sequence has no mini-games");
        bool chooser = false;
        const size_t count = seq->minigames.size();
        for (size_t i = 0; i < count; ++i) {
            MinigameBase* m = seq->minigames[i].get();
            if (!m) {
                Fail(sn, "mini-game " + std::to_string(i) + " of the sequence is empty");
                // An empty slot still counts towards the sequence length, so the position test for
                // the chooser sees the same indexes as the stored list.
                continue;
            }
            const engine::Node& n = m->node();
            if (!m->camTransform) Fail(n, "camTransform (the mini-game's viewpoint) is not set");
            const AnimatorController* c = ControllerOf(n);
            if (!c) {
                Fail(n, "a mini-game needs an Animator with a controller on its node");
                continue;
            }
            // The class of the step picks its check. A chooser is measured only when the level
            // brings its own question; with an empty one there is no text to test.
            if (dynamic_cast<CutMinigame*>(m)) CheckCut(n, *c);
            else if (dynamic_cast<FingersMinigame*>(m)) CheckFingers(n, *c, *level);
            else if (dynamic_cast<PushMinigame*>(m)) CheckPush(n, *level);
            else if (dynamic_cast<TongueMinigame*>(m)) NeedEvent(n, *c, "CompleteMiniGame");
            else if (auto* chooser = dynamic_cast<ChooserMiniGame*>(m); chooser && !chooser->question.empty()) {
                CheckQuestionFits(n, *chooser);
            }
            // Tested apart from the chain above because choosers without their own question count
            // too. From here on the name chooser means the flag again, not the cast pointer.
            if (dynamic_cast<ChooserMiniGame*>(m)) {
                // The chooser's answer decides the ending; at most one step may follow it.
                if (chooser) Fail(n, "a sequence has one chooser; this is another");
                else if (i + 2 < count)
                    Fail(n, "the chooser must be the last mini-game of the sequence or the one before it (it is " + std::to_string(i + 1) +
                                " of " + std::to_string(count) + ")");
                // In a sequence of 5, a chooser at index 3 or 4 passes, while index 2 gives 2 + 2
                // < 5 and is reported as 3 of 5. A second chooser gets only the duplicate message,
                // whatever its position.
                chooser = true;
            }
        }
        if (!chooser) Fail(sn, "the sequence has no chooser, so the level can only end sad");
        CheckClipBindings(root);
    }

private:
    // Both members are references, so the file name and the list must outlive the checker.
    const std::string& file_;
    std::vector<std::string>& out_;
};

// The catalogue's entries as the scene file writes them (to tell a null entry from one whose
// file failed to load).
engine::Json WrittenCatalogue(const std::string& file) {
    engine::Json found = engine::Json::array();
    // A std::function, because the lambda has to call itself for the children. Each level tests
    // presence and type before reading, so nodes of another shape are passed over.
    std::function<void(const engine::Json&)> walk = [&](const engine::Json& n) {
        if (!n.is_object()) return;
        if (n.contains("scripts") && n["scripts"].is_array())
            for (auto& sc : n["scripts"])
                if (sc.is_object() && sc.value("type", std::string()) == "EditorDatabase" && sc.contains("fields") &&
                    sc["fields"].is_object() && sc["fields"].contains("levelDatas") && sc["fields"]["levelDatas"].is_array())
                    found = sc["fields"]["levelDatas"];
        if (n.contains("children") && n["children"].is_array())
            for (auto& c : n["children"]) walk(c);
    };
    // A file that cannot be read leaves the result an empty array, which callers see as a
    // catalogue without written entries.
    try {
        engine::Json j = engine::AssetDatabase::ReadJson(file);
        if (j.is_object() && j.contains("roots") && j["roots"].is_array())
            for (auto& r : j["roots"]) walk(r);
    } catch (const engine::ContentError&) {}
    return found;
}

}  // namespace

std::vector<std::string> LevelContentCheck::CheckLevel(engine::Node& root, const std::string& file,
                                                       const std::array<engine::Text*, 2>* questions) {
    std::vector<std::string> out;
    Checker checker(file, out);
    // Null is allowed and turns off measuring the questions, as when a level is checked without
    // the scene's panels.
    checker.questionTexts = questions;
    checker.CheckLevel(root);
    return out;
}

std::vector<std::string> LevelContentCheck::CheckCatalogue() {
    std::string file;
    // An entry whose level failed to load is empty, and the loader has already said why.
    engine::LogCapture loading;
    // The loader fills in file, which is later the prefix of scene-level messages and the path
    // that WrittenCatalogue reads again. The capture above must already exist so that it holds the
    // loading errors.
    std::unique_ptr<engine::Scene> scene = engine::SceneLoader::LoadFirstSceneForCheck(file);
    auto reported = [&](size_t i) {
        // The slash and colon around the number keep entries apart: the text for entry 3 does not
        // match a line about entry 13 or 30.
        const std::string entry = "/levelDatas/" + std::to_string(i) + ": asset '";
        for (auto& l : loading.Lines())
            if (l.level == engine::LogLevel::Error && l.text.find(entry) != std::string::npos) return true;
        return false;
    };
    if (!scene) return {};  // the content loader's own check says why
    EditorDatabase* db = nullptr;
    for (auto& r : scene->roots())
        if (!db) db = r->GetScriptInChildren<EditorDatabase>(true);
    if (!db) return {};  // a scene without levels (a UI test bed) has nothing to check here
    std::vector<std::string> out;
    std::set<std::string> listed;
    // Loaded entries give their template's path; a null entry or a root without a template adds
    // nothing.
    for (auto& entry : db->levelDatas)
        if (const engine::NodeTemplate* tpl = entry ? engine::NodeTemplate::OfRoot(entry.get()) : nullptr) listed.insert(tpl->assetPath);
    // Entries whose file failed to load are listed all the same; the loader has reported them.
    const engine::Json written = WrittenCatalogue(file);
    for (auto& e : written)
        if (e.is_object() && e.contains("asset") && e["asset"].is_string()) listed.insert(e["asset"].get<std::string>());
    // A level file that no catalogue lists is never played: most likely a forgotten entry.
    std::error_code ec;
    const auto levels = engine::AssetDatabase::Root() / "levels";
    // A levels folder that cannot be opened sets ec and skips the loop without an error line. The
    // iterator does not descend, so files in subfolders are not considered.
    for (auto it = std::filesystem::directory_iterator(levels, ec); !ec && it != std::filesystem::directory_iterator(); ++it) {
        if (it->path().extension() != ".json") continue;
        // Built in the form the catalogue uses, a path relative to the asset root with forward
        // slashes, so that it can be compared with the listed paths as plain text.
        std::string rel = "levels/" + it->path().filename().string();
        if (listed.count(rel)) continue;
        try {
            engine::Json j = engine::AssetDatabase::ReadJson(rel);
            // Only files declaring themselves templates can be forgotten levels; other JSON files
            // and unreadable ones are passed over.
            if (!j.is_object() || j.value("kind", std::string()) != "template") continue;
        } catch (const engine::ContentError&) { continue; }
        out.push_back(rel + ": /: no catalogue lists this level; add {\"asset\": \"" + rel + "\"} to EditorDatabase.levelDatas in " + file);
    }
    // Directory order is unspecified, so the lines are sorted for a stable result. This happens
    // before anything else is appended, which leaves the later lines in the order of the checks.
    std::sort(out.begin(), out.end());
    if (db->levelDatas.empty()) out.push_back(file + ": " + db->node().Path() + ": the level catalogue is empty");
    // The panels a chooser shows, by its type, with their question texts.
    std::array<engine::Text*, 2> questions{nullptr, nullptr};
    // The position in this array is the chooser type used as an index by CheckQuestionFits, so
    // reordering the names would measure questions against the wrong panel.
    const char* panels[2] = {"PregnancyChooserMinigamePanel", "MarriageChooserMinigamePanel"};
    for (auto& r : scene->roots())
        r->Walk([&](engine::Node& node) {
            // The first panel that yields a text wins. If a panel or its question node is not
            // found, the slot stays null and questions of that type are not measured.
            for (int t = 0; t < 2; ++t)
                if (!questions[t] && node.name() == panels[t])
                    if (engine::Node* q = node.Find(std::string("Content/") + ChooserMiniGame::kQuestionPath)) questions[t] = q->GetScript<engine::Text>();
        });
    // A slot of an unknown kind loads and pays nothing.
    for (auto& r : scene->roots())
        for (RouletteGame* wheel : r->GetScriptsInChildren<RouletteGame>(true))
            for (size_t i = 0; i < wheel->bonuses.size(); ++i) {
                // The stored number is compared as an integer, since an enum can hold a value
                // without a name: 4 passes, 5 and -1 are reported. A kind added after FreeSpin
                // needs this bound and the message changed.
                const int type = static_cast<int>(wheel->bonuses[i].type);
                if (type < 0 || type > static_cast<int>(BonusType::FreeSpin))
                    out.push_back(file + ": " + wheel->node().Path() + ": RouletteGame.bonuses/" + std::to_string(i) +
                                  "/type: expected one of the enum's values 0 to 4, got " + std::to_string(type));
            }
    // One line covers the whole shortage, for example 10 materials for 12 levels; more materials
    // than levels is accepted.
    if (db->backgroundColors.size() < db->levelDatas.size())
        out.push_back(file + ": " + db->node().Path() + ": EditorDatabase.backgroundColors has " + std::to_string(db->backgroundColors.size()) +
                      " materials for " + std::to_string(db->levelDatas.size()) + " levels; every level needs its background");
    for (size_t i = 0; i < db->levelDatas.size(); ++i) {
        engine::Node* root = db->levelDatas[i].get();
        // A null root is called empty only if the loader logged nothing for it and the file has no
        // object at that index. An entry written as an object with an asset path therefore stays
        // silent here, and a written null is reported.
        if (!root) {
            // An entry whose file failed to load is reported with that file's own errors.
            if (!reported(i) && (i >= written.size() || !written[i].is_object()))
                out.push_back(file + ": " + db->node().Path() + ": catalogue entry " + std::to_string(i) + " is empty");
            continue;
        }
        const engine::NodeTemplate* tpl = engine::NodeTemplate::OfRoot(root);
        // Messages name the level's own file where its template path is known, as that is the file
        // to edit, and the scene file otherwise.
        Checker checker(tpl && !tpl->assetPath.empty() ? tpl->assetPath : file, out);
        checker.questionTexts = &questions;
        checker.CheckLevel(*root);
    }
    return out;
}

namespace {
// The initialiser runs during static initialisation, and its only purpose is the registration; the
// bool just gives the lambda something to initialise. The command line passed to the check is
// ignored.
const bool g_levelCheck = [] {
    engine::AppHooks::Get().contentChecks.push_back([](const engine::CommandLine&) { return LevelContentCheck::CheckCatalogue(); });
    return true;
}();
}  // namespace
