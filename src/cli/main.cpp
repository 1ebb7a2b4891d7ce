// menutrave-calc: the window's calculate command without the window. It runs
// the same command from a new window's state and prints what the labels show.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <functional>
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
#include "command/program.h"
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
     "separatore decimale di dati e risultati, un segno di\npunteggiatura come , o . (predefinito: quello "
     "delle\n"
     "impostazioni locali)\n"},
    {"--dxf", "FILE", Takes::text, &Options::dxfPath, "salva il disegno DXF in FILE\n"},
    {"--png", "FILE", Takes::text, &Options::pngPath, "salva il diagramma in FILE come immagine PNG\n"},
    {"--md", "TESTO", Takes::text, &Options::mdText,
     "il momento Md all'estremo destro (kN\u00b7m), letto come\nscritto\n"},
    {"--td", "TESTO", Takes::text, &Options::tdText,
     "il taglio Td all'estremo destro (kN), letto come scritto\n"},
    {"--dati", "FILE", Takes::text, &Options::dataPath,
     "legge L, Q, Ms, Md, Ts e Td da un file .trave salvato\ninvece che dai dati\n"},
    {"--opera", "TESTO", Takes::text, &Options::opera,
     "l'opera della relazione (prevale su quella di --dati)\n"},
    {"--elemento", "TESTO", Takes::text, &Options::elemento,
     "l'elemento strutturale (prevale su quello di --dati)\n"},
    {"--combinazione", "TESTO", Takes::text, &Options::combinazione,
     "la combinazione di carico delle azioni di estremit\u00e0\n(prevale su quella di --dati)\n"},
    {"--origine", "TESTO", Takes::text, &Options::origine,
     "l'analisi che ha dato le azioni di estremit\u00e0\n(prevale su quella di --dati)\n"},
    {"--progettista", "TESTO", Takes::text, &Options::progettista,
     "il progettista (prevale su quello di --dati)\n"},
    {"--ruolo", "TESTO", Takes::text, &Options::ruolo,
     "il ruolo del progettista (prevale su quello di --dati)\n"},
    {"--luogo", "TESTO", Takes::text, &Options::luogo,
     "il luogo in cui si firma la relazione\n(prevale su quello di --dati)\n"},
    {"--controlli", nullptr, Takes::flag, nullptr,
     "scrive i controlli dopo i risultati, l'esito per primo;\nstato di uscita 3 se un controllo \u00e8 "
     "fuori "
     "tolleranza\n",
     &Options::checks},
    {"--da-equilibrio", nullptr, Takes::flag, nullptr,
     "Ts = Q\u00b7L/2 + (Ms - Md)/L e Td = Q\u00b7L - Ts: li scrive per\nprimi e li usa per ogni risultato e "
     "file (dati L Q Ms\ne --md, oppure --dati)\n",
     &Options::fromEquilibrium},
    {"--dxf-quotato", "FILE", Takes::text, &Options::annotatedPath,
     "salva il disegno quotato (DXF R12) in FILE\n"},
    {"--scala", "N", Takes::text, &Options::scaleText,
     "la scala 1:N del disegno quotato, un numero intero da 1\na 1000, scritto N o 1:N (predefinita: 50)\n"},
    {"--tabella", "FILE", Takes::text, &Options::tablePath, "salva la tabella di x, M e V (CSV) in FILE\n"},
#ifdef MENUTRAVE_REPORT_PDF
    {"--relazione", "FILE", Takes::text, &Options::reportPath,
     "salva la relazione di calcolo (PDF) in FILE\n"},
