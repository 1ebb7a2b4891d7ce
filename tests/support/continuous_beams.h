// Real spans for the tests: continuous beams of 2 to 5 spans (3 to 8 m,
// uniform loads of 5 to 60 kN/m per span, each outer end pinned or fixed),
// solved by the three-moment equations and cross-checked by a stiffness
// solve, every span's end actions then typed rounded to 0,01 as an engineer
// copies them from that analysis. Deterministic: the same spans, texts and
// values on every machine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "command/form.h"

namespace menutrave::testing {

struct CorpusSpan {
    int beam = 0, span = 0, spans = 0;  // span 1..spans of beam
    // The exact values (L and Q are typed exactly; the end actions are not).
    long double L = 0, Q = 0, Ms = 0, Md = 0, Ts = 0, Td = 0;
    bool pinnedLeft = false, pinnedRight = false;  // a pinned end of the beam
    TypedTexts typed;                              // with a comma
};

// `count` spans from as many beams as it takes, the last beam cut short.
// Throws std::runtime_error if the two solves disagree.
std::vector<CorpusSpan> continuousBeamCorpus(std::size_t count = 1063, std::uint64_t seed = 17);

// v rounded to 0,01 (halves away from zero) and written with a comma: "-12,30".
std::string hundredthsText(long double v);

}  // namespace menutrave::testing
