// The combinations' dialog as the front ends draw it: its words, the fields
// beside the rows, how its cells become a table and what it says at one
// abscissa of the envelope; the front ends only lay it out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "calc/extended.h"
#include "command/combinations.h"
#include "command/envelope.h"

namespace menutrave::envelopeDialog {

inline constexpr const char* intro =
    "Una riga per combinazione, con la luce L della finestra. Le righe si possono incollare da un foglio "
    "di calcolo (celle separate da tabulazioni o da ';').";
inline constexpr const char* spanNote = "La luce L \u00e8 quella del modulo.";
inline constexpr const char* addRow = "Aggiungi riga";
inline constexpr const char* removeRow = "Rimuovi riga";
inline constexpr const char* removeRows = "Rimuovi righe";
// Pastes the clipboard's rows from the current row on.
inline constexpr const char* paste = "Incolla";
// Where there is no clipboard to read: rows typed or pasted into a box
// replace the table's.
inline constexpr const char* pasteCaption =
    "Righe copiate da un foglio di calcolo (nome; Q; Ms; Md; Ts; Td; tipo, separate da tabulazione o ';'):";
inline constexpr const char* pasteButton = "Sostituisci le righe";
// The rows written from a file of load cases replace the table's.
inline constexpr const char* fromCases = "Da casi di carico\u2026";
inline constexpr const char* fromCasesHint =
    "Sostituisce le righe con le combinazioni SLU e SLE (NTC 2018 \u00a72.5.3) scritte dai casi di carico "
    "G1, G2, Q1\u2026Q3 di un file CSV: caso; categoria; Q; Ms; Md; Ts; Td, una riga per caso.";
inline constexpr const char* calculate = "Calcola inviluppo";
inline constexpr const char* saveTable = "Tabella CSV\u2026";
inline constexpr const char* saveAnnotated = "DXF quotato\u2026";
inline constexpr const char* diagramCaption = "Diagrammi dell'inviluppo: M (positivo in basso) e V";
inline constexpr const char* diagramM = "Momento flettente M (kN\u00b7m), positivo in basso";
inline constexpr const char* diagramV = "Taglio V (kN)";
inline constexpr const char* zeroMark = "nullo della curva";
inline constexpr const char* pointHint =
    "Passa o tocca il diagramma per leggere le combinazioni che governano.";
inline constexpr const char* kindHint =
    "tipo: SLU, SLE caratteristica, SLE frequente, SLE quasi permanente o vuoto";
inline constexpr const char* stiffnessUnit = "kN\u00b7m\u00b2";

// The summary's columns: the value's caption, the value with its unit, its
// abscissa and the row that gives it.
inline constexpr const char* summaryColumns[] = {"grandezza", "valore", "in x (m)", "combinazione"};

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
    {"invDistanzaD", "distanza d dalle facce per il taglio", "m", &CombinationTable::distanceD},
    {"invEI", "rigidezza flessionale EI", stiffnessUnit, &CombinationTable::EI},
};

// A row's cells in the order of rowColumns.
std::vector<std::string> rowCells(const CombinationRow& row);
// The other way, the cells kept as typed for the dialog to show again (read
// them with combinationRowOf); a cell left out is empty. Throws for a "tipo"
// no row has.
CombinationRow rowOfCells(std::vector<std::string> cells);

// What the pointer over the diagram at x shows: the abscissa, then the
// largest and smallest M and V there, each with the row that gives it, one
// a line.
std::string sectionText(const Envelope& envelope, Ext x, char separator);
// The same at the sample `which` (an index into envelope.samples, clamped).
std::string sectionText(const Envelope& envelope, std::int32_t which, char separator);

}  // namespace menutrave::envelopeDialog
