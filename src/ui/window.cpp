#include "ui/window.h"

#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QStyleOptionProgressBar>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include "calc/error.h"
#include "command/form.h"
#include "command/menu.h"
#include "ui/actions.h"
#include "ui/application.h"
#include "ui/artwork.h"
#include "ui/fonts.h"
#include "ui/savedialog.h"

namespace menutrave::ui {

namespace {

const QColor windowColour(79, 167, 255);  // the colour value 16754511
// A button's face, as on the system the window was drawn for.
const QColor buttonFace(240, 240, 240);
const QColor focusRing(Qt::black);
constexpr int focusRingInset = 2, focusRingWidth = 2;
// Results of earlier values: a grey that keeps 4.5:1 against the blue.
const QColor staleGrey(56, 56, 56);
const char* const drawingDescription =
    "Il diagramma del momento lungo la campata, in nero su bianco, con la linea di chiusura e l'asse; "
    "vuoto fino al primo calcolo.";
// About 30 pictures of the bar a second while a long calculation runs.
constexpr qint64 barRepaintMs = 33;

// Acts on a click, and on Space or Enter while it has the focus, but is no
// default button: Enter elsewhere in the window runs nothing.
class CommandButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        const auto chorded = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        if (enter && !chorded) {
            event->accept();
            click();
            return;
        }
        QPushButton::keyPressEvent(event);
    }

    // The style's own focus frame is drawn in the highlight colour, a blue
    // that vanishes against the window's: a black ring inside the border
    // shows the focus on any face.
    void paintEvent(QPaintEvent* event) override {
        QPushButton::paintEvent(event);
        if (!hasFocus()) return;
        QPainter painter(this);
        const QRect ring = rect().adjusted(focusRingInset, focusRingInset, -focusRingInset, -focusRingInset);
        const int w = focusRingWidth;
        painter.fillRect(QRect(ring.left(), ring.top(), ring.width(), w), focusRing);
        painter.fillRect(QRect(ring.left(), ring.bottom() - w + 1, ring.width(), w), focusRing);
        painter.fillRect(QRect(ring.left(), ring.top(), w, ring.height()), focusRing);
        painter.fillRect(QRect(ring.right() - w + 1, ring.top(), w, ring.height()), focusRing);
    }
};

// A range of 0 to 0 makes the style animate the bar as busy; here it means
// no room for progress, so it is drawn still and empty.
class StillBar : public QProgressBar {
public:
    using QProgressBar::QProgressBar;

protected:
    void paintEvent(QPaintEvent* event) override {
        if (minimum() != maximum()) {
            QProgressBar::paintEvent(event);
            return;
        }
        QStyleOptionProgressBar option;
        initStyleOption(&option);
        option.minimum = 0;
        option.maximum = 1;
        option.progress = 0;
        QPainter painter(this);
        style()->drawControl(QStyle::CE_ProgressBar, &option, &painter, this);
    }
};

// The least room between a result and its unit when the value has grown.
constexpr int unitGap = 4;

// Labels size themselves to their caption; only their top-left is fixed.
QLabel* makeLabel(QWidget* parent, const form::Label& spec) {
    auto* label = new QLabel(QString::fromStdString(form::labelText(spec)), parent);
    label->setObjectName(QString::fromLatin1(spec.name));
    label->setTextFormat(Qt::PlainText);
    label->move(spec.left, spec.top);
    label->resize(label->sizeHint());
    return label;
}

QLineEdit* makeField(QWidget* parent, const form::Field& field, char separator) {
    auto* edit = new QLineEdit(QString::fromStdString(form::initialText(field, separator)), parent);
    edit->setObjectName(QString::fromLatin1(field.name));
    edit->setMaxLength(std::numeric_limits<int>::max());
    edit->setGeometry(form::fieldLeft, field.top, form::fieldWidth, form::fieldHeight);
    return edit;
}

QRect rectOf(const form::Control& control) {
    return QRect(control.box.left, control.box.top, control.box.width, control.box.height);
}

