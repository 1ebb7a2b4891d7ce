/*
 * Writes a beam's typed texts, its project data and a combination table as one text, and reads
 * that text back. Beam fields are plain "name = text" lines; project fields follow on lines
 * starting with "#@"; the combination section comes last, through combinationSection and
 * parseCombinationSection. Writing and reading walk the same field tables, so a name added there
 * is known to both. Field texts are carried as typed, with no check that they are numbers.
 */
#include "command/saved_inputs.h"

#include <cstdint>
#include <iterator>
#include <memory>

#include "calc/currency.h"
#include "calc/error.h"
#include "calc/utf8.h"
#include "command/text_lines.h"
#include "io/read.h"

namespace menutrave {

namespace {

// Starts with '#', so the parser skips it like a comment; a file without it is read just the same.
constexpr const char* header = "# menutrave: dati della trave";
// A comment to a reader that knows only the six fields.
constexpr std::string_view projectMark = "#@";
// Six short lines: anything much larger is not one of these files.
// Room for a table of combinations beside the six fields.
constexpr std::size_t maximumSize = savedInputsMaximumSize;

// Each field under its symbol, in the form's order.
constexpr const auto& slots = form::fields;

std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// The slots' names in order, separated by commas, leaving out those marked in
// `left` (one flag per slot) when given.
std::string fieldNames(const bool* left = nullptr) {
    // Doubles as the completeness test: given the flags of the fields seen, an empty result means
    // that none is missing.
    std::string names;
    for (std::size_t k = 0; k < std::size(slots); ++k) {
        if (left != nullptr && left[k]) continue;
        if (!names.empty()) names += ", ";
        names += slots[k].symbol;
    }
    return names;
}

// Callers rely on this not returning: after an unknown name, k is past the end of the table and
// must not be used as an index.
[[noreturn]] void lineError(std::size_t number, const std::string& problem) {
    throw Error(messages::savedInputsLine(number, problem));
}

// One "name = text" line; a line break in the text would start a line of
// its own, so it is refused.
void appendLine(std::string& out, std::string_view prefix, const char* name, const std::string& text) {
    // The explicit length 3 is needed for the NUL to be part of the set; without it the view would
    // end before that character.
    if (text.find_first_of(std::string_view("\n\r\0", 3)) != std::string::npos)
        throw Error(messages::fieldHasLineBreak(name));
    if (!validUtf8(text)) throw Error(messages::fieldNotUtf8(name));
    out += prefix;
    out += name;
    out += " = ";
    out += text;
    out += '\n';
}

// Removes one space at most, the one appendLine writes after '=', so a text that itself begins
// with spaces comes back unchanged.
std::string_view textAfterEquals(std::string_view line, std::size_t equals) {
    std::string_view text = line.substr(equals + 1);
    if (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    return text;
}

}  // namespace

std::string savedInputsText(const TypedTexts& texts, const ProjectData& project,
                            const CombinationTable& combinations) {
    std::string out = std::string(header) + "\n";
    // A text that is not set is written as an empty one, because the parser demands a line for
    // every slot. Project fields are optional, so empty ones are left out below.
    for (const form::Field& slot : slots)
        appendLine(out, {}, slot.symbol, (texts.*(slot.text)).value_or(std::string()));
    for (const project::Field& field : project::fields) {
        const std::string& text = project.*(field.text);
        if (!text.empty()) appendLine(out, std::string(projectMark) + " ", field.key, text);
    }
    return out + combinationSection(combinations);
}

FileToSave savedInputsFile(const std::string& path, const TypedTexts& texts, const ProjectData& project,
                           const CombinationTable& combinations) {
    // The text is built here, so a refused field throws before any writing starts. The callback
    // shares ownership and can run after this function has returned.
    auto text = std::make_shared<const std::string>(savedInputsText(texts, project, combinations));
    return {path, [text](const ByteSink& sink) { return sink(text->data(), text->size()); }};
}

namespace {

SavedData parseFieldsAndProject(std::string_view content) {
    content = withoutByteOrderMark(content);
    if (!validUtf8(content)) throw Error(messages::fileNotUtf8);
    SavedData data;
    TypedTexts& texts = data.texts;
    bool seen[std::size(slots)] = {};
    bool projectSeen[std::size(project::fields)] = {};
    TextLines lines(content);
    std::string_view line;
    while (lines.next(line)) {
        const std::size_t number = lines.number();
        if (line.substr(0, projectMark.size()) == projectMark) {
            line.remove_prefix(projectMark.size());
            const std::size_t equals = line.find('=');
            // A marked line without '=' or with an unknown key is passed over, whereas a plain
            // line with either problem is an error. The checks on characters and repeats come
            // after, so they apply only to known keys.
            if (equals == std::string_view::npos) continue;
            const std::string_view key = trimBlanks(line.substr(0, equals));
            std::size_t k = 0;
            while (k < std::size(project::fields) && key != project::fields[k].key) ++k;
            if (k == std::size(project::fields)) continue;
            if (line.find('\r') != std::string_view::npos) lineError(number, messages::loneCarriageReturn);
            if (line.find('\0') != std::string_view::npos) lineError(number, messages::nulCharacter);
            if (projectSeen[k]) lineError(number, messages::fieldGivenTwice(project::fields[k].key));
            projectSeen[k] = true;
            data.project.*(project::fields[k].text) = std::string(textAfterEquals(line, equals));
            continue;
        }
        if (line.empty() || line.front() == '#') continue;
        if (line.find('\r') != std::string_view::npos) lineError(number, messages::loneCarriageReturn);
        if (line.find('\0') != std::string_view::npos) lineError(number, messages::nulCharacter);
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) lineError(number, messages::missingEquals);
        const std::string_view name = trimBlanks(line.substr(0, equals));
        const std::string_view text = textAfterEquals(line, equals);
        std::size_t k = 0;
        while (k < std::size(slots) && name != slots[k].symbol) ++k;
        if (k == std::size(slots))
            lineError(number, messages::unknownFieldName(std::string(name), fieldNames()));
        if (seen[k]) lineError(number, messages::fieldGivenTwice(slots[k].symbol));
        seen[k] = true;
        texts.*(slots[k].text) = std::string(text);
    }
    const std::string missing = fieldNames(seen);
    if (!missing.empty()) throw Error(messages::missingFields(missing));
    return data;
}

}  // namespace

// The content is read twice, first for the fields and then for the section, so a fault in the
// fields is reported before one in the combinations.
SavedData parseSavedData(std::string_view content, char separator) {
    SavedData data = parseFieldsAndProject(content);
    data.combinations = parseCombinationSection(content, separator);
    return data;
}

// Leaves the combination section unparsed, so a fault there does not stop it, but a known project
// field given twice still does.
TypedTexts parseSavedInputs(std::string_view content) { return parseFieldsAndProject(content).texts; }

TypedTexts readSavedInputs(const std::string& path) {
    // Reading stays outside the try, so the file's name is added here only to parsing errors.
    const std::string content = readSmallFile(path, maximumSize, messages::tooLargeForBeamData);
    try {
        return parseSavedInputs(content);
    } catch (const Error& e) {
        throw Error(messages::fileProblem(path, e.message()));
    }
}

SavedData readSavedData(const std::string& path, char separator) {
    const std::string content = readSmallFile(path, maximumSize, messages::tooLargeForBeamData);
    try {
        return parseSavedData(content, separator);
    } catch (const Error& e) {
        throw Error(messages::fileProblem(path, e.message()));
    }
}

}  // namespace menutrave
