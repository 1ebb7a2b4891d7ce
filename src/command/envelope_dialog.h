// The combinations' dialog as a front end draws it: its words, the fields
// beside the rows, and what it says at one abscissa of the envelope.
#pragma once

#include <cstdint>
#include <string>

#include "command/combinations.h"
#include "command/envelope.h"

namespace menutrave::envelopeDialog {

inline constexpr const char* computeButton = "Calcola inviluppo";
inline constexpr const char* addRow = "Aggiungi riga";
inline constexpr const char* removeRow = "Togli riga";
inline constexpr const char* pasteCaption =
    "Righe copiate da un foglio di calcolo (nome; Q; Ms; Md; Ts; Td; tipo, separate da tabulazione o ';'):";
inline constexpr const char* pasteButton = "Sostituisci le righe";
inline constexpr const char* spanNote = "La luce L \u00e8 quella del modulo.";
inline constexpr const char* diagramCaption = "Diagrammi dell'inviluppo: M (positivo in basso) e V";
inline constexpr const char* pointHint =
    "Passa o tocca il diagramma per leggere le combinazioni che governano.";
inline constexpr const char* stiffnessUnit = "kN\u00b7m\u00b2";

// What the span's ends give beside the rows, in the dialog's order.
struct SpanField {
    const char* name;  // the control's object name
    const char* caption;
    const char* unit;
    std::string CombinationTable::*text;
};
inline const SpanField spanFields[] = {
    {"invAppoggioSinistro", "larghezza dell'appoggio sinistro", "m", &CombinationTable::widthLeft},
    {"invAppoggioDestro", "larghezza dell'appoggio destro", "m", &CombinationTable::widthRight},
    {"invDistanzaD", "distanza d dalle facce", "m", &CombinationTable::distanceD},
    {"invEI", "rigidezza flessionale EI", stiffnessUnit, &CombinationTable::EI},
};

// The envelope at the sample `which` (an index into envelope.samples): the
// abscissa on the first line, then each curve's value and the row that
// governs it, exact, one a line.
std::string sectionText(const Envelope& envelope, std::int32_t which, char separator);

}  // namespace menutrave::envelopeDialog
