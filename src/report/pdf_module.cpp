// The report's PDF module: the model built from the request and drawn with
// cairo, behind the plain C functions of pdf_module_abi.h.
#include <cstring>
#include <exception>
#include <string>

#include "calc/error.h"
#include "calc/failure.h"
#include "report/pdf.h"
#include "report/pdf_module_abi.h"
#include "report/report.h"

namespace {

using menutrave::report::Report;
using menutrave::report::ReportRequest;

struct Prepared {
    Report report;
    menutrave::FileContent content;
};

bool fill(ReportRequest& request, const MenutravePdfField& field) {
    const std::string text(field.text, field.size);
    for (const menutrave::form::Field& f : menutrave::form::fields) {
        if (std::strcmp(field.name, f.symbol) == 0) {
            request.texts.*f.text = text;
            return true;
        }
    }
    if (std::strcmp(field.name, "date") == 0) request.date = text;
    else if (std::strcmp(field.name, "separator") == 0 && text.size() == 1) request.separator = text[0];
    else return false;
    return true;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) unsigned menutrave_pdf_abi(void) { return menutravePdfAbi; }

__attribute__((visibility("default"))) void* menutrave_pdf_prepare(const MenutravePdfField* fields,
                                                                   std::size_t count, MenutraveTextFn fail,
                                                                   void* context) {
    std::string message;
    try {
        ReportRequest request;
        for (std::size_t k = 0; k < count; ++k)
            if (!fill(request, fields[k]))
                throw menutrave::Error(menutrave::messages::unknownReportField(fields[k].name));
        auto* prepared = new Prepared{menutrave::report::buildReport(request), {}};
        prepared->content = menutrave::report::pdfContent(prepared->report);
        return prepared;
    } catch (...) {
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
    delete static_cast<Prepared*>(report);
}

}  // extern "C"
