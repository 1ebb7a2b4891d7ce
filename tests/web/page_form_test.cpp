// The page's window as the generator writes it, read back element by element
// and held against the core's tables of the form.
#include "ui/page_form.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "calc/display.h"
#include "calc/error.h"
#include "command/checks.h"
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
    std::string tag;
    std::map<std::string, std::string> attributes;
    std::string text;
};

std::string unescaped(const std::string& html) {
    static const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}};
    std::string text;
    for (std::size_t at = 0; at < html.size();) {
        bool found = false;
        for (const auto& [entity, character] : entities) {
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
    const std::regex element(
        R"re(^  <(\w+)((?: [\w-]+(?:="[^"<>]*")?)*)>(?:([^<]*)</\1>)?(<div></div></div>)?$)re");
    const std::regex attribute(R"re( ([\w-]+)(?:="([^"<>]*)")?)re");
    std::getline(lines, line);  // the form's own element
    while (std::getline(lines, line) && line != "</div>") {
        std::smatch m;
        if (!std::regex_match(line, m, element)) {
            ADD_FAILURE() << "not one element: " << line;
            continue;
        }
        Element e{m[1], {}, unescaped(m[3])};
        const std::string attributes = m[2];
        for (std::sregex_iterator a(attributes.begin(), attributes.end(), attribute), end; a != end; ++a)
            e.attributes[(*a)[1]] = unescaped((*a)[2]);
        elements.push_back(e);
    }
    return elements;
}

std::string place(std::int32_t left, std::int32_t top) {
    return "left:" + std::to_string(left) + "px;top:" + std::to_string(top) + "px";
}

std::string place(const form::Box& b) {
    return place(b.left, b.top) + ";width:" + std::to_string(b.width) +
           "px;height:" + std::to_string(b.height) + "px";
}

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
    EXPECT_EQ(html.substr(0, html.find('\n')), "<div id=\"" + std::string(form::windowName) +
                                                   "\" style=\"width:" + std::to_string(form::clientWidth) +
                                                   "px;height:" + std::to_string(form::clientHeight) +
                                                   "px\">");
}

TEST(PageForm, EachLabelShowsItsTextAtItsPlaceInTheClassOfItsRole) {
    std::map<std::string, Element> byId;
    for (const Element& e : children(page::formHtml())) byId[e.attributes.at("id")] = e;
    for (const form::Label& l : form::labels) {
        SCOPED_TRACE(l.name);
        const Element& e = byId.at(l.name);
        EXPECT_EQ(e.tag, "span");
        EXPECT_EQ(e.text, form::labelText(l));
        EXPECT_EQ(e.attributes.at("style"), place(l.left, l.top));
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
        EXPECT_EQ(e.attributes.at("aria-label"), std::string(f.caption) + " in " + f.unit);
        // Nothing takes a field out of the tab order.
        EXPECT_EQ(e.attributes.count("tabindex"), 0u);
    }
}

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
    EXPECT_EQ(drawing.attributes.at("style"), place(form::drawing.box.left, form::drawing.box.top));

    const Element& scheme = byId.at(form::beamScheme.name);
    EXPECT_EQ(scheme.tag, "img");
    EXPECT_EQ(scheme.attributes.at("style"), place(form::beamScheme.box));
    EXPECT_FALSE(scheme.attributes.at("alt").empty());
    EXPECT_EQ(byId.at(form::hiddenText.name).attributes.count("hidden"), 1u);
}

TEST(PageForm, EveryTextIsEscapedForHtml) {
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
        EXPECT_EQ(unescaped(page::escapeHtml(c.text)), c.text);
    }
}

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
    };
    for (const auto& c : cases) {
        EXPECT_EQ(page::pageFromTemplate(std::string("<p>") + c.marker + "</p>\n"), "<p>" + c.text + "</p>\n")
            << c.marker;
    }
    EXPECT_EQ(page::pageFromTemplate("@titolo@ e @titolo@"), std::string(form::title) + " e " + form::title);
    EXPECT_EQ(page::pageFromTemplate("nessun segno\n"), "nessun segno\n");
}

TEST(PageForm, TheFormTakesTheIndentOfItsMarker) {
    std::string indented;
    std::istringstream lines(page::formHtml());
    for (std::string line; std::getline(lines, line);) indented += "    " + line + "\n";
    EXPECT_EQ(page::pageFromTemplate("<body>\n    @modulo@\n</body>\n"), "<body>\n" + indented + "</body>\n");
    // After other text on its line, the form's lines start where they are.
    EXPECT_EQ(page::pageFromTemplate("x @modulo@"), "x " + page::formHtml());
}

TEST(PageForm, AnUnknownOrUnclosedMarkerIsRefused) {
    for (const char* bad : {"@titolo", "a@b", "@@", "@Titolo@", "@titolo@ @modulo"}) {
        EXPECT_THROW(page::pageFromTemplate(bad), std::invalid_argument) << bad;
    }
}

TEST(PageForm, ThePagesTemplateHoldsTheFormAndTheCoresTexts) {
    std::ifstream in(MENUTRAVE_PAGE_TEMPLATE, std::ios::binary);
    ASSERT_TRUE(in) << MENUTRAVE_PAGE_TEMPLATE;
    const std::string pageTemplate((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string page = page::pageFromTemplate(pageTemplate);
    EXPECT_EQ(page.find('@'), std::string::npos);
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
        expected += ">" + page::escapeHtml(menu::plainCaption(entry.caption)) + "</button>";
        const std::size_t at = html.find(expected);
        ASSERT_NE(at, std::string::npos) << expected << "\n" << html;
        EXPECT_GT(at + 1, last) << "in the menu's order: " << entry.objectName;
        last = at;
    }
    // Every scale offered, the default chosen.
    for (const int scale : offeredDrawingScales) {
        const std::string option = "<option value=\"" + std::to_string(scale) + "\"" +
                                   (scale == defaultDrawingScale ? " selected" : "") + ">" +
                                   drawingScaleText(scale) + "</option>";
        EXPECT_NE(html.find(option), std::string::npos) << option;
    }
    EXPECT_NE(html.find("<input id=\"apriDatiFile\" type=\"file\" accept=\".trave\" hidden>"),
              std::string::npos);
}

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

// A field per project datum, captioned and named as the window's dialog has
// them, in the file's order.
TEST(PageForm, TheProjectDialogHasTheWindowsFields) {
    const std::string html = page::projectDialogHtml();
    EXPECT_NE(html.find(">" + std::string(project::dialogTitle) + "<"), std::string::npos);
    EXPECT_NE(html.find(">" + std::string(project::dialogIntro) + "<"), std::string::npos);
    std::size_t last = 0;
    for (const project::Field& field : project::fields) {
        const std::string expected = "<label for=\"" + std::string(field.key) + "\">" +
                                     page::escapeHtml(field.caption) + "</label> <input id=\"" + field.key +
                                     "\" type=\"text\"";
        const std::size_t at = html.find(expected);
        ASSERT_NE(at, std::string::npos) << expected;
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
