// The batch command's "calcola" with its DXF written the plain way, as the
// yardstick its whole process is timed against: every sample worked out
// from the beam's inputs alone, the rules' labels followed sample by
// sample, every DXF line a formatted write of its own into a document held
// whole in memory, each number through the program's text function, and
// the text written at the end. bench/ratios.sh checks that it writes the
// command's bytes.
//
//   menutrave_straightforward FILE L Q Ms Ts   (numbers with a decimal comma)
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "calc/currency.h"
#include "calc/error.h"
#include "calc/moment.h"

namespace {

using namespace menutrave;

double number(const char* text) { return currencyToDouble(ParseCurrency(text, ',')); }

// One LINE entity, a formatted write per line.
void line(std::ostringstream& dxf, Ext sx, Ext sy, Ext ex, Ext ey) {
    dxf << "0\r\n";
    dxf << "LINE\r\n";
    dxf << "8\r\n";
    dxf << "0\r\n";
    dxf << "10\r\n";
    dxf << RealText(sx, '.') << "\r\n";
    dxf << "20\r\n";
    dxf << RealText(sy, '.') << "\r\n";
    dxf << "30\r\n";
    dxf << "0.0\r\n";
    dxf << "11\r\n";
    dxf << RealText(ex, '.') << "\r\n";
    dxf << "21\r\n";
    dxf << RealText(ey, '.') << "\r\n";
    dxf << "31\r\n";
    dxf << "0.0\r\n";
}

int run(const char* path, const BeamInputs& in) {
    const std::int32_t n = intervalCount(in.L);
    MomentTracker tracker;
    tracker.reset();
    std::ostringstream dxf;
    dxf << "0\r\n"
        << "SECTION\r\n"
        << "2\r\n"
        << "ENTITIES\r\n";
    DiagramPoint previous{0, 0};
    for (std::int64_t i = 0; i <= std::int64_t{n} + 1; ++i) {
        const MomentSample s = sampleAt(in, static_cast<std::int32_t>(i));
        tracker.observe(in, s);
        const DiagramPoint current = diagramPoint(s);
        line(dxf, Ext(previous.X), Ext(previous.Y), Ext(current.X), Ext(current.Y));
        previous = current;
    }
    line(dxf, Ext(previous.X), Ext(previous.Y), Ext(previous.X), Ext(0));
    line(dxf, Ext(0), Ext(0), Ext(in.L) * Ext(100), Ext(0));
    dxf << "0\r\n"
        << "ENDSEC\r\n"
        << "0\r\n"
        << "EOF\r\n";

    std::ofstream file(path, std::ios::binary);
    file << dxf.str();
    file.close();
    if (!file) {
        std::fprintf(stderr, "%s: write failed\n", path);
        return 1;
    }
    std::printf("%s %s %s %s %d\n", RealText(Ext(tracker.Mmax), ',').c_str(),
                RealText(Ext(tracker.xmax), ',').c_str(), RealText(Ext(tracker.xpn), ',').c_str(),
                RealText(Ext(tracker.Mpn), ',').c_str(), n);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: menutrave_straightforward FILE L Q Ms Ts\n");
        return 2;
    }
    try {
        return run(argv[1], BeamInputs{number(argv[2]), number(argv[3]), number(argv[4]), number(argv[5])});
    } catch (const Error& e) {
        std::fprintf(stderr, "menutrave_straightforward: %s\n", e.what());
        return 1;
    }
}
