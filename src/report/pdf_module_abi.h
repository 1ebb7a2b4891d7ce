// Between the programs and the report's PDF module (menutrave-relazione.so),
// which alone links cairo: plain C, so that neither side's C++ runtime,
// exceptions or allocations cross it. The program builds the report and
// passes it as bytes (report/encoding.h); the module only draws it.
#pragma once

#include <cstddef>

extern "C" {

// Raised when the meaning of anything below changes; a module of another
// version is refused.
inline constexpr unsigned menutravePdfAbi = 3;

typedef void (*MenutraveTextFn)(void* context, const char* text, std::size_t size);
typedef int (*MenutraveSinkFn)(void* context, const char* data, std::size_t size);

// unsigned menutrave_pdf_abi(void);
typedef unsigned (*MenutravePdfAbiFn)(void);
// Reads a report as encodeReport() writes it; the bytes need not outlive the
// call. On failure returns null after passing the message, as the error
// display would show it before its full stop, to fail.
typedef void* (*MenutravePdfPrepareFn)(const char* report, std::size_t size, MenutraveTextFn fail,
                                       void* context);
// Writes the PDF's bytes into sink: 1 when every byte was taken, 0 when the
// sink refused one, -1 after passing a failure's message to fail. May be
// called more than once for one report.
typedef int (*MenutravePdfWriteFn)(const void* report, MenutraveSinkFn sink, void* sinkContext,
                                   MenutraveTextFn fail, void* failContext);
typedef void (*MenutravePdfReleaseFn)(void* report);
}
