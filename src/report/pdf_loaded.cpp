#include "report/pdf_loaded.h"

#include <memory>
#include <string>
#include <vector>

#include "calc/error.h"
#include "io/module.h"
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
    static_cast<std::string*>(context)->assign(text, size);
}

int toSink(void* context, const char* data, std::size_t size) {
    return (*static_cast<const ByteSink*>(context))(data, size) ? 1 : 0;
}

}  // namespace

FileContent loadedPdfContent(const ReportRequest& request) {
    static const Functions functions = loadFunctions();
    const Functions& f = functions;

    const std::string separator(1, request.separator);
    std::vector<MenutravePdfField> fields;
    auto add = [&fields](const char* name, const std::string& text) {
        fields.push_back({name, text.data(), text.size()});
    };
    for (const form::Field& f : form::fields)
        if (const auto& text = request.texts.*f.text) add(f.symbol, *text);
    add("separator", separator);
    add("date", request.date);

    std::string message;
    void* prepared = f.prepare(fields.data(), fields.size(), &keepMessage, &message);
    if (prepared == nullptr) throw Error(message);
    const std::shared_ptr<void> report(prepared, f.release);
    return [report, f](const ByteSink& sink) {
        std::string failure;
        const int written =
            f.write(report.get(), &toSink, const_cast<ByteSink*>(&sink), &keepMessage, &failure);
        if (written < 0) throw Error(failure);
        return written == 1;
    };
}

}  // namespace menutrave::report
