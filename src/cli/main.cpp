// menutrave-calc: the window's calculate command without the window. It runs
// the same command from a new window's state and prints what the labels show.
#include <clocale>
#include <cstdio>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calc/display.h"
#include "calc/error.h"
#include "calc/separator.h"
#include "diagram/png.h"
#include "command/memory_window.h"

namespace {

using namespace menutrave;

constexpr int exitFailure = 1;
constexpr int exitUsage = 2;

constexpr const char* usageText =
    "usage: menutrave-calc [--sep C] [--dxf FILE] [--png FILE] [--] L Q Ms Ts\n"
    "Runs the \"calcola\" command on the span L (metri), the load Q (KN), the left\n"
    "end moment Ms (KN*m) and the left end shear Ts (KN), read as typed, and\n"
    "prints the five results.\n"
    "  --sep C     decimal separator of inputs and results (default: the locale's)\n"
    "  --dxf FILE  save the DXF drawing to FILE\n"
    "  --png FILE  save the diagram to FILE as a PNG image\n"
    "  --help      show this text\n"
    "  --version   show the version\n"
    "Options come before the operands, which may begin with '-' (-0,02).\n";

void write(std::FILE* stream, const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stream);
}

struct Options {
    std::optional<char> separator;
    std::optional<std::string> dxfPath, pngPath;
    std::vector<std::string> operands;
};

struct UsageError {
    std::string problem;
};

// Options only before the operands: an operand such as -1 or -0,02 must not
// be taken for one, so the first argument that is not a known option starts
// the operands. Only a "--word" that is no option is refused.
enum class Request { calculate, help, version };

Options parseArguments(int argc, char** argv, Request& request) {
    Options options;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--") {
            ++i;
            break;
        }
        if (arg == "--help" || arg == "--version") {
            request = arg == "--help" ? Request::help : Request::version;
            return options;
        }
        if (arg == "--sep" || arg == "--dxf" || arg == "--png") {
            if (i + 1 >= argc) throw UsageError{"option " + std::string(arg) + " needs a value"};
            const std::string value = argv[++i];
            if (arg == "--sep") {
                if (options.separator) throw UsageError{"option --sep given twice"};
                if (value.size() != 1) throw UsageError{"--sep takes exactly one character"};
                options.separator = value[0];
            } else {
                auto& path = arg == "--dxf" ? options.dxfPath : options.pngPath;
                if (path) throw UsageError{"option " + std::string(arg) + " given twice"};
                path = value;
            }
            continue;
        }
        if (arg.size() > 2 && arg.substr(0, 2) == "--") {
            throw UsageError{"unknown option " + std::string(arg)};
        }
        break;
    }
    for (; i < argc; ++i) options.operands.emplace_back(argv[i]);
    if (options.operands.size() != 4) throw UsageError{"expected four operands: L Q Ms Ts"};
    return options;
}

int run(const Options& options) {
    const char separator = options.separator ? *options.separator : localeDecimalSeparator();
    const TypedInputs typed{options.operands[0], options.operands[1], options.operands[2],
                            options.operands[3]};
    MemoryWindow effects;
    calculate(typed, separator, effects);

    if (options.dxfPath) effects.doc.saveToFile(*options.dxfPath);
    if (options.pngPath) savePng(effects.surface(), *options.pngPath);

    write(stdout, "intervalli usati: " + effects.ntxt + "\n" +
                      "primo nullo: " + effects.pntxt + "\n" +
                      "ultimo nullo: " + effects.untxt + "\n" +
                      "Momento in campata: " + effects.Mcamptxt + "\n" +
                      "Posizione da inizio trave: " + effects.xmaxtxt + "\n");
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) throw Error(messages::streamWriteError);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Once, as the window does, for the locale's separator; no number goes
    // through the C library after this.
    std::setlocale(LC_ALL, "");

    Options options;
    try {
        Request request = Request::calculate;
        options = parseArguments(argc, argv, request);
        if (request != Request::calculate) {
            write(stdout, request == Request::help ? std::string(usageText)
                                                   : std::string("menutrave-calc " MENUTRAVE_VERSION "\n"));
            return std::fflush(stdout) == 0 ? 0 : exitFailure;
        }
    } catch (const UsageError& e) {
        write(stderr, "menutrave-calc: " + e.problem + "\n" + usageText);
        return exitUsage;
    }

    try {
        return run(options);
    } catch (const Error& e) {
        write(stderr, displayedMessage(e.message()) + "\n");
        return exitFailure;
    } catch (const std::exception& e) {
        // Error, bad_alloc and the rest alike: what the error display shows.
        write(stderr, displayedMessage(e.what()) + "\n");
        return exitFailure;
    }
}
