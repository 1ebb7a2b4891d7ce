// The saving module on real file systems: the test's own disk and a small
// tmpfs, each with an unnamed and with a named temporary file.
#include "io/save.h"

#include <grp.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "calc/error.h"
#include "io/save_backend.h"
#include "io/save_posix.h"
#include "support/error_message.h"
#include "support/scratch.h"

namespace menutrave {
namespace {

using save_detail::PosixSaveOptions;
using save_detail::saveFilesPosix;
using testing::documentBytes;
using testing::failureOf;
using testing::namesIn;
using testing::readFile;
using testing::Scratch;
using testing::statOf;
using testing::whyNoTmpfs;
using testing::writeFile;

// Saves rewritten in place keep their earlier bytes in the user's cache:
// here a folder of the test's own, never the real user's.
class OwnCache : public ::testing::Environment {
public:
    // The variable is set before the first test runs, and the children that tests fork inherit it.
    // Tests that go through saveFile or saveFiles give no cache folder of their own, so this is
    // what steers them.
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char name[] = "/tmp/menutrave-cache-XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        folder_ = name;
        ::setenv("XDG_CACHE_HOME", folder_.c_str(), 1);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

private:
    std::string folder_;
};
::testing::Environment* const ownCache = ::testing::AddGlobalTestEnvironment(new OwnCache);

// Plain numbers are enough for chown and setresuid: no account with these ids has to exist on the
// machine.
constexpr uid_t otherUser = 61001;
constexpr gid_t otherGroup = 61000;

// The bytes in pieces of at most 4096, as a document gives them.
FileContent contentOf(const std::string& bytes) {
    // The bytes are captured by copy, so the content outlives the argument it was made from. Each
    // call starts again at zero, which matters because a rewrite in place asks for the content
    // twice. Empty bytes give no call to the sink and still count as success.
    return [bytes](const ByteSink& sink) {
        for (std::size_t at = 0; at < bytes.size(); at += 4096) {
            if (!sink(bytes.data() + at, std::min<std::size_t>(4096, bytes.size() - at))) return false;
        }
        return true;
    };
}

// The expected sentences are spelled out here and not taken from the program, so that a change of
// wording there shows up as a failing test.
std::string cannotCreate(const std::string& path, const std::string& reason) {
    return "Impossibile creare il file \"" + path + "\": " + reason;
}
std::string cannotWrite(const std::string& path, const std::string& reason) {
    return "Impossibile scrivere il file \"" + path + "\": " + reason;
}
const char* const noSpace = "spazio esaurito sul disco";

// Runs f in a child, as uid/gid when given, and returns what it ends with:
// its error message, "(no error)", or how it ended otherwise. Waits at most
// a generous while, so that a save that hangs fails the test instead.
std::string inChild(const std::function<void()>& f, uid_t uid = static_cast<uid_t>(-1),
                    gid_t gid = static_cast<gid_t>(-1)) {
    // The child's only way to speak is this pipe and its exit status. A gtest expectation that
    // fails inside f is recorded in the child's memory and lost with it, so f has to report by
    // throwing or by exiting with a code.
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return "(no pipe)";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFds[0]);
        // Groups go first: once the user id is no longer root's, the process may not change them.
        // setgroups with an empty list also drops root's supplementary groups, which could
        // otherwise still open a folder meant to be closed.
        if (gid != static_cast<gid_t>(-1) &&
            (::setgroups(0, nullptr) != 0 || ::setresgid(gid, gid, gid) != 0))
            ::_exit(3);
        if (uid != static_cast<uid_t>(-1) && ::setresuid(uid, uid, uid) != 0) ::_exit(3);
        // The parent starts to read only after the child has ended, so the message must fit in the
        // pipe's buffer; a longer one would block the child until the minute is over. _exit then
        // leaves without running the parent's exit handlers a second time.
        const std::string message = failureOf(f);
        (void)!::write(pipeFds[1], message.data(), message.size());
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    int status = 0;
    timespec start{};
    ::clock_gettime(CLOCK_MONOTONIC, &start);
    // Polling with WNOHANG every 5 milliseconds is what makes the time limit possible; a plain
    // waitpid would wait as long as a hanging save does.
    for (;;) {
        if (::waitpid(pid, &status, WNOHANG) == pid) break;
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        // Only whole seconds are compared, so the limit falls between 60 and 61 seconds: started
        // at 100.9, the child is killed at 161.0. It is reaped too, to leave no zombie behind.
        if (now.tv_sec - start.tv_sec > 60) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            ::close(pipeFds[0]);
            return "(still running after a minute)";
        }
        const timespec pause{0, 5'000'000};
        ::nanosleep(&pause, nullptr);
    }
    // The parent has closed its own write end and the child's went with it, so read returns 0
    // after the last byte instead of waiting for more.
    std::string message;
    char buffer[512];
    ssize_t n;
    while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
        message.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
    // The signal is looked at first because an exit status exists only for a process that exited.
    // Codes 3, 4 and 5, used for a failed change of identity and by the checks inside some
    // producers, all come out as "(child failed)".
    if (WIFSIGNALED(status)) return "(killed by signal " + std::to_string(WTERMSIG(status)) + ")";
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "(child failed)";
    return message;
}

// ---- one table of situations over every kind of folder ----

struct Place {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // characters gtest accepts there.
    const char* name;
    bool tmpfs;
    // Handed on as unnamedTemporary. Tests also read it to decide whether SIGKILL belongs in their
    // list, since a named temporary file stays behind after it.
    bool unnamed;
};
// gtest finds this by overload and prints the name in failures, where it would otherwise dump the
// struct's bytes.
void PrintTo(const Place& p, std::ostream* os) { *os << p.name; }

const Place places[] = {
    {"Disk", false, true},
    {"DiskNamedTemporary", false, false},
    {"Tmpfs", true, true},
    {"TmpfsNamedTemporary", true, false},
};

// Runs each test once per entry of places, with a fresh folder and a fresh cache every time, so
// that no test sees another's journals or leftovers.
class SaveOn : public ::testing::TestWithParam<Place> {
protected:
    void SetUp() override {
        if (GetParam().tmpfs) {
            if (!whyNoTmpfs().empty()) GTEST_SKIP() << whyNoTmpfs();
            // 64 << 20 is 67,108,864, far above the 2,621,440 bytes of the largest document
            // written here, so these tests do not run out of space by accident.
            scratch_ = std::make_unique<Scratch>(std::size_t{64} << 20, 1000);
            ASSERT_TRUE(scratch_->mounted());
        } else {
            scratch_ = std::make_unique<Scratch>();
        }
        ASSERT_FALSE(dir().path().empty());
    }
    // Valid only once SetUp has filled scratch_. gtest does not run the test body when SetUp skips
    // or fails fatally, so the bodies can use it freely.
    const Scratch& dir() const { return *scratch_; }
    PosixSaveOptions options() const {
        PosixSaveOptions o;
        o.unnamedTemporary = GetParam().unnamed;
        // This subfolder is not made here: a save that needs to keep earlier bytes has to create
        // it.
        o.cacheFolder = cache_ / "menutrave";
        return o;
    }
    // Calls the POSIX layer directly, because only there can the kind of temporary file and the
    // cache folder be chosen.
    void save(const std::string& path, const std::string& bytes) const {
        saveFilesPosix({FileToSave{path, contentOf(bytes)}}, options());
    }
    std::string saveError(const std::string& path, const std::string& bytes) const {
        return failureOf([&] { save(path, bytes); });
    }

    // A pointer, because which constructor to use is known only when SetUp reads the parameter.
    std::unique_ptr<Scratch> scratch_;
    // The user's cache, apart from the folder under test.
    Scratch cache_;
};

TEST_P(SaveOn, ANewFileHasTheUmaskModeAndNothingBesideIt) {
    const std::string bytes = documentBytes('a', 100000);
    // With this mask a new file's usual 0666 becomes 0666 & ~027 = 0640, the mode expected below.
    // The mask belongs to the whole process; saveError hands failures back as text, so the line
    // that restores it is reached even when the save fails.
    const mode_t mask = ::umask(027);
    const std::string message = saveError(dir() / "nuovo.dxf", bytes);
    ::umask(mask);
    EXPECT_EQ(message, "(no error)");
    EXPECT_TRUE(readFile(dir() / "nuovo.dxf") == bytes);
    EXPECT_EQ(statOf(dir() / "nuovo.dxf").st_mode & 07777, 0640u);
    EXPECT_EQ(namesIn(dir().path()), std::set<std::string>{"nuovo.dxf"});
}

