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

// A save dialog's filter: "Grafico momento DXF (*.dxf)".
inline std::string fileFilter(std::string_view kind, std::string_view suffix) {
    return std::string(kind).append(" (*.").append(suffix).append(")");
}

// Whether the last component of `path` (after its last '/') holds a dot: then
// the name is used as typed. The bytes compared are ASCII, so UTF-8 and
// UTF-16 forms of one name answer alike.
inline bool hasExtension(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return path.find('.', slash == std::string_view::npos ? 0 : slash + 1) != std::string_view::npos;
}

// `name` with "." and `suffix` appended unless it has an extension already
// (or there is no suffix to add).
inline std::string withDefaultExtension(std::string_view name, std::string_view suffix) {
    std::string chosen(name);
    if (!hasExtension(name) && !suffix.empty()) chosen.append(".").append(suffix);
    return chosen;
}

}  // namespace menutrave
