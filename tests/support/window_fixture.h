// A new main window for each test, driven as a user drives it: its save
// dialog answers from `answer` and records what it was asked, and the error
// display records what it would show instead of blocking.
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

#include "ui/application.h"
#include "ui/savedialog.h"
#include "ui/window.h"

QT_BEGIN_NAMESPACE
// Readable failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace menutrave::testing {

struct Shown {
    QString caption, text;
};

// What a real error box showed, and how its text was read.
struct Boxed {
    QString text;
    Qt::TextFormat format = Qt::AutoText;       // the box's
    Qt::TextFormat labelFormat = Qt::AutoText;  // the label inside it
    QString labelText;
};

class WindowFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new window, as at start-up, replacing the one there is.
    void openWindow();

    static ui::Application& app();

    // For the rest of the test errors go to the real message box, which is
    // read into `boxes` and closed as soon as it opens.
    void showErrorsInTheRealBox();

    // A component by its name; a failure when there is none.
    template <class T>
    T* child(const char* name) {
        T* found = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // A file in the test's own folder.
    QString inFolder(const QString& name) const { return folder.filePath(name); }

    // What the window reads as the locale's separator.
    char separator = ',';
    std::vector<Shown> shown;
    std::vector<Boxed> boxes;
    std::vector<ui::SaveFileDialog::Request> requests;
    std::optional<QString> answer;  // none: the user cancels
    QTemporaryDir folder;
    std::unique_ptr<ui::Ttmenutrave> window;
};

}  // namespace menutrave::testing
