// Who made the program and under which licence: the report names them and
// "Informazioni" shows them.
#pragma once

#include <string>

namespace menutrave::code {

inline constexpr const char* name = "menutrave";
inline constexpr const char* purpose =
    "Momento flettente di una campata di trave sotto carico uniforme: valori, zeri, diagramma e "
    "disegno DXF.";
inline constexpr const char* author = "gli autori di menutrave";
inline constexpr const char* licence = "MIT (Expat)";
inline constexpr const char* licenceTerms =
    "uso, copia, modifica e distribuzione liberi, senza alcuna garanzia";
inline constexpr const char* producer = "menutrave maintainers <menutrave@example.org>";

// The line under a usage error of either program: the error stays in sight,
// the whole usage is one option away.
inline std::string usageHint(const std::string& program) { return "Per l'uso: " + program + " --help"; }

}  // namespace menutrave::code