// A new file takes the name: what a reader had open keeps the old bytes.
TEST_P(SaveOn, AFileIsReplacedByANewOneThatKeepsItsModeAndAttributes) {
    const std::string target = dir() / "grafico.dxf";
    writeFile(target, documentBytes('o', 50000), 0604);
    // Not every file system takes user attributes, so their survival is checked only where setting
    // one worked. The 5 is the length of the value, stored without a terminator.
    const bool attribute = ::setxattr(target.c_str(), "user.progetto", "ponte", 5, 0) == 0;
    const struct stat before = statOf(target);
    // Opened before the save and first read after it. While it is open the old inode cannot be
    // freed, so its number cannot come back for the new file and the inode comparison below means
    // something.
    std::ifstream reader(target, std::ios::binary);

    const std::string bytes = documentBytes('n', 20000);
    EXPECT_EQ(saveError(target, bytes), "(no error)");
    EXPECT_TRUE(readFile(target) == bytes);
    const struct stat after = statOf(target);
    EXPECT_NE(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode & 07777, 0604u);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    if (attribute) {
        // Zeroed and larger than the value, so the five bytes read back end in a NUL and can be
        // compared as a C string.
        char value[16] = {};
        EXPECT_EQ(::getxattr(target.c_str(), "user.progetto", value, sizeof value), 5);
        EXPECT_STREQ(value, "ponte");
    }
    std::string seen(5, '\0');
    // Relies on a short documentBytes being the beginning of a longer one with the same letter.
    reader.read(seen.data(), 5);
    EXPECT_EQ(seen, documentBytes('o', 5));
    EXPECT_EQ(namesIn(dir().path()), std::set<std::string>{"grafico.dxf"});
}

// Every name of the file sees the new bytes, longer or shorter than before.
TEST_P(SaveOn, AHardLinkedFileIsRewrittenInPlace) {
    const std::string target = dir() / "a.dxf";
    writeFile(target, documentBytes('o', 30000), 0640);
    // A new file put under the name a.dxf would leave b.dxf with the old bytes. This second name
    // is what forces the other way of saving.
    ASSERT_EQ(::link(target.c_str(), (dir() / "b.dxf").c_str()), 0);
    const ino_t inode = statOf(target).st_ino;
    // From 30000 bytes the file first grows, then shrinks, then becomes empty. The last two fail
    // if the rewrite does not cut off the tail of the longer document before it.
    for (const std::size_t size : {std::size_t{70000}, std::size_t{1000}, std::size_t{0}}) {
        const std::string bytes = documentBytes('n', size);
        EXPECT_EQ(saveError(target, bytes), "(no error)");
        EXPECT_TRUE(readFile(target) == bytes) << size;
        EXPECT_TRUE(readFile(dir() / "b.dxf") == bytes) << size;
        EXPECT_EQ(statOf(target).st_ino, inode);
        EXPECT_EQ(statOf(target).st_nlink, 2u);
        EXPECT_EQ(statOf(target).st_mode & 07777, 0640u);
    }
    EXPECT_EQ(namesIn(dir().path()), (std::set<std::string>{"a.dxf", "b.dxf"}));
}

// The file other users own stays theirs when root saves over it.
TEST_P(SaveOn, RootKeepsAnotherUsersOwnership) {
    // As an ordinary user the chown below could not succeed, so there would be nothing to test.
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file another owner";
    const std::string target = dir() / "privato.dxf";
    writeFile(target, "old", 0600);
    ASSERT_EQ(::chown(target.c_str(), otherUser, otherGroup), 0);
    const std::string bytes = documentBytes('n', 5000);
    EXPECT_EQ(saveError(target, bytes), "(no error)");
    EXPECT_TRUE(readFile(target) == bytes);
    const struct stat after = statOf(target);
    EXPECT_EQ(after.st_uid, otherUser);
    EXPECT_EQ(after.st_gid, otherGroup);
    EXPECT_EQ(after.st_mode & 07777, 0600u);
    EXPECT_EQ(namesIn(dir().path()), std::set<std::string>{"privato.dxf"});
}

// A folder that takes no new file: the file itself may still be written.
TEST_P(SaveOn, AWritableFileInALockedFolderIsRewrittenInPlace) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs another user to lock the folder against";
    const std::string folder = dir() / "chiusa";
    // Root's folder with mode 0755 lets another user enter but not create, while mode 0666 on the
    // file lets the same user write to it. Together they leave only the rewrite in place.
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    writeFile(folder + "/aperto.dxf", documentBytes('o', 9000), 0666);
    const ino_t inode = statOf(folder + "/aperto.dxf").st_ino;
    const std::string bytes = documentBytes('n', 4000);
    ASSERT_EQ(::chown(cache_.path().c_str(), otherUser, otherGroup), 0);  // the writer's own cache
    EXPECT_EQ(inChild([&] { save(folder + "/aperto.dxf", bytes); }, otherUser, otherGroup), "(no error)");
    EXPECT_TRUE(readFile(folder + "/aperto.dxf") == bytes);
    EXPECT_EQ(statOf(folder + "/aperto.dxf").st_ino, inode);
    EXPECT_EQ(statOf(folder + "/aperto.dxf").st_uid, 0u);
    // A name that does not exist yet has no file to rewrite, so here the locked folder does end
    // the save, with the message for creating and not the one for writing.
    EXPECT_EQ(inChild([&] { save(folder + "/nuovo.dxf", bytes); }, otherUser, otherGroup),
              cannotCreate(folder + "/nuovo.dxf", "permesso negato"));
    EXPECT_EQ(namesIn(folder), std::set<std::string>{"aperto.dxf"});
}

// Another program holds the file: refused, never two documents in one file.
TEST_P(SaveOn, ALockedFileIsRefusedAndKept) {
    const std::string target = dir() / "a.dxf";
    const std::string earlier = documentBytes('o', 3000);
    writeFile(target, earlier);
    // The second name sends the save down the in-place road. The lock is what makes it refuse
    // there.
    ASSERT_EQ(::link(target.c_str(), (dir() / "b.dxf").c_str()), 0);
    const int holder = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    // flock locks belong to the open file, not to the process, so this one stands in the way of
    // the save's own descriptor even though both live in the same process.
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    EXPECT_EQ(saveError(target, documentBytes('n', 100)),
              cannotCreate(target, "il file è in uso da un altro programma"));
    ::close(holder);
    EXPECT_TRUE(readFile(target) == earlier);
}

TEST_P(SaveOn, LinksAreFollowedByTheKernel) {
    ASSERT_EQ(::mkdir((dir() / "sub").c_str(), 0755), 0);
    writeFile(dir() / "sub/vero.dxf", "old", 0600);
    ASSERT_EQ(::symlink("sub/vero.dxf", (dir() / "link.dxf").c_str()), 0);
    // The link's text is relative to the folder that holds the link, so the missing file has to
    // appear as sub/mancante.dxf and not beside the folder.
    ASSERT_EQ(::symlink("mancante.dxf", (dir() / "sub/appeso.dxf").c_str()), 0);
    const std::string bytes = documentBytes('n', 6000);
    EXPECT_EQ(saveError(dir() / "link.dxf", bytes), "(no error)");
    EXPECT_EQ(saveError(dir() / "sub/appeso.dxf", bytes), "(no error)");
    // Both links must still be links: a save that put its new file under the path it was given
    // would have turned them into regular files.
    EXPECT_TRUE(S_ISLNK(statOf(dir() / "link.dxf").st_mode));
    EXPECT_TRUE(S_ISLNK(statOf(dir() / "sub/appeso.dxf").st_mode));
    EXPECT_TRUE(readFile(dir() / "sub/vero.dxf") == bytes);
    EXPECT_EQ(statOf(dir() / "sub/vero.dxf").st_mode & 07777, 0600u);
    EXPECT_TRUE(readFile(dir() / "sub/mancante.dxf") == bytes);
    EXPECT_EQ(namesIn(dir() / "sub"), (std::set<std::string>{"appeso.dxf", "mancante.dxf", "vero.dxf"}));
}

// A pipe is written as it is opened; one nobody reads fails at once.
TEST_P(SaveOn, APipeIsAStreamAndOneWithoutReaderFails) {
    const std::string fifo = dir() / "tubo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Run in a child because opening a FIFO for writing normally waits for a reader. If the save
    // did so, inChild would report it after a minute and the test program would not hang.
    EXPECT_EQ(inChild([&] { save(fifo, documentBytes('n', 100)); }),
              cannotCreate(fifo, "nessun programma legge da questa destinazione"));

    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const std::string bytes = documentBytes('n', 200000);  // more than a pipe holds
    // Opening this path gives a new descriptor on the same pipe, so the save sees a stream that it
    // reached by name like any other destination.
    const std::string writeEnd = "/proc/self/fd/" + std::to_string(pipeFds[1]);
    std::string message;
    // Both ends need a thread of their own: 200000 bytes exceed the usual 65536 a pipe holds, so
    // the writer blocks until somebody reads.
    std::thread writer([&] { message = saveError(writeEnd, bytes); });
    std::string received;
    std::thread reader([&] {
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
            received.append(buffer, static_cast<std::size_t>(n));
    });
    // The order matters. The reader ends only when no write end is open any more, so the save has
    // to finish and the test's own descriptor has to be closed before the reader is joined.
    writer.join();
    ::close(pipeFds[1]);
    reader.join();
    ::close(pipeFds[0]);
    EXPECT_EQ(message, "(no error)");
    EXPECT_TRUE(received == bytes);
    EXPECT_EQ(namesIn(dir().path()), std::set<std::string>{"tubo"});
}

