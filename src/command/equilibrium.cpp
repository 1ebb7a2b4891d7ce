/*
 * Derives the end shears from the other four fields and later recognises them as its own. No mark
 * is stored: shearsWorkedOut repeats the calculation on the current texts and compares, and
 * readFields uses the answer to choose the rounding Ts and Td carry.
 */
#include "command/equilibrium.h"

#include "calc/currency.h"
#include "calc/display.h"
#include "calc/error.h"
#include "calc/extended.h"

namespace menutrave {

ShearsFromEquilibrium shearsFromEquilibrium(const FormReading& fields, char separator) {
    for (const FieldReading* f : {&fields.L, &fields.Q, &fields.Ms, &fields.Md})
        if (!f->value) throw Error(messages::shearsNotFromEquilibrium(f->problem()));
    if (!(*fields.L.value > 0)) throw Error(messages::shearsNotFromEquilibrium(messages::spanNotPositive));
    const Ext L(*fields.L.value), Q(*fields.Q.value), Ms(*fields.Ms.value), Md(*fields.Md.value);
    Ext a = Q * L;
    a = a / Ext(2);
    Ext b = Ms - Md;
    b = b / L;
    const Currency Ts = CurrencyFromReal(a + b);
    // Subtracts the rounded Ts, not a + b. With L = 4.6, Q = 70.75, Ms = 37.31 and Md = 191.59, a
    // + b is about 129.18587, so Ts is 129.1859 and Td is 325.45 - 129.1859 = 196.2641.
    const Ext Td = Q * L - Ext(currencyToDouble(Ts));
    return {CurrencyText(Ts, separator), RealText(Td, separator)};
}

bool shearsWorkedOut(const TypedTexts& texts, char separator, ShearsOrigin origin) {
    if (origin != ShearsOrigin::equilibrium || !texts.Ts || !texts.Td) return false;
    try {
        const ShearsFromEquilibrium shears = shearsFromEquilibrium(readForm(texts, separator), separator);
        // Compared as text, so 129,19 typed over 129,1859 makes both shears typed values again.
        return shears.Ts == *texts.Ts && shears.Td == *texts.Td;
    } catch (const Error&) {
        return false;
    }
}

FormReading readFields(const TypedTexts& texts, char separator, ShearsOrigin origin) {
    FormReading reading = readForm(texts, separator);
    if (shearsWorkedOut(texts, separator, origin))
        reading.Ts.halfUnit = reading.Td.halfUnit = workedOutHalfUnit;
    return reading;
}

}  // namespace menutrave
