// The calculation report ("Relazione di calcolo"): everything it shows, worked
// out once from the typed texts, so that every front end prints the same
// numbers. Rendering (PDF) lives apart; this model is plain data.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "command/calculate.h"
#include "command/combinations.h"
#include "command/equilibrium.h"
#include "command/form.h"
#include "command/project_data.h"

namespace menutrave::report {

// The six fields as typed; Md and Td may be absent (the batch command
// without --md/--td), which the checks then say.
struct ReportRequest {
    TypedTexts texts;
    char separator = ',';
    std::string date;  // as printed, e.g. "16/12/2026"
    ProjectData project;
    // The span's combinations: with rows, the report adds their envelope.
    CombinationTable combinations;
    // Ts and Td from the equilibrium: the tool's values, no typed ones
    // (shearsWorkedOut decides, the texts being what it wrote).
    ShearsOrigin shears = ShearsOrigin::typed;
};

// A caption and its text, for the identification tables.
struct InfoRow {
    std::string caption;
    std::string text;
};

// An exact result: where, and how much.
struct ExactRow {
    std::string quantity;  // "Massimo momento positivo"
    std::string x;         // abscissa, or "—"
    std::string value;     // or "—"
    std::string unit;
};

// One validation case computed by the program beside its closed form.
struct ValidationRow {
    std::string scheme;      // "Trave appoggiata"
    std::string quantity;    // "Momento massimo in campata"
    std::string closedForm;  // "Q·L²/8"
    std::string expected;    // the closed form's value
    std::string computed;    // the program's
    bool passed = false;
};

struct InputRow {
    std::string quantity;  // "Luce della campata"
    std::string symbol;    // "L"
    std::string text;      // as typed
    std::string unit;      // "m"
};

struct ResultRow {
    std::string caption;  // the window's caption
    std::string text;     // as the label shows it
    std::string unit;
};

// One check, already in words for a table.
struct CheckRow {
    std::string quantity;             // what is checked
    std::vector<std::string> values;  // "Ts + Td = 325,45 KN", one per term
    std::string verdict;              // "entro la tolleranza", ... or empty
    std::string note;                 // why it was not made, or a remark
    enum class Outcome { passed, failed, information, notDone } outcome = Outcome::information;
};

struct Point {
    double x = 0;  // m
    double y = 0;  // kN*m or kN
};

// A point marked on a diagram, with its caption.
struct Mark {
    Point at;
    std::string caption;
};

struct Diagram {
    std::vector<Point> curve;  // in increasing x
    std::vector<Mark> marks;
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;  // every point and mark inside
};

struct TableRow {
    std::string x, M, V;  // same text forms as the labels
};

// One combination as typed, with its kind's name.
struct CombinationLine {
    std::string name, kind, Q, Ms, Md, Ts, Td;
    bool failed = false;  // a check of its own beyond its tolerance
};

// Captioned values under one title, each line as the batch command prints it.
struct ValueGroup {
    std::string title;
    std::vector<std::string> lines;
};

// The envelope over the combinations; no title, no chapter.
struct EnvelopeChapter {
    std::string title;
    std::string heading;  // how many rows, the span
    std::string linearity;
    std::vector<CombinationLine> rows;
    bool failed = false;
    std::string verdict;
    std::vector<ValueGroup> groups;
    Diagram moment;                // curve: the largest M at each sample
    std::vector<Point> momentMin;  // the smallest M at the same samples
    Diagram shear;                 // curve: the largest V at the same samples
    std::vector<Point> shearMin;   // the smallest V
};

struct Report {
    std::string program;  // "menutrave"
    std::string version;
    std::string commit;
    std::string date;
    char separator = ',';  // of every number the report writes

    std::vector<InfoRow> identification;  // the project data and the date
    std::vector<InfoRow> code;            // name, version, revision, licence
    // The code of practice: which document, which clause, what it gives.
    std::vector<InfoRow> references;
    // Place and date, the designer and the role, and where to sign; blank
    // texts are written by hand.
    std::vector<InfoRow> signature;

    bool checksFailed = false;
    std::string verdictTitle;  // the first page's box
    std::string verdict;

    std::vector<std::string> analysis;  // type of analysis and hypotheses, one paragraph each
    std::vector<InputRow> inputs;
    std::string inputsNote;  // which values are as typed, which the tool worked out
    std::string signConvention;
    std::string formula;
    std::string shearFormula;
    std::string sampling;  // implementation notes, for the annex

    std::vector<ExactRow> exact;  // the exact results, first
    std::string labelsTitle;      // what the window shows
    std::vector<ResultRow> results;
    std::vector<CheckRow> checks;
    std::string tolerance;

    std::string validationIntro;
    std::vector<ValidationRow> validation;
    // The scheme with a closed form that the typed end moments fit, run on
    // this span's L and Q; empty where none fits (then validationOwnNote says so).
    std::string validationOwnScheme;
    std::string validationOwnNote;
    std::string judgement;  // reasoned, in words

    Diagram moment;  // samples, thinned out for drawing when there are many
    Diagram shear;
    std::size_t sampleCount = 0;  // samples the calculation took
    std::size_t drawnCount = 0;   // of which on the moment curve

    std::vector<TableRow> table;  // x at tenths of the span

    std::string command;  // the batch command line that prints the same results

    EnvelopeChapter envelope;
};

// Most points kept on the drawn moment curve; beyond it each run of samples
// is drawn by its first, lowest, highest and last.
inline constexpr std::size_t maxDrawnPoints = 4000;

// The drawn moment curve, collected from the calculation's own samples:
// given to calculate() as its observer, so that the report needs no second
// pass over the span. A long curve keeps its shape in few points: each run
// of samples is drawn by its first, lowest, highest and last sample.
class ReportCurve final : public SampleObserver {
public:
    // Sized for the samples these inputs give. Throws Error as the
    // calculation does when L gives no interval count.
    explicit ReportCurve(const BeamInputs& inputs);

    void observe(const MomentSample& sample) override;

    // The samples seen so far, thinned out when there are more than
    // maxDrawnPoints in all.
    std::vector<Point> points() const;
    std::size_t seenCount() const { return seen_; }

private:
    void flush(std::vector<Point>& out) const;

    std::vector<Point> points_;
    std::size_t seen_ = 0;
    std::size_t run_ = 1;  // samples drawn by at most four points
    std::size_t count_ = 0;
    Point first_, low_, high_, last_;
};

// The report of a calculation already made: `reading` is request.texts read
// with request.separator and request.shears (readFields), and `results` and `curve` come from one calculate()
// of that reading with `curve` as its observer.
Report buildReport(const ReportRequest& request, const FormReading& reading, const Results& results,
                   const ReportCurve& curve);

// Runs the calculate command on the texts, once: the results and the drawn
// curve come from the same samples. Throws Error as the command does when the
// calculation cannot be done (the report needs its results).
Report buildReport(const ReportRequest& request);

// A unit as the report writes it: the window's "metri", "KN" and "KN*m"
// become "m", "kN" and "kN·m"; any other unit stays.
std::string engineeringUnit(std::string_view unit);

// A word for the shell that reads back as exactly `text`.
std::string shellQuoted(const std::string& text);

// The command line that reproduces the report's numbers.
std::string reproducingCommand(const ReportRequest& request);

}  // namespace menutrave::report