// A signal that ends the process mid-write leaves the earlier file whole
// and nothing beside it (a named temporary file cannot outlive SIGKILL); the
// temporary file is never readable by more users than the file it replaces.
TEST_P(SaveOn, AnInterruptedSaveLeavesNothingBehind) {
    std::vector<int> signals{SIGINT, SIGTERM, SIGHUP};
    // Only an unnamed temporary file vanishes with a process that gets no chance to clean up.
    if (GetParam().unnamed) signals.push_back(SIGKILL);
    for (const int signal : signals) {
        SCOPED_TRACE(strsignal(signal));
        const std::string target = dir() / "grafico.dxf";
        const std::string earlier = documentBytes('o', 10000);
        writeFile(target, earlier, 0640);
        // Taken after the earlier file is in place, so that a later difference can come only from
        // what the interrupted save still holds.
        const std::uint64_t used = dir().usedBytes();
        const std::string outcome = inChild([&] {
            ::umask(0);
            // With no umask in the way, the modes seen below are the ones the save itself asks
            // for.
            std::size_t pieces = 0;
            saveFilesPosix({FileToSave{target,
                                       [&](const ByteSink& sink) {
                                           const std::string piece(65536, 'n');
                                           for (;;) {
                                               if (!sink(piece.data(), piece.size())) return false;
                                               // From the fourth piece on, 4 * 65536 = 262,144
                                               // bytes, the modes are checked and the signal sent.
                                               // The producer never ends by itself, so a save that
                                               // swallowed the signal would show as a timeout and
                                               // not as a success.
                                               if (++pieces < 4) continue;
                                               for (const std::string& name : namesIn(dir().path())) {
                                                   struct stat st {};
                                                   ::lstat((dir() / name).c_str(), &st);
                                                   // Keeps only the bits the earlier file does not
                                                   // grant: 0600 gives 0, while 0644 gives 0004 and
                                                   // ends the child with code 4.
                                                   if ((st.st_mode & 0777 & ~0640u) != 0) ::_exit(4);
                                               }
                                               ::kill(::getpid(), signal);
                                           }
                                       }}},
                           options());
        });
        EXPECT_EQ(outcome, "(killed by signal " + std::to_string(signal) + ")");
        EXPECT_TRUE(readFile(target) == earlier);
        EXPECT_EQ(namesIn(dir().path()), std::set<std::string>{"grafico.dxf"});
        if (GetParam().tmpfs) {
            EXPECT_EQ(dir().usedBytes(), used) << "space still held";
        }
    }
}

// Several files of one command: none replaced unless all could be written.
TEST_P(SaveOn, SeveralFilesAreAllOrNothing) {
    const std::string a = dir() / "a.dxf", b = dir() / "b.png";
    writeFile(a, "earlier a");
    writeFile(b, "earlier b");
    // The first file is always a.dxf and could be saved without trouble, so whatever happens to it
    // in the failing cases comes from the second one.
    const auto both = [&](const std::string& second) {
        return failureOf([&] {
            saveFilesPosix({FileToSave{a, contentOf(documentBytes('a', 9000))},
                            FileToSave{second, contentOf(documentBytes('b', 9000))}},
                           options());
        });
    };
    // Here the second file already fails to open; with /dev/full it opens and then refuses each
    // byte. The two failures come at different stages and both must leave a.dxf as it was.
    EXPECT_EQ(both(dir() / "mancante/b.png"),
              cannotCreate(dir() / "mancante/b.png", "la cartella o il file non esiste"));
    EXPECT_EQ(both("/dev/full"), cannotWrite("/dev/full", noSpace));
    EXPECT_EQ(readFile(a), "earlier a");
    EXPECT_EQ(namesIn(dir().path()), (std::set<std::string>{"a.dxf", "b.png"}));

    EXPECT_EQ(both(b), "(no error)");
    EXPECT_TRUE(readFile(a) == documentBytes('a', 9000));
    EXPECT_TRUE(readFile(b) == documentBytes('b', 9000));
    EXPECT_EQ(namesIn(dir().path()), (std::set<std::string>{"a.dxf", "b.png"}));
}

// A write the system refuses fails the save even when the producer goes on
// and says it wrote everything; the earlier file stays.
TEST_P(SaveOn, ARefusedWriteFailsTheSaveWhateverTheProducerSays) {
    const std::string earlier = documentBytes('o', 3000);
    writeFile(dir() / "vecchio.dxf", earlier);
    // Ignores what the sink answers and claims success, so the save has to remember the failed
    // write on its own. Its 20 * 4096 = 81,920 bytes go well past the limit of 16384 set below.
    const FileContent heedless = [](const ByteSink& sink) {
        const std::string piece = documentBytes('n', 4096);
        for (int k = 0; k < 20; ++k) sink(piece.data(), piece.size());
        return true;
    };
    // More than the file size limit allows, as on a full disk.
    const auto savedUnderLimit = [&](const std::string& path) {
        // The limit holds for the whole process, and an unprivileged one cannot raise its hard
        // limit again, so it is set only in a child. With SIGXFSZ ignored, the write past the
        // limit returns an error.
        return inChild([&] {
            ::signal(SIGXFSZ, SIG_IGN);
            const struct rlimit limit { 16384, 16384 };
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) throw Error("setrlimit");
            saveFilesPosix({FileToSave{path, heedless}}, options());
        });
    };
    EXPECT_EQ(savedUnderLimit(dir() / "vecchio.dxf"),
              cannotWrite(dir() / "vecchio.dxf", "il file è troppo grande"));
    EXPECT_EQ(savedUnderLimit(dir() / "nuovo.dxf"),
              cannotWrite(dir() / "nuovo.dxf", "il file è troppo grande"));
    EXPECT_EQ(failureOf([&] {
                  saveFilesPosix({FileToSave{"/dev/full", heedless}}, options());
              }),
              cannotWrite("/dev/full", noSpace));
    EXPECT_TRUE(readFile(dir() / "vecchio.dxf") == earlier);
    EXPECT_EQ(namesIn(dir().path()), std::set<std::string>{"vecchio.dxf"});
}

// Names in a folder that end so, this program's copies and journals among
// them.
std::set<std::string> namesEnding(const std::string& folder, const std::string& end) {
    std::set<std::string> found;
    // The comparison is strict: a name that is nothing but the ending does not count.
    for (const std::string& name : namesIn(folder))
        if (name.size() > end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0)
            found.insert(name);
    return found;
}

