/*
 * Builds, parses and edits the user's crontab lines that run batch scripts on a schedule.
 * TCronSchedule checks its fields and renders them either as the five cron time fields or as
 * English text. TCrontab turns a script path and a schedule into one tagged line and parses such
 * lines back. Every change reads the whole crontab through the crontab command with "-l", edits
 * its lines in memory and writes all of them back through a temporary file handed to the same
 * command. Lines that do not parse as tagged entries are carried through unchanged, so only the
 * program's own entries are listed or removed.
 */
#include "batch/crontab_schedule.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "batch/batch_options.h"
#include "platform/error.h"
#include "platform/strings.h"

// Passed to posix_spawnp so the crontab command runs with this process's environment, including
// the PATH it is searched in.
extern char** environ;

namespace tessaport {

namespace fs = std::filesystem;

namespace {

// ---- days

std::vector<int> Normalized(std::vector<int> days) {
    // std::unique drops only adjacent repeats, so the sort must come first: {5, 1, 5} becomes {1,
    // 5}.
    std::sort(days.begin(), days.end());
    days.erase(std::unique(days.begin(), days.end()), days.end());
    return days;
}

std::string TimeText(int hour, int minute) {
    char text[8];
    // Pads both parts to two digits, so hour 2, minute 5 gives "02:05"; in-range values fill five
    // of the eight bytes plus the terminator.
    std::snprintf(text, sizeof text, "%02d:%02d", hour, minute);
    return text;
}

// "A", "A and B", "A, B and C".
std::string JoinWords(const std::vector<std::string>& words) {
    std::string text;
    for (size_t i = 0; i < words.size(); ++i) {
        // The last word gets " and ", every earlier one ", ": three words give "A, B and C".
        if (i > 0) text += i + 1 == words.size() ? " and " : ", ";
        text += words[i];
    }
    return text;
}

std::string Ordinal(int day) {
    // The tens digit keeps 11, 12 and 13 on "th" while 21, 22 and 23 get "st", "nd" and "rd".
    const int tens = day % 100 / 10;
    const int units = day % 10;
    const char* suffix = "th";
    if (tens != 1 && units == 1) suffix = "st";
    if (tens != 1 && units == 2) suffix = "nd";
    if (tens != 1 && units == 3) suffix = "rd";
    return std::to_string(day) + suffix;
}

std::string ListField(const std::vector<int>& days) {
    // An empty list means any day. The others are normalized, so {5, 1, 5} and {1, 5} both give
    // "1,5" and produce identical lines.
    if (days.empty()) return "*";
    std::vector<std::string> parts;
    for (const int day : Normalized(days)) parts.push_back(std::to_string(day));
    return Join(parts, ",");
}

// "*" → empty list; "1,5" → {1, 5}; false for anything else.
bool ParseListField(const std::string& field, std::vector<int>& days) {
    days.clear();
    if (field == "*") return true;
    for (const std::string& part : Split(field, ',')) {
        if (part.empty() || part.find_first_not_of("0123456789") != std::string::npos) return false;
        const auto value = ParseInt(part);
        if (!value) return false;
        // Ranges are not checked here; ParseEntryLine runs Check on the whole schedule.
        days.push_back(static_cast<int>(*value));
    }
    return true;
}

bool ParseNumberField(const std::string& field, int& value) {
    if (field.empty() || field.find_first_not_of("0123456789") != std::string::npos) return false;
    const auto number = ParseInt(field);
    if (!number) return false;
    value = static_cast<int>(*number);
    return true;
}

// ---- shell words in a crontab line

// Quoted for the shell; cron turns an unescaped "%" into a line break, so
// each one leaves the quotes as "\%" (cron drops the backslash, the shell
// sees a plain "%").
std::string CronQuote(const std::string& text) {
    // ShellQuote wraps the text in single quotes, and each "%" becomes quote-close, "\%",
    // quote-open: "a%b" becomes 'a'\%'b'.
    return ReplaceAll(ShellQuote(text), "%", "'\\%'");
}

// One shell word made of single-quoted parts and backslash escapes, as
// CronQuote writes it; false for anything else.
bool UnquoteWord(const std::string& word, std::string& text) {
    // Accepts only runs of single-quoted text and backslash escapes, so the word 'a'\%'b' yields
    // "a%b". An unquoted character, including a blank that would split the path, fails.
    text.clear();
    for (size_t i = 0; i < word.size(); ++i) {
        const char c = word[i];
        if (c == '\'') {
            const size_t close = word.find('\'', i + 1);
            if (close == std::string::npos) return false;
            text += word.substr(i + 1, close - i - 1);
            i = close;
        } else if (c == '\\') {
            // A trailing backslash has nothing to escape.
            if (++i == word.size()) return false;
            text += word[i];
        } else {
            return false;
        }
    }
    return !word.empty();
}

// ---- running the crontab command

struct TFileCloser {
    // std::tmpfile files are removed when closed, so dropping the pointer also deletes the file.
    void operator()(FILE* file) const { std::fclose(file); }
};
using TFilePtr = std::unique_ptr<FILE, TFileCloser>;

struct TProcessResult {
    int status = 0;
    std::string out;
    std::string err;
};

std::string ReadAll(FILE* file) {
    // The child's writes advanced the offset it shares through the duplicated descriptor, so
    // reading starts over from the beginning.
    std::rewind(file);
    std::string text;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
    return text;
}

TProcessResult RunProcess(const std::vector<std::string>& args) {
    if (args.empty() || args[0].empty()) throw TError("No crontab command.");
    // Output goes to temporary files that are read only after the child exits, so output of any
    // size cannot stall the child while this waits.
    const TFilePtr out(std::tmpfile());
    const TFilePtr err(std::tmpfile());
    if (!out || !err) throw TError(std::string("Cannot run ") + args[0] + ": " + std::strerror(errno));

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // With /dev/null as input, the command cannot wait on the terminal.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fileno(out.get()), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fileno(err.get()), STDERR_FILENO);
    std::vector<char*> argv;
    // posix_spawnp takes non-const char pointers; the strings in args outlive the spawn.
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // Searches PATH for argv[0] and returns an error number rather than setting errno.
    const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) throw TError("Cannot run " + args[0] + ": " + std::strerror(spawned));

