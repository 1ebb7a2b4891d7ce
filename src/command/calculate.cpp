#include "command/calculate.h"

#include <stdexcept>

#include "calc/currency.h"
#include "calc/error.h"
#include "calc/moment.h"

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

// The zero-point labels and the bar change at most once per sample; only
// their last values are ever seen, so they are kept here and shown once.
class PendingLabels {
public:
    PendingLabels(CalculationEffects& effects, Results& results, char separator)
        : effects_(effects), results_(results), separator_(separator) {}

    void report(ZeroReport report, const MomentSample& s) {
        if (report == ZeroReport::firstZero) results_.sampled.firstZero = s;
        else if (report == ZeroReport::lastZero) results_.sampled.lastZero = s;
    }
    void show(std::int32_t barPosition) {
        if (const auto& first = results_.sampled.firstZero) {
            results_.labels.pntxt = RealText(Ext(first->x), separator_);
            effects_.showFirstZero(results_.labels.pntxt);
        }
        if (const auto& last = results_.sampled.lastZero) {
            results_.labels.untxt = RealText(Ext(last->x), separator_);
            effects_.showLastZero(results_.labels.untxt);
        }
        effects_.setBarPosition(barPosition);
    }

private:
    CalculationEffects& effects_;
    Results& results_;
    char separator_;
};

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

// With `draws` false nothing is drawn, yet every pixel and every number of
// the drawing is still worked out to the point where it could fail, so the
// results fail exactly where the command would in a window.
Results run(const FormReading& reading, char separator, CalculationEffects& effects, bool draws,
            SampleObserver* observer) {
    Results results;
    results.inputs = reading.beamInputs();
    const BeamInputs& in = results.inputs;

    effects.setBarPosition(0);
    const std::int32_t n = intervalCount(in.L);
    results.sampled.n = n;
    results.labels.ntxt = IntegerText(n);
    effects.showIntervalCount(results.labels.ntxt);

    Surface* surface = draws ? &effects.surface() : nullptr;
    if (surface) clearSurface(*surface);
    const double W = surface ? surface->width() : form::drawing.box.width;
    const double H = surface ? surface->height() : form::drawing.box.height;
    const double r = drawingScale(in.L, W);

    DxfDocument* document = draws ? &effects.document() : nullptr;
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
    try {
        for (std::int64_t wide = 0; wide <= last; ++wide) {
            const auto i = static_cast<std::int32_t>(wide);
            const MomentSample sample = sampleAt(terms, i);
            labels.report(tracker.observe(terms, sample), sample);
            if (observer) observer->observe(sample);
            position = i;
            if (wide % progressStride == 0) effects.setBarPosition(position);
            const DiagramPoint current = diagramPoint(sample);
            const Pixel end = pixelOf(current, r, b);
            if (document) document->addSampleLine(in, i, previous, current);
            else DxfDocument::checkSampleEnd(current);
            if (surface) drawSegment(*surface, start, end);
            previous = current;
            start = end;
        }
    } catch (...) {
        labels.show(position);
        throw;
    }
    labels.show(position);

    results.sampled.sampleCount = std::int64_t{last} + 1;
    results.sampled.Mmax = tracker.Mmax;
    results.sampled.xmax = tracker.xmax;
    results.labels.Mcamptxt = RealText(Ext(tracker.Mmax), separator);
    effects.showMaxMoment(results.labels.Mcamptxt);
    results.labels.xmaxtxt = RealText(Ext(tracker.xmax), separator);
    effects.showMaxPosition(results.labels.xmaxtxt);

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

    results.exact = exactResults(in);
    return results;
}

}  // namespace

Results calculate(const FormReading& reading, char separator, CalculationEffects& effects,
                  SampleObserver* observer) {
    return run(reading, separator, effects, true, observer);
}

Results calculate(const TypedTexts& typed, char separator, CalculationEffects& effects,
                  SampleObserver* observer) {
    return calculate(readForm(typed, separator), separator, effects, observer);
}

Results calculateResults(const FormReading& reading, char separator, SampleObserver* observer) {
    NoEffects none;
    return run(reading, separator, none, false, observer);
}

}  // namespace menutrave
