/*
 * Holds the Create Batch File dialog's logic apart from its drawing. A process-wide presenter, set
 * by the window front end, shows the dialog. Ok copies the three file names into
 * TLogonBatchOptions, validates them and writes the files. CreateAndSchedule also adds a crontab
 * entry after the write. TBatchFileCreator makes a fresh dialog through the virtual
 * NewBatchDialog, optionally prefilled from a session file. Without a presenter ShowModal throws,
 * so the command-line path uses TLogonBatchOptions directly.
 */
#include "batch/batch_file_creator.h"

#include "batch/crontab_schedule.h"
#include "db/options/db_logon_option.h"
#include "platform/error.h"

namespace tessaport {

namespace {

TLogonBatchFileCreateDlg::TPresenter& Presenter() {
    // Being a function-local static, the presenter starts empty and exists on first use.
    // SetPresenter replaces it for every dialog.
    static TLogonBatchFileCreateDlg::TPresenter presenter;
    return presenter;
}

}  // namespace

TBatchDialog::~TBatchDialog() = default;

// ---- TLogonBatchFileCreateDlg

void TLogonBatchFileCreateDlg::SetPresenter(TPresenter presenter) {
    Presenter() = std::move(presenter);
}

TLogonBatchFileCreateDlg::TLogonBatchFileCreateDlg(TDBLogonOption* sourceOptions, TDBLogonOption* targetOptions,
                                                   const std::string& parameterName)
    : options_(sourceOptions, targetOptions) {
    // An empty name keeps the options' default parameter name.
    if (!parameterName.empty()) options_.ParameterName = parameterName;
}

bool TLogonBatchFileCreateDlg::ShowModal() {
    // An empty std::function means no window front end is present.
    if (!Presenter())
        throw TError("The Create Batch File dialog needs the window; use the batchfile parameter instead.");
    return Presenter()(*this);
}

std::string TLogonBatchFileCreateDlg::DBLabel(const TDBLogonOption* options, const char* role) {
    // For example, "<type> (Source DB)". Null options give an empty label.
    return options == nullptr ? std::string() : options->GetDBType() + role;
}

std::string TLogonBatchFileCreateDlg::ParamsLabel(const TDBLogonOption* options) {
    // The masked form never holds the password, whatever it contains.
    return options == nullptr ? std::string() : MaskPassword(options->GetMaskedCmdLineParams());
}

std::string TLogonBatchFileCreateDlg::SourceDBLabel() const {
    return DBLabel(options_.SourceOptions(), " (Source DB)");
}

std::string TLogonBatchFileCreateDlg::SourceParamsLabel() const {
    return ParamsLabel(options_.SourceOptions());
}

std::string TLogonBatchFileCreateDlg::TargetDBLabel() const {
    return DBLabel(options_.TargetOptions(), " (Target DB)");
}

std::string TLogonBatchFileCreateDlg::TargetParamsLabel() const {
    return ParamsLabel(options_.TargetOptions());
}

bool TLogonBatchFileCreateDlg::Ok(const std::string& sessionFile, const std::string& logFile,
                                  const std::string& batchFile) {
    options_.SessionFile = sessionFile;
    options_.LogFile = logFile;
    options_.BatchFile = batchFile;
    // Validation comes before any write, so on failure nothing is written. message_ is set on both
    // outcomes.
    if (!options_.ValidateBatch()) {
        message_ = options_.Message;
        return false;
    }
    options_.CreateBatchFile();
    message_ = "File " + options_.BatchFile + " Created.";
    return true;
}

bool TLogonBatchFileCreateDlg::CreateAndSchedule(const std::string& sessionFile, const std::string& logFile,
                                                 const std::string& batchFile, const TCronSchedule& schedule,
                                                 TCrontab& crontab) {
    // A schedule that cannot be written is refused before any file is.
    schedule.Check();
    // The crontab entry is added only after the batch file has been written.
    if (!Ok(sessionFile, logFile, batchFile)) return false;
    crontab.Add(options_.BatchFile, schedule);
    return true;
}

// ---- TBatchFileCreator

TBatchFileCreator::~TBatchFileCreator() = default;

bool TBatchFileCreator::ShowBatchDialog() {
    const std::unique_ptr<TBatchDialog> dialog = NewBatchDialog();
    return dialog->ShowModal();
}

// The fields are filled before the dialog is shown. The dialog is destroyed on return, so its
// results survive only in the files it wrote.
bool TBatchFileCreator::ShowBatchDialogFor(const std::string& sessionFile) {
    const std::unique_ptr<TBatchDialog> dialog = NewBatchDialog();
    const TBatchFileNames names = BatchFileNamesFor(sessionFile);
    dialog->Options().SessionFile = names.sessionFile;
    dialog->Options().LogFile = names.logFile;
    dialog->Options().BatchFile = names.batchFile;
    return dialog->ShowModal();
}

// ---- TLogonBatchFileCreator

TLogonBatchFileCreator::TLogonBatchFileCreator(TDBLogonOption* sourceOptions, TDBLogonOption* targetOptions)
    : sourceOptions_(sourceOptions), targetOptions_(targetOptions) {}

std::unique_ptr<TBatchDialog> TLogonBatchFileCreator::NewBatchDialog() {
    // Each dialog shares the creator's option pointers and parameterName_.
    return std::make_unique<TLogonBatchFileCreateDlg>(sourceOptions_, targetOptions_, parameterName_);
}

}  // namespace tessaport
