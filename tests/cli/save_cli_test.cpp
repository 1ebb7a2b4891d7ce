// menutrave-calc saving its files where a user's export meets trouble:
// interrupted, two files at once, standard output, pipes, shared folders,
// other users' links, two writers at once. Every run is watched and fails
// the test if it hangs.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "calc/display.h"
#include "calc/error.h"
#include "command/memory_window.h"
#include "command/value_table.h"
#include "diagram/png.h"
#include "support/calc_command.h"
#include "support/child_binary.h"
#include "support/default_inputs.h"
#include "support/run.h"
#include "support/scratch.h"

namespace menutrave {
namespace {

using testing::documentBytes;
using testing::namesIn;
using testing::readFile;
using testing::Scratch;
using testing::statOf;
using testing::whyNoTmpfs;
using testing::writeFile;

constexpr uid_t owner = 61001, member = 61002;
constexpr gid_t team = 61000;
constexpr int watchdogSeconds = 60;

// Sanitizers slow the calculation far more than the writing.
#if defined(__SANITIZE_ADDRESS__)
constexpr const char* longSpan = "5000";
#else
constexpr const char* longSpan = "100000";
#endif
const char* const setpriv = "/usr/bin/setpriv";

struct Ended {
    bool timedOut = false;
    int exitCode = -1;  // -1 when ended by a signal
    int signal = 0;
    std::string out, err;
};

struct Launch {
    std::vector<std::string> args;
    bool asMember = false;  // as uid member in group team (setpriv)
    bool asOwner = false;   // as uid owner in group team (setpriv)
    int stdoutFd = -1;      // else captured
    bool appendStdout = false;
    int fd3 = -1;                     // given to the command as its descriptor 3
    rlim_t fileSize = RLIM_INFINITY;  // its file-size limit, SIGXFSZ left to its default
};

std::vector<std::string> exportArgs(const std::string& dxf, const std::string& L = "4,6") {
    return {"--sep", ",", "--dxf", dxf, L, "70,75", "37,31", "129,19"};
}

MemoryWindow calculated(const std::string& L) {
    MemoryWindow window;
    calculate(testing::spanTexts(L, "70,75", "37,31", "129,19"), ',', window);
    return window;
}

std::string resultsOf(const MemoryWindow& w) {
    const ShownLabels& l = w.labels;
    return "intervalli usati: " + l.ntxt + "\nprimo nullo: " + l.pntxt + "\nultimo nullo: " + l.untxt +
           "\nMomento in campata: " + l.Mcamptxt + "\nPosizione da inizio trave: " + l.xmaxtxt + "\n";
}

std::string shown(const std::string& s) { return s.size() > 300 ? s.substr(0, 300) + "..." : s; }

class CliSave : public ::testing::Test {
protected:
    // The captured streams live here, apart from the folders under test.
    Scratch streams_;
    int runs_ = 0;

    pid_t start(const Launch& launch, std::string& tag) {
        tag = streams_ / std::to_string(runs_++);
        const bool other = launch.asMember || launch.asOwner;
        std::vector<std::string> argv;
        if (other) {
            const uid_t uid = launch.asMember ? member : owner;
            argv = {setpriv, "--reuid=" + std::to_string(uid), "--regid=" + std::to_string(uid),
                    "--groups=" + std::to_string(team), "--"};
        }
        std::vector<std::string> command = testing::calcCommand();
        if (other) command.back() = testing::reachableBinary(MENUTRAVE_CALC_BINARY);
        argv.insert(argv.end(), command.begin(), command.end());
        argv.insert(argv.end(), launch.args.begin(), launch.args.end());
        std::vector<char*> pointers;
        for (std::string& a : argv) pointers.push_back(a.data());
        pointers.push_back(nullptr);
        std::string locale = "LC_ALL=C";
        // A cache of the user's own, where a file rewritten in place keeps its
        // earlier bytes when its folder takes no copy.
        std::string cache = "XDG_CACHE_HOME=" + cacheOf(launch);
        char* envp[] = {locale.data(), cache.data(), nullptr};
        const std::string outPath = tag + ".out", errPath = tag + ".err";

        const pid_t pid = ::fork();
        if (pid == 0) {
            ::setpgid(0, 0);  // its own group: a terminal's signals stay with the test
            const int in = ::open("/dev/null", O_RDONLY);
            const int out = launch.stdoutFd >= 0
                                ? launch.stdoutFd
                                : ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (in < 0 || out < 0 || err < 0) ::_exit(126);
            if (launch.fd3 >= 0 && ::dup2(launch.fd3, 3) != 3) ::_exit(126);
            if (::dup2(in, 0) != 0 || ::dup2(out, 1) != 1 || ::dup2(err, 2) != 2) ::_exit(126);
            for (int fd = 4; fd < 256; ++fd) ::close(fd);
            if (launch.fd3 < 0) ::close(3);
            // The default actions, whatever the test runner set.
            for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ}) ::signal(s, SIG_DFL);
            const rlimit fileSize{launch.fileSize, launch.fileSize};
            if (::setrlimit(RLIMIT_FSIZE, &fileSize) != 0) ::_exit(126);
            ::execve(pointers[0], pointers.data(), envp);
            ::_exit(127);
        }
        EXPECT_GT(pid, 0);
        return pid;
    }