    int status = 0;
    // Retries when a signal interrupts the wait.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) throw TError("Cannot wait for " + args[0] + ": " + std::strerror(errno));
    }
    TProcessResult result;
    // A normal exit gives its code; a signal gives 128 plus its number, as shells report it, so
    // SIGTERM (15) gives 143. Both are nonzero, so callers treat them as failures.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    result.out = ReadAll(out.get());
    result.err = ReadAll(err.get());
    return result;
}

// A private temporary file, removed with the object.
class TTempFile {
public:
    explicit TTempFile(const std::string& text) {
        std::string name = (fs::temp_directory_path() / "tessaport-crontab-XXXXXX").string();
        // mkstemp replaces the X's with a unique name and creates the file readable and writable
        // by its owner only.
        const int fd = ::mkstemp(name.data());
        if (fd < 0) throw TError(std::string("Cannot create a temporary file: ") + std::strerror(errno));
        path_ = name;
        size_t written = 0;
        // write may take fewer bytes than asked, so it loops until the whole text is out.
        while (written < text.size()) {
            const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                const int error = errno;
                ::close(fd);
                throw TError("Cannot write " + path_ + ": " + std::strerror(error));
            }
            written += static_cast<size_t>(n);
        }
        if (::close(fd) != 0) throw TError("Cannot write " + path_ + ": " + std::strerror(errno));
    }
    ~TTempFile() {
        // Runs when Write returns, after the crontab command has read the file.
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    TTempFile(const TTempFile&) = delete;
    TTempFile& operator=(const TTempFile&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// Lines split at "\n" only; a final line break adds no empty line.
std::vector<std::string> CrontabLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t from = 0;
    // "a\n\nb\n" gives {"a", "", "b"} and empty text gives no lines.
    while (from < text.size()) {
        size_t end = text.find('\n', from);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(from, end - from));
        from = end + 1;
    }
    return lines;
}

