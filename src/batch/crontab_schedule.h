#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tessaport {

// When a scheduled run starts: a minute and an hour, on every day, on some
// days of the week or on some days of the month.
struct TCronSchedule {
    int minute = 0;              // 0..59
    int hour = 0;                // 0..23
    std::vector<int> weekdays;   // 0 Sunday .. 6 Saturday; empty: any
    std::vector<int> monthDays;  // 1..31; empty: any

    static TCronSchedule EveryDay(int hour, int minute) { return {minute, hour, {}, {}}; }
    static TCronSchedule OnWeekdays(int hour, int minute, std::vector<int> days) {
        return {minute, hour, std::move(days), {}};
    }
    static TCronSchedule OnMonthDays(int hour, int minute, std::vector<int> days) {
        return {minute, hour, {}, std::move(days)};
    }

    // Fails with a message for a value out of range, or for days of the week
    // and of the month together (cron would run on either).
    void Check() const;
    // The five time fields of a crontab line, e.g. "30 2 * * 1,5".
    std::string CronFields() const;
    // In words, e.g. "Every day at 02:30", "Mondays and Fridays at 23:05",
    // "On the 1st and 15th of every month at 04:00".
    std::string Describe() const;

    // Same days (in any order, repeats ignored) and time.
    bool operator==(const TCronSchedule& other) const;
};

// One of our crontab lines.
struct TCronEntry {
    TCronSchedule schedule;
    std::string batchFile;  // absolute path of the script run
    std::string line;       // the crontab line as it stands
};

// The scheduled runs of batch files in the user's crontab, read and written
// through the crontab command ("crontab -l", "crontab FILE"). Our lines end
// with the tag comment, so only they are listed and removed; every other
// line of the crontab is written back unchanged.
class TCrontab {
public:
    static constexpr const char* kTag = "# tessaport-batch";

    // command: the crontab program and any leading arguments; "-l" or the
    // file name is appended. Tests give a stand-in working on a private file.
    explicit TCrontab(std::vector<std::string> command = {"crontab"});

    // Our lines, in crontab order.
    std::vector<TCronEntry> List() const;
    // Adds a line that runs the batch file (made absolute) on the schedule;
    // nothing when the same line is there already. Returns the line.
    std::string Add(const std::string& batchFile, const TCronSchedule& schedule);
    // Removes our lines for the batch file: all of them, or those of one
    // schedule. Returns how many went.
    int Remove(const std::string& batchFile, const std::optional<TCronSchedule>& schedule = std::nullopt);

    // The crontab line of a batch file and a schedule. The path is quoted for
    // the shell, with cron's "%" kept literal; a path with a line break fails.
    static std::string EntryLine(const std::string& batchFile, const TCronSchedule& schedule);
    // Reads back one of our lines; false for any other line.
    static bool ParseEntryLine(const std::string& line, TCronEntry& entry);

private:
    std::string Read() const;
    void Write(const std::string& text) const;
    template <class Keep>
    int RemoveWhere(Keep keep);

    std::vector<std::string> command_;
};

}  // namespace tessaport
