// The page's window as the generator writes it, read back element by element
// and held against the core's tables of the form.
#include "ui/page_form.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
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

namespace menutrave {
namespace {

// One element of the generated form: its tag, its attributes and the text up
// to its closing tag, both unescaped.
struct Element {
    // The tag name without its brackets, as "span" or "input", taken from the first group of the
    // pattern in children().
    std::string tag;
    // An attribute written without a value, such as hidden, is a key with an empty text here, so
    // its presence is asked with count(). Reading with at() throws std::out_of_range when the
    // attribute is missing, which gtest reports as a failure of the test that asked.
    std::map<std::string, std::string> attributes;
    // Empty both for an element with no text and for one that has no closing tag on its line.
    std::string text;
};

// Undoes the escaping in one pass from left to right, and what has been written to the result is
// not looked at again. So "&amp;lt;" gives "&lt;" and not "<": the first five characters become
// "&", then "lt;" is copied as it stands. An entity outside the table is copied character by
// character.
std::string unescaped(const std::string& html) {
    static const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}};
    std::string text;
    for (std::size_t at = 0; at < html.size();) {
        bool found = false;
        for (const auto& [entity, character] : entities) {
            // compare() cuts its range at the end of the string, so an entity broken off there,
            // such as "&am", is simply unequal. Its start is valid because the loop keeps at below
            // the size.
            if (html.compare(at, std::char_traits<char>::length(entity), entity) == 0) {
                text += character;
                at += std::char_traits<char>::length(entity);
                found = true;
                break;
            }
        }
        if (!found) text += html[at++];
    }
    return text;
}

// The children of the form's element, one a line.
std::vector<Element> children(const std::string& form) {
    std::vector<Element> elements;
    std::istringstream lines(form);
    std::string line;
    // Two spaces of indent, the tag, its attributes, then either nothing, a text with the closing
    // tag of the same name (\1), or the bar's inner empty div with its outer closing tag. Values
    // and texts may not contain raw angle brackets, nor values a raw quote, so a line with such a
    // character unescaped does not match and is reported.
    const std::regex element(
        R"re(^  <(\w+)((?: [\w-]+(?:="[^"<>]*")?)*)>(?:([^<]*)</\1>)?(<div></div></div>)?$)re");
    // A repeated group keeps only its last match, so group 2 above is taken as one text and split
    // into names and values by this second pattern.
    const std::regex attribute(R"re( ([\w-]+)(?:="([^"<>]*)")?)re");
    std::getline(lines, line);  // the form's own element
    // The closing tag of the form stands at the line's start, while its children are indented, so
    // a child's own closing tag can't end the loop.
    while (std::getline(lines, line) && line != "</div>") {
        std::smatch m;
        if (!std::regex_match(line, m, element)) {
            // A failure that lets the function go on: the rest of the lines are still read, and a
            // fatal assertion could not be used here because it needs a function returning void.
            ADD_FAILURE() << "not one element: " << line;
            continue;
        }
        // The third group takes no part in the match for an element without text; it then converts
        // to an empty string.
        Element e{m[1], {}, unescaped(m[3])};
        // A named copy, because the iterator below keeps positions inside this string and needs it
        // alive for the whole loop.
        const std::string attributes = m[2];
        for (std::sregex_iterator a(attributes.begin(), attributes.end(), attribute), end; a != end; ++a)
            e.attributes[(*a)[1]] = unescaped((*a)[2]);
        elements.push_back(e);
    }
    return elements;
}

// Style for a component that has a position but no size of its own: place(8, 16) gives
// "left:8px;top:16px". The tests compare the whole attribute, so the order, the semicolons and the
// missing spaces all count.
std::string place(std::int32_t left, std::int32_t top) {
    return "left:" + std::to_string(left) + "px;top:" + std::to_string(top) + "px";
}

// Adds the size to the position's style: left 8, top 16, width 100 and height 21 give
// "left:8px;top:16px;width:100px;height:21px".
std::string place(const form::Box& b) {
    return place(b.left, b.top) + ";width:" + std::to_string(b.width) +
           "px;height:" + std::to_string(b.height) + "px";
}

