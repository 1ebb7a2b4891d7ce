// menutrave-calc: the window's calculate command without the window. It runs
// the same command from a new window's state and prints what the labels show.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calc/currency.h"
#include "calc/display.h"
#include "calc/error.h"
#include "calc/failure.h"
#include "calc/separator.h"
#include "command/checks.h"
#include "command/envelope.h"
#include "command/equilibrium.h"
#include "command/load_cases.h"
#include "command/memory_window.h"
#include "command/saved_inputs.h"
#include "command/tolerance.h"
#include "command/value_table.h"
#include "diagram/annotated_dxf.h"
#include "diagram/png.h"
#include "io/arguments.h"
#include "io/locale_separator.h"
#include "io/save.h"
#include "io/standard_streams.h"
#include "io/tasks.h"
#ifdef MENUTRAVE_REPORT_PDF
#include "report/pdf_loaded.h"
#include "report/report.h"
#endif

namespace {

using namespace menutrave;

constexpr int exitFailure = 1;
constexpr int exitUsage = 2;
// The run went through, and a check is beyond its tolerance.
constexpr int exitCheckFailed = 3;

void write(std::FILE* stream, const std::string& text) { std::fwrite(text.data(), 1, text.size(), stream); }

struct Options {
    std::optional<char> separator;
    std::optional<std::string> dxfPath, pngPath;
    std::optional<std::string> reportPath;  // --relazione, where the report is built in
    std::optional<std::string> annotatedPath, tablePath, stepText;
    std::optional<std::string> mdText, tdText, dataPath;
    std::optional<std::string> scaleText;  // --scala, of the annotated drawing
    std::optional<std::string> opera, elemento, combinazione, origine, progettista, ruolo,
        luogo;                                               // the project data
    std::optional<std::string> combinationsPath, casesPath;  // the envelope's rows, or its load cases
    std::optional<std::string> widthLeft, widthRight, distanceD, EI;  // beside the rows
    std::optional<std::string> coresText;                             // --nuclei
    unsigned cores = 0;                                               // 0: every usable one
    bool checks = false;
    bool fromEquilibrium = false;  // Ts and Td from L, Q, Ms and Md
    std::vector<std::string> operands;
};

struct UsageError {
    std::string problem;
};

// Every option, in the order --help lists them: the parser and the usage
// text both read this table.
enum class Takes { text, separator, flag, help, version };
// A flag option's place in Options.
struct OptionSpec {
    const char* name;
    const char* value;  // what --help calls its value; null when it takes none
    Takes takes;
    std::optional<std::string> Options::*text;  // where a text goes
    const char* help;                           // its lines, each ended by '\n'
    bool Options::*flag = nullptr;              // where a flag goes
};
constexpr OptionSpec optionTable[] = {
    {"--sep", "C", Takes::separator, nullptr,
     "decimal separator of inputs and results, one punctuation\nmark such as , or . (default: the "
     "locale's)\n"},
    {"--dxf", "FILE", Takes::text, &Options::dxfPath, "save the DXF drawing to FILE\n"},
    {"--png", "FILE", Takes::text, &Options::pngPath, "save the diagram to FILE as a PNG image\n"},
    {"--md", "TEXT", Takes::text, &Options::mdText, "the right end moment Md (kN\u00b7m), read as typed\n"},
    {"--td", "TEXT", Takes::text, &Options::tdText, "the right end shear Td (kN), read as typed\n"},
    {"--dati", "FILE", Takes::text, &Options::dataPath,
     "read L, Q, Ms, Md, Ts and Td from a saved .trave file\ninstead of the operands\n"},
    {"--opera", "TEXT", Takes::text, &Options::opera, "the work the report is for (over --dati's)\n"},
    {"--elemento", "TEXT", Takes::text, &Options::elemento, "the structural element (over --dati's)\n"},
    {"--combinazione", "TEXT", Takes::text, &Options::combinazione,
     "the load combination of the end actions (over --dati's)\n"},
    {"--origine", "TEXT", Takes::text, &Options::origine,
     "the analysis that gave the end actions (over --dati's)\n"},
    {"--progettista", "TEXT", Takes::text, &Options::progettista, "the designer (over --dati's)\n"},
    {"--ruolo", "TEXT", Takes::text, &Options::ruolo, "the designer's role (over --dati's)\n"},
    {"--luogo", "TEXT", Takes::text, &Options::luogo, "the place the report is signed in (over --dati's)\n"},
    {"--controlli", nullptr, Takes::flag, nullptr,
     "print the checks after the results, their verdict first;\nexit status 3 when a check fails\n",
     &Options::checks},
    {"--da-equilibrio", nullptr, Takes::flag, nullptr,
     "Ts = Q\u00b7L/2 + (Ms \u2212 Md)/L and Td = Q\u00b7L \u2212 Ts: print them\nfirst and use them for "
     "every "
     "output (operands L Q Ms\nand --md, or --dati)\n",
     &Options::fromEquilibrium},
    {"--dxf-quotato", "FILE", Takes::text, &Options::annotatedPath,
     "save the annotated drawing (DXF R12) to FILE\n"},
    {"--scala", "N", Takes::text, &Options::scaleText,
     "the annotated drawing's scale 1:N, a whole number from 1\nto 1000, written N or 1:N (default: 50)\n"},
    {"--tabella", "FILE", Takes::text, &Options::tablePath, "save the table of x, M and V (CSV) to FILE\n"},
#ifdef MENUTRAVE_REPORT_PDF
    {"--relazione", "FILE", Takes::text, &Options::reportPath, "save the calculation report (PDF) to FILE\n"},
#endif
    {"--passo", "S", Takes::text, &Options::stepText,
     "the table's step in m, written with the separator, a\nmultiple of 0.0001 (default: 0.1 m)\n"},
    {"--combinazioni", "FILE", Takes::text, &Options::combinationsPath,
     "the envelope over the load combinations in FILE (one a\nline: nome; Q; Ms; Md; Ts; Td[; tipo]) on the "
     "span L\n(the one operand, or --dati's): print its extremes,\nzero crossings, face values and "
     "deflection\n"},
    {"--casi", "FILE", Takes::text, &Options::casesPath,
     "as --combinazioni, the rows written from the load cases\nin FILE (caso; categoria; Q; Ms; Md; Ts; Td) "
     "by NTC 2018\n\u00a72.5.3\n"},
    {"--appoggio-sinistro", "B", Takes::text, &Options::widthLeft,
     "the left support's width in m, its face at B/2\n(default 0)\n"},
    {"--appoggio-destro", "B", Takes::text, &Options::widthRight,
     "the right support's width in m, its face at B/2\n(default 0)\n"},
    {"--distanza-d", "D", Takes::text, &Options::distanceD, "V also at D m from each support's face\n"},
    {"--ei", "EI", Takes::text, &Options::EI, "the bending stiffness in kN\u00b7m\u00b2: the deflection\n"},
    {"--nuclei", "N", Takes::text, &Options::coresText,
     "split a long span's samples between at most N threads\nwhere --dxf is the only file of the samples, "
     "a whole\nnumber from 1 to 256 (default: one per core)\n"},
    {"--help", nullptr, Takes::help, nullptr, "show this text\n"},
    {"--version", nullptr, Takes::version, nullptr, "show the version\n"},
};

const OptionSpec* findOption(std::string_view arg) {
    for (const OptionSpec& option : optionTable)
        if (arg == option.name) return &option;
    return nullptr;
}

// Each option at two spaces, its help from the 22nd column on.
std::string usageText() {
    constexpr std::size_t helpColumn = 21;
    std::string text =
        "usage: menutrave-calc [options] [--] L Q Ms Ts\n"
        "       menutrave-calc [options] --da-equilibrio --md Md [--] L Q Ms\n"
        "       menutrave-calc [options] --dati FILE.trave\n"
        "       menutrave-calc [options] --combinazioni FILE (or --casi FILE) [--] L\n"
        "Runs the \"calcola\" command on the span L (m), the load Q (kN/m), the left\n"
        "end moment Ms (kN\u00b7m) and the left end shear Ts (kN), read as typed, and\n"
        "prints the five results.\n";
    for (const OptionSpec& option : optionTable) {
        std::string line = std::string("  ") + option.name;
        if (option.value) line.append(" ").append(option.value);
        line.resize(std::max(line.size() + 1, helpColumn), ' ');
        for (std::string_view help = option.help; !help.empty();) {
            const std::size_t end = help.find('\n') + 1;
            text += line;
            text += help.substr(0, end);
            help.remove_prefix(end);
            line.assign(helpColumn, ' ');
        }
    }
    return text +
           "Options come before the operands, which may begin with '-' (-0,02).\n"
           "All files are written, or none.\n";
}

// Characters, not bytes: "é" is one, and refused for what it is.
std::size_t characterCount(std::string_view text) {
    std::size_t count = 0;
    for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

char namedSeparator(const std::string& value) {
    constexpr const char* rule = "one punctuation mark such as , or . (not + - ; \" ' or \\)";
    if (characterCount(value) != 1) throw UsageError{std::string("--sep takes exactly ") + rule};
    if (value.size() != 1 || !acceptedSeparator(value[0]))
        throw UsageError{"--sep '" + value + "' cannot be a decimal separator: it takes " + rule};
    return value[0];
}

constexpr unsigned mostCores = 256;

unsigned coreCount(const std::string& text) {
    unsigned count = 0;
    bool digits = !text.empty();
    for (const char c : text) {
        if (c < '0' || c > '9') digits = false;
        else if (count <= mostCores) count = count * 10 + static_cast<unsigned>(c - '0');
    }
    if (!digits || count < 1 || count > mostCores)
        throw UsageError{"--nuclei takes a whole number from 1 to " + std::to_string(mostCores) + ", not '" +
                         text + "'"};
    return count;
}

// Options only before the operands: an operand such as -1 or -0,02 must not
// be taken for one, so the first argument that is not a known option starts
// the operands. Only a "--word" that is no option is refused.
enum class Request { calculate, help, version };

Options parseArguments(const std::vector<std::string>& args, Request& request) {
    Options options;
    std::size_t i = 0;
    const std::size_t argc = args.size();
    for (; i < argc; ++i) {
        const std::string_view arg = args[i];
        if (arg == "--") {
            ++i;
            break;
        }
        const OptionSpec* option = findOption(arg);
        if (option != nullptr) {
            const std::string name(arg);
            switch (option->takes) {
                case Takes::help:
                case Takes::version:
                    request = option->takes == Takes::help ? Request::help : Request::version;
                    return options;
                case Takes::flag:
                    if (options.*(option->flag)) throw UsageError{"option " + name + " given twice"};
                    options.*(option->flag) = true;
                    continue;
                case Takes::separator:
                case Takes::text:
                    break;
            }
            if (i + 1 >= argc) throw UsageError{"option " + name + " needs a value"};
            const std::string value = args[++i];
            if (option->takes == Takes::separator) {
                if (options.separator) throw UsageError{"option " + name + " given twice"};
                options.separator = namedSeparator(value);
            } else {
                auto& slot = options.*(option->text);
                if (slot) throw UsageError{"option " + name + " given twice"};
                slot = value;
            }
            continue;
        }
        if (arg.size() > 2 && arg.substr(0, 2) == "--") {
            throw UsageError{"unknown option " + std::string(arg)};
        }
        break;
    }
    for (; i < argc; ++i) options.operands.push_back(args[i]);
    if (options.coresText) options.cores = coreCount(*options.coresText);
    const bool envelope = options.combinationsPath || options.casesPath;
    if (options.combinationsPath && options.casesPath)
        throw UsageError{"--combinazioni and --casi cannot go together"};
    if (!envelope && (options.widthLeft || options.widthRight || options.distanceD || options.EI))
        throw UsageError{
            "--appoggio-sinistro, --appoggio-destro, --distanza-d and --ei need --combinazioni or "
            "--casi"};
    if (envelope) {
        if (options.dxfPath || options.pngPath || options.reportPath || options.checks ||
            options.fromEquilibrium || options.mdText || options.tdText)
            throw UsageError{
                "--combinazioni and --casi take only --sep, --dati, --tabella, --dxf-quotato and the "
                "envelope's "
                "options"};
        if ((options.tablePath || options.annotatedPath) && !options.dataPath)
            throw UsageError{
                "--tabella and --dxf-quotato with --combinazioni or --casi need --dati: its fields are their "
                "row"};
        if (options.scaleText && !options.annotatedPath) throw UsageError{"--scala needs --dxf-quotato"};
        if (options.stepText && !options.tablePath) throw UsageError{"--passo needs --tabella"};
        if (options.dataPath ? !options.operands.empty() : options.operands.size() != 1)
            throw UsageError{"expected one operand with --combinazioni or --casi: L (or --dati)"};
        return options;
    }
    if (options.dataPath) {
        if (!options.operands.empty()) throw UsageError{"no operands with --dati: the file gives them"};
        if (options.mdText || options.tdText) throw UsageError{"--md and --td cannot go with --dati"};
    } else if (options.fromEquilibrium) {
        if (options.operands.size() != 3)
            throw UsageError{"expected three operands with --da-equilibrio: L Q Ms"};
        if (options.tdText) throw UsageError{"--td cannot go with --da-equilibrio, which works it out"};
    } else if (options.operands.size() != 4) {
        throw UsageError{"expected four operands: L Q Ms Ts"};
    }
    if (options.stepText && !options.tablePath) throw UsageError{"--passo needs --tabella"};
    if (options.scaleText && !options.annotatedPath) throw UsageError{"--scala needs --dxf-quotato"};
    return options;
}

// The six texts: the operands with --md and --td, or a saved file.
SavedData typedData(const Options& options, char separator) {
    if (options.dataPath) return readSavedData(*options.dataPath, separator);
    if (options.fromEquilibrium)
        return SavedData{TypedTexts{options.operands[0], options.operands[1], options.operands[2],
                                    options.mdText, std::nullopt, std::nullopt},
                         {},
                         {}};
    return SavedData{TypedTexts{options.operands[0], options.operands[1], options.operands[2], options.mdText,
                                options.operands[3], options.tdText},
                     {},
                     {}};
}

#ifdef MENUTRAVE_REPORT_PDF
// The file's project data, each given option over its text.
ProjectData projectData(const Options& options, const ProjectData& saved) {
    ProjectData project = saved;
    const std::optional<std::string> Options::*given[] = {
        &Options::opera,       &Options::elemento, &Options::combinazione, &Options::origine,
        &Options::progettista, &Options::ruolo,    &Options::luogo};
    static_assert(std::size(given) == std::size(project::fields));
    for (std::size_t k = 0; k < std::size(given); ++k)
        if (const auto& text = options.*given[k]) project.*(project::fields[k].text) = *text;
    return project;
}

// The report's date, dd/mm/yyyy in local time.
std::string today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr) return "sconosciuta";
    char text[16];
    const std::size_t length = std::strftime(text, sizeof text, "%d/%m/%Y", &local);
    return std::string(text, length);
}
#endif

