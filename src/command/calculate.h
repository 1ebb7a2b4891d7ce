// The calculate command ("calcola"), below the window: the window, the batch
// command and the web page all run it and differ only in how they show its
// effects.
//
//   typed texts --ParseCurrency--> BeamInputs --sampleAt/observe--> samples
//        |                                                            |
//        |          labels (ntxt, pntxt, untxt, Mcamptxt, xmaxtxt) <--+
//        |          bar (barra)                                    <--+
//        |          surface (disegno, 320 x 300)                   <--+
//        +--------> DXF document (one LINE record per sample)      <--+
//
// Each effect reaches the outside through CalculationEffects in the order the
// window shows it, so a failure leaves exactly what the steps before it did.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "diagram/dxf.h"
#include "diagram/surface.h"

namespace menutrave {

// What a calculation changes outside itself. Labels are each set at most once
// per calculation, with their last text, when it ends or fails.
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
};

struct TypedInputs {
    std::string L, Q, Ms, Ts;  // as typed
};

// A typed field's value as every command reads it: its Currency text form,
// then the nearest double. Throws the text form's failure.
double fieldValue(std::string_view text, char separator);

// A field that only annotates (Md, Td): nothing where it was not given or
// does not read.
std::optional<double> optionalFieldValue(const std::optional<std::string>& text, char separator);

// Runs the whole calculation. Throws Error at the failing step; every effect
// of the steps before it stays.
void calculate(const TypedInputs& typed, char separator, CalculationEffects& effects);

}  // namespace menutrave