std::size_t indexOf(const form::Field* field) { return std::size_t(field - std::begin(form::fields)); }
std::size_t indexOf(const form::Result* result) { return std::size_t(result - std::begin(form::results)); }

}  // namespace

QPoint centredPosition(QSize frameSize, const QRect& screen, const QRect& desktop) {
    const int left = screen.left() + (screen.width() - frameSize.width()) / 2;
    const int top = screen.top() + (screen.height() - frameSize.height()) / 2;
    return QPoint(std::max(left, desktop.left()), std::max(top, desktop.top()));
}

DrawingArea::DrawingArea(QWidget* parent) : QWidget(parent) {}

void DrawingArea::setPicture(const Surface& surface) {
    // Black 0 and white 1 become grey levels 0 and 255.
    QImage picture(surface.width(), surface.height(), QImage::Format_Grayscale8);
    const std::uint8_t* source = surface.data();
    for (int row = 0; row < surface.height(); ++row) {
        uchar* line = picture.scanLine(row);
        for (int column = 0; column < surface.width(); ++column) {
            line[column] = *source++ == Surface::black ? 0 : 255;
        }
    }
    picture.setDevicePixelRatio(devicePixelRatioF());
    picture_ = std::move(picture);
    update();
}

void DrawingArea::paintEvent(QPaintEvent*) {
    if (picture_.isNull()) return;
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), picture_);
}

Ttmenutrave::Ttmenutrave(SeparatorSource separatorSource, QWidget* parent)
    : QWidget(parent), separatorSource_(std::move(separatorSource)) {
    separator_ = separatorSource_();
    setObjectName(QString::fromLatin1(form::windowName));
    setWindowTitle(QString::fromLatin1(form::title));
    setWindowIcon(applicationIcon());
    setFont(tahoma(11, false));
    // Every colour role set here, so that no desktop theme, light or dark,
    // reaches the controls: black text on the blue, white fields.
    setPalette(QPalette(buttonFace, windowColour));
    setAutoFillBackground(true);

    // The menu bar first, then the client area as the window had it alone.
    barraMenu = new QMenuBar(this);
    barraMenu->setObjectName(QString::fromLatin1(menu::barName));
    areaCliente = new QWidget(this);
    areaCliente->setObjectName(QStringLiteral("areaCliente"));
    areaCliente->setAutoFillBackground(true);
    areaCliente->setGeometry(0, 0, form::clientWidth, form::clientHeight);

    createComponents();
    actions_ = std::make_unique<WindowActions>(*this);
    actions_->fillMenuBar(*barraMenu);
    placeMenuBar();

    resize(form::clientWidth, barraMenu->height() + form::clientHeight);
    centreOnPrimaryScreen();
}

// The bar takes its own height; the client area starts below it and keeps
// its size, so the window grows by the bar.
void Ttmenutrave::placeMenuBar() {
    const int height = barraMenu->sizeHint().height();
    barraMenu->setGeometry(0, 0, std::max(width(), form::clientWidth), height);
    areaCliente->move(0, height);
}

void Ttmenutrave::resizeEvent(QResizeEvent* event) {
    barraMenu->resize(std::max(event->size().width(), form::clientWidth), barraMenu->height());
    QWidget::resizeEvent(event);
}

void Ttmenutrave::centreOnPrimaryScreen() {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(centredPosition(frameGeometry().size(), screen->geometry(), screen->virtualGeometry()));
    }
}

void Ttmenutrave::showEvent(QShowEvent* event) {
    // Once more when the frame's size is known, then never again.
    if (!shownOnce_ && !event->spontaneous()) {
        shownOnce_ = true;
        centreOnPrimaryScreen();
    }
    QWidget::showEvent(event);
}

Ttmenutrave::~Ttmenutrave() = default;

