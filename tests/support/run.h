// Runs a built program as a user would, bounded: a wall-clock limit after
// which it is killed, and optional limits on address space and file size.
#pragma once

#include <sys/resource.h>
#include <string>
#include <vector>

// AddressSanitizer reserves terabytes of shadow address space, so an
// address-space limit would stop the child before main.
#if defined(__SANITIZE_ADDRESS__)
#define MENUTRAVE_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MENUTRAVE_UNDER_ASAN 1
#endif
#endif
#ifndef MENUTRAVE_UNDER_ASAN
#define MENUTRAVE_UNDER_ASAN 0
#endif

namespace menutrave::testing {

struct RunSettings {
    // The child's whole environment.
    std::vector<std::string> environment{"LC_ALL=C"};
    std::string cwd;         // empty: the test's own
    std::string stdoutPath;  // empty: captured into Outcome::out
    double wallSeconds = 20;
    bool limitAddressSpace = true;  // to 1 GiB; never under AddressSanitizer
    rlim_t fileSize = RLIM_INFINITY;
    bool unprivileged = false;  // run as nobody (65534) when root
    // Standard descriptors (0, 1, 2) the child starts without, as after the
    // shell's 2>&-; a closed one's stream is not captured.
    std::vector<int> closed;
};

struct Outcome {
    bool timedOut = false;
    int exitCode = -1;  // -1 when ended by a signal or not started
    int signal = 0;
    std::string out, err;
    double seconds = 0;
};

// The child's exit status when it could not give up root.
constexpr int dropFailed = 125;

// `command` is the program with any words that start it (an emulator);
// `scratch` is a folder for the captured streams.
Outcome runProgram(const std::vector<std::string>& command, const std::vector<std::string>& args,
                   const std::string& scratch, const RunSettings& settings = {});

// The batch command built beside the tests, through the emulator in a cross
// build (whose address space is not the command's: it is left unlimited).
Outcome runCalc(const std::vector<std::string>& args, const std::string& scratch,
                const RunSettings& settings = {});

}  // namespace menutrave::testing
