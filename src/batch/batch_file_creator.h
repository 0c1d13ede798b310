#pragma once

#include <functional>
#include <memory>
#include <string>

#include "batch/batch_options.h"

namespace tessaport {

class TCrontab;
class TDBLogonOption;
struct TCronSchedule;

// A Create Batch File dialog as the core sees it: its options and a modal
// showing that reports whether a batch file was made.
class TBatchDialog {
public:
    virtual ~TBatchDialog();
    virtual TBatchOptions& Options() = 0;
    virtual bool ShowModal() = 0;
};

// The logic of the Create Batch File dialog of logon batch files. The window
// front end draws it (SetPresenter) and calls Ok or CreateAndSchedule from
// its buttons; "Cancel" just closes.
class TLogonBatchFileCreateDlg : public TBatchDialog {
public:
    static constexpr const char* kCaption = "Create Batch File";
    static constexpr const char* kBatchFileFilter = "Shell scripts (*.sh)|*.sh";
    static constexpr const char* kBatchFileExtension = "sh";

    // Shows a dialog modally and returns true when it closed reporting
    // success.
    using TPresenter = std::function<bool(TLogonBatchFileCreateDlg& dialog)>;
    // Set by the window front end; without one ShowModal fails.
    static void SetPresenter(TPresenter presenter);

    // parameterName: the session parameter; empty keeps "session".
    TLogonBatchFileCreateDlg(TDBLogonOption* sourceOptions, TDBLogonOption* targetOptions,
                             const std::string& parameterName = {});

    TLogonBatchOptions& Options() override { return options_; }
    bool ShowModal() override;

    // The labels: "<type> (Source DB)" and the source's parameters with the
    // password masked; empty when there are no source options. The same for
    // the target with " (Target DB)".
    std::string SourceDBLabel() const;
    std::string SourceParamsLabel() const;
    std::string TargetDBLabel() const;
    std::string TargetParamsLabel() const;

    // "OK" with the three file fields: copies them into the options and
    // checks them; on failure Message() says why and nothing is written; on
    // success writes the logon sections and the batch file, and Message()
    // is "File " + batch file + " Created." (the front end shows it and
    // opens the batch file in a viewer). Write errors raise.
    bool Ok(const std::string& sessionFile, const std::string& logFile, const std::string& batchFile);
    // "Create && Schedule Task": Ok, then on success the batch file is
    // added to the crontab with the schedule.
    bool CreateAndSchedule(const std::string& sessionFile, const std::string& logFile,
                           const std::string& batchFile, const TCronSchedule& schedule, TCrontab& crontab);
    const std::string& Message() const { return message_; }

private:
    static std::string DBLabel(const TDBLogonOption* options, const char* role);
    static std::string ParamsLabel(const TDBLogonOption* options);

    TLogonBatchOptions options_;
    std::string message_;
};

// Opens the Create Batch File dialog.
class TBatchFileCreator {
public:
    virtual ~TBatchFileCreator();

    // ---- virtual operations, in slot order
    virtual std::unique_ptr<TBatchDialog> NewBatchDialog() = 0;

    // A new dialog with empty fields, shown modally.
    bool ShowBatchDialog();
    // The same with the fields filled from a session file (BatchFileNamesFor).
    bool ShowBatchDialogFor(const std::string& sessionFile);
};

// The batch-file creator of the application: its dialogs receive the
// connection options of the two logons.
class TLogonBatchFileCreator : public TBatchFileCreator {
public:
    // Either may be null; neither is owned.
    TLogonBatchFileCreator(TDBLogonOption* sourceOptions, TDBLogonOption* targetOptions);

    std::unique_ptr<TBatchDialog> NewBatchDialog() override;

    const std::string& ParameterName() const { return parameterName_; }
    TDBLogonOption* SourceOptions() const { return sourceOptions_; }
    TDBLogonOption* TargetOptions() const { return targetOptions_; }

private:
    std::string parameterName_;  // empty: the dialog keeps "session"
    TDBLogonOption* sourceOptions_;
    TDBLogonOption* targetOptions_;
};

}  // namespace tessaport
