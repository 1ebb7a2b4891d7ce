// The envelope's diagram: M above, V below, each with its largest and
// smallest curve over the rows, the zero crossings of M marked; the pointer
// shows the values at its abscissa and the rows that give them.
#pragma once

#include <QColor>
#include <QRect>
#include <QWidget>
#include <optional>

#include "command/envelope.h"
#include "diagram/palette.h"

namespace menutrave::ui {

class EnvelopeDiagram : public QWidget {
    Q_OBJECT

public:
    explicit EnvelopeDiagram(QWidget* parent = nullptr);

    void setEnvelope(const Envelope& envelope, char separator);
    void clear();
    bool hasEnvelope() const { return envelope_.has_value(); }

    // The palette's, as every output of the envelope draws them.
    static QColor largestColour() { return colourOf(largestCurveColour); }
    static QColor smallestColour() { return colourOf(smallestCurveColour); }
    static QColor colourOf(const CurveColour& c) { return {c.red, c.green, c.blue}; }

    // Where the curves are drawn, and the abscissa under a pixel column.
    QRect momentPanel() const;
    QRect shearPanel() const;
    int momentAxisY() const;
    int shearAxisY() const;
    int columnOf(double x) const;
    double abscissaAt(int column) const;

    QSize sizeHint() const override { return {560, 420}; }
    QSize minimumSizeHint() const override { return {320, 240}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    struct Scale {
        double top = 0, bottom = 0;  // the values at the panel's edges
    };
    Scale momentScale() const;
    Scale shearScale() const;
    static int rowOf(const QRect& panel, const Scale& scale, double value);

    std::optional<Envelope> envelope_;
    char separator_ = ',';
    int hovered_ = -1;  // the column under the pointer, -1 for none
};

}  // namespace menutrave::ui