void Ttmenutrave::createComponents() {
    QWidget* const area = areaCliente;
    resultFont_ = tahoma(13, true);
    const QFont& resultFont = resultFont_;
    const QFont creditFont = timesNewRoman(16, true, true);

    std::vector<QLabel*> labels;  // in the order of form::labels
    for (const form::Label& c : form::labels) {
        QLabel* label = makeLabel(area, c);
        labels.push_back(label);
        if (c.role == form::Role::result) {
            label->setFont(resultFont);
            label->resize(label->sizeHint());
            const form::Result* spec = form::resultNamed(c.of);
            results_[indexOf(spec)].spec = spec;
            results_[indexOf(spec)].value = label;
        } else if (c.role == form::Role::credit) {
            label->setFont(creditFont);
            label->resize(label->sizeHint());
            QPalette white = label->palette();
            white.setColor(QPalette::WindowText, Qt::white);
            label->setPalette(white);
        }
    }

    disegno = new DrawingArea(area);
    disegno->setObjectName(QString::fromLatin1(form::drawing.name));
    disegno->setGeometry(rectOf(form::drawing));
    disegno->setAccessibleName(QStringLiteral("diagramma del momento"));
    disegno->setAccessibleDescription(QString::fromUtf8(drawingDescription));

    auto* Image1 = new QLabel(area);
    Image1->setObjectName(QString::fromLatin1(form::beamScheme.name));
    Image1->setGeometry(rectOf(form::beamScheme));
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image1->setPixmap(QPixmap::fromImage(transparentByBottomLeft(beamSchemePicture())));
    Image1->setAccessibleName(QStringLiteral("schema della trave"));
    Image1->setAccessibleDescription(
        QStringLiteral("I versi positivi dei dati: il carico Q verso il basso su tutta la luce L, il "
                       "momento Ms antiorario all'estremo sinistro, Md orario all'estremo destro, i "
                       "tagli Ts e Td verso l'alto."));

    // Held by the window as its document instead: see document_.
    auto* testo = new QPlainTextEdit(area);
    testo->setObjectName(QString::fromLatin1(form::hiddenText.name));
    testo->setGeometry(rectOf(form::hiddenText));
    testo->setVisible(false);

    for (const form::Field& field : form::fields) fields_.push_back(makeField(area, field, separator_));

    calcolo = new CommandButton(QString::fromLatin1(form::calculateButton.text), area);
    calcolo->setObjectName(QString::fromLatin1(form::calculateButton.name));
    calcolo->setGeometry(rectOf(form::calculateButton));
    calcolo->setAutoDefault(false);
    connect(calcolo, &QPushButton::clicked, this, [this] { dispatch(&Ttmenutrave::calcoloClick); });

    barra = new StillBar(area);
    barra->setObjectName(QString::fromLatin1(form::progressBar.name));
    barra->setGeometry(rectOf(form::progressBar));
    barra->setOrientation(Qt::Horizontal);
    barra->setRange(form::barMinimum, form::barMaximum);
    barra->setValue(form::barPosition);
    barra->setTextVisible(false);
    barra->setFocusPolicy(Qt::NoFocus);
    barra->setAccessibleName(QStringLiteral("avanzamento del calcolo"));

    esporta = new CommandButton(QString::fromLatin1(form::exportButton.text), area);
    esporta->setObjectName(QString::fromLatin1(form::exportButton.name));
    esporta->setGeometry(rectOf(form::exportButton));
    esporta->setAutoDefault(false);
    connect(esporta, &QPushButton::clicked, this, [this] { dispatch(&Ttmenutrave::esportaClick); });

    sd = new SaveFileDialog(area);

    // Captions and units now that their fields and results exist: a field is
    // named by its caption and unit, a result by its caption, value and unit.
    for (std::size_t k = 0; k < std::size(form::labels); ++k) {
        using form::Role;
        const form::Label& c = form::labels[k];
        if (c.role == Role::fieldCaption) {
            const form::Field* field = form::fieldNamed(c.of);
            QLineEdit* edit = fields_[indexOf(field)];
            labels[k]->setBuddy(edit);
            edit->setAccessibleName(QString::fromLatin1(field->caption) + QStringLiteral(", ") +
                                    QString::fromLatin1(field->unit));
        } else if (c.role == Role::resultCaption) {
            labels[k]->setBuddy(results_[indexOf(form::resultNamed(c.of))].value);
        } else if (c.role == Role::resultUnit) {
            ResultLabel& result = results_[indexOf(form::resultNamed(c.of))];
            result.unit = labels[k];
            result.unitLeft = c.left;
        }
    }
    for (ResultLabel& result : results_) showResult(result, shown_.*result.spec->text);

    // Enter in a field runs "calcola"; any change of a field, typed or
    // written by a command, leaves the results behind the fields.
    for (QLineEdit* edit : fields_) {
        connect(edit, &QLineEdit::returnPressed, this, [this] { dispatch(&Ttmenutrave::calcoloClick); });
        connect(edit, &QLineEdit::textChanged, this, [this] { markResultsStale(); });
    }

    std::vector<QWidget*> tabOrder(fields_.begin(), fields_.end());
    tabOrder.insert(tabOrder.end(), {calcolo, testo, barra, esporta});
    for (std::size_t i = 1; i < tabOrder.size(); ++i) setTabOrder(tabOrder[i - 1], tabOrder[i]);
    fields_.front()->setFocus();
}

