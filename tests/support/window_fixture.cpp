#include "support/window_fixture.h"

#include <QCoreApplication>
#include <QTest>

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

void WindowFixture::TearDown() {
    window.reset();
    app().setErrorDisplay([](const QString&, const QString& text) {
        ADD_FAILURE() << "error shown outside a test: " << text.toStdString();
    });
}

}  // namespace menutrave::testing
