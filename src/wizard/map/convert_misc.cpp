/*
 * Binds the run page's error-limit spin box, read-only log-file box, optional chooser button and
 * optional verify check box to a TConvertMiscOptions. CreateView makes the box read-only, wires
 * its change and chooser handlers and puts the default log name in it. SetOptions has to be called
 * before load and save, because both do nothing until a TConvertMiscOptions has been given. Each
 * change to the log box tries to create the named file, while loading blocks that handler so a
 * stored name is shown unchecked.
 */
#include "wizard/map/convert_misc.h"

#include <QCheckBox>
#include <QDate>
#include <QFileDialog>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "log/log.h"
#include "session/row_select_options.h"
#include "wizard/framework/data_convert_view.h"
#include "wizard/framework/wizard_context.h"
#include "workspace/qt_text.h"

namespace tessaport {

void TConvertMiscUIPackage::InitByForm(QWidget& form) {
    // The spin box and log box are looked up as required because the controller dereferences them
    // without a check. The button and check box are optional and are tested for null before use.
    edtErrorsToAllow = FindControl<QSpinBox>(form, "edtErrorsToAllow");
    edtLogFile = FindControl<QLineEdit>(form, "edtLogFile");
    btnLogFile = FindOptionalControl<QToolButton>(form, "btnLogFile");
    chkVerify = FindOptionalControl<QCheckBox>(form, "chkVerify");
}

TConvertMiscUIPackage& TConvertMiscController::Controls() const {
    return PackageAs<TConvertMiscUIPackage>(*Package(), "TUIPackage", "TConvertMiscUIPackage");
}

std::string TConvertMiscController::DefaultLogFile() {
    return GetAppDataFolder("Tessaport") + FromQt(QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))) + ".log";
}

void TConvertMiscController::CreateView() {
    TConvertMiscUIPackage& controls = Controls();
    controls.edtLogFile->setReadOnly(true);
    // The edit is the connection's context, so the handler is dropped with the control. Setting
    // the default name below already fires it, which creates today's file if it is missing.
    QObject::connect(controls.edtLogFile, &QLineEdit::textChanged, controls.edtLogFile, [this] { LogFileChanged(); });
    if (controls.btnLogFile != nullptr)
        QObject::connect(controls.btnLogFile, &QToolButton::clicked, controls.edtLogFile, [this] { ChooseLogFile(); });
    controls.edtLogFile->setText(ToQt(DefaultLogFile()));
}

void TConvertMiscController::SetOptions(TDataConvertModel* options) {
    TDataConvertController::SetOptions(options);
    // Null when the model is not a TConvertMiscOptions, and then loading and saving do nothing.
    miscOptions_ = dynamic_cast<TConvertMiscOptions*>(options);
}

void TConvertMiscController::ChooseLogFile() {
    QLineEdit& edit = *Controls().edtLogFile;
    const QString chosen = QFileDialog::getSaveFileName(edit.window(), QStringLiteral("Log File"), edit.text(),
                                                        QStringLiteral("Log File(*.log);;All Files(*.*)"));
    if (!chosen.isEmpty()) edit.setText(chosen);
}

void TConvertMiscController::LogFileChanged() {
    QLineEdit& edit = *Controls().edtLogFile;
    edit.setToolTip(edit.text());
    const std::string name = FromQt(edit.text());
    if (name.empty()) return;
    std::error_code ignored;
    // An existing file is not opened or truncated. An error from exists() counts as not existing,
    // and the fopen below then decides.
    if (std::filesystem::exists(name, ignored)) return;
    std::FILE* file = std::fopen(name.c_str(), "wb");
    if (file != nullptr) {
        // The new file holds only a CRLF, so a later check of the same name finds it existing.
        std::fputs("\r\n", file);
        std::fclose(file);
        return;
    }
    // errno is read straight after the failed fopen, before any other call can change it.
    const std::string reason = std::strerror(errno);
    TDataConvertView::ShowCheckMessage(&edit, "Can not create log file \"" + name + "\": " + reason +
                                                  ", please select another file.");
    // Clearing fires this handler again with an empty name, which returns at once.
    edit.clear();
}

// Loading is no choice of the user's, so a stored name is not checked here.
void TConvertMiscController::LoadSessionOptions() {
    if (miscOptions_ == nullptr) return;
    TConvertMiscUIPackage& controls = Controls();
    controls.edtErrorsToAllow->setValue(static_cast<int>(miscOptions_->ErrorsToAllow));
    const QSignalBlocker blocker(controls.edtLogFile);
    controls.edtLogFile->setText(ToQt(miscOptions_->LogFile));
    // The change handler is blocked: the tooltip with the whole path follows here.
    controls.edtLogFile->setToolTip(controls.edtLogFile->text());
    if (controls.chkVerify != nullptr) controls.chkVerify->setChecked(miscOptions_->Verify);
}

void TConvertMiscController::SaveSessionOptions() {
    if (miscOptions_ == nullptr) return;
    miscOptions_->ErrorsToAllow = Controls().edtErrorsToAllow->value();
    miscOptions_->LogFile = FromQt(Controls().edtLogFile->text());
    if (Controls().chkVerify != nullptr) miscOptions_->Verify = Controls().chkVerify->isChecked();
}

}  // namespace tessaport
