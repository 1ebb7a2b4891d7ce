// A click on "calcola" for a 1000 m span against the same command without a
// window: what the window adds (label texts, bar repaints, the picture of the
// surface) must stay small beside the calculation itself.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "command/form.h"
#include "command/memory_window.h"
#include "ui/application.h"
#include "ui/window.h"

namespace {

using namespace menutrave;

// The window's other fields keep their initial texts.
TypedTexts longSpan() {
    TypedTexts texts = form::initialTexts();
    texts.L = "1000";
    return texts;
}

// One application for the whole run, drawing off screen unless told
// otherwise; never destroyed, as it must outlive every window.
ui::Application& application() {
    static ui::Application* app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "menutrave_bench";
        static char* argv[] = {name, nullptr};
        return new ui::Application(argc, argv);
    }();
    return *app;
}

void BM_CalculateWithoutWindow_L1000(benchmark::State& state) {
    MemoryWindow effects;
    const TypedTexts texts = longSpan();
    for (auto _ : state) {
        calculate(texts, ',', effects);
        benchmark::DoNotOptimize(effects.doc.lineCount());
    }
}
BENCHMARK(BM_CalculateWithoutWindow_L1000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The click as the user makes it, through the application's event dispatch,
// and the repaint that follows it.
void BM_CalcolaClick_L1000(benchmark::State& state) {
    application();
    ui::Ttmenutrave window([] { return ','; });
    window.setTypedTexts(longSpan());
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        state.SkipWithError("the window was never shown");
        return;
    }
    auto* calcolo = window.findChild<QPushButton*>(QStringLiteral("calcolo"));
    for (auto _ : state) {
        QTest::mouseClick(calcolo, Qt::LeftButton);
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(window.dxfDocument().lineCount());
    }
    if (window.dxfDocument().lineCount() != 1600056) state.SkipWithError("the calculation did not complete");
}
BENCHMARK(BM_CalcolaClick_L1000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
