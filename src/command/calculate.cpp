#include "command/calculate.h"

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
    PendingLabels(CalculationEffects& effects, char separator) : effects_(effects), separator_(separator) {}

    void report(ZeroReport report, double x) {
        if (report == ZeroReport::firstZero) first_ = {true, x};
        else if (report == ZeroReport::lastZero) last_ = {true, x};
    }
    void show(std::int32_t barPosition) {
        if (first_.reported) effects_.showFirstZero(RealText(Ext(first_.x), separator_));
        if (last_.reported) effects_.showLastZero(RealText(Ext(last_.x), separator_));
        effects_.setBarPosition(barPosition);
    }

private:
    CalculationEffects& effects_;
    char separator_;
    struct Abscissa {
        bool reported = false;
        double x = 0;
    };
    Abscissa first_, last_;
};

}  // namespace

double fieldValue(std::string_view text, char separator) {
    return currencyToDouble(ParseCurrency(text, separator));
}

std::optional<double> optionalFieldValue(const std::optional<std::string>& text, char separator) {
    if (!text) return std::nullopt;
    try {
        return fieldValue(*text, separator);
    } catch (const Error&) {
        return std::nullopt;
    }
}

void calculate(const TypedInputs& typed, char separator, CalculationEffects& effects) {
    BeamInputs in;
    in.L = fieldValue(typed.L, separator);
    in.Q = fieldValue(typed.Q, separator);
    in.Ms = fieldValue(typed.Ms, separator);
    in.Ts = fieldValue(typed.Ts, separator);

    effects.setBarPosition(0);
    const std::int32_t n = intervalCount(in.L);
    effects.showIntervalCount(IntegerText(n));

    Surface& surface = effects.surface();
    clearSurface(surface);
    const double W = surface.width();
    const double H = surface.height();
    const double r = drawingScale(in.L, W);

    DxfDocument& document = effects.document();
    document.clear();
    document.beginEntities();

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
    PendingLabels labels(effects, separator);
    std::int32_t position = 0;
    const SampleTerms terms(in);
    try {
        for (std::int64_t wide = 0; wide <= last; ++wide) {
            const auto i = static_cast<std::int32_t>(wide);
            const MomentSample sample = sampleAt(terms, i);
            labels.report(tracker.observe(terms, sample), sample.x);
            position = i;
            if (wide % progressStride == 0) effects.setBarPosition(position);
            const DiagramPoint current = diagramPoint(sample);
            const Pixel end = pixelOf(current, r, b);
            document.addSampleLine(in, i, previous, current);
            drawSegment(surface, start, end);
            previous = current;
            start = end;
        }
    } catch (...) {
        labels.show(position);
        throw;
    }
    labels.show(position);

    effects.showMaxMoment(RealText(Ext(tracker.Mmax), separator));
    effects.showMaxPosition(RealText(Ext(tracker.xmax), separator));

    document.addLine(Ext(previous.X), Ext(previous.Y), Ext(previous.X), Ext(0));
    document.addLine(Ext(0), Ext(0), Ext(in.L) * Ext(100), Ext(0));

    drawClosingLine(surface, previous, r, b);
    drawAxis(surface, in.L, r, b);

    document.endEntities();
}

}  // namespace menutrave
