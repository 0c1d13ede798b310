/*
 * Tests the logging layer. A TLogger sends each message to every attached appender whose threshold
 * the level reaches, and a named registry hands out loggers. TMemoryLogAppender keeps time-stamped
 * lines; when capped, it keeps "......" followed by the newest characters, which is checked
 * against a rebuilding reference. Other tests cover appending lines to files, with TAppendFileHold
 * keeping a file open, the error tally that TExceptionStat reports through the error message hook,
 * and creation of the per-user data folder.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "log/log.h"
#include "platform/error.h"
#include "support/temp_dir.h"

namespace tessaport {
namespace {

// Keeps each text as the logger passes it, with a "[level]\t" prefix but no time stamp, as the
// expectations below show.
class TCountingAppender : public TLogAppender {
public:
    void Append(const std::string& text) override { lines.push_back(text); }
    std::vector<std::string> lines;
};

TEST(Logger, ThresholdsDecideWhichAppendersReceiveAMessage) {
    TLogger logger("test");
    TCountingAppender info;
    TCountingAppender error;
    info.SetThreshold(TLogLevel::Info);
    error.SetThreshold(TLogLevel::Error);
    logger.AddAppender(&info);
    logger.AddAppender(&error);

    // Debug is below both thresholds, Info and Warn reach only the info appender, and Fatal
    // reaches both.
    logger.Debug("d");
    logger.Info("i");
    logger.Log(TLogLevel::Fatal, "f");
    logger.Log(TLogLevel::Warn, "w");

    EXPECT_EQ(info.lines, (std::vector<std::string>{"[info]\ti", "[fatal]\tf", "[warn]\tw"}));
    EXPECT_EQ(error.lines, (std::vector<std::string>{"[fatal]\tf"}));
    EXPECT_FALSE(logger.IsEnabled(TLogLevel::Debug));
    EXPECT_TRUE(logger.IsEnabled(TLogLevel::Info));
    // Once removed, the appender gets nothing more and keeps its three lines.
    logger.RemoveAppender(&info);
    logger.Info("gone");
    EXPECT_EQ(info.lines.size(), 3u);
}

// Workers and the window log at once, while the window reads the debug log
// and attaches and detaches appenders: every line arrives whole, exactly
// once, and a capped log keeps its exact size.
TEST(Logger, ManyThreadsLogWhileAppendersAreReadAttachedAndDetached) {
    // Four threads of 2000 lines each give 8000 distinct messages, which the end of the test
    // counts.
    constexpr int kThreads = 4;
    constexpr int kLines = 2000;
    TLogger logger("threads");
    TMemoryLogAppender all;
    TMemoryLogAppender capped;
    capped.SetMaxSize(1024);
    logger.AddAppender(&all);
    logger.AddAppender(&capped);
    std::atomic<bool> writing = true;
    std::thread window([&] {
        while (writing) {
            // The logger holds this appender's address, so it must be removed before it goes out
            // of scope at the end of each pass.
            TMemoryLogAppender passing;
            logger.AddAppender(&passing);
            const std::string text = capped.GetText();
            EXPECT_TRUE(text.size() < 1024u || text.size() == 1024u);
            logger.IsEnabled(TLogLevel::Info);
            logger.RemoveAppender(&passing);
        }
    });
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back([&logger, t] {
            for (int i = 0; i < kLines; ++i) logger.Info("w" + std::to_string(t) + "-" + std::to_string(i));
        });
    }
    for (std::thread& worker : workers) worker.join();
    writing = false;
    window.join();

    const std::string text = all.GetText();
    std::set<std::string> seen;
    // Each line holds a millisecond time stamp, a tab, "[info]", a tab and the message, followed
    // by the "\r" that getline leaves when it splits on "\n".
    const std::regex line(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d:\d{3}\t\[info\]\t(w\d-\d+)\r)");
    std::istringstream lines(text);
    for (std::string row; std::getline(lines, row);) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(row, match, line)) << row;
        // If a message is inserted a second time, that line was delivered twice.
        EXPECT_TRUE(seen.insert(match[1]).second) << match[1];
    }
    EXPECT_EQ(seen.size(), static_cast<size_t>(kThreads * kLines));
    EXPECT_EQ(capped.GetText().size(), 1024u);
}

TEST(Logger, RegistryComparesNamesWithoutCase) {
    EXPECT_EQ(&TLog::GetLogger("GLOBAL"), &TLog::GetGlobalLogger());
    EXPECT_EQ(&TLog::GetLogger("CmdLine"), &TLog::GetLogger("cmdline"));
    EXPECT_NE(&TLog::GetLogger("cmdline"), &TLog::GetGlobalLogger());
}

TEST(MemoryLogAppender, CapKeepsExactlyMaxSizeCharactersOfTheNewestText) {
    TMemoryLogAppender appender;
    appender.SetMaxSize(1024);
    // Forty 50-letter lines plus time stamps exceed 1024 characters; the 40th line (i = 39, 39 %
    // 26 = 13) is made of 'n'.
    for (int i = 0; i < 40; ++i) appender.Append(std::string(50, static_cast<char>('a' + i % 26)));
    const std::string text = appender.GetText();
    EXPECT_EQ(text.size(), 1024u);
    EXPECT_EQ(text.substr(0, 6), "......");
    EXPECT_NE(text.find(std::string(50, 'n')), std::string::npos);  // the last line, 40th, is 'n'
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");

    // More appends keep the text at exactly 1024 characters, with the newest line whole at the
    // end.
    appender.Append("one more");
    EXPECT_EQ(appender.GetText().size(), 1024u);
    EXPECT_NE(appender.GetText().find("\tone more\r\n"), std::string::npos);
}

// The cap as it was first written: rebuild the whole text per message and keep
// "......" plus the newest MaxSize - 6 characters split back into lines.
class TRebuildingReference {
public:
    explicit TRebuildingReference(size_t maxSize) : maxSize_(maxSize) {}
    void Append(const std::string& line) {
        lines_.push_back(line);
        const std::string all = GetText();
        if (all.size() <= maxSize_) return;
        // For example, with maxSize 8 this keeps "......" and the last two characters, which are
        // the closing "\r\n".
        const std::string kept = "......" + all.substr(all.size() - (maxSize_ - 6));
        lines_.clear();
        size_t pos = 0;
        // Splitting at "\r\n" turns the tail back into lines so that GetText can add the
        // separators again.
        while (pos < kept.size()) {
            const size_t end = kept.find("\r\n", pos);
            if (end == std::string::npos) {
                lines_.push_back(kept.substr(pos));
                break;
            }
            lines_.push_back(kept.substr(pos, end - pos));
            pos = end + 2;
        }
    }
    std::string GetText() const {
        std::string text;
        for (const std::string& line : lines_) text.append(line).append("\r\n");
        return text;
    }

private:
    std::vector<std::string> lines_;
    size_t maxSize_;
};

// Time stamps are the only digits in these messages; they may differ between
// the two appenders by a millisecond.
std::string WithoutDigits(std::string text) {
    for (char& c : text)
        if (c >= '0' && c <= '9') c = '#';
    return text;
}

TEST(MemoryLogAppender, RingGivesTheSameTextAsRebuildingTheWholeLog) {
    for (const size_t maxSize : {size_t{8}, size_t{64}, size_t{1000}}) {
        TMemoryLogAppender appender;
        appender.SetMaxSize(static_cast<int>(maxSize));
        TRebuildingReference reference(maxSize);
        unsigned seed = 12345;
        for (int i = 0; i < 400; ++i) {
            // A fixed-seed linear congruential step makes every run the same. Every 50th message
            // may reach 1499 characters, longer than any cap, and the others stay under 90.
            seed = seed * 1103515245u + 12345u;
            const size_t length = (seed >> 16) % (i % 50 == 0 ? 1500 : 90);
            std::string text(length, static_cast<char>('a' + i % 26));
            // Every 7th message longer than 10 gets an embedded "\r\n", so one message can span
            // two lines.
            if (length > 10 && i % 7 == 0) text.replace(length / 2, 2, "\r\n");
            appender.Append(text);
            // The reference gets a dummy stamp of the same width, and WithoutDigits hides the
            // difference in digits.
            reference.Append("0000-00-00 00:00:00:000\t" + text);
            ASSERT_EQ(WithoutDigits(appender.GetText()), WithoutDigits(reference.GetText()))
                << "max " << maxSize << ", message " << i;
        }
        appender.Clear();
        EXPECT_EQ(appender.GetText(), "");
        appender.Append("again");
        // With a cap of 8, the stamp alone is longer than what fits after "......", so the message
        // can only be checked at the larger caps.
        if (maxSize >= 64) {
            EXPECT_TRUE(appender.GetText().ends_with("\tagain\r\n"));
        }
    }
}

TEST(MemoryLogAppender, UncappedKeepsEveryLineWithTimeStampAndTab) {
    TMemoryLogAppender appender;
    appender.Append("first");
    appender.Append("second");
    EXPECT_TRUE(std::regex_match(appender.GetText(),
                                 std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d:\d{3}\tfirst\r\n)"
                                            R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d:\d{3}\tsecond\r\n)")));
    appender.Clear();
    EXPECT_EQ(appender.GetText(), "");
}

// The error shown after a run names the first error, the cause (a refused
// row's database message), even when the tally kept only the newest ones.
TEST(ExceptionStat, TheReportNamesTheFirstErrorSinceTheLastOne) {
    // Static so that the capture-less hook lambda can write to it.
    static std::string shown;
    SetErrorMessageHook([](const std::string& message, const std::string&) { shown = message; });
    // Open starts the tally; the Debug line below is not counted as an error.
    TExceptionStat::Open();
    TLogger& log = TLog::GetGlobalLogger();
    log.Debug("not an error");
    log.Error("UNIQUE constraint failed: T.ID");
    for (int i = 0; i < 100; ++i) log.Error("In GridDataConverter.Execute, Maxinum error count (10) exceeded.");
    // The report is the title, a blank line and the first error since the last report, not the
    // newest of the 100 repeated ones.
    TExceptionStat::ReportErrors("Convert Has Exception.");
    EXPECT_EQ(shown, "Convert Has Exception.\n\nUNIQUE constraint failed: T.ID");
    shown.clear();
    // No error came since the last report, so shown stays empty.
    TExceptionStat::ReportErrors("Convert Has Exception.");
    EXPECT_EQ(shown, "");
    log.Error("second run");
    TExceptionStat::ReportErrors("Convert Has Exception.");
    EXPECT_EQ(shown, "Convert Has Exception.\n\nsecond run");
    // Closes the tally and unhooks so other tests see neither.
    TExceptionStat::Close();
    SetErrorMessageHook(nullptr);
}

TEST(AppendLineToFile, CreatesThenAppendsTimeStampedLines) {
    test::TTempDir dir;
    const std::string file = dir.File("run.log");
    TFileLogAppender appender(file);
    TLogger logger("file-test");
    logger.AddAppender(&appender);
    logger.Error("first");
    AppendLineToFile(file, "plain");
    const std::string text = test::ReadWholeFile(file);
    // The appender writes "[stamp] [error]\t" before the text, and AppendLineToFile writes
    // "[stamp] " before it; both end lines with "\r\n".
    EXPECT_TRUE(std::regex_match(text, std::regex(R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d:\d{3}\] \[error\]\tfirst\r\n)"
                                                  R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d:\d{3}\] plain\r\n)")))
        << text;
}

// Held open, the file gets each line at once and in order, from every
// writer; once the last hold ends the file is opened anew for each line.
TEST(AppendLineToFile, AHeldFileTakesEveryLineAtOnceAndIsLetGoWithTheLastHold) {
    test::TTempDir dir;
    const std::string file = dir.File("run.log");
    TFileLogAppender appender(file);
    // Lists the text after each "] " up to the line end, joined with "|", so the stamps do not
    // matter.
    auto lines = [&] {
        std::string text = test::ReadWholeFile(file), kept;
        for (size_t at = 0; (at = text.find("] ", at)) != std::string::npos; at += 2)
            kept += text.substr(at + 2, text.find('\r', at) - at - 2) + "|";
        return kept;
    };
    {
        // Holds nest, and lines written while one is held are in the file at once.
        const TAppendFileHold outer(file);
        AppendLineToFile(file, "one");
        {
            const TAppendFileHold inner(file);
            appender.Append("two");
            EXPECT_EQ(lines(), "one|two|");
        }
        AppendLineToFile(file, "three");
        EXPECT_EQ(lines(), "one|two|three|");
    }
    // Once the last hold has ended, the file is deleted; the next append makes a new one holding
    // only "four", which shows it is opened again for each line.
    std::remove(file.c_str());
    AppendLineToFile(file, "four");
    EXPECT_EQ(lines(), "four|");
}

TEST(AppendLineToFile, EmptyNameWritesNothingAndUnwritablePathRaises) {
    // An empty name writes nothing, while a missing parent folder raises TError.
    EXPECT_NO_THROW(AppendLineToFile("", "nothing"));
    EXPECT_THROW(AppendLineToFile("/nonexistent-folder/x.log", "x"), TError);
}

TEST(AppDataFolder, CreatesMissingParentsAndNamesAFolderItCannotMake) {
    // The folder is created and returned with a trailing "/", and exception.log is placed inside
    // it.
    const std::string folder = GetAppDataFolder("TessaportLogTest");
    struct stat info {};
    EXPECT_EQ(stat(folder.c_str(), &info), 0);
    EXPECT_EQ(folder.back(), '/');
    EXPECT_EQ(GetExceptionLogFile("TessaportLogTest"), folder + "exception.log");

    // A new account: nothing above the sub-folder exists yet.
    test::TTempDir dir;
    const std::string saved = getenv("XDG_DATA_HOME");
    const std::string dataHome = dir.File("new-home/.local/share");
    // Points the data home at a path none of whose parents exist yet.
    setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
    EXPECT_EQ(GetAppDataFolder("Tessaport"), dataHome + "/Tessaport/");
    ASSERT_EQ(stat((dataHome + "/Tessaport").c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    // The created folder and its new parents get mode 0700.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(stat(dir.File("new-home").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // A regular file where a folder above should be.
    test::WriteWholeFile(dir.File("blocked"), "");
    const std::string blocked = dir.File("blocked/share");
    setenv("XDG_DATA_HOME", blocked.c_str(), 1);
    try {
        GetAppDataFolder("Tessaport");
        ADD_FAILURE() << "expected an error";
    } catch (const TError& error) {
        EXPECT_EQ(std::string(error.what()), "Cannot create \"" + blocked + "/Tessaport\"");
    }
    // Restores the saved data home for later tests.
    setenv("XDG_DATA_HOME", saved.c_str(), 1);
}

}  // namespace
}  // namespace tessaport
