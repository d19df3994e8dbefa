#pragma once

// Runs the built `outpost` executable for command-line tests.

#include <sys/wait.h>
#include <array>
#include <cstdio>
#include <string>

namespace outpost::testing {

struct RunResult {
    int exitCode = -1;
    std::string out;  // standard output and standard error together
};

// Runs `binary` with `args` appended as given (quote them yourself).
inline RunResult RunBinary(const std::string& binary, const std::string& args) {
    std::string cmd = "'" + binary + "' " + args + " 2>&1";
    RunResult r;
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return r;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0)
        r.out.append(buf.data(), n);
    int status = pclose(pipe);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// `args` is appended to the executable's path as given (quote it yourself).
inline RunResult RunOutpost(const std::string& args) {
    return RunBinary(OUTPOST_BINARY, args);
}

}  // namespace outpost::testing
