// Batch files: the checks and their messages, the shell script and its
// quoting, the logon sections written into the session file, file modes,
// the dialog's labels and file names.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "batch/batch_file_creator.h"
#include "batch/batch_options.h"
#include "db/options/db_logon_option.h"
#include "db/options/password_cipher.h"
#include "platform/error.h"
#include "platform/ini_file.h"
#include "run_program.h"
#include "support/temp_dir.h"

namespace tessaport {
namespace {

namespace fs = std::filesystem;
using test::FileMode;
using test::ReadWholeFile;
using test::TTempDir;
using test::WriteWholeFile;

// Restores the process's umask when the scope ends.
class TUmask {
public:
    // ::umask returns the mask it replaces, so the constructor sets the new mask and keeps the old
    // one for the destructor in one step.
    explicit TUmask(mode_t mask) : old_(::umask(mask)) {}
    ~TUmask() { ::umask(old_); }
    TUmask(const TUmask&) = delete;
    TUmask& operator=(const TUmask&) = delete;

private:
    mode_t old_;
};

// The default password holds a single quote, double quotes, a blank and a dollar, so every test
// that uses it goes through shell and ini quoting.
std::unique_ptr<TDB2DBLogonOption> Db2Options(const std::string& user = "db2inst1",
                                              const std::string& password = "pa'ss \"word\" $x") {
    auto options = std::make_unique<TDB2DBLogonOption>();
    options->Username = user;
    options->Password = password;
    options->Database = "SAMPLE";
    options->Protocol = "Standard";
    return options;
}

std::unique_ptr<TSqliteDBLogonOption> SqliteOptions(const std::string& file) {
    auto options = std::make_unique<TSqliteDBLogonOption>();
    options->Database = file;
    return options;
}

TEST(BatchFile, ScriptTextQuotesEveryArgumentAndMakesPathsAbsolute) {
    // Null logon options are enough here, because only the script text and the program path are
    // used.
    TLogonBatchOptions options(nullptr, nullptr);
    options.SetProgramPath("/opt/tessa port/tessaport");
    options.SessionFile = "/data/it's.uld";
    options.LogFile = "logs/run.log";
    // Each argument is single-quoted, and an embedded quote becomes '\'' (it's.uld gives
    // 'session=/data/it'\''s.uld'). The relative log path is made absolute against the current
    // folder, so the script works from any folder.
    EXPECT_EQ(options.BatchFileText(), "#!/bin/sh\n'/opt/tessa port/tessaport'  'session=/data/it'\\''s.uld' 'logfile=" +
                                           (fs::current_path() / "logs/run.log").string() + "'\n");
    // With no program path set, the path of the running executable is used, read from
    // /proc/self/exe.
    EXPECT_EQ(TLogonBatchOptions(nullptr, nullptr).ProgramPath(), fs::read_symlink("/proc/self/exe").string());
}

// Scripts written from the window run the command-line program beside it.
TEST(BatchFile, ScriptsFromTheWindowRunTheCommandLineProgram) {
    test::TTempDir dir;
    const std::string window = dir.File("tessaport-window");
    test::WriteWholeFile(window, "");
    EXPECT_EQ(CommandLineProgramOf(window), window);
    test::WriteWholeFile(dir.File("tessaport"), "");
    EXPECT_EQ(CommandLineProgramOf(window), dir.File("tessaport"));
    EXPECT_EQ(CommandLineProgramOf(dir.File("tessaport")), dir.File("tessaport"));
    EXPECT_EQ(CommandLineProgramOf("/opt/x/other-window"), "/opt/x/other-window");
}

// Whatever a path holds reaches the program as it is, and nothing in it is
// ever run: the script is run by sh from another folder, and the "program"
// is a script in the same awkward folder that writes down its arguments.
TEST(BatchFile, AnyPathReachesTheProgramUnchanged) {
    // Each name holds characters that sh would expand, split, glob or run if one were left
    // unquoted, including newline, tab, a leading dash and lone quotes.
    const std::vector<std::string> names = {
        "with blanks",       "it's",           "double \"quoted\"",  "dollar $HOME ${x} $(touch pwned)",
        "back `touch pwned` tick", "semi; & | > < ( ) {}", "glob * ? [a]", "back\\slash \\n \\",
        "percent %s %",      "tab\there",      "line\nbreak",        "-dash",
        "unicode äöü €",     "'",              "''\\''",             "!history #hash ~tilde",
    };
    TTempDir dir("batchquote");
    TTempDir elsewhere("elsewhere");
    const std::string out = dir.File("args.out");
    for (size_t i = 0; i < names.size(); ++i) {
        // The cN prefix gives each name its own parent folder, so no case's files meet another's.
        // The name itself is still a full path component.
        const fs::path folder = dir.Path() / ("c" + std::to_string(i)) / names[i];
        fs::create_directories(folder);
        const std::string program = (folder / ("print " + names[i])).string();
        WriteWholeFile(program, "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > \"" + out + "\"\n");
        // owner_all sets the run bit, which the script needs to start the program directly.
        fs::permissions(program, fs::perms::owner_all);

        TLogonBatchOptions options(nullptr, nullptr);
        options.SetProgramPath(program);
        options.SessionFile = (folder / (names[i] + ".uld")).string();
        options.LogFile = (folder / (names[i] + ".log")).string();
        options.BatchFile = (folder / (names[i] + ".sh")).string();
        ASSERT_TRUE(options.ValidateBatch());
        options.CreateBatchFile();
        // Removing the output first means a file left by the previous name cannot pass the check.
        fs::remove(out);
        // The script runs from another folder, so any relative path or stray redirection would
        // show as a failure or as a file in that folder.
        EXPECT_EQ(test::RunInFolder({"sh", options.BatchFile}, elsewhere.Path().string()), 0) << names[i];
        // Exactly two arguments must arrive, session= and logfile=, each with its path byte for
        // byte.
        EXPECT_EQ(ReadWholeFile(out), "[session=" + options.SessionFile + "]\n[logfile=" + options.LogFile + "]\n")
            << names[i];
        // The script is run directly too, as cron does with its run bit.
        fs::remove(out);
        // Run without sh, this relies on the script's #! line and the 0700 mode that
        // CreateBatchFile sets.
        EXPECT_EQ(test::RunInFolder({options.BatchFile}, elsewhere.Path().string()), 0) << names[i];
        EXPECT_TRUE(fs::exists(out)) << names[i];
    }
    // An empty folder shows that no name caused a file to be written in the working folder.
    EXPECT_TRUE(fs::is_empty(elsewhere.Path()));
    // A file named pwned anywhere would mean a $(...) or backtick inside a name was run.
    for (const auto& entry : fs::recursive_directory_iterator(dir.Path()))
        EXPECT_NE(entry.path().filename(), "pwned") << entry.path();
}

TEST(BatchFile, LogonSectionsGoIntoTheSessionFileKeepingEverythingElse) {
    TTempDir dir("batchini");
    const std::string session = dir.File("saved.uld");
    // The existing file has a comment, a blank line, a key the program does not know, a section
    // after SourceDB and CRLF line ends, and all of them must survive.
    const std::string before =
        "[Load]\r\nConvertType=TableToTable\r\n; a comment\r\nSourceTable=PRODUCTS\r\n\r\n"
        "[SourceDB]\r\nCustom=kept\r\nUsername=old\r\n[Other]\r\nX=1\r\n";
    WriteWholeFile(session, before);
    fs::permissions(session, fs::perms(0644));
    WriteWholeFile(dir.File("target.db"), "");
    // The batch file already exists with other text and mode 0644, so it must be overwritten and
    // set to 0700.
    WriteWholeFile(dir.File("run.sh"), "old");
    fs::permissions(dir.File("run.sh"), fs::perms(0644));

    auto source = Db2Options();
    source->SavePassword = false;  // written all the same, so the run can log on
    auto target = SqliteOptions(dir.File("target.db"));
    TLogonBatchOptions options(source.get(), target.get());
    options.SessionFile = session;
    options.LogFile = dir.File("saved.log");
    options.BatchFile = dir.File("run.sh");
    ASSERT_TRUE(options.ValidateBatch()) << options.Message;
    options.CreateBatchFile();

    const std::string after = ReadWholeFile(session);
    // rfind with start 0 is a prefix test. Everything up to SourceDB's Username stays in order,
    // Custom is kept, and Username is replaced in place rather than appended.
    EXPECT_EQ(after.rfind("[Load]\r\nConvertType=TableToTable\r\n; a comment\r\nSourceTable=PRODUCTS\r\n\r\n"
                          "[SourceDB]\r\nCustom=kept\r\nUsername=db2inst1\r\n",
                          0),
              0u)
        << after;
    EXPECT_NE(after.find("[Other]\r\nX=1\r\n"), std::string::npos) << after;
    // The plain password must not appear anywhere in the file. The lines below show it is stored
    // enciphered with PasswordEncrypted=1.
    EXPECT_EQ(after.find(source->Password), std::string::npos) << "the password is stored enciphered";
    TIniFile ini(session);
    EXPECT_EQ(ini.ReadString("SourceDB", "PasswordEncrypted"), "1");
    EXPECT_EQ(DecryptPassword(ini.ReadString("SourceDB", "Password")), source->Password);
    EXPECT_EQ(ini.ReadString("SourceDB", "DBType"), "DB2");
    EXPECT_EQ(ini.ReadString("TargetDB", "Database"), dir.File("target.db"));

    // Reading the section back through LoadFromIni must decipher the password and return the logon
    // as it was given.
    TDB2DBLogonOption reread;
    reread.LoadFromIni(session, "SourceDB");
    EXPECT_EQ(reread.Username, "db2inst1");
    EXPECT_EQ(reread.Password, source->Password);
    EXPECT_EQ(reread.Database, "SAMPLE");

    EXPECT_EQ(FileMode(session), 0600u);
    EXPECT_EQ(FileMode(options.BatchFile), 0700u);
    // The batch file holds exactly BatchFileText, with no extra lines.
    EXPECT_EQ(ReadWholeFile(options.BatchFile), options.BatchFileText());
}

TEST(BatchFile, NewFilesAreOwnerOnlyWhateverTheUmask) {
    TTempDir dir("batchmode");
    auto source = Db2Options();
    TLogonBatchOptions options(source.get(), nullptr);
    options.SessionFile = dir.File("new.uld");
    options.LogFile = dir.File("new.log");
    options.BatchFile = dir.File("new.sh");
    // A mask of 0 would leave the files open to all, and 0177 would take the owner's run bit. Both
    // cases must still give 0600 and 0700.
    for (const mode_t mask : {mode_t(0), mode_t(0177)}) {
        // TUmask puts the process mask back at the end of each pass, so later tests keep their
        // usual mask.
        const TUmask umask(mask);
        // The files are removed first so each pass creates them anew, since a file's mode under a
        // umask is only applied when it is created.
        fs::remove(options.SessionFile);
        fs::remove(options.BatchFile);
        options.CreateBatchFile();
        EXPECT_EQ(FileMode(options.SessionFile), 0600u) << mask;
        EXPECT_EQ(FileMode(options.BatchFile), 0700u) << mask;
    }
    // With a null target, only SourceDB is written.
    EXPECT_TRUE(TIniFile(options.SessionFile).SectionExists("SourceDB"));
    EXPECT_FALSE(TIniFile(options.SessionFile).SectionExists("TargetDB"));
}

TEST(BatchFile, WriteErrorsRaiseAndNoBatchFileFollowsAFailedSessionWrite) {
    TTempDir dir("batchfail");
    auto source = Db2Options();
    TLogonBatchOptions options(source.get(), nullptr);
    options.SessionFile = dir.File("missing folder/s.uld");
    options.LogFile = dir.File("s.log");
    options.BatchFile = dir.File("s.sh");
    // The session file's folder is missing, so CreateBatchFile throws TError. The check below
    // shows the batch file is not written after that failure.
    EXPECT_THROW(options.CreateBatchFile(), TError);
    EXPECT_FALSE(fs::exists(options.BatchFile));
    options.SessionFile = dir.File("s.uld");
    options.BatchFile = dir.File("missing folder/s.sh");
    // Here the session file can be written but the batch file's folder is missing, and that
    // failure throws too.
    EXPECT_THROW(options.CreateBatchFile(), TError);
}

// A case's fields are passed straight to Db2Options, SqliteOptions and Ok. The password defaults
// to the one Db2Options uses by default.
struct TCheckCase {
    const char* what;
    std::string user;
    std::string targetFile;
    std::string session, log, batch;
    std::string message;  // empty: the check passes
    std::string password = "pa'ss \"word\" $x";
};

TEST(BatchDialog, OkChecksInOrderAndWritesNothingWhenACheckFails) {
    TTempDir dir("batchcheck");
    const std::string db = dir.File("target.db");
    WriteWholeFile(db, "");
    const std::string session = dir.File("s.uld");
    const std::string log = dir.File("s.log");
    const std::string batch = dir.File("s.sh");
    // Each case fills in every field up to the one it breaks, so the expected message shows the
    // order of the checks: source logon, target logon, session, log, batch, file clashes, then
    // whether the password can be stored.
    const std::vector<TCheckCase> cases = {
        {"source first", "", dir.File("none.db"), "", "", "", "Please enter Username."},
        {"then target", "u", dir.File("none.db"), "", "", "", "File " + dir.File("none.db") + " not exists."},
        {"session", "u", db, "", log, batch, "Please enter sessoin file name."},
        {"log", "u", db, session, "", batch, "Please enter log file name."},
        {"batch", "u", db, session, log, "", "Please enter batch file name."},
        {"batch over session", "u", db, session, log, dir.File("./x/../s.uld"),
         "The batch file must be another file than the session file and the log file."},
        {"batch over log", "u", db, session, log, log,
         "The batch file must be another file than the session file and the log file."},
        // The session file would hold it damaged.
        {"password the cipher cannot hold", "u", db, session, log, batch,
         "The DB2 password cannot be stored: it holds a character outside Latin-1 (U+0000 to U+00FF), and a stored "
         "password keeps only those.",
         "p\xD0\x96ss"},
        {"all there", "u", db, session, log, batch, ""},
    };
    // Fresh options and a fresh dialog for each case, so no case sees state left by the one
    // before.
    for (const TCheckCase& c : cases) {
        auto source = Db2Options(c.user, c.password);
        auto target = SqliteOptions(c.targetFile);
        TLogonBatchFileCreateDlg dialog(source.get(), target.get());
        const bool ok = dialog.Ok(c.session, c.log, c.batch);
        EXPECT_EQ(ok, c.message.empty()) << c.what;
        if (!ok) {
            EXPECT_EQ(dialog.Message(), c.message) << c.what;
            // No failing case may leave a session or batch file. They all come before "all there",
            // so neither file exists yet.
            EXPECT_FALSE(fs::exists(session) || fs::exists(batch)) << c.what;
        } else {
            EXPECT_EQ(dialog.Message(), "File " + batch + " Created.");
            EXPECT_TRUE(fs::exists(session) && fs::exists(batch));
        }
    }
}

TEST(BatchDialog, LabelsNeverShowThePassword) {
    auto source = Db2Options("db2inst1", "se\"cr et");
    TLogonBatchFileCreateDlg dialog(source.get(), nullptr);
    EXPECT_EQ(dialog.SourceDBLabel(), "DB2 (Source DB)");
    EXPECT_NE(dialog.SourceParamsLabel().find("db2_password=\"******\""), std::string::npos)
        << dialog.SourceParamsLabel();
    // No part of the password, not even the part after the quote, may show in the label.
    EXPECT_EQ(dialog.SourceParamsLabel().find("cr et"), std::string::npos);
    EXPECT_NE(dialog.SourceParamsLabel().find("db2_username=\"db2inst1\""), std::string::npos);
    // A null target gives empty target labels rather than a failure.
    EXPECT_EQ(dialog.TargetDBLabel(), "");
    EXPECT_EQ(dialog.TargetParamsLabel(), "");
    auto target = SqliteOptions("/x/t.db");
    EXPECT_EQ(TLogonBatchFileCreateDlg(nullptr, target.get()).TargetDBLabel(), "Sqlite (Target DB)");
    EXPECT_EQ(dialog.Options().ParameterName, "session");
    // The filter is in "description|pattern" form.
    EXPECT_STREQ(TLogonBatchFileCreateDlg::kBatchFileFilter, "Shell scripts (*.sh)|*.sh");
}

TEST(BatchDialog, MaskPassword) {
    // Only a quoted value after a key ending in "password" is masked, in any case. An unclosed
    // quote is masked to the end and closed again, several keys are all masked, and an unquoted
    // value is left unchanged.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"( db2_username="u" db2_password="pw" db2_server="S")",
         R"( db2_username="u" db2_password="******" db2_server="S")"},
        {R"( sqlite_database="/t.db")", R"( sqlite_database="/t.db")"},
        {R"(PASSWORD="x" rest)", R"(PASSWORD="******" rest)"},
        {R"( password="open)", R"( password="******")"},
        {R"( a_password="1" b_password="2")", R"( a_password="******" b_password="******")"},
        {R"( password=plain)", R"( password=plain)"},
        {"", ""},
    };
    for (const auto& [text, masked] : cases) EXPECT_EQ(MaskPassword(text), masked) << text;
}