// A hard-linked file is rewritten in place; a signal that comes once its
// first bytes are overwritten waits until the file is whole and the copy of
// its earlier bytes gone, then ends the process as it would have. SIGKILL
// cannot wait: the next save restores the earlier bytes from the copy.
TEST_P(SaveOn, ASignalDuringARewriteInPlaceLeavesOneWholeDocument) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGKILL}) {
        SCOPED_TRACE(strsignal(signal));
        const std::string target = dir() / "a.dxf";
        const std::string earlier = documentBytes('o', 50000);
        writeFile(target, earlier, 0640);
        ASSERT_EQ(::link(target.c_str(), (dir() / "b.dxf").c_str()), 0);
        // An exact multiple of 65536, so the producer below can pass whole pieces without working
        // out a shorter last one.
        const std::string bytes = documentBytes('n', 40 * 65536);
        const PosixSaveOptions o = options();
        const std::string outcome = inChild([&] {
            ::signal(SIGQUIT, SIG_DFL);
            // SIGQUIT dumps core by default; a limit of 0 keeps that file from being written.
            const rlimit noCore{0, 0};
            ::setrlimit(RLIMIT_CORE, &noCore);
            // One signal is enough: the size stays past the mark for the rest of the rewrite and
            // would send it again with each piece.
            bool sent = false;
            saveFilesPosix({FileToSave{target,
                                       [&](const ByteSink& sink) {
                                           for (std::size_t at = 0; at < bytes.size(); at += 65536) {
                                               if (!sink(bytes.data() + at, 65536)) return false;
                                               // Past the earlier size: the rewrite has begun.
                                               if (!sent && statOf(target).st_size > 3 * 65536) {
                                                   sent = true;
                                                   ::kill(::getpid(), signal);
                                               }
                                           }
                                           return true;
                                       }}},
                           o);
        });
        EXPECT_EQ(outcome, "(killed by signal " + std::to_string(signal) + ")");
        if (signal == SIGKILL) {
            // Makes sure the kill came late enough: had the target still held its earlier bytes,
            // finding them again below would prove nothing.
            EXPECT_FALSE(readFile(target) == earlier) << "killed before the rewrite began";
            EXPECT_EQ(namesEnding(o.cacheFolder, ".journal").size(), 1u);
            // The save is of an unrelated file on purpose: restoring the interrupted one must not
            // depend on saving the same name again. The new file is then removed so that the list
            // of names below holds for every signal.
            EXPECT_EQ(saveError(dir() / "altro.dxf", "x"), "(no error)");
            EXPECT_TRUE(readFile(target) == earlier) << "not restored";
            ASSERT_EQ(::unlink((dir() / "altro.dxf").c_str()), 0);
        } else {
            // These signals can be put off, so the process died only after the rewrite was
            // complete.
            EXPECT_TRUE(readFile(target) == bytes) << "not the whole new document";
        }
        EXPECT_TRUE(readFile(dir() / "b.dxf") == readFile(target));
        EXPECT_EQ(statOf(target).st_nlink, 2u);
        EXPECT_EQ(namesIn(dir().path()), (std::set<std::string>{"a.dxf", "b.dxf"}));
        EXPECT_EQ(namesIn(o.cacheFolder), std::set<std::string>{});
        // The next round makes this name again, and link fails on one that exists.
        ASSERT_EQ(::unlink((dir() / "b.dxf").c_str()), 0);
    }
}

// Under a file-size limit the write fails instead of the process ending:
// the save reports it and the earlier file is whole, whichever way it was
// to be saved.
TEST_P(SaveOn, AFileSizeLimitFailsTheSaveAndKeepsTheEarlierFile) {
    for (const bool hardLinked : {false, true}) {
        SCOPED_TRACE(hardLinked ? "rewritten in place" : "replaced");
        const std::string target = dir() / "a.dxf";
        const std::string earlier = documentBytes('o', 20000);
        writeFile(target, earlier, 0644);
        // Without the second name the file is replaced by a new one, with it the file is rewritten
        // in place. The two ways meet the limit at different files, yet must end alike.
        if (hardLinked) {
            ASSERT_EQ(::link(target.c_str(), (dir() / "b.dxf").c_str()), 0);
        }
        // Recorded because the two rounds start with different names, one file or two.
        const std::set<std::string> names = namesIn(dir().path());
        const std::string outcome = inChild([&] {
            ::signal(SIGXFSZ, SIG_DFL);
            // 30000 lies between the earlier 20000 bytes and the new 200000: a copy of the earlier
            // file stays within the limit and only the new document runs into it. The signal is at
            // its default on purpose, so a save that did not deal with it would show as killed.
            const rlimit limit{30000, 30000};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            save(target, documentBytes('n', 200000));
        });
        EXPECT_EQ(outcome, cannotWrite(target, "il file è troppo grande"));
        EXPECT_TRUE(readFile(target) == earlier) << "the earlier file changed";
        EXPECT_EQ(namesIn(dir().path()), names);
        EXPECT_EQ(namesIn(options().cacheFolder), std::set<std::string>{});
        ::unlink((dir() / "b.dxf").c_str());
    }
}

// A link to a missing file gets its file only once complete: an interrupted
// save leaves the link dangling, and a killed writer's named temporary file
// goes at the next save into that folder.
TEST_P(SaveOn, ALinkToAMissingFileGetsItOnlyWhenComplete) {
    ASSERT_EQ(::mkdir((dir() / "sub").c_str(), 0755), 0);
    ASSERT_EQ(::symlink("sub/mancante.dxf", (dir() / "appeso.dxf").c_str()), 0);
    const std::string missing = dir() / "sub/mancante.dxf";
    std::vector<int> signals{SIGINT, SIGTERM};
    // The opposite choice from the interrupted save of an existing file: here the leftover of a
    // killed writer is wanted, so that the save after the loop has something to remove. SIGKILL
    // comes last, so no later round tidies up first.
    if (!GetParam().unnamed) signals.push_back(SIGKILL);
    for (const int signal : signals) {
        SCOPED_TRACE(strsignal(signal));
        const std::string outcome = inChild([&] {
            std::size_t pieces = 0;
            saveFilesPosix({FileToSave{dir() / "appeso.dxf",
                                       [&](const ByteSink& sink) {
                                           const std::string piece(65536, 'n');
                                           for (;;) {
                                               if (!sink(piece.data(), piece.size())) return false;
                                               // Checked after each piece: the moment the final
                                               // name exists while content is still being produced,
                                               // the child ends with code 5, which the parent sees
                                               // as "(child failed)".
                                               if (::access(missing.c_str(), F_OK) == 0) ::_exit(5);
                                               if (++pieces == 4) ::kill(::getpid(), signal);
                                           }
                                       }}},
                           options());
        });
        EXPECT_EQ(outcome, "(killed by signal " + std::to_string(signal) + ")");
        EXPECT_EQ(::access(missing.c_str(), F_OK), -1);
        if (signal == SIGKILL) {
            EXPECT_EQ(namesEnding(dir() / "sub", ".tmp").size(), 1u) << "no named temporary file to tidy";
        }
    }
    const std::string bytes = documentBytes('n', 9000);
    // This one save has to do two things: put the complete file where the link points and clear
    // away the .tmp file of the killed writer. The list of names at the end checks both.
    EXPECT_EQ(saveError(dir() / "appeso.dxf", bytes), "(no error)");
    EXPECT_TRUE(readFile(missing) == bytes);
    EXPECT_TRUE(S_ISLNK(statOf(dir() / "appeso.dxf").st_mode));
    EXPECT_EQ(namesIn(dir() / "sub"), std::set<std::string>{"mancante.dxf"});
}

INSTANTIATE_TEST_SUITE_P(Table, SaveOn, ::testing::ValuesIn(places),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- leftovers, flags and refusals ----

// A process id no process has: a child's, once reaped.
pid_t deadProcess() {
    // Waiting for the child is what frees its id; before that it would still answer as a zombie.
    // The kernel may hand the number out again later, so it is good only for a short while.
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

// A save removes this program's named temporary files whose writer died,
// and nothing else.
TEST(SaveLeftovers, OnlyDeadWritersTemporaryFilesGo) {
    const Scratch dir;
    // The test's own id serves as the living writer, so the two names differ in nothing but
    // whether that process runs.
    const std::string dead = std::to_string(deadProcess()), alive = std::to_string(::getpid());
    const struct {
        std::string name;
        bool removed;
    } cases[] = {
        {".grafico.dxf.menutrave-" + dead + "-0a1b2c.tmp", true},
        {".grafico.dxf.menutrave-" + alive + "-0a1b2c.tmp", false},  // its writer runs
        {".grafico.dxf.0a1b2c3d4e5f.tmp", false},                    // no mark
        {".grafico.dxf.menutrave-" + dead + "-0a1b2c.tmp~", false},
        {"grafico.dxf.menutrave-" + dead + "-0a1b2c.tmp", false},  // not hidden
        {".grafico.dxf.menutrave-" + dead + "-.tmp", false},
    };
    for (const auto& c : cases) writeFile(dir / c.name, "partial");
    // The name fits the pattern in full, but it belongs to a folder, which has to stay.
    const std::string folderLike = ".x.menutrave-" + dead + "-abc.tmp";
    ASSERT_EQ(::mkdir((dir / folderLike).c_str(), 0755), 0);
    const std::string othersName = ".y.menutrave-" + dead + "-abc.tmp";
    writeFile(dir / othersName, "theirs");
    // Only root can give the file away. Otherwise it stays the test's own, is a dead writer's
    // leftover like the first case, and must be gone; that is why it joins the expected names only
    // when the chown worked.
    const bool othersOwn =
        ::geteuid() == 0 && ::chown((dir / othersName).c_str(), otherUser, otherGroup) == 0;

    // Saving into the folder is all it takes: the tidying is part of the save and is not called
    // separately.
    saveFile(dir / "grafico.dxf", contentOf("new"));
    std::set<std::string> expected{"grafico.dxf", folderLike};
    for (const auto& c : cases)
        if (!c.removed) expected.insert(c.name);
    if (othersOwn) expected.insert(othersName);
    EXPECT_EQ(namesIn(dir.path()), expected);
}

// chattr's flags stay on a file replaced by a new one, or, where the new
// file cannot take them, the file is rewritten in place.
TEST(SaveFlags, ChattrFlagsAreKept) {
    const struct {
        const char* name;
        int flags;
    } cases[] = {
        {"nodump", FS_NODUMP_FL}, {"noatime", FS_NOATIME_FL}, {"both", FS_NODUMP_FL | FS_NOATIME_FL}};
    const Scratch dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string target = dir / "grafico.dxf";
        writeFile(target, "earlier");
        const int fd = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        int flags = 0;
        // The comma expression adds the wanted flag to those already there and yields true, so the
        // chain goes on to set them. Either ioctl failing makes the whole false.
        const bool set = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags |= c.flags, true) &&
                         ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        // Copied before close, which may change errno.
        const int why = errno;
        ::close(fd);
        if (!set) GTEST_SKIP() << "the test's folder takes no chattr flags: " << std::strerror(why);

        const ino_t inode = statOf(target).st_ino;
        const std::string bytes = documentBytes('n', 7000);
        saveFile(target, contentOf(bytes));
        // The file has a single name and its folder is open, so with these flags it is the
        // replacement that must carry them over, not a rewrite in place.
        EXPECT_NE(statOf(target).st_ino, inode) << "not replaced";
        EXPECT_TRUE(readFile(target) == bytes);
        const int after = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(after, 0);
        int now = 0;
        EXPECT_EQ(::ioctl(after, FS_IOC_GETFLAGS, &now), 0);
        ::close(after);
        // Only the flags under test are compared, since a file system may keep others of its own
        // on a file.
        EXPECT_EQ(now & c.flags, c.flags);
        EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"grafico.dxf"});
        ASSERT_EQ(::unlink(target.c_str()), 0);
    }
}

