// One failure reads the same wherever it happens: the window's error box, the
// batch command's standard error and the page's core (whose text comes from
// the same function, checked against the batch command under node).
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <atomic>
#include <cstdlib>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "calc/display.h"
#include "calc/error.h"
#include "calc/failure.h"
#include "support/calc_command.h"
#include "support/default_inputs.h"
#include "support/run.h"
#include "support/temp_folder.h"
#include "support/window_fixture.h"

namespace {

// Allocations of at least this many bytes fail while it is not zero: the
// window's out-of-memory path, as the batch command's is reached through the
// preloaded allocator.
std::atomic<std::size_t> failAllocationsFrom{0};

}  // namespace

void* operator new(std::size_t size) {
    const std::size_t from = failAllocationsFrom.load();
    if (from != 0 && size >= from) throw std::bad_alloc();
    if (void* p = std::malloc(size != 0 ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace menutrave::ui {
namespace {

using testing::defaultInputs;

// Below the drawing's pixels (320 × 300 bytes), above anything allocated
// before the calculation needs them.
constexpr std::size_t largeAllocation = 64 * 1024;

struct Failure {
    const char* name;
    std::string L;            // as typed
    bool dxfInMissingFolder;  // export the drawing into a folder that does not exist
    bool memoryRunsOut;       // allocations from largeAllocation on fail
};

class FailureTest : public testing::WindowFixture {
protected:
    std::string missingDxf() const { return inFolder(QStringLiteral("mancante/x.dxf")).toStdString(); }

    // What the error box says.
    std::string inTheWindow(const Failure& f) {
        openWindow();
        shown.clear();
        child<QLineEdit>("ltxt")->setText(QString::fromStdString(f.L));
        if (f.memoryRunsOut) failAllocationsFrom = largeAllocation;
        child<QPushButton>("calcolo")->click();
        failAllocationsFrom = 0;
        if (f.dxfInMissingFolder) {
            EXPECT_TRUE(shown.empty());
            answer = QString::fromStdString(missingDxf());
            child<QPushButton>("esporta")->click();
        }
        EXPECT_EQ(shown.size(), 1u) << f.name;
        return shown.empty() ? std::string() : shown.back().text.toStdString();
    }

    // What the batch command prints on standard error, its one line.
    std::string fromTheBatchCommand(const Failure& f) {
        std::vector<std::string> args{"--sep", ","};
        if (f.dxfInMissingFolder) args.insert(args.end(), {"--dxf", missingDxf()});
        // The batch command makes the drawing's pixels only for a PNG.
        if (f.memoryRunsOut) args.insert(args.end(), {"--png", scratch.path() + "/x.png"});
        args.insert(args.end(), {"--", f.L, *defaultInputs.Q, *defaultInputs.Ms, *defaultInputs.Ts});
        testing::RunSettings settings;
        if (f.memoryRunsOut) {
            settings.environment.push_back("LD_PRELOAD=" MENUTRAVE_FAILING_MALLOC);
            settings.environment.push_back("MENUTRAVE_FAIL_ALLOCATIONS_FROM=" +
                                           std::to_string(largeAllocation));
        }
        const testing::Outcome o = testing::runCalc(args, scratch.path(), settings);
        EXPECT_EQ(o.exitCode, 1) << f.name << ": " << o.err;
        if (o.err.empty() || o.err.back() != '\n') return o.err;
        return o.err.substr(0, o.err.size() - 1);
    }

    testing::TempFolder scratch;
};

TEST_F(FailureTest, EachFailureReadsTheSameInTheWindowAndTheBatchCommand) {
    // The sanitizer's allocator and an emulated command's are not the C
    // library's, which the preloaded one stands in front of.
    const bool preloadWorks = !MENUTRAVE_UNDER_ASAN && !testing::calcEmulated();
    const Failure failures[] = {
        {"bad field", "abc", false, false},
        {"out of memory", *defaultInputs.L, false, true},
        {"unwritable file", *defaultInputs.L, true, false},
    };
    // What each must say, in the core's own words.
    const std::string expected[] = {
        shownMessage(messages::invalidFloat("abc")),
        shownMessage(messages::outOfMemory),
        shownMessage(messages::cannotCreateFile(missingDxf(), "No such file or directory")),
    };
    for (std::size_t k = 0; k < std::size(failures); ++k) {
        const Failure& f = failures[k];
        const std::string window = inTheWindow(f);
        EXPECT_EQ(window, expected[k]) << f.name;
        if (f.memoryRunsOut && !preloadWorks) {
            std::cout << "[  NOTE    ] " << f.name << ": the batch command's run left out\n";
            continue;
        }
        EXPECT_EQ(fromTheBatchCommand(f), window) << f.name;
    }
}

// The page's core shows whatever it catches through the same function; an
// allocation failure cannot be forced there, so the texts are compared here.
TEST(FailureMessage, EveryKindOfThrowHasOneTextAsShown) {
    const struct {
        std::exception_ptr failure;
        std::string message;
    } cases[] = {
        {std::make_exception_ptr(Error(messages::invalidFloat("abc"))), messages::invalidFloat("abc")},
        {std::make_exception_ptr(Error(std::string("a\0b", 3))), std::string("a\0b", 3)},
        {std::make_exception_ptr(std::bad_alloc()), messages::outOfMemory},
        {std::make_exception_ptr(std::bad_array_new_length()), messages::outOfMemory},
        {std::make_exception_ptr(std::runtime_error("altro (x)")), "altro (x)"},
        {std::make_exception_ptr(42), messages::unknownFailure},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(failureMessage(c.failure), c.message);
        try {
            std::rethrow_exception(c.failure);
        } catch (...) {
            EXPECT_EQ(shownMessageOfCurrentException(), shownMessage(c.message));
        }
    }
}

}  // namespace
}  // namespace menutrave::ui
