// The words of the dialogs a front end draws itself (the page has no system
// dialogs to lend them), and of its menu where it folds into one button.
#pragma once

namespace menutrave::dialogWords {

inline constexpr const char* saveTitle = "Salva con nome";
inline constexpr const char* fileName = "Nome file:";
inline constexpr const char* saveAs = "Salva come:";
inline constexpr const char* save = "Salva";
inline constexpr const char* cancel = "Annulla";
inline constexpr const char* ok = "OK";
inline constexpr const char* close = "Chiudi";
inline constexpr const char* menu = "Menu";

}  // namespace menutrave::dialogWords
