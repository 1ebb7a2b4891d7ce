// Several rows of end actions for one span, the span L shared: the load
// combinations whose envelope designs a span of a continuous beam.
//
// A row is what the window's fields are for one combination: a name, Q, Ms,
// Md, Ts and Td as typed (the user's decimal separator), and what kind of
// combination it is, which decides what its deflection is compared with.
//
// The same text serves a paste from a spreadsheet, the batch command's file
// and the rows kept in a saved .trave file: one row a line, cells separated
// by a tab or by ';' (a line with a tab is split at tabs), in the order
//
//   nome; Q; Ms; Md; Ts; Td[; tipo]
//
// blanks around a cell ignored, an optional first line of headings (the
// columns' names from Q on, in any case, perhaps with their units), empty
// lines and lines starting with '#' skipped. Md
// and Td may be empty (their checks are then not made); Q, Ms and Ts may not.
// "tipo" is one of rowKindNames' texts, or empty.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "command/form.h"

namespace menutrave {

enum class RowKind { unspecified, ultimate, characteristic, frequent, quasiPermanent };

struct RowKindName {
    RowKind kind;
    const char* text;  // as typed in the "tipo" column and shown
};
inline constexpr RowKindName rowKindNames[] = {
    {RowKind::unspecified, ""},
    {RowKind::ultimate, "SLU"},
    {RowKind::characteristic, "SLE caratteristica"},
    {RowKind::frequent, "SLE frequente"},
    {RowKind::quasiPermanent, "SLE quasi permanente"},
};
const char* rowKindText(RowKind kind);
// The kind whose text is `text`; throws naming a text no kind has.
RowKind rowKindNamed(std::string_view text);

// What rounding a row's values carry, kN, kN·m and kN/m: for rows worked out
// from load cases, the half units of the cases' texts times their factors,
// plus the last rounding to four decimals. Rows typed by hand carry those of
// their own texts (readForm).
struct RowHalfUnits {
    double Q = 0, Ms = 0, Md = 0, Ts = 0, Td = 0;
};

struct CombinationRow {
    std::string name;
    RowKind kind = RowKind::unspecified;
    std::string Q, Ms, Md, Ts, Td;  // as typed; Md and Td may be empty
    std::optional<RowHalfUnits> halfUnits;
};

// The rows with what the span's ends give beside them; the texts as typed,
// empty where not given.
struct CombinationTable {
    std::vector<CombinationRow> rows;
    std::string widthLeft,
        widthRight;         // support widths, m (default 0): the faces lie half of each from the axis
    std::string distanceD;  // where V is also wanted, m from each face
    std::string EI;         // bending stiffness, kN·m²: the deflection where given
};

// One line's cells as a spreadsheet pastes them: split at tabs where the line
// has one, else at ';', the blanks around each cell dropped.
std::vector<std::string_view> spreadsheetCells(std::string_view line);

// The columns of the table in order, as its headings and messages name them.
inline constexpr const char* rowColumns[] = {"nome", "Q", "Ms", "Md", "Ts", "Td", "tipo"};

// The rows of a pasted or read text. Throws Error naming the line and the
// column at fault ("riga 3, colonna Ms: '1,2x' is not a valid floating point
// value"); a text with no row throws too.
std::vector<CombinationRow> parseCombinationRows(std::string_view text, char separator);
// One row's cells, in rowColumns' order (the last may be left out), read as
// a line of that text; `number` names the row in a message.
CombinationRow combinationRowOf(const std::vector<std::string>& cells, std::size_t number, char separator);

// Throws as combinationRowOf for the first row whose cells do not read, so
// that no file is written that cannot be opened again.
void checkRowsRead(const CombinationTable& table, char separator);

// The rows as a text that parseCombinationRows reads back: a heading line,
// then one row a line, cells separated by ';', lines ended by LF.
std::string combinationRowsText(const std::vector<CombinationRow>& rows);

// The row as the window's six fields, with the shared L.
TypedTexts rowTexts(const std::string& L, const CombinationRow& row);
// The row read as every command reads the fields, its half units those it
// carries where it carries some.
FormReading rowReading(const std::string& L, const CombinationRow& row, char separator);

// In a saved .trave file, after the six fields and the project data, as
// comment lines that a reader knowing only the fields skips:
//
//   #@ inviluppo.riga = SLU 1; 70,75; 37,31; 191,59; 129,19; 196,26; SLU
//   #@ inviluppo.appoggio sinistro = 0,3
//   #@ inviluppo.appoggio destro = 0,3
//   #@ inviluppo.d = 0,25
//   #@ inviluppo.EI = 120000
//
// Nothing at all for an empty table. Throws Error where a text cannot be
// kept in its line (a line break, a ';' or a tab in a name or a value).
std::string combinationSection(const CombinationTable& table);
// The section of a saved file's text (empty where it has none); the other
// lines are the saved inputs' own reader's. Throws Error naming the line.
CombinationTable parseCombinationSection(std::string_view content, char separator);

// Messages, in the window's words.
namespace messages {
std::string combinationCell(std::size_t line, const char* column, const std::string& problem);
std::string combinationColumns(std::size_t line, std::size_t found);
inline const char* const noCombinationRows = "nessuna combinazione nel testo";
inline const char* const missingCell = "manca il valore";
std::string unknownRowKind(const std::string& text);
std::string cellNotKept(const std::string& what);
// The page's table kept in the browser, when it does not read as a table.
inline std::string keptRowsDropped(const std::string& problem) {
    return "le combinazioni conservate nel browser non sono state riprese: " + problem;
}
inline const char* const keptRowsNotTable = "non formano una tabella";
}  // namespace messages

}  // namespace menutrave
