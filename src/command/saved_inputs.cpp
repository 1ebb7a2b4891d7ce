#include "command/saved_inputs.h"

#include <cstdint>
#include <iterator>
#include <memory>

#include "calc/currency.h"
#include "calc/error.h"
#include "calc/utf8.h"
#include "io/read.h"

namespace menutrave {

namespace {

constexpr const char* header = "# menutrave: dati della trave";
// Six short lines: anything much larger is not one of these files.
constexpr std::size_t maximumSize = 64 * 1024;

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
    std::string names;
    for (std::size_t k = 0; k < std::size(slots); ++k) {
        if (left != nullptr && left[k]) continue;
        if (!names.empty()) names += ", ";
        names += slots[k].symbol;
    }
    return names;
}

[[noreturn]] void lineError(std::size_t number, const std::string& problem) {
    throw Error(messages::savedInputsLine(number, problem));
}

}  // namespace

std::string savedInputsText(const TypedTexts& texts) {
    std::string out = std::string(header) + "\n";
    for (const form::Field& slot : slots) {
        const std::string text = (texts.*(slot.text)).value_or(std::string());
        if (text.find_first_of(std::string_view("\n\r\0", 3)) != std::string::npos)
            throw Error(messages::fieldHasLineBreak(slot.symbol));
        if (!validUtf8(text)) throw Error(messages::fieldNotUtf8(slot.symbol));
        out += slot.symbol;
        out += " = ";
        out += text;
        out += '\n';
    }
    return out;
}

FileToSave savedInputsFile(const std::string& path, const TypedTexts& texts) {
    auto text = std::make_shared<const std::string>(savedInputsText(texts));
    return {path, [text](const ByteSink& sink) { return sink(text->data(), text->size()); }};
}

TypedTexts parseSavedInputs(std::string_view content) {
    if (content.substr(0, 3) == "\xEF\xBB\xBF") content.remove_prefix(3);
    if (!validUtf8(content)) throw Error(messages::fileNotUtf8);
    TypedTexts texts;
    bool seen[std::size(slots)] = {};
    std::size_t number = 0;
    while (!content.empty()) {
        ++number;
        const std::size_t end = content.find('\n');
        std::string_view line = content.substr(0, end);
        content.remove_prefix(end == std::string_view::npos ? content.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        if (line.find('\r') != std::string_view::npos) lineError(number, messages::loneCarriageReturn);
        if (line.find('\0') != std::string_view::npos) lineError(number, messages::nulCharacter);
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) lineError(number, messages::missingEquals);
        const std::string_view name = trimBlanks(line.substr(0, equals));
        std::string_view text = line.substr(equals + 1);
        if (!text.empty() && text.front() == ' ') text.remove_prefix(1);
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
    return texts;
}

TypedTexts readSavedInputs(const std::string& path) {
    const std::string content = readSmallFile(path, maximumSize, messages::tooLargeForBeamData);
    try {
        return parseSavedInputs(content);
    } catch (const Error& e) {
        throw Error(messages::fileProblem(path, e.message()));
    }
}

}  // namespace menutrave
