// The calculate command ("calcola"), below the window: the window, the batch
// command and the web page all run it and differ only in how they show its
// effects.
//
//   typed texts --readForm--> BeamInputs --sampleAt/observe--> samples
//        |                                                            |
//        |          labels (ntxt, pntxt, untxt, Mcamptxt, xmaxtxt) <--+
//        |          bar (barra)                                    <--+
//        |          surface (disegno, 320 x 300)                   <--+
//        +--------> DXF document (one LINE record per sample)      <--+
//                   observer (the report's curve)                 <--+
//                   Results: labels, sampled and exact results    <--+
//
// Each effect reaches the outside through CalculationEffects in the order the
// window shows it, so a failure leaves exactly what the steps before it did.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "calc/exact.h"
#include "calc/moment.h"
#include "command/form.h"
#include "diagram/dxf.h"
#include "diagram/surface.h"
#include "io/tasks.h"

namespace menutrave {

// What a calculation changes outside itself. Every calculation that reaches
// the samples sets each of the five labels once, when it ends or fails, so
// no label keeps a text from an earlier calculation.
class CalculationEffects {
public:
    virtual ~CalculationEffects() = default;

    virtual void showIntervalCount(const std::string& text) = 0;  // ntxt
    virtual void showFirstZero(const std::string& text) = 0;      // pntxt
    virtual void showLastZero(const std::string& text) = 0;       // untxt
    virtual void showMaxMoment(const std::string& text) = 0;      // Mcamptxt
    virtual void showMaxPosition(const std::string& text) = 0;    // xmaxtxt

    // The bar's minimum is 0; calculate() refuses a negative maximum itself.
    virtual void setBarMaximum(std::int32_t maximum) = 0;
    // Called with the final position, and now and then during a long run so
    // that a window can show progress.
    virtual void setBarPosition(std::int32_t position) = 0;

    // The drawing area's surface, created at the area's size on first use.
    virtual Surface& surface() = 0;
    virtual DxfDocument& document() = 0;
    // Whether anyone will look at the surface or the document: a batch run
    // that saves neither spares the pass their work. Every pixel and number
    // is still worked out, so the pass fails where it would with them.
    virtual bool drawsSurface() const { return true; }
    virtual bool keepsDocument() const { return true; }
};

// What the sampling found, beside what the labels show of it.
struct SampledResults {
    std::int32_t n = 0;            // intervals
    std::int64_t sampleCount = 0;  // samples taken, n + 2
    // The largest moment sampled within the span, from 0, and its abscissa;
    // no position where no sample there has M >= 0 (xmax is then 0).
    double Mmax = 0, xmax = 0;
    bool hasMaxPosition = false;
    std::optional<MomentSample> firstZero, lastZero;  // the samples the zero labels show; none: "—"
};

// One calculation: the labels as a new window would show them after it, and
// the exact results of the same inputs.
struct Results {
    BeamInputs inputs;
    ShownLabels labels;
    SampledResults sampled;
    ExactResults exact;
};

// Sees every sample as it is taken, in order, for an output that follows
// the curve (the report's diagram).
class SampleObserver {
public:
    virtual ~SampleObserver() = default;
    virtual void observe(const MomentSample& sample) = 0;
};

// True when the pass over these inputs cannot fail: every field reads, the
// interval count and the bar take it, and the moment stays far inside what
// a pixel row and a drawing number can hold at every sample. A pass that
// could fail halfway runs before anything is saved instead, so that its
// failure leaves no file and comes before any file's.
bool samplesSurelySucceed(const FormReading& reading);

// With `tasks` wider than one, a pass that makes only the drawing's text
// (a stream, neither surface nor document) and has at least splitFrom
// samples splits them into runs of splitRun: the runs' samples and text are
// worked out on the cores, a few runs ahead, while the calling thread takes
// the runs in order and does all the rest (labels, bar, observer, the
// text's writing) as the plain pass does. Elsewhere the samples' journey
// between cores costs more than it saves.
inline constexpr std::int64_t splitFrom = 200000;
inline constexpr std::int64_t splitRun = 2048;

// Runs the whole calculation. Throws Error at the failing step; every effect
// of the steps before it stays. With `drawing`, the drawing's text goes
// there as the samples are taken (finished when the pass completes), for a
// drawing saved as it is made; only where samplesSurelySucceed. `tasks`
// changes nothing but the time the pass takes.
Results calculate(const FormReading& reading, char separator, CalculationEffects& effects,
                  SampleObserver* observer = nullptr, DxfStream* drawing = nullptr, Tasks* tasks = nullptr);
Results calculate(const TypedTexts& typed, char separator, CalculationEffects& effects,
                  SampleObserver* observer = nullptr);

// The same samples without a window: no bar, nothing drawn, yet failing
// where the command fails in a window (a pixel or a number of the drawing
// beyond its range).
Results calculateResults(const FormReading& reading, char separator, SampleObserver* observer = nullptr);

}  // namespace menutrave