// Rows, what a saved file keeps beside them, and each given option over it.
int runEnvelope(const Options& options, char separator) {
    std::string L;
    CombinationTable table;
    TypedTexts fields;
    if (options.dataPath) {
        SavedData saved = readSavedData(*options.dataPath, separator);
        fields = saved.texts;
        L = fields.L.value_or(std::string());
        table = std::move(saved.combinations);
    } else {
        L = options.operands[0];
    }
    table.rows = options.combinationsPath
                     ? readCombinationRows(*options.combinationsPath, RowsSource::combinations, separator)
                     : readCombinationRows(*options.casesPath, RowsSource::loadCases, separator);
    const std::pair<const std::optional<std::string>*, std::string*> given[] = {
        {&options.widthLeft, &table.widthLeft},
        {&options.widthRight, &table.widthRight},
        {&options.distanceD, &table.distanceD},
        {&options.EI, &table.EI}};
    for (const auto& [option, text] : given)
        if (*option) *text = **option;
    const Envelope envelope = computeEnvelope(L, table, separator);
    // The file's fields are the row of the table and of the drawing; the
    // envelope beside it.
    std::vector<FileToSave> files;
    if (options.tablePath || options.annotatedPath) {
        const FormReading reading = readForm(fields, separator);
        const BeamInputs in = reading.beamInputs();
        if (options.annotatedPath) {
            const int scale = options.scaleText ? drawingScale(*options.scaleText) : defaultDrawingScale;
            const AnnotatedInputs annotated{
                in,    reading.Md.value,         reading.Td.value,        separator,
                scale, supportRounding(reading), envelopeCurves(envelope)};
            files.push_back(annotatedDxfFile(*options.annotatedPath, annotated));
        }
        if (options.tablePath) {
            const double step = options.stepText ? tableStep(*options.stepText, separator) : defaultTableStep;
            files.push_back(valueTableFile(*options.tablePath, in, step, separator, std::nullopt,
                                           supportRounding(reading), &envelope));
        }
    }
    saveFiles(files);
    write(stdout, envelopeText(envelope, separator));
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) throw Error(messages::streamWriteError);
    if (envelope.failedRows.empty()) return 0;
    write(stderr, "menutrave-calc: " + envelopeVerdict(envelope) + "\n");
    return exitCheckFailed;
}

