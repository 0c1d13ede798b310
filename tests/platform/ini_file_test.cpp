/*
 * Exercises TIniFile against real files in a temporary folder: each test writes raw bytes with
 * WriteWholeFile, drives a TIniFile on that path and compares the bytes on disk with
 * ReadWholeFile. Between them the tests fix that an edit leaves every other line as it was, that
 * section and key names match without case while values are trimmed, how text maps to integers and
 * booleans, that a TIniUpdate batch holds writes back until Commit, that a rewrite keeps the
 * file's encoding, and which writes are refused.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/ini_file.h"
#include "support/temp_dir.h"

namespace tessaport {
namespace {

using test::ReadWholeFile;
using test::TTempDir;
using test::WriteWholeFile;
using Names = std::vector<std::string>;

// Mixes CRLF line ends, a leading ';' comment, blanks around '=', blank lines between sections, a
// '#' line and a last line without a line break, so each edit can be checked against everything it
// must leave untouched.
const std::string kSession =
    "; saved by an earlier version\r\n"
    "[Load]\r\n"
    "ConvertType=TableToTable\r\n"
    "OldKey = kept as is \r\n"
    "\r\n"
    "[SourceDB]\r\n"
    "DBType=DB2\r\n"
    "Port=50000\r\n"
    "\r\n"
    "[Extra]\r\n"
    "# comment=not a key\r\n"
    "Anything=goes";

TEST(IniFile, ReplacesInPlaceAndAppendsKeepingEverythingElse) {
    TTempDir dir;
    const std::string path = dir.File("s.ula");
    WriteWholeFile(path, kSession);
    TIniFile ini(path);
    // Each write reaches the disk at once; the section and key are found without case, and the
    // replaced line keeps the file's spelling "ConvertType" and its CRLF ending.
    ini.WriteString("load", "CONVERTTYPE", "TableSetToTableSet");  // existing key, other case
    ini.WriteString("LOAD", "NewKey", "v1");                        // new key: end of its section
    ini.WriteString("Extra", "Added", "x");                         // section without final line break
    ini.WriteString("TargetDB", "Database", "/tmp/t.db");           // new section: end of file
    // The expected text shows where new lines go: NewKey after the last key line of [Load] and
    // before its blank line, Added after "Anything=goes" once that line gets a CRLF, and the new
    // [TargetDB] at the end of the file, all with the file's CRLF breaks.
    EXPECT_EQ(ReadWholeFile(path),
              "; saved by an earlier version\r\n"
              "[Load]\r\n"
              "ConvertType=TableSetToTableSet\r\n"
              "OldKey = kept as is \r\n"
              "NewKey=v1\r\n"
              "\r\n"
              "[SourceDB]\r\n"
              "DBType=DB2\r\n"
              "Port=50000\r\n"
              "\r\n"
              "[Extra]\r\n"
              "# comment=not a key\r\n"
              "Anything=goes\r\n"
              "Added=x\r\n"
              "[TargetDB]\r\n"
              "Database=/tmp/t.db\r\n");
}

TEST(IniFile, ReadsNamesWithoutCaseAndValuesTrimmed) {
    TTempDir dir;
    const std::string path = dir.File("s.ini");
    // A second [load] section is appended; the reads and SectionNames below show that only the
    // first section with a matching name counts and the duplicate is not listed.
    WriteWholeFile(path, kSession + "\n[load]\nConvertType=second section ignored\n");
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadString("LOAD", "converttype"), "TableToTable");
    // Blanks around the value are cut: " kept as is " comes back without its outer spaces.
    EXPECT_EQ(ini.ReadString("Load", "oldkey"), "kept as is");
    EXPECT_EQ(ini.ReadString("Load", "Missing", "dflt"), "dflt");
    EXPECT_EQ(ini.ReadString("Nope", "Port", "dflt"), "dflt");
    // The '#' line is not taken as a key, so the empty default comes back.
    EXPECT_EQ(ini.ReadString("Extra", "# comment"), "");
    // Names come back in file order and with the file's spelling, not the caller's.
    EXPECT_EQ(ini.SectionNames(), (Names{"Load", "SourceDB", "Extra"}));
    EXPECT_TRUE(ini.SectionExists("sourcedb"));
    EXPECT_EQ(ini.KeyNames("SourceDB"), (Names{"DBType", "Port"}));
    EXPECT_TRUE(ini.ValueExists("sourcedb", "PORT"));
    EXPECT_FALSE(ini.ValueExists("SourceDB", "Password"));
}

TEST(IniFile, IntegersAndBooleans) {
    TTempDir dir;
    TIniFile ini(dir.File("n.ini"));
    struct Case {
        const char* text;
        int64_t asInteger;  // default 7
        bool asBool;        // default false
    };
    // Each text is written to the same key and read back both ways: only a whole decimal integer,
    // blanks around it allowed, gives a number, so "True", "x", "" and "2.5" give the defaults 7
    // and false, and any nonzero integer reads as true.
    const std::vector<Case> cases = {{"0", 0, false},    {"1", 1, true},   {"-1", -1, true}, {" 12 ", 12, true},
                                     {"True", 7, false}, {"x", 7, false},  {"", 7, false},   {"2.5", 7, false}};
    for (const Case& c : cases) {
        ini.WriteString("N", "K", c.text);
        EXPECT_EQ(ini.ReadInteger("N", "K", 7), c.asInteger) << c.text;
        EXPECT_EQ(ini.ReadBool("N", "K", false), c.asBool) << c.text;
    }
    // A missing key yields the given default even when that default is true.
    EXPECT_TRUE(ini.ReadBool("N", "Missing", true));
    ini.WriteBool("N", "B", true);
    ini.WriteBool("N", "C", false);
    ini.WriteInteger("N", "I", -3);
    // The file was created by these writes, so lines end in "\n"; K holds the last case's text and
    // booleans are stored as 1 and 0.
    EXPECT_EQ(ReadWholeFile(dir.File("n.ini")), "[N]\nK=2.5\nB=1\nC=0\nI=-3\n");
}

TEST(IniFile, BatchWritesOnceAndOtherObjectsSeeTheResult) {
    TTempDir dir;
    const std::string path = dir.File("b.ini");
    // reader is built before the file exists and must still see what writer commits later.
    TIniFile reader(path);
    {
        TIniFile writer(path);
        // While batch is alive, writes stay in memory: after 40 WriteInteger calls the file still
        // does not exist, and Commit writes them all at once.
        TIniUpdate batch(writer);
        for (int i = 0; i < 40; ++i) writer.WriteInteger("Load", "Key" + std::to_string(i), i);
        EXPECT_FALSE(std::filesystem::exists(path));
        batch.Commit();
    }
    // "key39" differs in case from the written "Key39" and still matches.
    EXPECT_EQ(reader.ReadInteger("Load", "key39", -1), 39);
    EXPECT_EQ(reader.KeyNames("Load").size(), 40u);
}

TEST(IniFile, DeletesKeysAndSections) {
    TTempDir dir;
    const std::string path = dir.File("d.ini");
    WriteWholeFile(path, kSession);
    TIniFile ini(path);
    // DeleteKey removes only the OldKey line; EraseSection removes the [SourceDB] header and its
    // keys, and the expected text keeps one of the two blank lines that were around it.
    ini.DeleteKey("Load", "oldkey");
    ini.EraseSection("SOURCEDB");
    // Deleting from a section that does not exist neither throws nor changes the file.
    ini.DeleteKey("Nope", "x");
    EXPECT_EQ(ReadWholeFile(path),
              "; saved by an earlier version\r\n[Load]\r\nConvertType=TableToTable\r\n\r\n"
              "[Extra]\r\n# comment=not a key\r\nAnything=goes");
}

TEST(IniFile, KeepsTheFilesEncodingAndCutsLongValues) {
    TTempDir dir;
    const std::string path = dir.File("u.ini");
    // The case names in text_file_test call these first two bytes the UTF-16LE mark; the length 16
    // is given because the literal contains NUL bytes.
    WriteWholeFile(path, std::string("\xFF\xFE[\0A\0]\0\n\0k\0=\0\xE9\0", 16));
    {
        // The second argument caps the value length in characters, not bytes: the value below
        // holds four two-byte UTF-8 sequences and comes back as the first three.
        TIniFile ini(path, 3);
        // Reads return UTF-8 whatever the file's encoding, and section "a" matches "[A]".
        EXPECT_EQ(ini.ReadString("a", "K"), "\xC3\xA9");
        ini.WriteString("A", "Long", "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F");
        EXPECT_EQ(ini.ReadString("A", "Long"), "\xC3\xA4\xC3\xB6\xC3\xBC");
    }
    // The rewrite stays in UTF-16LE, low byte first, with the cut value appended after the
    // existing line; 38 is the byte count, needed because of the embedded NULs.
    EXPECT_EQ(ReadWholeFile(path), std::string("\xFF\xFE[\0A\0]\0\n\0k\0=\0\xE9\0\n\0L\0o\0n\0g\0=\0"
                                               "\xE4\0\xF6\0\xFC\0\xDF\0\n\0",
                                               38));
    EXPECT_EQ(TIniFile::kSessionValueLimit, 307200u);
}

TEST(IniFile, RefusesWhatCouldNotBeReadBack) {
    TTempDir dir;
    const std::string path = dir.File("r.ini");
    WriteWholeFile(path, "[A]\nk=v\n");
    TIniFile ini(path);
    // Each refused write throws TError: a line break in a value, '=' in a key, an empty key and
    // ']' in a section name would each make a later read find something else.
    EXPECT_THROW(ini.WriteString("A", "k", "two\nlines"), TError);
    EXPECT_THROW(ini.WriteString("A", "a=b", "v"), TError);
    EXPECT_THROW(ini.WriteString("A", "", "v"), TError);
    EXPECT_THROW(ini.WriteString("A]", "k", "v"), TError);
    // None of the refused writes touched the file.
    EXPECT_EQ(ReadWholeFile(path), "[A]\nk=v\n");
}

TEST(IniFile, AMissingFileReadsEmptyAndIsNotCreatedByReading) {
    TTempDir dir;
    TIniFile ini(dir.File("none.ini"));
    EXPECT_EQ(ini.ReadString("A", "k", "d"), "d");
    EXPECT_TRUE(ini.SectionNames().empty());
    // Reading a missing file acts like reading an empty one and creates nothing.
    EXPECT_FALSE(std::filesystem::exists(dir.File("none.ini")));
    TIniFile nowhere(dir.File("no/folder/x.ini"));
    // TIniFile does not create folders, so a write under a folder that does not exist throws
    // TError.
    EXPECT_THROW(nowhere.WriteString("A", "k", "v"), TError);
}

}  // namespace
}  // namespace tessaport
