#include "ui/window.h"

#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QKeyEvent>
#include <QShowEvent>
#include <algorithm>
#include <iterator>
#include <cmath>
#include <limits>

#include "ui/actions.h"
#include "ui/application.h"
#include "ui/artwork.h"
#include "ui/fonts.h"
#include "ui/savedialog.h"

namespace menutrave::ui {

namespace {

const QColor windowColour(79, 167, 255);  // the colour value 16754511
constexpr int clientWidth = 734;
constexpr int clientHeight = 338;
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
};

// Labels size themselves to their caption; only their top-left is fixed.
QLabel* makeLabel(QWidget* parent, const char* name, int left, int top, const QString& caption,
                  const QFont* font = nullptr) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    if (font) label->setFont(*font);
    label->move(left, top);
    label->resize(label->sizeHint());
    return label;
}

QLineEdit* makeField(QWidget* parent, const char* name, int top, const QString& text) {
    auto* field = new QLineEdit(text, parent);
    field->setObjectName(QString::fromLatin1(name));
    field->setMaxLength(std::numeric_limits<int>::max());
    field->setGeometry(56, top, 60, 21);
    return field;
}

// The label keeps its top-left corner and takes the size of its caption.
void setCaption(QLabel* label, const std::string& text) {
    label->setText(QString::fromStdString(text));
    label->resize(label->sizeHint());
}

}  // namespace

char decimalSeparatorOf(const QLocale& locale) {
    const QString point = locale.decimalPoint();
    if (point.size() == 1 && point.front().unicode() < 0x80) return static_cast<char>(point.front().unicode());
    return '.';
}

char systemDecimalSeparator() { return decimalSeparatorOf(QLocale::system()); }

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
    setObjectName(QStringLiteral("tmenutrave"));
    setWindowTitle(QStringLiteral("M max in campata e grafico"));
    setWindowIcon(applicationIcon());
    setFont(tahoma(11, false));
    QPalette colours = palette();
    colours.setColor(QPalette::Window, windowColour);
    setPalette(colours);
    setAutoFillBackground(true);

    createComponents();
    actions_ = std::make_unique<WindowActions>(this, [this] { return separator_; });

    resize(clientWidth, clientHeight);
    centreOnPrimaryScreen();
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
    const QFont resultFont = tahoma(13, true);
    const QFont creditFont = timesNewRoman(16, true, true);

    Label1 = makeLabel(this, "Label1", 16, 11, QStringLiteral("luce L"));
    Label2 = makeLabel(this, "Label2", 16, 38, QStringLiteral("carico Q"));
    Label3 = makeLabel(this, "Label3", 16, 65, QStringLiteral("Ms"));
    Label4 = makeLabel(this, "Label4", 16, 92, QStringLiteral("Md"));
    Label5 = makeLabel(this, "Label5", 8, 119, QStringLiteral("Taglio Ts"));
    Label6 = makeLabel(this, "Label6", 8, 146, QStringLiteral("Taglio Td"));
    Mcamptxt = makeLabel(this, "Mcamptxt", 184, 30, QStringLiteral("000,00"), &resultFont);
    ntxt = makeLabel(this, "ntxt", 186, 122, QStringLiteral("000,00"), &resultFont);
    xmaxtxt = makeLabel(this, "xmaxtxt", 289, 30, QStringLiteral("000,00"), &resultFont);
    Label7 = makeLabel(this, "Label7", 176, 11, QStringLiteral("Momento in campata"));
    Label8 = makeLabel(this, "Label8", 281, 11, QStringLiteral("Posizione da inizio trave"));
    Label9 = makeLabel(this, "Label9", 178, 103, QStringLiteral("intervalli usati"));
    Label10 = makeLabel(this, "Label10", 122, 11, QStringLiteral("metri"));
    Label11 = makeLabel(this, "Label11", 122, 38, QStringLiteral("KN"));
    Label12 = makeLabel(this, "Label12", 122, 65, QStringLiteral("KN*m"));
    Label13 = makeLabel(this, "Label13", 122, 92, QStringLiteral("KN*m"));
    Label14 = makeLabel(this, "Label14", 122, 119, QStringLiteral("KN"));
    Label15 = makeLabel(this, "Label15", 122, 146, QStringLiteral("KN"));
    Label16 = makeLabel(this, "Label16", 8, 317, QStringLiteral("Tarlemo               26-11-2008 "),
                        &creditFont);
    QPalette white = Label16->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    Label16->setPalette(white);
    Label17 = makeLabel(this, "Label17", 176, 52, QStringLiteral("primo nullo"));
    pntxt = makeLabel(this, "pntxt", 184, 71, QStringLiteral("000,00"), &resultFont);
    untxt = makeLabel(this, "untxt", 289, 71, QStringLiteral("000,00"), &resultFont);
    Label20 = makeLabel(this, "Label20", 279, 52, QStringLiteral("ultimo nullo"));
    Label21 = makeLabel(this, "Label21", 248, 30, QStringLiteral("KN*m"));
    Label22 = makeLabel(this, "Label22", 360, 30, QStringLiteral("metri"));
    Label23 = makeLabel(this, "Label23", 360, 71, QStringLiteral("metri"));
    Label24 = makeLabel(this, "Label24", 251, 71, QStringLiteral("metri"));

    disegno = new DrawingArea(this);
    disegno->setObjectName(QStringLiteral("disegno"));
    disegno->setGeometry(406, 8, 320, 300);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(75, 199, 250, 112);
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image1->setPixmap(QPixmap::fromImage(transparentByBottomLeft(beamSchemePicture())));

    testo = new QPlainTextEdit(this);
    testo->setObjectName(QStringLiteral("testo"));
    testo->setGeometry(8, 199, 127, 103);
    testo->setVisible(false);

    ltxt = makeField(this, "ltxt", 8, QStringLiteral("4,6"));
    qtxt = makeField(this, "qtxt", 35, QStringLiteral("70,75"));
    mstxt = makeField(this, "mstxt", 62, QStringLiteral("37,31"));
    mdtxt = makeField(this, "mdtxt", 89, QStringLiteral("191,59"));
    tstxt = makeField(this, "tstxt", 116, QStringLiteral("129,19"));
    tdtxt = makeField(this, "tdtxt", 143, QStringLiteral("196,26"));

    calcolo = new CommandButton(QStringLiteral("calcola"), this);
    calcolo->setObjectName(QStringLiteral("calcolo"));
    calcolo->setGeometry(155, 144, 238, 25);
    calcolo->setAutoDefault(false);
    connect(calcolo, &QPushButton::clicked, this, [this] { dispatch(&Ttmenutrave::calcoloClick); });

    barra = new QProgressBar(this);
    barra->setObjectName(QStringLiteral("barra"));
    barra->setGeometry(8, 175, 385, 18);
    barra->setOrientation(Qt::Horizontal);
    barra->setRange(0, 100);
    barra->setValue(0);
    barra->setTextVisible(false);
    barra->setFocusPolicy(Qt::NoFocus);

    esporta = new CommandButton(QStringLiteral("esporta in DXF"), this);
    esporta->setObjectName(QStringLiteral("esporta"));
    esporta->setGeometry(406, 314, 320, 22);
    esporta->setAutoDefault(false);
    connect(esporta, &QPushButton::clicked, this, [this] { dispatch(&Ttmenutrave::esportaClick); });

    sd = new SaveFileDialog(this);

    QWidget* tabOrder[] = {ltxt, qtxt, mstxt, mdtxt, tstxt, tdtxt, calcolo, testo, barra, esporta};
    for (std::size_t i = 1; i < std::size(tabOrder); ++i) setTabOrder(tabOrder[i - 1], tabOrder[i]);
    ltxt->setFocus();
}

