/*
 * Binds the run pages' widgets by object name into packages that the controllers read. The
 * one-item package fills its output controls and View button; the many-item package does the same,
 * then binds exactly one of a grid of the items or a second progress display, depending on whether
 * the form has a grdTables table.
 */
#include "wizard/run/run_packages.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>

namespace tessaport {

void TOutputUIPackage::InitByForm(QWidget& form) {
    pbConvert = FindControl<QProgressBar>(form, "pbConvert");
    lblMessage = FindControl<QLabel>(form, "lblMessage");
    lblNotify = FindControl<QLabel>(form, "lblNotify");
    lblPercent = FindControl<QLabel>(form, "lblPercent");
    memOutput = FindControl<QPlainTextEdit>(form, "memOutput");
    // These two are looked up as optional and stay null on a page without them.
    grdVerify = FindOptionalControl<QTableWidget>(form, "grdVerify");
    lblVerify = FindOptionalControl<QLabel>(form, "lblVerify");
}

TConvertExecuteUIPackage::TConvertExecuteUIPackage() : output_(std::make_unique<TOutputUIPackage>()) {}
TConvertExecuteUIPackage::~TConvertExecuteUIPackage() = default;

void TConvertExecuteUIPackage::InitByForm(QWidget& form) {
    output_->InitByForm(form);
    btnView = FindControl<QPushButton>(form, "btnView");
}

void TGridBatchOutputUIPackage::InitByForm(QWidget& form) {
    grdTables = FindControl<QTableWidget>(form, "grdTables");
}

void TProgressBatchOutputUIPackage::InitByForm(QWidget& form) {
    pbBatch = FindControl<QProgressBar>(form, "pbBatch");
    lblBatchMessage = FindControl<QLabel>(form, "lblBatchMessage");
    lblBatchNotify = FindControl<QLabel>(form, "lblBatchNotify");
    lblBatchPercent = FindControl<QLabel>(form, "lblBatchPercent");
}

void TNItemConvertExecuteUIPackage::InitByForm(QWidget& form) {
    TConvertExecuteUIPackage::InitByForm(form);
    // Resetting both first means a second bind to another form never keeps the grid or progress
    // package chosen for an earlier one.
    grid_.reset();
    progress_.reset();
    if (FindOptionalControl<QTableWidget>(form, "grdTables") != nullptr) {
        grid_ = std::make_unique<TGridBatchOutputUIPackage>();
        grid_->InitByForm(form);
    } else {
        progress_ = std::make_unique<TProgressBatchOutputUIPackage>();
        progress_->InitByForm(form);
    }
}

}  // namespace tessaport
