// The report's bytes, as the PDF module reads them, on arbitrary input: they
// are refused with an Error, or they are one whole report, which writes back
// to the very same bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "calc/error.h"
#include "report/encoding.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    menutrave::report::Report report;
    try {
        report = menutrave::report::decodeReport(bytes);
    } catch (const menutrave::Error&) {
        return 0;
    }
    if (menutrave::report::encodeReport(report) != bytes) {
        std::fprintf(stderr, "fuzz_report: a report read back does not write the bytes it came from\n");
        std::abort();
    }
    return 0;
}
