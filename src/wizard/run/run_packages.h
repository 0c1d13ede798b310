#pragma once

#include <memory>

#include "wizard/framework/control_package.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace tessaport {

// The progress display and the output memo of a run page.
class TOutputUIPackage : public TUIPackage {
public:
    void InitByForm(QWidget& form) override;

    QProgressBar* pbConvert = nullptr;
    QLabel* lblMessage = nullptr;
    QLabel* lblNotify = nullptr;
    QLabel* lblPercent = nullptr;
    QPlainTextEdit* memOutput = nullptr;
    // The verification table and its caption, where the page has them.
    QTableWidget* grdVerify = nullptr;
    QLabel* lblVerify = nullptr;
};

// The run area of a session of one item.
class TConvertExecuteUIPackage : public TUIPackage {
public:
    TConvertExecuteUIPackage();
    ~TConvertExecuteUIPackage() override;
    void InitByForm(QWidget& form) override;

    TOutputUIPackage& Output() { return *output_; }
    QPushButton* btnView = nullptr;

private:
    std::unique_ptr<TOutputUIPackage> output_;
};

// The items of a run as rows of a grid.
class TGridBatchOutputUIPackage : public TUIPackage {
public:
    void InitByForm(QWidget& form) override;
    QTableWidget* grdTables = nullptr;
};

// A second progress display over the items of a run.
class TProgressBatchOutputUIPackage : public TUIPackage {
public:
    void InitByForm(QWidget& form) override;
    QProgressBar* pbBatch = nullptr;
    QLabel* lblBatchMessage = nullptr;
    QLabel* lblBatchNotify = nullptr;
    QLabel* lblBatchPercent = nullptr;
};

// The run area of a session of many items: the one-item controls, then a
// grid of the items when the page has one, else the progress over them.
class TNItemConvertExecuteUIPackage : public TConvertExecuteUIPackage {
public:
    void InitByForm(QWidget& form) override;

    bool UsesGrid() const { return grid_ != nullptr; }
    // Null unless bound.
    TGridBatchOutputUIPackage* Grid() { return grid_.get(); }
    TProgressBatchOutputUIPackage* Progress() { return progress_.get(); }

private:
    std::unique_ptr<TGridBatchOutputUIPackage> grid_;
    std::unique_ptr<TProgressBatchOutputUIPackage> progress_;
};

}  // namespace tessaport
