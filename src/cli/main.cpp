// menutrave-calc: the window's calculate command without the window. It runs
// the same command from a new window's state and prints what the labels show.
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
#include "cli/platform.h"
#include "diagram/png.h"
#include "io/save.h"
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
Options parseArguments(const std::vector<std::string>& args, bool& help) {
    Options options;
    std::size_t i = 0;
    const std::size_t argc = args.size();
    for (; i < argc; ++i) {
        const std::string_view arg = args[i];
        if (arg == "--") {
            ++i;
            break;
        }
        if (arg == "--help") {
            help = true;
            return options;
        }
        if (arg == "--sep" || arg == "--dxf" || arg == "--png") {
            if (i + 1 >= argc) throw UsageError{"option " + std::string(arg) + " needs a value"};
            const std::string value = args[++i];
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
    for (; i < argc; ++i) options.operands.push_back(args[i]);
    if (options.operands.size() != 4) throw UsageError{"expected four operands: L Q Ms Ts"};
    return options;
}

int run(const Options& options) {
    const char separator = options.separator ? *options.separator : cli::localeSeparator();
    const TypedInputs typed{options.operands[0], options.operands[1], options.operands[2],
                            options.operands[3]};
    MemoryWindow effects;
    calculate(typed, separator, effects);

    // Both files or neither; the results are printed after them, so that a
    // drawing sent to standard output comes first, whole.
    std::vector<FileToSave> files;
    if (options.dxfPath) {
        files.push_back({*options.dxfPath, [&effects](const ByteSink& sink) { return effects.doc.write(sink); }});
    }
    std::string png;
    if (options.pngPath) {
        png = encodePng(effects.surface());
        files.push_back({*options.pngPath, [&png](const ByteSink& sink) { return sink(png.data(), png.size()); }});
    }
    saveFiles(files);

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
    cli::startUp();

    Options options;
    try {
        bool help = false;
        options = parseArguments(cli::arguments(argc, argv), help);
        if (help) {
            write(stdout, usageText);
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
