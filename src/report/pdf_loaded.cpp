/*
 * Turns a report into PDF content through a module loaded at first use. The report is encoded to
 * bytes and handed to the module at once, so that a module that cannot load or a report it refuses
 * throws before any saving starts. The returned content asks the module to write, and the module's
 * bytes and messages come back through C callbacks whose context pointers lead to a sink or a
 * string here.
 */
#include "report/pdf_loaded.h"

#include <memory>
#include <string>

#include "calc/error.h"
#include "io/module.h"
#include "report/encoding.h"
#include "report/pdf_module_abi.h"

namespace menutrave::report {

namespace {

constexpr const char* moduleFile = "menutrave-relazione.so";

struct Functions {
    std::shared_ptr<Module> module;
    MenutravePdfPrepareFn prepare = nullptr;
    MenutravePdfWriteFn write = nullptr;
    MenutravePdfReleaseFn release = nullptr;
};

Functions loadFunctions() {
    Functions f;
    // Each symbol is tested for null before abi() is called, and the number is compared before
    // prepare, write or release can be used.
    f.module = Module::load(moduleFile);
    const auto abi = reinterpret_cast<MenutravePdfAbiFn>(f.module->symbol("menutrave_pdf_abi"));
    f.prepare = reinterpret_cast<MenutravePdfPrepareFn>(f.module->symbol("menutrave_pdf_prepare"));
    f.write = reinterpret_cast<MenutravePdfWriteFn>(f.module->symbol("menutrave_pdf_write"));
    f.release = reinterpret_cast<MenutravePdfReleaseFn>(f.module->symbol("menutrave_pdf_release"));
    if (abi == nullptr || f.prepare == nullptr || f.write == nullptr || f.release == nullptr)
        throw Error(messages::moduleMissing(f.module->path(), messages::moduleNotOfThisProgram));
    if (abi() != menutravePdfAbi)
        throw Error(messages::moduleMissing(f.module->path(), messages::moduleOfAnotherVersion));
    return f;
}

void keepMessage(void* context, const char* text, std::size_t size) {
    // Copied, because the module's text is a local string that ends with the call.
    static_cast<std::string*>(context)->assign(text, size);
}

int toSink(void* context, const char* data, std::size_t size) {
    return (*static_cast<const ByteSink*>(context))(data, size) ? 1 : 0;
}

const Functions& loadedFunctions() {
    // Initialised once; if loadFunctions() throws, the next call tries again.
    static const Functions functions = loadFunctions();
    return functions;
}

}  // namespace

FileContent loadedPdfContent(const Report& report) {
    const Functions& f = loadedFunctions();
    const std::string bytes = encodeReport(report);
    std::string message;
    void* prepared = f.prepare(bytes.data(), bytes.size(), &keepMessage, &message);
    if (prepared == nullptr) throw Error(message);
    // The module's own release runs when the last holder goes.
    const std::shared_ptr<void> held(prepared, f.release);
    return [held, f](const ByteSink& sink) {
        std::string failure;
        const int written =
            f.write(held.get(), &toSink, const_cast<ByteSink*>(&sink), &keepMessage, &failure);
        if (written < 0) throw Error(failure);
        return written == 1;
    };
}

FileContent loadedPdfContent(const ReportRequest& request) {
    loadedFunctions();  // a missing module is said first
    return loadedPdfContent(buildReport(request));
}

}  // namespace menutrave::report
