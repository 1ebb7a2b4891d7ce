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

class WindowFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new window, as at start-up, replacing the one there is.
    void openWindow();

    static ui::Application& app();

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
    std::vector<ui::SaveFileDialog::Request> requests;
    std::optional<QString> answer;  // none: the user cancels
    QTemporaryDir folder;
    std::unique_ptr<ui::Ttmenutrave> window;
};

}  // namespace menutrave::testing