// A file only a rewrite in place can save, where neither its folder nor the
// user's cache can keep its earlier bytes: refused, untouched.
TEST(SaveRefusal, NoPlaceForTheEarlierBytesRefusesTheSave) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs another user to lock the folder against";
    const Scratch dir;
    const std::string folder = dir / "chiusa";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    const std::string target = folder + "/aperto.dxf";
    const std::string earlier = documentBytes('o', 9000);
    writeFile(target, earlier, 0666);
    // Two ways for the cache to be useless to the other user: it would have to be created inside
    // the locked folder, or it exists but belongs to root.
    const struct {
        const char* name;
        std::string cache;
    } cases[] = {
        {"CacheInAFolderOfAnother", dir / "chiusa/menutrave"},
        {"CacheOfAnother", dir.path()},  // root's, open to everyone's reading
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PosixSaveOptions options;
        options.cacheFolder = c.cache;
        EXPECT_EQ(inChild(
                      [&] {
                          // The folder refuses the temporary file and the copy, and the cache
                          // refuses the copy as well. Writing over the file would still be
                          // possible, but a failure halfway would then lose the earlier bytes.
                          saveFilesPosix({FileToSave{target, contentOf(documentBytes('n', 4000))}}, options);
                      },
                      otherUser, otherGroup),
                  messages::cannotKeepEarlierCopy(target, "Permission denied"));
        EXPECT_TRUE(readFile(target) == earlier);
        EXPECT_EQ(namesIn(folder), std::set<std::string>{"aperto.dxf"});
    }
}

// ---- a full tmpfs ----

struct FullCase {
    const char* name;
    bool hardLinked;  // in place rather than replaced
    // What the test uses up before saving: the file system's inodes, its blocks, or both.
    bool noInodes, noSpace;
    bool succeeds;
};
void PrintTo(const FullCase& c, std::ostream* os) { *os << c.name; }

// Lack of space always fails the save. Lack of inodes alone does not, with or without a second
// name: no new file can be made, but the existing one can still be rewritten, its earlier bytes
// kept in the cache.
const FullCase fullCases[] = {
    {"NoSpace", false, false, true, false},        {"NoSpaceInPlace", true, false, true, false},
    {"NoInodes", false, true, false, true},        {"NoInodesInPlace", true, true, false, true},
    {"NoInodesNoSpace", false, true, true, false}, {"NoInodesNoSpaceInPlace", true, true, true, false},
};

class FullTmpfs : public ::testing::TestWithParam<std::tuple<FullCase, bool>> {};

TEST_P(FullTmpfs, AFailedSaveLeavesTheEarlierFileByteForByte) {
    if (!whyNoTmpfs().empty()) GTEST_SKIP() << whyNoTmpfs();
    const auto& [c, unnamed] = GetParam();
    // 1 << 20 is 1,048,576: the earlier 100000 bytes and the new 300000 would fit side by side, so
    // a failure comes from the filling below and not from the size.
    const Scratch dir(std::size_t{1} << 20, 64);
    ASSERT_TRUE(dir.mounted());
    const std::string target = dir / "grafico.dxf";
    const std::string earlier = documentBytes('o', 100000);
    writeFile(target, earlier, 0644);
    if (c.hardLinked) {
        ASSERT_EQ(::link(target.c_str(), (dir / "altro.dxf").c_str()), 0);
    }
    // Space goes first because the filler is itself a file and needs an inode, which would be
    // missing the other way round.
    if (c.noSpace) dir.fillSpace("riempitivo");
    if (c.noInodes) dir.fillInodes("vuoto");
    // Listed after the fillers were made, so that they count among the names that must still be
    // there.
    const std::set<std::string> names = namesIn(dir.path());

    PosixSaveOptions options;
    options.unnamedTemporary = unnamed;
    // A folder apart from the full one, so the copy of the earlier bytes has somewhere to go.
    const Scratch cache;
    options.cacheFolder = cache / "menutrave";
    const std::string bytes = documentBytes('n', 300000);
    const std::string message = failureOf([&] {
        saveFilesPosix({FileToSave{target, contentOf(bytes)}}, options);
    });
    EXPECT_EQ(namesIn(dir.path()), names);
    if (c.succeeds) {
        EXPECT_EQ(message, "(no error)");
        EXPECT_TRUE(readFile(target) == bytes);
    } else {
        EXPECT_EQ(message, cannotWrite(target, noSpace));
        EXPECT_TRUE(readFile(target) == earlier) << "the earlier file changed";
    }
    if (c.noInodes) {
        // A new file has no room at all.
        EXPECT_EQ(failureOf([&] {
                      // The space may be free in this case and the message still speaks of space:
                      // the system gives the same error, ENOSPC, when inodes run out.
                      saveFilesPosix({FileToSave{dir / "nuovo.dxf", contentOf(bytes)}}, options);
                  }),
                  cannotCreate(dir / "nuovo.dxf", noSpace));
        EXPECT_EQ(namesIn(dir.path()), names);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, FullTmpfs,
                         ::testing::Combine(::testing::ValuesIn(fullCases), ::testing::Bool()),
                         [](const auto& info) {
                             // Only the named variant gets a suffix, for instance NoInodesInPlace
                             // and NoInodesInPlaceNamedTemporary, which keeps the names in the
                             // product distinct.
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "" : "NamedTemporary");
                         });

// ---- messages ----

TEST(SaveMessages, TheSystemsReasonWithoutTrailingStopsAndBlanks) {
    const Scratch dir;
    // The working folder belongs to the whole process, so it is put back before anything is
    // checked. failureOf returns the error as text, so nothing is thrown past that step.
    const std::string cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    const std::string message =
        failureOf([] { saveFile("mancante/x.dxf", contentOf("x"), SaveMessages::plainDxf); });
    std::filesystem::current_path(cwd);
    // The path was given relative and must come out in full, while the reason keeps the system's
    // English words.
    EXPECT_EQ(message, "Cannot create file \"" + (dir / "mancante/x.dxf") + "\". No such file or directory");
    // Blanks, line ends and stops are taken off the end in any mixture until another character is
    // met; a reason made only of stops ends up empty.
    EXPECT_EQ(messages::trimmedReason("Disk full. \r\n\t."), "Disk full");
    EXPECT_EQ(messages::trimmedReason("..."), "");
    // A reason without Italian words of its own is the system's, trimmed.
    EXPECT_EQ(save_detail::errnoReason(4242, "Unknown error 4242.\n"), "Unknown error 4242");
}

