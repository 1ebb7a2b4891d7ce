// Combinations written from load cases (NTC 2018 §2.5.3).
//
// Where the engineer has the end actions of each load case (the permanent
// structural G1, the permanent non-structural G2 and up to three variable
// actions Q1..Q3, each with its category), the rows of the envelope follow
// from factors alone: the problem is linear, so combining the end actions
// combines their effects along the whole span.
//
// Favourable or unfavourable is decided per effect, at every abscissa: the
// effect of a combination is linear in each factor, so its largest and
// smallest values over the factors' ranges lie at their ends. The rows are
// therefore every choice of the ends: G1 at 1,3 or 1,0, G2 at 1,5 or 0,8, and
// each variable action either absent (0) or present, one of them leading at
// γQ and the others at γQ·ψ0; the envelope over these rows takes, at each x,
// for each action the factor that governs there. The SLE rows (characteristic,
// frequent, quasi-permanent) have all variable actions present, each leading
// in turn where it makes a difference.
//
// The cases' file (the batch command's --casi) has one case a line, cells
// separated by a tab or ';', an optional heading line:
//
//   caso; categoria; Q; Ms; Md; Ts; Td
//   G1;; 20; 30; 35; 55; 65
//   G2;; 8; 12; 14; 22; 26
//   Q1; B; 10; 15; 17,5; 27,5; 32,5
//
// "caso" is G1, G2, Q1, Q2 or Q3, each at most once, G1 required; a variable
// action's category is one of the short names of psiTable.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calc/currency.h"
#include "command/combinations.h"