// Only where no separator was named: loading the locale would cost every
// other run, --version and --help among them, for nothing. No number goes
// through the C library after this.
char userSeparatorFromEnvironment() {
    useUserNumericLocale();
    return userDecimalSeparator();
}

int run(const Options& options) {
    const char separator = options.separator ? *options.separator : userSeparatorFromEnvironment();
    if (options.combinationsPath || options.casesPath) return runEnvelope(options, separator);
    SavedData data = typedData(options, separator);
    TypedTexts& texts = data.texts;
    std::string out;
    if (options.fromEquilibrium) {
        // In place of any typed Ts and Td, for every output that follows.
        const ShearsFromEquilibrium shears = shearsFromEquilibrium(readForm(texts, separator), separator);
        texts.Ts = shears.Ts;
        texts.Td = shears.Td;
        out += "Ts: " + shears.Ts + "\nTd: " + shears.Td + "\n";
    }
    const ShearsOrigin shears = options.fromEquilibrium ? ShearsOrigin::equilibrium : ShearsOrigin::typed;
    const FormReading reading = readFields(texts, separator, shears);
    MemoryWindow effects;
    effects.surfaceWanted = options.pngPath.has_value();
    // Where the drawing is the only file made from the samples, its text is
    // made by the pass itself as the file is written: one pass, no text held.
    const bool drawingInPass = options.dxfPath && !options.pngPath && !options.tablePath &&
                               !options.reportPath && samplesSurelySucceed(reading);
    effects.documentWanted = options.dxfPath && !drawingInPass;
    SampleObserver* observer = nullptr;
#ifdef MENUTRAVE_REPORT_PDF
    // The report draws the curve of this very pass.
    std::optional<report::ReportCurve> curve;
    if (options.reportPath) observer = &curve.emplace(reading.beamInputs());
#endif
    // Threads start only when a pass is long enough to split.
    const std::unique_ptr<Tasks> tasks = coreTasks(options.cores);
    std::optional<Results> passed;
    if (!drawingInPass) passed = calculate(reading, separator, effects, observer, nullptr, tasks.get());

    // Every file's content is made before the first is written, and they are
    // saved together; the results are printed after them, so that a drawing
    // sent to standard output comes first, whole.
    std::vector<FileToSave> files;
    if (drawingInPass) {
        files.push_back({*options.dxfPath,
                         [&](const ByteSink& sink) {
                             DxfStream drawing(
                                 [](void* context, const char* data, std::size_t size) {
                                     return (*static_cast<const ByteSink*>(context))(data, size);
                                 },
                                 const_cast<ByteSink*>(&sink));
                             passed = calculate(reading, separator, effects, observer, &drawing, tasks.get());
                             return drawing.ok();
                         },
                         SaveMessages::plainDxf});
    } else if (options.dxfPath) {
        files.push_back({*options.dxfPath,
                         [&effects](const ByteSink& sink) { return effects.doc.write(sink); },
                         SaveMessages::plainDxf});
    }
    std::string png;
    if (options.pngPath) {
        png = encodePng(effects.surface());
        files.push_back(
            {*options.pngPath, [&png](const ByteSink& sink) { return sink(png.data(), png.size()); }});
    }
#ifdef MENUTRAVE_REPORT_PDF
    if (options.reportPath) {
        const report::ReportRequest request{
            texts, separator, today(), projectData(options, data.project), data.combinations, shears};
        files.push_back({*options.reportPath,
                         report::loadedPdfContent(report::buildReport(request, reading, *passed, *curve))});
    }
#endif
    const BeamInputs in = reading.beamInputs();
    if (options.annotatedPath) {
        // Md and Td are only named in the drawing's title: one that does not
        // read is left out.
        const int scale = options.scaleText ? drawingScale(*options.scaleText) : defaultDrawingScale;
        const AnnotatedInputs annotated{in,    reading.Md.value,        reading.Td.value, separator,
                                        scale, supportRounding(reading)};
        files.push_back(annotatedDxfFile(*options.annotatedPath, annotated));
    }
    if (options.tablePath) {
        const double step = options.stepText ? tableStep(*options.stepText, separator) : defaultTableStep;
        files.push_back(valueTableFile(*options.tablePath, in, step, separator, passed->labels,
                                       supportRounding(reading)));
    }
    saveFiles(files);
    if (!passed)  // a save writes every file
        passed = calculate(reading, separator, effects, observer, nullptr, tasks.get());
    const Results& results = *passed;

    for (const form::Result& label : form::results)
        out += label.caption + (": " + results.labels.*label.text) + "\n";
    bool failed = false;
    std::string verdict;
    if (options.checks) {
        const std::vector<CheckLine> lines = runChecks(reading, separator, results.labels, Minus::hyphen);
        out += checksText(lines);
        failed = anyCheckFailed(lines);
        verdict = checksVerdict(lines);
    }
    write(stdout, out);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) throw Error(messages::streamWriteError);
    if (!failed) return 0;
    // Seen also where standard output goes to a file.
    write(stderr, "menutrave-calc: " + verdict + "\n");
    return exitCheckFailed;
}

}  // namespace

int main(int argc, char** argv) {
    openMissingStandardStreams();
    writeStandardStreamsAsBytes();
    // Before anything else: a file this command left half rewritten when it
    // was killed gets its earlier bytes back, whatever this run does.
    recoverInterruptedSaves();

    Options options;
    try {
        Request request = Request::calculate;
        options = parseArguments(utf8Arguments(argc, argv), request);
        if (request != Request::calculate) {
            write(stdout, request == Request::help ? usageText()
                                                   : std::string("menutrave-calc " MENUTRAVE_VERSION "\n"));
            return std::fflush(stdout) == 0 ? 0 : exitFailure;
        }
    } catch (const UsageError& e) {
        write(stderr, "menutrave-calc: " + visibleText(e.problem) + "\n" + usageText());
        return exitUsage;
    }

    try {
        return run(options);
    } catch (...) {
        write(stderr, shownMessageOfCurrentException() + "\n");
        return exitFailure;
    }
}