    // The cache folder of the user the launch runs as, made on first use.
    std::string cacheOf(const Launch& launch) const {
        const uid_t uid = launch.asMember ? member : launch.asOwner ? owner : ::geteuid();
        const std::string folder = streams_ / ("cache-" + std::to_string(uid));
        if (::mkdir(folder.c_str(), 0700) == 0 && uid != ::geteuid()) {
            EXPECT_EQ(::chown(folder.c_str(), uid, team), 0);
        }
        return folder;
    }

    Ended finish(pid_t pid, const std::string& tag) {
        Ended e;
        int status = 0;
        timespec begun{};
        ::clock_gettime(CLOCK_MONOTONIC, &begun);
        for (;;) {
            const pid_t done = ::waitpid(pid, &status, WNOHANG);
            if (done == pid) break;
            timespec now{};
            ::clock_gettime(CLOCK_MONOTONIC, &now);
            if (done < 0 || now.tv_sec - begun.tv_sec > watchdogSeconds) {
                e.timedOut = true;
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                break;
            }
            const timespec pause{0, 1'000'000};
            ::nanosleep(&pause, nullptr);
        }
        if (WIFEXITED(status)) e.exitCode = WEXITSTATUS(status);
        if (WIFSIGNALED(status)) e.signal = WTERMSIG(status);
        e.out = readFile(tag + ".out");
        e.err = readFile(tag + ".err");
        return e;
    }

    Ended run(const Launch& launch) {
        std::string tag;
        const pid_t pid = start(launch, tag);
        return finish(pid, tag);
    }

    // Empty where the command can run as other users. A test skips itself
    // with the reason: GTEST_SKIP in a helper would end only the helper.
    static std::string whyNoOtherUsers() {
        if (::geteuid() != 0) return "only root can run the command as other users";
        if (::access(setpriv, X_OK) != 0) return std::string(setpriv) + " is missing";
        return "";
    }
};

void expectSuccess(const Ended& e) {
    EXPECT_FALSE(e.timedOut) << "still running after " << watchdogSeconds << " s";
    EXPECT_EQ(e.signal, 0);
    EXPECT_EQ(e.exitCode, 0) << shown(e.err);
    EXPECT_EQ(e.err, "");
}

void expectFailure(const Ended& e, const std::string& message) {
    EXPECT_FALSE(e.timedOut) << "still running after " << watchdogSeconds << " s";
    EXPECT_EQ(e.signal, 0);
    EXPECT_EQ(e.exitCode, 1);
    EXPECT_EQ(e.err, message + "\n");
    EXPECT_EQ(e.out, "");
}

// ---- an export ended by a signal ----

struct Interruption {
    const char* name;
    int signal;
    bool withPng;
};
void PrintTo(const Interruption& c, std::ostream* os) { *os << c.name; }

class InterruptedExport : public CliSave, public ::testing::WithParamInterface<Interruption> {};

