#pragma once
// Runs the real program as a subprocess: exit code, standard output by line, standard error,
// and the run's log file (log.txt in the --save-dir folder, which holds every line; the
// terminal shows only warnings and errors).
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace testing_support {

struct ProgramRun {
    int code = -1;  // exit code; 128 + n after signal n
    std::vector<std::string> out;
    std::string err;
    std::string log;  // empty without --save-dir
};

// Single quotes around an argument we made ourselves (no quote can be in it: checked).
inline std::string ShellQuoted(const std::string& s) {
    if (s.find('\'') != std::string::npos) throw std::invalid_argument("unexpected quote in " + s);
    return "'" + s + "'";
}

// A prefix that runs the program with these NAME=value settings added to its environment.
inline std::string WithEnv(const std::vector<std::string>& env) {
    std::string cmd = "env";
    for (auto& e : env) cmd += " " + ShellQuoted(e);
    return cmd;
}

// `prefix` runs before the program in the same shell (for example "timeout -s TERM 2").
inline ProgramRun RunProgram(const std::vector<std::string>& args, const std::filesystem::path& errFile, const std::string& prefix = {}) {
    std::string cmd = prefix.empty() ? "" : prefix + " ";
    cmd += ShellQuoted(TAPSTORY_BINARY);
    for (auto& a : args) cmd += " " + ShellQuoted(a);
    cmd += " 2>" + ShellQuoted(errFile.string());
    ProgramRun r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::string text;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) text.append(buf, n);
    int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
    std::istringstream lines(text);
    for (std::string l; std::getline(lines, l);) r.out.push_back(l);
    std::ifstream e(errFile);
    r.err.assign(std::istreambuf_iterator<char>(e), std::istreambuf_iterator<char>());
    for (size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == "--save-dir") {
            std::ifstream l(std::filesystem::path(args[i + 1]) / "log.txt");
            r.log.assign(std::istreambuf_iterator<char>(l), std::istreambuf_iterator<char>());
        }
    return r;
}

}  // namespace testing_support