std::string CrontabText(const std::vector<std::string>& lines) {
    std::string text;
    // Each line, the last included, ends with "\n", so text read by CrontabLines comes back
    // unchanged when it is empty or ends with a line break.
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

}  // namespace

// ---- TCronSchedule

void TCronSchedule::Check() const {
    if (minute < 0 || minute > 59) throw TError("The minute of a schedule must be 0 to 59.");
    if (hour < 0 || hour > 23) throw TError("The hour of a schedule must be 0 to 23.");
    for (const int day : weekdays) {
        if (day < 0 || day > 6) throw TError("A day of the week must be 0 (Sunday) to 6 (Saturday).");
    }
    for (const int day : monthDays) {
        if (day < 1 || day > 31) throw TError("A day of the month must be 1 to 31.");
    }
    if (!weekdays.empty() && !monthDays.empty())
        throw TError("A schedule runs on days of the week or on days of the month, not both.");
}

std::string TCronSchedule::CronFields() const {
    // Checking first keeps out-of-range values out of any crontab line.
    Check();
    // The month field is always "*": minute 30, hour 2, weekdays {5, 1} give "30 2 * * 1,5".
    return std::to_string(minute) + " " + std::to_string(hour) + " " + ListField(monthDays) + " * " +
           ListField(weekdays);
}

std::string TCronSchedule::Describe() const {
    Check();
    static const char* const kDayNames[] = {"Sundays",   "Mondays", "Tuesdays", "Wednesdays",
                                            "Thursdays", "Fridays", "Saturdays"};
    const std::string at = " at " + TimeText(hour, minute);
    const std::vector<int> week = Normalized(weekdays);
    const std::vector<int> month = Normalized(monthDays);
    // Check keeps days in range, so seven distinct weekdays or 31 distinct month days are all of
    // them.
    if ((week.empty() && month.empty()) || week.size() == 7 || month.size() == 31) return "Every day" + at;
    if (!week.empty()) {
        if (week == std::vector<int>{1, 2, 3, 4, 5}) return "Every weekday" + at;
        std::vector<int> mondayFirst = week;
        // (day + 6) % 7 puts Monday at 0 and Sunday at 6, so {0, 1, 5} reads "Mondays, Fridays and
        // Sundays".
        std::sort(mondayFirst.begin(), mondayFirst.end(), [](int a, int b) { return (a + 6) % 7 < (b + 6) % 7; });
        std::vector<std::string> names;
        for (const int day : mondayFirst) names.emplace_back(kDayNames[day]);
        return JoinWords(names) + at;
    }
    std::vector<std::string> ordinals;
    // The month days are already sorted: {15, 1} gives "On the 1st and 15th of every month".
    for (const int day : month) ordinals.push_back(Ordinal(day));
    return "On the " + JoinWords(ordinals) + " of every month" + at;
}

bool TCronSchedule::operator==(const TCronSchedule& other) const {
    return minute == other.minute && hour == other.hour && Normalized(weekdays) == Normalized(other.weekdays) &&
           Normalized(monthDays) == Normalized(other.monthDays);
}

// ---- TCrontab

TCrontab::TCrontab(std::vector<std::string> command) : command_(std::move(command)) {}

std::string TCrontab::EntryLine(const std::string& batchFile, const TCronSchedule& schedule) {
    if (batchFile.empty()) throw TError("Please enter batch file name.");
    // A line break would split the entry into several crontab lines.
    if (batchFile.find_first_of("\r\n") != std::string::npos)
        throw TError("A batch file whose path holds a line break cannot be scheduled.");
    // The path is made absolute because cron starts in another folder; lexically_normal removes
    // "." and ".." without touching the disk, matching what Remove computes.
    const std::string path = fs::absolute(fs::path(batchFile)).lexically_normal().string();
    // For example "30 2 * * 1,5 '/srv/run.sh' # tessaport-batch"; the blank before the tag is what
    // ParseEntryLine matches.
    return schedule.CronFields() + " " + CronQuote(path) + " " + kTag;
}

