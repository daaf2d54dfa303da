// A run whose saves fail until its end (a full disk) must not end as a success.
#include <gtest/gtest.h>

#include "engine/app/App.h"
#include "engine/platform/savedir/SaveDir.h"
#include "engine/platform/store/SettingsStore.h"
#include "support/TestEngine.h"

namespace {

// Runs the app headless in-process twice over one save folder, first with commits working and then
// with commits failing, so exit code 0 in the first pass shows that the 1 in the second comes from
// the failed save. A start hook sets the failure switch and writes a setting, which leaves each
// run something to save.
TEST(RunAppSaveFailure, HeadlessRunEndingWithUnsavedProgressExitsOneWithTheReason) {
    std::filesystem::path save = testing_support::MakeTempDir("runapp-unsaved");
    auto& started = engine::AppHooks::Get().onStarted;
    for (bool failing : {false, true}) {
        started.push_back([failing](engine::Engine&, const engine::CommandLine&) {
            engine::SettingsStore::Current().SetFailCommits(failing);
            engine::SettingsStore::Current().SetInt("probe", 1);
        });
        testing::internal::CaptureStderr();
        int code = engine::RunApp(
            {"--headless", "--frames", "5", "--content", testing_support::SourcePath("content"), "--save-dir", save.string()});
        std::string err = testing::internal::GetCapturedStderr();
        // Take this pass's hook off again, or the second run would call the first pass's hook as
        // well.
        started.pop_back();
        if (failing) {
            EXPECT_EQ(code, 1) << err;
            EXPECT_NE(err.find("tapstory: progress since the last save could not be saved to"), std::string::npos) << err;
        } else {
            EXPECT_EQ(code, 0) << err;
        }
        engine::SettingsStore::ResetCurrent();
    }
    engine::SaveDir::Reset();
    std::error_code ec;
    std::filesystem::remove_all(save, ec);
}

}  // namespace
