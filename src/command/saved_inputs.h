// Saved inputs: the six typed texts of one beam in a small readable file
// (".trave"), so that an engineer keeps one file per beam.
//
//   # menutrave: dati della trave
//   L = 4,6
//   Q = 70,75
//   ...
//
// UTF-8 without a byte-order mark, lines ended by LF. Each field is written
// "name = text": the name, one blank, "=", one blank, the text exactly as
// typed (blanks inside and around it included). Reading takes the name as
// what precedes the first "=", blanks around it ignored, and the text as all
// that follows the "=" less one blank if there is one; so a text keeps any
// further blanks at either end. Reading is strict: every one of the six
// names exactly once, nothing else but comment lines ("#" first) and empty
// lines; a CR before the LF and a byte-order mark at the start are accepted.
//
// The project data follow the six fields as comment lines, one per text that
// is not empty, "#@ key = text" with the same rules:
//
//   #@ opera = Scuola media, via Roma 3
//
// so that a reader that knows only the six names skips them. A "#@" line
// with a key this version does not know is skipped too. The table of load
// combinations, where there is one, comes last in the same way
// (combinationSection).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "command/combinations.h"
#include "command/form.h"
#include "command/project_data.h"
#include "io/save.h"

namespace menutrave {

// The file's text. Throws Error when a text cannot be kept in one line or is
// not UTF-8. A text not given is written empty.
std::string savedInputsText(const TypedTexts& texts, const ProjectData& project = {},
                            const CombinationTable& combinations = {});

// For saveFile/saveFiles. Checks the texts when called, before any file is
// touched (it throws as savedInputsText).
FileToSave savedInputsFile(const std::string& path, const TypedTexts& texts, const ProjectData& project = {},
                           const CombinationTable& combinations = {});

// The largest saved inputs file read: the window, the batch command and the
// page refuse a larger one before reading it.
inline constexpr std::size_t savedInputsMaximumSize = 1 << 20;

struct SavedData {
    TypedTexts texts;
    ProjectData project;            // empty texts where the file has none
    CombinationTable combinations;  // empty where the file has none
};
// The combinations' numbers are read in `separator`, as the fields are.
SavedData parseSavedData(std::string_view content, char separator);
SavedData readSavedData(const std::string& path, char separator);

// All six texts. Throws Error with an Italian message naming the line at
// fault.
TypedTexts parseSavedInputs(std::string_view content);

// Reads and parses a file; the message of a failure starts with its path.
TypedTexts readSavedInputs(const std::string& path);

}  // namespace menutrave
