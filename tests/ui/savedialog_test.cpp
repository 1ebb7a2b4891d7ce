/*
 * Runs one table of typed names through two functions that complete a file name, the dialog's
 * static one on QString and the plain one on bytes. Both must give the same result, so a change to
 * the rule in one of them alone fails here.
 */
#include "ui/savedialog.h"

#include "command/file_names.h"

#include <gtest/gtest.h>

#include <QString>

namespace menutrave::ui {
namespace {

// Only the format's own extension, in any case, keeps a name as typed: any
// other dot is part of the name.
TEST(SaveDialog, AddsTheFormatsExtensionUnlessTheNameEndsWithIt) {
    struct Case {
        const char *typed, *suffix, *used;
    };
    // A closing dot takes the suffix directly, so "/tmp/diagramma." gains "dxf" and no second dot.
    // An empty suffix leaves the name alone.
    const Case cases[] = {
        {"/tmp/grafico momento", "dxf", "/tmp/grafico momento.dxf"},
        {"/tmp/trave 4.6", "dxf", "/tmp/trave 4.6.dxf"},
        {"/tmp/diagramma.txt", "dxf", "/tmp/diagramma.txt.dxf"},
        {"/tmp/a.b/diagramma", "dxf", "/tmp/a.b/diagramma.dxf"},
        {"/tmp/PIANTA.DXF", "dxf", "/tmp/PIANTA.DXF"},
        {"/tmp/pianta.Dxf", "dxf", "/tmp/pianta.Dxf"},
        {"/tmp/piantadxf", "dxf", "/tmp/piantadxf.dxf"},
        {"/tmp/diagramma.", "dxf", "/tmp/diagramma.dxf"},
        {"/tmp/.dxf", "dxf", "/tmp/.dxf"},
        {"relativo", "dxf", "relativo.dxf"},
        {"trave 4.6", "trave", "trave 4.6.trave"},
        {"relazione 2.pdf", "pdf", "relazione 2.pdf"},
        {"tabella.CSV", "csv", "tabella.CSV"},
        {"perch\u00e9 3,5", "csv", "perch\u00e9 3,5.csv"},
        {"nome", "", "nome"},
    };
    for (const Case& c : cases) {
        // Names the row in a failure of either check.
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(
            SaveFileDialog::withDefaultExtension(QString::fromUtf8(c.typed), QString::fromLatin1(c.suffix)),
            QString::fromUtf8(c.used));
        EXPECT_EQ(withDefaultExtension(c.typed, c.suffix), c.used);
    }
}

}  // namespace
}  // namespace menutrave::ui