// The plain DXF drawing keeps the system's words and "Stream write error";
// every other file says in Italian which file (the full path) and why.
TEST(SaveMessages, EachStyleSaysWhatFailed) {
    const Scratch dir;
    // Fails without calling the sink, so no system call went wrong and there is no errno to
    // explain it.
    const FileContent failing = [](const ByteSink&) { return false; };
    struct Case {
        std::string path;  // relative to dir, or absolute
        FileContent content;
        std::string plainDxf, italian;
    };
    const Case cases[] = {
        {"mancante/x.dxf", contentOf("x"),
         "Cannot create file \"" + (dir / "mancante/x.dxf") + "\". No such file or directory",
         cannotCreate(dir / "mancante/x.dxf", "la cartella o il file non esiste")},
        {"/dev/full", contentOf("x"), "Stream write error", cannotWrite("/dev/full", noSpace)},
        // The content could not be made: the system has nothing to say.
        {"x.dxf", failing, "Stream write error",
         cannotWrite(dir / "x.dxf", "il contenuto non è stato scritto per intero")},
    };
    const std::string cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    for (const Case& c : cases) {
        // The same path and content are saved twice, once in each style, so the two sentences
        // describe the same failure. saveFiles is called without a style and gives the Italian
        // one.
        EXPECT_EQ(failureOf([&] { saveFile(c.path, c.content, SaveMessages::plainDxf); }), c.plainDxf);
        EXPECT_EQ(failureOf([&] { saveFiles({FileToSave{c.path, c.content}}); }), c.italian);
    }
    std::filesystem::current_path(cwd);
    EXPECT_TRUE(namesIn(dir.path()).empty());
}

// ---- one file named twice ----

// Only the last entry's bytes would stay: refused before anything is
// opened, whichever way the two paths reach the file.
TEST(SaveFiles, OneFileNamedTwiceIsRefusedBeforeAnythingIsWritten) {
    const Scratch dir;
    ASSERT_EQ(::mkdir((dir / "sub").c_str(), 0755), 0);
    writeFile(dir / "a.dxf", "earlier");
    writeFile(dir / "b.dxf", "earlier b");
    ASSERT_EQ(::link((dir / "a.dxf").c_str(), (dir / "collegato.dxf").c_str()), 0);
    ASSERT_EQ(::symlink("a.dxf", (dir / "simbolico.dxf").c_str()), 0);
    ASSERT_EQ(::symlink("sub/nuovo.dxf", (dir / "appeso.dxf").c_str()), 0);
    const std::set<std::string> names = namesIn(dir.path());
    const std::string refused = "è indicato per più di un salvataggio: nessun file è stato scritto";

    struct Case {
        std::vector<std::string> paths;
        std::string message;  // "(no error)" when they are different files
    };
    // The path named in each refusal is the later one of the two that meet, spelled as the caller
    // gave it: sub/../a.dxf is not shortened. The refused cases come before the one that succeeds,
    // because that one overwrites a.dxf and b.dxf, which the refusals expect unchanged.
    const Case cases[] = {
        {{dir / "a.dxf", dir / "a.dxf"}, "Il file \"" + (dir / "a.dxf") + "\" " + refused},
        {{dir / "a.dxf", dir / "sub/../a.dxf"}, "Il file \"" + (dir / "sub/../a.dxf") + "\" " + refused},
        {{dir / "collegato.dxf", dir / "b.dxf", dir / "a.dxf"},
         "Il file \"" + (dir / "a.dxf") + "\" " + refused},
        {{dir / "simbolico.dxf", dir / "a.dxf"}, "Il file \"" + (dir / "a.dxf") + "\" " + refused},
        {{dir / "nuovo.dxf", dir / "./nuovo.dxf"}, "Il file \"" + (dir / "./nuovo.dxf") + "\" " + refused},
        {{dir / "appeso.dxf", dir / "sub/nuovo.dxf"},
         "Il file \"" + (dir / "sub/nuovo.dxf") + "\" " + refused},
        {{dir / "a.dxf", dir / "b.dxf", dir / "nuovo.dxf"}, "(no error)"},
        // A stream takes each file in turn; nothing there is replaced.
        {{"/dev/null", "/dev/null"}, "(no error)"},
    };
    for (const Case& c : cases) {
        std::vector<FileToSave> files;
        for (const std::string& path : c.paths) files.push_back(FileToSave{path, contentOf("new")});
        EXPECT_EQ(failureOf([&] { saveFiles(files); }), c.message) << c.paths.back();
        if (c.message != "(no error)") {
            EXPECT_EQ(readFile(dir / "a.dxf"), "earlier");
            EXPECT_EQ(readFile(dir / "b.dxf"), "earlier b");
            EXPECT_EQ(namesIn(dir.path()), names);
            // The dangling link points in here, so this shows that not even its missing target was
            // created.
            EXPECT_TRUE(namesIn(dir / "sub").empty());
        }
    }
    // Written only by the case with three different files; the refusals that name the same path
    // have to leave it missing.
    EXPECT_EQ(readFile(dir / "nuovo.dxf"), "new");
}

// ---- recovery of a rewrite in place cut short by SIGKILL ----

// Who writes, is killed and starts again: the test's own user, and another
// one when the test runs as root.
struct User {
    const char* name;
    // When true, the writer and the later starts run under otherUser's ids, which needs root.
    bool other;
};
void PrintTo(const User& u, std::ostream* os) { *os << u.name; }
const User users[] = {{"ThisUser", false}, {"OtherUser", true}};

// A hard-linked file half rewritten by a writer killed with SIGKILL: new
// pages at its start, its earlier bytes after them.
class Interrupted {
public:
    explicit Interrupted(const User& user) : user_(user) {
        // The two folders are made by the test's own user; without the change of owner the other
        // user could create nothing in them.
        if (user_.other) {
            chownToUser(dir_.path());
            chownToUser(cache_.path());
        }
    }

    std::string run(const std::function<void()>& f) const {
        return user_.other ? inChild(f, otherUser, otherGroup) : inChild(f);
    }
    // What the next start tells the user, one notice a line.
    std::string recover() const {
        // The notices are thrown as an error because that text is the one thing a child hands
        // back. An empty result therefore means that recovery ran and had nothing to say, and
        // differs from "(no error)".
        return run([this] {
            std::string said;
            for (const std::string& notice : save_detail::recoverInterruptedSavesIn(cache()))
                said += notice + "\n";
            throw Error(said);
        });
    }
    std::string save(const std::string& bytes) const {
        return run([&] { saveFilesPosix({FileToSave{target(), contentOf(bytes)}}, options()); });
    }
    // The writer: killed once it has written eight pieces of the new bytes.
    std::function<void()> killedWriter() const {
        return [this] {
            // The content is asked for twice. The first pass runs through and leaves the target as
            // it was; the second is the one that writes over it, so only there does the kill leave
            // the file half rewritten.
            int pass = 0;
            saveFilesPosix({FileToSave{target(),
                                       [&](const ByteSink& sink) {
                                           ++pass;
                                           for (std::size_t at = 0; at < newer.size(); at += 65536) {
                                               // Comes before the ninth piece is handed over, so
                                               // exactly 8 * 65536 = 524,288 new bytes are in the
                                               // file.
                                               if (pass == 2 && at == 8 * 65536) ::kill(::getpid(), SIGKILL);
                                               const std::size_t n =
                                                   std::min<std::size_t>(65536, newer.size() - at);
                                               if (!sink(newer.data() + at, n)) return false;
                                           }
                                           return true;
                                       }}},
                           options());
        };
    }
    // The two names of the file, with its earlier bytes, and the writer
    // killed halfway.
    void killMidRewrite() const {
        // The file is created by the user under test, not by root, so that its owner is the one
        // who will later save and recover it.
        ASSERT_EQ(run([this] {
                      writeFile(target(), earlier, 0640);
                      if (::link(target().c_str(), (dir_ / "b.dxf").c_str()) != 0) throw Error("link");
                  }),
                  "(no error)");
        ASSERT_EQ(run(killedWriter()), "(killed by signal 9)");
        const std::string half = readFile(target());
        // The 524,288 bytes written fall short of the earlier 1,310,843, so the size has not
        // changed yet and the end of the file is still the old one.
        ASSERT_EQ(half.size(), earlier.size());
        ASSERT_TRUE(half.compare(0, 8 * 65536, newer, 0, 8 * 65536) == 0) << "not rewritten halfway";
        ASSERT_TRUE(half.compare(8 * 65536, std::string::npos, earlier, 8 * 65536) == 0);
    }
    // Finds the copy by its ending, since the rest of its name holds parts that differ from run to
    // run. It exists only between the kill and a recovery that restores the file.
    std::string copyPath() const {
        for (const std::string& name : namesIn(dir_.path()))
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".bak") == 0) return dir_ / name;
        return "(no copy)";
    }

    std::string target() const { return dir_ / "a.dxf"; }
    std::string cache() const { return cache_ / "menutrave"; }
    const Scratch& dir() const { return dir_; }
    PosixSaveOptions options() const {
        PosixSaveOptions o;
        o.cacheFolder = cache();
        return o;
    }
    void chownToUser(const std::string& path) const {
        if (user_.other) {
            // lchown changes the entry itself and would not go through a symbolic link to its
            // target.
            EXPECT_EQ(::lchown(path.c_str(), otherUser, otherGroup), 0) << path;
        }
    }

    // 1,310,843 bytes against 1,966,157 below. Both have a remainder past the last whole piece, so
    // the short final piece is exercised too.
    const std::string earlier = documentBytes('o', 20 * 65536 + 123);
    const std::string newer = documentBytes('n', 30 * 65536 + 77);

