// Prints, one a line, the texts the core gives the page to show: the form's
// captions and units, the menu, the checks' dialog and lines, the results'
// marks and every message (with a plain word where a message quotes a name,
// a path or a typed text). The fonts' test holds each character against the
// fonts the page serves.
#include <cstdio>
#include <string>
#include <vector>

#include "calc/error.h"
#include "command/checks.h"
#include "command/combinations.h"
#include "command/envelope.h"
#include "command/envelope_dialog.h"
#include "command/form.h"
#include "command/menu.h"
#include "command/program.h"
#include "command/project_data.h"
#include "command/units.h"

namespace {

using namespace menutrave;

// Takes a std::string so that literals, stored captions and built messages all pass through one
// function. The text goes in as an argument to %s, never as the format, so a percent sign in a
// caption is printed as it stands. A text with line breaks of its own takes several lines of
// output.
void print(const std::string& text) { std::printf("%s\n", text.c_str()); }

// Runs the checks once and draws both the verdict and the detailed text from the same lines, so
// the two always describe one run. The comma is the decimal mark, so numbers with decimals in the
// given texts must be typed as "4,6".
void printChecks(const TypedTexts& texts) {
    const std::vector<CheckLine> lines = runChecksOn(texts, ',', Minus::sign);
    print(checksVerdict(lines));
    print(checksText(lines));
}

}  // namespace

