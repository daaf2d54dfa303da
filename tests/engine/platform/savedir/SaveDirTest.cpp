/*
 * Checks which folder SaveDir chooses and what Get does with it. An explicitly set folder wins,
 * then an absolute XDG_DATA_HOME, then HOME; with none of them the path is empty and Get fails.
 * Get also creates the folder and logs a failure. Both SaveDir's state and the environment belong
 * to the whole process, so the fixture resets the first around each test and EnvVar restores the
 * second.
 */
#include "engine/platform/savedir/SaveDir.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>

#include "engine/core/Log.h"
#include "engine/platform/ScratchDir.h"

namespace engine {
namespace {

// Sets or clears an environment variable for the test's lifetime.
class EnvVar {
public:
    EnvVar(const char* name, const char* value) : name_(name) {
        // Copied at once, because the pointer from getenv may not survive the setenv below. A
        // variable that was unset leaves old_ empty, which the destructor tells apart from one set
        // to an empty text.
        if (const char* old = getenv(name)) old_ = old;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~EnvVar() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name has to outlive the object, as a string literal does.
    const char* name_;
    std::optional<std::string> old_;
};

class SaveDirTest : public ::testing::Test {
protected:
    void SetUp() override { SaveDir::Reset(); }
    void TearDown() override { SaveDir::Reset(); }
    test::ScratchDir tmp_;
};

struct ResolveCase {
    const char* name;
    const char* explicitDir;  // relative to the scratch dir; null = not set
    const char* xdg;          // "<tmp>" is replaced by the scratch dir; null = unset
    const char* home;
    const char* expected;  // "" = none can be resolved
};

// GoogleTest finds this through the namespace of ResolveCase and prints the case's name instead of
// its raw bytes.
void PrintTo(const ResolveCase& c, std::ostream* os) { *os << c.name; }

class SaveDirResolveTest : public SaveDirTest, public ::testing::WithParamInterface<ResolveCase> {};

TEST_P(SaveDirResolveTest, PicksTheFirstThatIsSet) {
    const ResolveCase& c = GetParam();
    // A null stays "not set", while an empty text stays a set but empty value; the cases need
    // both. The marker is 5 characters long, so "<tmp>/xdg" becomes the scratch path followed by
    // "/xdg".
    auto expand = [&](const char* s) -> std::optional<std::string> {
        if (!s) return std::nullopt;
        std::string v = s;
        if (v.starts_with("<tmp>")) v = tmp_.path().string() + v.substr(5);
        return v;
    };
    auto xdg = expand(c.xdg), home = expand(c.home), explicitDir = expand(c.explicitDir);
    EnvVar x("XDG_DATA_HOME", xdg ? xdg->c_str() : nullptr);
    EnvVar h("HOME", home ? home->c_str() : nullptr);
    if (explicitDir) SaveDir::Set(*explicitDir);
    // No case has a null expected value, so the optional can be dereferenced.
    EXPECT_EQ(SaveDir::Resolve(), std::filesystem::path(*expand(c.expected)));
}

// The case names become part of the test names, so they must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Cases, SaveDirResolveTest,
                         ::testing::Values(ResolveCase{"ExplicitWins", "<tmp>/mine", "<tmp>/xdg", "<tmp>/home", "<tmp>/mine"},
                                           ResolveCase{"Xdg", nullptr, "<tmp>/xdg", "<tmp>/home", "<tmp>/xdg/tapstory"},
                                           ResolveCase{"RelativeXdgIgnored", nullptr, "relative/xdg", "<tmp>/home",
                                                       "<tmp>/home/.local/share/tapstory"},
                                           ResolveCase{"EmptyXdgIgnored", nullptr, "", "<tmp>/home", "<tmp>/home/.local/share/tapstory"},
                                           ResolveCase{"Home", nullptr, nullptr, "<tmp>/home", "<tmp>/home/.local/share/tapstory"},
                                           ResolveCase{"Nothing", nullptr, nullptr, nullptr, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveDirTest, GetCreatesTheDirectory) {
    EnvVar x("XDG_DATA_HOME", tmp_.path().c_str());
    SaveDirResult r = SaveDir::Get();
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.path, tmp_.path() / "tapstory");
    EXPECT_TRUE(std::filesystem::is_directory(r.path));
}

TEST_F(SaveDirTest, FailureIsReturnedAndLoggedOnce) {
    LogCapture log;
    // No folder can be created below a plain file, not even by root.
    const auto dir = tmp_.PlainFile() / "sub";
    SaveDir::Set(dir);
    SaveDirResult first = SaveDir::Get();
    SaveDirResult second = SaveDir::Get();
    EXPECT_FALSE(first.ok());
    EXPECT_FALSE(second.ok());
    EXPECT_EQ(first.path, dir);
    // Two failing calls, one line in the log.
    EXPECT_EQ(log.Lines().size(), 1u) << log.Dump();
    EXPECT_TRUE(log.Contains(LogLevel::Error, dir.string())) << log.Dump();

    // Another directory is tried afresh.
    SaveDir::Set(tmp_ / "good");
    EXPECT_TRUE(SaveDir::Get().ok());
}

TEST_F(SaveDirTest, NoHomeAtAllIsAnError) {
    EnvVar x("XDG_DATA_HOME", nullptr);
    EnvVar h("HOME", nullptr);
    LogCapture log;
    EXPECT_FALSE(SaveDir::Get().ok());
    EXPECT_EQ(log.Lines().size(), 1u);
}

}  // namespace
}  // namespace engine
