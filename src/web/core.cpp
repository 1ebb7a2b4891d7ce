// The calculate command and the DXF document for the web page's worker, as a
// small C interface. The module holds one window's state, as the desktop
// window does: labels, bar, drawing surface and document.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "calc/display.h"
#include "calc/error.h"
#include "calc/failure.h"
#include "command/checks.h"
#include "command/combinations.h"
#include "command/envelope.h"
#include "command/envelope_dialog.h"
#include "command/equilibrium.h"
#include "command/exact_summary.h"
#include "command/file_names.h"
#include "command/load_cases.h"
#include "command/memory_window.h"
#include "command/saved_inputs.h"
#include "command/tolerance.h"
#include "command/value_table.h"
#include "diagram/annotated_dxf.h"
#include "report/font_metrics.h"
#include "report/pdf_recording.h"
#include "report/report.h"

namespace {

using namespace menutrave;

// The page's bar follows a long run; the labels wait for its end.
EM_JS(void, reportProgress, (std::int32_t maximum, std::int32_t position), {
    if (Module["onProgress"]) Module["onProgress"](maximum, position);
});

struct PageWindow final : CalculationEffects {
    MemoryWindow shown;

    void showIntervalCount(const std::string& t) override { shown.showIntervalCount(t); }
    void showFirstZero(const std::string& t) override { shown.showFirstZero(t); }
    void showLastZero(const std::string& t) override { shown.showLastZero(t); }
    void showMaxMoment(const std::string& t) override { shown.showMaxMoment(t); }
    void showMaxPosition(const std::string& t) override { shown.showMaxPosition(t); }
    void setBarMaximum(std::int32_t m) override { shown.setBarMaximum(m); }
    void setBarPosition(std::int32_t p) override {
        shown.setBarPosition(p);
        reportProgress(shown.barMaximum, p);
    }
    Surface& surface() override { return shown.surface(); }
    DxfDocument& document() override { return shown.document(); }
};

PageWindow& window() {
    static PageWindow w;
    return w;
}

std::string message;
// What the last of the text functions below gave.
std::string answer;

std::string text(const char* data, int size) {
    return size > 0 ? std::string(data, static_cast<std::size_t>(size)) : std::string();
}

int answered(std::string text) {
    answer = std::move(text);
    return static_cast<int>(answer.size());
}

// What the last of the cell functions below gave: texts the page reads one by
// one with their sizes, so that no text, whatever it holds, runs into the
// next (menutrave_cell_count, menutrave_cell, menutrave_cell_size).
std::vector<std::string> cells;

int answeredCells(std::vector<std::string> given) {
    cells = std::move(given);
    return static_cast<int>(cells.size());
}

struct Export {
    DxfDocument::WritePosition at;
    std::string part;
};

Export& exporting() {
    static Export e;
    return e;
}

// Ts and Td as the page's button last wrote them: while the fields still
// hold them they are the tool's values, not typed ones (shearsWorkedOut also
// asks that L, Q, Ms and Md still give them).
std::optional<std::pair<std::string, std::string>>& writtenShears() {
    static std::optional<std::pair<std::string, std::string>> written;
    return written;
}

ShearsOrigin shearsOriginOf(const TypedTexts& typed) {
    const auto& written = writtenShears();
    const bool kept = written && typed.Ts == written->first && typed.Td == written->second;
    return kept ? ShearsOrigin::equilibrium : ShearsOrigin::typed;
}

}  // namespace

