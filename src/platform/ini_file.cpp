/*
 * Keeps a profile file as a vector of lines, each with its own line break, so a change edits only
 * the lines it touches and the rest is rejoined byte for byte. Every public read or change first
 * calls ReloadIfChanged, which compares a stat stamp and reloads unless a batch is open or changes
 * are pending. A change marks the object dirty and goes through Changed, which writes at once
 * outside a batch. UpdateFile joins the lines, encodes them with the encoding that was read,
 * writes atomically and takes a fresh stamp. TIniUpdate pairs BeginUpdate and EndUpdate for one
 * scope.
 */
#include "platform/ini_file.h"

#include <sys/stat.h>

#include <utility>

#include "platform/error.h"
#include "platform/strings.h"
#include "platform/unicode.h"

namespace tessaport {

namespace {

// An empty line is not a comment.
bool IsComment(std::string_view trimmed) { return !trimmed.empty() && (trimmed[0] == ';' || trimmed[0] == '#'); }

// The section name of a header line "[Name]" (blanks around allowed).
bool ParseHeader(std::string_view line, std::string& name) {
    const std::string trimmed = Trim(line);
    if (trimmed.empty() || trimmed.front() != '[') return false;
    // Text after the first ']' is ignored, so "[ Main ] ; note" gives "Main".
    const size_t close = trimmed.find(']');
    if (close == std::string::npos) return false;
    name = Trim(std::string_view(trimmed).substr(1, close - 1));
    return true;
}

// The key of a "key=value" line; false for other lines.
bool ParseKey(std::string_view line, std::string& key) {
    const std::string trimmed = Trim(line);
    // A line starting with '[' is never a key: "[a=b" without ']' is neither a header nor a key.
    if (trimmed.empty() || IsComment(trimmed) || trimmed.front() == '[') return false;
    const size_t equals = trimmed.find('=');
    if (equals == std::string::npos) return false;
    // The key ends at the first '=': "a=b=c" has key "a". A line like "=x" has an empty key and is
    // rejected.
    key = Trim(std::string_view(trimmed).substr(0, equals));
    return !key.empty();
}

bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

void CheckSectionName(std::string_view section) {
    // These are the names that would not read back: a ']' would end the header early, and a line
    // break would split it.
    if (Trim(section).empty() || section.find(']') != std::string_view::npos || HasLineBreak(section)) {
        throw TError("Invalid section name in a profile file: \"" + std::string(section) + "\"");
    }
}

void CheckKeyName(std::string_view key) {
    const std::string trimmed = Trim(key);
    // These mirror ParseKey: an '=' would move the split, and a leading ';', '#' or '[' would read
    // as a comment or a header.
    if (trimmed.empty() || key.find('=') != std::string_view::npos || HasLineBreak(key) || IsComment(trimmed) ||
        trimmed.front() == '[') {
        throw TError("Invalid key name in a profile file: \"" + std::string(key) + "\"");
    }
}

}  // namespace

TIniFile::TIniFile(std::string fileName, size_t maxValueLength)
    : fileName_(std::move(fileName)), maxValueLength_(maxValueLength) {
    Load();
}

TIniFile::~TIniFile() {
    // Writes changes still pending, e.g. from a batch left open; a failure is lost here.
    if (!dirty_) return;
    try {
        UpdateFile();
    } catch (...) {  // NOLINT(bugprone-empty-catch): a destructor must not raise
    }
}

TIniFile::TFileStamp TIniFile::Stamp() const {
    struct stat info {};
    TFileStamp stamp;
    // A missing file gives a stamp with exists false, so a file deleted since the last read
    // differs from the stored stamp and reloads as empty.
    if (::stat(fileName_.c_str(), &info) != 0) return stamp;
    stamp.exists = true;
    stamp.size = info.st_size;
    // Nanoseconds tell apart writes within one second; the inode catches a file replaced by rename
    // with the same size and time.
    stamp.mtimeNs = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    stamp.inode = static_cast<int64_t>(info.st_ino);
    return stamp;
}

void TIniFile::Load() {
    const TFileStamp stamp = Stamp();
    std::vector<TLine> lines;
    TTextEncoding encoding = TTextEncoding::System;
    if (stamp.exists) {
        const std::string text = ReadTextFile(fileName_, &encoding);
        size_t start = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] != '\r' && text[i] != '\n') continue;
            // CR LF counts as one break: "a\r\nb\nc" gives ("a", CR LF), ("b", LF), ("c", "").
            const size_t breakLength = (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
            lines.push_back({text.substr(start, i - start), text.substr(i, breakLength)});
            i += breakLength - 1;
            start = i + 1;
        }
        // Text ending in a break adds no empty last line.
        if (start < text.size()) lines.push_back({text.substr(start), ""});
    }
    // Members change only after the read succeeded, so a failing read keeps the previous state.
    lines_ = std::move(lines);
    encoding_ = encoding;
    stamp_ = stamp;
}

