// A calculation's effects kept in memory, starting from what a new window
// shows: the batch command's window, the page's, and the reference the
// window is checked against.
#pragma once

#include <memory>
#include <string>

#include "command/calculate.h"
#include "command/form.h"

namespace menutrave {

struct MemoryWindow final : CalculationEffects {
    ShownLabels labels;
    std::int32_t barMaximum = form::barMaximum;
    std::int32_t barPosition = form::barPosition;
    std::int32_t width = form::drawing.box.width, height = form::drawing.box.height;  // the drawing area
    std::unique_ptr<Surface> drawing;  // none until the first calculation
    DxfDocument doc;
    // A batch run asks only for what it saves.
    bool surfaceWanted = true, documentWanted = true;

    void showIntervalCount(const std::string& t) override { labels.ntxt = t; }
    void showFirstZero(const std::string& t) override { labels.pntxt = t; }
    void showLastZero(const std::string& t) override { labels.untxt = t; }
    void showMaxMoment(const std::string& t) override { labels.Mcamptxt = t; }
    void showMaxPosition(const std::string& t) override { labels.xmaxtxt = t; }
    void setBarMaximum(std::int32_t m) override { barMaximum = m; }
    void setBarPosition(std::int32_t p) override { barPosition = p; }
    Surface& surface() override {
        if (!drawing) drawing = std::make_unique<Surface>(width, height);
        return *drawing;
    }
    DxfDocument& document() override { return doc; }
    bool drawsSurface() const override { return surfaceWanted; }
    bool keepsDocument() const override { return documentWanted; }
};

}  // namespace menutrave