// Texts held in tables, such as form::labels or menu::entries, are walked whole, so a new entry
// there is printed without a change here. Texts named one by one or in a braced list are not: a
// new one needs its own line, or its characters never reach the output.
int main() {
    print(form::title);
    print(form::initialResult);
    print(form::noResult);
    print(form::creditText);
    print(form::calculateButton.text);
    print(form::exportButton.text);
    print(form::initialTextsCaption);
    print(form::noExactValues);
    for (const form::Label& label : form::labels) print(form::labelText(label));
    for (const form::Field& field : form::fields) print(form::initialText(field, ','));
    print(units::length);
    print(units::force);
    print(units::load);
    print(units::moment);

    for (const menu::Menu& entry : menu::menus) print(entry.title);
    for (const menu::Entry& entry : menu::entries) {
        // Separators are left out. The caption is made a std::string first so that + joins the
        // texts; the tab keeps caption and shortcut apart on one line.
        if (!menu::isSeparator(entry)) print(std::string(entry.caption) + "\t" + entry.shortcut);
    }
    for (const project::Field& field : project::fields) print(field.caption);
    for (const char* about : {code::name, code::purpose, code::licence, code::licenceTerms}) {
        print(about);
    }

    print(checksDialog::title);
    print(checksDialog::intro);
    for (const char* column : checksDialog::columns) print(column);
    // The groups are listed by hand, as are the verdicts below: a value added to either enum
    // compiles without being printed until it is added here.
    for (CheckGroup group : {CheckGroup::exactValues, CheckGroup::equilibrium, CheckGroup::shownValues}) {
        print(groupTitle(group));
    }
    for (Verdict verdict :
         {Verdict::withinTolerance, Verdict::beyondTolerance, Verdict::information, Verdict::notChecked}) {
        print(verdictText(verdict));
    }
    // The initial inputs; ends that do not balance, with no load and a
    // missing field; a load lifting the span.
    printChecks(form::initialTexts(','));
    // std::nullopt gives no text at all for the last field, unlike the "x" in the next call, which
    // is given but is not a number.
    printChecks({"10", "5", "3", "7", "20", std::nullopt});
    printChecks({"4,6", "0", "0", "0", "0", "x"});
    printChecks({"4,6", "-70,75", "37,31", "129,19", "-10", "-300"});

    // The combinations' dialog, and an envelope's summary with every group.
    for (const char* text :
         {envelopeTexts::title, envelopeTexts::menuEntry, envelopeTexts::linearity, envelopeDialog::calculate,
          envelopeDialog::addRow, envelopeDialog::removeRow, envelopeDialog::pasteCaption,
          envelopeDialog::pasteButton, envelopeDialog::spanNote, envelopeDialog::diagramCaption,
          envelopeDialog::pointHint}) {
        print(text);
    }
    for (const char* column : rowColumns) print(column);
    for (const RowKindName& kind : rowKindNames) print(kind.text);
    for (const envelopeDialog::SpanField& field : envelopeDialog::spanFields)
        print(std::string(field.caption) + " " + field.unit);
    CombinationTable table;
    // Cells are split by semicolons because the comma is the decimal mark. The numbers agree with
    // the span of 5 used below: 35 × 5 / 2 = 87,5 and 20 × 5 / 2 = 50, as for a uniform load with
    // equal end moments. Change the span and these together.
    table.rows = parseCombinationRows(
        "a;35;68,75;68,75;87,5;87,5;SLU\nb;20;68,75;68,75;50;50;SLE quasi permanente\n", ',');
    table.widthLeft = table.widthRight = "0,3";
    table.distanceD = "0,25";
    table.EI = "120000";
    // The table must be filled before this call; both texts below are then built from the one
    // envelope.
    const Envelope envelope = computeEnvelope("5", table, ',');
    print(envelopeText(envelope, ','));
    print(envelopeDialog::sectionText(envelope, 0, ','));
    print(messages::unknownRowKind("x"));
    print(messages::combinationCell(1, "Ms", "x"));
    print(messages::noCombinationRows);
    // One message is passed into another, so a single call brings out the words of both.
    print(messages::keptRowsDropped(messages::keptRowsNotTable));

    namespace m = messages;
    print(m::invalidFloat("x"));
    print(m::invalidInteger("x"));
    print(m::invalidOperation);
    print(m::propertyOutOfRange("x"));
    print(m::cannotCreateFile("x", "x"));
    print(m::streamWriteError);
    print(m::downloadTooLarge(2000500000));
    print(m::cannotCreateFileItalian("x", "x"));
    print(m::cannotWriteFile("x", "x"));
    print(m::sameFileTwice("x"));
    // The messages around this list get "x" for their variable parts, so the reasons need lines of
    // their own.
    for (const char* reason :
         {m::reason::notFound,  m::reason::accessDenied,  m::reason::notPermitted,  m::reason::readOnly,
          m::reason::noSpace,   m::reason::quotaExceeded, m::reason::tooLarge,      m::reason::isFolder,
          m::reason::notFolder, m::reason::nameTooLong,   m::reason::invalidName,   m::reason::deviceError,
          m::reason::inUse,     m::reason::linkLoop,      m::reason::otherDisk,     m::reason::tooManyOpen,
          m::reason::noReader,  m::reason::readerGone,    m::reason::alreadyExists, m::reason::busy,
          m::reason::noMemory,  m::reason::notSupported,  m::reason::incomplete}) {
        print(reason);
    }
    print(m::cannotKeepEarlierCopy("x", "x"));
    print(m::moduleMissing("x", "x"));
    print(m::moduleNotOfThisProgram);
    print(m::moduleOfAnotherVersion);
    print(m::malformedReport(1));
    print(m::unknownSystemError(-1));
    print(m::outOfMemory);
    print(m::unknownFailure);
    print(m::fileProblem("x", "x"));
    print(m::savedInputsLine(1, "x"));
    print(m::fieldHasLineBreak("x"));
    print(m::fieldNotUtf8("x"));
    print(m::fileNotUtf8);
    print(m::loneCarriageReturn);
    print(m::nulCharacter);
    print(m::missingEquals);
    print(m::unknownFieldName("x", "x"));
    print(m::fieldGivenTwice("x"));
    print(m::missingFields("x"));
    print(m::notAFile);
    print(m::tooLargeForBeamData);
    // The step is handed over as text, already written with its decimal comma.
    print(m::tableStepNotMultiple("0,01"));
    print(m::tableStepNotPositive);
    print(m::tableNegativeSpan);
    print(m::tableTooLong(1));
    print(m::badDrawingScale("x", 1));
    print(m::shearsNotFromEquilibrium("x"));
    print(m::spanNotPositive);
    print(m::staleResults);
    return 0;
}