void TIniFile::ReloadIfChanged() {
    // Reading from disk now would drop changes made in memory that are not yet written.
    if (updateDepth_ > 0 || dirty_) return;
    if (Stamp() != stamp_) Load();
}

void TIniFile::Changed() {
    dirty_ = true;
    if (updateDepth_ == 0) UpdateFile();
}

void TIniFile::UpdateFile() {
    if (!dirty_) return;
    std::string text;
    for (const TLine& line : lines_) {
        text += line.text;
        text += line.lineBreak;
    }
    WriteFileAtomically(fileName_, EncodeText(text, encoding_));
    // Cleared only after the write succeeded, so after a failed write the changes stay pending for
    // a later UpdateFile or the destructor.
    dirty_ = false;
    // A fresh stamp keeps this object's own write from being taken as an outside change.
    stamp_ = Stamp();
}

void TIniFile::BeginUpdate() {
    ReloadIfChanged();
    ++updateDepth_;
}

void TIniFile::EndUpdate() {
    // An EndUpdate without a matching BeginUpdate is ignored, so the depth never goes below zero.
    if (updateDepth_ == 0) return;
    if (--updateDepth_ == 0) UpdateFile();
}

// New lines copy the file's first line break; "\n" for an empty file or for one line without a
// break.
std::string TIniFile::DefaultLineBreak() const {
    for (const TLine& line : lines_) {
        if (!line.lineBreak.empty()) return line.lineBreak;
    }
    return "\n";
}

// The first matching header wins; its section runs up to the next header of any name or the end of
// the file.
bool TIniFile::FindSection(std::string_view section, TSectionRange& range) const {
    const std::string wanted = Trim(section);
    std::string name;
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (!ParseHeader(lines_[i].text, name) || !SameText(name, wanted)) continue;
        range.header = i;
        range.end = i + 1;
        while (range.end < lines_.size() && !ParseHeader(lines_[range.end].text, name)) ++range.end;
        return true;
    }
    return false;
}

size_t TIniFile::FindKey(const TSectionRange& range, std::string_view key) const {
    const std::string wanted = Trim(key);
    std::string name;
    for (size_t i = range.header + 1; i < range.end; ++i) {
        if (ParseKey(lines_[i].text, name) && SameText(name, wanted)) return i;
    }
    return std::string::npos;
}

std::string TIniFile::Value(size_t lineIndex) const {
    const std::string& text = lines_[lineIndex].text;
    // The value is the trimmed text after the first '='. With a limit set, an over-long value is
    // cut by Utf8Prefix.
    std::string value = Trim(std::string_view(text).substr(text.find('=') + 1));
    if (maxValueLength_ > 0 && value.size() > maxValueLength_) value = std::string(Utf8Prefix(value, maxValueLength_));
    return value;
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key, std::string_view fallback) {
    ReloadIfChanged();
    TSectionRange range;
    if (!FindSection(section, range)) return std::string(fallback);
    const size_t index = FindKey(range, key);
    return index == std::string::npos ? std::string(fallback) : Value(index);
}

int64_t TIniFile::ReadInteger(std::string_view section, std::string_view key, int64_t fallback) {
    return StrToIntDef(ReadString(section, key), fallback);
}

