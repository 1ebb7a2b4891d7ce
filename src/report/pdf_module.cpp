// The report's PDF module: a finished report, decoded, drawn with cairo
// behind the plain C functions of pdf_module_abi.h.
#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "calc/failure.h"
#include "report/encoding.h"
#include "report/pdf.h"
#include "report/pdf_module_abi.h"
#include "report/report.h"

namespace {

// Members are destroyed in reverse order, so the content goes before the report it was made from.
struct Prepared {
    menutrave::report::Report report;
    menutrave::FileContent content;
};

}  // namespace

extern "C" {

__attribute__((visibility("default"))) unsigned menutrave_pdf_abi(void) { return menutravePdfAbi; }

__attribute__((visibility("default"))) void* menutrave_pdf_prepare(const char* report, std::size_t size,
                                                                   MenutraveTextFn fail, void* context) {
    std::string message;
    try {
        // Owned by the unique_ptr until release(), so a failed decoding frees it; afterwards the
        // caller owns it and must give it to menutrave_pdf_release().
        auto prepared = std::make_unique<Prepared>();
        prepared->report = menutrave::report::decodeReport(std::string_view(report, size));
        prepared->content = menutrave::report::pdfContent(prepared->report);
        return prepared.release();
    } catch (...) {
        // Caught here because an exception must not leave a C function; the text is kept in
        // message and passed to fail after the handler.
        message = menutrave::failureMessage(std::current_exception());
    }
    fail(context, message.data(), message.size());
    return nullptr;
}

__attribute__((visibility("default"))) int menutrave_pdf_write(const void* report, MenutraveSinkFn sink,
                                                               void* sinkContext, MenutraveTextFn fail,
                                                               void* failContext) {
    std::string message;
    try {
        const auto* prepared = static_cast<const Prepared*>(report);
        // The C sink's int becomes the bool the content expects, 0 meaning refused.
        const bool written = prepared->content([sink, sinkContext](const char* data, std::size_t size) {
            return sink(sinkContext, data, size) != 0;
        });
        return written ? 1 : 0;
    } catch (...) {
        message = menutrave::failureMessage(std::current_exception());
    }
    fail(failContext, message.data(), message.size());
    return -1;
}

__attribute__((visibility("default"))) void menutrave_pdf_release(void* report) {
    // The object was allocated in this module, so it is deleted here and not by the program. Null
    // is accepted and does nothing.
    delete static_cast<Prepared*>(report);
}

}  // extern "C"