#endif
    {"--passo", "S", Takes::text, &Options::stepText,
     "il passo della tabella in m, scritto con il separatore,\nmultiplo di 0,0001 (predefinito: 0,1 m)\n"},
    {"--combinazioni", "FILE", Takes::text, &Options::combinationsPath,
     "l'inviluppo delle combinazioni di carico in FILE (una\nper riga: nome; Q; Ms; Md; Ts; Td[; tipo]) "
     "sulla "
     "luce L\n(il solo dato, oppure quella di --dati): ne scrive\nestremi, nulli, valori alle facce e "
     "freccia\n"},
    {"--casi", "FILE", Takes::text, &Options::casesPath,
     "come --combinazioni, con le righe scritte dai casi di\ncarico in FILE (caso; categoria; Q; Ms; Md; Ts; "
     "Td)\nsecondo le NTC 2018 \u00a72.5.3\n"},
    {"--appoggio-sinistro", "B", Takes::text, &Options::widthLeft,
     "la larghezza dell'appoggio sinistro in m, con la faccia\na B/2 (predefinita: 0)\n"},
    {"--appoggio-destro", "B", Takes::text, &Options::widthRight,
     "la larghezza dell'appoggio destro in m, con la faccia\na B/2 (predefinita: 0)\n"},
    {"--distanza-d", "D", Takes::text, &Options::distanceD,
     "V anche a D m dalla faccia di ciascun appoggio\n"},
    {"--ei", "EI", Takes::text, &Options::EI, "la rigidezza flessionale in kN\u00b7m\u00b2: la freccia\n"},
    {"--nuclei", "N", Takes::text, &Options::coresText,
     "divide i punti di una campata lunga tra al pi\u00f9 N thread\nquando il file di --dxf \u00e8 l'unico "
     "fatto dai punti,\nun numero intero da 1 a 256 (predefinito: uno per\nnucleo)\n"},
    {"--help", nullptr, Takes::help, nullptr, "mostra questo testo\n"},
    {"--version", nullptr, Takes::version, nullptr, "mostra la versione\n"},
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
        "uso: menutrave-calc [opzioni] [--] L Q Ms Ts\n"
        "     menutrave-calc [opzioni] --da-equilibrio --md Md [--] L Q Ms\n"
        "     menutrave-calc [opzioni] --dati FILE.trave\n"
        "     menutrave-calc [opzioni] --combinazioni FILE (o --casi FILE) [--] L\n"
        "Esegue il comando \u00abcalcola\u00bb sulla campata di luce L (m), con il carico\n"
        "Q (kN/m), il momento Ms (kN\u00b7m) e il taglio Ts (kN) all'estremo sinistro,\n"
        "letti come scritti, e scrive i cinque risultati.\n"
        "Opzioni:\n";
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
           "Le opzioni vanno prima dei dati, che possono cominciare con '-' (-0,02).\n"
           "I file si salvano tutti, o nessuno.\n";
}