// The span writes far more than the tmpfs holds: the signal comes while it
// writes, once the tmpfs shows the new bytes coming.
TEST_P(InterruptedExport, LeavesTheEarlierFilesAndNothingElse) {
    if (!whyNoTmpfs().empty()) GTEST_SKIP() << whyNoTmpfs();
    const Interruption& c = GetParam();
    const Scratch dir(std::size_t{1} << 30, 100);
    ASSERT_TRUE(dir.mounted());
    const std::string dxf = dir / "grafico.dxf", png = dir / "grafico.png";
    writeFile(dxf, documentBytes('d', 5000));
    writeFile(png, documentBytes('p', 3000));
    const std::uint64_t used = dir.usedBytes();
    std::vector<std::string> args{"--sep", ",", "--dxf", dxf};
    if (c.withPng) args.insert(args.end(), {"--png", png});
    args.insert(args.end(), {longSpan, "70,75", "37,31", "129,19"});

    std::string tag;
    const pid_t pid = start(Launch{args}, tag);
    bool writing = false;
    for (int k = 0; k < 10 * watchdogSeconds * 1000 && !writing; ++k) {
        if (::waitpid(pid, nullptr, WNOHANG) != 0) break;  // ended by itself
        writing = dir.usedBytes() > used + (std::uint64_t{1} << 20);
        if (!writing) {
            const timespec pause{0, 1'000'000};
            ::nanosleep(&pause, nullptr);
        }
    }
    ASSERT_TRUE(writing) << "the export never started writing, or ended before the signal";
    ::kill(pid, c.signal);
    const Ended e = finish(pid, tag);
    EXPECT_EQ(e.signal, c.signal) << "exit " << e.exitCode << ": " << shown(e.err);
    EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"grafico.dxf", "grafico.png"}));
    EXPECT_TRUE(readFile(dxf) == documentBytes('d', 5000));
    EXPECT_TRUE(readFile(png) == documentBytes('p', 3000));
    EXPECT_EQ(dir.usedBytes(), used) << "space still held by a file nobody sees";
}

