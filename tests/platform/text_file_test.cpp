/*
 * Tests the text file helpers: how ReadTextFile picks an encoding from the byte order mark and
 * returns UTF-8, how EncodeText turns that text back into the same bytes, line splitting,
 * WriteTextFile and its error text, the UTF-8/UTF-16 conversions, and the folder lookups that
 * follow the XDG variables. A file without a mark is reported as TTextEncoding::System and its
 * bytes are returned unchanged.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/text_file.h"
#include "platform/unicode.h"
#include "platform/user_folders.h"
#include "support/temp_dir.h"

namespace tessaport {
namespace {

using test::ReadWholeFile;
using test::TTempDir;
using test::WriteWholeFile;
using Lines = std::vector<std::string>;

TEST(TextFile, ByteOrderMarkRule) {
    struct Case {
        const char* name;
        std::string bytes;
        TTextEncoding encoding;
        std::string text;
    };
    // Each case gives the raw file bytes, the encoding ReadTextFile must report and the UTF-8 text
    // it must return; lengths are explicit where the bytes contain NUL.
    const std::vector<Case> cases = {
        {"UTF-8 mark", "\xEF\xBB\xBFK\xC3\xB6ln\r\n", TTextEncoding::Utf8Bom, "K\xC3\xB6ln\r\n"},
        {"UTF-16LE mark", std::string("\xFF\xFEK\0\xF6\0l\0n\0=\0\x3D\xD8\x00\xDE", 16), TTextEncoding::Utf16LE,
         "K\xC3\xB6ln=\xF0\x9F\x98\x80"},
        {"UTF-16BE mark", std::string("\xFE\xFF\0K\0\xF6\0l\0n", 10), TTextEncoding::Utf16BE, "K\xC3\xB6ln"},
        {"no mark, UTF-8 taken as is", "K\xC3\xB6ln", TTextEncoding::System, "K\xC3\xB6ln"},
        {"no mark, other bytes taken as is", "K\xF6ln", TTextEncoding::System, "K\xF6ln"},
        {"empty", "", TTextEncoding::System, ""},
        {"only a UTF-8 mark", "\xEF\xBB\xBF", TTextEncoding::Utf8Bom, ""},
    };
    TTempDir dir;
    for (const Case& c : cases) {
        const std::string path = dir.File("in.txt");
        WriteWholeFile(path, c.bytes);
        // detected starts at System, so a case expecting another encoding passes only if
        // ReadTextFile sets it.
        TTextEncoding detected = TTextEncoding::System;
        EXPECT_EQ(ReadTextFile(path, &detected), c.text) << c.name;
        EXPECT_EQ(detected, c.encoding) << c.name;
        if (c.encoding != TTextEncoding::System || c.text == c.bytes) {
            EXPECT_EQ(EncodeText(c.text, c.encoding), c.bytes) << c.name << " encodes back";
        }
    }
}

TEST(TextFile, LinesSplitAtEveryLineBreakKind) {
    // "\r\n", "\n" and a lone "\r" each end a line; a final break adds no empty line, but a blank
    // line before it is kept, as are blanks inside a line.
    EXPECT_EQ(SplitLines("a\r\nb\nc\rd"), (Lines{"a", "b", "c", "d"}));
    EXPECT_EQ(SplitLines("a\n\n b \n"), (Lines{"a", "", " b "}));
    EXPECT_EQ(SplitLines("a\r\n\r\n"), (Lines{"a", ""}));
    EXPECT_EQ(SplitLines("\n"), (Lines{""}));
    // An empty text has no lines, while "\n" alone has one empty line.
    EXPECT_TRUE(SplitLines("").empty());

    TTempDir dir;
    // The UTF-16LE file is decoded before splitting, so its CRLF splits as in 8-bit text.
    WriteWholeFile(dir.File("w.txt"), std::string("\xFF\xFE" "a\0\r\0\n\0b\0", 10));
    EXPECT_EQ(ReadTextFileLines(dir.File("w.txt")), (Lines{"a", "b"}));
}

TEST(TextFile, WritesEightBitTextAndReportsUnreadableFiles) {
    TTempDir dir;
    const std::string path = dir.File("out.txt");
    // WriteTextFile writes the bytes as given, with no mark added and line breaks left as they
    // are, and replaces an existing file entirely.
    WriteTextFile(path, "\xC3\xA4\r\nx");
    EXPECT_EQ(ReadWholeFile(path), "\xC3\xA4\r\nx");
    WriteTextFile(path, "new");
    EXPECT_EQ(ReadWholeFile(path), "new");

    EXPECT_THROW(ReadTextFile(dir.File("missing.txt")), TError);
    // A folder fails to read just as a missing file does.
    EXPECT_THROW(ReadTextFile(dir.Path().string()), TError);
    try {
        WriteTextFile(dir.File("no/such/folder/x.txt"), "x");
        FAIL() << "no error";
    } catch (const TError& e) {
        // The message must begin with "Cannot write ", the path and ": ", with more text after the
        // colon.
        EXPECT_EQ(std::string(e.what()).rfind("Cannot write " + dir.File("no/such/folder/x.txt") + ": ", 0), 0u)
            << e.what();
    }
}

TEST(Unicode, ConvertsBetweenUtf8AndUtf16) {
    const std::string text = "a\xC3\xBF\xE2\x82\xAC\xF0\x9F\x98\x80";
    // The four-byte sequence at the end becomes two 16-bit units; the other characters take one
    // each.
    EXPECT_EQ(Utf8ToUtf16(text), (std::u16string{u'a', 0xFF, 0x20AC, 0xD83D, 0xDE00}));
    EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(text)), text);
    // An invalid byte becomes U+FFFD and decoding goes on with the next byte.
    EXPECT_EQ(Utf8ToUtf16("\xFF" "a"), (std::u16string{0xFFFD, u'a'}));
    EXPECT_EQ(Latin1ToUtf8("\xE9"), "\xC3\xA9");
    // Utf8Length counts characters, not bytes: the 10-byte text (1 + 2 + 3 + 4 bytes) has 4, and
    // Utf8Prefix takes whole characters.
    EXPECT_EQ(Utf8Length(text), 4u);
    EXPECT_EQ(Utf8Prefix(text, 2), "a\xC3\xBF");
}

// The byte form gives exactly the units of Utf8ToUtf16, malformed input too.
TEST(Unicode, Utf16BytesHoldTheUnitsOfUtf8ToUtf16InEitherOrder) {
    // The inputs include truncated and malformed sequences and an embedded NUL, so the byte form
    // must follow Utf8ToUtf16 even where the input is not valid UTF-8.
    const std::string texts[] = {"plain ascii;\r\n",        "a\xC3\xBF\xE2\x82\xAC\xF0\x9F\x98\x80",
                                 "\xFF" "a\xC3'\xE2\x82",   "\xF0\x9F\x98",
                                 std::string("\0x", 2),    "\xED\xA0\x80\xC0\xAF\x80"};
    for (const std::string& text : texts) {
        std::u16string units = Utf8ToUtf16(text);
        std::string little = "kept";
        std::string big;
        // AppendUtf16Bytes appends, so the "kept" already in the string must stay in front.
        AppendUtf16Bytes(little, text, true);
        AppendUtf16Bytes(big, text, false);
        std::string expectedLittle = "kept";
        std::string expectedBig;
        for (const char16_t unit : units) {
            // Each unit gives two bytes: low then high for little-endian, high then low for
            // big-endian.
            expectedLittle += static_cast<char>(unit & 0xFF);
            expectedLittle += static_cast<char>(unit >> 8);
            expectedBig += static_cast<char>(unit >> 8);
            expectedBig += static_cast<char>(unit & 0xFF);
        }
        EXPECT_EQ(little, expectedLittle);
        EXPECT_EQ(big, expectedBig);
    }
}

TEST(UserFolders, FollowTheXdgVariablesAndFallBackUnderHome) {
    TTempDir dir;
    const std::string home = dir.Path().string();
    // set records whether a variable existed, so the restore at the end can remove it again rather
    // than set it to an empty value.
    struct Saved {
        const char* name;
        std::string value;
        bool set;
    };
    std::vector<Saved> saved;
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DOCUMENTS_DIR"}) {
        const char* value = std::getenv(name);
        saved.push_back({name, value ? value : "", value != nullptr});
    }
    setenv("HOME", home.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    // A relative XDG_DATA_HOME is ignored and the fallback under HOME applies.
    setenv("XDG_DATA_HOME", "relative/ignored", 1);
    unsetenv("XDG_DOCUMENTS_DIR");
    EXPECT_EQ(ConfigHomeFolder(), home + "/.config");
    EXPECT_EQ(AppDataBaseFolder(), home + "/.local/share");
    EXPECT_EQ(DocumentsFolder(), home + "/Documents");
    EXPECT_EQ(ConfigIniPath(), home + "/.local/share/Tessaport/config.ini");

    std::filesystem::create_directories(home + "/.config");
    // Without XDG_DOCUMENTS_DIR in the environment, user-dirs.dirs in the config folder is read,
    // skipping comment lines and expanding $HOME.
    WriteWholeFile(home + "/.config/user-dirs.dirs", "# comment\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    EXPECT_EQ(DocumentsFolder(), home + "/Dokumente");
    WriteWholeFile(home + "/.config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"/srv/docs/\"\n");
    // A trailing slash in the configured folder is dropped.
    EXPECT_EQ(DocumentsFolder(), "/srv/docs");

    // Variables set in the environment win over the fallbacks and over user-dirs.dirs; the
    // trailing slash of XDG_CONFIG_HOME is dropped too.
    setenv("XDG_CONFIG_HOME", (home + "/cfg/").c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", (home + "/docs").c_str(), 1);
    EXPECT_EQ(ConfigHomeFolder(), home + "/cfg");
    EXPECT_EQ(AppDataBaseFolder(), home + "/data");
    EXPECT_EQ(DocumentsFolder(), home + "/docs");

    // No ASSERT comes before this, so the restore runs even when an expectation failed.
    for (const Saved& s : saved) {
        if (s.set) {
            setenv(s.name, s.value.c_str(), 1);
        } else {
            unsetenv(s.name);
        }
    }
}

}  // namespace
}  // namespace tessaport