bool TCrontab::ParseEntryLine(const std::string& line, TCronEntry& entry) {
    const std::string tail = std::string(" ") + kTag;
    // The line must end with a blank and the tag and hold something before them.
    if (line.size() <= tail.size() || !line.ends_with(tail)) return false;
    std::string rest = Trim(line.substr(0, line.size() - tail.size()));
    std::vector<std::string> fields;
    // Each of the five fields needs a blank or tab after it, so a line with too few fields fails;
    // what is left is the script word.
    while (fields.size() < 5) {
        const size_t end = rest.find_first_of(" \t");
        if (end == std::string::npos) return false;
        fields.push_back(rest.substr(0, end));
        rest = TrimLeft(rest.substr(end));
    }
    TCronEntry parsed;
    // The month field must be "*", and the command must be one quoted word, so a script followed
    // by arguments is not one of ours.
    if (!ParseNumberField(fields[0], parsed.schedule.minute) || !ParseNumberField(fields[1], parsed.schedule.hour) ||
        !ParseListField(fields[2], parsed.schedule.monthDays) || fields[3] != "*" ||
        !ParseListField(fields[4], parsed.schedule.weekdays) || !UnquoteWord(rest, parsed.batchFile))
        return false;
    // A value out of range makes the line foreign instead of failing the whole read.
    try {
        parsed.schedule.Check();
    } catch (const TError&) {
        return false;
    }
    // The original text is kept, since the line is matched and written back exactly as it stands.
    parsed.line = line;
    entry = std::move(parsed);
    return true;
}

std::string TCrontab::Read() const {
    std::vector<std::string> args = command_;
    args.emplace_back("-l");
    const TProcessResult result = RunProcess(args);
    if (result.status == 0) return result.out;
    // A user without a crontab yet.
    if (ContainsText(result.err, "no crontab for")) return {};
    throw TError("Cannot read the crontab: " + Trim(result.err));
}

void TCrontab::Write(const std::string& text) const {
    // The temporary file lives until Write returns, so it is there when the command reads it.
    const TTempFile file(text);
    std::vector<std::string> args = command_;
    args.push_back(file.Path());
    const TProcessResult result = RunProcess(args);
    if (result.status != 0) throw TError("Cannot write the crontab: " + Trim(result.err));
}

std::vector<TCronEntry> TCrontab::List() const {
    std::vector<TCronEntry> entries;
    for (const std::string& line : CrontabLines(Read())) {
        TCronEntry entry;
        if (ParseEntryLine(line, entry)) entries.push_back(std::move(entry));
    }
    return entries;
}

std::string TCrontab::Add(const std::string& batchFile, const TCronSchedule& schedule) {
    const std::string line = EntryLine(batchFile, schedule);
    std::vector<std::string> lines = CrontabLines(Read());
    // EntryLine normalizes the days, so the same batch file and schedule always give the same
    // text, and an exact match means the entry exists already; nothing is written then.
    if (std::find(lines.begin(), lines.end(), line) != lines.end()) return line;
    lines.push_back(line);
    Write(CrontabText(lines));
    return line;
}

template <class Keep>
int TCrontab::RemoveWhere(Keep keep) {
    // Lines that do not parse as entries are always kept, whatever keep says.
    std::vector<std::string> kept;
    int removed = 0;
    for (const std::string& line : CrontabLines(Read())) {
        TCronEntry entry;
        if (ParseEntryLine(line, entry) && !keep(entry)) {
            ++removed;
            continue;
        }
        kept.push_back(line);
    }
    // Nothing is written when nothing matched, so a no-op leaves the crontab untouched.
    if (removed > 0) Write(CrontabText(kept));
    return removed;
}

int TCrontab::Remove(const std::string& batchFile, const std::optional<TCronSchedule>& schedule) {
    // Normalized the way EntryLine does it, so the paths compare as text.
    const std::string path = fs::absolute(fs::path(batchFile)).lexically_normal().string();
    return RemoveWhere([&](const TCronEntry& entry) {
        // An entry is kept when its path differs, or when a schedule was given and it differs; the
        // order of days and repeats do not matter.
        return entry.batchFile != path || (schedule.has_value() && !(entry.schedule == *schedule));
    });
}

}  // namespace tessaport