// The label keeps its top-left corner and takes the size of its text; a unit
// moves right to clear a value wider than the room left for it, and back.
void Ttmenutrave::showResult(ResultLabel& result, const std::string& text) {
    shown_.*result.spec->text = text;
    QLabel* value = result.value;
    // Sized in the result font as designed: the mark never moves anything.
    value->setFont(resultFont_);
    value->setText(QString::fromStdString(text));
    value->resize(value->sizeHint());
    QString name = QString::fromLatin1(result.spec->caption) + QStringLiteral(": ") + value->text();
    if (result.unit) {
        name += QLatin1Char(' ') + QString::fromLatin1(result.spec->unit);
        const int left = std::max(result.unitLeft, value->geometry().right() + 1 + unitGap);
        result.unit->move(left, result.unit->y());
    }
    value->setAccessibleName(name);
    applyMark(result);
}

void Ttmenutrave::markResultsStale() {
    if (stale_) return;
    // The initial texts are no results of anything.
    const ShownLabels initial;
    for (const form::Result& r : form::results) {
        if (shown_.*r.text != initial.*r.text) {
            setStale(true);
            return;
        }
    }
}

void Ttmenutrave::setStale(bool stale) {
    stale_ = stale;
    for (ResultLabel& result : results_) applyMark(result);
    const QString note = QString::fromUtf8(messages::staleResults) + QLatin1Char('.');
    disegno->setToolTip(stale ? note : QString());
    disegno->setAccessibleDescription(QString::fromUtf8(drawingDescription) +
                                      (stale ? QLatin1Char(' ') + note : QString()));
}

// Grey italic, and said in words, without touching the text or the size.
void Ttmenutrave::applyMark(ResultLabel& result) {
    QLabel* value = result.value;
    QFont font = resultFont_;
    font.setItalic(stale_);
    value->setFont(font);
    QPalette palette = value->palette();
    palette.setColor(QPalette::WindowText,
                     stale_ ? staleGrey : areaCliente->palette().color(QPalette::WindowText));
    value->setPalette(palette);
    const QString note = stale_ ? QString::fromUtf8(messages::staleResults) + QLatin1Char('.') : QString();
    value->setToolTip(note);
    value->setAccessibleDescription(note);
}

void Ttmenutrave::dispatch(void (Ttmenutrave::*command)()) {
    // Qt's own frames are built without exception support, so an error must
    // not unwind through them: it is shown here, as the event loop would.
    try {
        (this->*command)();
    } catch (...) {
        Application* app = Application::running();
        if (!app) throw;
        app->showCurrentError();
    }
}

TypedTexts Ttmenutrave::typedTexts() const {
    TypedTexts typed;
    for (std::size_t k = 0; k < fields_.size(); ++k)
        typed.*form::fields[k].text = fields_[k]->text().toStdString();
    return typed;
}

void Ttmenutrave::setTypedTexts(const TypedTexts& texts) {
    for (std::size_t k = 0; k < fields_.size(); ++k) {
        const std::string text = (texts.*form::fields[k].text).value_or(std::string());
        fields_[k]->setText(QString::fromUtf8(text.data(), qsizetype(text.size())));
    }
    // Also when every text is the one there was: they came from elsewhere.
    markResultsStale();
}

