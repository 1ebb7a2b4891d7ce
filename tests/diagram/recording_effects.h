// A RoadEffects that keeps everything a calculation shows, as the window would.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "diagram/road.h"

namespace menutrave::testing {

struct RecordingEffects : RoadEffects {
    static constexpr const char* initialLabel = "000,00";

    std::string ntxt = initialLabel, pntxt = initialLabel, untxt = initialLabel,
                Mcamptxt = initialLabel, xmaxtxt = initialLabel;
    std::int32_t barMaximum = 100;
    std::int32_t barPosition = 0;
    std::int32_t width = 320, height = 300;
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

inline const TypedInputs defaultInputs{"4,6", "70,75", "37,31", "129,19"};

}  // namespace menutrave::testing