extern "C" {

// The form's fields: how many, and the object name of each, in tab order.
EMSCRIPTEN_KEEPALIVE int menutrave_field_count() { return static_cast<int>(std::size(form::fields)); }
EMSCRIPTEN_KEEPALIVE const char* menutrave_field_name(int which) {
    return which >= 0 && which < menutrave_field_count() ? form::fields[which].name : "";
}

// The typed texts by field, as UTF-8 with their sizes in bytes (a text may
// hold NUL); a null text is a field not given. 1 when the command completed,
// 0 when it failed with menutrave_message().
EMSCRIPTEN_KEEPALIVE int menutrave_calculate(const char* const* texts, const int* sizes, int separator) {
    message.clear();
    try {
        TypedTexts typed;
        for (int k = 0; k < menutrave_field_count(); ++k) {
            if (texts[k]) typed.*form::fields[k].text = text(texts[k], sizes[k]);
        }
        calculate(typed, static_cast<char>(separator), window());
        return 1;
    } catch (...) {
        message = shownMessageOfCurrentException();
    }
    return 0;
}

// A field's text in a new window, in `separator`: the size of the answer
// left at menutrave_answer().
EMSCRIPTEN_KEEPALIVE int menutrave_initial_text(int which, int separator) {
    if (which < 0 || which >= menutrave_field_count()) return answered({});
    return answered(form::initialText(form::fields[which], static_cast<char>(separator)));
}

// Ts and Td from L, Q, Ms and Md of the typed texts (as for
// menutrave_calculate): the size of the answer left at menutrave_answer(),
// one line per field to write, its object name, a tab and its text; or -1
// when they cannot be worked out, with menutrave_message().
EMSCRIPTEN_KEEPALIVE int menutrave_shears_from_equilibrium(const char* const* texts, const int* sizes,
                                                           int separator) {
    message.clear();
    try {
        TypedTexts typed;
        for (int k = 0; k < menutrave_field_count(); ++k) {
            if (texts[k]) typed.*form::fields[k].text = text(texts[k], sizes[k]);
        }
        const char sep = static_cast<char>(separator);
        const ShearsFromEquilibrium shears = shearsFromEquilibrium(readForm(typed, sep), sep);
        writtenShears() = std::make_pair(shears.Ts, shears.Td);
        std::string lines;
        for (const form::Field& f : form::fields) {
            if (f.text == &TypedTexts::Ts) lines += std::string(f.name) + "\t" + shears.Ts + "\n";
            if (f.text == &TypedTexts::Td) lines += std::string(f.name) + "\t" + shears.Td + "\n";
        }
        return answered(lines);
    } catch (...) {
        message = shownMessageOfCurrentException();
    }
    return -1;
}

// As the error display shows it.
EMSCRIPTEN_KEEPALIVE const char* menutrave_message() { return message.data(); }
// Its size in bytes: a typed NUL may be part of it.
EMSCRIPTEN_KEEPALIVE int menutrave_message_size() { return static_cast<int>(message.size()); }

// The result labels: how many, the object name of each and its text.
EMSCRIPTEN_KEEPALIVE int menutrave_label_count() { return static_cast<int>(std::size(form::results)); }
EMSCRIPTEN_KEEPALIVE const char* menutrave_label_name(int which) {
    return which >= 0 && which < menutrave_label_count() ? form::results[which].name : "";
}
EMSCRIPTEN_KEEPALIVE const char* menutrave_label(int which) {
    if (which < 0 || which >= menutrave_label_count()) return "";
    return (window().shown.labels.*form::results[which].text).c_str();
}

EMSCRIPTEN_KEEPALIVE std::int32_t menutrave_bar_maximum() { return window().shown.barMaximum; }
EMSCRIPTEN_KEEPALIVE std::int32_t menutrave_bar_position() { return window().shown.barPosition; }

// One byte per pixel, row by row, 0 black and 1 white; null before the first
// calculation.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* menutrave_surface() {
    const MemoryWindow& s = window().shown;
    return s.drawing ? s.drawing->data() : nullptr;
}
EMSCRIPTEN_KEEPALIVE std::int32_t menutrave_surface_width() { return window().shown.width; }
EMSCRIPTEN_KEEPALIVE std::int32_t menutrave_surface_height() { return window().shown.height; }

EMSCRIPTEN_KEEPALIVE double menutrave_dxf_lines() {
    return static_cast<double>(window().shown.doc.lineCount());
}

// An export reads the document from the start, a part at a time.
EMSCRIPTEN_KEEPALIVE void menutrave_dxf_rewind() { exporting() = Export{}; }

// The next part of about `records` records; its bytes stay at
// menutrave_dxf_data() until the next call. 0 bytes: the document is done.
EMSCRIPTEN_KEEPALIVE int menutrave_dxf_next(int records) {
    Export& e = exporting();
    e.part.clear();
    const DxfDocument& doc = window().shown.doc;
    while (e.part.empty() && !doc.finished(e.at)) {
        doc.writePart(e.at, records, [&e](const char* data, std::size_t size) {
            e.part.append(data, size);
            return true;
        });
    }
    return static_cast<int>(e.part.size());
}

