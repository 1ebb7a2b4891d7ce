/*
 * Starts a program in a forked child, waits for it by polling up to a wall-clock limit, and
 * gathers its exit status and captured streams into an Outcome. The argument and environment
 * arrays are built before the fork, so the child has only system calls to make before execve.
 * runCalc is the same path with the batch command filled in.
 */
#include "support/run.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>

#include "support/calc_command.h"
#include "support/child_binary.h"
#include "support/files.h"

namespace menutrave::testing {

namespace {

constexpr rlim_t addressSpaceLimit = rlim_t{1} << 30;

// The nanosecond difference may be negative and still adds up: from 1.9 s to 2.1 s is 1 - 0.8 =
// 0.2.
double secondsSince(const timespec& start) {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec - start.tv_sec) +
           static_cast<double>(now.tv_nsec - start.tv_nsec) * 1e-9;
}

}  // namespace

Outcome runProgram(const std::vector<std::string>& command, const std::vector<std::string>& args,
                   const std::string& scratch, const RunSettings& settings) {
    const std::string outPath = settings.stdoutPath.empty() ? scratch + "/stdout" : settings.stdoutPath;
    const std::string errPath = scratch + "/stderr";
    const bool dropping = settings.unprivileged && ::geteuid() == 0;
    std::vector<std::string> copies(command);
    // The last word is the program itself, so only it is replaced; command must therefore not be
    // empty.
    if (dropping) copies.back() = reachableBinary(copies.back());
    copies.insert(copies.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv points into these strings, so copies must not change from here until the fork.
    for (auto& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment(settings.environment);
    // A run that rewrites a file in place keeps the earlier bytes in the
    // user's cache: never the real user's, unless a test names one.
    const bool cacheNamed = std::any_of(environment.begin(), environment.end(), [](const std::string& e) {
        return e.rfind("XDG_CACHE_HOME=", 0) == 0 || e.rfind("HOME=", 0) == 0;
    });
    if (!cacheNamed && !dropping) environment.push_back("XDG_CACHE_HOME=" + scratch + "/cache");
    std::vector<char*> envp;
    for (auto& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);

    timespec start{};
    ::clock_gettime(CLOCK_MONOTONIC, &start);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) ::_exit(127);
        // A descriptor up to 2 may itself be the standard stream just set up, and closing it would
        // lose the stream.
        if (out > 2) ::close(out);
        if (err > 2) ::close(err);
        // After the dup2 calls, which would otherwise open the same descriptors again.
        for (const int fd : settings.closed) ::close(fd);
        if (!settings.cwd.empty() && ::chdir(settings.cwd.c_str()) != 0) ::_exit(127);
        if (settings.limitAddressSpace && !MENUTRAVE_UNDER_ASAN) {
            const rlimit as{addressSpaceLimit, addressSpaceLimit};
            if (::setrlimit(RLIMIT_AS, &as) != 0) ::_exit(127);
        }
        if (settings.fileSize != RLIM_INFINITY) {
            // A full disk: the write fails with EFBIG instead of a signal.
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit fsize{settings.fileSize, settings.fileSize};
            if (::setrlimit(RLIMIT_FSIZE, &fsize) != 0) ::_exit(127);
        }
        if (dropping) {
            // The groups go first: once the user is no longer root, the process may not change
            // them.
            if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(dropFailed);
        }
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    Outcome o;
    EXPECT_GT(pid, 0);
    if (pid <= 0) return o;
    int status = 0;
    for (;;) {
        // Without blocking, so that the time limit is looked at between pauses of 2 ms.
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (done < 0) {
            ADD_FAILURE() << "waitpid failed";
            return o;
        }
        if (secondsSince(start) > settings.wallSeconds) {
            o.timedOut = true;
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            // The killed child has been reaped, so the Outcome normally carries both timedOut and
            // the signal.
            break;
        }
        const timespec pause{0, 2'000'000};
        ::nanosleep(&pause, nullptr);
    }
    o.seconds = secondsSince(start);
    if (WIFEXITED(status)) o.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) o.signal = WTERMSIG(status);
    if (settings.stdoutPath.empty()) o.out = readFile(outPath);
    o.err = readFile(errPath);
    return o;
}

Outcome runCalc(const std::vector<std::string>& args, const std::string& scratch,
                const RunSettings& settings) {
    RunSettings own = settings;
    // Works on a copy of the settings, so the caller's own stay as they were.
    if (calcEmulated()) own.limitAddressSpace = false;
    return runProgram(calcCommand(), args, scratch, own);
}

}  // namespace menutrave::testing