void Ttmenutrave::calcoloClick() {
    const TypedTexts typed = typedTexts();
    pending_ = Pending{};
    sinceBarShown_.start();
    try {
        calculate(typed, separator_, *this);
    } catch (...) {
        // What a failure leaves is no calculation of the fields as typed.
        finishCommand();
        markResultsStale();
        throw;
    }
    finishCommand();
    setStale(false);
}

void Ttmenutrave::esportaClick() {
    if (!sd->execute(this)) return;
    document_.saveToFile(QFile::encodeName(sd->fileName()).toStdString());
}

void Ttmenutrave::finishCommand() {
    sinceBarShown_.invalidate();
    for (std::size_t k = 0; k < resultCount; ++k)
        if (pending_.results[k]) showResult(results_[k], *pending_.results[k]);
    applyBar();
    if (pending_.drawing && surface_) disegno->setPicture(*surface_);
    pending_ = Pending{};
}

void Ttmenutrave::applyBar() {
    if (pending_.barMaximum) barra->setMaximum(*pending_.barMaximum);
    if (pending_.barPosition) barra->setValue(*pending_.barPosition);
}

void Ttmenutrave::pend(std::string ShownLabels::*label, const std::string& text) {
    for (std::size_t k = 0; k < resultCount; ++k)
        if (form::results[k].text == label) pending_.results[k] = text;
}

void Ttmenutrave::showIntervalCount(const std::string& text) { pend(&ShownLabels::ntxt, text); }
void Ttmenutrave::showFirstZero(const std::string& text) { pend(&ShownLabels::pntxt, text); }
void Ttmenutrave::showLastZero(const std::string& text) { pend(&ShownLabels::untxt, text); }
void Ttmenutrave::showMaxMoment(const std::string& text) { pend(&ShownLabels::Mcamptxt, text); }
void Ttmenutrave::showMaxPosition(const std::string& text) { pend(&ShownLabels::xmaxtxt, text); }

void Ttmenutrave::setBarMaximum(std::int32_t maximum) { pending_.barMaximum = maximum; }

void Ttmenutrave::setBarPosition(std::int32_t position) {
    pending_.barPosition = position;
    // The command keeps the event loop waiting, so a long run shows its
    // progress by painting the bar itself, a few times a second at most.
    if (sinceBarShown_.isValid() && sinceBarShown_.elapsed() >= barRepaintMs) {
        // One picture per update, not one more from the bar's own setters.
        barra->setUpdatesEnabled(false);
        applyBar();
        barra->setUpdatesEnabled(true);
        barra->repaint();
        sinceBarShown_.restart();
    }
}

void Ttmenutrave::showWorkProgress(std::int64_t done, std::int64_t total) {
    // Thousandths: the bar's range is 32 bits, the work's is not.
    constexpr std::int32_t steps = 1000;
    const bool first = !sinceWorkShown_.isValid(), last = !(done < total);
    if (!first && !last && sinceWorkShown_.elapsed() < barRepaintMs) return;
    barra->setMaximum(steps);
    barra->setValue(total > 0 ? static_cast<std::int32_t>(done * steps / total) : steps);
    barra->repaint();
    if (last) sinceWorkShown_.invalidate();
    else sinceWorkShown_.restart();
}

Surface& Ttmenutrave::surface() {
    if (!surface_) {
        // The area's actual pixels, also on a scaled display.
        const qreal ratio = disegno->devicePixelRatioF();
        surface_ =
            std::make_unique<Surface>(static_cast<std::int32_t>(std::lround(disegno->width() * ratio)),
                                      static_cast<std::int32_t>(std::lround(disegno->height() * ratio)));
    }
    pending_.drawing = true;
    return *surface_;
}

DxfDocument& Ttmenutrave::document() { return document_; }

void Ttmenutrave::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LocaleChange) separator_ = separatorSource_();
    QWidget::changeEvent(event);
}

}  // namespace menutrave::ui