private:
    User user_;
    Scratch dir_, cache_;
};

void flipByte(const std::string& path, off_t at) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    char byte = 0;
    ASSERT_EQ(::pread(fd, &byte, 1, at), 1);
    // Flipping a bit always gives a different byte, and writing it back at the same offset keeps
    // size and inode, so only the content can reveal the change.
    byte = static_cast<char>(byte ^ 0x20);
    ASSERT_EQ(::pwrite(fd, &byte, 1, at), 1);
    ::close(fd);
}

// What the user may have done to the half-written file before the next
// start; only a file still exactly as the writer left it gets its earlier
// bytes back.
struct Tampering {
    const char* name;
    // Runs in the test's own process, between the kill and the next start. A plain function
    // pointer is enough because the lambdas in the table capture nothing.
    void (*act)(const std::string& folder, const std::string& target);
    bool restored;
};
void PrintTo(const Tampering& t, std::ostream* os) { *os << t.name; }

// From a file that nobody touched to one whose name now leads elsewhere. New times alone are no
// reason to refuse, so the file's content and identity have to decide and not its dates. The
// changed bytes lie on either side of the 524,288 where the writer stopped: 100 before it,
// 1,310,820 after it.
const Tampering tamperings[] = {
    {"Untouched", [](const std::string&, const std::string&) {}, true},
    {"TimesChanged",
     [](const std::string&, const std::string& target) {
         ASSERT_EQ(::utimensat(AT_FDCWD, target.c_str(), nullptr, 0), 0);
     },
     true},
    {"RepairedInPlace",
     [](const std::string&, const std::string& target) { writeFile(target, "riparato a mano\n", 0640); },
     false},
    {"RepairedInPlaceToTheSameSize",
     [](const std::string&, const std::string& target) {
         // The same length as the earlier bytes, so comparing sizes would not notice this repair.
         writeFile(target, documentBytes('r', 20 * 65536 + 123), 0640);
     },
     false},
    {"ByteChangedInTheNewPart", [](const std::string&, const std::string& target) { flipByte(target, 100); },
     false},
    {"ByteChangedInTheEarlierPart",
     [](const std::string&, const std::string& target) { flipByte(target, 20 * 65536 + 100); }, false},
    {"Appended",
     [](const std::string&, const std::string& target) {
         std::ofstream(target, std::ios::binary | std::ios::app) << "x";
     },
     false},
    {"CutShort",
     [](const std::string&, const std::string& target) { ASSERT_EQ(::truncate(target.c_str(), 65536), 0); },
     false},
    // A new file under the name, which the file system may give the same
    // inode.
    {"RemovedAndMadeAgain",
     [](const std::string& folder, const std::string& target) {
         // Both names have to go before the inode is freed and its number can be given to the new
         // file.
         ASSERT_EQ(::unlink(target.c_str()), 0);
         ASSERT_EQ(::unlink((folder + "/b.dxf").c_str()), 0);
         writeFile(target, "di nuovo\n", 0640);
     },
     false},
    // The broken file moved aside: its other name still shows it.
    {"MovedAside",
     [](const std::string& folder, const std::string& target) {
         ASSERT_EQ(::rename(target.c_str(), (folder + "/spostato.dxf").c_str()), 0);
     },
     false},
    {"ReplacedByALink",
     [](const std::string& folder, const std::string& target) {
         ASSERT_EQ(::rename(target.c_str(), (folder + "/spostato.dxf").c_str()), 0);
         // Opening the old path still reaches the very same inode, this time through a link, so an
         // identity check that follows links would be satisfied.
         ASSERT_EQ(::symlink("spostato.dxf", target.c_str()), 0);
     },
     false},
};

class RecoveryAfterKill : public ::testing::TestWithParam<std::tuple<Tampering, User>> {};

TEST_P(RecoveryAfterKill, RestoresOnlyAFileAsTheWriterLeftIt) {
    const auto& [tampering, user] = GetParam();
    if (user.other && ::geteuid() != 0) GTEST_SKIP() << "only root can run as another user";
    const Interrupted w(user);
    w.killMidRewrite();
    // An ASSERT inside killMidRewrite returns only from that method, so the test has to look for
    // itself before going on with a file in an unknown state.
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    // Looked up now because a successful recovery deletes the copy.
    const std::string copy = w.copyPath();
    tampering.act(w.dir().path(), w.target());
    // Everything in the folder after the tampering, the copy included. In the refused cases
    // recovery may not change a byte of it.
    std::map<std::string, std::string> left;
    for (const std::string& name : namesIn(w.dir().path())) left[name] = readFile(w.dir() / name);

    if (tampering.restored) {
        EXPECT_EQ(w.recover(), "");
        EXPECT_TRUE(readFile(w.target()) == w.earlier) << "not restored";
        EXPECT_TRUE(readFile(w.dir() / "b.dxf") == w.earlier);
        EXPECT_EQ(namesIn(w.dir().path()), (std::set<std::string>{"a.dxf", "b.dxf"}));
    } else {
        // The notice gives both paths, so the user can fetch the earlier bytes by hand; the copy
        // therefore has to survive this start and the next ones.
        EXPECT_EQ(w.recover(), messages::recoveryCopyKept(w.target(), copy) + "\n");
        for (const auto& [name, bytes] : left) EXPECT_TRUE(readFile(w.dir() / name) == bytes) << name;
        EXPECT_EQ(namesIn(w.dir().path()).size(), left.size());
        EXPECT_TRUE(readFile(copy) == w.earlier) << "the earlier bytes are lost";
        // Said once.
        EXPECT_EQ(w.recover(), "");
        EXPECT_TRUE(readFile(copy) == w.earlier);
        for (const auto& [name, bytes] : left) EXPECT_TRUE(readFile(w.dir() / name) == bytes) << name;
    }
    // Whichever way it went, the journal is finished with and no later start comes back to it.
    EXPECT_EQ(namesIn(w.cache()), std::set<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Table, RecoveryAfterKill,
                         ::testing::Combine(::testing::ValuesIn(tamperings), ::testing::ValuesIn(users)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
                         });

class RecoveryOf : public ::testing::TestWithParam<User> {};

// The dead writer's process id taken by a process that lives on (here the
// writer itself, not yet reaped): its journal's lock is free, so the next
// start restores the file at once, and the user's next save is never undone.
TEST_P(RecoveryOf, AWriterWhoseProcessIdLivesOn) {
    const User& user = GetParam();
    if (user.other && ::geteuid() != 0) GTEST_SKIP() << "only root can run as another user";
    const Interrupted w(user);
    ASSERT_EQ(w.run([&] {
        writeFile(w.target(), w.earlier, 0640);
        if (::link(w.target().c_str(), (w.dir() / "b.dxf").c_str()) != 0) throw Error("link");
    }),
              "(no error)");
    // Forked by hand, because inChild reaps its child and the process id would then be gone.
    const pid_t writer = ::fork();
    if (writer == 0) {
        if (user.other &&
            (::setgroups(0, nullptr) != 0 || ::setresgid(otherGroup, otherGroup, otherGroup) != 0 ||
             ::setresuid(otherUser, otherUser, otherUser) != 0))
            ::_exit(3);
        // Does not return when the kill works. If it did, the exit below would make the parent see
        // a normal end where it expects CLD_KILLED.
        failureOf(w.killedWriter());
        ::_exit(0);
    }
    ASSERT_GT(writer, 0);
    siginfo_t info{};
    // WNOWAIT reports the death but leaves the process unreaped, so its id stays taken until the
    // waitpid further down.
    ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(writer), &info, WEXITED | WNOWAIT), 0);
    EXPECT_EQ(info.si_code, CLD_KILLED);
    // Signal 0 only asks whether the process exists, and a zombie does. A recovery that judged the
    // writer by its process id would take it for alive.
    ASSERT_EQ(::kill(writer, 0), 0) << "the process id no longer answers";

    EXPECT_EQ(w.recover(), "");
    EXPECT_TRUE(readFile(w.target()) == w.earlier) << "not restored while the process id lives";
    const std::string saved = documentBytes('s', 70000);
    EXPECT_EQ(w.save(saved), "(no error)");
    ::waitpid(writer, nullptr, 0);
    // Had the first recovery left the journal, this one would bring the earlier bytes back over
    // the newer save.
    EXPECT_EQ(w.recover(), "");
    EXPECT_TRUE(readFile(w.target()) == saved) << "the newer save was undone";
    EXPECT_TRUE(readFile(w.dir() / "b.dxf") == saved);
    EXPECT_EQ(namesIn(w.cache()), std::set<std::string>{});
}