// Comparing whole lists catches a component that is missing, doubled, added or moved. The order
// matters to the user too: without tabindex a browser moves the focus in document order, so the
// fields must stand before the buttons in the order of form::fields, with "calcola" ahead of the
// export.
TEST(PageForm, EveryComponentOnceInCreationOrderWithTheFieldsAndButtonsInTabOrder) {
    std::vector<std::string> expected;
    for (const form::Label& l : form::labels) expected.push_back(l.name);
    for (const form::Control* c : {&form::drawing, &form::beamScheme, &form::hiddenText})
        expected.push_back(c->name);
    for (const form::Field& f : form::fields) expected.push_back(f.name);
    for (const form::Control* c : {&form::calculateButton, &form::progressBar, &form::exportButton})
        expected.push_back(c->name);

    const std::string html = page::formHtml();
    std::vector<std::string> ids;
    for (const Element& e : children(html)) ids.push_back(e.attributes.at("id"));
    EXPECT_EQ(ids, expected);
    // The first line is the form's own element, which children() skips, so it is held here against
    // the window's name and the size of its client area.
    EXPECT_EQ(html.substr(0, html.find('\n')), "<div id=\"" + std::string(form::windowName) +
                                                   "\" style=\"width:" + std::to_string(form::clientWidth) +
                                                   "px;height:" + std::to_string(form::clientHeight) +
                                                   "px\">");
}

// Texts are compared after unescaping, so the core's label texts are used as they are. The map
// keeps the last element of an id; that no id comes twice is held by the test of the creation
// order.
TEST(PageForm, EachLabelShowsItsTextAtItsPlaceInTheClassOfItsRole) {
    std::map<std::string, Element> byId;
    for (const Element& e : children(page::formHtml())) byId[e.attributes.at("id")] = e;
    for (const form::Label& l : form::labels) {
        SCOPED_TRACE(l.name);
        const Element& e = byId.at(l.name);
        EXPECT_EQ(e.tag, "span");
        EXPECT_EQ(e.text, form::labelText(l));
        EXPECT_EQ(e.attributes.at("style"), place(l.left, l.top));
        // Only results and credits have a class of their own; a label of any other role, a field's
        // caption or unit included, falls through to "etichetta".
        const char* kind = l.role == form::Role::result   ? "risultato"
                           : l.role == form::Role::credit ? "credito"
                                                          : "etichetta";
        EXPECT_EQ(e.attributes.at("class"), kind);
    }
    // Every result label starts as a new window shows it, and the page finds
    // each one by its object name.
    for (const form::Result& r : form::results)
        EXPECT_EQ(byId.at(r.name).text, ShownLabels{}.*r.text) << r.name;
}

// Only the top differs from field to field; left, width and height are shared constants, so the
// box is put together here from both.
TEST(PageForm, EachFieldHoldsItsInitialTextInItsBoxNamedByCaptionAndUnit) {
    std::map<std::string, Element> byId;
    for (const Element& e : children(page::formHtml())) byId[e.attributes.at("id")] = e;
    for (const form::Field& f : form::fields) {
        SCOPED_TRACE(f.name);
        const Element& e = byId.at(f.name);
        EXPECT_EQ(e.tag, "input");
        EXPECT_EQ(e.attributes.at("type"), "text");
        EXPECT_EQ(e.attributes.at("value"), f.initial);
        EXPECT_EQ(e.attributes.at("style"),
                  place({form::fieldLeft, f.top, form::fieldWidth, form::fieldHeight}));
        // The field's name for a screen reader: a caption "L" with the unit "m" would read "L in
        // m".
        EXPECT_EQ(e.attributes.at("aria-label"), std::string(f.caption) + " in " + f.unit);
        // A touch screen offers its number keys.
        EXPECT_EQ(e.attributes.at("inputmode"), "decimal");
        // Nothing takes a field out of the tab order.
        EXPECT_EQ(e.attributes.count("tabindex"), 0u);
    }
}

