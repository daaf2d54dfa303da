#pragma once
// The real program as a child process the test can watch and kill: started with fork and exec,
// standard output and error to files.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

class ProgramProcess {
public:
    ProgramProcess(const std::vector<std::string>& args, const std::filesystem::path& out, const std::filesystem::path& err) {
        std::vector<std::string> all{TAPSTORY_BINARY};
        all.insert(all.end(), args.begin(), args.end());
        // Everything is made before the fork: the child of a threaded process may not allocate.
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        const std::string outPath = out.string(), errPath = err.string();
        pid_ = ::fork();
        if (pid_ == 0) {
            int o = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int e = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(o, 1);
            ::dup2(e, 2);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
    }
    ~ProgramProcess() {
        if (pid_ > 0 && code_ < 0) {
            ::kill(pid_, SIGKILL);
            Wait();
        }
    }
    // The exit code; 128 + n after signal n.
    int Wait() {
        if (code_ >= 0 || pid_ <= 0) return code_;
        int status = 0;
        ::waitpid(pid_, &status, 0);
        code_ = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
        return code_;
    }
    bool Running() {
        if (code_ >= 0) return false;
        int status = 0;
        pid_t r = ::waitpid(pid_, &status, WNOHANG);
        if (r == 0) return true;
        code_ = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
        return false;
    }
    void Kill() {
        if (code_ < 0) ::kill(pid_, SIGKILL);
        Wait();
    }
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int code_ = -1;
};

}  // namespace testing_support
