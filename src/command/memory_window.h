// A calculation's effects kept in memory, starting from what a new window
// shows: the batch command's window, and the reference the window is checked
// against.
#pragma once

#include <memory>
#include <string>

#include "command/calculate.h"
#include "command/new_window.h"

namespace menutrave {

struct MemoryWindow final : CalculationEffects {
    std::string ntxt = newWindow::resultText, pntxt = newWindow::resultText, untxt = newWindow::resultText,
                Mcamptxt = newWindow::resultText, xmaxtxt = newWindow::resultText;
    std::int32_t barMaximum = newWindow::barMaximum;
    std::int32_t barPosition = newWindow::barPosition;
    std::int32_t width = newWindow::drawingWidth, height = newWindow::drawingHeight;  // the drawing area
    std::unique_ptr<Surface> drawing;  // none until the first calculation
    DxfDocument doc;

    void showIntervalCount(const std::string& t) override { ntxt = t; }
    void showFirstZero(const std::string& t) override { pntxt = t; }
    void showLastZero(const std::string& t) override { untxt = t; }
    void showMaxMoment(const std::string& t) override { Mcamptxt = t; }
    void showMaxPosition(const std::string& t) override { xmaxtxt = t; }
    void setBarMaximum(std::int32_t m) override { barMaximum = m; }
    void setBarPosition(std::int32_t p) override { barPosition = p; }
    Surface& surface() override {
        if (!drawing) drawing = std::make_unique<Surface>(width, height);
        return *drawing;
    }
    DxfDocument& document() override { return doc; }
};

// The five result labels by object name, in the order the command sets them.
struct ResultLabel {
    const char* name;
    std::string MemoryWindow::*text;
};
inline constexpr ResultLabel resultLabels[] = {
    {"ntxt", &MemoryWindow::ntxt},       {"pntxt", &MemoryWindow::pntxt},
    {"untxt", &MemoryWindow::untxt},     {"Mcamptxt", &MemoryWindow::Mcamptxt},
    {"xmaxtxt", &MemoryWindow::xmaxtxt},
};

}  // namespace menutrave