// These components are neither labels nor fields, so each kind is checked for what its element
// needs: the buttons their text, the bar its range and position, the drawing its pixel size, the
// image its alternative text.
TEST(PageForm, TheOtherComponentsStandInTheirBoxes) {
    std::map<std::string, Element> byId;
    for (const Element& e : children(page::formHtml())) byId[e.attributes.at("id")] = e;
    for (const form::Control* button : {&form::calculateButton, &form::exportButton}) {
        SCOPED_TRACE(button->name);
        const Element& e = byId.at(button->name);
        EXPECT_EQ(e.tag, "button");
        EXPECT_EQ(e.text, button->text);
        EXPECT_EQ(e.attributes.at("style"), place(button->box));
    }
    // A div has no range of its own, so the role and the three aria values are what tells
    // assistive software the minimum, the maximum and the position.
    const Element& bar = byId.at(form::progressBar.name);
    EXPECT_EQ(bar.attributes.at("role"), "progressbar");
    EXPECT_EQ(bar.attributes.at("aria-valuemin"), std::to_string(form::barMinimum));
    EXPECT_EQ(bar.attributes.at("aria-valuemax"), std::to_string(form::barMaximum));
    EXPECT_EQ(bar.attributes.at("aria-valuenow"), std::to_string(form::barPosition));
    EXPECT_EQ(bar.attributes.at("style"), place(form::progressBar.box));

    // The drawing's pixels are the surface's, which is as large as its area.
    const Element& drawing = byId.at(form::drawing.name);
    EXPECT_EQ(drawing.tag, "canvas");
    EXPECT_EQ(drawing.attributes.at("width"), std::to_string(form::drawing.box.width));
    EXPECT_EQ(drawing.attributes.at("height"), std::to_string(form::drawing.box.height));
    // Position only: the canvas takes its shown size from the width and height attributes. A
    // different size in the style would make the browser stretch the bitmap.
    EXPECT_EQ(drawing.attributes.at("style"), place(form::drawing.box.left, form::drawing.box.top));

    const Element& scheme = byId.at(form::beamScheme.name);
    EXPECT_EQ(scheme.tag, "img");
    EXPECT_EQ(scheme.attributes.at("style"), place(form::beamScheme.box));
    EXPECT_FALSE(scheme.attributes.at("alt").empty());
    // Hidden counts by its presence alone, whatever its value, so the test asks for the attribute
    // and not for a text.
    EXPECT_EQ(byId.at(form::hiddenText.name).attributes.count("hidden"), 1u);
}

