#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/name_value_list.h"
#include "platform/text_file.h"

namespace tessaport {

// A profile (INI) file: sections that start with a line "[Name]", settings
// as "key=value" lines. Section and key names are matched without regard to
// letter case; names and values are trimmed of surrounding blanks on
// reading; the first of duplicate sections or keys is the one used; lines
// starting with ";" or "#" are comments.
//
// Changes keep the rest of the file byte for byte: a key that exists is
// replaced in place (its name keeps its spelling), a new key goes after the
// last line of its section, a new section at the end of the file; comments,
// blank lines, unknown keys and other sections are untouched, and the file
// keeps its line breaks and its byte-order mark (a UTF-16 file stays UTF-16).
// A new file is UTF-8 without a mark, with LF line breaks.
//
// Every change is written to disk at once and atomically (a new file renamed
// over the old one), unless a batch is open: between BeginUpdate and the
// matching EndUpdate changes stay in memory and EndUpdate writes them in one
// go. The file is read when the object is created and read again when it
// changed on disk since (outside a batch), so several objects on one file
// see each other's writes. A missing file reads as empty and is created by
// the first change; its folder must exist.
class TIniFile {
public:
    // Longest value read from a session file, in characters.
    static constexpr size_t kSessionValueLimit = 307200;

    // maxValueLength: values read are cut to that many characters (0: no limit).
    explicit TIniFile(std::string fileName, size_t maxValueLength = 0);
    ~TIniFile();
    TIniFile(const TIniFile&) = delete;
    TIniFile& operator=(const TIniFile&) = delete;

    const std::string& FileName() const { return fileName_; }
    size_t MaxValueLength() const { return maxValueLength_; }
    void SetMaxValueLength(size_t length) { maxValueLength_ = length; }

    std::string ReadString(std::string_view section, std::string_view key, std::string_view fallback = {});
    // The value as a decimal integer; `fallback` when missing or not an integer.
    int64_t ReadInteger(std::string_view section, std::string_view key, int64_t fallback);
    // True for any non-zero integer, false for 0; `fallback` when missing or
    // not an integer.
    bool ReadBool(std::string_view section, std::string_view key, bool fallback);

    // A value must be one line: a line break in it fails with an error, as
    // do names that could not be read back.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, int64_t value);
    // Written as "1" or "0".
    void WriteBool(std::string_view section, std::string_view key, bool value);

    std::vector<std::string> SectionNames();
    bool SectionExists(std::string_view section);
    std::vector<std::string> KeyNames(std::string_view section);
    // Every key=value pair of a section, in file order.
    TNameValueList ReadSectionValues(std::string_view section);
    bool ValueExists(std::string_view section, std::string_view key);
    void EraseSection(std::string_view section);
    void DeleteKey(std::string_view section, std::string_view key);

    void BeginUpdate();
    // Closes a batch; the outermost one writes the pending changes.
    void EndUpdate();
    // Writes pending changes now (inside a batch too).
    void UpdateFile();

private:
    struct TLine {
        std::string text;
        std::string lineBreak;  // "\r\n", "\n", "\r" or empty for a last line without one
    };
    struct TSectionRange {
        size_t header = 0;  // index of the header line
        size_t end = 0;     // one past the section's last line
    };
    struct TFileStamp {
        bool exists = false;
        int64_t size = 0, mtimeNs = 0, inode = 0;
        bool operator==(const TFileStamp&) const = default;
    };

    void Load();
    void ReloadIfChanged();
    void Changed();
    TFileStamp Stamp() const;
    bool FindSection(std::string_view section, TSectionRange& range) const;
    // Index of the key's line inside the section, or npos.
    size_t FindKey(const TSectionRange& range, std::string_view key) const;
    std::string DefaultLineBreak() const;
    std::string Value(size_t lineIndex) const;

    std::string fileName_;
    size_t maxValueLength_;
    std::vector<TLine> lines_;
    TTextEncoding encoding_ = TTextEncoding::System;
    TFileStamp stamp_;
    int updateDepth_ = 0;
    bool dirty_ = false;
};

// Opens a batch on a profile file for one scope: BeginUpdate now, EndUpdate
// at Commit or, without raising, when the scope ends.
class TIniUpdate {
public:
    explicit TIniUpdate(TIniFile& file) : file_(&file) { file_->BeginUpdate(); }
    ~TIniUpdate();
    TIniUpdate(const TIniUpdate&) = delete;
    TIniUpdate& operator=(const TIniUpdate&) = delete;
    void Commit();

private:
    TIniFile* file_;
};

}  // namespace tessaport
