/*
 * Draws the two panels of an envelope and reads values back under the pointer. setEnvelope and
 * clear swap the held envelope and ask for a repaint; paintEvent then works out panels, scales and
 * pixel positions afresh from the widget's size and the samples, so a resize leaves nothing stale.
 * The pointer handlers keep a column, which the next paint draws as a dashed line. momentScale and
 * shearScale read the optional envelope unchecked, so their callers must first see that one is
 * held.
 */
#include "ui/envelope_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <algorithm>
#include <cmath>

#include "command/envelope_dialog.h"

namespace menutrave::ui {

namespace {

constexpr int marginLeft = 16;
constexpr int marginRight = 16;
constexpr int titleHeight = 20;
constexpr int gap = 14;

// Room above and below the curves, and never a zero range.
double padded(double v) { return v == 0 ? 1 : v * 1.08; }

}  // namespace

EnvelopeDiagram::EnvelopeDiagram(QWidget* parent) : QWidget(parent) {
    // Without tracking, Qt sends moves only while a button is held, and the readout would not
    // follow a free pointer.
    setMouseTracking(true);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
}

void EnvelopeDiagram::setEnvelope(const Envelope& envelope, char separator) {
    envelope_ = envelope;
    separator_ = separator;
    // The column and the tooltip were read from the envelope before this one, so both go before
    // the repaint.
    hovered_ = -1;
    setToolTip(QString());
    update();
}

void EnvelopeDiagram::clear() {
    envelope_.reset();
    hovered_ = -1;
    setToolTip(QString());
    update();
}

QRect EnvelopeDiagram::momentPanel() const {
    // M gets three fifths of what the two titles and the gap leave. At a height of 420 that is
    // (420 - 40 - 14) * 3 / 5 = 219 rows, from 20 to 238; the shear panel then starts at 238 + 14
    // + 20 = 272 and has 144.
    const int h = (height() - 2 * titleHeight - gap) * 3 / 5;
    return {marginLeft, titleHeight, width() - marginLeft - marginRight, h};
}

QRect EnvelopeDiagram::shearPanel() const {
    const QRect m = momentPanel();
    const int top = m.bottom() + gap + titleHeight;
    return {marginLeft, top, m.width(), height() - top - 4};
}

// Sagging is drawn below the axis, on the side of the bars it needs.
EnvelopeDiagram::Scale EnvelopeDiagram::momentScale() const {
    double lo = 0, hi = 0;
    for (const EnvelopeSample& s : envelope_->samples) {
        lo = std::min(lo, s.Mmin);
        hi = std::max(hi, s.Mmax);
    }
    return {padded(lo), padded(hi)};
}

EnvelopeDiagram::Scale EnvelopeDiagram::shearScale() const {
    double lo = 0, hi = 0;
    for (const EnvelopeSample& s : envelope_->samples) {
        lo = std::min(lo, s.Vmin);
        hi = std::max(hi, s.Vmax);
    }
    // Positive shear goes upwards, so the largest value takes the top edge, the reverse of
    // momentScale.
    return {padded(hi), padded(lo)};
}

int EnvelopeDiagram::rowOf(const QRect& panel, const Scale& scale, double value) {
    // Either edge may hold the larger value, since both differences change sign together. With top
    // -54, bottom 108 and 219 rows starting at 20, the value 0 gives t = 1/3 and row 20 + 73 = 93.
    const double t = (value - scale.top) / (scale.bottom - scale.top);
    return panel.top() + int(std::lround(t * (panel.height() - 1)));
}

int EnvelopeDiagram::momentAxisY() const { return envelope_ ? rowOf(momentPanel(), momentScale(), 0) : -1; }
int EnvelopeDiagram::shearAxisY() const { return envelope_ ? rowOf(shearPanel(), shearScale(), 0) : -1; }

int EnvelopeDiagram::columnOf(double x) const {
    const QRect p = momentPanel();
    const double L = envelope_ && envelope_->L > 0 ? envelope_->L : 1;
    return p.left() + int(std::lround(x / L * (p.width() - 1)));
}

double EnvelopeDiagram::abscissaAt(int column) const {
    const QRect p = momentPanel();
    const double L = envelope_ ? envelope_->L : 0;
    // Undoes columnOf to within a pixel; columns outside the panel count as its edges. With 528
    // columns starting at 16, column 16 gives 0 and column 543 gives L.
    const double t = double(std::clamp(column, p.left(), p.right()) - p.left()) / (p.width() - 1);
    return t * L;
}

void EnvelopeDiagram::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!envelope_ || envelope_->samples.empty()) return;
    const Envelope& env = *envelope_;
    const QColor axis(90, 90, 90);

    struct Panel {
        QRect rect;
        Scale scale;
        const char* title;
        double EnvelopeSample::*largest;
        double EnvelopeSample::*smallest;
    };
    const Panel panels[] = {
        {momentPanel(), momentScale(), envelopeDialog::diagramM, &EnvelopeSample::Mmax,
         &EnvelopeSample::Mmin},
        {shearPanel(), shearScale(), envelopeDialog::diagramV, &EnvelopeSample::Vmax, &EnvelopeSample::Vmin},
    };
    for (const Panel& panel : panels) {
        painter.setPen(Qt::black);
        painter.drawText(
            QRect(panel.rect.left(), panel.rect.top() - titleHeight, panel.rect.width(), titleHeight),
            Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8(panel.title));
        const int zero = rowOf(panel.rect, panel.scale, 0);
        painter.setPen(QPen(axis, 1));
        painter.drawLine(panel.rect.left(), zero, panel.rect.right(), zero);
        painter.drawLine(panel.rect.left(), panel.rect.top(), panel.rect.left(), panel.rect.bottom());
        painter.drawLine(panel.rect.right(), panel.rect.top(), panel.rect.right(), panel.rect.bottom());
        // Unblended, so that each curve keeps its own colour.
        painter.setRenderHint(QPainter::Antialiasing, false);
        // The smallest curve comes second and so covers the largest where both fall on the same
        // pixels.
        for (auto [member, colour] :
             {std::pair{panel.largest, largestColour()}, std::pair{panel.smallest, smallestColour()}}) {
            QPolygon line;
            for (const EnvelopeSample& s : env.samples)
                line << QPoint(columnOf(s.x), rowOf(panel.rect, panel.scale, s.*member));
            painter.setPen(QPen(colour, 2));
            painter.drawPolyline(line);
        }
    }
    // Where the bars are cut: a mark on the axis at each zero of each curve.
    const QRect m = momentPanel();
    const int zero = momentAxisY();
    const auto marks = [&](const std::vector<Ext>& xs, QColor colour, int side) {
        colour = colour.darker(140);  // apart from the curve's own pixels
        painter.setPen(QPen(colour, 1));
        painter.setBrush(colour);
        for (Ext x : xs) {
            const int c = columnOf(x.store());
            // The tip stands on the axis. Rows grow downwards, so side 1 puts the base below and
            // -1 above, which keeps the marks of the two curves apart at one abscissa.
            painter.drawPolygon(
                QPolygon({QPoint(c, zero), QPoint(c - 5, zero + side * 9), QPoint(c + 5, zero + side * 9)}));
        }
        painter.setBrush(Qt::NoBrush);
    };
    marks(env.maxZeros, largestColour(), 1);
    marks(env.minZeros, smallestColour(), -1);
    // Legend.
    painter.setPen(Qt::black);
    int lx = m.right() - 250;
    for (auto [caption, colour] : {std::pair{envelopeTexts::curveMmax, largestColour()},
                                   std::pair{envelopeTexts::curveMmin, smallestColour()}}) {
        painter.fillRect(lx, 6, 14, 4, colour);
        // One legend serves both panels, as they share the two colours; section drops the
        // caption's first word.
        painter.drawText(QRect(lx + 18, 0, 110, titleHeight - 2), Qt::AlignLeft | Qt::AlignVCenter,
                         QString::fromUtf8(caption).section(' ', 1));
        lx += 120;
    }
    if (hovered_ >= 0) {
        painter.setPen(QPen(QColor(120, 120, 120), 1, Qt::DashLine));
        painter.drawLine(hovered_, m.top(), hovered_, shearPanel().bottom());
    }
}

void EnvelopeDiagram::mouseMoveEvent(QMouseEvent* event) {
    if (!envelope_) return;
    const int column = int(event->position().x());
    const QRect m = momentPanel();
    if (column < m.left() || column > m.right()) {
        // The side margins count as outside. leaveEvent does not use its argument, so a mouse
        // event will do.
        leaveEvent(event);
        return;
    }
    hovered_ = column;
    const QString text =
        QString::fromStdString(envelopeDialog::sectionText(*envelope_, Ext(abscissaAt(column)), separator_));
    setToolTip(text);
    QToolTip::showText(event->globalPosition().toPoint(), text, this);
    update();
}

void EnvelopeDiagram::leaveEvent(QEvent*) {
    hovered_ = -1;
    setToolTip(QString());
    QToolTip::hideText();
    update();
}

}  // namespace menutrave::ui
