#include "workspace/batch/batch_file_dialog.h"

#include "app/application.h"
#include "batch/batch_file_creator.h"

namespace tessaport {

void InstallBatchFileDialog() {}

void ShowBatchFileDialog(TConvertApp& app, QWidget*) {
    if (TLogonBatchFileCreator* creator = app.GetBatchFileCreator()) creator->ShowBatchDialog();
}

}  // namespace tessaport