INSTANTIATE_TEST_SUITE_P(
    Table, InterruptedExport,
    ::testing::Values(Interruption{"Int", SIGINT, false}, Interruption{"Term", SIGTERM, false},
                      Interruption{"Hup", SIGHUP, false}, Interruption{"Kill", SIGKILL, false},
                      Interruption{"IntWithPng", SIGINT, true}, Interruption{"KillWithPng", SIGKILL, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Waits until the child writing `path` has put more than 1 MiB of it down;
// false when it ended first or the watchdog's time ran out.
bool rewriteUnderWay(pid_t pid, const std::string& path) {
    for (int k = 0; k < 10 * watchdogSeconds * 1000; ++k) {
        if (::waitpid(pid, nullptr, WNOHANG) != 0) return false;  // ended by itself
        if (statOf(path).st_size > (off_t{1} << 20)) return true;
        const timespec pause{0, 1'000'000};
        ::nanosleep(&pause, nullptr);
    }
    return false;
}

// A file with two names is rewritten in place: a signal that comes once its
// first bytes are overwritten waits until the whole drawing is there; after
// SIGKILL the next start of the command puts the earlier bytes back.
class InterruptedRewriteInPlace : public CliSave, public ::testing::WithParamInterface<Interruption> {};

TEST_P(InterruptedRewriteInPlace, LeavesOneWholeDrawing) {
    const int signal = GetParam().signal;
    const Scratch dir;
    const std::string dxf = dir / "grafico.dxf", copy = dir / "copia.dxf";
    const std::string earlier = documentBytes('d', 5000);
    writeFile(dxf, earlier);
    ASSERT_EQ(::link(dxf.c_str(), copy.c_str()), 0);
    const char* const span = "2000";

    std::string tag;
    const pid_t pid = start(Launch{exportArgs(dxf, span)}, tag);
    ASSERT_TRUE(rewriteUnderWay(pid, dxf)) << "the rewrite never began, or ended before the signal";
    ::kill(pid, signal);
    const Ended e = finish(pid, tag);
    EXPECT_EQ(e.signal, signal) << "exit " << e.exitCode << ": " << shown(e.err);
    if (signal == SIGKILL) {
        EXPECT_FALSE(readFile(dxf) == earlier) << "killed before the rewrite began";
        expectSuccess(run(Launch{{"--version"}}));
        EXPECT_TRUE(readFile(dxf) == earlier) << "not restored by the next start";
    } else {
        EXPECT_TRUE(readFile(dxf) == calculated(span).doc.text()) << "not the whole new drawing";
    }
    EXPECT_TRUE(readFile(copy) == readFile(dxf));
    EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"copia.dxf", "grafico.dxf"}));
    EXPECT_EQ(namesIn(cacheOf(Launch{}) + "/menutrave"), std::set<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Table, InterruptedRewriteInPlace,
                         ::testing::Values(Interruption{"Int", SIGINT, false},
                                           Interruption{"Term", SIGTERM, false},
                                           Interruption{"Kill", SIGKILL, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// After SIGKILL the user repairs the file in place with another tool: the
// next start, even for --version, leaves the repair alone and says once,
// on standard error, where the copy of the earlier bytes is.
class RepairedAfterKill : public CliSave, public ::testing::WithParamInterface<bool> {};

TEST_P(RepairedAfterKill, KeepsTheRepairAndNamesTheCopyOnce) {
    const bool other = GetParam();
    if (other && !whyNoOtherUsers().empty()) GTEST_SKIP() << whyNoOtherUsers();
    const Launch as{{"--version"}, false, other};
    const Scratch dir;
    const std::string dxf = dir / "grafico.dxf", copy = dir / "copia.dxf";
    const std::string earlier = documentBytes('d', 5000);
    writeFile(dxf, earlier);
    ASSERT_EQ(::link(dxf.c_str(), copy.c_str()), 0);
    if (other) {
        ASSERT_EQ(::chown(dir.path().c_str(), owner, team), 0);
        ASSERT_EQ(::chown(dxf.c_str(), owner, team), 0);
    }

    Launch exporting = as;
    exporting.args = exportArgs(dxf, "2000");
    std::string tag;
    const pid_t pid = start(exporting, tag);
    ASSERT_TRUE(rewriteUnderWay(pid, dxf)) << "the rewrite never began, or ended before the signal";
    ::kill(pid, SIGKILL);
    EXPECT_EQ(finish(pid, tag).signal, SIGKILL);
    std::string kept;
    for (const std::string& name : namesIn(dir.path()))
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".bak") == 0) kept = dir / name;
    ASSERT_FALSE(kept.empty()) << "no copy of the earlier bytes";

    writeFile(dxf, "0\nEOF\n");
    const Ended first = run(as);
    EXPECT_EQ(first.exitCode, 0) << shown(first.err);
    EXPECT_EQ(first.out.rfind("menutrave-calc ", 0), 0u) << first.out;
    EXPECT_EQ(first.err, "menutrave-calc: " + shownMessage(messages::recoveryCopyKept(dxf, kept)) + "\n");
    EXPECT_EQ(readFile(dxf), "0\nEOF\n");
    EXPECT_EQ(readFile(copy), "0\nEOF\n");
    EXPECT_TRUE(readFile(kept) == earlier);
    expectSuccess(run(as));
    EXPECT_TRUE(readFile(kept) == earlier);
    EXPECT_EQ(namesIn(cacheOf(as) + "/menutrave"), std::set<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Table, RepairedAfterKill, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "OtherUser" : "ThisUser"); });

// A journal in the cache that cannot be read as one (sizes that wrap round
// past the largest number) never stops the command: it is set aside, said
// once, and every run goes on.
TEST_F(CliSave, AMalformedJournalIsSetAsideOnce) {
    const Scratch dir;
    const std::string victim = dir / "vittima.txt";
    writeFile(victim, "dati\n");
    const std::string cache = cacheOf(Launch{}) + "/menutrave";
    ASSERT_EQ(::mkdir(cache.c_str(), 0700), 0);
    const std::string stem = ".vittima.txt.menutrave-999999999-0a1b2c";
    const std::string missing = dir / "mancante.txt";
    const std::size_t rest = missing.size() + victim.size();
    writeFile(cache + "/" + stem + ".journal",
              "menutrave in-place journal 1\n1 1 " + std::to_string(rest + 5) + " " +
                  std::to_string(std::numeric_limits<std::uint64_t>::max() - 4) + "\n" + missing + victim,
              0600);

    const Ended first = run(Launch{{"--version"}});
    EXPECT_EQ(first.signal, 0);
    EXPECT_EQ(first.exitCode, 0) << shown(first.err);
    EXPECT_EQ(first.err, "menutrave-calc: " +
                             shownMessage(messages::badRecoveryJournal(cache + "/" + stem + ".journal",
                                                                       cache + "/" + stem + ".scartato")) +
                             "\n");
    expectSuccess(run(Launch{exportArgs(dir / "grafico.dxf")}));
    EXPECT_EQ(readFile(victim), "dati\n");
    EXPECT_EQ(namesIn(cache), std::set<std::string>{stem + ".scartato"});
}

// Under `ulimit -f` the command fails with the write error instead of being
// killed, and the file keeps its earlier bytes, replaced or rewritten in place.
TEST_F(CliSave, AFileSizeLimitFailsTheExportAndKeepsTheEarlierFile) {
    for (const bool hardLinked : {false, true}) {
        SCOPED_TRACE(hardLinked ? "rewritten in place" : "replaced");
        const Scratch dir;
        const std::string dxf = dir / "grafico.dxf";
        writeFile(dxf, documentBytes('d', 5000));
        if (hardLinked) {
            ASSERT_EQ(::link(dxf.c_str(), (dir / "copia.dxf").c_str()), 0);
        }
        const std::set<std::string> names = namesIn(dir.path());
        Launch launch{exportArgs(dxf)};
        launch.fileSize = 16384;  // under the drawing's 35815 bytes
        expectFailure(run(launch), "Stream write error.");
        EXPECT_TRUE(readFile(dxf) == documentBytes('d', 5000));
        EXPECT_EQ(namesIn(dir.path()), names);
    }
}

// ---- two files of one command ----

TEST_F(CliSave, NeitherFileIsReplacedWhenTheOtherCannotBeCreated) {
    const Scratch dir;
    writeFile(dir / "a.dxf", "earlier drawing");
    writeFile(dir / "a.png", "earlier picture");
    Ended e = run(Launch{{"--sep", ",", "--dxf", dir / "a.dxf", "--png", dir / "mancante/a.png", "4,6",
                          "70,75", "37,31", "129,19"}});
    expectFailure(e, "Impossibile creare il file \"" + (dir / "mancante/a.png") +
                         "\": la cartella o il file non esiste.");
    e = run(Launch{{"--sep", ",", "--dxf", dir / "mancante/a.dxf", "--png", dir / "a.png", "4,6", "70,75",
                    "37,31", "129,19"}});
    expectFailure(e, "Cannot create file \"" + (dir / "mancante/a.dxf") + "\". No such file or directory.");
    EXPECT_EQ(readFile(dir / "a.dxf"), "earlier drawing");
    EXPECT_EQ(readFile(dir / "a.png"), "earlier picture");
    EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"a.dxf", "a.png"}));
}