// Characters, not bytes: "é" is one, and refused for what it is.
std::size_t characterCount(std::string_view text) {
    std::size_t count = 0;
    for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

char namedSeparator(const std::string& value) {
    constexpr const char* rule = "un solo segno di punteggiatura come , o . (non + - ; \" ' o \\)";
    if (characterCount(value) != 1) throw UsageError{std::string("--sep vuole ") + rule};
    if (value.size() != 1 || !acceptedSeparator(value[0]))
        throw UsageError{"--sep '" + value + "' non pu\u00f2 essere il separatore decimale: serve " + rule};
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
        throw UsageError{"--nuclei vuole un numero intero da 1 a " + std::to_string(mostCores) + ", non '" +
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
                    if (options.*(option->flag))
                        throw UsageError{"l'opzione " + name + " \u00e8 scritta due volte"};
                    options.*(option->flag) = true;
                    continue;
                case Takes::separator:
                case Takes::text:
                    break;
            }
            if (i + 1 >= argc) throw UsageError{"manca il valore dell'opzione " + name};
            const std::string value = args[++i];
            if (option->takes == Takes::separator) {
                if (options.separator) throw UsageError{"l'opzione " + name + " \u00e8 scritta due volte"};
                options.separator = namedSeparator(value);
            } else {
                auto& slot = options.*(option->text);
                if (slot) throw UsageError{"l'opzione " + name + " \u00e8 scritta due volte"};
                slot = value;
            }
            continue;
        }
        if (arg.size() > 2 && arg.substr(0, 2) == "--") {
            throw UsageError{"opzione sconosciuta: " + std::string(arg)};
        }
        break;
    }
    for (; i < argc; ++i) options.operands.push_back(args[i]);
    if (options.coresText) options.cores = coreCount(*options.coresText);
    const bool envelope = options.combinationsPath || options.casesPath;
    if (options.combinationsPath && options.casesPath)
        throw UsageError{"--combinazioni e --casi non vanno insieme"};
    if (!envelope && (options.widthLeft || options.widthRight || options.distanceD || options.EI))
        throw UsageError{
            "--appoggio-sinistro, --appoggio-destro, --distanza-d e --ei vogliono --combinazioni o "
            "--casi"};
    if (envelope) {
        if (options.dxfPath || options.pngPath || options.checks || options.fromEquilibrium ||
            options.mdText || options.tdText)
            throw UsageError{
                "con --combinazioni e --casi valgono solo --sep, --dati, --tabella, --dxf-quotato, "
                "--relazione, i dati del progetto e le opzioni dell'inviluppo"};
        if ((options.tablePath || options.reportPath) && !options.dataPath)
            throw UsageError{
                "--tabella e --relazione con --combinazioni o --casi vogliono --dati: i suoi campi ne sono "
                "la riga"};
        if (options.scaleText && !options.annotatedPath) throw UsageError{"--scala vuole --dxf-quotato"};
        if (options.stepText && !options.tablePath) throw UsageError{"--passo vuole --tabella"};
        if (options.dataPath ? !options.operands.empty() : options.operands.size() != 1)
            throw UsageError{"con --combinazioni o --casi serve un solo dato: L (oppure --dati)"};
        return options;
    }
    if (options.dataPath) {
        if (!options.operands.empty()) throw UsageError{"nessun dato con --dati: li d\u00e0 il file"};
        if (options.mdText || options.tdText) throw UsageError{"--md e --td non vanno con --dati"};
    } else if (options.fromEquilibrium) {
        if (options.operands.size() != 3) throw UsageError{"con --da-equilibrio servono tre dati: L Q Ms"};
        if (options.tdText) throw UsageError{"--td non va con --da-equilibrio, che lo ricava"};
    } else if (options.operands.size() != 4) {
        throw UsageError{"servono quattro dati: L Q Ms Ts"};
    }
    if (options.stepText && !options.tablePath) throw UsageError{"--passo vuole --tabella"};
    if (options.scaleText && !options.annotatedPath) throw UsageError{"--scala vuole --dxf-quotato"};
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

#ifdef MENUTRAVE_REPORT_PDF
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

// The share of a long envelope done, on standard error and only on a
// terminal: standard output is the results, and a pipe or a file reads no
// progress. The line is wiped at the end.
class TerminalProgress {
public:
    explicit TerminalProgress(bool shown) : shown_(shown) {}
    TerminalProgress(const TerminalProgress&) = delete;
    TerminalProgress& operator=(const TerminalProgress&) = delete;
    ~TerminalProgress() {
        if (percent_ >= 0) write(stderr, "\r" + std::string(line(100).size(), ' ') + "\r");
    }
    void operator()(std::int64_t done, std::int64_t total) {
        if (!shown_ || total <= 0) return;
        const auto percent = static_cast<int>(done * 100 / total);
        if (percent == percent_) return;
        percent_ = percent;
        write(stderr, "\r" + line(percent));
        std::fflush(stderr);
    }

private:
    static std::string line(int percent) {
        return "menutrave-calc: inviluppo, " + std::to_string(percent) + "% ";
    }
    bool shown_;
    int percent_ = -1;
};

// Rows from this many on make a run long enough to show its progress.
constexpr std::size_t progressFromRows = 2000;

// The annotated drawing of an envelope: the rows' span, the project data.
FileToSave envelopeDrawingFile(const Options& options, const Envelope& envelope, const ProjectData& project,
                               char separator) {
    const int scale = options.scaleText ? drawingScale(*options.scaleText) : defaultDrawingScale;
    AnnotatedInputs annotated{BeamInputs{envelope.L, 0, 0, 0}, std::nullopt, std::nullopt, separator, scale};
    annotated.envelope = envelopeCurves(envelope);
    annotated.project = project::projectLines(project);
    return annotatedDxfFile(*options.annotatedPath, annotated);
}

