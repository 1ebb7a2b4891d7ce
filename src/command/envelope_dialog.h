// What the combinations dialog shows and how its cells become a table, in
// the window's words; the front ends only lay it out.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "calc/extended.h"
#include "command/combinations.h"
#include "command/envelope.h"

namespace menutrave::envelopeDialog {

inline constexpr const char* intro =
    "Una riga per combinazione, con la luce L della finestra. Le righe si possono incollare da un foglio "
    "di calcolo (celle separate da tabulazioni o da ';').";
inline constexpr const char* addRow = "Aggiungi riga";
inline constexpr const char* removeRows = "Rimuovi righe";
inline constexpr const char* paste = "Incolla";
inline constexpr const char* calculate = "Calcola inviluppo";
inline constexpr const char* saveTable = "Tabella CSV\u2026";
inline constexpr const char* saveAnnotated = "DXF quotato\u2026";
inline constexpr const char* diagramM = "Momento flettente M (kN\u00b7m), positivo in basso";
inline constexpr const char* diagramV = "Taglio V (kN)";
inline constexpr const char* zeroMark = "nullo della curva";
inline constexpr const char* kindHint =
    "tipo: SLU, SLE caratteristica, SLE frequente, SLE quasi permanente o vuoto";

// The summary's columns: the value's caption, the value with its unit, its
// abscissa and the row that gives it.
inline constexpr const char* summaryColumns[] = {"grandezza", "valore", "in x (m)", "combinazione"};

// The fields beside the rows, in the order shown.
struct TableField {
    const char* key;  // the control's name
    const char* caption;
    std::string CombinationTable::*text;
};
inline constexpr TableField tableFields[] = {
    {"larghezzaSinistra", "Larghezza dell'appoggio sinistro (m)", &CombinationTable::widthLeft},
    {"larghezzaDestra", "Larghezza dell'appoggio destro (m)", &CombinationTable::widthRight},
    {"distanzaD", "Distanza d dalla faccia per il taglio (m)", &CombinationTable::distanceD},
    {"rigidezzaEI", "Rigidezza flessionale EI (kN\u00b7m\u00b2)", &CombinationTable::EI},
};

// A row's cells in the order of rowColumns.
std::vector<std::string> rowCells(const CombinationRow& row);

// What the pointer over the diagram at x shows: the abscissa, then the
// largest and smallest M and V there, each with the row that gives it.
std::string sectionText(const Envelope& envelope, Ext x, char separator);

}  // namespace menutrave::envelopeDialog