// The picture has no room on its disk: the drawing beside it stays too.
TEST_F(CliSave, NeitherFileIsReplacedWhenTheOtherDoesNotFit) {
    if (!whyNoTmpfs().empty()) GTEST_SKIP() << whyNoTmpfs();
    const Scratch dir;
    const Scratch full(std::size_t{1} << 20, 100);
    ASSERT_TRUE(full.mounted());
    for (const bool pictureFull : {true, false}) {
        SCOPED_TRACE(pictureFull ? "the picture's disk is full" : "the drawing's disk is full");
        const std::string dxf = (pictureFull ? dir : full) / "a.dxf";
        const std::string png = (pictureFull ? full : dir) / "a.png";
        writeFile(dxf, "earlier drawing");
        writeFile(png, "earlier picture");
        full.fillSpace("riempitivo");
        const Ended e =
            run(Launch{{"--sep", ",", "--dxf", dxf, "--png", png, "4,6", "70,75", "37,31", "129,19"}});
        // Each file speaks as its kind does: the drawing as it always has.
        expectFailure(e, pictureFull
                             ? "Impossibile scrivere il file \"" + png + "\": spazio esaurito sul disco."
                             : std::string("Stream write error."));
        EXPECT_EQ(readFile(dxf), "earlier drawing");
        EXPECT_EQ(readFile(png), "earlier picture");
        EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{pictureFull ? "a.dxf" : "a.png"});
        ::unlink((full / "riempitivo").c_str());
        ::unlink(dxf.c_str());
        ::unlink(png.c_str());
    }
}

TEST_F(CliSave, BothFilesAreWrittenWhenBothFit) {
    const Scratch dir;
    writeFile(dir / "a.dxf", "earlier drawing");
    const Ended e = run(Launch{
        {"--sep", ",", "--dxf", dir / "a.dxf", "--png", dir / "a.png", "4,6", "70,75", "37,31", "129,19"}});
    expectSuccess(e);
    MemoryWindow w = calculated("4,6");
    EXPECT_EQ(e.out, resultsOf(w));
    EXPECT_TRUE(readFile(dir / "a.dxf") == w.doc.text());
    EXPECT_TRUE(readFile(dir / "a.png") == encodePng(w.surface()));
}

// ---- started without standard streams ----

struct ClosedStreams {
    const char* name;
    std::vector<int> closed;
};
void PrintTo(const ClosedStreams& c, std::ostream* os) { *os << c.name; }

class WithoutStandardStreams : public CliSave, public ::testing::WithParamInterface<ClosedStreams> {};

