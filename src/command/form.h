// The window's form, once: its six fields, its five result labels and where
// each of its components stands. The window builds itself from these tables,
// the page's form is generated from them, and every command reads the typed
// texts through readForm(), so no front end lists a field or a label itself.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "calc/error.h"
#include "calc/exact.h"
#include "calc/moment.h"

namespace menutrave {

// The six texts as typed. Only the batch command leaves Md or Td out (no
// --md, no --td); the window and the page always give all six.
struct TypedTexts {
    std::optional<std::string> L, Q, Ms, Md, Ts, Td;
};

namespace form {
// Every result label until the first calculation writes it.
inline constexpr const char* initialResult = "000,00";
// A result label where the calculation has no sound value to show.
inline constexpr const char* noResult = "\xE2\x80\x94";  // U+2014
}  // namespace form

// What the five result labels show.
struct ShownLabels {
    std::string ntxt = form::initialResult;
    std::string pntxt = form::initialResult;
    std::string untxt = form::initialResult;
    std::string Mcamptxt = form::initialResult;
    std::string xmaxtxt = form::initialResult;
};

namespace form {

inline constexpr const char* windowName = "tmenutrave";
inline constexpr const char* title = "M max in campata e grafico";
// The client area, in pixels at the design density.
inline constexpr std::int32_t clientWidth = 734, clientHeight = 338;

struct Box {
    std::int32_t left, top, width, height;
};

// A typed field: every field stands at fieldLeft, fieldWidth by fieldHeight.
struct Field {
    const char* name;     // the control's object name
    const char* symbol;   // as the report, the checks and the saved inputs name it
    const char* caption;  // the window's
    const char* unit;     // the window's
    const char* initial;  // a new window's text, with a comma
    std::int32_t top;
    std::optional<std::string> TypedTexts::*text;
};
inline constexpr std::int32_t fieldLeft = 56, fieldWidth = 60, fieldHeight = 21;

// In tab order, which is also the order of the saved inputs.
inline constexpr Field fields[] = {
    {"ltxt", "L", "luce L", "metri", "4,6", 8, &TypedTexts::L},
    {"qtxt", "Q", "carico Q", "KN", "70,75", 35, &TypedTexts::Q},
    {"mstxt", "Ms", "Ms", "KN*m", "37,31", 62, &TypedTexts::Ms},
    {"mdtxt", "Md", "Md", "KN*m", "191,59", 89, &TypedTexts::Md},
    {"tstxt", "Ts", "Taglio Ts", "KN", "129,19", 116, &TypedTexts::Ts},
    {"tdtxt", "Td", "Taglio Td", "KN", "196,26", 143, &TypedTexts::Td},
};

// A result label; `unit` is null for the interval count.
struct Result {
    const char* name;
    const char* caption;
    const char* unit;
    std::string ShownLabels::*text;
};

// In the order the calculate command sets them.
inline constexpr Result results[] = {
    {"ntxt", "intervalli usati", nullptr, &ShownLabels::ntxt},
    {"pntxt", "primo nullo", "metri", &ShownLabels::pntxt},
    {"untxt", "ultimo nullo", "metri", &ShownLabels::untxt},
    {"Mcamptxt", "Momento in campata", "KN*m", &ShownLabels::Mcamptxt},
    {"xmaxtxt", "Posizione da inizio trave", "metri", &ShownLabels::xmaxtxt},
};

// What a label of the window is: a field's caption or unit, a result, a
// result's caption or unit, or the credit line.
enum class Role { fieldCaption, fieldUnit, resultCaption, result, resultUnit, credit };

struct Label {
    const char* name;
    std::int32_t left, top;
    Role role;
    const char* of;  // the field or result it belongs to (a result: itself)
};

inline constexpr const char* creditText = "Tarlemo               26-11-2008 ";

// Every label in creation order, one a line; the text of each comes from its
// field or result (labelText).
// clang-format off
inline constexpr Label labels[] = {
    {"Label1", 16, 11, Role::fieldCaption, "ltxt"},
    {"Label2", 16, 38, Role::fieldCaption, "qtxt"},
    {"Label3", 16, 65, Role::fieldCaption, "mstxt"},
    {"Label4", 16, 92, Role::fieldCaption, "mdtxt"},
    {"Label5", 8, 119, Role::fieldCaption, "tstxt"},
    {"Label6", 8, 146, Role::fieldCaption, "tdtxt"},
    {"Mcamptxt", 184, 30, Role::result, "Mcamptxt"},
    {"ntxt", 186, 122, Role::result, "ntxt"},
    {"xmaxtxt", 289, 30, Role::result, "xmaxtxt"},
    {"Label7", 176, 11, Role::resultCaption, "Mcamptxt"},
    {"Label8", 281, 11, Role::resultCaption, "xmaxtxt"},
    {"Label9", 178, 103, Role::resultCaption, "ntxt"},
    {"Label10", 122, 11, Role::fieldUnit, "ltxt"},
    {"Label11", 122, 38, Role::fieldUnit, "qtxt"},
    {"Label12", 122, 65, Role::fieldUnit, "mstxt"},
    {"Label13", 122, 92, Role::fieldUnit, "mdtxt"},
    {"Label14", 122, 119, Role::fieldUnit, "tstxt"},
    {"Label15", 122, 146, Role::fieldUnit, "tdtxt"},
    {"Label16", 8, 317, Role::credit, nullptr},
    {"Label17", 176, 52, Role::resultCaption, "pntxt"},
    {"pntxt", 184, 71, Role::result, "pntxt"},
    {"untxt", 289, 71, Role::result, "untxt"},
    {"Label20", 279, 52, Role::resultCaption, "untxt"},
    {"Label21", 248, 30, Role::resultUnit, "Mcamptxt"},
    {"Label22", 360, 30, Role::resultUnit, "xmaxtxt"},
    {"Label23", 360, 71, Role::resultUnit, "untxt"},
    {"Label24", 251, 71, Role::resultUnit, "pntxt"},
};
// clang-format on

// The other components.
struct Control {
    const char* name;
    Box box;
    const char* text;  // a button's caption; null otherwise
};
inline constexpr Control drawing{"disegno", {406, 8, 320, 300}, nullptr};
inline constexpr Control beamScheme{"Image1", {75, 199, 250, 112}, nullptr};
inline constexpr Control hiddenText{"testo", {8, 199, 127, 103}, nullptr};
inline constexpr Control calculateButton{"calcolo", {155, 144, 238, 25}, "calcola"};
inline constexpr Control progressBar{"barra", {8, 175, 385, 18}, nullptr};
inline constexpr Control exportButton{"esporta", {406, 314, 320, 22}, "esporta in DXF"};

// The progress bar of a new window: empty, its minimum fixed.
inline constexpr std::int32_t barMinimum = 0;
inline constexpr std::int32_t barMaximum = 100;
inline constexpr std::int32_t barPosition = 0;

// Null when no field or result has that object name.
const Field* fieldNamed(std::string_view name);
const Result* resultNamed(std::string_view name);

// A label's text in a new window.
std::string labelText(const Label& label);

// A field's text in a new window, in `separator`: the form holds it with a
// comma, which a full-stop locale would refuse on the first "calcola".
std::string initialText(const Field& field, char separator);

// The six texts of a new window.
TypedTexts initialTexts(char separator = ',');

// What the page's button that puts them back says.
inline constexpr const char* initialTextsCaption = "Valori iniziali";

// The results for the clipboard, one per line: caption, tab, text, and tab,
// unit where it has one. The exact values first (exactSummary, under their
// title; "—" when the fields give none), then the labels under theirs, the
// largest moment first, as an engineer reads them.
inline constexpr const char* noExactValues = "i dati non si leggono";
std::string copiedResults(const ShownLabels& labels, const ExactResults* exact, char separator);

}  // namespace form

// One field read as every command reads it: its Currency text form, then the
// nearest double.
struct FieldReading {
    const form::Field* field = nullptr;
    bool given = false;
    std::optional<double> value;   // when it reads
    double halfUnit = 0;           // when it reads: half a unit of its last typed digit
    std::optional<Error> failure;  // when given and it does not read

    // Why there is no value, for a list of checks: "Md non indicato", or the
    // symbol and the failure's text.
    std::string problem() const;
};

struct FormReading {
    FieldReading L, Q, Ms, Md, Ts, Td;

    // The four values the calculation takes. Throws, in the order L, Q, Ms,
    // Ts, the failure of the first that does not read (a text not given reads
    // as an empty one).
    BeamInputs beamInputs() const;
};

// Each text read once; never throws for a text.
FormReading readForm(const TypedTexts& texts, char separator);

}  // namespace menutrave
