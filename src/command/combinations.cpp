/*
 * Turns text into rows of end actions and rows back into text. Pasted tables, cells already
 * separated and the marked lines of a saved file all pass through rowOf, so one set of rules
 * decides what a row may hold and words its errors. Numbers are parsed there only to reject what
 * does not read: a row keeps the typed text, which rowReading parses later together with the
 * shared L. Writing passes through rowLine, which refuses a text that would break its line or its
 * cells but parses no number; checkRowsRead is the call that finds unreadable numbers before a
 * table is written.
 */
#include "command/combinations.h"

#include <cctype>
#include <iterator>

#include "calc/currency.h"
#include "calc/error.h"
#include "calc/utf8.h"
#include "command/text_lines.h"

namespace menutrave {

namespace messages {
std::string combinationCell(std::size_t line, const char* column, const std::string& problem) {
    return "riga " + std::to_string(line) + ", colonna " + column + ": " + problem;
}
std::string combinationColumns(std::size_t line, std::size_t found) {
    return "riga " + std::to_string(line) +
           ": attese 6 o 7 colonne (nome, Q, Ms, Md, Ts, Td e il tipo), trovate " + std::to_string(found);
}
std::string unknownRowKind(const std::string& text) {
    return "tipo \"" + text +
           "\" sconosciuto (attesi SLU, SLE caratteristica, SLE frequente, SLE quasi permanente o nulla)";
}
std::string cellNotKept(const std::string& what) {
    return "il testo di " + what + " contiene un a capo, un ';', una tabulazione o non è in UTF-8";
}
}  // namespace messages

namespace {

// The leading '#' makes these lines comments to parseCombinationRows, which skips them.
constexpr std::string_view sectionMark = "#@ inviluppo.";
constexpr std::string_view rowKey = "riga";

// Strips blanks and tabs only. A cell of nothing but blanks becomes empty, which rowOf takes as a
// value not given.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// The parsed value is dropped: the question is only whether the text can be kept and parsed again
// later.
bool reads(std::string_view text, char separator) {
    try {
        ParseCurrency(text, separator);
        return true;
    } catch (const Error&) {
        return false;
    }
}

// A heading cell names its column in any case, perhaps with a unit after a
// blank or in brackets ("Q [kN/m]", "ms (kN·m)").
bool namesColumn(std::string_view cell, std::string_view column) {
    // Guards the indexing below, which would otherwise run past a cell shorter than the column's
    // name.
    if (cell.size() < column.size()) return false;
    for (std::size_t k = 0; k < column.size(); ++k)
        if (std::tolower(static_cast<unsigned char>(cell[k])) !=
            std::tolower(static_cast<unsigned char>(column[k])))
            return false;
    // The name must end here or be followed by a unit: "Ms (kN·m)" names Ms, "Msd" does not.
    return cell.size() == column.size() || cell[column.size()] == ' ' || cell[column.size()] == '(' ||
           cell[column.size()] == '[';
}

// The name column's heading may be any word; every other one names its column.
bool headingLine(const std::vector<std::string_view>& cells) {
    if (cells.size() != 6 && cells.size() != 7) return false;
    for (std::size_t k = 1; k < cells.size(); ++k)
        if (!namesColumn(cells[k], rowColumns[k])) return false;
    return true;
}

// One line of cells as a row; `number` names the line in a message.
CombinationRow rowOf(const std::vector<std::string_view>& cells, std::size_t number, char separator) {
    if (cells.size() != 6 && cells.size() != 7)
        throw Error(messages::combinationColumns(number, cells.size()));
    CombinationRow row;
    row.name = std::string(cells[0]);
    // In the order of rowColumns from index 1 on, so values[k] belongs to cells[k + 1] and
    // rowColumns[k + 1]. A new column has to be added in the same place in both.
    std::string CombinationRow::*values[] = {&CombinationRow::Q, &CombinationRow::Ms, &CombinationRow::Md,
                                             &CombinationRow::Ts, &CombinationRow::Td};
    for (std::size_t k = 0; k < std::size(values); ++k) {
        const std::string_view cell = cells[k + 1];
        const char* column = rowColumns[k + 1];
        const bool optional = values[k] == &CombinationRow::Md || values[k] == &CombinationRow::Td;
        if (cell.empty() && !optional)
            throw Error(messages::combinationCell(number, column, messages::missingCell));
        // Only Md and Td can be empty here. They stay empty texts, which rowReading turns into
        // values not given.
        if (!cell.empty()) {
            try {
                ParseCurrency(cell, separator);
            } catch (const Error& e) {
                throw Error(messages::combinationCell(number, column, e.message()));
            }
        }
        row.*values[k] = std::string(cell);
    }
    // With six cells the kind stays unspecified; an empty seventh gives the same, since
    // rowKindNames lists the empty text for it.
    if (cells.size() == 7) {
        try {
            row.kind = rowKindNamed(cells[6]);
        } catch (const Error& e) {
            throw Error(messages::combinationCell(number, rowColumns[6], e.message()));
        }
    }
    // The number is the caller's. parseCombinationRows passes the line's, so skipped lines leave
    // gaps between the names made up here.
    if (row.name.empty()) row.name = "C" + std::to_string(number);
    return row;
}

// The view is given its length, 5, because the last character looked for is a NUL, at which a
// plain literal would end. A ';' is refused because it would split one cell into two when the line
// is read back.
void checkKept(const std::string& text, const std::string& what) {
    if (text.find_first_of(std::string_view("\n\r\t;\0", 5)) != std::string::npos || !validUtf8(text))
        throw Error(messages::cellNotKept(what));
}

std::string rowLine(const CombinationRow& row) {
    const std::string* cells[] = {&row.name, &row.Q, &row.Ms, &row.Md, &row.Ts, &row.Td};
    std::string line;
    for (std::size_t k = 0; k < std::size(cells); ++k) {
        checkKept(*cells[k], row.name + " (" + rowColumns[k] + ")");
        if (k > 0) line += "; ";
        line += *cells[k];
    }
    // The kind's separator is written even when its text is empty. "C1; 10; 5; ; 20; ; " loses its
    // last blank and still splits into seven cells, the last one empty.
    line += "; ";
    line += rowKindText(row.kind);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

struct SectionKey {
    const char* key;
    std::string CombinationTable::*text;
};
// Both combinationSection and parseCombinationSection walk this table, so an entry added here is
// written and read alike. Changing a key makes values already saved under the old one go unread.
constexpr SectionKey sectionKeys[] = {
    {"appoggio sinistro", &CombinationTable::widthLeft},
    {"appoggio destro", &CombinationTable::widthRight},
    {"d", &CombinationTable::distanceD},
    {"EI", &CombinationTable::EI},
};

}  // namespace

// The cells are views into `line`, so its text must outlive them. A tab anywhere makes ';' an
// ordinary character: "a;b", tab, "c" gives the two cells "a;b" and "c".
std::vector<std::string_view> spreadsheetCells(std::string_view line) {
    const char delimiter = line.find('\t') != std::string_view::npos ? '\t' : ';';
    std::vector<std::string_view> cells;
    for (;;) {
        // Without a further delimiter `end` is npos and substr takes the rest. At least one cell
        // therefore results, and a line ending in a delimiter yields an empty last cell.
        const std::size_t end = line.find(delimiter);
        cells.push_back(trimmed(line.substr(0, end)));
        if (end == std::string_view::npos) break;
        line.remove_prefix(end + 1);
    }
    return cells;
}

// The match is exact, case included: "SLU" is found, "slu" throws.
RowKind rowKindNamed(std::string_view text) {
    for (const RowKindName& k : rowKindNames)
        if (text == k.text) return k.kind;
    throw Error(messages::unknownRowKind(std::string(text)));
}

// Runs the stored texts through rowOf and drops the result, so the rules are those of reading. The
// cells are not split again, so a ';' inside a name passes here and is refused by rowLine.
void checkRowsRead(const CombinationTable& table, char separator) {
    for (std::size_t k = 0; k < table.rows.size(); ++k) {
        const CombinationRow& row = table.rows[k];
        const std::string_view cells[] = {
            row.name, row.Q, row.Ms, row.Md, row.Ts, row.Td, rowKindText(row.kind)};
        rowOf(std::vector<std::string_view>(std::begin(cells), std::end(cells)), k + 1, separator);
    }
}

const char* rowKindText(RowKind kind) {
    for (const RowKindName& k : rowKindNames)
        if (k.kind == kind) return k.text;
    return "";
}

std::vector<CombinationRow> parseCombinationRows(std::string_view text, char separator) {
    text = withoutByteOrderMark(text);
    std::vector<CombinationRow> rows;
    bool first = true;
    TextLines lines(text);
    std::string_view line;
    while (lines.next(line)) {
        const std::size_t number = lines.number();
        // The blank test comes first because front() needs a line that is not empty. The '#'
        // counts only as the very first character; after a blank the line is read as a row.
        if (trimmed(line).empty() || line.front() == '#') continue;
        const std::vector<std::string_view> cells = spreadsheetCells(line);
        // Headings only by their words: a mistyped first row is reported as
        // any other.
        const bool heading = first && headingLine(cells);
        // Cleared by the first line that is not skipped, so comments and empty lines may precede
        // the headings. A second heading line is read as a row.
        first = false;
        if (heading) continue;
        rows.push_back(rowOf(cells, number, separator));
    }
    if (rows.empty()) throw Error(messages::noCombinationRows);
    return rows;
}

CombinationRow combinationRowOf(const std::vector<std::string>& cells, std::size_t number, char separator) {
    std::vector<std::string_view> views;
    // The views point into the caller's strings; rowOf copies what it keeps before returning.
    for (const std::string& cell : cells) views.push_back(trimmed(cell));
    return rowOf(views, number, separator);
}

std::string combinationRowsText(const std::vector<CombinationRow>& rows) {
    std::string text;
    for (std::size_t k = 0; k < std::size(rowColumns); ++k) {
        if (k > 0) text += "; ";
        text += rowColumns[k];
    }
    text += '\n';
    for (const CombinationRow& row : rows) text += rowLine(row) + "\n";
    return text;
}

TypedTexts rowTexts(const std::string& L, const CombinationRow& row) {
    return TypedTexts{L, row.Q, row.Ms, row.Md, row.Ts, row.Td};
}

FormReading rowReading(const std::string& L, const CombinationRow& row, char separator) {
    TypedTexts texts = rowTexts(L, row);
    // An empty Md or Td is a value not given, as the batch command without --md.
    if (row.Md.empty()) texts.Md.reset();
    if (row.Td.empty()) texts.Td.reset();
    FormReading reading = readForm(texts, separator);
    // Replaces the half units readForm took from the texts, since a row worked out from load cases
    // carries more rounding than its own digits show. L keeps the one from its text.
    if (row.halfUnits) {
        reading.Q.halfUnit = row.halfUnits->Q;
        reading.Ms.halfUnit = row.halfUnits->Ms;
        reading.Md.halfUnit = row.halfUnits->Md;
        reading.Ts.halfUnit = row.halfUnits->Ts;
        reading.Td.halfUnit = row.halfUnits->Td;
    }
    return reading;
}

std::string combinationSection(const CombinationTable& table) {
    std::string out;
    for (const CombinationRow& row : table.rows)
        out += std::string(sectionMark) + std::string(rowKey) + " = " + rowLine(row) + "\n";
    for (const SectionKey& key : sectionKeys) {
        const std::string& text = table.*(key.text);
        if (text.empty()) continue;
        checkKept(text, key.key);
        out += std::string(sectionMark) + key.key + " = " + text + "\n";
    }
    return out;
}

CombinationTable parseCombinationSection(std::string_view content, char separator) {
    content = withoutByteOrderMark(content);
    CombinationTable table;
    TextLines lines(content);
    std::string_view line;
    while (lines.next(line)) {
        const std::size_t number = lines.number();
        if (line.substr(0, sectionMark.size()) != sectionMark) continue;
        line.remove_prefix(sectionMark.size());
        // The first '=' separates key from text, so a row's name may itself contain one.
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            throw Error(messages::savedInputsLine(number, messages::missingEquals));
        const std::string_view key = trimmed(line.substr(0, equals));
        const std::string_view text = trimmed(line.substr(equals + 1));
        if (key == rowKey) {
            table.rows.push_back(rowOf(spreadsheetCells(text), number, separator));
            continue;
        }
        // A key of a later version is left to it.
        for (const SectionKey& k : sectionKeys) {
            // A key found in no entry falls through without an error. When a key appears twice the
            // later line wins, whereas repeated row lines add up.
            if (key != k.key) continue;
            if (!reads(text, separator))
                throw Error(messages::savedInputsLine(number, messages::invalidFloat(std::string(text))));
            table.*(k.text) = std::string(text);
        }
    }
    return table;
}

}  // namespace menutrave
