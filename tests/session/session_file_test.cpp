// Session files: older keys, files saved over, backups, damaged files,
// recent-file lists and the save dialog's file-name rules.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/settings_store.h"
#include "platform/strings.h"
#include "platform/user_folders.h"
#include "session/convert_session.h"
#include "session/convert_type_options.h"
#include "session/delimited_text.h"
#include "session/dest_set_options.h"
#include "session/item_map_column_options.h"
#include "session/item_map_options.h"
#include "session/recent_file_list.h"
#include "session/row_select_options.h"
#include "session/session_save_rules.h"
#include "session/source_set_options.h"
#include "session_env.h"

namespace tessaport {
namespace {

using test::ErrorOf;
using test::TSessionEnv;

// Opens a session file through the shared environment's factory and moves ownership out of the
// factory's pointer with release; the dynamic_cast gives null when the opened session is not a
// TConvertSession.
std::unique_ptr<TConvertSession> Open(const std::string& file) {
    std::unique_ptr<TTaskSession> session = TSessionEnv::Get().Factory().OpenSession(file);
    return std::unique_ptr<TConvertSession>(dynamic_cast<TConvertSession*>(session.release()));
}

std::string Write(const std::string& name, const std::string& content) {
    const std::string file = TSessionEnv::Get().NewFolder() + "/" + name;
    test::WriteWholeFile(file, content);
    return file;
}

// The type keys that pick a session's kind, with CRLF line ends: entry 0 makes a table-to-table
// session, entry 1 a table-set-to-table-set session.
const char* kTypeKeys[] = {
    "ConvertType=TableToTable\r\nSourceType=Table\r\nDestType=Table\r\n",
    "ConvertType=TableSetToTableSet\r\nSourceType=TableSet\r\nDestType=TableSet\r\n",
};

// The file uses the older keys Table, Columns and Fields. Table sets both the source and the dest
// table name. Columns is one-based and becomes zero-based: 1|3 gives "0","2". Fields entries split
// at '#', so PRODUCT_CODE#TEXT## has an empty format and null-if.
TEST(SessionFile, OlderTableToTableKeysLoad) {
    const std::string file = Write("old.uld", std::string("[Load]\r\n") + kTypeKeys[0] +
                                                  "SourceSchema=SALES\r\nTable=PRODUCTS\r\nColumns=1|3\r\n"
                                                  "Fields=PRODUCT_CODE#TEXT##|PRICE#NUMERIC#money#N/A\r\n"
                                                  "ErrorsToAllow=x\r\n");
    auto session = Open(file);
    auto& source = dynamic_cast<TTableSourceOptions&>(session->SourceSetOptions().SourceOptions());
    auto& dest = dynamic_cast<TTableDestOptions&>(session->DestSetOptions().DestOptions());
    EXPECT_EQ(source.TableOptions.TableName, "PRODUCTS");
    EXPECT_EQ(source.SelectedColumns, (std::vector<std::string>{"0", "2"}));
    // Loading also reads the preview from the source database, where PRODUCTS has four rows.
    EXPECT_EQ(source.PreviewRows.size(), 4u);
    EXPECT_EQ(dest.TableOptions.TableName, "PRODUCTS");
    EXPECT_EQ(dest.FieldNames, (std::vector<std::string>{"PRODUCT_CODE", "PRICE"}));
    EXPECT_EQ(dest.Formats.Value("PRICE"), "money");
    EXPECT_EQ(dest.NullIfs.Value("PRICE"), "N/A");
    // Missing keys: LoadType is Append, ErrorsToAllow (not a number) 50.
    EXPECT_EQ(dest.TableOptions.LoadType, "Append");
    // ErrorsToAllow=x is not a number, so the default 50 is used instead of failing the load.
    EXPECT_EQ(session->MiscOptions().ErrorsToAllow, 50);
    // LoadRowsType is absent, and it stays empty rather than taking a default.
    EXPECT_EQ(session->RowsSelectOptions().LoadRowsType, "");
    EXPECT_FALSE(session->MiscOptions().Verify) << "an older session is not verified";
    // The same keys plus Verify=1 show that only an explicit Verify key turns verification on.
    const std::string verified = Write("verified.uld", std::string("[Load]\r\n") + kTypeKeys[0] + "Verify=1\r\n");
    EXPECT_TRUE(Open(verified)->MiscOptions().Verify);
}

// ReadFieldsText accepts ';', ',', '#' and '*' as separators. With three parts the last one is the
// null-if and the format stays empty: "PRICE;NUMERIC;n" gives format "" and null-if "n".
TEST(SessionFile, DestFieldsSeparatorsAndPartCounts) {
    struct TCase {
        const char* text;
        const char* format;
        const char* nullIf;
    } cases[] = {
        {"PRICE;NUMERIC;f;n", "f", "n"}, {"PRICE,NUMERIC,f,n", "f", "n"}, {"PRICE#NUMERIC#f#n", "f", "n"},
        {"PRICE*NUMERIC*f*n", "f", "n"}, {"PRICE;NUMERIC;n", "", "n"},
    };
    // One dest is reused for every case, so each ReadFieldsText call must replace the earlier
    // field list; the ASSERT on exactly one name checks this.
    TTableDestOptions dest;
    for (const TCase& c : cases) {
        dest.ReadFieldsText(c.text);
        ASSERT_EQ(dest.FieldNames, (std::vector<std::string>{"PRICE"})) << c.text;
        EXPECT_EQ(dest.Formats.Value("PRICE"), c.format) << c.text;
        EXPECT_EQ(dest.NullIfs.Value("PRICE"), c.nullIf) << c.text;
    }
}

// These are older table-set keys. Tables is delimited text, so "Order Items" is quoted for its
// blank. LoadType=0 reads as Replace. TableMaps rows are flag#source#dest, and the row flagged 0
// (CUSTOMERS) is left out of Items. The '#' separators in FieldsMaps come back as ';'.
TEST(SessionFile, OlderTablesToTablesKeysLoad) {
    const std::string file =
        Write("old.ula", std::string("[Load]\r\n") + kTypeKeys[1] +
                             "SourceSchema=SALES\r\nTables=PRODUCTS,\"Order Items\"\r\nLoadType=0\r\n"
                             "TableMaps=-1#PRODUCTS#PRODUCTS|0#CUSTOMERS#CUSTOMERS|-1#Order Items#To Be Created\r\n"
                             "FieldsMaps=PRODUCTS=-1#PRODUCT_CODE#PRODUCT_CODE##0|0#DESCRIPTION###0\r\n");
    auto session = Open(file);
    auto& source = dynamic_cast<TNItemSourceSetOptions&>(session->SourceSetOptions());
    EXPECT_EQ(source.ChoiceOptions().SelectedItems(), (std::vector<std::string>{"PRODUCTS", "Order Items"}));
    // The source options are set up for the first selected item.
    EXPECT_EQ(source.SourceOptions().GetItemName(), "PRODUCTS");
    auto& container = dynamic_cast<TSchemaContainOptions&>(
        dynamic_cast<TNItemDestSetOptions&>(session->DestSetOptions()).ContainOptions());
    EXPECT_EQ(container.LoadTypeOptions.LoadType, "Replace");
    auto& map = dynamic_cast<TNToNItemMapOptions&>(session->ItemMapOptions());
    EXPECT_EQ(map.Items, (std::vector<TItemMapItem>{{true, "PRODUCTS", "PRODUCTS"},
                                                    {true, "Order Items", "To Be Created"}}));
    EXPECT_EQ(dynamic_cast<TTableItemMapDestColumnOptions&>(map.DestColumnOptions()).FieldsMaps,
              (std::vector<std::string>{"PRODUCTS=-1;PRODUCT_CODE;PRODUCT_CODE;;0|0;DESCRIPTION;;;0"}));
    // The item count is the two TableMaps rows that were flagged -1.
    EXPECT_EQ(session->GetItemCount(), 2);
}

// The text before [Load] (a comment line and two other sections) must come back byte for byte at
// the start of the saved file. The unknown key OldKey must stay in [Load] next to the changed
// LogFile.
TEST(SessionFile, SavingOverAFileKeepsOtherSectionsAndKeys) {
    const std::string logons =
        "; logons of the batch file\r\n[SourceDB]\r\nDatabase=sample\r\nPassword=0A1B2C\r\n\r\n"
        "[TargetDB]\r\nDatabase=/tmp/t.db\r\n";
    const std::string file = Write("keep.uld", logons + "[Load]\r\n" + kTypeKeys[0] +
                                                   "OldKey=kept as it was\r\nSourceSchema=SALES\r\n"
                                                   "SourceTable=PRODUCTS\r\nDestTable=PRODUCTS\r\n");
    // The original text is read before the session opens, so the .bak comparison checks the file
    // exactly as it was before the first save.
    const std::string before = test::ReadWholeFile(file);
    auto session = Open(file);
    session->MiscOptions().LogFile = "/tmp/new.log";
    session->SaveToFile(file);
    const std::string after = test::ReadWholeFile(file);
    EXPECT_EQ(after.substr(0, logons.size()), logons);
    EXPECT_NE(after.find("\r\nOldKey=kept as it was\r\n"), std::string::npos);
    EXPECT_NE(after.find("\r\nLogFile=/tmp/new.log\r\n"), std::string::npos);
    EXPECT_EQ(test::ReadWholeFile(file + ".bak"), before);
    // A successful save clears the modified flag.
    EXPECT_FALSE(session->IsModified());

    // Saving again: the backup holds the previous save.
    session->MiscOptions().ErrorsToAllow = 3;
    // After a second save the backup equals the first saved text, so .bak holds only the version
    // just replaced.
    session->SaveToFile(file);
    EXPECT_EQ(test::ReadWholeFile(file + ".bak"), after);
}

// Each damaged file must make Open throw an error that contains the expected part. Errors about a
// key must also name the file's path. The .uld cases are then loaded into an existing session,
// which must keep its LogFile and stay without a file name, so a failed load changes nothing.
TEST(SessionFile, DamagedFilesFailAndLeaveTheSessionAsItWas) {
    const std::string tableKeys = std::string("[Load]\r\n") + kTypeKeys[0] + "SourceSchema=SALES\r\nSourceTable=PRODUCTS\r\n";
    struct TCase {
        const char* name;
        std::string content;
        std::string message;  // a part of the error text
    } cases[] = {
        {"nosection.uld", "[Other]\r\nx=1\r\n", "has no section [Load]."},
        {"columns.uld", tableKeys + "Columns=1|x\r\n", "section [Load], key Columns: 'x' is not a valid integer"},
        {"fields.uld", tableKeys + "DestTable=PRODUCTS\r\nDestFields=PRICE;NUMERIC\r\n",
         "TTableDestOptions.LoadFromFile, Parse Fields Error."},
        {"nomaps.ula", std::string("[Load]\r\n") + kTypeKeys[1] + "SourceSchema=SALES\r\nSelectedItems=PRODUCTS\r\n",
         "key TableMaps: missing"},
        {"badmaps.ula", std::string("[Load]\r\n") + kTypeKeys[1] + "TableMaps=yes;A;B\r\n",
         "key TableMaps: row 1 \"yes;A;B\": \"yes\" is not a valid boolean value."},
        {"shortmaps.ula", std::string("[Load]\r\n") + kTypeKeys[1] + "TableMaps=-1;A\r\n", "key TableMaps: row 1"},
    };
    // This table-to-table session receives only the .uld cases.
    auto session = TSessionEnv::Get().Factory().NewSession(TConvertTypeOptions::CreateByName("TableToTable"));
    // A marker value: if it changes, a failed load has partly applied its keys.
    session->MiscOptions().LogFile = "unchanged";
    for (const TCase& c : cases) {
        const std::string file = Write(c.name, c.content);
        const std::string message = ErrorOf([&] { Open(file); });
        EXPECT_NE(message.find(c.message), std::string::npos) << c.name << ": " << message;
        // Only errors about a key ("key Columns", "key TableMaps") have to contain the file path.
        if (c.message.find("key ") != std::string::npos) {
            EXPECT_NE(message.find(file), std::string::npos) << c.name << ": " << message;
        }
        if (std::string(c.name).ends_with(".uld")) {
            EXPECT_FALSE(ErrorOf([&] { session->LoadFromFile(file); }).empty());
            EXPECT_EQ(session->MiscOptions().LogFile, "unchanged");
            EXPECT_TRUE(session->FileName().empty());
        }
    }
}

// The list keeps at most ten entries, newest first. Adding 1 through 12 drops 1 and 2, which
// leaves 12 first and 3 last.
TEST(SessionFile, RecentListsKeepTenMostRecentFirst) {
    TRecentFileList list("TestSessions");
    // The settings key path ends with the name given to the list.
    EXPECT_EQ(list.KeyPath(), "Software\\Kelmora\\Tessaport\\TestSessions");
    for (int i = 1; i <= 12; ++i) list.Add("/s/" + std::to_string(i) + ".uld");
    std::vector<std::string> items = list.Items();
    ASSERT_EQ(items.size(), 10u);
    EXPECT_EQ(items.front(), "/s/12.uld");
    EXPECT_EQ(items.back(), "/s/3.uld");
    // Adding an entry that is already listed moves it to the front without a duplicate, and the
    // size stays at ten.
    list.Add("/s/7.uld");
    items = list.Items();
    EXPECT_EQ(items.size(), 10u);
    EXPECT_EQ(items[0], "/s/7.uld");
    EXPECT_EQ(items[1], "/s/12.uld");
    EXPECT_EQ(std::count(items.begin(), items.end(), "/s/7.uld"), 1);

    // Saving a session puts it in front of its kind's list.
    TSessionEnv& env = TSessionEnv::Get();
    // Saving a QueryToTable session puts its file at the front of the list named QuerySessions.
    auto session = env.Factory().NewSession(TConvertTypeOptions::CreateByName("QueryToTable"));
    const std::string file = env.NewFolder() + "/recent.ulq";
    session->SaveToFile(file);
    EXPECT_EQ(TRecentFileList("QuerySessions").Items().front(), file);
}

// A bare name is trimmed, its inner blank becomes an underscore, and it is placed in a subfolder
// of the Documents folder with the given extension. The file is created holding one newline.
TEST(SessionFile, SaveDialogFileNameRules) {
    const std::string documents = DocumentsFolder();
    // Creating the Documents folder first lets PrepareSessionFileName create its subfolder and the
    // file even in a fresh test home.
    std::filesystem::create_directories(documents);
    const std::string made = PrepareSessionFileName("  my session  ", "uld");
    EXPECT_EQ(made, documents + "/Tessaport/my_session.uld");
    EXPECT_EQ(test::ReadWholeFile(made), "\n");
    // A name that already ends in the extension is returned unchanged.
    EXPECT_EQ(PrepareSessionFileName(made, "uld"), made);
    const std::string folder = TSessionEnv::Get().NewFolder();
    // A path that already has a different extension (.ula when uld is asked for) keeps its own
    // extension.
    EXPECT_EQ(PrepareSessionFileName(folder + "/a b.ula", "uld"), folder + "/a b.ula");
    // A name that is blank after trimming is rejected before anything is created.
    EXPECT_EQ(ErrorOf([] { PrepareSessionFileName(" ", "uld"); }), "Please choose or enter a session file.");
    // The extension is appended first, so the message names x.uls, and the system's error text is
    // included because the folder does not exist.
    EXPECT_EQ(ErrorOf([&] { PrepareSessionFileName(folder + "/missing/x", "uls"); }),
              "Can not create Session file \"" + folder + "/missing/x.uls\": No such file or directory, "
              "please select another file.");

    auto session = TSessionEnv::Get().Factory().NewSession(TConvertTypeOptions::CreateByName("TableToTable"));
    // A blank session's label has a "DB: " source part and an empty target part, all on one line.
    const std::string label = SessionSaveLabel(*session);
    EXPECT_TRUE(label.starts_with("Save Session (From : DB: ")) << label;
    EXPECT_TRUE(label.ends_with("  To : )")) << label;
    EXPECT_EQ(label.find('\n'), std::string::npos) << label;
    // A blank session needs no save question.
    EXPECT_FALSE(SessionNeedsSave(*session));  // blank: nothing to ask
    // The question is a fixed line and the caption, joined by CRLF.
    EXPECT_EQ(SaveQuestionText(*session), "Save changed session now?\r\n" + session->GetCaption());
}

// ToDelimitedText quotes items that hold a blank, a comma or a quote, and empty items. Inner
// quotes are doubled, so say "hi" becomes "say ""hi""". FromDelimitedText reverses this.
TEST(SessionFile, DelimitedText) {
    const std::vector<std::string> items{"PRODUCTS", "Order Items", "a,b", "say \"hi\"", ""};
    const std::string text = ToDelimitedText(items);
    EXPECT_EQ(text, "PRODUCTS,\"Order Items\",\"a,b\",\"say \"\"hi\"\"\",\"\"");
    EXPECT_EQ(FromDelimitedText(text), items);
    // Unquoted blanks also separate items, so "A B, C" gives three items.
    EXPECT_EQ(FromDelimitedText("A B, C"), (std::vector<std::string>{"A", "B", "C"}));
    // An empty text gives an empty list, not one empty item.
    EXPECT_TRUE(FromDelimitedText("").empty());
    // Only commas separate: what writing writes, and older unquoted blanks.
    EXPECT_EQ(FromCommaText(text), items);
    // Field-map entries hold unquoted blanks such as "A B", and they stay whole because only the
    // comma splits them.
    EXPECT_EQ(FromCommaText("T=-1;A B;A B;;0,U=0;x;;;0"), (std::vector<std::string>{"T=-1;A B;A B;;0", "U=0;x;;;0"}));
    EXPECT_TRUE(FromCommaText("").empty());
}

}  // namespace
}  // namespace tessaport

