// Scheduled runs: the schedule in crontab fields and in words, and our lines
// added, listed and removed through a crontab command that works on a
// private file (never the user's crontab).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "batch/crontab_schedule.h"
#include "platform/error.h"
#include "run_program.h"
#include "support/fake_crontab.h"
#include "support/temp_dir.h"

namespace tessaport {
namespace {

namespace fs = std::filesystem;
using test::ReadWholeFile;
using test::TTempDir;
using test::WriteWholeFile;

struct TScheduleCase {
    TCronSchedule schedule;
    std::string fields;
    std::string words;
};

// The fields are minute, hour, day of month, month and day of week. Days are sorted and duplicates
// dropped ({15, 1, 1} gives 1,15), while the words list Sunday last and name 1–5 "every weekday"
// and all seven "every day".
TEST(CronSchedule, FieldsAndWords) {
    const std::vector<TScheduleCase> cases = {
        {TCronSchedule::EveryDay(2, 30), "30 2 * * *", "Every day at 02:30"},
        {TCronSchedule::OnWeekdays(23, 5, {5, 1}), "5 23 * * 1,5", "Mondays and Fridays at 23:05"},
        {TCronSchedule::OnWeekdays(6, 0, {1, 2, 3, 4, 5}), "0 6 * * 1,2,3,4,5", "Every weekday at 06:00"},
        {TCronSchedule::OnWeekdays(0, 0, {0, 6, 3}), "0 0 * * 0,3,6", "Wednesdays, Saturdays and Sundays at 00:00"},
        {TCronSchedule::OnWeekdays(12, 59, {0, 1, 2, 3, 4, 5, 6}), "59 12 * * 0,1,2,3,4,5,6", "Every day at 12:59"},
        {TCronSchedule::OnMonthDays(4, 0, {15, 1, 1}), "0 4 1,15 * *", "On the 1st and 15th of every month at 04:00"},
        {TCronSchedule::OnMonthDays(4, 7, {2, 3, 11, 12, 13, 21, 22, 23, 31}), "7 4 2,3,11,12,13,21,22,23,31 * *",
         "On the 2nd, 3rd, 11th, 12th, 13th, 21st, 22nd, 23rd and 31st of every month at 04:07"},
    };
    for (const TScheduleCase& c : cases) {
        EXPECT_EQ(c.schedule.CronFields(), c.fields);
        EXPECT_EQ(c.schedule.Describe(), c.words);
    }
    // Each invalid schedule must throw TError from CronFields with exactly this text. The last one
    // is built directly with both weekdays and month days.
    const std::vector<std::pair<TCronSchedule, std::string>> invalid = {
        {TCronSchedule::EveryDay(0, 60), "The minute of a schedule must be 0 to 59."},
        {TCronSchedule::EveryDay(24, 0), "The hour of a schedule must be 0 to 23."},
        {TCronSchedule::OnWeekdays(1, 1, {7}), "A day of the week must be 0 (Sunday) to 6 (Saturday)."},
        {TCronSchedule::OnMonthDays(1, 1, {0}), "A day of the month must be 1 to 31."},
        {TCronSchedule{1, 1, {1}, {1}}, "A schedule runs on days of the week or on days of the month, not both."},
    };
    for (const auto& [schedule, message] : invalid) {
        try {
            schedule.CronFields();
            ADD_FAILURE() << message;
        } catch (const TError& error) {
            EXPECT_EQ(error.what(), message);
        }
    }
}

// Members are initialized in declaration order, so fake exists before crontab is built from its
// command. The fake works on a private file, never the user's crontab.
class Crontab : public testing::Test {
protected:
    test::TFakeCrontab fake;
    TTempDir dir{"crontab"};
    TCrontab crontab{fake.Command()};
};

TEST_F(Crontab, AddsListsAndRemovesOnlyItsOwnLines) {
    // With no table yet, List returns empty rather than raising.
    EXPECT_TRUE(crontab.List().empty());  // no crontab yet
    // Lines not added by the program must be kept. The last one shows the marker must match
    // exactly, since "# tessaport-batch-not" is not counted as one of ours.
    const std::string others =
        "# m h dom mon dow command\nMAILTO=\"\"\n*/5 * * * * /usr/bin/backup --quiet # mine\n"
        "0 1 * * * '/x/run.sh' # tessaport-batch-not\n";
    fake.SetTable(others);

    const std::string script = dir.File("night run's $HOME 100%.sh");
    const TCronSchedule nightly = TCronSchedule::EveryDay(2, 30);
    const TCronSchedule twice = TCronSchedule::OnWeekdays(23, 5, {1, 5});
    const std::string first = crontab.Add(script, nightly);
    // The path is single-quoted with ' as '\'' and each % as '\%', which closes the quote so cron
    // sees \%. Cron turns that into %, and sh then joins 100'%'.sh back into 100%.sh.
    EXPECT_EQ(first, "30 2 * * * '" + dir.File("night run'\\''s $HOME 100'\\%'.sh") + "' # tessaport-batch");
    crontab.Add(script, twice);
    // Adding a line that is already there does not duplicate it, so List finds 3 entries, not 4.
    crontab.Add(script, nightly);  // already there
    crontab.Add(dir.File("other.sh"), TCronSchedule::OnMonthDays(4, 0, {1}));

    std::vector<TCronEntry> entries = crontab.List();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].batchFile, script);
    EXPECT_EQ(entries[0].schedule, nightly);
    EXPECT_EQ(entries[1].batchFile, script);
    EXPECT_EQ(entries[1].schedule.Describe(), "Mondays and Fridays at 23:05");
    EXPECT_EQ(entries[2].schedule.Describe(), "On the 1st of every month at 04:00");
    // The other lines stay first and unchanged, and the added lines follow them.
    EXPECT_EQ(fake.Table().rfind(others, 0), 0u);

