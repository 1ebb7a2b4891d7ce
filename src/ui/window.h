// The main window `tmenutrave`: a menu bar above the client area with its 40
// components, and the two commands.
#pragma once

#include <QElapsedTimer>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "command/calculate.h"
#include "command/form.h"
#include "diagram/dxf.h"
#include "diagram/surface.h"
#include "io/locale_separator.h"

class QLabel;
class QLineEdit;
class QMenuBar;
class QProgressBar;
class QPushButton;

namespace menutrave::ui {

class SaveFileDialog;
class WindowActions;

// The drawing area: nothing of its own until it is given a surface, then
// the surface at its top-left corner, unscaled and opaque.
class DrawingArea : public QWidget {
public:
    explicit DrawingArea(QWidget* parent);
    // Takes a picture of the surface as it stands now.
    void setPicture(const Surface& surface);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage picture_;
};

// Where a window of frameSize goes when centred on `screen`, kept from
// starting left of or above `desktop`.
QPoint centredPosition(QSize frameSize, const QRect& screen, const QRect& desktop);

class Ttmenutrave : public QWidget, public CalculationEffects {
    Q_OBJECT

public:
    using SeparatorSource = std::function<char()>;

    // The separator is read from `separatorSource` now and at every locale
    // change; by default the user's, as the batch command reads it.
    explicit Ttmenutrave(SeparatorSource separatorSource = &userDecimalSeparator, QWidget* parent = nullptr);
    ~Ttmenutrave() override;

    // The two commands; neither catches an error.
    void calcoloClick();
    void esportaClick();

    char decimalSeparator() const { return separator_; }
    // The six fields as typed now: what every command reads.
    TypedTexts typedTexts() const;
    // Puts each text in its field; a text not given leaves its field empty.
    // The results, if any, are marked as those of earlier values.
    void setTypedTexts(const TypedTexts& texts);
    // What the five result labels show now.
    const ShownLabels& shownLabels() const { return shown_; }
    // The form's fields, in its order.
    const std::vector<QLineEdit*>& fields() const { return fields_; }
    // The area below the menu bar that holds the 40 components, at their
    // places, client area size.
    QWidget* clientArea() const { return areaCliente; }
    QMenuBar* menuBar() const { return barraMenu; }
    QPushButton* calculateButton() const { return calcolo; }
    QPushButton* exportButton() const { return esporta; }
    // Whether the result labels are marked as not those of the fields as
    // they are now; a completed "calcola" clears the mark.
    bool resultsStale() const { return stale_; }
    // Marks the results, if there are any, as those of earlier values.
    void markResultsStale();
    SaveFileDialog& saveDialog() { return *sd; }
    // The context menu's entries and their shortcuts.
    WindowActions& actions() { return *actions_; }
    // Null until the first calculation.
    const Surface* drawingSurface() const { return surface_.get(); }
    const DxfDocument& dxfDocument() const { return document_; }

    // CalculationEffects: texts and the bar reach their controls when the command
    // ends, the bar also now and then while it runs.
    void showIntervalCount(const std::string& text) override;
    void showFirstZero(const std::string& text) override;
    void showLastZero(const std::string& text) override;
    void showMaxMoment(const std::string& text) override;
    void showMaxPosition(const std::string& text) override;
    void setBarMaximum(std::int32_t maximum) override;
    void setBarPosition(std::int32_t position) override;
    // Other long work (the envelope of many rows) on the same bar, repainted
    // now and then as "calcola" does; the bar ends full.
    void showWorkProgress(std::int64_t done, std::int64_t total);
    Surface& surface() override;
    DxfDocument& document() override;

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    static constexpr std::size_t resultCount = std::size(form::results);

    // A result label, with what its accessible name and its unit follow.
    struct ResultLabel {
        const form::Result* spec = nullptr;
        QLabel* value = nullptr;
        QLabel* unit = nullptr;  // none for the interval count
        int unitLeft = 0;        // where the unit stands while the value fits
    };

    struct Pending {
        std::array<std::optional<std::string>, resultCount> results;  // in the order of form::results
        std::optional<std::int32_t> barMaximum, barPosition;
        bool drawing = false;
    };

    void createComponents();
    void showResult(ResultLabel& result, const std::string& text);
    void pend(std::string ShownLabels::*label, const std::string& text);
    void dispatch(void (Ttmenutrave::*command)());
    void centreOnPrimaryScreen();
    void finishCommand();
    void applyBar();
    void setStale(bool stale);
    void applyMark(ResultLabel& result);
    void placeMenuBar();

    SeparatorSource separatorSource_;
    char separator_ = '.';

    QMenuBar* barraMenu = nullptr;
    QWidget* areaCliente = nullptr;
    QFont resultFont_;
    bool stale_ = false;

    // The window touches these again; the fixed captions it only creates.
    std::array<ResultLabel, resultCount> results_;  // in the order of form::results
    ShownLabels shown_;                             // what results_ show
    DrawingArea* disegno = nullptr;
    std::vector<QLineEdit*> fields_;  // in the order of form::fields
    QPushButton* calcolo = nullptr;
    QProgressBar* barra = nullptr;
    QPushButton* esporta = nullptr;
    SaveFileDialog* sd = nullptr;

    // Held here rather than as the text of `testo`, which stays empty: a
    // long span's document is kept compactly by DxfDocument itself.
    DxfDocument document_;
    std::unique_ptr<Surface> surface_;

    // Not a child object: the client area's children are its 40 components.
    std::unique_ptr<WindowActions> actions_;

    bool shownOnce_ = false;
    Pending pending_;
    QElapsedTimer sinceBarShown_;
    QElapsedTimer sinceWorkShown_;
};

}  // namespace menutrave::ui