// A writer still at work holds its journal: left alone, whoever starts.
TEST_P(RecoveryOf, AWriterStillAtWorkIsLeftAlone) {
    const User& user = GetParam();
    if (user.other && ::geteuid() != 0) GTEST_SKIP() << "only root can run as another user";
    const Interrupted w(user);
    ASSERT_EQ(w.run([&] {
        writeFile(w.target(), w.earlier, 0640);
        if (::link(w.target().c_str(), (w.dir() / "b.dxf").c_str()) != 0) throw Error("link");
    }),
              "(no error)");
    // One pipe tells the test that the writer has stopped, the other lets the writer go on, so the
    // order of events does not hang on timing.
    int paused[2], resume[2];
    ASSERT_EQ(::pipe(paused), 0);
    ASSERT_EQ(::pipe(resume), 0);
    std::string outcome;
    // run waits for its child, so it needs a thread of its own while the test starts a recovery
    // beside it.
    std::thread writer([&] {
        outcome = w.run([&] {
            int pass = 0;
            saveFilesPosix({FileToSave{w.target(),
                                       [&](const ByteSink& sink) {
                                           // The second pass is the rewrite itself, so at this
                                           // point the journal exists and its writer is alive.
                                           if (++pass == 2) {
                                               char c = 0;
                                               (void)!::write(paused[1], "p", 1);
                                               (void)!::read(resume[0], &c, 1);
                                           }
                                           return sink(w.newer.data(), w.newer.size());
                                       }}},
                           w.options());
        });
    });
    char c = 0;
    // Returns only when the writer has reached its pause, so the recovery below surely meets a
    // journal in use.
    ASSERT_EQ(::read(paused[0], &c, 1), 1);
    EXPECT_EQ(w.recover(), "");
    EXPECT_EQ(namesEnding(w.cache(), ".journal").size(), 1u) << "the live writer's journal was taken";
    ASSERT_EQ(::write(resume[1], "r", 1), 1);
    writer.join();
    for (const int fd : {paused[0], paused[1], resume[0], resume[1]}) ::close(fd);
    // The writer must be able to finish as if nobody had looked: had its journal or copy been
    // taken away, the save would not end cleanly.
    EXPECT_EQ(outcome, "(no error)");
    EXPECT_TRUE(readFile(w.target()) == w.newer);
    EXPECT_EQ(namesIn(w.cache()), std::set<std::string>{});
}

// A journal in the user's cache that this program did not write as it
// writes them, or an earlier version's, is never trusted: set aside with a
// notice, and no file it names is deleted or overwritten.
struct HostileJournal {
    const char* name;
    // The journal's text, from the victim's path and identity, a missing
    // path, and the copy and journal names the program would give.
    std::string (*text)(const std::string& victim, const struct stat& st, const std::string& missing,
                        const std::string& evil, const struct stat& evilSt);
};
void PrintTo(const HostileJournal& h, std::ostream* os) { *os << h.name; }

std::string oldJournal(dev_t device, ino_t inode, const std::string& target, const std::string& copy) {
    // The two paths follow each other with nothing between them, so only the lengths in the second
    // line tell where the first ends. That is what the entries with wrong sizes play on.
    return "menutrave in-place journal 1\n" + std::to_string(device) + " " + std::to_string(inode) + " " +
           std::to_string(target.size()) + " " + std::to_string(copy.size()) + "\n" + target + copy;
}
std::string newJournal(dev_t device, ino_t inode, const struct stat& copySt, const std::string& target,
                       const std::string& copy) {
    // Adds the copy's device, inode and size to the earlier layout. The journals built here end in
    // two empty lines.
    return "menutrave in-place journal 2\n" + std::to_string(device) + " " + std::to_string(inode) + " " +
           std::to_string(copySt.st_dev) + " " + std::to_string(copySt.st_ino) + " " +
           std::to_string(copySt.st_size) + " 0 " + std::to_string(target.size()) + " " +
           std::to_string(copy.size()) + "\n" + target + copy + "\n\n";
}

// The victim is given once as the copy, which a recovery might delete, and once as the target,
// which it might overwrite. The journals with real identities pass a check of device and inode, so
// something else has to turn them down.
const HostileJournal hostileJournals[] = {
    {"OldFormatWithAnyFileAsCopy",
     [](const std::string& victim, const struct stat&, const std::string& missing, const std::string&,
        const struct stat&) { return oldJournal(1, 1, missing, victim); }},
    {"OldFormatWithAnyFileAsTarget",
     [](const std::string& victim, const struct stat& st, const std::string&, const std::string& evil,
        const struct stat&) { return oldJournal(st.st_dev, st.st_ino, victim, evil); }},
    {"AnyFileAsCopy",
     [](const std::string& victim, const struct stat& st, const std::string& missing, const std::string&,
        const struct stat&) { return newJournal(1, 1, st, missing, victim); }},
    {"TargetOfAnotherName",
     [](const std::string& victim, const struct stat& st, const std::string&, const std::string& evil,
        const struct stat& evilSt) { return newJournal(st.st_dev, st.st_ino, evilSt, victim, evil); }},
    {"SizesPastTheLargestNumber",
     [](const std::string& victim, const struct stat&, const std::string& missing, const std::string&,
        const struct stat&) {
         // Past the text, wrapping round to its length.
         const std::size_t rest = missing.size() + victim.size();
         return "menutrave in-place journal 1\n1 1 " + std::to_string(rest + 5) + " " +
                std::to_string(std::numeric_limits<std::uint64_t>::max() - 4) + "\n" + missing + victim;
     }},
    {"NumbersPastTheLargest",
     [](const std::string& victim, const struct stat&, const std::string& missing, const std::string&,
        const struct stat&) {
         // The long number does not fit in 64 bits, and the one after it is the largest that does.
         return "menutrave in-place journal 2\n1 1 1 1 1 99999999999999999999999 18446744073709551615 2\n" +
                missing + victim + "\n\n";
     }},
    {"Empty", [](const std::string&, const struct stat&, const std::string&, const std::string&,
                 const struct stat&) { return std::string(); }},
};

class RecoveryRefuses : public ::testing::TestWithParam<std::tuple<HostileJournal, User>> {};

TEST_P(RecoveryRefuses, AJournalItDidNotWrite) {
    const auto& [hostile, user] = GetParam();
    if (user.other && ::geteuid() != 0) GTEST_SKIP() << "only root can run as another user";
    const Interrupted w(user);
    const std::string victim = w.dir() / "vittima.txt";
    writeFile(victim, "dati dell'utente\n", 0644);
    w.chownToUser(victim);
    ASSERT_EQ(::mkdir(w.cache().c_str(), 0700), 0);
    w.chownToUser(w.cache());
    // The name has to carry a writer that is gone, or the journal might be left alone as one still
    // in use and its text not be judged at all.
    const std::string writer = std::to_string(deadProcess());
    // Journal and copy share this stem and have the form the program gives its own, so it is the
    // content and not the name that must lead to the refusal.
    const std::string stem = ".altro.dxf.menutrave-" + writer + "-0a1b2c";
    const std::string evil = w.cache() + "/" + stem + ".bak";
    writeFile(evil, "estraneo\n", 0600);
    w.chownToUser(evil);
    const std::string journal = w.cache() + "/" + stem + ".journal";
    // The identities come from the real files, so the journal is as convincing as each case
    // allows. Its target in the first cases, altro.dxf, does not exist.
    writeFile(journal, hostile.text(victim, statOf(victim), w.dir() / "altro.dxf", evil, statOf(evil)), 0600);
    w.chownToUser(journal);

    // The journal is renamed and not deleted, and the notice names both its old and its new place.
    EXPECT_EQ(w.recover(),
              messages::badRecoveryJournal(journal, w.cache() + "/" + stem + ".scartato") + "\n");
    EXPECT_EQ(readFile(victim), "dati dell'utente\n");
    EXPECT_EQ(readFile(evil), "estraneo\n");
    EXPECT_EQ(namesIn(w.cache()), (std::set<std::string>{stem + ".bak", stem + ".scartato"}));
    // The new ending is no longer that of a journal, so the next start passes over the file in
    // silence.
    EXPECT_EQ(w.recover(), "");
    EXPECT_EQ(readFile(victim), "dati dell'utente\n");
}

INSTANTIATE_TEST_SUITE_P(Table, RecoveryRefuses,
                         ::testing::Combine(::testing::ValuesIn(hostileJournals), ::testing::ValuesIn(users)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
                         });
INSTANTIATE_TEST_SUITE_P(Table, RecoveryOf, ::testing::ValuesIn(users),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace menutrave
