#include "ui/savedialog.h"

#include <gtest/gtest.h>

#include <QString>
#include <utility>

namespace menutrave::ui {
namespace {

TEST(SaveDialog, AddsTheDefaultExtensionOnlyWhenTheLastComponentHasNoDot) {
    const std::pair<const char*, const char*> cases[] = {
        {"/tmp/grafico momento", "/tmp/grafico momento.dxf"},
        {"/tmp/diagramma.txt", "/tmp/diagramma.txt"},
        {"/tmp/a.b/diagramma", "/tmp/a.b/diagramma.dxf"},
        {"/tmp/diagramma.", "/tmp/diagramma."},
        {"/tmp/.dxf", "/tmp/.dxf"},
        {"relativo", "relativo.dxf"},
    };
    for (const auto& [typed, used] : cases) {
        EXPECT_EQ(SaveFileDialog::withDefaultExtension(QString::fromUtf8(typed), QStringLiteral("dxf")),
                  QString::fromUtf8(used));
    }
}

}  // namespace
}  // namespace menutrave::ui
