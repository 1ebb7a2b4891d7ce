// What the program is and under which licence: the report names them and
// "Informazioni" shows them. No author or producer: the package names no real
// person or address, and a placeholder would be printed as if it were one.
#pragma once

#include <string>

namespace menutrave::code {

inline constexpr const char* name = "menutrave";
inline constexpr const char* purpose =
    "Momento flettente di una campata di trave sotto carico uniforme: valori, zeri, diagramma e "
    "disegno DXF.";
inline constexpr const char* licence = "MIT (Expat)";
inline constexpr const char* licenceTerms =
    "uso, copia, modifica e distribuzione liberi, senza alcuna garanzia";

// The line under a usage error of either program: the error stays in sight,
// the whole usage is one option away.
inline std::string usageHint(const std::string& program) { return "Per l'uso: " + program + " --help"; }

}  // namespace menutrave::code
