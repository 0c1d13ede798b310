#pragma once

#include <string>

#include "wizard/framework/control_package.h"
#include "wizard/framework/wizard_context.h"
#include "wizard/framework/data_convert_controller.h"

class QCheckBox;
class QLineEdit;
class QSpinBox;
class QToolButton;

namespace tessaport {

class TConvertMiscOptions;

// The error limit and the log file of a run, and whether it is verified.
class TConvertMiscUIPackage : public TUIPackage {
public:
    void InitByForm(QWidget& form) override;

    QSpinBox* edtErrorsToAllow = nullptr;
    QLineEdit* edtLogFile = nullptr;
    // The log file's chooser, where the page has one.
    QToolButton* btnLogFile = nullptr;
    // Whether a run is verified, where the page offers it.
    QCheckBox* chkVerify = nullptr;
};

// Works on the controls directly; the log file is only chosen through its
// file dialog and must be a file that can be written.
class TConvertMiscController : public TDataConvertController {
public:
    explicit TConvertMiscController(const TWizardContext&) {}

    void CreateView() override;
    void LoadSessionOptions() override;
    void SaveSessionOptions() override;
    void SetOptions(TDataConvertModel* options) override;

    // "Tessaport" in the user's application-data folder + today as yyyymmdd
    // + ".log".
    static std::string DefaultLogFile();
    // Creates a missing log file; on failure says so and empties the box.
    void LogFileChanged();

private:
    TConvertMiscUIPackage& Controls() const;
    void ChooseLogFile();

    TConvertMiscOptions* miscOptions_ = nullptr;
};

}  // namespace tessaport
