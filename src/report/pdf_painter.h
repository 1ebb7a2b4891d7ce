// What the report's layout draws with: a page of A4 in points from its top
// left corner, text in one of four faces, paths filled or stroked. cairo
// draws through it on the desktop; on the page the drawing is recorded and
// written by the browser's PDF library, so both lay out the same report.
#pragma once

#include <string>
#include <vector>

namespace menutrave::report {

struct Rgb {
    double r, g, b;
};

// DejaVu Sans, its bold and oblique, and DejaVu Sans Mono.
enum class Face { regular, bold, italic, mono };
inline constexpr int faceCount = 4;

class Painter {
public:
    virtual ~Painter() = default;

    virtual void font(Face face, double size) = 0;
    // The advance of `text` (UTF-8) in the current font, unhinted.
    virtual double advance(const std::string& text) = 0;
    // Baseline from (x, y), in the current colour.
    virtual void showText(double x, double y, const std::string& text) = 0;
    // The same turned a quarter anticlockwise: the text reads upwards.
    virtual void showTextUpwards(double x, double y, const std::string& text) = 0;

    virtual void colour(Rgb c, double alpha) = 0;
    virtual void lineWidth(double width) = 0;
    // Lengths on and off; none for a solid line.
    virtual void dash(const std::vector<double>& pattern) = 0;
    virtual void roundJoins() = 0;

    virtual void newPath() = 0;
    virtual void moveTo(double x, double y) = 0;
    virtual void lineTo(double x, double y) = 0;
    // Angles in radians from the x axis towards y (downwards on the page);
    // arc() goes with increasing angle, arcNegative() against it. A current
    // point is joined to the arc's start by a line.
    virtual void arc(double cx, double cy, double radius, double from, double to) = 0;
    virtual void arcNegative(double cx, double cy, double radius, double from, double to) = 0;
    virtual void rectangle(double x, double y, double width, double height) = 0;
    virtual void closePath() = 0;
    virtual void fill() = 0;
    virtual void fillPreserve() = 0;
    virtual void stroke() = 0;

    // The graphics state (colour, line, clip) kept and put back.
    virtual void save() = 0;
    virtual void restore() = 0;
    // The path so far as the clip, consumed.
    virtual void clip() = 0;

    virtual void showPage() = 0;
};

}  // namespace menutrave::report