namespace menutrave {

namespace ntc {

// One partial factor of Tab. 2.6.I (STR, column A1), in ten-thousandths.
struct PartialFactor {
    const char* symbol;
    const char* meaning;
    std::int64_t unfavourable, favourable;
    const char* clause;
};
inline constexpr PartialFactor gammaG1{"\u03b3G1", "carichi permanenti strutturali G1", 13000, 10000,
                                       "NTC 2018 \u00a72.6.1, Tab. 2.6.I (A1)"};
inline constexpr PartialFactor gammaG2{"\u03b3G2", "carichi permanenti non strutturali G2", 15000, 8000,
                                       "NTC 2018 \u00a72.6.1, Tab. 2.6.I (A1)"};
inline constexpr PartialFactor gammaQ{"\u03b3Qi", "azioni variabili Q", 15000, 0,
                                      "NTC 2018 \u00a72.6.1, Tab. 2.6.I (A1)"};
inline constexpr const PartialFactor* partialFactors[] = {&gammaG1, &gammaG2, &gammaQ};

// The combination coefficients of one category of variable action, Tab. 2.5.I,
// in ten-thousandths.
struct Category {
    const char* key;  // as the cases' file names it
    const char* description;
    std::int64_t psi0, psi1, psi2;
};
inline constexpr const char* psiClause = "NTC 2018 \u00a72.5.2, Tab. 2.5.I";
inline constexpr Category psiTable[] = {
    {"A", "Categoria A - Ambienti ad uso residenziale", 7000, 5000, 3000},
    {"B", "Categoria B - Uffici", 7000, 5000, 3000},
    {"C", "Categoria C - Ambienti suscettibili di affollamento", 7000, 7000, 6000},
    {"D", "Categoria D - Ambienti ad uso commerciale", 7000, 7000, 6000},
    {"E", "Categoria E - Aree per immagazzinamento, uso commerciale e uso industriale", 10000, 9000, 8000},
    {"F", "Categoria F - Rimesse, parcheggi e aree per il traffico di veicoli (peso \u2264 30 kN)", 7000,
     7000, 6000},
    {"G", "Categoria G - Aree per il traffico di veicoli (30 kN < peso \u2264 160 kN)", 7000, 5000, 3000},
    {"H", "Categoria H - Coperture accessibili per sola manutenzione", 0, 0, 0},
    {"vento", "Vento", 6000, 2000, 0},
    {"neve", "Neve (a quota \u2264 1000 m s.l.m.)", 5000, 2000, 0},
    {"neve oltre 1000", "Neve (a quota > 1000 m s.l.m.)", 7000, 5000, 2000},
    {"temperatura", "Variazioni termiche", 6000, 5000, 0},
};
const Category* categoryNamed(std::string_view key);

// The combinations of §2.5.3, each with its formula.
struct CombinationRule {
    RowKind kind;
    const char* name;     // the rows' names start with it
    const char* formula;  // (2.5.x)
};
inline constexpr CombinationRule combinationRules[] = {
    {RowKind::ultimate, "SLU",
     "\u03b3G1\u00b7G1 + \u03b3G2\u00b7G2 + \u03b3Q1\u00b7Qk1 + \u03b3Q2\u00b7\u03c802\u00b7Qk2 + "
     "\u03b3Q3\u00b7\u03c803\u00b7Qk3 (NTC 2018 \u00a72.5.3, 2.5.1)"},
    {RowKind::characteristic, "RARA",
     "G1 + G2 + Qk1 + \u03c802\u00b7Qk2 + \u03c803\u00b7Qk3 (NTC 2018 \u00a72.5.3, 2.5.2)"},
    {RowKind::frequent, "FREQ",
     "G1 + G2 + \u03c811\u00b7Qk1 + \u03c822\u00b7Qk2 + \u03c823\u00b7Qk3 (NTC 2018 \u00a72.5.3, 2.5.3)"},
    {RowKind::quasiPermanent, "QP",
     "G1 + G2 + \u03c821\u00b7Qk1 + \u03c822\u00b7Qk2 + \u03c823\u00b7Qk3 (NTC 2018 \u00a72.5.3, 2.5.4)"},
};

}  // namespace ntc

inline constexpr std::size_t maximumVariableActions = 3;

struct LoadCase {
    std::string Q, Ms, Md, Ts, Td;  // as typed; Md and Td may be empty
};
struct VariableAction {
    LoadCase actions;
    const ntc::Category* category = nullptr;
};
struct LoadCases {
    LoadCase G1;
    std::optional<LoadCase> G2;
    std::vector<VariableAction> Q;  // Q1, Q2, Q3 in order
};

// The cases of a file's text. Throws Error naming the line and column.
LoadCases parseLoadCases(std::string_view text, char separator);

// One written row's factor of each case, in ten-thousandths: G1, G2, Q1..Q3.
struct RowFactors {
    std::string name;
    RowKind kind = RowKind::unspecified;
    std::int64_t G1 = 0, G2 = 0;
    std::vector<std::int64_t> Q;
};

struct WrittenCombinations {
    std::vector<RowFactors> factors;   // the factors table, one entry a row
    std::vector<CombinationRow> rows;  // the same rows with their end actions
};

// Every row, SLU first, then characteristic, frequent and quasi-permanent;
// rows that repeat an earlier one's factors are left out. The values are
// Σ factor·case, exact to four decimals in the separator given. Throws Error
// where a case's text does not read.
WrittenCombinations combinationsFromCases(const LoadCases& cases, char separator);

// The rows a file gives the envelope: a table of combinations (the batch
// command's --combinazioni) or the load cases they are written from (--casi,
// the dialogs' "Da casi di carico…").
enum class RowsSource { combinations, loadCases };
// Of a text already read; throws Error naming the line at fault.
std::vector<CombinationRow> combinationRowsOf(std::string_view text, RowsSource source, char separator);
// The largest file of rows read, and what a larger one is told.
inline constexpr std::size_t combinationFileMaximumSize = 16 << 20;
namespace messages {
inline const char* const tooLargeForCombinations = "file troppo grande per una tabella di combinazioni";
}
// Of the file at `path`; throws Error naming the file, then the problem.
std::vector<CombinationRow> readCombinationRows(const std::string& path, RowsSource source, char separator);
// Of the file `name` already read as `content` (the page's).
std::vector<CombinationRow> combinationRowsOfFile(const std::string& name, std::string_view content,
                                                  RowsSource source, char separator);

// A factor as it is shown: "1,3", "1,05", "0".
std::string factorText(std::int64_t tenThousandths, char separator);

}  // namespace menutrave
