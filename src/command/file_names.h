// The save dialogs' rule for a name typed without an extension, shared by the
// window's dialog and the page's.
#pragma once

#include <string>
#include <string_view>

namespace menutrave {

// What "esporta in DXF" adds to a name without an extension.
inline constexpr const char* drawingSuffix = "dxf";
// The name its dialog offers first, and the kind of file its filter names.
inline constexpr const char* drawingOfferedName = "grafico momento";
inline constexpr const char* drawingKind = "Grafico momento DXF";

// The other files the window and the page save: the name offered first, the
// kind its filter names and the extension.
struct FileKind {
    const char* offeredName;
    const char* kind;
    const char* suffix;
};
inline constexpr FileKind annotatedFileKind{"grafico quotato", "Grafico quotato DXF", "dxf"};
inline constexpr FileKind tableFileKind{"tabella dei valori", "Tabella dei valori CSV", "csv"};
inline constexpr FileKind inputsFileKind{"trave", "Dati della trave", "trave"};
inline constexpr FileKind reportFileKind{"relazione di calcolo", "Relazione di calcolo PDF", "pdf"};
// Opened, never saved: the load cases the combinations are written from.
inline constexpr FileKind casesFileKind{"casi di carico", "Casi di carico CSV", "csv"};

// A save dialog's filter: "Grafico momento DXF (*.dxf)".
inline std::string fileFilter(std::string_view kind, std::string_view suffix) {
    return std::string(kind).append(" (*.").append(suffix).append(")");
}

// Whether `path` ends with "." and `suffix`, letters in either case: then the
// name is used as typed. Any other dot is part of the name ("trave 4.6"), so
// every dialog writes the kind of file it offers. The bytes compared are
// ASCII, so UTF-8 and UTF-16 forms of one name answer alike.
inline bool hasExtension(std::string_view path, std::string_view suffix) {
    if (path.size() < suffix.size() + 1) return false;
    const std::string_view tail = path.substr(path.size() - suffix.size());
    if (path[path.size() - suffix.size() - 1] != '.') return false;
    for (std::size_t k = 0; k < suffix.size(); ++k) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(tail[k]) != lower(suffix[k])) return false;
    }
    return true;
}

// `name` with "." and `suffix` appended unless it ends with them already (or
// there is no suffix to add); a name typed with a final dot takes the suffix
// alone.
inline std::string withDefaultExtension(std::string_view name, std::string_view suffix) {
    std::string chosen(name);
    if (suffix.empty() || hasExtension(name, suffix)) return chosen;
    if (chosen.empty() || chosen.back() != '.') chosen.append(".");
    return chosen.append(suffix);
}

}  // namespace menutrave