namespace tessaport {
namespace {

// LoadType is written as a number and read back as a name. With no load type chosen the file gets
// 1, which reads back as Replace. The saved file uses LF line ends.
TEST(SessionFile, LoadTypesAndTheUpdateKeyLeftInTheFile) {
    TSessionEnv& env = TSessionEnv::Get();
    auto session = env.Factory().NewSession(TConvertTypeOptions::CreateByName("TableToTable"));
    auto& dest = dynamic_cast<TTableDestOptions&>(session->DestSetOptions().DestOptions());
    dest.TableOptions.TableName = "PRODUCTS";
    const std::string file = env.NewFolder() + "/load.uld";
    // No load type chosen: written as 1, read back as Replace.
    session->SaveToFile(file);
    EXPECT_NE(test::ReadWholeFile(file).find("\nLoadType=1\n"), std::string::npos);
    EXPECT_EQ(dynamic_cast<TTableDestOptions&>(Open(file)->DestSetOptions().DestOptions()).TableOptions.LoadType,
              "Replace");
    EXPECT_FALSE(session->IsModified());

    // The file is first saved with Upsert and an update key. It is then saved over with Append and
    // no key. Append is written as 0, and the earlier UpdateKey line stays in the file because the
    // empty key does not replace it.
    dest.TableOptions.LoadType = "Upsert";
    dest.TableOptions.UpdateKey = "PRODUCT_CODE";
    session->SaveToFile(file);
    dest.TableOptions.LoadType = "Append";
    dest.TableOptions.UpdateKey.clear();
    session->SaveToFile(file);
    const std::string text = test::ReadWholeFile(file);
    EXPECT_NE(text.find("\nLoadType=0\n"), std::string::npos);
    EXPECT_NE(text.find("\nUpdateKey=PRODUCT_CODE\n"), std::string::npos);
    EXPECT_FALSE(session->IsModified());
    // Append loads rows, so the reloaded dest reports HasRows.
    EXPECT_EQ(dynamic_cast<TTableDestOptions&>(Open(file)->DestSetOptions().DestOptions()).HasRows(), true);
}

}  // namespace
}  // namespace tessaport