bool TIniFile::ReadBool(std::string_view section, std::string_view key, bool fallback) {
    // Any non-zero integer is true, e.g. "2" or "-1".
    const auto number = ParseInt(ReadString(section, key));
    return number ? *number != 0 : fallback;
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    CheckSectionName(section);
    CheckKeyName(key);
    // All checks run before anything changes, so a rejected call leaves the file untouched.
    if (HasLineBreak(value)) {
        throw TError("A value in a profile file must be one line: [" + std::string(section) + "] " +
                     std::string(key));
    }
    ReloadIfChanged();
    TSectionRange range;
    if (!FindSection(section, range)) {
        const std::string lineBreak = DefaultLineBreak();
        // A last line without a break gets one, so the new header starts on its own line.
        if (!lines_.empty() && lines_.back().lineBreak.empty()) lines_.back().lineBreak = lineBreak;
        lines_.push_back({"[" + Trim(section) + "]", lineBreak});
        lines_.push_back({Trim(key) + "=" + std::string(value), lineBreak});
        Changed();
        return;
    }
    const size_t index = FindKey(range, key);
    if (index != std::string::npos) {
        std::string name;
        ParseKey(lines_[index].text, name);
        std::string text = name + "=" + std::string(value);
        // The value is written untrimmed. The key keeps the file's spelling, so writing "FOO" over
        // "Foo=1" gives "Foo=...". Identical text causes no write.
        if (text == lines_[index].text) return;
        lines_[index].text = std::move(text);
    } else {
        // After the section's last line that is not blank.
        size_t insertAt = range.end;
        while (insertAt > range.header + 1 && Trim(lines_[insertAt - 1].text).empty()) --insertAt;
        const std::string lineBreak = DefaultLineBreak();
        // insertAt is never below header + 1, so this index is at least the header line.
        if (lines_[insertAt - 1].lineBreak.empty()) lines_[insertAt - 1].lineBreak = lineBreak;
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAt),
                      TLine{Trim(key) + "=" + std::string(value), lineBreak});
    }
    Changed();
}

void TIniFile::WriteInteger(std::string_view section, std::string_view key, int64_t value) {
    WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

std::vector<std::string> TIniFile::SectionNames() {
    ReloadIfChanged();
    std::vector<std::string> names;
    std::string name;
    for (const TLine& line : lines_) {
        if (!ParseHeader(line.text, name)) continue;
        bool seen = false;
        // Duplicates are compared without case; the first spelling is kept.
        for (const std::string& other : names) seen = seen || SameText(other, name);
        if (!seen) names.push_back(name);
    }
    return names;
}

bool TIniFile::SectionExists(std::string_view section) {
    ReloadIfChanged();
    TSectionRange range;
    return FindSection(section, range);
}

std::vector<std::string> TIniFile::KeyNames(std::string_view section) {
    std::vector<std::string> names;
    const TNameValueList values = ReadSectionValues(section);
    // Built from ReadSectionValues, so a key listed twice in a section appears once.
    for (const auto& entry : values.Entries()) names.push_back(entry.name);
    return names;
}

TNameValueList TIniFile::ReadSectionValues(std::string_view section) {
    ReloadIfChanged();
    TNameValueList values;
    TSectionRange range;
    if (!FindSection(section, range)) return values;
    std::string name;
    for (size_t i = range.header + 1; i < range.end; ++i) {
        // A name already added is skipped, so the first of duplicate keys keeps its value.
        if (ParseKey(lines_[i].text, name) && !values.Contains(name)) values.Add(name, Value(i));
    }
    return values;
}

bool TIniFile::ValueExists(std::string_view section, std::string_view key) {
    ReloadIfChanged();
    TSectionRange range;
    return FindSection(section, range) && FindKey(range, key) != std::string::npos;
}

void TIniFile::EraseSection(std::string_view section) {
    ReloadIfChanged();
    TSectionRange range;
    bool erased = false;
    // Repeats until none is left, so duplicate sections are all removed.
    while (FindSection(section, range)) {
        lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(range.header),
                     lines_.begin() + static_cast<std::ptrdiff_t>(range.end));
        erased = true;
    }
    if (erased) Changed();
}

void TIniFile::DeleteKey(std::string_view section, std::string_view key) {
    ReloadIfChanged();
    TSectionRange range;
    if (!FindSection(section, range)) return;
    const size_t index = FindKey(range, key);
    if (index == std::string::npos) return;
    // Removes only the first matching line; a later duplicate key then becomes the one read.
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(index));
    Changed();
}

TIniUpdate::~TIniUpdate() {
    if (file_ == nullptr) return;
    try {
        // Ends the batch left open when Commit was not called; a failed write is lost here.
        file_->EndUpdate();
    } catch (...) {  // NOLINT(bugprone-empty-catch): a destructor must not raise; Commit reports
    }
}

void TIniUpdate::Commit() {
    // The pointer is cleared first, so the destructor never ends the batch a second time, even
    // when EndUpdate raises to the caller here.
    TIniFile* file = std::exchange(file_, nullptr);
    if (file) file->EndUpdate();
}

}  // namespace tessaport
