/*
 * Tests the application singletons, the class-name registry, the launch setting, the ini
 * configuration and, through popen and fork, the built program itself. The first test has to run
 * before anything creates an instance. It checks that each GetInstance fails and names its class,
 * then creates the app after RunStartupRegistrations and frees it, which also clears the source
 * factory. The AppSettings test writes the shared user settings store, and the AppConfig test
 * reloads the global configuration for each case, so both leave state behind for later tests. The
 * program tests need TESSAPORT_BINARY_DIR to point at the built binaries.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/app_settings.h"
#include "platform/app_config.h"
#include "app/application.h"
#include "db/db_global_store.h"
#include "convert/convert_global_store.h"
#include "app/startup.h"
#include "db/rtti_util.h"
#include "platform/error.h"
#include "platform/settings_store.h"
#include "support/temp_dir.h"
#include "support/error_of.h"

namespace tessaport {
namespace {

using test::ErrorOf;

// HasInstance is asserted false first, so an instance left by an earlier test in this process
// stops the test here.
TEST(Application, GetInstanceBeforeCreationNamesTheClass) {
    ASSERT_FALSE(TApp::HasInstance());
    EXPECT_EQ(ErrorOf([] { TApp::GetInstance(); }), "TApp not create.");
    EXPECT_EQ(ErrorOf([] { TConvertApp::GetInstance(); }), "TConvertApp not create.");
    EXPECT_EQ(ErrorOf([] { TDBConvertApp::GetInstance(); }), "TDBConvertApp not create.");
    EXPECT_FALSE(TApp::IsWindowMode());

    // The registrations fill the global stores; after creation the expectations below find
    // sourceFactory and sessionObjectFactory set and readsDatesAsText on.
    RunStartupRegistrations();
    // With a session= argument the app reports command-line mode, and its name loses the folder
    // and the .exe, as the next test checks.
    TTessaport& app = TTessaport::GetInstance("/opt/bin/Tessaport.exe", {"session=x.uld"});
    EXPECT_EQ(&TApp::GetInstance(), &app);
    EXPECT_EQ(&TTessaport::GetInstance(), &app);
    EXPECT_EQ(app.ApplicationName(), "Tessaport");
    EXPECT_TRUE(app.IsCommandLineMode());
    EXPECT_EQ(app.GetSourceDBKind(), "DB2");
    EXPECT_EQ(app.GetTargetDBKind(), "Sqlite");
    EXPECT_EQ(app.GetSourceDBInfo(), "");
    EXPECT_NE(UDBGlobalStore::sourceFactory, nullptr);
    EXPECT_NE(UConvertGlobalStore::sessionObjectFactory, nullptr);
    EXPECT_TRUE(UConvertGlobalStore::readsDatesAsText);
    // The system info joins its lines with CRLF, so each label is searched together with the break
    // before it.
    const std::string info = app.GetSystemInfo();
    EXPECT_NE(info.find("\r\nSystem Language: "), std::string::npos);
    EXPECT_NE(info.find("\r\nSystem Decimal Separator: "), std::string::npos);
    // Freeing through TConvertApp releases the TTessaport instance too, and the source factory is
    // reset to null along with it.
    TConvertApp::FreeInstance();
    EXPECT_FALSE(TApp::HasInstance());
    EXPECT_EQ(UDBGlobalStore::sourceFactory, nullptr);
}

// Only the folder and one trailing lowercase .exe are removed: a.exe.exe keeps its inner .exe, and
// a.EXE is left whole.
TEST(Application, NameDropsFolderAndFirstExe) {
    EXPECT_EQ(ApplicationNameOf("/usr/bin/tessaport"), "tessaport");
    EXPECT_EQ(ApplicationNameOf("Tessaport.exe"), "Tessaport");
    EXPECT_EQ(ApplicationNameOf("a.exe.exe"), "a.exe");
    EXPECT_EQ(ApplicationNameOf("a.EXE"), "a.EXE");
}

// Two unrelated TObject subclasses: one is registered and one serves only as a wrong cast target.
class TWidget : public TObject {};
class TGadget : public TObject {};

TEST(RttiUtil, CreatesRegisteredClassesAndReportsUnknownOrMistypedOnes) {
    // The key is the unit-qualified name, and CreateObject and CreateAs look classes up by it.
    TRttiUtil::Register<TWidget>("UWidget.TWidget");
    EXPECT_NE(TRttiUtil::CreateAs<TWidget>("UWidget.TWidget", "TWidget"), nullptr);
    EXPECT_EQ(ErrorOf([] { TRttiUtil::CreateObject("UNone.TNone"); }), "Can not find class type: UNone.TNone");
    // CreateAs builds the registered TWidget, and the cast to TGadget fails with the declared
    // type, the wanted type and the real type in the message.
    EXPECT_EQ(ErrorOf([] { TRttiUtil::CreateAs<TGadget>("UWidget.TWidget", "TGadget"); }),
              "Cast Error: TObject to TGadget, Real type: TWidget");
    TWidget widget;
    // CheckedCast gives the same message for an object built directly, so the message comes from
    // the cast and not from creation.
    EXPECT_EQ(ErrorOf([&] { CheckedCast<TGadget>(widget, "TObject", "TGadget"); }),
              "Cast Error: TObject to TGadget, Real type: TWidget");
}

// This uses the real user settings store under this key, so it changes the settings of the account
// that runs the tests.
TEST(AppSettings, MissingNotShowLaunchShowsTheDialogAndIsNotWrittenBack) {
    // With the value deleted, Load has to default to showing the launch dialog and must not write
    // that default back.
    UserSettings().DeleteValue("Software\\Kelmora\\Tessaport", "NotShowLaunch");
    UAppSettings::Load();
    EXPECT_TRUE(UAppSettings::ShowLaunch());
    EXPECT_FALSE(UserSettings().ValueExists("Software\\Kelmora\\Tessaport", "NotShowLaunch"));

    UAppSettings::SetShowLaunch(false);
    // Reading back with a lowercased key and name shows that lookups ignore case; hiding the
    // dialog is stored as NotShowLaunch = -1.
    EXPECT_EQ(UserSettings().ReadString("software\\kelmora\\tessaport", "notshowlaunch"), "-1");
    UAppSettings::Load();
    EXPECT_FALSE(UAppSettings::ShowLaunch());
}

TEST(AppConfig, ReadsDefaultTypeAndReadBufferWithItsFallbacks) {
    test::TTempDir dir;
    const std::string ini = dir.File("config.ini");
    struct TCase {
        std::string text;
        int readBuffer;
        int effective;
    };
    // Unload's ReadBuffer overrides DBRead's when both are present (50 and 70 give 70). The values
    // 70000 and 0 are kept as read, but the effective value falls back to 50.
    const TCase cases[] = {
        {"[DBImport]\nDefaultFieldType=TEXT\n[DBRead]\nReadBuffer=500\n", 500, 500},
        {"[DBRead]\nReadBuffer=50\n[Unload]\nReadBuffer=70\n", 70, 70},
        {"[Unload]\nReadBuffer=70000\n", 70000, 50},
        {"[DBRead]\nReadBuffer=0\n", 0, 50},
    };
    for (const TCase& c : cases) {
        test::WriteWholeFile(ini, c.text);
        TAppConfig::LoadFrom(ini);
        EXPECT_EQ(TAppConfig::ReadBuffer(), c.readBuffer) << c.text;
        EXPECT_EQ(TAppConfig::EffectiveReadBuffer(), c.effective) << c.text;
    }
    // A file that does not exist resets both values to their defaults instead of keeping those of
    // the last case.
    TAppConfig::LoadFrom(dir.File("missing.ini"));
    EXPECT_EQ(TAppConfig::ReadBuffer(), 50);
    EXPECT_EQ(TAppConfig::DefaultFieldType(), "");
}

// The program itself, as a user starts it.
struct TProgramRun {
    int status;
    std::string output;
};

// Runs the built tessaport through the shell with stderr folded into stdout and reads its output
// to EOF. A normal exit gives its code and a death by signal gives -1. The arguments go into the
// command unquoted.
TProgramRun RunProgram(const std::string& arguments) {
    const std::string command = std::string(TESSAPORT_BINARY_DIR) + "/tessaport " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string output;
    std::array<char, 4096> buffer{};
    while (size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) output.append(buffer.data(), n);
    const int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

TEST(Program, HelpVersionAndExitStatus) {
    test::TTempDir dir;
    const TProgramRun help = RunProgram("--help");
    EXPECT_EQ(help.status, 0);
    for (const char* name : {"session=", "workspace=", "logfile=", "source_sql=", "dest_sql=", "sql=",
                             "db2_server=", "db2_username=", "db2_password=", "sqlite_database="})
        EXPECT_NE(help.output.find(name), std::string::npos) << name;
    const TProgramRun version = RunProgram("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.output.rfind("Tessaport ", 0), 0u);
    // No arguments give status 2, while a run that fails after parsing gives 1.
    EXPECT_EQ(RunProgram("").status, 2);

    const std::string log = dir.File("x.log");
    // A session file that does not exist, with no logon parameters, fails at the source logon, and
    // the message goes to the named log with a CRLF ending.
    EXPECT_EQ(RunProgram("logfile=" + log + " session=/nonexistent.uld").status, 1);
    EXPECT_NE(test::ReadWholeFile(log).find("] [error]\tCan not logon Source DB, no cmd params, no ini values.\r\n"),
              std::string::npos);

    // When the log file cannot be opened, the error is printed to the output instead.
    const TProgramRun unwritable = RunProgram("logfile=/nonexistent-folder/x.log session=a.uld");
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_NE(unwritable.output.find("Cannot write log file \"/nonexistent-folder/x.log\""), std::string::npos);
}

// An unattended run loads no toolkit library; started with nothing to run
// unattended and a display there, the program becomes the window's own
// program beside it, keeping its name and arguments.
TEST(Program, TheWindowIsAProgramOfItsOwn) {
    const std::string folder = TESSAPORT_BINARY_DIR;
    if (!std::filesystem::exists(folder + "/tessaport-window")) GTEST_SKIP() << "built without the window";
    // ldd lists the libraries of the unattended binary, which has to link sqlite and nothing whose
    // name starts with libQt.
    FILE* pipe = popen(("ldd " + folder + "/tessaport").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string libraries;
    std::array<char, 4096> buffer{};
    while (size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) libraries.append(buffer.data(), n);
    pclose(pipe);
    EXPECT_NE(libraries.find("libsqlite3"), std::string::npos) << libraries;
    EXPECT_EQ(libraries.find("libQt"), std::string::npos) << libraries;

    test::TTempDir home;
    const std::string program = folder + "/tessaport";
    // The child runs the program without arguments in a private home on the offscreen Qt platform,
    // with its output discarded. Exit codes 126 and 127 mark a failed redirection or a failed
    // exec.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setenv("HOME", home.Path().c_str(), 1);
        setenv("XDG_RUNTIME_DIR", home.Path().c_str(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        if (std::freopen("/dev/null", "w", stdout) == nullptr || std::freopen("/dev/null", "w", stderr) == nullptr)
            _exit(126);
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    const std::string proc = "/proc/" + std::to_string(child);
    std::string running;
    std::string arguments;
    // Polls up to 200 times at 50 ms, about 10 s, until /proc shows tessaport-window as the
    // child's executable, which means the program replaced itself by exec within the same process.
    for (int i = 0; i < 200 && running.find("tessaport-window") == std::string::npos; ++i) {
        usleep(50'000);
        std::error_code error;
        running = std::filesystem::read_symlink(proc + "/exe", error).string();
        arguments = test::ReadWholeFile(proc + "/cmdline");
    }
    // The window would otherwise keep running, so it is killed and reaped before the checks.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_EQ(running, folder + "/tessaport-window");
    // cmdline holds argv joined by NULs, so the path followed by one NUL means argv[0] was kept
    // and no argument was added.
    EXPECT_EQ(arguments, program + std::string(1, '\0'));
}

}  // namespace
}  // namespace tessaport
