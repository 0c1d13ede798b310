#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tessaport {

class TDBLogonOption;

// What a batch file is made of: the session file it runs, the log file of
// the run and the batch file itself. On this platform a batch file is a
// POSIX shell script (".sh") holding the one command line that starts the
// program with the session and the log file.
class TBatchOptions {
public:
    TBatchOptions();
    virtual ~TBatchOptions();
    TBatchOptions(const TBatchOptions&) = delete;
    TBatchOptions& operator=(const TBatchOptions&) = delete;

    std::string ParameterName = "session";  // the session parameter in the batch file
    std::string SessionFile;
    std::string LogFile;
    std::string BatchFile;
    std::string Message;  // why the last ValidateBatch failed
    // Further "name=value" arguments the run needs (verify=1), written after
    // the log file in this order.
    std::vector<std::string> MoreArguments;

    // ---- virtual operations, in slot order
    // Sets Message and returns false at the first failing check: each file
    // name given, and the batch file none of the other two (it would be
    // overwritten by the script).
    virtual bool ValidateBatch();
    // Writes the batch file (and whatever the kind of batch needs first).
    virtual void CreateBatchFile() = 0;

    // The program the batch file starts: the running executable unless set.
    const std::string& ProgramPath() const { return programPath_; }
    void SetProgramPath(std::string path) { programPath_ = std::move(path); }

    // The full text of the batch file: "#!/bin/sh", then the command line
    // (program, two blanks, "session=...", a blank, "logfile=...", then a
    // blank and each of MoreArguments), each
    // argument quoted for the shell, then a line break. The session and log
    // file are made absolute against the current folder, since a scheduled
    // run starts elsewhere.
    std::string BatchFileText() const;

protected:
    // Writes BatchFileText into BatchFile, replacing any file there, with
    // mode 0700 (owner only, runnable).
    void WriteBatchFile() const;

private:
    std::string programPath_;
};

// A batch file that logs on by itself: the connection options of both
// databases go into the session file's "SourceDB" and "TargetDB" sections.
class TLogonBatchOptions : public TBatchOptions {
public:
    // Either may be null; neither is owned.
    TLogonBatchOptions(TDBLogonOption* sourceOptions, TDBLogonOption* targetOptions);

    TDBLogonOption* SourceOptions() const { return sourceOptions_; }
    TDBLogonOption* TargetOptions() const { return targetOptions_; }

    // The source's and the target's Validate first, then the file names.
    bool ValidateBatch() override;
    // The logon sections into the session file (its other sections and keys
    // untouched, the file left readable by its owner only, the passwords
    // enciphered), then the batch file. Nothing is written to the batch file
    // when saving the sections failed.
    void CreateBatchFile() override;

private:
    TDBLogonOption* sourceOptions_;
    TDBLogonOption* targetOptions_;
};

// One argument quoted for a POSIX shell: in single quotes, each ' written
// as '\''. Whatever the text holds reaches the program unchanged and is
// never expanded or run.
std::string ShellQuote(std::string_view text);

// The absolute path of the program that runs sessions: the running
// executable, or the command-line program beside the window's own.
std::string RunningProgramPath();
// The program a script should run for programPath: the command-line program
// beside it when programPath is the window's own program.
std::string CommandLineProgramOf(const std::string& programPath);

// For display only: each `password="..."` (any letter case, also as the end
// of a longer name such as db2_password) with its value shown as
// "******"; other text unchanged.
std::string MaskPassword(const std::string& optionText);

// The file names the dialog proposes for a session file: the log file and
// the batch file are the session file with its extension replaced by ".log"
// and ".sh" (appended when it has none).
struct TBatchFileNames {
    std::string sessionFile;
    std::string logFile;
    std::string batchFile;
};
TBatchFileNames BatchFileNamesFor(const std::string& sessionFile);

}  // namespace tessaport
