// A panel that follows another: shown and hidden with it, with a bound call when it hides.
#include <gtest/gtest.h>

#include "GameUiTest.h"
#include "game/ui/UIManager.h"

namespace {

// Adds a PanelFollower to the panel scene through its JSON, with the tap-to-start animator as
// leader and the upgrades animator as follower, then runs frames and checks that the follower's
// IsShow goes with the leader's and that the bound ShowTutorial call is made when the leader
// hides.
class PanelFollowerTest : public GameUiTest {};

TEST_F(PanelFollowerTest, FollowsTheLeadersShowAndCallsItsBindingWhenTheLeaderHides) {
    LoadPanels([](engine::Json& j) {
        j["roots"].push_back({{"name", "Follower"},
                              {"scripts",
                               {{{"type", "PanelFollower"},
                                 {"fields",
                                  {{"leader", {{"node", PanelPath("TapToStartPanel")}, {"script", "Animator"}}},
                                   {"follower", {{"node", PanelPath("UpgradesPanel")}, {"script", "Animator"}}},
                                   {"onLeaderHidden", {{{"node", "MainCanvas"}, {"script", "UIManager"}, {"op", "ShowTutorial"}}}}}}}}}});
    });
    UIManager* ui = UIManager::Instance();
    UIManager::isDebug = true;
    Frames(30);
    EXPECT_TRUE(ui->upgradesPanel.currentAnimator->GetBool("IsShow")) << "shown with tap-to-start";
    EXPECT_EQ(log.Count("Show Tutorial Panel"), 0) << "no call at the first look";

    Click(*ui->tapToStartPanel.tapToPlayButton);
    Frames(2);
    EXPECT_FALSE(ui->upgradesPanel.currentAnimator->GetBool("IsShow"));
    EXPECT_EQ(log.Count("Show Tutorial Panel"), 1);
    // The leader stays hidden through these frames, so a call made for the hidden state, and not
    // for the change to it, would raise the count.
    Frames(10);
    EXPECT_EQ(log.Count("Show Tutorial Panel"), 1) << "once per hide";

    ui->ShowTapToStartPanel();
    Frames(2);
    EXPECT_TRUE(ui->upgradesPanel.currentAnimator->GetBool("IsShow"));
}

}  // namespace