EMSCRIPTEN_KEEPALIVE const char* menutrave_dxf_data() { return exporting().part.data(); }

// Bytes enough for any part of `records` records, so one buffer can carry
// every part in turn.
EMSCRIPTEN_KEEPALIVE double menutrave_dxf_part_room(int records) {
    return static_cast<double>(window().shown.doc.partRoom(records));
}

// Where the browser has no save picker the page downloads the file from
// memory, which holds it about twice over at the end (its parts, then the
// download's copy). 256 MB keeps that far below what a tab may take on a small
// laptop or a phone, and no real span comes near it (L about 26 km does).
EMSCRIPTEN_KEEPALIVE double menutrave_download_limit() { return 256e6; }

// 1 when the document's text has at most `limit` bytes; otherwise 0, with the
// refusal at menutrave_message(). The text is counted, not kept, and the count
// stops past the limit: a huge drawing costs no more than the limit's worth.
EMSCRIPTEN_KEEPALIVE int menutrave_dxf_downloadable(double limit) {
    // Whole bytes, and far below the count's own range.
    const std::int64_t most = limit >= 1 ? static_cast<std::int64_t>(std::min(limit, 1e18)) : 0;
    std::int64_t size = 0;
    const bool within = window().shown.doc.write([&size, most](const char*, std::size_t n) {
        size += static_cast<std::int64_t>(n);
        return size <= most;
    });
    message.clear();
    if (within) return 1;
    message = displayedMessage(messages::downloadTooLarge(most));
    return 0;
}

// The page's texts formed by the window's rules. Each gives its size in bytes
// and leaves the UTF-8 bytes at menutrave_answer() until the next one.
EMSCRIPTEN_KEEPALIVE const char* menutrave_answer() { return answer.data(); }

// A failure's text as the error display shows it.
EMSCRIPTEN_KEEPALIVE int menutrave_shown_message(const char* t, int size) {
    return answered(shownMessage(text(t, size)));
}

// The browser would not create the file `name`, for the reason it gave.
EMSCRIPTEN_KEEPALIVE int menutrave_cannot_create(const char* name, int nameSize, const char* reason,
                                                 int reasonSize) {
    return answered(shownMessage(
        messages::cannotCreateFile(text(name, nameSize), messages::trimmedReason(text(reason, reasonSize)))));
}

// Writing the drawing failed once its file was open.
EMSCRIPTEN_KEEPALIVE int menutrave_stream_write_error() {
    return answered(shownMessage(messages::streamWriteError));
}

// An allocation that failed, for the page's own copies into the module:
// asked once at the start, when there is room to answer.
EMSCRIPTEN_KEEPALIVE int menutrave_out_of_memory() { return answered(shownMessage(messages::outOfMemory)); }

// The name the drawing is saved under when `name` was typed or offered.
EMSCRIPTEN_KEEPALIVE int menutrave_drawing_name(const char* name, int size) {
    return answered(withDefaultExtension(text(name, size), drawingSuffix));
}

}  // extern "C"

