// The three standard descriptors, made safe before anything is opened.
#pragma once

namespace menutrave {

// Opens the null device on each of standard input, output and error that the
// process was started without. Otherwise the first file opened would take
// that number, and output meant for the closed stream, or the saving of "this
// process's own output", would go into it. Call first thing in main.
void openMissingStandardStreams();

// Standard output and error carry the bytes as written, lines ended in LF and
// texts in UTF-8, as on every other platform: the same bytes whoever reads
// them. On Windows a console shows UTF-8 while the program runs and gets its
// own code page back at the end, as the console is shared with the shell.
void writeStandardStreamsAsBytes();

// Whether standard error is a terminal, where a person watches a long run.
bool standardErrorIsTerminal();

}  // namespace menutrave
