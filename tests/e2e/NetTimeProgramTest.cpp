// The program asks the network time of the address given by --net-time-url: a local server
// here. The answer is held within a frame of its arrival; a bad address is a bad argument.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "support/HttpTestServer.h"
#include "support/TestEngine.h"

namespace {

struct ProgramResult {
    int code = -1;
    std::string err;
};

ProgramResult Program(const std::string& args, const std::filesystem::path& dir) {
    const std::string errFile = (dir / "stderr.txt").string();
    const std::string cmd = std::string("'") + TAPSTORY_BINARY + "' " + args + " >/dev/null 2>'" + errFile + "'";
    ProgramResult r;
    int status = std::system(cmd.c_str());
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream e(errFile);
    r.err.assign(std::istreambuf_iterator<char>(e), std::istreambuf_iterator<char>());
    return r;
}

TEST(NetTimeProgram, HeadlessRunHoldsTheLocalServersTime) {
    auto dir = testing_support::MakeTempDir("nettime");
    testing_support::HttpTestServer server;
    std::atomic<int> asked{0};
    server->Get("/", [&](const httplib::Request&, httplib::Response& res) {
        ++asked;
        res.set_header("Date", "Mon, 01 Jan 2024 12:00:00 GMT");
    });
    server.Start();
    // Headless frames run as fast as they can: 600 of them leave the local answer ample time.
    ProgramResult r = Program("--headless --seconds 10 --debug TimeManager --net-time-url '" + server.Url() + "' --save-dir '" +
                                  dir.string() + "' --content '" + testing_support::SourcePath("content") + "'",
                              dir);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(asked.load(), 1) << "one GET, nothing else";
    std::ifstream logFile(dir / "log.txt");
    const std::string log((std::istreambuf_iterator<char>(logFile)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find("Global UTC time: 1/1/2024 12:00:00 PM +00:00"), std::string::npos) << log;
    std::filesystem::remove_all(dir);
}

TEST(NetTimeProgram, AddressThatIsNotHttpIsABadArgument) {
    auto dir = testing_support::MakeTempDir("nettime-bad");
    for (const char* url : {"ftp://example.org/", "example.org", "file:///etc/hosts", ""}) {
        ProgramResult r = Program(std::string("--headless --frames 1 --net-time-url '") + url + "'", dir);
        EXPECT_EQ(r.code, 2) << url;
        EXPECT_NE(r.err.find("--net-time-url expects an http or https URL"), std::string::npos) << r.err;
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
