#include "command/calculate.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

#include "calc/currency.h"
#include "calc/error.h"
#include "calc/moment.h"
#include "command/tolerance.h"

namespace menutrave {

namespace {

// Progress is reported this often so that a window can repaint its bar
// during a long run without costing anything per sample.
constexpr std::int64_t progressStride = 1 << 16;

// n + 1 in 32-bit arithmetic: 2147483647 + 1 wraps to a negative maximum,
// which the bar refuses.
std::int32_t lastIndex(std::int32_t n) {
    const std::uint32_t wrapped = static_cast<std::uint32_t>(n) + 1u;
    return static_cast<std::int32_t>(wrapped);
}

// The labels are shown once, when the samples end: sound values where the
// run completes, and where it fails nothing, since a part of the span says
// nothing sound about the whole.
class PendingLabels {
public:
    PendingLabels(CalculationEffects& effects, Results& results, char separator)
        : effects_(effects), results_(results), separator_(separator) {}

    void show(const SoundLabels& sound, std::int32_t barPosition) {
        SampledResults& sampled = results_.sampled;
        sampled.firstZero = sound.firstZero();
        sampled.lastZero = sound.lastZero();
        sampled.Mmax = sound.Mmax();
        sampled.hasMaxPosition = sound.xmax().has_value();
        sampled.xmax = sound.xmax().value_or(0.0);
        ShownLabels& labels = results_.labels;
        labels.pntxt = sampled.firstZero ? RealText(Ext(sampled.firstZero->x), separator_) : form::noResult;
        labels.untxt = sampled.lastZero ? RealText(Ext(sampled.lastZero->x), separator_) : form::noResult;
        effects_.showFirstZero(labels.pntxt);
        effects_.showLastZero(labels.untxt);
        effects_.setBarPosition(barPosition);
        labels.Mcamptxt = RealText(Ext(sampled.Mmax), separator_);
        effects_.showMaxMoment(labels.Mcamptxt);
        labels.xmaxtxt = sampled.hasMaxPosition ? RealText(Ext(sampled.xmax), separator_) : form::noResult;
        effects_.showMaxPosition(labels.xmaxtxt);
    }
    void showFailed(std::int32_t barPosition) {
        ShownLabels& labels = results_.labels;
        labels.pntxt = labels.untxt = labels.Mcamptxt = labels.xmaxtxt = form::noResult;
        effects_.showFirstZero(labels.pntxt);
        effects_.showLastZero(labels.untxt);
        effects_.setBarPosition(barPosition);
        effects_.showMaxMoment(labels.Mcamptxt);
        effects_.showMaxPosition(labels.xmaxtxt);
    }

private:
    CalculationEffects& effects_;
    Results& results_;
    char separator_;
};

// The index of the last sample not past the span's end: i*0,01 <= L as
// typed, so by the hundredths of L's own count of ten-thousandths.
std::int64_t lastSampleInSpan(double L, std::int32_t last) {
    std::int64_t count = 0;
    if (!detail::roundIntoCurrency(Ext(L) * Ext(10000), count)) return last;
    return count < 0 ? -1 : count / 100;
}

// Effects nobody sees, for results alone.
struct NoEffects final : CalculationEffects {
    void showIntervalCount(const std::string&) override {}
    void showFirstZero(const std::string&) override {}
    void showLastZero(const std::string&) override {}
    void showMaxMoment(const std::string&) override {}
    void showMaxPosition(const std::string&) override {}
    void setBarMaximum(std::int32_t) override {}
    void setBarPosition(std::int32_t) override {}
    Surface& surface() override { throw std::logic_error("no surface without a window"); }
    DxfDocument& document() override { throw std::logic_error("no drawing without a window"); }
};

// A run of samples worked out apart from the pass: all of each sample that
// does not depend on the samples before it, the drawing's text included,
// each number checked as the plain pass checks it. On cache lines of its
// own, as each is written by another thread.
struct alignas(64) SampleRun {
    std::int64_t first = 0, count = 0;
    // Fewer than count where a sample fails: the plain pass takes over at
    // that sample and meets the failure itself, with all its effects.
    std::int64_t done = 0;
    std::vector<MomentSample> samples;
    DxfRecords records;
};

// What every run reads, never writes.
struct RunSetting {
    const SampleTerms& terms;
    double r;
    std::int32_t b;
};

void workOut(SampleRun& run, const RunSetting& shared) {
    // A copy on this thread's stack: the original lies among what the
    // writer changes at every sample, and a line that another core writes
    // is slow to read.
    const SampleTerms terms = shared.terms;
    const double r = shared.r;
    const std::int32_t b = shared.b;
    std::int64_t done = 0;
    try {
        // The first record starts from the sample before the run's.
        run.records.restart(run.first == 0
                                ? DiagramPoint{0, 0}
                                : diagramPoint(sampleAt(terms, static_cast<std::int32_t>(run.first - 1))));
        forEachSample(terms, run.first, run.first + run.count, [&](const MomentSample& sample) {
            const DiagramPoint point = diagramPoint(sample);
            pixelOf(point, r, b);
            DxfDocument::checkSampleEnd(point);
            run.records.add(point);
            run.samples[static_cast<std::size_t>(done)] = sample;
            ++done;
            return true;
        });
    } catch (...) {
        // Left to the plain pass, from the sample that failed.
    }
    run.done = done;
}

// Hands the runs of samples 0 to total - 1 to `take` in order, each worked
// out on the cores, a few runs ahead of the one taken. Gives the index at
// which the plain pass goes on: `total`, or the first sample that failed.
// A few runs' memory is used again and again, so memory stays flat.
template <class Take>
std::int64_t splitPass(Tasks& tasks, std::int64_t total, const RunSetting& setting, Take&& take) {
    const std::int64_t runCount = (total + splitRun - 1) / splitRun;
    const std::int64_t ahead = std::min<std::int64_t>(runCount, 2 * std::int64_t{tasks.width()});
    struct Slot {
        SampleRun run;
        // Declared after the run, so destroyed before it: waits for the work.
        std::unique_ptr<Tasks::Running> running;
    };
    std::vector<Slot> slots(static_cast<std::size_t>(ahead));
    auto launch = [&](std::int64_t k) {
        Slot& slot = slots[static_cast<std::size_t>(k % ahead)];
        slot.run.first = k * splitRun;
        slot.run.count = std::min(splitRun, total - slot.run.first);
        SampleRun* run = &slot.run;
        // Made here, by this thread, and used again by the next runs: the
        // threads that work make no memory of their own.
        const auto size = static_cast<std::size_t>(splitRun);
        run->samples.resize(size);
        run->records.reserve(size);
        slot.running = tasks.start([run, &setting] { workOut(*run, setting); });
    };
    for (std::int64_t k = 0; k < ahead; ++k) launch(k);
    for (std::int64_t k = 0; k < runCount; ++k) {
        Slot& slot = slots[static_cast<std::size_t>(k % ahead)];
        slot.running->wait();
        slot.running.reset();
        take(static_cast<const SampleRun&>(slot.run));
        if (slot.run.done < slot.run.count) return slot.run.first + slot.run.done;
        if (k + ahead < runCount) launch(k + ahead);
    }
    return total;
}

// With `draws` false nothing is drawn, yet every pixel and every number of
// the drawing is still worked out to the point where it could fail, so the
// results fail exactly where the command would in a window.
Results run(const FormReading& reading, char separator, CalculationEffects& effects, bool draws,
            SampleObserver* observer, DxfStream* stream, Tasks* tasks) {
    Results results;
    results.inputs = reading.beamInputs();
    const BeamInputs& in = results.inputs;

    effects.setBarPosition(0);
    const std::int32_t n = intervalCount(in.L);
    results.sampled.n = n;
    results.labels.ntxt = IntegerText(n);
    effects.showIntervalCount(results.labels.ntxt);

    Surface* surface = draws && effects.drawsSurface() ? &effects.surface() : nullptr;
    if (surface) clearSurface(*surface);
    const double W = surface ? surface->width() : form::drawing.box.width;
    const double H = surface ? surface->height() : form::drawing.box.height;
    const double r = drawingScale(in.L, W);

    DxfDocument* document = draws && effects.keepsDocument() ? &effects.document() : nullptr;
    if (document) {
        document->clear();
        document->beginEntities();
    }

    MomentTracker tracker;
    tracker.reset();
    DiagramPoint previous{0, 0};

    const std::int32_t last = lastIndex(n);
    if (last < 0) throw Error(messages::propertyOutOfRange("TProgressBar"));
    effects.setBarMaximum(last);

    // The baseline is the same for every row, and each segment starts at the
    // pixel where the one before ended.
    const std::int32_t b = baselineRow(H);
    Pixel start = pixelOf(previous, r, b);
    PendingLabels labels(effects, results, separator);
    std::int32_t position = 0;
    const SampleTerms terms(in);
    results.exact = exactResults(in, supportRounding(reading));
    SoundLabels sound(lastSampleInSpan(in.L, last), results.exact.zeroAtLeft, results.exact.zeroAtRight);
    // The rules that need the samples before: the labels, the observer and
    // the bar.
    auto follow = [&](const MomentSample& sample) {
        sound.observe(sample, tracker.observe(terms, sample));
        if (observer) observer->observe(sample);
        position = sample.i;
        if (sample.i % progressStride == 0) effects.setBarPosition(position);
    };
    auto advance = [&](const DiagramPoint& current, Pixel end) {
        if (surface) drawSegment(*surface, start, end);
        previous = current;
        start = end;
    };
    try {
        std::int64_t wide = 0;
        const std::int64_t total = std::int64_t{last} + 1;
        // Only the drawing's text costs enough to pay for the samples'
        // journey between cores; a pass that draws or keeps a document, or
        // makes no text, is the plain one.
        if (stream != nullptr && document == nullptr && surface == nullptr && tasks != nullptr &&
            tasks->width() > 1 && total >= splitFrom) {
            const RunSetting setting{terms, r, b};
            wide = splitPass(*tasks, total, setting, [&](const SampleRun& run) {
                for (std::int64_t k = 0; k < run.done; ++k) follow(run.samples[static_cast<std::size_t>(k)]);
                stream->addRecords(run.records);
            });
        }
        forEachSample(terms, wide, total, [&](const MomentSample& sample) {
            follow(sample);
            const DiagramPoint current = diagramPoint(sample);
            const Pixel end = pixelOf(current, r, b);
            if (document) document->addSampleLine(in, sample.i, previous, current);
            else DxfDocument::checkSampleEnd(current);
            if (stream) stream->addSample(current);
            advance(current, end);
            return true;
        });
    } catch (...) {
        labels.showFailed(position);
        throw;
    }
    labels.show(sound, position);
    results.sampled.sampleCount = std::int64_t{last} + 1;

    // The closing and axis records take numbers already checked, and the
    // span's end within the interval count's range.
    if (document) {
        document->addLine(Ext(previous.X), Ext(previous.Y), Ext(previous.X), Ext(0));
        document->addLine(Ext(0), Ext(0), Ext(in.L) * Ext(100), Ext(0));
    }
    if (surface) {
        drawClosingLine(*surface, previous, r, b);
        drawAxis(*surface, in.L, r, b);
    }
    if (document) document->endEntities();
    if (stream) stream->finish(Ext(in.L) * Ext(100));

    return results;
}

}  // namespace

bool samplesSurelySucceed(const FormReading& reading) {
    try {
        const BeamInputs in = reading.beamInputs();
        if (lastIndex(intervalCount(in.L)) < 0) return false;
        // The last sample lies at most two steps past L. Each term of M is
        // bounded by its magnitude there, so |M| is too, rounding and all,
        // with a margin of two; a row is M times the drawing's scale.
        const double x = std::fabs(in.L) + 1;
        const double bound = std::fabs(in.Ts) * x + std::fabs(in.Ms) + std::fabs(in.Q) * x * x;
        return bound < 1e14 && bound * drawingScale(in.L, form::drawing.box.width) < 1e9;
    } catch (...) {
        return false;
    }
}

Results calculate(const FormReading& reading, char separator, CalculationEffects& effects,
                  SampleObserver* observer, DxfStream* drawing, Tasks* tasks) {
    return run(reading, separator, effects, true, observer, drawing, tasks);
}

Results calculate(const TypedTexts& typed, char separator, CalculationEffects& effects,
                  SampleObserver* observer) {
    return calculate(readForm(typed, separator), separator, effects, observer);
}

Results calculateResults(const FormReading& reading, char separator, SampleObserver* observer) {
    NoEffects none;
    return run(reading, separator, none, false, observer, nullptr, nullptr);
}

}  // namespace menutrave
