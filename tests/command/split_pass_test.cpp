// A pass whose samples are worked out in runs by other threads leaves what
// the plain pass leaves: the same drawing text, pixels, labels, bar, observed
// samples and failure, whatever order the runs are worked out in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "calc/error.h"
#include "command/calculate.h"
#include "io/tasks.h"
#include "support/default_inputs.h"
#include "support/error_message.h"

namespace menutrave {
namespace {

using testing::spanTexts;

// Starts nothing: every piece waits until one is waited for, and then all
// that wait run in the order `order` gives, so that a run worked out late,
// early or out of turn shows in what the pass leaves.
class OutOfOrderTasks final : public Tasks {
public:
    enum class Order { reversed, shuffled };
    OutOfOrderTasks(unsigned width, Order order) : width_(width), order_(order) {}

    unsigned width() const override { return width_; }

    std::unique_ptr<Running> start(std::function<void()> work) override {
        auto job = std::make_shared<Job>();
        job->work = std::move(work);
        pending_.push_back(job);
        ++started_;
        return std::make_unique<Handle>(*this, job);
    }

    int started() const { return started_; }

private:
    struct Job {
        std::function<void()> work;
        bool done = false;
    };
    class Handle final : public Running {
    public:
        Handle(OutOfOrderTasks& owner, std::shared_ptr<Job> job) : owner_(owner), job_(std::move(job)) {}
        ~Handle() override {
            // Dropped where it has not run.
            job_->done = true;
        }
        void wait() override {
            if (!job_->done) owner_.runPending();
        }

    private:
        OutOfOrderTasks& owner_;
        std::shared_ptr<Job> job_;
    };

    void runPending() {
        std::vector<std::shared_ptr<Job>> jobs(pending_.begin(), pending_.end());
        pending_.clear();
        if (order_ == Order::reversed) std::reverse(jobs.begin(), jobs.end());
        else std::shuffle(jobs.begin(), jobs.end(), random_);
        for (const auto& job : jobs) {
            if (job->done) continue;
            job->work();
            job->done = true;
        }
    }

    unsigned width_;
    Order order_;
    std::deque<std::shared_ptr<Job>> pending_;
    std::mt19937 random_{20261217};
    int started_ = 0;
};

// The window in memory, with every effect written down in order.
struct RecordingWindow final : CalculationEffects {
    MemoryWindow window;
    std::vector<std::string> log;

