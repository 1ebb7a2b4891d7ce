// The web page's window written from the core's tables of the form, so that
// the page lists no field, label or text of its own: the artwork program
// fills the page's template with it when it puts the page together.
#pragma once

#include <string>
#include <string_view>

#include "command/menu.h"

namespace menutrave::page {

// `text` as HTML text or a double-quoted attribute's value.
std::string escapeHtml(std::string_view text);

// The window's client area: its element and, one a line, its components in
// creation order (so the fields, then the two buttons, are in tab order).
std::string formHtml();

// The buttons of the window's other outputs (checks, copy, annotated drawing
// with its scale, table, report, saved inputs, project data), named and
// captioned as the menu's entries, the file input that opens saved inputs,
// and the button of the combinations' dialog.
std::string outputsHtml();

// The checks' dialog, its verdict and table left for the page to fill.
std::string checksDialogHtml();

// The page beside index.html that "Guida" opens: the guide the window shows.
inline constexpr const char* guidePage = "guida.html";

// "Informazioni" and "Guida": a dialog with the program, its version, authors
// and licence, and a link to guidePage; each behind a hidden control that the
// menu's entry clicks.
std::string aboutAndGuideHtml();

// The combinations' dialog: the rows' table (a template row for the page to
// copy), the paste box, the span's ends, its commands, and the places the
// page fills with the envelope's verdict, summary and diagram.
std::string envelopeDialogHtml();
inline constexpr const char* envelopeDialogId = "combinazioni";
// The button under the window that opens it.
inline constexpr const char* envelopeButtonId = "azioneCombinazioni";

// The page's own button that fills Ts and Td from the equilibrium.
inline constexpr const char* equilibriumButtonId = "equilibrio";

// The id of the page's control whose click runs the menu's entry for
// `command`; null where the page has no such output yet (the entry is shown
// disabled). The one place that decides what the page offers.
const char* pageControlOf(menu::Command command);

// An entry with no sense in a browser, not shown at all.
bool leftOutOfPage(menu::Command command);

// The window's menu bar as the page's: the menus, their entries in order with
// separators and shortcuts, each entry naming the control it clicks; with a
// button that shows the menu where the page has no room for a bar.
std::string menuHtml();

// "Ts e Td dall'equilibrio" with its formula as a tooltip.
std::string equilibriumButtonHtml();

// The touch layout's places, one CSS rule a line: every component of the
// form in a row of one column, active under html.tocco.
std::string touchLayoutCss();

// The touch layout's tables as one card a row: a rule a line naming each
// cell by its column (its ::before), from the core's columns.
std::string tableCardsCss();

// The project data's dialog: a text field per datum, named by its key.
std::string projectDialogHtml();

// `pageTemplate` with each marker @name@ replaced by what it stands for:
//   @titolo@          the window's title
//   @modulo@          formHtml()
//   @nome-disegno@    the name the drawing's save dialog offers first
//   @filtro-disegno@  that dialog's filter
//   @tipo-disegno@    the kind of file it names
//   @estensione-disegno@  the extension it adds
//   @titolo-errore@   the error display's caption
//   @uscite@          outputsHtml()
//   @dialogo-controlli@  checksDialogHtml()
//   @informazioni-guida@  aboutAndGuideHtml()
//   @dialogo-progetto@   projectDialogHtml()
//   @dialogo-combinazioni@  envelopeDialogHtml()
//   @risultati-precedenti@  what marked result labels say of themselves
//   @valori-iniziali@ the caption of the button that puts back the initial texts
//   @equilibrio@      equilibriumButtonHtml()
//   @menu@            menuHtml()
//   @stile-tocco@     touchLayoutCss()
//   @stile-schede@    tableCardsCss()
//   @salva-con-nome@, @nome-file@, @salva-come@, @salva@, @annulla@, @ok@
//                     the words of the page's own dialogs
// A template may hold no other "@": throws std::invalid_argument naming what
// it found.
std::string pageFromTemplate(std::string_view pageTemplate);

}  // namespace menutrave::page
