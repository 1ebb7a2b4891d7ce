// The three standard descriptors, made safe before anything is opened.
#pragma once

namespace menutrave {

// Opens the null device on each of standard input, output and error that the
// process was started without. Otherwise the first file opened would take
// that number, and output meant for the closed stream, or the saving of "this
// process's own output", would go into it. Call first thing in main.
void openMissingStandardStreams();

}  // namespace menutrave
