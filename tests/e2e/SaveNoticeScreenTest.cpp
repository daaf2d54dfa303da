// The shipped game's first screen while saving fails: the notice line is drawn at the top, over
// the panels. The picture is kept in TAPSTORY_SCREENS_DIR when that is set.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/app/Headless.h"
#include "engine/content/SceneLoader.h"
#include "engine/render/GlDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screenshot.h"
#include "engine/platform/store/SettingsStore.h"
#include "support/ShippedScreenTest.h"

namespace {

// Every frame is drawn: the notice is read from the last frame the game drew.
class SaveNoticeScreenTest : public testing_support::ShippedScreenTest {
protected:
    SaveNoticeScreenTest() : ShippedScreenTest(true) {}
    // Reddish text pixels in the top band of the last frame.
    int RedInTopBand() {
        std::vector<uint8_t> px;
        if (!engine::GlDevice::ReadPixels(nullptr, 0, 0, W, H, px)) return -1;
        int n = 0;
        for (int y = H - 60; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const uint8_t* p = &px[(static_cast<size_t>(y) * W + x) * 4];
                n += p[0] > 180 && p[1] < 110 && p[2] < 110;
            }
        return n;
    }
};

TEST_F(SaveNoticeScreenTest, NoticeIsDrawnAtTheTopWhileSavingFails) {
    engine::SceneLoader::InstallProject();
    eng->LoadScene(0);
    Frames(5);
    const int before = RedInTopBand();

    engine::SettingsStore::Current().SetFailCommits(true);
    engine::SettingsStore::Current().SetInt("currentLevel", 1);
    Frames(3);
    const int during = RedInTopBand();
    Keep("save-notice");
    EXPECT_GT(during, before + 200) << "before " << before << ", during " << during;

    engine::SettingsStore::Current().SetFailCommits(false);
    Frames(3);
    EXPECT_LT(RedInTopBand(), before + 50);
}

}  // namespace
