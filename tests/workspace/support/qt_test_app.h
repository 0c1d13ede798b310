#pragma once

// The window's tests drive real widgets under Qt's offscreen platform: one
// QApplication for the whole program, made on first use, and helpers that
// answer the modal message boxes the widgets open so no test ever waits for
// a user.

#include <QApplication>
#include <QMessageBox>
#include <QPixmap>
#include <QPointingDevice>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

namespace tessaport::test {

inline QApplication& QtTestApp() {
    static std::unique_ptr<QApplication> app = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        // Qt wants a private runtime folder; the tests' home has room for one.
        if (const char* home = std::getenv("HOME"); home != nullptr && std::getenv("XDG_RUNTIME_DIR") == nullptr) {
            const std::filesystem::path runtime = std::filesystem::path(home) / "runtime";
            std::filesystem::create_directories(runtime);
            std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
            setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        }
        // The offscreen platform says these of every window it shows or
        // brings to the front.
        static const QtMessageHandler previous = qInstallMessageHandler(nullptr);
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            if (previous != nullptr && !text.contains(QStringLiteral("does not support propagateSizeHints")) &&
                !text.contains(QStringLiteral("does not support raise()")))
                previous(type, context, text);
        });
        static int argc = 1;
        static char name[] = "tessaport-window-tests";
        static char* argv[] = {name, nullptr};
        auto made = std::make_unique<QApplication>(argc, argv);
        // Qt keeps its input devices in a list made on first use; made now,
        // before this static is complete, it outlives the application at
        // exit, whose destruction still removes the devices from it.
        QPointingDevice::primaryPointingDevice();
        return made;
    }();
    return *app;
}

// A control of a form by its object name; a missing one fails the test.
template <class T>
T& Child(QObject& parent, const char* name) {
    T* child = parent.findChild<T*>(QString::fromLatin1(name));
    if (child == nullptr) throw std::runtime_error(std::string("no control ") + name);
    return *child;
}

// What a message box said, and the button it was answered with.
struct TAnsweredBox {
    bool shown = false;
    bool stopped = false;  // set to stop waiting for a box that should not come
    std::string title;
    std::string text;
};

inline void AnswerMessageBoxWhenShown(const std::shared_ptr<TAnsweredBox>& answer, QMessageBox::StandardButton button,
                                      int attemptsLeft) {
    if (answer->stopped) return;
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) {
        if (attemptsLeft > 0)
            QTimer::singleShot(10, [answer, button, attemptsLeft] {
                AnswerMessageBoxWhenShown(answer, button, attemptsLeft - 1);
            });
        return;
    }
    answer->shown = true;
    answer->title = box->windowTitle().toStdString();
    answer->text = box->text().toStdString();
    QAbstractButton* chosen =
        button == QMessageBox::NoButton ? static_cast<QAbstractButton*>(box->defaultButton()) : box->button(button);
    if (chosen != nullptr)
        chosen->click();
    else
        box->done(0);
}

// Answers the next modal message box with the given button (its default
// button when none is given) and records what it said. Call it right
// before the action that opens the box.
inline std::shared_ptr<TAnsweredBox> AnswerNextMessageBox(QMessageBox::StandardButton button = QMessageBox::NoButton) {
    auto answer = std::make_shared<TAnsweredBox>();
    QTimer::singleShot(0, [answer, button] { AnswerMessageBoxWhenShown(answer, button, 500); });
    return answer;
}

// Saves a rendering of the widget to the build folder's "screenshots".
inline bool SaveScreenshot(QWidget& widget, const std::string& name) {
    const std::filesystem::path folder = std::filesystem::path(TESSAPORT_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(folder);
    widget.show();
    QApplication::processEvents();
    return widget.grab().save(QString::fromStdString((folder / name).string()));
}

}  // namespace tessaport::test