TEST(PageForm, EveryTextIsEscapedForHtml) {
    // The case "&amp;" shows that an ampersand is escaped even where it already begins an entity:
    // the input is plain text, and a user must see exactly these five characters. Letters outside
    // ASCII pass through unchanged.
    const struct {
        const char* text;
        const char* html;
    } cases[] = {
        {"", ""},
        {"luce L", "luce L"},
        {"a & b", "a &amp; b"},
        {"<b>x</b>", "&lt;b&gt;x&lt;/b&gt;"},
        {"\"virgolette\" e 'apici'", "&quot;virgolette&quot; e &#39;apici&#39;"},
        {"&amp;", "&amp;amp;"},
        {"perché KN*m", "perché KN*m"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(page::escapeHtml(c.text), c.html) << c.text;
        // The way back also proves unescaped() itself, on which the comparisons of labels, buttons
        // and menu captions rest.
        EXPECT_EQ(unescaped(page::escapeHtml(c.text)), c.text);
    }
}

// Most markers become a bare text of the core, written here without escaping; "@equilibrio@"
// becomes a whole button, whose title is the formula escaped as an attribute value and whose
// caption has its apostrophe escaped.
TEST(PageForm, EachMarkerStandsForTheCoresText) {
    const struct {
        const char* marker;
        std::string text;
    } cases[] = {
        {"@titolo@", form::title},
        {"@nome-disegno@", drawingOfferedName},
        {"@filtro-disegno@", "Grafico momento DXF (*.dxf)"},
        {"@tipo-disegno@", drawingKind},
        {"@estensione-disegno@", drawingSuffix},
        {"@titolo-errore@", errorDisplayCaption},
        {"@risultati-precedenti@", std::string(messages::staleResults) + "."},
        {"@valori-iniziali@", "Valori iniziali"},
        {"@salva-con-nome@", dialogWords::saveTitle},
        {"@nome-file@", dialogWords::fileName},
        {"@salva-come@", dialogWords::saveAs},
        {"@salva@", dialogWords::save},
        {"@annulla@", dialogWords::cancel},
        {"@ok@", dialogWords::ok},
        {"@equilibrio@", "<button id=\"equilibrio\" type=\"button\" title=\"" +
                             page::escapeHtml(equilibriumFormula) +
                             "\">Ts e Td dall&#39;equilibrio</button>"},
    };
    // The marker is set between tags and before a line's end so that a replacement that swallowed
    // or added a character around it would show.
    for (const auto& c : cases) {
        EXPECT_EQ(page::pageFromTemplate(std::string("<p>") + c.marker + "</p>\n"), "<p>" + c.text + "</p>\n")
            << c.marker;
    }
    // A marker may come more than once, each time replaced, and a text without markers comes back
    // unchanged.
    EXPECT_EQ(page::pageFromTemplate("@titolo@ e @titolo@"), std::string(form::title) + " e " + form::title);
    EXPECT_EQ(page::pageFromTemplate("nessun segno\n"), "nessun segno\n");
}

TEST(PageForm, TheFormTakesTheIndentOfItsMarker) {
    // The expected form, each of its lines moved in by the marker's four spaces: the outer element
    // ends up at column four and its children at six.
    std::string indented;
    std::istringstream lines(page::formHtml());
    for (std::string line; std::getline(lines, line);) indented += "    " + line + "\n";
    // The marker's own indent must not be added a second time to the first line, and the newline
    // after the marker must close the last one.
    EXPECT_EQ(page::pageFromTemplate("<body>\n    @modulo@\n</body>\n"), "<body>\n" + indented + "</body>\n");
    // After other text on its line, the form's lines start where they are.
    EXPECT_EQ(page::pageFromTemplate("x @modulo@"), "x " + page::formHtml());
}

// One case for each way to go wrong: a marker without its end, a lone sign inside text, an empty
// name, a name in the wrong case, and a good marker followed by an open one. The last shows that a
// valid start does not save the call. It follows that a template can't carry a literal "@".
TEST(PageForm, AnUnknownOrUnclosedMarkerIsRefused) {
    for (const char* bad : {"@titolo", "a@b", "@@", "@Titolo@", "@titolo@ @modulo"}) {
        EXPECT_THROW(page::pageFromTemplate(bad), std::invalid_argument) << bad;
    }
}

TEST(PageForm, ThePagesTemplateHoldsTheFormAndTheCoresTexts) {
    // Binary mode keeps the bytes as they are, without translating line ends, since the
    // comparisons below look for lines ending in "\n".
    std::ifstream in(MENUTRAVE_PAGE_TEMPLATE, std::ios::binary);
    ASSERT_TRUE(in) << MENUTRAVE_PAGE_TEMPLATE;
    // The parentheses around the first argument keep the compiler from reading the line as the
    // declaration of a function.
    const std::string pageTemplate((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The variable has the name of the namespace, but a name before "::" is looked up only among
    // namespaces and types, so the call still finds page::pageFromTemplate.
    const std::string page = page::pageFromTemplate(pageTemplate);
    EXPECT_EQ(page.find('@'), std::string::npos);
    // In the real template the form's marker stands two spaces in, so its lines are expected with
    // that indent; moving the marker to another depth means changing this too.
    std::string indented;
    std::istringstream lines(page::formHtml());
    for (std::string line; std::getline(lines, line);) indented += "  " + line + "\n";
    EXPECT_NE(page.find(indented), std::string::npos);
    EXPECT_NE(page.find("<title>" + std::string(form::title) + "</title>"), std::string::npos);
    EXPECT_NE(page.find(std::string(errorDisplayCaption)), std::string::npos);
    EXPECT_NE(page.find("value=\"" + std::string(drawingOfferedName) + "\""), std::string::npos);
}

// The buttons of the other outputs: each the menu's entry by object name and
// caption, those that save a file with that file's kind for the dialogs.
TEST(PageForm, TheOutputsAreTheMenusEntriesWithTheirFilesKinds) {
    const std::string html = page::outputsHtml();
    // A null file stands for a button without data for a file dialog. Saving and opening the
    // inputs share one kind, so both dialogs filter for the same files.
    const struct {
        menu::Command command;
        const FileKind* file;
    } cases[] = {{menu::controlli, nullptr},
                 {menu::copiaRisultati, nullptr},
                 {menu::dxfQuotato, &annotatedFileKind},
                 {menu::tabella, &tableFileKind},
                 {menu::relazione, &reportFileKind},
                 {menu::datiProgetto, nullptr},
                 {menu::salvaDati, &inputsFileKind},
                 {menu::apriDati, &inputsFileKind}};
    std::size_t last = 0;
    for (const auto& c : cases) {
        const menu::Entry& entry = menu::entryOf(c.command);
        std::string expected = "<button id=\"" + std::string(entry.objectName) + "\" type=\"button\"";
        if (c.file) {
            expected += " data-nome=\"" + std::string(c.file->offeredName) + "\" data-tipo=\"" +
                        c.file->kind + "\" data-estensione=\"" + c.file->suffix + "\" data-filtro=\"" +
                        fileFilter(c.file->kind, c.file->suffix) + "\"";
        }
        // The bracket follows the last expected attribute directly, so for a button without a file
        // the match also proves that no data attribute was written.
        expected += ">" + page::escapeHtml(menu::plainCaption(entry.caption)) + "</button>";
        const std::size_t at = html.find(expected);
        // Fatal, because npos must not go on into the order check: npos + 1 wraps round to 0, and
        // last would then hold a position that does not exist.
        ASSERT_NE(at, std::string::npos) << expected << "\n" << html;
        // The one is added so that the first button may stand at position 0, where last is still
        // 0: 1 > 0 holds. Later buttons differ in their id, so two can't be found at the same
        // place.
        EXPECT_GT(at + 1, last) << "in the menu's order: " << entry.objectName;
        last = at;
    }
    // Every scale offered, the default chosen.
    for (const int scale : offeredDrawingScales) {
        // The whole tag is matched up to its bracket, so a scale other than the default that was
        // marked as selected would not be found.
        const std::string option = "<option value=\"" + std::to_string(scale) + "\"" +
                                   (scale == defaultDrawingScale ? " selected" : "") + ">" +
                                   drawingScaleText(scale) + "</option>";
        EXPECT_NE(html.find(option), std::string::npos) << option;
    }
    EXPECT_NE(html.find("<input id=\"apriDatiFile\" type=\"file\" accept=\".trave\" hidden>"),
              std::string::npos);
}

// The dialog is checked alone first and then as one unbroken piece of the finished page, which
// shows that the template takes it in without changing it.
TEST(PageForm, TheChecksDialogHasTheWindowsTexts) {
    const std::string html = page::checksDialogHtml();
    EXPECT_NE(html.find(">" + std::string(checksDialog::title) + "<"), std::string::npos);
    EXPECT_NE(html.find(">" + std::string(checksDialog::intro) + "<"), std::string::npos);
    std::string head;
    for (const char* column : checksDialog::columns) head += "<th>" + std::string(column) + "</th>";
    EXPECT_NE(html.find("<thead><tr>" + head + "</tr></thead>"), std::string::npos);
    // The verdict stands before the table.
    EXPECT_LT(html.find("esitoControlli"), html.find("tabellaControlli"));
    std::ifstream in(MENUTRAVE_PAGE_TEMPLATE, std::ios::binary);
    const std::string page = page::pageFromTemplate(
        std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    EXPECT_NE(page.find(html), std::string::npos);
    EXPECT_NE(page.find("azioneDxfQuotato"), std::string::npos);
}

// The combinations' dialog: the rows' columns and kinds, the span's ends and
// the commands, every text the core's; in the page, opened by its button.
TEST(PageForm, TheCombinationsDialogHasTheCoresColumnsKindsAndWords) {
    const std::string html = page::envelopeDialogHtml();
    std::string head;
    for (const char* column : rowColumns) head += "<th>" + page::escapeHtml(column) + "</th>";
    // The last heading is empty: the table has one column more than the core's rowColumns.
    EXPECT_NE(html.find("<thead><tr>" + head + "<th></th></tr></thead>"), std::string::npos) << html;
    // One cell a column in the row the page copies, "tipo" a choice of the
    // kinds in the core's order.
    const std::regex cell(R"re(data-colonna="(\d+)")re");
    std::vector<std::string> cells;
    for (std::sregex_iterator m(html.begin(), html.end(), cell), end; m != end; ++m) cells.push_back((*m)[1]);
    // The count is settled before the numbers are compared, so that each cell's number can be held
    // against its place: the first is "0", the last one less than the number of columns.
    ASSERT_EQ(cells.size(), std::size(rowColumns));
    for (std::size_t k = 0; k < cells.size(); ++k) EXPECT_EQ(cells[k], std::to_string(k));
    std::size_t last = 0;
    for (const RowKindName& kind : rowKindNames) {
        const std::string option =
            "<option value=\"" + std::string(kind.text) + "\">" + kind.text + "</option>";
        // Searching from just past the start of the previous find enforces the order: an option
        // standing before its predecessor is not found and stops the test.
        const std::size_t at = html.find(option, last);
        ASSERT_NE(at, std::string::npos) << option;
        last = at + 1;
    }
    for (const envelopeDialog::SpanField& field : envelopeDialog::spanFields) {
        EXPECT_NE(html.find("<label for=\"" + std::string(field.name) + "\">" +
                            page::escapeHtml(field.caption) + "</label><input id=\"" + field.name + "\""),
                  std::string::npos)
            << field.name;
    }
    // The brackets on both sides make each text the whole content of its element, so a longer text
    // that merely contains the words does not pass.
    for (const char* words : {envelopeTexts::title, envelopeDialog::calculate, envelopeDialog::addRow,
                              envelopeDialog::pasteButton, envelopeDialog::spanNote}) {
        EXPECT_NE(html.find(">" + page::escapeHtml(words) + "<"), std::string::npos) << words;
    }
    // The envelope's files are the table's and the annotated drawing's kinds.
    EXPECT_NE(
        html.find("id=\"invTabella\" type=\"button\" data-nome=\"" + std::string(tableFileKind.offeredName)),
        std::string::npos);
    EXPECT_NE(html.find("id=\"invDxfQuotato\" type=\"button\" data-nome=\"" +
                        std::string(annotatedFileKind.offeredName)),
              std::string::npos);
    std::ifstream in(MENUTRAVE_PAGE_TEMPLATE, std::ios::binary);
    const std::string page = page::pageFromTemplate(
        std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    EXPECT_NE(page.find(html), std::string::npos);
    EXPECT_NE(page.find("<button id=\"" + std::string(page::envelopeButtonId) + "\" type=\"button\">" +
                        envelopeTexts::menuEntry + "</button>"),
              std::string::npos);
}

// The menu's rows as a reader sees them: each menu's caption, then its
// entries' captions and a dash for a separator.
std::vector<std::vector<std::string>> menuRows(const std::string& html) {
    // Reads the markup in document order with one pattern of three alternatives: group 1 is a
    // menu's button, group 2 an entry, and neither of them a separator. Entries and separators go
    // to the row opened last, so a menu's button has to come before them.
    std::vector<std::vector<std::string>> rows;
    const std::regex row(
        R"re(aria-haspopup="menu"[^>]*>([^<]*)</button>|role="menuitem"[^>]*><span>([^<]*)</span>|role="separator")re");
    for (std::sregex_iterator m(html.begin(), html.end(), row), end; m != end; ++m) {
        if ((*m)[1].matched) rows.push_back({unescaped((*m)[1])});
        else if ((*m)[2].matched) rows.back().push_back(unescaped((*m)[2]));
        else rows.back().push_back("-");
    }
    return rows;
}

TEST(PageMenu, HasTheWindowsMenusAndEntriesInOrderWithoutExit) {
    // Written out by hand from the window's menu bar: "Esci" and the
    // separator before it have no place in a browser.
    const std::vector<std::vector<std::string>> expected = {
        {"File", "Apri dati\u2026", "Salva dati\u2026", "-", "Esporta DXF\u2026", "DXF quotato\u2026",
         "Tabella CSV\u2026", "Relazione PDF\u2026"},
        {"Calcolo", "Calcola", "Controlli\u2026", "Combinazioni\u2026", "-", "Ts e Td dall'equilibrio",
         "Copia risultati", "-", "Dati del progetto\u2026"},
        {"?", "Guida", "Informazioni"},
    };
    // Comparing the nested lists whole catches an entry under the wrong menu as well as one
    // missing, added or out of order.
    EXPECT_EQ(menuRows(page::menuHtml()), expected);
}

// Walks the core's entries and expects one of three outcomes for each: left out of the page, tied
// to a control by data-comando, or disabled. An entry with a control must not be disabled, and one
// without must not name a control.
TEST(PageMenu, EachEntryCarriesItsShortcutAndTheControlItClicksOrIsDisabled) {
    const std::string html = page::menuHtml();
    std::ifstream in(MENUTRAVE_PAGE_TEMPLATE, std::ios::binary);
    const std::string page = page::pageFromTemplate(
        std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    std::string indented;
    std::istringstream lines(html);
    for (std::string line; std::getline(lines, line);) indented += "  " + line + "\n";
    EXPECT_NE(page.find(indented), std::string::npos);
    for (const menu::Entry& e : menu::entries) {
        if (menu::isSeparator(e)) continue;
        SCOPED_TRACE(e.objectName);
        // The prefix keeps the entry's id apart from that of the control it clicks, and the
        // closing quote keeps an object name from matching a longer one that begins with it.
        const std::string id = "id=\"voce-" + std::string(e.objectName) + "\"";
        const std::size_t at = html.find(id);
        if (page::leftOutOfPage(e.command)) {
            EXPECT_EQ(at, std::string::npos);
            continue;
        }
        ASSERT_NE(at, std::string::npos);
        // From the id to the end of the list item, so that an attribute of the next entry can't
        // satisfy a check. What stands before the id in the tag is not part of it.
        const std::string item = html.substr(at, html.find("</li>", at) - at);
        const char* control = page::pageControlOf(e.command);
        if (control) {
            EXPECT_NE(item.find("data-comando=\"" + std::string(control) + "\""), std::string::npos) << item;
            EXPECT_EQ(item.find("aria-disabled"), std::string::npos) << item;
            // The control is on the page, once.
            const std::string target = "id=\"" + std::string(control) + "\"";
            EXPECT_NE(page.find(target), std::string::npos) << target;
            // The first and the last find are the same place only if the id occurs once; with two,
            // the entry could click the wrong element.
            EXPECT_EQ(page.find(target), page.rfind(target)) << target;
        } else {
            EXPECT_EQ(item.find("data-comando"), std::string::npos) << item;
            EXPECT_NE(item.find("aria-disabled=\"true\""), std::string::npos) << item;
        }
        const std::string shortcut = e.shortcut;
        // Without a shortcut there must be no data-tasti at all, not an empty one. With one, the
        // same text goes to the attribute and to the visible key.
        if (shortcut.empty()) {
            EXPECT_EQ(item.find("data-tasti"), std::string::npos) << item;
        } else {
            EXPECT_NE(item.find("data-tasti=\"" + shortcut + "\""), std::string::npos) << item;
            EXPECT_NE(item.find("<kbd>" + shortcut + "</kbd>"), std::string::npos) << item;
        }
    }
    // As aria spells them.
    EXPECT_NE(html.find("aria-keyshortcuts=\"Control+Shift+E\""), std::string::npos);
    EXPECT_NE(html.find("aria-keyshortcuts=\"F9\""), std::string::npos);
    // The page has these outputs already; these not yet.
    for (const menu::Command c : {menu::controlli, menu::copiaRisultati, menu::dxfQuotato, menu::tabella,
                                  menu::salvaDati, menu::apriDati, menu::calcola, menu::esportaDxf,
                                  menu::equilibrio, menu::relazione, menu::datiProgetto, menu::combinazioni})
        EXPECT_NE(page::pageControlOf(c), nullptr) << menu::entryOf(c).objectName;
    EXPECT_EQ(page::pageControlOf(menu::esci), nullptr);
}

// The touch layout: every visible component of the form has one cell, no two
// share one, and the fields come first in tab order with caption and unit.
TEST(PageTouchLayout, EveryComponentHasItsOwnCellFieldsFirst) {
    const std::string css = page::touchLayoutCss();
    // One rule a line: id, row and column, and for a component across the whole row "/auto/-1",
    // which leaves the row's end open and runs to the last grid line.
    const std::regex rule(R"re(html\.tocco #(\w+)\{grid-area:(\d+)/(\d+)(/auto/-1)?\})re");
    std::map<std::string, std::pair<int, int>> cell;  // column 0: the whole row
    std::istringstream lines(css);
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, rule)) << line;
        // Asked before the assignment below, which would otherwise overwrite the first rule of an
        // id and hide the second.
        EXPECT_EQ(cell.count(m[1]), 0u) << m[1];
        // "grid-area:3/2" is kept as {3, 2} and "grid-area:9/1/auto/-1" as {9, 0}. Grid columns
        // count from 1, so 0 is free to mean the whole row.
        cell[m[1]] = {std::stoi(m[2]), m[4].matched ? 0 : std::stoi(m[3])};
    }
    std::set<std::pair<int, int>> taken;
    std::set<int> wholeRows;
    for (const auto& [id, at] : cell) {
        EXPECT_TRUE(taken.insert(at).second) << id;
        if (at.second == 0) wholeRows.insert(at.first);
    }
    // A second pass, because the map runs by id and not by row: a single cell may be visited
    // before the component that takes its whole row, when wholeRows does not know that row yet.
    for (const auto& [id, at] : cell) {
        if (at.second != 0) {
            EXPECT_EQ(wholeRows.count(at.first), 0u) << id << " shares a whole row";
        }
    }
    for (const Element& e : children(page::formHtml())) {
        const std::string id = e.attributes.at("id");
        // A hidden component takes no space, so it must have no rule; each other child of the form
        // must have one.
        if (e.attributes.count("hidden")) {
            EXPECT_EQ(cell.count(id), 0u) << id;
            continue;
        }
        EXPECT_EQ(cell.count(id), 1u) << id;
    }
    // Grid rows count from 1, so the first field is in row 1, and each row holds the caption in
    // column 1, the field in 2 and the unit in 3. After the loop, row is one past the last field,
    // which is where the calculate button must stand.
    int row = 1;
    for (const form::Field& f : form::fields) {
        EXPECT_EQ(cell.at(f.name), std::make_pair(row, 2)) << f.name;
        for (const form::Label& l : form::labels) {
            // A label that belongs to no field has a null here and must be passed over before the
            // text is built. The names are compared as strings, since equal texts may have
            // different addresses.
            if (!l.of || std::string(l.of) != f.name) continue;
            EXPECT_EQ(cell.at(l.name), std::make_pair(row, l.role == form::Role::fieldCaption ? 1 : 3))
                << l.name;
        }
        ++row;
    }
    // "calcola" under the fields, the drawing under the results.
    EXPECT_EQ(cell.at(form::calculateButton.name), std::make_pair(row, 0));
    for (const form::Result& r : form::results)
        EXPECT_LT(cell.at(r.name).first, cell.at(form::drawing.name).first);
}

// The touch layout's cards: each cell of the checks' and of the
// combinations' rows named by its column, in the core's order, in the page.
TEST(PageTouchLayout, EachCardsCellIsNamedByItsColumn) {
    const std::string css = page::tableCardsCss();
    // Groups are the table's id, an optional ":not(.class)", the cell's number and the column's
    // name. The second group encloses its optional part, so it always matches and is empty when
    // there is none. Quotes and backslashes are barred from the name, as they would need escaping
    // in CSS.
    const std::regex rule(
        R"re(html\.tocco #(\w+) td((?::not\(\.\w+\))?):nth-child\((\d+)\)::before\{content:"([^"\\]*)"\})re");
    std::map<std::string, std::vector<std::string>> named;
    std::map<std::string, std::string> skipped;
    std::istringstream lines(css);
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, rule)) << line;
        std::vector<std::string>& columns = named[m[1]];
        // nth-child counts from 1, so a table's rules must come in order and without gaps: the
        // third one arrives when two names are stored and has to say 3.
        EXPECT_EQ(std::stoul(m[3]), columns.size() + 1) << line;
        columns.push_back(m[4]);
        skipped[m[1]] = m[2];
    }
    const std::vector<std::string> checks(std::begin(checksDialog::columns), std::end(checksDialog::columns));
    const std::vector<std::string> rows(std::begin(rowColumns), std::end(rowColumns));
    // Asking for a table without rules adds an empty list, which then differs from the core's
    // columns. The count of two below therefore proves that no other table has rules.
    EXPECT_EQ(named["tabellaControlli"], checks);
    EXPECT_EQ(named["invRighe"], rows);
    EXPECT_EQ(named.size(), 2u);
    // A group's title is a row of its own, of no column.
    EXPECT_EQ(skipped["tabellaControlli"], ":not(.gruppo)");
    // The rules reach the cells only through these ids, so the dialogs must use the same ones;
    // otherwise the cards would show no column names.
    EXPECT_NE(page::checksDialogHtml().find("<table id=\"tabellaControlli\">"), std::string::npos);
    EXPECT_NE(page::envelopeDialogHtml().find("<table id=\"invRighe\">"), std::string::npos);

    std::ifstream in(MENUTRAVE_PAGE_TEMPLATE, std::ios::binary);
    ASSERT_TRUE(in) << MENUTRAVE_PAGE_TEMPLATE;
    const std::string page = page::pageFromTemplate(
        std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    EXPECT_NE(page.find(css), std::string::npos);
}

// A field per project datum, captioned and named as the window's dialog has
// them, in the file's order.
TEST(PageForm, TheProjectDialogHasTheWindowsFields) {
    // The project dialog is read in the same way as the others: texts, then fields in order, then
    // its place in the page.
    const std::string html = page::projectDialogHtml();
    EXPECT_NE(html.find(">" + std::string(project::dialogTitle) + "<"), std::string::npos);
    EXPECT_NE(html.find(">" + std::string(project::dialogIntro) + "<"), std::string::npos);
    std::size_t last = 0;
    for (const project::Field& field : project::fields) {
        // The label's "for" and the input's id are both the field's key, which ties the caption to
        // its box; only the caption is escaped.
        const std::string expected = "<label for=\"" + std::string(field.key) + "\">" +
                                     page::escapeHtml(field.caption) + "</label> <input id=\"" + field.key +
                                     "\" type=\"text\"";
        const std::size_t at = html.find(expected);
        ASSERT_NE(at, std::string::npos) << expected;
        // Strictly greater works from the first field on, because the dialog's own markup stands
        // before it and its position is thus above 0.
        EXPECT_GT(at, last);
        last = at;
    }
    std::ifstream in(MENUTRAVE_PAGE_TEMPLATE, std::ios::binary);
    const std::string page = page::pageFromTemplate(
        std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    EXPECT_NE(page.find(html), std::string::npos);
}

}  // namespace
}  // namespace menutrave