TEST(BatchDialog, FileNamesProposedForASessionFile) {
    // Only the last component's extension is replaced: /x.uld/y.uld keeps its folder's .uld,
    // b.c.ulq loses only .ulq, and a name without an extension gains .log and .sh.
    const std::vector<std::vector<std::string>> cases = {
        {"/a/b.uld", "/a/b.log", "/a/b.sh"},
        {"/x.uld/y.uld", "/x.uld/y.log", "/x.uld/y.sh"},
        {"/a/b.c.ulq", "/a/b.c.log", "/a/b.c.sh"},
        {"/a/noext", "/a/noext.log", "/a/noext.sh"},
        {"rel dir/s.ula", "rel dir/s.log", "rel dir/s.sh"},
    };
    for (const auto& c : cases) {
        const TBatchFileNames names = BatchFileNamesFor(c[0]);
        EXPECT_EQ(names.sessionFile, c[0]);
        EXPECT_EQ(names.logFile, c[1]);
        EXPECT_EQ(names.batchFile, c[2]);
    }
}

TEST(BatchDialog, CreatorOpensDialogsWithTheLogonOptionsAndProposedNames) {
    auto source = Db2Options();
    auto target = SqliteOptions("/t.db");
    TLogonBatchFileCreator creator(source.get(), target.get());
    // With no presenter set, showing a dialog throws TError.
    EXPECT_THROW(creator.ShowBatchDialog(), TError);  // no window to show it in

    std::vector<std::string> seen;
    // The presenter stands in for showing the window. It records the options the dialog was given
    // and returns true as if OK had been pressed.
    TLogonBatchFileCreateDlg::SetPresenter([&](TLogonBatchFileCreateDlg& dialog) {
        const TLogonBatchOptions& options = dialog.Options();
        seen = {options.SessionFile, options.LogFile, options.BatchFile, options.ParameterName};
        EXPECT_EQ(options.SourceOptions(), source.get());
        EXPECT_EQ(options.TargetOptions(), target.get());
        return true;
    });
    // ShowBatchDialogFor fills in the names that BatchFileNamesFor proposes, while ShowBatchDialog
    // leaves all three empty.
    EXPECT_TRUE(creator.ShowBatchDialogFor("/w/daily.uld"));
    EXPECT_EQ(seen, (std::vector<std::string>{"/w/daily.uld", "/w/daily.log", "/w/daily.sh", "session"}));
    EXPECT_TRUE(creator.ShowBatchDialog());
    EXPECT_EQ(seen, (std::vector<std::string>{"", "", "", "session"}));
    // The presenter is reset so later tests go back to the no-window behaviour.
    TLogonBatchFileCreateDlg::SetPresenter(nullptr);
}

}  // namespace
}  // namespace tessaport