    // Remove returns the number of lines it removed. With a schedule it removes only that line,
    // and without one every line for the script (here the one left).
    EXPECT_EQ(crontab.Remove(script, twice), 1);
    EXPECT_EQ(crontab.Remove(script), 1);
    EXPECT_EQ(crontab.Remove(script), 0);
    EXPECT_EQ(crontab.Remove(dir.File("other.sh")), 1);
    EXPECT_TRUE(crontab.List().empty());
    // Removing every line of ours leaves the table exactly as it was before.
    EXPECT_EQ(fake.Table(), others);
}

TEST_F(Crontab, FailuresOfTheCommandAndUnschedulablePathsRaise) {
    EXPECT_THROW(TCrontab({dir.File("no-such-crontab")}).List(), TError);
    // The refusing command writes to stderr and exits 1, and that text is carried into the error's
    // message.
    TCrontab refusing({"sh", "-c", "echo 'cron access denied' >&2; exit 1", "crontab"});
    try {
        refusing.List();
        ADD_FAILURE();
    } catch (const TError& error) {
        EXPECT_EQ(std::string(error.what()), "Cannot read the crontab: cron access denied");
    }
    // A path with a newline cannot fit on one crontab line, and minute 61 is invalid. Both throw
    // before anything is written, so no table is created.
    EXPECT_THROW(crontab.Add(dir.File("two\nlines.sh"), TCronSchedule::EveryDay(1, 0)), TError);
    EXPECT_THROW(crontab.Add(dir.File("a.sh"), TCronSchedule::EveryDay(1, 61)), TError);
    EXPECT_FALSE(fake.HasTable());
}

// What cron does with a command: an unescaped "%" ends it, "\%" is a "%",
// then /bin/sh -c runs the rest.
std::string AsCronRunsIt(const std::string& command) {
    std::string text;
    for (size_t i = 0; i < command.size(); ++i) {
        if (command[i] == '\\' && i + 1 < command.size() && command[i + 1] == '%') {
            text += '%';
            ++i;
        } else if (command[i] == '%') {
            break;
        } else {
            text += command[i];
        }
    }
    return text;
}

TEST_F(Crontab, TheLineRunsTheScriptWhateverItsPath) {
    TTempDir elsewhere("elsewhere");
    for (const std::string name : {"plain", "50% off %s", "it's $(touch pwned) `x` \"q\"", "back\\%slash\\"}) {
        const fs::path folder = dir.Path() / name;
        fs::create_directories(folder);
        const std::string script = (folder / (name + ".sh")).string();
        const std::string mark = dir.File("ran");
        WriteWholeFile(script, "#!/bin/sh\necho ran > \"" + mark + "\"\n");
        fs::permissions(script, fs::perms::owner_all);
        fs::remove(mark);
        // EntryLine and ParseEntryLine must round-trip the path, and the line's command must run
        // the script once cron's % rules and sh have handled it.
        const std::string line = TCrontab::EntryLine(script, TCronSchedule::EveryDay(3, 0));
        TCronEntry entry;
        ASSERT_TRUE(TCrontab::ParseEntryLine(line, entry)) << line;
        EXPECT_EQ(entry.batchFile, script);
        // The job is what follows the five fields of EveryDay(3, 0), "0 3 * * * ".
        const std::string job = line.substr(std::string("0 3 * * * ").size());
        EXPECT_EQ(test::RunInFolder({"/bin/sh", "-c", AsCronRunsIt(job)}, elsewhere.Path().string()), 0) << line;
        EXPECT_TRUE(fs::exists(mark)) << line;
    }
    // The job runs in elsewhere, so a $(touch pwned) that ran would leave a file there.
    EXPECT_TRUE(fs::is_empty(elsewhere.Path()));
}

}  // namespace
}  // namespace tessaport
