/*
 * Writes the HTML and CSS of the web page from the same tables that describe the window's form,
 * menu and dialogs, so that a change to a table reaches the page too. pageFromTemplate is where it
 * comes together: it walks a template and puts the output of one builder in place of each marker.
 * The builders keep no state and can be called in any order. Texts for the reader go through
 * escapeHtml on their way into the markup, while several ids and the CSS selectors take their
 * names as they stand.
 */
#include "ui/page_form.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "calc/display.h"
#include "calc/error.h"
#include "command/checks.h"
#include "command/combinations.h"
#include "command/dialog_words.h"
#include "command/envelope.h"
#include "command/envelope_dialog.h"
#include "command/equilibrium.h"
#include "command/file_names.h"
#include "command/form.h"
#include "command/menu.h"
#include "command/project_data.h"
#include "diagram/annotated_dxf.h"

namespace menutrave::page {

namespace {

// The page's own words for the beam scheme, which the window only shows.
constexpr const char* beamSchemeDescription =
    "schema della trave: carico Q, luce L, momenti Ms e Md, tagli Ts e Td";

std::string px(std::int32_t value) { return std::to_string(value) + "px"; }

// The declarations end without a semicolon, so whoever adds more must start with one, as the
// overload for a box does. Left 16 and top 40 give left:16px;top:40px.
std::string place(std::int32_t left, std::int32_t top) { return "left:" + px(left) + ";top:" + px(top); }

std::string place(const form::Box& box) {
    return place(box.left, box.top) + ";width:" + px(box.width) + ";height:" + px(box.height);
}

// Captions and units, of fields and results alike, share the default class; only results and the
// credit line have their own.
const char* labelClass(form::Role role) {
    switch (role) {
        case form::Role::result:
            return "risultato";
        case form::Role::credit:
            return "credito";
        default:
            return "etichetta";
    }
}

std::string button(const form::Control& control) {
    return "<button id=\"" + escapeHtml(control.name) + "\" type=\"button\" style=\"" + place(control.box) +
           "\">" + escapeHtml(control.text) + "</button>";
}

// An entry of the window's menu as a button of the page; one that saves a
// file carries its kind for the page's save dialog.
// A button's data for the file it saves or opens.
std::string fileData(const FileKind& file) {
    // The text starts with a space, so that it can follow another attribute directly. It must land
    // inside the opening tag, before its closing bracket.
    return " data-nome=\"" + escapeHtml(file.offeredName) + "\" data-tipo=\"" + escapeHtml(file.kind) +
           "\" data-estensione=\"" + escapeHtml(file.suffix) + "\" data-filtro=\"" +
           escapeHtml(fileFilter(file.kind, file.suffix)) + "\"";
}

// Without an `id` the button takes the entry's objectName, the name pageControlOf gives for many
// commands. A second button for the same command needs an `id` of its own, since ids must be
// unique in a page; envelopeDialogHtml passes one for that reason.
std::string entryButton(menu::Command command, const FileKind* file = nullptr, const char* id = nullptr) {
    const menu::Entry& entry = menu::entryOf(command);
    std::string html = "<button id=\"" + escapeHtml(id ? id : entry.objectName) + "\" type=\"button\"";
    if (file) html += fileData(*file);
    return html + ">" + escapeHtml(menu::plainCaption(entry.caption)) + "</button>";
}

std::string scaleSelect(const char* id) {
    std::string html = "<select id=\"" + escapeHtml(id) + "\" aria-label=\"" +
                       escapeHtml(scaleDialog::prompt) + "\" title=\"" + escapeHtml(scaleDialog::prompt) +
                       "\">";
    // The default scale is preselected only if it is among the offered ones; otherwise the browser
    // shows the first option.
    for (const int scale : offeredDrawingScales) {
        html += "<option value=\"" + std::to_string(scale) + "\"" +
                (scale == defaultDrawingScale ? " selected" : "") + ">" +
                escapeHtml(drawingScaleText(scale)) + "</option>";
    }
    return html + "</select>";
}

// The shortcut as aria-keyshortcuts spells it ("Control+Shift+E").
std::string ariaKeys(std::string_view shortcut) {
    std::string keys;
    // Takes one key per turn, up to the next plus or the end. For "Ctrl+E" the first turn reads
    // "Ctrl" and moves to 5, the second reads "E" and moves to 7, past the size of 6, which ends
    // the loop.
    for (std::size_t at = 0; at <= shortcut.size();) {
        std::size_t plus = shortcut.find('+', at);
        // The end of the text stands in for a missing plus. With npos left in place, plus + 1
        // would wrap to 0 and the loop would start over for ever.
        if (plus == std::string_view::npos) plus = shortcut.size();
        const std::string_view key = shortcut.substr(at, plus - at);
        if (!keys.empty()) keys += '+';
        keys += key == "Ctrl" ? std::string_view("Control") : key;
        at = plus + 1;
    }
    return keys;
}

// A menu's mnemonic: the letter after its '&', lower case.
std::string mnemonic(std::string_view caption) {
    const std::size_t at = caption.find('&');
    // A caption with no '&', or with nothing after it, has no mnemonic, and menuHtml then writes
    // an empty attribute.
    if (at == std::string_view::npos || at + 1 >= caption.size()) return {};
    const char c = caption[at + 1];
    return std::string(1, c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c);
}

std::string menuItem(const menu::Entry& entry) {
    // The item does no work itself: data-comando names the page's control for the same command. An
    // entry without one stays in the list, marked as disabled for assistive tools. The "voce-"
    // prefix keeps the item's id apart from that control, which often bears the bare objectName.
    const char* control = pageControlOf(entry.command);
    std::string html = "<li role=\"none\"><button id=\"voce-" + escapeHtml(entry.objectName) +
                       "\" type=\"button\" role=\"menuitem\" tabindex=\"-1\"";
    if (control) html += " data-comando=\"" + escapeHtml(control) + "\"";
    else html += " aria-disabled=\"true\"";
    const std::string_view shortcut = entry.shortcut;
    if (!shortcut.empty()) {
        html += " data-tasti=\"" + escapeHtml(shortcut) + "\" aria-keyshortcuts=\"" +
                escapeHtml(ariaKeys(shortcut)) + "\"";
    }
    html += "><span>" + escapeHtml(menu::plainCaption(entry.caption)) + "</span>";
    if (!shortcut.empty()) html += "<kbd>" + escapeHtml(shortcut) + "</kbd>";
    return html + "</button></li>";
}

// The first or last row of a menu, or one after another, is no separator:
// an entry left out may leave one so.
bool separatorShown(const menu::Entry* before, const menu::Entry* after) {
    return before && after && !menu::isSeparator(*before) && !menu::isSeparator(*after);
}

// The label of `role` that belongs to `of`, or null.
const form::Label* labelOf(form::Role role, std::string_view of) {
    // `label.of` may be null and is tested before the comparison, because a string_view must not
    // be made from a null pointer. The first match wins; callers skip the grid cell when there is
    // none.
    for (const form::Label& label : form::labels)
        if (label.role == role && label.of && of == label.of) return &label;
    return nullptr;
}

// The rule applies only while the html element has the class tocco, so the fixed positions of
// formHtml hold otherwise. Row 2 and column 3 give grid-area:2/3, a single cell.
std::string gridPlace(std::string_view id, int row, int column) {
    return "html.tocco #" + std::string(id) + "{grid-area:" + std::to_string(row) + "/" +
           std::to_string(column) + "}\n";
}

// Line -1 is the last one of the explicit grid, so the element spans the columns that the grid
// declares, however many they are.
std::string gridRow(std::string_view id, int row) {
    return "html.tocco #" + std::string(id) + "{grid-area:" + std::to_string(row) + "/1/auto/-1}\n";
}

}  // namespace

// Gives the id of the element that carries out a command on the page, or null when there is none.
// For the first group it is the entry's objectName, under which outputsHtml and aboutAndGuideHtml
// build elements; renaming one side alone would break the link. With no default case, a compiler
// that checks switches over enums can point out a command added to the menu but not placed here.
const char* pageControlOf(menu::Command command) {
    switch (command) {
        case menu::controlli:
        case menu::copiaRisultati:
        case menu::dxfQuotato:
        case menu::tabella:
        case menu::salvaDati:
        case menu::apriDati:
        case menu::relazione:
        case menu::datiProgetto:
        case menu::combinazioni:
        case menu::guida:
        case menu::informazioni:
            return menu::entryOf(command).objectName;
        case menu::calcola:
            return form::calculateButton.name;
        case menu::esportaDxf:
            return form::exportButton.name;
        case menu::equilibrio:
            return equilibriumButtonId;
        // A browser's tab closes by its own means.
        case menu::esci:
        case menu::commandCount:
            break;
    }
    return nullptr;
}

// menuHtml drops such an entry altogether. One that merely lacks a control in pageControlOf would
// still be shown, but disabled.
bool leftOutOfPage(menu::Command command) { return command == menu::esci; }

// Builds a bar of menus as nested lists: each title is a button followed by the list of its
// entries, and one more button in front opens the whole bar. The lists are written closed, with
// aria-expanded false on the buttons.
std::string menuHtml() {
    std::string html = "<nav id=\"" + escapeHtml(menu::barName) + "\" aria-label=\"" +
                       escapeHtml(dialogWords::menu) + "\">\n";
    html += "<button id=\"apriMenu\" type=\"button\" aria-expanded=\"false\" aria-controls=\"vociMenu\">" +
            escapeHtml(dialogWords::menu) + "</button>\n";
    html += "<ul id=\"vociMenu\" role=\"menubar\" aria-label=\"" + escapeHtml(dialogWords::menu) + "\">\n";
    for (std::size_t m = 0; m < std::size(menu::menus); ++m) {
        const menu::Menu& shown = menu::menus[m];
        // The first title alone can be reached with Tab; the others and the entries have tabindex
        // -1, which leaves moving among them to the page's script.
        html += "<li role=\"none\"><button id=\"" + escapeHtml(shown.objectName) +
                "\" type=\"button\" role=\"menuitem\" aria-haspopup=\"menu\" aria-expanded=\"false\" "
                "tabindex=\"" +
                (m == 0 ? "0" : "-1") + "\" data-mnemonico=\"" + escapeHtml(mnemonic(shown.title)) + "\">" +
                escapeHtml(menu::plainCaption(shown.title)) + "</button>\n";
        html += "<ul role=\"menu\" aria-labelledby=\"" + escapeHtml(shown.objectName) + "\">\n";
        // Entries left out of the page are dropped before the separators are judged, so that a
        // separator is weighed against the neighbours the user will see. Separators are kept at
        // this stage whatever their command.
        std::vector<const menu::Entry*> rows;
        for (const menu::Entry& e : menu::entries)
            if (e.menu == m && (menu::isSeparator(e) || !leftOutOfPage(e.command))) rows.push_back(&e);
        for (std::size_t k = 0; k < rows.size(); ++k) {
            if (!menu::isSeparator(*rows[k])) {
                html += menuItem(*rows[k]) + "\n";
            } else if (separatorShown(k > 0 ? rows[k - 1] : nullptr,
                                      k + 1 < rows.size() ? rows[k + 1] : nullptr)) {
                html += "<li role=\"separator\"></li>\n";
            }
        }
        html += "</ul></li>\n";
    }
    return html + "</ul>\n</nav>";
}

// The caption comes from the menu entry and the formula shows as a tooltip. The id is the one
// pageControlOf returns for the same command.
std::string equilibriumButtonHtml() {
    return "<button id=\"" + std::string(equilibriumButtonId) + "\" type=\"button\" title=\"" +
           escapeHtml(equilibriumFormula) + "\">" +
           escapeHtml(menu::plainCaption(menu::entryOf(menu::equilibrio).caption)) + "</button>";
}

// Places the elements that formHtml creates, by their ids, so both must read the same tables. An
// element added to the form needs a row here too, or the grid will place it by its own rules.
std::string touchLayoutCss() {
    // One column of rows: each field with its caption and unit, "calcola" and
    // the bar, the results in the window's reading order, the drawing with
    // its button, the beam scheme and the credit line.
    std::string css;
    // The next free row, shared by all the steps below, so their order is the order on the screen.
    // Were there three fields, they would take rows 1 to 3, the button 4, the bar 5, and the first
    // result 6.
    int row = 1;
    for (const form::Field& field : form::fields) {
        // A field without a caption or unit leaves that cell empty, and the input stays in column
        // 2 all the same.
        if (const form::Label* caption = labelOf(form::Role::fieldCaption, field.name))
            css += gridPlace(caption->name, row, 1);
        css += gridPlace(field.name, row, 2);
        if (const form::Label* unit = labelOf(form::Role::fieldUnit, field.name))
            css += gridPlace(unit->name, row, 3);
        ++row;
    }
    css += gridRow(form::calculateButton.name, row++);
    css += gridRow(form::progressBar.name, row++);
    std::vector<const form::Label*> shown;
    for (const form::Label& label : form::labels)
        if (label.role == form::Role::result) shown.push_back(&label);
    // Sorted by height in the window, then from left to right. Results at (top 40, left 10), (20,
    // 200) and (20, 100) come out as (20, 100), (20, 200), (40, 10). Equal places keep the table's
    // order.
    std::stable_sort(shown.begin(), shown.end(), [](const form::Label* a, const form::Label* b) {
        return a->top != b->top ? a->top < b->top : a->left < b->left;
    });
    for (const form::Label* result : shown) {
        if (const form::Label* caption = labelOf(form::Role::resultCaption, result->name))
            css += gridPlace(caption->name, row, 1);
        css += gridPlace(result->name, row, 2);
        if (const form::Label* unit = labelOf(form::Role::resultUnit, result->name))
            css += gridPlace(unit->name, row, 3);
        ++row;
    }
    css += gridRow(form::drawing.name, row++);
    css += gridRow(form::exportButton.name, row++);
    css += gridRow(form::beamScheme.name, row++);
    for (const form::Label& label : form::labels)
        if (label.role == form::Role::credit) css += gridRow(label.name, row++);
    return css;
}

namespace {

// A CSS string of plain text.
std::string cssString(std::string_view text) {
    // Quotes and backslashes get a backslash in front, or they would end the string or change the
    // next character. A line break is not handled, so the text must be a single line.
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

// Writes one rule per column that puts the column's heading in front of each of its cells, for a
// layout where the head of the table is of no use. The array's length is deduced, so a new column
// gets its rule without a change here. `cell` narrows the selector, and may be empty.
template <std::size_t n>
std::string cardLabels(std::string_view table, std::string_view cell, const char* const (&columns)[n]) {
    std::string css;
    for (std::size_t k = 0; k < n; ++k) {
        // nth-child counts from 1 while k counts from 0, so the first heading goes with child 1.
        css += "html.tocco #" + std::string(table) + " td" + std::string(cell) + ":nth-child(" +
               std::to_string(k + 1) + ")::before{content:" + cssString(columns[k]) + "}\n";
    }
    return css;
}

}  // namespace

// These are the arrays that also fill the table heads in checksDialogHtml and envelopeDialogHtml,
// so cards and heads agree. The cell with a row's remove button comes after the last column and so
// gets no label.
std::string tableCardsCss() {
    // A group's title spans the checks' row alone: it has no column.
    return cardLabels("tabellaControlli", ":not(.gruppo)", checksDialog::columns) +
           cardLabels("invRighe", "", rowColumns);
}

std::string outputsHtml() {
    std::string html = entryButton(menu::controlli) + "\n" + entryButton(menu::copiaRisultati) + "\n" +
                       entryButton(menu::dxfQuotato, &annotatedFileKind) + "\n";
    html += scaleSelect("scalaDisegno") + "\n";
    // Saving and opening the inputs share one file kind, so the page offers to open what it saves.
    html += entryButton(menu::tabella, &tableFileKind) + "\n" +
            entryButton(menu::relazione, &reportFileKind) + "\n" + entryButton(menu::datiProgetto) + "\n" +
            entryButton(menu::salvaDati, &inputsFileKind) + "\n" +
            entryButton(menu::apriDati, &inputsFileKind) + "\n";
    html += "<button id=\"" + std::string(envelopeButtonId) + "\" type=\"button\">" +
            escapeHtml(envelopeTexts::menuEntry) + "</button>\n";
    // A page can open a local file only through an input of this type; it stays hidden, behind the
    // button for opening. The dot is added here, so the suffix must come without one.
    return html + "<input id=\"apriDatiFile\" type=\"file\" accept=\"." + escapeHtml(inputsFileKind.suffix) +
           "\" hidden>";
}

// The verdict and the table's body are written empty, to be filled when the checks are shown.
// Because the form's method is dialog, its button closes the dialog without sending anything.
std::string checksDialogHtml() {
    std::string html =
        "<dialog id=\"controlli\" aria-labelledby=\"controllititolo\">\n<form method=\"dialog\">\n";
    html += "  <p id=\"controllititolo\">" + escapeHtml(checksDialog::title) + "</p>\n";
    html += "  <p id=\"esitoControlli\"></p>\n";
    html += "  <p class=\"introduzione\">" + escapeHtml(checksDialog::intro) + "</p>\n";
    html += "  <div class=\"scorrimento\"><table id=\"tabellaControlli\"><thead><tr>";
    for (const char* column : checksDialog::columns) html += "<th>" + escapeHtml(column) + "</th>";
    html += "</tr></thead><tbody></tbody></table></div>\n";
    return html + "  <div class=\"pulsanti\"><button id=\"controllichiudi\" value=\"chiudi\">" +
           escapeHtml(dialogWords::close) + "</button></div>\n</form>\n</dialog>";
}

// The button and the link are hidden because the menu already shows both entries; they exist so
// that the ids pageControlOf returns for them lead to an element.
std::string aboutAndGuideHtml() {
    const menu::Entry& about = menu::entryOf(menu::informazioni);
    std::string html = "<button id=\"" + escapeHtml(about.objectName) +
                       "\" type=\"button\" hidden data-dialogo=\"informazioni\"></button>\n";
    html += "<dialog id=\"informazioni\" aria-labelledby=\"informazionititolo\">\n<form method=\"dialog\">\n";
    html += "  <p id=\"informazionititolo\">" + escapeHtml(menu::plainCaption(about.caption)) + "</p>\n";
    html += "  <p id=\"testoInformazioni\">";
    const std::string text = menu::aboutText(MENUTRAVE_VERSION);
    // '@' as a reference: the page's markers are the only '@' it holds.
    for (const char c : text)
        html += c == '\n'  ? std::string("<br>")
                : c == '@' ? std::string("&#64;")
                           : escapeHtml(std::string(1, c));
    html += "</p>\n  <div class=\"pulsanti\"><button id=\"informazionichiudi\" value=\"chiudi\">" +
            escapeHtml(dialogWords::close) + "</button></div>\n</form>\n</dialog>\n";
    return html + "<a id=\"" + escapeHtml(menu::entryOf(menu::guida).objectName) + "\" href=\"" + guidePage +
           "\" target=\"_blank\" rel=\"noopener\" hidden></a>";
}

std::string projectDialogHtml() {
    std::string html =
        "<dialog id=\"progetto\" aria-labelledby=\"progettotitolo\">\n<form method=\"dialog\">\n";
    html += "  <p id=\"progettotitolo\">" + escapeHtml(project::dialogTitle) + "</p>\n";
    html += "  <p class=\"introduzione\">" + escapeHtml(project::dialogIntro) + "</p>\n";
    // The key serves as the input's id and as the label's target, so it must be unique across the
    // whole page, not just in this dialog.
    for (const project::Field& field : project::fields) {
        html += "  <p class=\"dato\"><label for=\"" + escapeHtml(field.key) + "\">" +
                escapeHtml(field.caption) + "</label> <input id=\"" + escapeHtml(field.key) +
                "\" type=\"text\" autocomplete=\"off\" spellcheck=\"false\"></p>\n";
    }
    // The confirming button comes first, which makes it the one that Enter presses from a field.
    return html + "  <div class=\"pulsanti\"><button id=\"progettook\" value=\"ok\">" +
           escapeHtml(dialogWords::ok) +
           "</button> <button id=\"progettoannulla\" value=\"annulla\" formnovalidate>" +
           escapeHtml(dialogWords::cancel) + "</button></div>\n</form>\n</dialog>";
}

// Holds the row template, the fields for the span's ends, the buttons and the places for the
// results. Buttons that work within the dialog have type button; without it they would submit the
// form, and so close the dialog. invChiudi has no type for just that reason.
std::string envelopeDialogHtml() {
    namespace words = envelopeDialog;
    std::string html = "<dialog id=\"" + std::string(envelopeDialogId) +
                       "\" aria-labelledby=\"invtitolo\">\n<form method=\"dialog\">\n";
    html += "  <p id=\"invtitolo\">" + escapeHtml(envelopeTexts::title) + "</p>\n";
    html += "  <p class=\"introduzione\">" + escapeHtml(words::spanNote) + "</p>\n";
    html += "  <div class=\"scorrimento\"><table id=\"invRighe\"><thead><tr>";
    for (const char* column : rowColumns) html += "<th>" + escapeHtml(column) + "</th>";
    // The extra empty heading stands over the column of remove buttons.
    html += "<th></th></tr></thead><tbody></tbody></table></div>\n";
    // One row of the table, copied by the page for each row it shows.
    html += "  <template id=\"invRiga\"><tr>";
    // All columns but the last are text inputs, and the last is the list of kinds written after
    // the loop. Were there seven columns, the inputs would carry the numbers 0 to 5 and the list
    // 6. The first has no decimal keypad, as it takes ordinary text.
    for (std::size_t k = 0; k + 1 < std::size(rowColumns); ++k) {
        html += "<td><input data-colonna=\"" + std::to_string(k) + "\" type=\"text\"" +
                (k == 0 ? "" : " inputmode=\"decimal\"") +
                " autocomplete=\"off\" spellcheck=\"false\" aria-label=\"" + escapeHtml(rowColumns[k]) +
                "\"></td>";
    }
    html += "<td><select data-colonna=\"" + std::to_string(std::size(rowColumns) - 1) + "\" aria-label=\"" +
            escapeHtml(rowColumns[std::size(rowColumns) - 1]) + "\">";
    for (const RowKindName& kind : rowKindNames)
        html += "<option value=\"" + escapeHtml(kind.text) + "\">" + escapeHtml(kind.text) + "</option>";
    html += "</select></td><td><button type=\"button\" class=\"togli\" aria-label=\"" +
            escapeHtml(words::removeRow) + "\" title=\"" + escapeHtml(words::removeRow) +
            "\">&#x2715;</button></td></tr></template>\n";
    html += "  <p class=\"righe\"><button id=\"invAggiungi\" type=\"button\">" + escapeHtml(words::addRow) +
            "</button> <button id=\"invDaCasi\" type=\"button\" title=\"" + escapeHtml(words::fromCasesHint) +
            "\"" + fileData(casesFileKind) + ">" + escapeHtml(words::fromCases) +
            "</button><input id=\"invCasiFile\" type=\"file\" accept=\"." + escapeHtml(casesFileKind.suffix) +
            ",.txt\" hidden></p>\n";
    html += "  <p class=\"incolla\"><label for=\"invIncolla\">" + escapeHtml(words::pasteCaption) +
            "</label><textarea id=\"invIncolla\" rows=\"3\" spellcheck=\"false\"></textarea>"
            "<button id=\"invLeggi\" type=\"button\">" +
            escapeHtml(words::pasteButton) + "</button></p>\n";
    html += "  <div id=\"invEstremi\">";
    for (const words::SpanField& field : words::spanFields) {
        html += "<label for=\"" + std::string(field.name) + "\">" + escapeHtml(field.caption) +
                "</label><input id=\"" + field.name +
                "\" type=\"text\" inputmode=\"decimal\" autocomplete=\"off\" spellcheck=\"false\"><span>" +
                escapeHtml(field.unit) + "</span>";
    }
    html += "</div>\n";
    // The two saving buttons repeat commands of outputsHtml, and the list of scales is a second
    // one too, so each has its own id here.
    html += "  <div class=\"pulsanti\"><button id=\"invCalcola\" type=\"button\">" +
            escapeHtml(words::calculate) + "</button> " +
            entryButton(menu::tabella, &tableFileKind, "invTabella") + " " +
            entryButton(menu::dxfQuotato, &annotatedFileKind, "invDxfQuotato") + " " +
            scaleSelect("invScala") + " <button id=\"invChiudi\" value=\"chiudi\">" +
            escapeHtml(dialogWords::close) + "</button></div>\n";
    html += "  <p id=\"invEsito\"></p>\n  <div id=\"invRiepilogo\"></div>\n";
    // Hidden at first, as there is nothing to draw yet. The four curve captions travel in one
    // attribute, parted by '|', so none of them may contain that character.
    html += "  <figure id=\"invFigura\" hidden><figcaption>" + escapeHtml(words::diagramCaption) +
            "</figcaption><canvas id=\"invDiagramma\" aria-label=\"" + escapeHtml(words::diagramCaption) +
            "\" data-curve=\"" + escapeHtml(envelopeTexts::curveMmax) + "|" +
            escapeHtml(envelopeTexts::curveMmin) + "|" + escapeHtml(envelopeTexts::curveVmax) + "|" +
            escapeHtml(envelopeTexts::curveVmin) + "\"></canvas><p id=\"invPunto\">" +
            escapeHtml(words::pointHint) + "</p></figure>\n";
    return html + "</form>\n</dialog>";
}

// Goes through the text once, so the ampersand of a reference just written is not escaped again;
// text that is already escaped, though, would be escaped twice. Both kinds of quote are replaced,
// which makes the result fit for attribute values as well as for content.
std::string escapeHtml(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            case '\'':
                escaped += "&#39;";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

// Lays the form out at the window's own size, each element at its coordinates from the tables. The
// order of writing matters as well: Tab goes through the fields, then the calculate button, then
// the export button.
std::string formHtml() {
    const std::string client = "width:" + px(form::clientWidth) + ";height:" + px(form::clientHeight);
    std::string html = "<div id=\"" + escapeHtml(form::windowName) + "\" style=\"" + client + "\">\n";
    auto line = [&html](const std::string& element) { html += "  " + element + "\n"; };

    for (const form::Label& label : form::labels) {
        line("<span id=\"" + escapeHtml(label.name) + "\" class=\"" + labelClass(label.role) + "\" style=\"" +
             place(label.left, label.top) + "\">" + escapeHtml(form::labelText(label)) + "</span>");
    }
    // The size goes into the canvas's attributes, which set its grid of pixels; given in the
    // style, it would only stretch the picture.
    const form::Box& drawing = form::drawing.box;
    line("<canvas id=\"" + escapeHtml(form::drawing.name) + "\" width=\"" + std::to_string(drawing.width) +
         "\" height=\"" + std::to_string(drawing.height) + "\" style=\"" + place(drawing.left, drawing.top) +
         "\"></canvas>");
    line("<img id=\"" + escapeHtml(form::beamScheme.name) + "\" src=\"schema-trave.png\" alt=\"" +
         escapeHtml(beamSchemeDescription) + "\" style=\"" + place(form::beamScheme.box) + "\">");
    line("<textarea id=\"" + escapeHtml(form::hiddenText.name) + "\" hidden tabindex=\"-1\"></textarea>");
    for (const form::Field& field : form::fields) {
        // Fields differ in height on the form alone; left edge, width and height are common to
        // them all.
        const form::Box box{form::fieldLeft, field.top, form::fieldWidth, form::fieldHeight};
        line("<input id=\"" + escapeHtml(field.name) + "\" class=\"campo\" type=\"text\" value=\"" +
             escapeHtml(field.initial) + "\" style=\"" + place(box) +
             "\" inputmode=\"decimal\" autocomplete=\"off\" spellcheck=\"false\" aria-label=\"" +
             escapeHtml(std::string(field.caption) + " in " + field.unit) + "\">");
    }
    line(button(form::calculateButton));
    // The range and the starting position come from the form's constants. The inner element is
    // there for the part already filled.
    line("<div id=\"" + escapeHtml(form::progressBar.name) + "\" role=\"progressbar\" aria-valuemin=\"" +
         std::to_string(form::barMinimum) + "\" aria-valuemax=\"" + std::to_string(form::barMaximum) +
         "\" aria-valuenow=\"" + std::to_string(form::barPosition) + "\" style=\"" +
         place(form::progressBar.box) + "\"><div></div></div>");
    line(button(form::exportButton));
    return html + "</div>";
}

// Replaces each @name@ of the template and returns the page. The names are a contract with the
// template: an unknown one throws, so that a misspelt marker cannot end up in the page. Two
// adjacent @ make an empty name and throw too, which means the template cannot hold the character
// as plain text.
std::string pageFromTemplate(std::string_view pageTemplate) {
    auto stands = [](std::string_view name) -> std::string {
        if (name == "titolo") return escapeHtml(form::title);
        if (name == "modulo") return formHtml();
        if (name == "nome-disegno") return escapeHtml(drawingOfferedName);
        if (name == "filtro-disegno") return escapeHtml(fileFilter(drawingKind, drawingSuffix));
        if (name == "tipo-disegno") return escapeHtml(drawingKind);
        if (name == "estensione-disegno") return escapeHtml(drawingSuffix);
        if (name == "titolo-errore") return escapeHtml(errorDisplayCaption);
        if (name == "uscite") return outputsHtml();
        if (name == "dialogo-controlli") return checksDialogHtml();
        if (name == "informazioni-guida") return aboutAndGuideHtml();
        if (name == "dialogo-progetto") return projectDialogHtml();
        if (name == "dialogo-combinazioni") return envelopeDialogHtml();
        if (name == "risultati-precedenti") return escapeHtml(std::string(messages::staleResults) + ".");
        if (name == "valori-iniziali") return escapeHtml(form::initialTextsCaption);
        if (name == "equilibrio") return equilibriumButtonHtml();
        if (name == "menu") return menuHtml();
        if (name == "stile-tocco") return touchLayoutCss();
        if (name == "stile-schede") return tableCardsCss();
        if (name == "salva-con-nome") return escapeHtml(dialogWords::saveTitle);
        if (name == "nome-file") return escapeHtml(dialogWords::fileName);
        if (name == "salva-come") return escapeHtml(dialogWords::saveAs);
        if (name == "salva") return escapeHtml(dialogWords::save);
        if (name == "annulla") return escapeHtml(dialogWords::cancel);
        if (name == "ok") return escapeHtml(dialogWords::ok);
        throw std::invalid_argument("unknown marker @" + std::string(name) + "@");
    };
    std::string page;
    std::size_t at = 0;
    // Both searches run over the template, never over the page being built, so an '@' in a
    // replacement is not taken for a marker.
    for (std::size_t open; (open = pageTemplate.find('@', at)) != std::string_view::npos;) {
        const std::size_t close = pageTemplate.find('@', open + 1);
        if (close == std::string_view::npos) throw std::invalid_argument("a marker without its closing @");
        page.append(pageTemplate.substr(at, open - at));
        // The later lines of a replacement stand as indented as the marker.
        const std::size_t lineEnd = page.rfind('\n');
        // What the page already has on its current line. If that is only spaces, they are repeated
        // after each line break of the replacement: behind four spaces, a second line gets four as
        // well. If other text precedes the marker, the later lines are left as they are.
        const std::string indent = page.substr(lineEnd == std::string::npos ? 0 : lineEnd + 1);
        const bool blank = indent.find_first_not_of(' ') == std::string::npos;
        for (const char c : stands(pageTemplate.substr(open + 1, close - open - 1))) {
            page += c;
            if (c == '\n' && blank) page += indent;
        }
        at = close + 1;
    }
    // The rest after the last marker, or the whole template when it has none.
    page.append(pageTemplate.substr(at));
    return page;
}

}  // namespace menutrave::page
