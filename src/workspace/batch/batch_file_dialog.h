#pragma once

class QWidget;

namespace tessaport {

class TConvertApp;

// Makes the core's Create Batch File dialog show as a window.
void InstallBatchFileDialog();
// Tools > Create Batch File: the dialog of the application's batch-file
// creator, with empty fields.
void ShowBatchFileDialog(TConvertApp& app, QWidget* parent);

}  // namespace tessaport