void Ttmenutrave::dispatch(void (Ttmenutrave::*command)()) {
    // Qt's own frames are built without exception support, so an error must
    // not unwind through them: it is shown here, as the event loop would.
    try {
        (this->*command)();
    } catch (...) {
        Application* app = Application::running();
        if (!app || !app->showCurrentError()) throw;
    }
}

void Ttmenutrave::calcoloClick() {
    const TypedInputs typed{ltxt->text().toStdString(), qtxt->text().toStdString(),
                            mstxt->text().toStdString(), tstxt->text().toStdString()};
    pending_ = Pending{};
    sinceBarShown_.start();
    try {
        calculate(typed, separator_, *this);
    } catch (...) {
        finishCommand();
        throw;
    }
    finishCommand();
}

void Ttmenutrave::esportaClick() {
    if (!sd->execute(this)) return;
    document_.saveToFile(QFile::encodeName(sd->fileName()).toStdString());
}

void Ttmenutrave::finishCommand() {
    sinceBarShown_.invalidate();
    if (pending_.ntxt) setCaption(ntxt, *pending_.ntxt);
    if (pending_.pntxt) setCaption(pntxt, *pending_.pntxt);
    if (pending_.untxt) setCaption(untxt, *pending_.untxt);
    if (pending_.Mcamptxt) setCaption(Mcamptxt, *pending_.Mcamptxt);
    if (pending_.xmaxtxt) setCaption(xmaxtxt, *pending_.xmaxtxt);
    applyBar();
    if (pending_.drawing && surface_) disegno->setPicture(*surface_);
    pending_ = Pending{};
}

void Ttmenutrave::applyBar() {
    if (pending_.barMaximum) barra->setMaximum(*pending_.barMaximum);
    if (pending_.barPosition) barra->setValue(*pending_.barPosition);
}

void Ttmenutrave::showIntervalCount(const std::string& text) { pending_.ntxt = text; }
void Ttmenutrave::showFirstZero(const std::string& text) { pending_.pntxt = text; }
void Ttmenutrave::showLastZero(const std::string& text) { pending_.untxt = text; }
void Ttmenutrave::showMaxMoment(const std::string& text) { pending_.Mcamptxt = text; }
void Ttmenutrave::showMaxPosition(const std::string& text) { pending_.xmaxtxt = text; }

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

Surface& Ttmenutrave::surface() {
    if (!surface_) {
        // The area's actual pixels, also on a scaled display.
        const qreal ratio = disegno->devicePixelRatioF();
        surface_ = std::make_unique<Surface>(static_cast<std::int32_t>(std::lround(disegno->width() * ratio)),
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