    void showIntervalCount(const std::string& t) override {
        note("ntxt " + t);
        window.showIntervalCount(t);
    }
    void showFirstZero(const std::string& t) override {
        note("pntxt " + t);
        window.showFirstZero(t);
    }
    void showLastZero(const std::string& t) override {
        note("untxt " + t);
        window.showLastZero(t);
    }
    void showMaxMoment(const std::string& t) override {
        note("Mcamptxt " + t);
        window.showMaxMoment(t);
    }
    void showMaxPosition(const std::string& t) override {
        note("xmaxtxt " + t);
        window.showMaxPosition(t);
    }
    void setBarMaximum(std::int32_t m) override {
        note("max " + std::to_string(m));
        window.setBarMaximum(m);
    }
    void setBarPosition(std::int32_t p) override {
        note("bar " + std::to_string(p));
        window.setBarPosition(p);
    }
    Surface& surface() override { return window.surface(); }
    DxfDocument& document() override { return window.document(); }
    bool drawsSurface() const override { return window.surfaceWanted; }
    bool keepsDocument() const override { return window.documentWanted; }

private:
    void note(std::string line) { log.push_back(std::move(line)); }
};

struct Observed final : SampleObserver {
    std::vector<MomentSample> samples;
    void observe(const MomentSample& s) override { samples.push_back(s); }
};

// What a window keeps (surface and document), what the batch command keeps
// without files (nothing), and the drawing made in the pass.
enum class Keeps { window, labels, stream };

struct Outcome {
    std::string failure;
    std::vector<std::string> log;
    std::string drawing;  // the document's text, or the streamed one
    std::vector<std::uint8_t> pixels;
    std::vector<MomentSample> observed;
    std::optional<Results> results;
};

Outcome runPass(const FormReading& reading, Keeps keeps, Tasks* tasks) {
    Outcome o;
    RecordingWindow fx;
    fx.window.surfaceWanted = fx.window.documentWanted = keeps == Keeps::window;
    Observed observer;
    std::string streamed;
    std::optional<DxfStream> stream;
    if (keeps == Keeps::stream)
        stream.emplace(
            [](void* context, const char* data, std::size_t size) {
                static_cast<std::string*>(context)->append(data, size);
                return true;
            },
            &streamed);
    o.failure = testing::failureOf(
        [&] { o.results = calculate(reading, ',', fx, &observer, stream ? &*stream : nullptr, tasks); });
    if (stream) stream->flush();
    o.log = std::move(fx.log);
    o.drawing = keeps == Keeps::stream ? streamed : fx.window.doc.text();
    if (fx.window.drawing) {
        const Surface& s = *fx.window.drawing;
        o.pixels.assign(s.data(), s.data() + std::size_t(s.width()) * std::size_t(s.height()));
    }
    o.observed = std::move(observer.samples);
    return o;
}

bool sameSamples(const std::vector<MomentSample>& a, const std::vector<MomentSample>& b) {
    return std::equal(
        a.begin(), a.end(), b.begin(), b.end(),
        [](const MomentSample& p, const MomentSample& q) { return p.i == q.i && p.x == q.x && p.M == q.M; });
}

void expectSame(const Outcome& plain, const Outcome& split, const std::string& what) {
    EXPECT_EQ(split.failure, plain.failure) << what;
    EXPECT_EQ(split.log, plain.log) << what;
    EXPECT_TRUE(split.drawing == plain.drawing) << what << ": drawings of " << split.drawing.size() << " and "
                                                << plain.drawing.size() << " bytes differ";
    EXPECT_TRUE(split.pixels == plain.pixels) << what;
    EXPECT_TRUE(sameSamples(split.observed, plain.observed)) << what;
    ASSERT_EQ(split.results.has_value(), plain.results.has_value()) << what;
    if (!plain.results) return;
    const SampledResults &a = split.results->sampled, &b = plain.results->sampled;
    EXPECT_EQ(a.n, b.n) << what;
    EXPECT_EQ(a.sampleCount, b.sampleCount) << what;
    EXPECT_EQ(a.Mmax, b.Mmax) << what;
    EXPECT_EQ(a.xmax, b.xmax) << what;
    EXPECT_EQ(a.hasMaxPosition, b.hasMaxPosition) << what;
    EXPECT_EQ(a.firstZero.has_value(), b.firstZero.has_value()) << what;
    if (a.firstZero && b.firstZero) {
        EXPECT_EQ(a.firstZero->i, b.firstZero->i) << what;
    }
    EXPECT_EQ(a.lastZero.has_value(), b.lastZero.has_value()) << what;
    if (a.lastZero && b.lastZero) {
        EXPECT_EQ(a.lastZero->i, b.lastZero->i) << what;
    }
}

// A span text, with the default load and end actions, whose pass takes
// `samples` samples: n + 2, where n is 100 L or 100 L - 1 as the interval
// count decides, so the texts around are tried.
TypedTexts spanWithSamples(std::int64_t samples) {
    for (const std::int64_t thousandths : {samples * 10 - 10, samples * 10 - 20, samples * 10 - 15}) {
        const std::string L =
            std::to_string(thousandths / 1000) + "," + std::to_string(1000 + thousandths % 1000).substr(1);
        TypedTexts t = spanTexts(L, "70,75", "37,31", "129,19");
        if (std::int64_t{intervalCount(readForm(t, ',').beamInputs().L)} + 2 == samples) return t;
    }
    ADD_FAILURE() << "no span of " << samples << " samples";
    return spanTexts("0", "0", "0", "0");
}

struct Beam {
    std::string what;
    TypedTexts typed;
    // Where the plain pass fails, the bar's position then: the table checks
    // that its failing beams still fail where they are meant to.
    std::optional<std::int32_t> failsAt;
};

std::vector<Beam> beams() {
    std::vector<Beam> table;
    // Runs end at multiples of splitRun; the first such end from splitFrom.
    const std::int64_t runEnd = (splitFrom / splitRun + 1) * splitRun;
    for (const std::int64_t samples :
         {splitFrom - 1, splitFrom, splitFrom + 1, runEnd - 1, runEnd, runEnd + 1})
        table.push_back({std::to_string(samples) + " samples", spanWithSamples(samples), std::nullopt});
    // M = -(x - a)(x - b) with Q = 2: Ts = a + b, Ms = a*b. Its zeros fall
    // on a run's first sample (40,96 and 450,56: the samples 4096 and
    // 45056) and next to one (81,92 and 409,59: 8192 and 40959).
    static_assert(4096 % splitRun == 0 && 45056 % splitRun == 0 && 8192 % splitRun == 0 &&
                  40960 % splitRun == 0);
    table.push_back(
        {"zeros on run boundaries", spanTexts("2600", "2", "18454,9376", "491,52"), std::nullopt});
    table.push_back(
        {"zeros next to run boundaries", spanTexts("2600", "2", "33553,6128", "491,51"), std::nullopt});
    // Uplift: the load upwards, the moment negative and then positive.
    table.push_back({"uplift", spanTexts("2600", "-10", "0", "-2600"), std::nullopt});
    // Every moment 0: the largest one is the last sample's, a tie won by the
    // later sample in every run.
    table.push_back({"no load", spanTexts("2600", "0", "0", "0"), std::nullopt});
    // A pixel's row beyond 32 bits at the first sample of a run (28672)
    // and at the last one of a run; a number of the drawing beyond the
    // Currency range in the middle of a run, with the rows still in range.
    static_assert(28672 % splitRun == 0);
    table.push_back({"a row out of range at a run's start", spanTexts("3000", "48981000", "0", "0"), 28672});
    table.push_back({"a row out of range at a run's end", spanTexts("3000", "48985000", "0", "0"), 28671});
    table.push_back({"a drawing number out of range", spanTexts("2000000", "5120000000", "0", "0"), 60024});
    return table;
}

TEST(SplitPass, LeavesWhatThePlainPassLeaves) {
    const auto threads = coreTasks(2);
    OutOfOrderTasks reversed(3, OutOfOrderTasks::Order::reversed);
    OutOfOrderTasks shuffled(2, OutOfOrderTasks::Order::shuffled);
    const std::pair<const char*, Tasks*> ways[] = {
        {"threads", threads.get()}, {"reversed", &reversed}, {"shuffled", &shuffled}};
    for (const Beam& beam : beams()) {
        const FormReading reading = readForm(beam.typed, ',');
        const bool sure = samplesSurelySucceed(reading);
        EXPECT_EQ(sure, !beam.failsAt) << beam.what;
        for (const Keeps keeps : {Keeps::window, Keeps::labels, Keeps::stream}) {
            // A stream takes also a pass that fails: it keeps the records
            // before the failing sample.
            const Outcome plain = runPass(reading, keeps, nullptr);
            if (beam.failsAt) {
                ASSERT_NE(plain.failure, "(no error)") << beam.what;
                ASSERT_EQ(plain.log.back(), "xmaxtxt " + std::string(form::noResult)) << beam.what;
                // The failing sample's own bar position, set before it failed.
                const auto bar =
                    std::find_if(plain.log.rbegin(), plain.log.rend(),
                                 [](const std::string& line) { return line.rfind("bar ", 0) == 0; });
                ASSERT_NE(bar, plain.log.rend());
                EXPECT_EQ(*bar, "bar " + std::to_string(*beam.failsAt)) << beam.what;
            } else {
                ASSERT_EQ(plain.failure, "(no error)") << beam.what;
            }
            for (const auto& [name, tasks] : ways) {
                // Passes that are never split are checked once, with tasks.
                if (keeps != Keeps::stream && tasks != &reversed) continue;
                const int startedBefore = reversed.started() + shuffled.started();
                expectSame(plain, runPass(reading, keeps, tasks),
                           beam.what + ", " + name + ", keeps " + std::to_string(int(keeps)));
                // Passes that make the drawing's text from the threshold on
                // are split, the others not.
                if (tasks != threads.get()) {
                    const bool split = reversed.started() + shuffled.started() > startedBefore;
                    EXPECT_EQ(split, keeps == Keeps::stream &&
                                         (plain.observed.size() >= std::size_t(splitFrom) || beam.failsAt))
                        << beam.what;
                }
            }
        }
    }
}

}  // namespace
}  // namespace menutrave
