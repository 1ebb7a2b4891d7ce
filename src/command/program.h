// Who made the program and under which licence: the report names them and
// "Informazioni" shows them.
#pragma once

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

}  // namespace menutrave::code