// Rows, what a saved file keeps beside them, and each given option over it.
int runEnvelope(const Options& options, char separator) {
    std::string L;
    CombinationTable table;
    TypedTexts fields;
    ProjectData project;
    if (options.dataPath) {
        SavedData saved = readSavedData(*options.dataPath, separator);
        fields = saved.texts;
        L = fields.L.value_or(std::string());
        table = std::move(saved.combinations);
        project = saved.project;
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
    const Envelope envelope = [&] {
        TerminalProgress progress(table.rows.size() >= progressFromRows && standardErrorIsTerminal());
        return computeEnvelope(L, table, separator, std::ref(progress));
    }();
    project = projectData(options, project);
    // The drawing is the envelope's; the file's fields are the row of the
    // table and of the report, the envelope beside it.
    std::vector<FileToSave> files;
    if (options.annotatedPath) files.push_back(envelopeDrawingFile(options, envelope, project, separator));
    if (options.tablePath) {
        const FormReading reading = readForm(fields, separator);
        const double step = options.stepText ? tableStep(*options.stepText, separator) : defaultTableStep;
        files.push_back(valueTableFile(*options.tablePath, reading.beamInputs(), step, separator,
                                       std::nullopt, supportRounding(reading), &envelope));
    }
#ifdef MENUTRAVE_REPORT_PDF
    if (options.reportPath) {
        const report::ReportRequest request{fields, separator, today(), project, table, ShearsOrigin::typed};
        files.push_back({*options.reportPath, report::loadedPdfContent(request)});
    }
#endif
    saveFiles(files);
    write(stdout, envelopeText(envelope, separator));
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) throw Error(messages::streamWriteError);
    if (envelope.failedRows.empty()) {
        // Seen also where standard output goes to a file; the run stands.
        if (const std::string repeated = repeatedRowNames(envelope); !repeated.empty())
            write(stderr, "menutrave-calc: " + repeated + "\n");
        return 0;
    }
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
    const ProjectData project = projectData(options, data.project);
    // A saved file's rows: every output of the run tells their envelope too.
    std::optional<Envelope> envelope;
    if (!data.combinations.rows.empty())
        envelope = computeEnvelope(texts.L.value_or(std::string()), data.combinations, separator);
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
        const report::ReportRequest request{texts, separator, today(), project, data.combinations, shears};
        files.push_back({*options.reportPath,
                         report::loadedPdfContent(report::buildReport(request, reading, *passed, *curve))});
    }
#endif
    const BeamInputs in = reading.beamInputs();
    if (options.annotatedPath && envelope) {
        files.push_back(envelopeDrawingFile(options, *envelope, project, separator));
    } else if (options.annotatedPath) {
        // Md and Td are only named in the drawing's title: one that does not
        // read is left out.
        const int scale = options.scaleText ? drawingScale(*options.scaleText) : defaultDrawingScale;
        AnnotatedInputs annotated{in,    reading.Md.value,        reading.Td.value, separator,
                                  scale, supportRounding(reading)};
        annotated.project = project::projectLines(project);
        files.push_back(annotatedDxfFile(*options.annotatedPath, annotated));
    }
    if (options.tablePath) {
        const double step = options.stepText ? tableStep(*options.stepText, separator) : defaultTableStep;
        files.push_back(valueTableFile(*options.tablePath, in, step, separator, passed->labels,
                                       supportRounding(reading), envelope ? &*envelope : nullptr));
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
    if (envelope) {
        out += envelopeText(*envelope, separator);
        if (!envelope->failedRows.empty()) {
            verdict += (verdict.empty() ? "" : "\nmenutrave-calc: ") + envelopeVerdict(*envelope);
            failed = true;
        }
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
    // was killed gets its earlier bytes back, whatever this run does; what
    // could not be put back is said here, once.
    for (const std::string& notice : recoverInterruptedSaves())
        write(stderr, "menutrave-calc: " + shownMessage(notice) + "\n");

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
        // The problem and where to read the usage: the whole text would bury it.
        write(stderr,
              "menutrave-calc: " + visibleText(e.problem) + "\n" + code::usageHint("menutrave-calc") + "\n");
        return exitUsage;
    }

    try {
        return run(options);
    } catch (...) {
        write(stderr, shownMessageOfCurrentException() + "\n");
        return exitFailure;
    }
}
