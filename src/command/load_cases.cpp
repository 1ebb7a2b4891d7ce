/*
 * Turns a text of load cases into the rows of a combination table. Parsing checks each case line
 * and keeps the typed texts, with a pointer to the category's coefficients for a variable action.
 * A second step lists the sets of factors in ten-thousandths, drops repeats and forms each row as
 * the factor-weighted sum of the cases' values. The index loops rest on two fixed orders: cases as
 * G1, G2, Q1 to Q3, and values as Q, Ms, Md, Ts, Td. The last functions choose between a ready
 * table and load cases, and add the file's name to a parsing error.
 */
#include "command/load_cases.h"

#include <iterator>

#include "calc/error.h"
#include "calc/utf8.h"
#include "command/text_lines.h"
#include "command/tolerance.h"
#include "io/read.h"

namespace menutrave {

namespace {

// The order matters: the first name marks a heading line, and those from index 2 on must match the
// value list in caseOf, which looks them up at k + 2.
constexpr const char* caseColumns[] = {"caso", "categoria", "Q", "Ms", "Md", "Ts", "Td"};

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

std::string caseProblem(std::size_t line, const char* column, const std::string& problem) {
    return messages::combinationCell(line, column, problem);
}

// Expects seven cells, which the caller has checked, since cells[k + 2] reaches index 6 unguarded.
// The numbers stay as typed text because valuesOf later needs the text for the half unit as well
// as for the count.
LoadCase caseOf(const std::vector<std::string_view>& cells, std::size_t number, char separator) {
    LoadCase c;
    std::string LoadCase::*values[] = {&LoadCase::Q, &LoadCase::Ms, &LoadCase::Md, &LoadCase::Ts,
                                       &LoadCase::Td};
    for (std::size_t k = 0; k < std::size(values); ++k) {
        const std::string_view cell = cells[k + 2];
        const bool optional = values[k] == &LoadCase::Md || values[k] == &LoadCase::Td;
        if (cell.empty() && !optional)
            throw Error(caseProblem(number, caseColumns[k + 2], messages::missingCell));
        if (!cell.empty()) {
            try {
                // Called only to test that the text reads; the result is dropped. A failure is
                // thrown again with the line and column added.
                ParseCurrency(cell, separator);
            } catch (const Error& e) {
                throw Error(caseProblem(number, caseColumns[k + 2], e.message()));
            }
        }
        c.*values[k] = std::string(cell);
    }
    return c;
}

// A case's five texts as counts and half units; an empty text is 0.
struct CaseValues {
    std::int64_t count[5] = {};
    double half[5] = {};
    // Tells an empty text from a typed 0: both have count 0, but only the empty one can keep Md or
    // Td out of a row.
    bool given[5] = {};
};
CaseValues valuesOf(const LoadCase& c, char separator) {
    CaseValues v;
    const std::string* texts[] = {&c.Q, &c.Ms, &c.Md, &c.Ts, &c.Td};
    for (std::size_t k = 0; k < 5; ++k) {
        if (texts[k]->empty()) continue;
        v.count[k] = ParseCurrency(*texts[k], separator).count;
        v.half[k] = typedHalfUnit(*texts[k], separator);
        v.given[k] = true;
    }
    return v;
}

std::string term(std::int64_t factor, const std::string& symbol, char separator) {
    return factor == 10000 ? symbol : factorText(factor, separator) + "\u00b7" + symbol;
}

// Cases at factor 0 are left out. With prefix "SLU", a comma, G1 at 13000, G2 at 0 and Q at 15000
// and 10500, the name is "SLU: 1,3·G1 + 1,5·Q1 + 1,05·Q2".
std::string rowName(const RowFactors& f, const char* prefix, char separator) {
    std::string name = std::string(prefix) + ": ";
    bool first = true;
    auto add = [&](std::int64_t factor, const std::string& symbol) {
        if (factor == 0) return;
        if (!first) name += " + ";
        name += term(factor, symbol, separator);
        first = false;
    };
    add(f.G1, "G1");
    add(f.G2, "G2");
    for (std::size_t k = 0; k < f.Q.size(); ++k) add(f.Q[k], "Q" + std::to_string(k + 1));
    return name;
}

// The kind counts as well: without G2, an ultimate row with G1 at 10000 and no variable action has
// the same factors as a characteristic one, and both must stay.
bool sameFactors(const RowFactors& a, const RowFactors& b) {
    return a.kind == b.kind && a.G1 == b.G1 && a.G2 == b.G2 && a.Q == b.Q;
}

}  // namespace

const ntc::Category* ntc::categoryNamed(std::string_view key) {
    for (const Category& c : psiTable)
        if (key == c.key) return &c;
    return nullptr;
}

std::string factorText(std::int64_t tenThousandths, char separator) {
    return CurrencyText(Currency{tenThousandths}, separator);
}

LoadCases parseLoadCases(std::string_view text, char separator) {
    text = withoutByteOrderMark(text);
    LoadCases cases;
    bool seen[5] = {};
    std::optional<VariableAction> variable[maximumVariableActions];
    bool first = true;
    TextLines lines(text);
    std::string_view line;
    while (lines.next(line)) {
        const std::size_t number = lines.number();
        // The blank test comes first so that front() is not called on an empty line. A '#' after a
        // leading space does not make a comment.
        if (trimmed(line).empty() || line.front() == '#') continue;
        const std::vector<std::string_view> cells = spreadsheetCells(line);
        // Only the first line that is neither blank nor a comment can be the heading, and only its
        // first cell is compared.
        const bool heading = first && cells.size() == 7 && cells[0] == caseColumns[0];
        first = false;
        if (heading) continue;
        if (cells.size() != 7)
            throw Error("riga " + std::to_string(number) +
                        ": attese 7 colonne (caso, categoria, Q, Ms, Md, Ts, Td), trovate " +
                        std::to_string(cells.size()));
        const std::string_view name = cells[0];
        const char* names[] = {"G1", "G2", "Q1", "Q2", "Q3"};
        std::size_t k = 0;
        while (k < std::size(names) && name != names[k]) ++k;
        if (k == std::size(names))
            throw Error(
                caseProblem(number, caseColumns[0],
                            "caso \"" + std::string(name) + "\" sconosciuto (attesi G1, G2, Q1, Q2, Q3)"));
        if (seen[k])
            throw Error(caseProblem(number, caseColumns[0], std::string(name) + " indicato due volte"));
        seen[k] = true;
        const LoadCase c = caseOf(cells, number, separator);
        if (k < 2) {
            if (!cells[1].empty())
                throw Error(caseProblem(number, caseColumns[1], "i carichi permanenti non hanno categoria"));
            if (k == 0) cases.G1 = c;
            else cases.G2 = c;
            continue;
        }
        const ntc::Category* category = ntc::categoryNamed(cells[1]);
        if (category == nullptr) {
            std::string known;
            for (const ntc::Category& cat : ntc::psiTable)
                known += std::string(known.empty() ? "" : ", ") + cat.key;
            throw Error(caseProblem(
                number, caseColumns[1],
                "categoria \"" + std::string(cells[1]) + "\" sconosciuta (attese " + known + ")"));
        }
        // Here k is 2 to 4, so the index stays within maximumVariableActions; a longer list of
        // names needs a higher limit too.
        variable[k - 2] = VariableAction{c, category};
    }
    if (!seen[0]) throw Error("manca il caso G1, i carichi permanenti strutturali");
    // Lines may come in any order, but the numbering may have no gaps, since later only the
    // position in cases.Q identifies an action. Q1 and Q3 without Q2 is an error.
    for (std::size_t k = 0; k < maximumVariableActions; ++k) {
        if (!variable[k]) {
            for (std::size_t later = k + 1; later < maximumVariableActions; ++later)
                if (variable[later])
                    throw Error("manca il caso Q" + std::to_string(k + 1) + ", prima di Q" +
                                std::to_string(later + 1));
            break;
        }
        cases.Q.push_back(*variable[k]);
    }
    return cases;
}

WrittenCombinations combinationsFromCases(const LoadCases& cases, char separator) {
    const std::size_t n = cases.Q.size();
    std::vector<RowFactors> all;
    // The first of equal rows stays, so the order of generation is kept. Repeats do arise: a
    // companion with psi0 of 0 gets factor 0, which equals the row of the subset without it.
    auto add = [&all](RowFactors f) {
        for (const RowFactors& earlier : all)
            if (sameFactors(earlier, f)) return;
        all.push_back(std::move(f));
    };
    // Every subset of the variable actions present, each present one leading
    // in turn: the ends of every factor's range.
    auto variables = [&](RowKind kind, std::int64_t G1, std::int64_t G2, auto leading, auto companion) {
        // Bit k of mask says whether action k is present. Two actions give five rows: none, Q1
        // alone, Q2 alone, and both with either one leading. Mask 0 needs its own branch, because
        // with no action to lead the inner loop would add nothing.
        for (std::size_t mask = 0; mask < (std::size_t{1} << n); ++mask) {
            if (mask == 0) {
                add(RowFactors{{}, kind, G1, G2, std::vector<std::int64_t>(n, 0)});
                continue;
            }
            for (std::size_t lead = 0; lead < n; ++lead) {
                if (!(mask & (std::size_t{1} << lead))) continue;
                RowFactors f{{}, kind, G1, G2, std::vector<std::int64_t>(n, 0)};
                for (std::size_t k = 0; k < n; ++k)
                    if (mask & (std::size_t{1} << k)) f.Q[k] = k == lead ? leading(k) : companion(k);
                add(f);
            }
        }
    };
    auto psi = [&cases](std::size_t k, std::int64_t ntc::Category::*which) {
        return cases.Q[k].category->*which;
    };
    // γ·ψ of two factors in ten-thousandths: both are whole hundredths, so the
    // product is exact.
    auto times = [](std::int64_t a, std::int64_t b) { return a * b / 10000; };
    const std::int64_t g2Choices[2] = {ntc::gammaG2.unfavourable, ntc::gammaG2.favourable};
    // Without G2 the inner loop runs once, with factor 0. For a companion of category A, 15000
    // times 7000 over 10000 gives 10500, shown as 1,05.
    for (const std::int64_t g1 : {ntc::gammaG1.unfavourable, ntc::gammaG1.favourable})
        for (std::size_t c = 0; c < (cases.G2 ? 2u : 1u); ++c)
            variables(
                RowKind::ultimate, g1, cases.G2 ? g2Choices[c] : 0,
                [&](std::size_t) { return ntc::gammaQ.unfavourable; },
                [&](std::size_t k) { return times(ntc::gammaQ.unfavourable, psi(k, &ntc::Category::psi0)); });
    const std::int64_t G2 = cases.G2 ? 10000 : 0;
    variables(
        RowKind::characteristic, 10000, G2, [](std::size_t) { return std::int64_t{10000}; },
        [&](std::size_t k) { return psi(k, &ntc::Category::psi0); });
    variables(
        RowKind::frequent, 10000, G2, [&](std::size_t k) { return psi(k, &ntc::Category::psi1); },
        [&](std::size_t k) { return psi(k, &ntc::Category::psi2); });
    // Leading and companion use the same coefficient, so a subset gives one row whichever action
    // leads; add drops the others.
    variables(
        RowKind::quasiPermanent, 10000, G2, [&](std::size_t k) { return psi(k, &ntc::Category::psi2); },
        [&](std::size_t k) { return psi(k, &ntc::Category::psi2); });

    std::vector<CaseValues> values{valuesOf(cases.G1, separator)};
    // An absent G2 still takes its place, so that values[c] and factor[c] mean the same case; its
    // factor is 0, so the sums pass over it.
    values.push_back(cases.G2 ? valuesOf(*cases.G2, separator) : CaseValues{});
    for (const VariableAction& q : cases.Q) values.push_back(valuesOf(q.actions, separator));

    WrittenCombinations out;
    for (RowFactors& f : all) {
        // The search has no bound: a kind generated above must have its entry in combinationRules.
        std::size_t r = 0;
        while (ntc::combinationRules[r].kind != f.kind) ++r;
        f.name = rowName(f, ntc::combinationRules[r].name, separator);
        std::vector<std::int64_t> factor{f.G1, f.G2};
        factor.insert(factor.end(), f.Q.begin(), f.Q.end());
        CombinationRow row;
        row.name = f.name;
        row.kind = f.kind;
        RowHalfUnits half;
        double RowHalfUnits::*halves[] = {&RowHalfUnits::Q, &RowHalfUnits::Ms, &RowHalfUnits::Md,
                                          &RowHalfUnits::Ts, &RowHalfUnits::Td};
        std::string CombinationRow::*texts[] = {&CombinationRow::Q, &CombinationRow::Ms, &CombinationRow::Md,
                                                &CombinationRow::Ts, &CombinationRow::Td};
        for (std::size_t k = 0; k < 5; ++k) {
            // Σ factor·count in hundred-millionths, each product exact.
            Ext sum(0.0), h(0.0);
            bool missing = false;
            for (std::size_t c = 0; c < values.size(); ++c) {
                // Skipping also keeps `missing` right: a variable action without Md does not blank
                // Md in the rows where that action is absent.
                if (factor[c] == 0) continue;
                sum = sum + Ext(factor[c]) * Ext(values[c].count[k]);
                // Half units add up without cancelling, weighted by the plain factor: 0,005 at
                // 13000 contributes 0,0065.
                h = h + Ext(factor[c]) / Ext(10000) * Ext(values[c].half[k]);
                missing = missing || !values[c].given[k];
            }
            const bool optional = k == 2 || k == 4;
            // Md or Td only where every case in the row gives it.
            if (optional && missing) continue;
            std::int64_t count = 0;
            // Dividing by 10000 returns to ten-thousandths: a value of 20 is count 200000, and at
            // factor 13000 the result is 260000, that is 26. A total that does not convert is an
            // error.
            if (!(sum / Ext(10000)).roundToInt64(count)) throw Error(messages::invalidOperation);
            // Multiplying back shows whether rounding changed the value. Count 12345 at 13000
            // gives 16048,5, which no whole count holds, so half of the fourth decimal, 0,00005,
            // widens the half unit.
            if (Ext(count) * Ext(10000) != sum) h = h + Ext(5) / Ext(100000);
            row.*texts[k] = CurrencyText(Currency{count}, separator);
            half.*halves[k] = h.store();
        }
        row.halfUnits = half;
        out.rows.push_back(row);
        out.factors.push_back(f);
    }
    return out;
}

std::vector<CombinationRow> combinationRowsOf(std::string_view text, RowsSource source, char separator) {
    if (source == RowsSource::combinations) return parseCombinationRows(text, separator);
    return combinationsFromCases(parseLoadCases(text, separator), separator).rows;
}

std::vector<CombinationRow> combinationRowsOfFile(const std::string& name, std::string_view content,
                                                  RowsSource source, char separator) {
    // A spreadsheet's "Unicode text" is UTF-16, its NULs and all: said as
    // such rather than as a cell that does not read.
    if (!validUtf8(content) || content.find('\0') != std::string_view::npos)
        throw Error(messages::fileProblem(name, messages::fileNotUtf8));
    // The encoding error above stays outside the try because it already names the file and would
    // be wrapped twice.
    try {
        return combinationRowsOf(content, source, separator);
    } catch (const Error& e) {
        throw Error(messages::fileProblem(name, e.message()));
    }
}

std::vector<CombinationRow> readCombinationRows(const std::string& path, RowsSource source, char separator) {
    return combinationRowsOfFile(
        path, readSmallFile(path, combinationFileMaximumSize, messages::tooLargeForCombinations), source,
        separator);
}

}  // namespace menutrave
