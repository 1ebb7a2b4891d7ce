// The least work that writes the batch command's DXF drawing: the same
// samples through sampleAt, the same numbers rounded to ten-thousandths,
// written with plain digit loops into one buffer and handed to the file in
// large pieces. Nothing else: no window, no labels, no pixels, no safe save;
// with --sync, the one fsync that makes the file durable as the command's is.
// bench/ratios.sh times the command against it and checks that both write
// the same bytes.
//
//   menutrave_floor [--sync] FILE L Q Ms Ts   (numbers with a decimal comma)
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include <unistd.h>

#include "calc/currency.h"
#include "calc/error.h"
#include "calc/moment.h"

namespace {

using namespace menutrave;

constexpr std::size_t capacity = std::size_t{1} << 20;
constexpr std::size_t recordRoom = 256;  // one record: 58 fixed bytes, four numbers of at most 21

class Out {
public:
    explicit Out(std::FILE* f) : buffer_(new char[capacity]), file_(f) {}
    // Room for one record at the returned pointer.
    char* reserve() {
        if (capacity - used_ < recordRoom) flush();
        return buffer_.get() + used_;
    }
    void commit(char* end) { used_ = static_cast<std::size_t>(end - buffer_.get()); }
    bool flush() {
        ok_ = ok_ && std::fwrite(buffer_.get(), 1, used_, file_) == used_;
        used_ = 0;
        return ok_;
    }

private:
    std::unique_ptr<char[]> buffer_;
    std::FILE* file_;
    std::size_t used_ = 0;
    bool ok_ = true;
};

template <std::size_t N>
char* put(char* o, const char (&literal)[N]) {
    std::memcpy(o, literal, N - 1);
    return o + (N - 1);
}

// The count of ten-thousandths as plain decimals without trailing zeros.
char* putNumber(char* o, Ext v) {
    const std::int64_t count = CurrencyFromReal(v).count;
    if (count == 0) {
        *o++ = '0';
        return o;
    }
    std::uint64_t m = static_cast<std::uint64_t>(count);
    if (count < 0) {
        *o++ = '-';
        m = 0 - m;
    }
    std::uint64_t whole = m / 10000;
    unsigned fraction = static_cast<unsigned>(m % 10000);
    char digits[20];
    int k = 20;
    do {
        digits[--k] = static_cast<char>('0' + whole % 10);
        whole /= 10;
    } while (whole != 0);
    std::memcpy(o, digits + k, static_cast<std::size_t>(20 - k));
    o += 20 - k;
    if (fraction != 0) {
        *o++ = '.';
        int width = 4;
        while (fraction % 10 == 0) {
            fraction /= 10;
            --width;
        }
        for (int d = width - 1; d >= 0; --d) {
            o[d] = static_cast<char>('0' + fraction % 10);
            fraction /= 10;
        }
        o += width;
    }
    return o;
}

// A number's text, kept: each record starts where the one before ended.
struct Text {
    char s[24];
    std::size_t n = 0;
    explicit Text(Ext v) : n(static_cast<std::size_t>(putNumber(s, v) - s)) {}
};

char* put(char* o, const Text& t) {
    std::memcpy(o, t.s, t.n);
    return o + t.n;
}

char* putRecord(char* o, const Text& sx, const Text& sy, const Text& ex, const Text& ey) {
    o = put(o, "0\r\nLINE\r\n8\r\n0\r\n10\r\n");
    o = put(o, sx);
    o = put(o, "\r\n20\r\n");
    o = put(o, sy);
    o = put(o, "\r\n30\r\n0.0\r\n11\r\n");
    o = put(o, ex);
    o = put(o, "\r\n21\r\n");
    o = put(o, ey);
    return put(o, "\r\n31\r\n0.0\r\n");
}

double number(const char* text) { return currencyToDouble(ParseCurrency(text, ',')); }

int run(const char* path, const BeamInputs& in, bool sync) {
    std::FILE* f = std::fopen(path, "wb");
    if (f == nullptr) {
        std::perror(path);
        return 1;
    }
    std::setvbuf(f, nullptr, _IONBF, 0);  // the buffer is ours
    Out out(f);
    char* o = out.reserve();
    out.commit(put(o, "0\r\nSECTION\r\n2\r\nENTITIES\r\n"));

    const SampleTerms terms(in);
    const std::int64_t last = std::int64_t{intervalCount(in.L)} + 1;
    const Text zero(Ext(0));
    Text sx = zero, sy = zero;
    for (std::int64_t i = 0; i <= last; ++i) {
        const DiagramPoint p = diagramPoint(sampleAt(terms, static_cast<std::int32_t>(i)));
        const Text ex(Ext(p.X)), ey(Ext(p.Y));
        out.commit(putRecord(out.reserve(), sx, sy, ex, ey));
        sx = ex;
        sy = ey;
    }
    out.commit(putRecord(out.reserve(), sx, sy, sx, zero));
    o = putRecord(out.reserve(), zero, zero, Text(Ext(in.L) * Ext(100)), zero);
    out.commit(put(o, "0\r\nENDSEC\r\n0\r\nEOF\r\n"));
    const bool ok = out.flush() && (!sync || ::fsync(fileno(f)) == 0);
    if (std::fclose(f) != 0 || !ok) {
        std::fprintf(stderr, "%s: write failed\n", path);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const bool sync = argc > 1 && std::strcmp(argv[1], "--sync") == 0;
    char** args = argv + (sync ? 1 : 0);
    if (argc - (sync ? 1 : 0) != 6) {
        std::fprintf(stderr, "usage: menutrave_floor [--sync] FILE L Q Ms Ts\n");
        return 2;
    }
    try {
        return run(args[1], BeamInputs{number(args[2]), number(args[3]), number(args[4]), number(args[5])},
                   sync);
    } catch (const Error& e) {
        std::fprintf(stderr, "menutrave_floor: %s\n", e.what());
        return 1;
    }
}
