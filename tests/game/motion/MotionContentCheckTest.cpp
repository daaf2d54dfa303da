/*
 * Runs the content check on a detached tree that mixes faulty and valid scripts, and compares the
 * complete list of messages.
 */
#include "game/motion/MotionContentCheck.h"

#include <gtest/gtest.h>

#include "game/motion/RepeatMoveScript.h"
#include "game/motion/WayLink.h"
#include "game/motion/WayPoint.h"
#include "support/TestEngine.h"

namespace {

class MotionContentCheckTest : public testing_support::EngineTest {};

TEST_F(MotionContentCheckTest, EmptyWalksAndHalfLinksAreNamedByNode) {
    auto root = std::make_unique<engine::Node>("Square");
    engine::Node* point = root->CreateChild("P");
    WayPoint* wp = point->AddScript<WayPoint>();
    root->CreateChild("Lost")->AddScript<RepeatMoveScript>();
    auto* turner = root->CreateChild("Turner")->AddScript<RepeatMoveScript>();
    turner->isAlsoRotate = true;
    // One point gives no segment to face along, so a turning walk needs two. Fine has the same
    // single point but does not turn, and passes.
    turner->path = {point};
    auto* fine = root->CreateChild("Fine")->AddScript<RepeatMoveScript>();
    fine->path = {point};
    root->CreateChild("Half")->AddScript<WayLink>()->p1 = wp;
    auto* whole = root->CreateChild("Whole")->AddScript<WayLink>();
    // Both ends may be the same way point; only a missing end is reported.
    whole->p1 = wp;
    whole->p2 = wp;

    // Comparing whole vectors also fixes the order of the messages and proves that Fine and Whole
    // add none.
    EXPECT_EQ(
        MotionContentCheck::CheckRoots({root.get()}, "scenes/x.json"),
        (std::vector<std::string>{"scenes/x.json: Square/Lost: RepeatMoveScript: the path has no points",
                                  "scenes/x.json: Square/Turner: RepeatMoveScript: a walk that also turns needs two points on its path",
                                  "scenes/x.json: Square/Half: WayLink: a link to a missing way point (set p1 and p2)"}));
}

}  // namespace