// The window's other outputs: the checks, the copy of the results, the
// annotated drawing, the table and the saved inputs, each whole in the
// answer (menutrave_answer) as the window would write it.
namespace {

TypedTexts typedTexts(const char* const* texts, const int* sizes) {
    TypedTexts typed;
    for (int k = 0; k < menutrave_field_count(); ++k) {
        if (texts[k]) typed.*form::fields[k].text = text(texts[k], sizes[k]);
    }
    return typed;
}

// What a file's content writes, whole.
std::string contentOf(const FileContent& content) {
    std::string bytes;
    content([&bytes](const char* data, std::size_t size) {
        bytes.append(data, size);
        return true;
    });
    return bytes;
}

// The table of combinations of the last file opened, kept for the next save
// as the window keeps it.
CombinationTable& openedCombinations() {
    static CombinationTable table;
    return table;
}

// The project data the page keeps, as texts by project::fields (null: empty).
ProjectData projectData(const char* const* texts, const int* sizes) {
    ProjectData project;
    for (std::size_t k = 0; k < std::size(project::fields); ++k) {
        if (texts[k]) project.*project::fields[k].text = text(texts[k], sizes[k]);
    }
    return project;
}

// Runs `make` for the answer's text: its size, or -1 with menutrave_message().
template <typename Make>
int answeredOrFailed(Make make) {
    message.clear();
    try {
        return answered(make());
    } catch (...) {
        message = shownMessageOfCurrentException();
    }
    return -1;
}

// Runs `make` for the cells' answer: their count, or -1 with
// menutrave_message().
template <typename Make>
int cellsOrFailed(Make make) {
    message.clear();
    try {
        return answeredCells(make());
    } catch (...) {
        message = shownMessageOfCurrentException();
    }
    return -1;
}

// The checks as cells: first the verdict and "1" when a check failed; then
// "g" and a group's title before its lines; each line "c", caption, its terms
// one a line, the outcome (verdict and note, one a line) and the verdict's
// number.
std::vector<std::string> checksCells(const std::vector<CheckLine>& lines) {
    std::vector<std::string> out{checksVerdict(lines), anyCheckFailed(lines) ? "1" : "0"};
    std::optional<CheckGroup> group;
    for (const CheckLine& line : lines) {
        if (group != groupOf(line.kind)) {
            group = groupOf(line.kind);
            out.insert(out.end(), {"g", groupTitle(*group)});
        }
        std::string values;
        for (const CheckTerm& term : line.terms) values += (values.empty() ? "" : "\n") + termText(term);
        std::string outcome = verdictText(line.verdict);
        if (!line.note.empty()) outcome += (outcome.empty() ? "" : "\n") + line.note;
        out.insert(out.end(),
                   {"c", line.caption, values, outcome, std::to_string(static_cast<int>(line.verdict))});
    }
    return out;
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE int menutrave_checks(const char* const* texts, const int* sizes, int separator) {
    return cellsOrFailed([&] {
        const TypedTexts typed = typedTexts(texts, sizes);
        return checksCells(
            runChecksOn(typed, static_cast<char>(separator), Minus::sign, shearsOriginOf(typed)));
    });
}

// The cells of the last cell function: how many, and each one's bytes.
EMSCRIPTEN_KEEPALIVE int menutrave_cell_count() { return static_cast<int>(cells.size()); }
EMSCRIPTEN_KEEPALIVE const char* menutrave_cell(int which) {
    return which >= 0 && which < menutrave_cell_count() ? cells[static_cast<std::size_t>(which)].data() : "";
}
EMSCRIPTEN_KEEPALIVE int menutrave_cell_size(int which) {
    return which >= 0 && which < menutrave_cell_count()
               ? static_cast<int>(cells[static_cast<std::size_t>(which)].size())
               : 0;
}

// The labels the window shows now beside the exact values of the fields.
EMSCRIPTEN_KEEPALIVE int menutrave_copied_results(const char* const* texts, const int* sizes, int separator) {
    return answeredOrFailed([&] {
        const char sep = static_cast<char>(separator);
        std::optional<ExactResults> exact;
        try {
            const TypedTexts typed = typedTexts(texts, sizes);
            const FormReading reading = readFields(typed, sep, shearsOriginOf(typed));
            exact = exactResults(reading.beamInputs(), reading);
        } catch (const Error&) {
        }
        return form::copiedResults(window().shown.labels, exact ? &*exact : nullptr, sep);
    });
}

// The annotated drawing at 1:scale, the project data in its title block.
EMSCRIPTEN_KEEPALIVE int menutrave_annotated_dxf(const char* const* texts, const int* sizes,
                                                 const char* const* project, const int* projectSizes,
                                                 int separator, int scale) {
    return answeredOrFailed([&] {
        const char sep = static_cast<char>(separator);
        const TypedTexts typed = typedTexts(texts, sizes);
        const FormReading reading = readFields(typed, sep, shearsOriginOf(typed));
        // Md and Td are only named in the drawing's title: one that does not
        // read is left out.
        AnnotatedInputs annotated{reading.beamInputs(),    reading.Md.value, reading.Td.value, sep, scale,
                                  supportRounding(reading)};
        annotated.project = project::projectLines(projectData(project, projectSizes));
        return contentOf(annotatedDxfFile(std::string(), annotated).content);
    });
}

// The scales the page offers, and the one chosen first.
EMSCRIPTEN_KEEPALIVE int menutrave_default_drawing_scale() { return defaultDrawingScale; }

// The table of values at the default step, with the labels these texts give
// (none when their calculation fails).
EMSCRIPTEN_KEEPALIVE int menutrave_value_table(const char* const* texts, const int* sizes, int separator) {
    return answeredOrFailed([&] {
        const char sep = static_cast<char>(separator);
        const TypedTexts typed = typedTexts(texts, sizes);
        const FormReading reading = readFields(typed, sep, shearsOriginOf(typed));
        std::optional<ShownLabels> labels;
        try {
            labels = calculateResults(reading, sep).labels;
        } catch (const Error&) {
        }
        return contentOf(valueTableFile(std::string(), reading.beamInputs(), defaultTableStep, sep, labels,
                                        supportRounding(reading))
                             .content);
    });
}

// The .trave file of the texts and the project data, with the combinations
// of the dialog, whose rows must read in `separator` as the window's do.
EMSCRIPTEN_KEEPALIVE int menutrave_saved_inputs(const char* const* texts, const int* sizes,
                                                const char* const* project, const int* projectSizes,
                                                int separator) {
    return answeredOrFailed([&] {
        checkRowsRead(openedCombinations(), static_cast<char>(separator));
        return savedInputsText(typedTexts(texts, sizes), projectData(project, projectSizes),
                               openedCombinations());
    });
}

// The texts of the .trave file `name` holding `content`: one line per field,
// its object name, a tab and its text; then one line per project datum, "@",
// its key, a tab and its text (empty where the file has none). Its
// combinations are kept.
EMSCRIPTEN_KEEPALIVE int menutrave_open_inputs(const char* name, int nameSize, const char* content,
                                               int contentSize, int separator) {
    return answeredOrFailed([&] {
        if (static_cast<std::size_t>(std::max(contentSize, 0)) > savedInputsMaximumSize)
            throw Error(messages::fileProblem(text(name, nameSize), messages::tooLargeForBeamData));
        SavedData data;
        try {
            data = parseSavedData(text(content, contentSize), static_cast<char>(separator));
        } catch (const Error& e) {
            throw Error(messages::fileProblem(text(name, nameSize), e.message()));
        }
        openedCombinations() = data.combinations;
        std::string lines;
        for (const form::Field& f : form::fields)
            lines += std::string(f.name) + "\t" + (data.texts.*f.text).value_or(std::string()) + "\n";
        for (const project::Field& f : project::fields)
            lines += "@" + std::string(f.key) + "\t" + data.project.*f.text + "\n";
        return lines;
    });
}

// Whether the page may read the file `name` of `size` bytes that it opens as
// `kind` (0 saved inputs, 1 load cases), asked before reading it: 1, or 0
// with menutrave_message() as the batch command refuses the same file. Kind 2
// is the table the page keeps in the browser, bounded as the saved inputs
// that carry it.
EMSCRIPTEN_KEEPALIVE int menutrave_file_size_check(int kind, double size, const char* name, int nameSize) {
    message.clear();
    const double limit = static_cast<double>(kind == 1 ? combinationFileMaximumSize : savedInputsMaximumSize);
    if (size <= limit) return 1;
    const char* problem = kind == 1 ? messages::tooLargeForCombinations : messages::tooLargeForBeamData;
    message = shownMessage(kind == 2 ? messages::keptRowsDropped(problem)
                                     : messages::fileProblem(text(name, nameSize), problem));
    return 0;
}

// The name a file of extension `suffix` is saved under when `name` was typed
// or offered.
EMSCRIPTEN_KEEPALIVE int menutrave_file_name(const char* name, int size, const char* suffix, int suffixSize) {
    return answered(withDefaultExtension(text(name, size), text(suffix, suffixSize)));
}

}  // extern "C"

// The calculation report: the project data's fields, the fonts it is measured
// with and its pages as a drawing for the page's PDF library.
namespace {

std::array<std::unique_ptr<report::FontMetrics>, report::faceCount>& reportFonts() {
    static std::array<std::unique_ptr<report::FontMetrics>, report::faceCount> fonts;
    return fonts;
}

}  // namespace

// The combinations' dialog: the table it edits is the one the saved inputs
// keep (openedCombinations), the envelope of the last "Calcola inviluppo"
// stays for the diagram's hover. Tables go as cells: first the span's ends
// (widths, d, EI), then each row's (nome, Q, Ms, Md, Ts, Td, tipo).
namespace {

void appendRowCells(std::vector<std::string>& out, const CombinationRow& row) {
    for (std::string& cell : envelopeDialog::rowCells(row)) out.push_back(std::move(cell));
}

std::vector<std::string> rowsCells(const std::vector<CombinationRow>& rows) {
    std::vector<std::string> out;
    for (const CombinationRow& row : rows) appendRowCells(out, row);
    return out;
}

std::vector<std::string> tableCells(const CombinationTable& table) {
    std::vector<std::string> out;
    for (const envelopeDialog::SpanField& f : envelopeDialog::spanFields) out.push_back(table.*f.text);
    for (const CombinationRow& row : table.rows) appendRowCells(out, row);
    return out;
}

std::optional<Envelope>& lastEnvelope() {
    static std::optional<Envelope> e;
    return e;
}

// x, then the largest and smallest M and V, a sample each; then the exact
// zero crossings of the curve of the largest M and of the smallest.
std::vector<double>& envelopeCurveValues() {
    static std::vector<double> v;
    return v;
}

Envelope envelopeOf(const TypedTexts& typed, char separator) {
    return computeEnvelope(typed.L.value_or(std::string()), openedCombinations(), separator);
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE int menutrave_project_field_count() {
    return static_cast<int>(std::size(project::fields));
}
EMSCRIPTEN_KEEPALIVE const char* menutrave_project_field_key(int which) {
    return which >= 0 && which < menutrave_project_field_count() ? project::fields[which].key : "";
}
EMSCRIPTEN_KEEPALIVE const char* menutrave_project_field_caption(int which) {
    return which >= 0 && which < menutrave_project_field_count() ? project::fields[which].caption : "";
}

EMSCRIPTEN_KEEPALIVE int menutrave_report_face_count() { return report::faceCount; }

// The page could not load `name`, a file the report needs, for `reason`.
EMSCRIPTEN_KEEPALIVE int menutrave_report_file_missing(const char* name, int nameSize, const char* reason,
                                                       int reasonSize) {
    return answered(shownMessage(
        messages::moduleMissing(text(name, nameSize), messages::trimmedReason(text(reason, reasonSize)))));
}

// A file the report needs was refused: the server holds another version of
// the page.
EMSCRIPTEN_KEEPALIVE int menutrave_report_of_another_version(const char* name, int nameSize) {
    return answered(
        shownMessage(messages::moduleMissing(text(name, nameSize), messages::moduleOfAnotherVersion)));
}

// The page's notice when the server holds another version: 0 the notice, 1
// its button, 2 what it says while other pages keep the old one.
EMSCRIPTEN_KEEPALIVE int menutrave_new_version_text(int which) {
    static const char* const texts[] = {
        "\u00c8 disponibile una nuova versione della pagina: questa continua con la sua, senza mescolarle.",
        "Usa la nuova versione",
        "Chiudi le altre pagine di menutrave ancora aperte, poi usa la nuova versione.",
    };
    return answered(which >= 0 && which < 3 ? texts[which] : "");
}

// The font file of face `which` (report::Face's order): 1, or -1 with
// menutrave_message().
EMSCRIPTEN_KEEPALIVE int menutrave_report_font(int which, const char* bytes, int size) {
    message.clear();
    try {
        if (which < 0 || which >= report::faceCount) throw Error("No such face");
        reportFonts()[static_cast<std::size_t>(which)] =
            std::make_unique<report::FontMetrics>(std::string_view(bytes, static_cast<std::size_t>(size)));
        return 1;
    } catch (...) {
        message = shownMessageOfCurrentException();
    }
    return -1;
}

// The report of the typed texts with the project data (as for
// menutrave_saved_inputs) on `date` (dd/mm/yyyy): its drawing
// (pdf_recording.h) in the answer, or -1 with menutrave_message() when the
// calculation cannot be done.
EMSCRIPTEN_KEEPALIVE int menutrave_report(const char* const* texts, const int* sizes, int separator,
                                          const char* const* project, const int* projectSizes,
                                          const char* date, int dateSize) {
    return answeredOrFailed([&] {
        report::ReportFonts fonts{};
        for (std::size_t k = 0; k < fonts.size(); ++k) fonts[k] = reportFonts()[k].get();
        const report::Measure measure = report::measuredBy(fonts);
        const TypedTexts typed = typedTexts(texts, sizes);
        const report::ReportRequest request{typed,
                                            static_cast<char>(separator),
                                            text(date, dateSize),
                                            projectData(project, projectSizes),
                                            openedCombinations(),
                                            shearsOriginOf(typed)};
        return report::recordedReport(report::buildReport(request), measure);
    });
}

// The dialog's table, as the cells above.
EMSCRIPTEN_KEEPALIVE int menutrave_combinations() { return answeredCells(tableCells(openedCombinations())); }

// The dialog's table replaces the one the next save keeps: the cells of the
// span's ends (one each), then `rows` rows of rowCells[r] cells each, as
// the cells above. 0, or -1 with menutrave_message() (a row of more cells
// than columns, a "tipo" the core does not know), the table as it was. With
// `kept`, the table is the one the browser kept, and the message says so.
EMSCRIPTEN_KEEPALIVE int menutrave_set_combinations(const char* const* texts, const int* sizes,
                                                    const int* rowCells, int rows, int kept) {
    message.clear();
    try {
        CombinationTable table;
        std::size_t at = 0;
        for (const envelopeDialog::SpanField& f : envelopeDialog::spanFields) {
            table.*f.text = text(texts[at], sizes[at]);
            ++at;
        }
        for (int r = 0; r < rows; ++r) {
            const std::size_t count = rowCells[r] > 0 ? static_cast<std::size_t>(rowCells[r]) : 0;
            if (count > std::size(rowColumns))
                throw Error(messages::combinationColumns(static_cast<std::size_t>(r) + 1, count));
            std::vector<std::string> row;
            for (std::size_t k = 0; k < count; ++k, ++at) row.push_back(text(texts[at], sizes[at]));
            table.rows.push_back(envelopeDialog::rowOfCells(std::move(row)));
        }
        openedCombinations() = std::move(table);
        return 0;
    } catch (const Error& e) {
        message = shownMessage(kept ? messages::keptRowsDropped(e.message()) : e.message());
    } catch (...) {
        message = shownMessageOfCurrentException();
    }
    return -1;
}

// The browser kept something that is no table of the dialog.
EMSCRIPTEN_KEEPALIVE int menutrave_kept_rows_not_table() {
    return answered(shownMessage(messages::keptRowsDropped(messages::keptRowsNotTable)));
}

// The rows of a text pasted from a spreadsheet, as the cells above without
// the ends, or -1 with menutrave_message().
EMSCRIPTEN_KEEPALIVE int menutrave_parse_combination_rows(const char* pasted, int size, int separator) {
    return cellsOrFailed(
        [&] { return rowsCells(parseCombinationRows(text(pasted, size), static_cast<char>(separator))); });
}

// The rows written from the load cases of the file `name` holding
// `content`, as menutrave_parse_combination_rows gives them, or -1 with
// menutrave_message() naming the file.
EMSCRIPTEN_KEEPALIVE int menutrave_rows_from_cases(const char* name, int nameSize, const char* content,
                                                   int size, int separator) {
    return cellsOrFailed([&] {
        if (static_cast<std::size_t>(std::max(size, 0)) > combinationFileMaximumSize)
            throw Error(messages::fileProblem(text(name, nameSize), messages::tooLargeForCombinations));
        return rowsCells(combinationRowsOfFile(text(name, nameSize), text(content, size),
                                               RowsSource::loadCases, static_cast<char>(separator)));
    });
}

// The envelope of the dialog's table on the span of the typed L, as cells:
// the verdict and "1" when a row failed; then records of a kind and a fixed
// number of cells: "h" and the heading; "c" and the CSS colour of each
// curve, M largest and smallest, V largest and smallest, from the palette
// every output shares; "g" and a group's title before its items; "i" and an
// item's line; "z" with "M" or "m" and the text of a zero crossing of the
// largest or smallest M, in the order of the curves' values
// (menutrave_envelope_curves). -1 with menutrave_message().
EMSCRIPTEN_KEEPALIVE int menutrave_envelope(const char* const* texts, const int* sizes, int separator) {
    lastEnvelope().reset();
    envelopeCurveValues().clear();
    return cellsOrFailed([&] {
        const char sep = static_cast<char>(separator);
        const Envelope& env = lastEnvelope().emplace(envelopeOf(typedTexts(texts, sizes), sep));
        std::vector<std::string> out{envelopeVerdict(env), env.failedRows.empty() ? "0" : "1"};
        out.insert(out.end(), {"h", envelopeHeading(env, sep)});
        for (const EnvelopeCurveStyle& style : envelopePalette) {
            char css[8];
            std::snprintf(css, sizeof css, "#%02x%02x%02x", style.colour.red & 0xFF,
                          style.colour.green & 0xFF, style.colour.blue & 0xFF);
            out.insert(out.end(), {"c", css});
        }
        const char* group = nullptr;
        for (const EnvelopeItem& item : envelopeSummary(env, sep, Minus::sign)) {
            if (item.group != group) {
                group = item.group;
                out.insert(out.end(), {"g", group});
            }
            out.insert(out.end(), {"i", itemText(item)});
        }
        std::vector<double>& v = envelopeCurveValues();
        for (double EnvelopeSample::*value :
             {&EnvelopeSample::x, &EnvelopeSample::Mmax, &EnvelopeSample::Mmin, &EnvelopeSample::Vmax,
              &EnvelopeSample::Vmin})
            for (const EnvelopeSample& s : env.samples) v.push_back(s.*value);
        for (const auto& [zeros, mark] : {std::pair{&env.maxZeros, "M"}, std::pair{&env.minZeros, "m"}}) {
            for (const Ext& z : *zeros) {
                v.push_back(z.store());
                out.insert(out.end(), {"z", mark, summaryNumber(z, sep, Minus::sign)});
            }
        }
        return out;
    });
}

// The curves of the last envelope: samples, then zero crossings (as counted
// by the "z" records), doubles at menutrave_envelope_curves().
EMSCRIPTEN_KEEPALIVE std::int32_t menutrave_envelope_sample_count() {
    return lastEnvelope() ? static_cast<std::int32_t>(lastEnvelope()->samples.size()) : 0;
}
EMSCRIPTEN_KEEPALIVE const double* menutrave_envelope_curves() { return envelopeCurveValues().data(); }
EMSCRIPTEN_KEEPALIVE double menutrave_envelope_span() { return lastEnvelope() ? lastEnvelope()->L : 0; }

// What governs at the sample `which` of the last envelope, a line each.
EMSCRIPTEN_KEEPALIVE int menutrave_envelope_at(std::int32_t which, int separator) {
    if (!lastEnvelope()) return answered({});
    return answered(envelopeDialog::sectionText(*lastEnvelope(), which, static_cast<char>(separator)));
}

// The table of values and the annotated drawing of the typed fields with the
// envelope of the dialog's table beside them, as the batch command writes
// them with --dati.
EMSCRIPTEN_KEEPALIVE int menutrave_envelope_table(const char* const* texts, const int* sizes, int separator) {
    return answeredOrFailed([&] {
        const char sep = static_cast<char>(separator);
        const TypedTexts typed = typedTexts(texts, sizes);
        const Envelope env = envelopeOf(typed, sep);
        const FormReading reading = readForm(typed, sep);
        return contentOf(valueTableFile(std::string(), reading.beamInputs(), defaultTableStep, sep,
                                        std::nullopt, supportRounding(reading), &env)
                             .content);
    });
}

EMSCRIPTEN_KEEPALIVE int menutrave_envelope_dxf(const char* const* texts, const int* sizes,
                                                const char* const* project, const int* projectSizes,
                                                int separator, int scale) {
    return answeredOrFailed([&] {
        const char sep = static_cast<char>(separator);
        const TypedTexts typed = typedTexts(texts, sizes);
        const Envelope env = envelopeOf(typed, sep);
        const FormReading reading = readForm(typed, sep);
        AnnotatedInputs annotated{reading.beamInputs(),     reading.Md.value,   reading.Td.value, sep, scale,
                                  supportRounding(reading), envelopeCurves(env)};
        annotated.project = project::projectLines(projectData(project, projectSizes));
        return contentOf(annotatedDxfFile(std::string(), annotated).content);
    });
}

}  // extern "C"
