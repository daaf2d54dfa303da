// Every input that ever made a fuzz target crash is kept under tests/fuzz/crashes/<target>/
// and replayed here through the same entry point, so a fixed crash stays fixed. Any crash,
// sanitizer report or uncaught exception fails the test binary.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz/ContentLoaderInput.h"
#include "fuzz/GltfInput.h"
#include "fuzz/HttpDateInput.h"
#include "fuzz/StoredValueInput.h"
#include "support/TestEngine.h"

namespace {

namespace fs = std::filesystem;

// The error_code form does not throw when the folder is missing; it gives an empty range, so a
// target without stored crashes passes. Directory order is unspecified, so the paths are sorted to
// replay in the same order each time.
std::vector<fs::path> Inputs(const std::string& target) {
    std::vector<fs::path> out;
    fs::path dir = testing_support::SourcePath("tests/fuzz/crashes/" + target);
    std::error_code ec;
    for (auto& e : fs::directory_iterator(dir, ec))
        if (e.is_regular_file() && e.path().filename() != ".keep") out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

// Binary mode keeps the bytes exactly as stored, with no newline translation. A file that cannot
// be opened yields an empty vector.
std::vector<uint8_t> Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class FuzzCrashReplay : public testing_support::EngineTest {
protected:
    std::string ContentRoot() const override { return testing_support::SourcePath("content"); }
};

TEST_F(FuzzCrashReplay, ContentLoader) {
    for (const fs::path& p : Inputs("fuzz_content_loader")) {
        // Names the input file in any failure reported inside this loop.
        SCOPED_TRACE(p.filename().string());
        std::vector<uint8_t> b = Bytes(p);
        // An exception that escapes here ends the test, so the inputs after it are not replayed.
        fuzz::RunContentLoaderInput(b.data(), b.size());
    }
}

// The content target reaches the loader of every kind of content file the game reads.
TEST_F(FuzzCrashReplay, ContentLoaderTakesEveryKindOfContentFile) {
    for (const char* file : {"project.json", "levels/level1.json", "clips/levels/celebrate.json",
                             "controllers/levels/celebrate.json", "materials/levels/baby_blanket.json"}) {
        SCOPED_TRACE(file);
        std::vector<uint8_t> b = Bytes(testing_support::SourcePath(std::string("content/") + file));
        ASSERT_FALSE(b.empty());
        EXPECT_EQ(fuzz::RunContentLoaderInput(b.data(), b.size()), fuzz::ContentInputResult::Loaded);
    }
}

TEST_F(FuzzCrashReplay, GltfLoader) {
    for (const fs::path& p : Inputs("fuzz_gltf_loader")) {
        SCOPED_TRACE(p.filename().string());
        std::vector<uint8_t> b = Bytes(p);
        fuzz::RunGltfInput(b.data(), b.size());
    }
}

TEST_F(FuzzCrashReplay, StoredValues) {
    for (const fs::path& p : Inputs("fuzz_stored_values")) {
        SCOPED_TRACE(p.filename().string());
        std::vector<uint8_t> b = Bytes(p);
        // An exception is recorded as a failure for this file and the loop goes on to the next
        // one.
        EXPECT_NO_THROW(fuzz::RunStoredValueInput(b.data(), b.size()));
    }
}

TEST_F(FuzzCrashReplay, HttpDate) {
    for (const fs::path& p : Inputs("fuzz_http_date")) {
        SCOPED_TRACE(p.filename().string());
        std::vector<uint8_t> b = Bytes(p);
        EXPECT_NO_THROW(fuzz::RunHttpDateInput(b.data(), b.size()));
    }
}

}  // namespace