// A file opened while a standard descriptor is closed takes its number; it
// must still be replaced whole, not taken for the command's own output and
// written over from its start.
TEST_P(WithoutStandardStreams, FilesAreReplacedWhole) {
    const ClosedStreams& c = GetParam();
    const Scratch dir;
    const std::string table = dir / "t.csv", drawing = dir / "d.dxf";
    const std::string longer = documentBytes('v', 200000);
    writeFile(table, longer);
    writeFile(drawing, longer);
    testing::RunSettings settings;
    settings.closed = c.closed;
    const testing::Outcome o = testing::runCalc(
        {"--sep", ",", "--tabella", table, "--dxf", drawing, "4,6", "70,75", "37,31", "129,19"},
        streams_.path(), settings);
    EXPECT_FALSE(o.timedOut);
    EXPECT_EQ(o.exitCode, 0) << o.err;

    const MemoryWindow w = calculated("4,6");
    const BeamInputs in{4.6, 70.75, 37.31, 129.19};
    std::string expectedTable;
    ASSERT_TRUE(valueTableFile(table, in, defaultTableStep, ',', w.labels)
                    .content([&](const char* data, std::size_t n) {
                        expectedTable.append(data, n);
                        return true;
                    }));
    EXPECT_TRUE(readFile(table) == expectedTable) << shown(readFile(table));
    EXPECT_TRUE(readFile(drawing) == w.doc.text()) << shown(readFile(drawing));
    const bool outputOpen = std::find(c.closed.begin(), c.closed.end(), 1) == c.closed.end();
    if (outputOpen) {
        EXPECT_EQ(o.out, resultsOf(w));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, WithoutStandardStreams,
                         ::testing::Values(ClosedStreams{"Error", {2}}, ClosedStreams{"Output", {1}},
                                           ClosedStreams{"Input", {0}},
                                           ClosedStreams{"OutputAndError", {1, 2}},
                                           ClosedStreams{"All", {0, 1, 2}}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- standard output and pipes ----

struct OutputCase {
    const char* name;
    const char* target;  // the --dxf name
    bool file;           // standard output goes to a file, else to a pipe
    bool append;         // opened for appending, after an earlier line
};
void PrintTo(const OutputCase& c, std::ostream* os) { *os << c.name; }

class DrawingOnStandardOutput : public CliSave, public ::testing::WithParamInterface<OutputCase> {};

// The drawing comes first, whole, then the five results: nothing is lost
// and nothing is written over, wherever standard output goes.
TEST_P(DrawingOnStandardOutput, IsFollowedByTheResults) {
    const OutputCase& c = GetParam();
    MemoryWindow w = calculated("4,6");
    const std::string earlier = c.append ? "riga precedente\n" : "";
    const Scratch dir;
    std::string received;
    Ended e;
    if (c.file) {
        writeFile(dir / "o.txt", earlier);
        const int out =
            ::open((dir / "o.txt").c_str(), O_WRONLY | O_CLOEXEC | (c.append ? O_APPEND : O_TRUNC));
        ASSERT_GE(out, 0);
        e = run(Launch{exportArgs(c.target), false, false, out});
        ::close(out);
        received = readFile(dir / "o.txt");
        EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"o.txt"});
    } else {
        int pipeFds[2];
        ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
        std::string tag;
        const pid_t pid = start(Launch{exportArgs(c.target), false, false, pipeFds[1]}, tag);
        ::close(pipeFds[1]);
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
            received.append(buffer, static_cast<std::size_t>(n));
        ::close(pipeFds[0]);
        e = finish(pid, tag);
    }
    EXPECT_FALSE(e.timedOut);
    EXPECT_EQ(e.exitCode, 0) << shown(e.err);
    EXPECT_EQ(e.err, "");
    EXPECT_TRUE(received == earlier + w.doc.text() + resultsOf(w))
        << received.size() << " bytes, want " << earlier.size() + w.doc.text().size() + resultsOf(w).size();
}

INSTANTIATE_TEST_SUITE_P(Table, DrawingOnStandardOutput,
                         ::testing::Values(OutputCase{"Pipe", "/dev/stdout", false, false},
                                           OutputCase{"File", "/dev/stdout", true, false},
                                           OutputCase{"FileAppended", "/dev/stdout", true, true},
                                           OutputCase{"DescriptorOnePipe", "/dev/fd/1", false, false},
                                           OutputCase{"DescriptorOneFile", "/proc/self/fd/1", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// What a shell's >(...) gives: a pipe as /dev/fd/N.
TEST_F(CliSave, APipeNamedByItsDescriptorGetsTheDrawing) {
    int pipeFds[2];
    ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
    Launch launch{exportArgs("/dev/fd/3")};
    launch.fd3 = pipeFds[1];
    std::string tag;
    const pid_t pid = start(launch, tag);
    ::close(pipeFds[1]);
    std::string received;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
        received.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
    const Ended e = finish(pid, tag);
    expectSuccess(e);
    MemoryWindow w = calculated("4,6");
    EXPECT_EQ(e.out, resultsOf(w));
    EXPECT_TRUE(received == w.doc.text());
}

// Fails at once instead of waiting for a reader that never comes; only the
// watchdog would notice a wait.
TEST_F(CliSave, APipeNobodyReadsFailsAtOnce) {
    const Scratch dir;
    ASSERT_EQ(::mkfifo((dir / "tubo").c_str(), 0644), 0);
    const Ended e = run(Launch{exportArgs(dir / "tubo")});
    expectFailure(e, "Cannot create file \"" + (dir / "tubo") + "\". No such device or address.");
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"tubo"});
}

// ---- shared folders ----

struct SharedCase {
    const char* name;
    mode_t folderMode;
    bool hardLinked;
};
void PrintTo(const SharedCase& c, std::ostream* os) { *os << c.name; }

class SharedFolder : public CliSave, public ::testing::WithParamInterface<SharedCase> {};

// A group member saves over a file the group may write: the file stays its
// owner's, with its group, mode and other names.
TEST_P(SharedFolder, AGroupMembersExportKeepsTheFileWhatItWas) {
    if (!whyNoOtherUsers().empty()) GTEST_SKIP() << whyNoOtherUsers();
    const SharedCase& c = GetParam();
    const Scratch dir;
    const std::string folder = dir / "gruppo";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    ASSERT_EQ(::chown(folder.c_str(), owner, team), 0);
    ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);
    const std::string file = folder + "/grafico.dxf";
    writeFile(file, "earlier drawing", 0664);
    ASSERT_EQ(::chown(file.c_str(), owner, team), 0);
    if (c.hardLinked) {
        ASSERT_EQ(::link(file.c_str(), (folder + "/copia.dxf").c_str()), 0);
    }
    const std::set<std::string> names = namesIn(folder);
    const struct stat before = statOf(file);

    Launch launch{exportArgs(file)};
    launch.asMember = true;
    const Ended e = run(launch);
    expectSuccess(e);
    const std::string expected = calculated("4,6").doc.text();
    EXPECT_TRUE(readFile(file) == expected);
    const struct stat after = statOf(file);
    EXPECT_EQ(after.st_uid, owner);
    EXPECT_EQ(after.st_gid, team);
    EXPECT_EQ(after.st_mode & 07777, 0664u);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(namesIn(folder), names);
    if (c.hardLinked) {
        EXPECT_TRUE(readFile(folder + "/copia.dxf") == expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SharedFolder,
                         ::testing::Values(SharedCase{"GroupFolder", 0775, false},
                                           SharedCase{"StickyGroupFolder", 01775, false},
                                           SharedCase{"HardLinkInOwnersFolder", 0755, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The owner's own export still replaces the file whole, keeping its mode.
TEST_F(CliSave, TheOwnersExportReplacesTheFileWhole) {
    if (!whyNoOtherUsers().empty()) GTEST_SKIP() << whyNoOtherUsers();
    const Scratch dir;
    const std::string folder = dir / "gruppo";
    ASSERT_EQ(::mkdir(folder.c_str(), 0775), 0);
    ASSERT_EQ(::chown(folder.c_str(), owner, team), 0);
    const std::string file = folder + "/grafico.dxf";
    writeFile(file, "earlier drawing", 0640);
    ASSERT_EQ(::chown(file.c_str(), owner, team), 0);
    const ino_t inode = statOf(file).st_ino;
    Launch launch{exportArgs(file)};
    launch.asOwner = true;
    expectSuccess(run(launch));
    EXPECT_TRUE(readFile(file) == calculated("4,6").doc.text());
    const struct stat after = statOf(file);
    EXPECT_NE(after.st_ino, inode);
    EXPECT_EQ(after.st_uid, owner);
    EXPECT_EQ(after.st_gid, team);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(namesIn(folder), std::set<std::string>{"grafico.dxf"});
}

// A link another user planted in a sticky shared folder is followed only
// where the kernel itself would follow it for a plain write.
TEST_F(CliSave, APlantedLinkIsFollowedOnlyWhereTheKernelWould) {
    if (!whyNoOtherUsers().empty()) GTEST_SKIP() << whyNoOtherUsers();
    const Scratch dir;
    const std::string shared = dir / "condivisa", home = dir / "vittima";
    ASSERT_EQ(::mkdir(shared.c_str(), 0777), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    ASSERT_EQ(::mkdir(home.c_str(), 0755), 0);
    ASSERT_EQ(::chown(home.c_str(), member, member), 0);
    writeFile(home + "/appunti.txt", "victim's notes", 0644);
    ASSERT_EQ(::chown((home + "/appunti.txt").c_str(), member, member), 0);
    const std::string link = shared + "/grafico.dxf";
    ASSERT_EQ(::symlink((home + "/appunti.txt").c_str(), link.c_str()), 0);
    ASSERT_EQ(::lchown(link.c_str(), owner, owner), 0);

    // The kernel's verdict for the victim's plain write through the link.
    const pid_t probe = ::fork();
    if (probe == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setresgid(member, member, member) != 0 ||
            ::setresuid(member, member, member) != 0)
            ::_exit(3);
        const int fd = ::open(link.c_str(), O_WRONLY | O_CLOEXEC);
        ::_exit(fd >= 0 ? 0 : errno == EACCES ? 1 : 2);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(probe, &status, 0), probe);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) <= 1);
    const bool kernelFollows = WEXITSTATUS(status) == 0;
    ::testing::Test::RecordProperty("kernelFollows", kernelFollows ? "yes" : "no");

    Launch launch{exportArgs(link)};
    launch.asMember = true;
    const Ended e = run(launch);
    if (kernelFollows) {
        expectSuccess(e);
        EXPECT_TRUE(readFile(home + "/appunti.txt") == calculated("4,6").doc.text());
    } else {
        expectFailure(e, "Cannot create file \"" + link + "\". Permission denied.");
        EXPECT_EQ(readFile(home + "/appunti.txt"), "victim's notes");
    }
    EXPECT_TRUE(S_ISLNK(statOf(link).st_mode));
    EXPECT_EQ(namesIn(shared), std::set<std::string>{"grafico.dxf"});
    EXPECT_EQ(namesIn(home), std::set<std::string>{"appunti.txt"});
}

// ---- two writers at once ----

struct WritersCase {
    const char* name;
    bool lockedFolder;  // the folder takes no new file: rewritten in place
};
void PrintTo(const WritersCase& c, std::ostream* os) { *os << c.name; }

class TwoWriters : public CliSave, public ::testing::WithParamInterface<WritersCase> {};

// Each export either completes or is refused; the file is always one whole
// document.
TEST_P(TwoWriters, LeaveOneWholeDocument) {
    const WritersCase& c = GetParam();
    if (c.lockedFolder && !whyNoOtherUsers().empty()) GTEST_SKIP() << whyNoOtherUsers();
    const Scratch dir;
    const std::string folder = dir / "cartella";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    const std::string file = folder + "/grafico.dxf";
    writeFile(file, "earlier drawing", 0666);
    const std::string first = calculated("300").doc.text(), second = calculated("200").doc.text();
    const std::string refused = "Cannot create file \"" + file + "\". Resource temporarily unavailable.\n";
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Launch a{exportArgs(file, "300")}, b{exportArgs(file, "200")};
        a.asMember = b.asMember = c.lockedFolder;
        std::string tagA, tagB;
        const pid_t pa = start(a, tagA);
        const pid_t pb = start(b, tagB);
        const Ended ea = finish(pa, tagA), eb = finish(pb, tagB);
        for (const Ended* e : {&ea, &eb}) {
            EXPECT_FALSE(e->timedOut);
            EXPECT_TRUE(e->exitCode == 0 || (e->exitCode == 1 && e->err == refused)) << shown(e->err);
        }
        EXPECT_TRUE(ea.exitCode == 0 || eb.exitCode == 0) << "both refused";
        const std::string now = readFile(file);
        EXPECT_TRUE(now == first || now == second) << "a mixed file of " << now.size() << " bytes";
        EXPECT_EQ(namesIn(folder), std::set<std::string>{"grafico.dxf"});
    }
}

INSTANTIATE_TEST_SUITE_P(Table, TwoWriters,
                         ::testing::Values(WritersCase{"Replaced", false}, WritersCase{"InPlace", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace menutrave
