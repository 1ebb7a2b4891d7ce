#include "command/tolerance.h"

#include <cstdint>

#include "calc/currency.h"

namespace menutrave {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
Ext absolute(Ext v) { return v < Ext(0.0) ? -v : v; }
Ext larger(Ext a, Ext b) { return a < b ? b : a; }
Ext half(const FieldReading& f) { return Ext(f.halfUnit); }
Ext value(const FieldReading& f) { return Ext(*f.value); }

// 10^k in extended; beyond 10^40 either way the figure no longer matters
// (the reading's own 0,00005 or a value out of the Currency range decides).
Ext powerOfTen(std::int64_t k) {
    if (k > 40) k = 40;
    if (k < -40) k = -40;
    Ext p(1);
    for (std::int64_t j = 0; j < (k < 0 ? -k : k); ++j) p = p * Ext(10);
    return k < 0 ? Ext(1) / p : p;
}

// 0,1 % of a scale.
Ext share(Ext scale) { return scale / Ext(1000); }

}  // namespace

double typedHalfUnit(std::string_view text, char separator) {
    bool rounded = false;
    Currency value{};
    try {
        value = ParseCurrency(text, separator, rounded);
    } catch (const Error&) {
        return 0;
    }
    // The text reads, so it is blanks, a sign, digits with one separator,
    // an exponent and blanks: only the decimals and the exponent matter.
    std::size_t p = 0;
    while (p < text.size() && !isDigit(text[p]) && text[p] != separator) ++p;
    while (p < text.size() && isDigit(text[p])) ++p;
    std::int64_t decimals = 0;
    if (p < text.size() && text[p] == separator)
        for (++p; p < text.size() && isDigit(text[p]); ++p) ++decimals;
    std::int64_t exponent = 0;
    if (p < text.size() && (text[p] == 'e' || text[p] == 'E')) {
        ++p;
        bool negative = false;
        if (p < text.size() && (text[p] == '+' || text[p] == '-')) negative = text[p++] == '-';
        while (p < text.size() && isDigit(text[p]) && exponent < 500)
            exponent = exponent * 10 + (text[p++] - '0');
        if (negative) exponent = -exponent;
    }
    // A bare zero is no rounded value: it is what a hinge, a free end or an
    // unloaded span is typed as, and it is exact.
    if (decimals == 0 && value.count == 0) return 0;
    Ext h = powerOfTen(exponent - decimals) / Ext(2);
    if (rounded) h = h + Ext(5) / Ext(100000);
    return h.store();
}

Ext verticalTolerance(const FormReading& f) {
    const Ext L = value(f.L), Q = value(f.Q), Ts = value(f.Ts), Td = value(f.Td);
    const Ext rounding = half(f.Ts) + half(f.Td);
    const Ext scale = larger(larger(absolute(Ts), absolute(Td)), absolute(Q * L));
    return rounding + share(scale);
}

Ext endMomentTolerance(const FormReading& f) {
    const Ext L = value(f.L), Q = value(f.Q), Ms = value(f.Ms), Md = value(f.Md), Ts = value(f.Ts);
    const Ext L2 = L * L;
    const Ext rounding = half(f.Ts) * absolute(L) + half(f.Ms) + half(f.Md);
    const Ext scale =
        larger(larger(absolute(Ms), absolute(Md)), larger(absolute(Ts * L), absolute(Q) * L2 / Ext(8)));
    return rounding + share(scale);
}

SupportRounding supportRounding(const FormReading& f) {
    const Ext L = absolute(value(f.L));
    SupportRounding r;
    r.left = half(f.Ms);
    r.right = half(f.Ts) * L + half(f.Ms);
    return r;
}

ExactResults exactResults(const BeamInputs& in, const FormReading& fields) {
    return exactResults(in, supportRounding(fields));
}

std::string toleranceRule(char separator, bool shearsWorkedOut) {
    const std::string tenth = std::string("0") + separator + "1";
    const std::string rounded =
        shearsWorkedOut
            ? "delle azioni di estremità (mezza unità dell'ultima cifra digitata di Ms e Md, uno 0 "
              "senza decimali esatto; Ts e Td, ricavati dal programma dall'equilibrio, solo il loro "
              "arrotondamento alla quarta cifra decimale)"
            : "delle azioni di estremità digitate (mezza unità dell'ultima cifra di Ms, Md, Ts e Td, "
              "uno 0 senza decimali esatto)";
    return "La tolleranza di ogni controllo di equilibrio è la massima differenza che l'arrotondamento " +
           rounded + " può produrre nella formula del controllo, più lo " + tenth +
           " % della scala della campata: max(|Ms|, |Md|, |Ts|·L, |Q|·L²/8) per i momenti, "
           "max(|Ts|, |Td|, |Q|·L) per i tagli; L e Q sono i dati del problema e sono presi come esatti.";
}

}  // namespace menutrave
