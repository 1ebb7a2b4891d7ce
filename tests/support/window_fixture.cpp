/*
 * Puts a fresh window in place for a test and replaces the error display and the save prompt with
 * lambdas that record into the fixture and return at once. SetUp sets the display before it opens
 * the window, so an error raised while opening is recorded too.
 */
#include "support/window_fixture.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

namespace menutrave::testing {

ui::Application& WindowFixture::app() { return *static_cast<ui::Application*>(QCoreApplication::instance()); }

void WindowFixture::SetUp() {
    ASSERT_TRUE(folder.isValid());
    app().setErrorDisplay([this](const QString& caption, const QString& text) {
        shown.push_back({caption, text});
    });
    openWindow();
}

void WindowFixture::openWindow() {
    window.reset();
    window = std::make_unique<ui::Ttmenutrave>([this] { return separator; });
    window->saveDialog().setPrompt([this](const ui::SaveFileDialog::Request& request) {
        requests.push_back(request);
        return answer;
    });
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
}

void WindowFixture::showErrorsInTheRealBox() {
    app().setErrorDisplay([this](const QString& caption, const QString& text) {
        QTimer poll;
        // The box blocks in its own event loop, where this timer keeps firing until it finds the
        // box, reads it and accepts it.
        QObject::connect(&poll, &QTimer::timeout, [this, &poll] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            boxes.push_back({box->text(), box->textFormat(), label ? label->textFormat() : Qt::AutoText,
                             label ? label->text() : QString()});
            poll.stop();
            box->accept();
        });
        poll.start(10);
        ui::Application::messageBox(caption, text);
    });
}

void WindowFixture::TearDown() {
    window.reset();
    // The application outlives the fixture, so the display that captured `this` must be replaced;
    // this one captures nothing.
    app().setErrorDisplay([](const QString&, const QString& text) {
        ADD_FAILURE() << "error shown outside a test: " << text.toStdString();
    });
}

}  // namespace menutrave::testing
