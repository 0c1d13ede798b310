// Session kinds, the session object factory and its error texts.
#include <gtest/gtest.h>

#include "db/rtti_util.h"
#include "session/convert_session.h"
#include "session/convert_type_options.h"
#include "session/dest_set_options.h"
#include "session/item_map_column_options.h"
#include "session/item_map_options.h"
#include "session/source_set_options.h"
#include "session_env.h"

namespace tessaport {
namespace {

using test::ErrorOf;
using test::TSessionEnv;

// CreateByName splits the name around "To" into SourceType and DestType; the shape follows from
// which side is a set, as the cases show, and an empty name gives empty types that still count as
// one-to-one.
TEST(ConvertTypes, NamesSplitIntoShapes) {
    struct TCase {
        const char* name;
        const char* source;
        const char* dest;
        bool oneToOne, nToOne, nToN;
    } cases[] = {
        {"TableToTable", "Table", "Table", true, false, false},
        {"QueryToTable", "Query", "Table", true, false, false},
        {"TableSetToTable", "TableSet", "Table", false, true, false},
        {"TableSetToTableSet", "TableSet", "TableSet", false, false, true},
        {"", "", "", true, false, false},
    };
    for (const TCase& c : cases) {
        // A query source is a single item, so QueryToTable is one-to-one like TableToTable.
        const auto options = TConvertTypeOptions::CreateByName(c.name);
        EXPECT_EQ(options->SourceType, c.source) << c.name;
        EXPECT_EQ(options->DestType, c.dest) << c.name;
        EXPECT_EQ(options->Is1To1(), c.oneToOne) << c.name;
        EXPECT_EQ(options->IsNTo1(), c.nToOne) << c.name;
        EXPECT_EQ(options->IsNToN(), c.nToN) << c.name;
    }
    // StripSet drops the "Set" suffix; ItemsWord gives "tables" for a table set and "files" for a
    // query.
    EXPECT_EQ(StripSet("TableSet"), "Table");
    EXPECT_EQ(ItemsWord("TableSet"), "tables");
    EXPECT_EQ(ItemsWord("Query"), "files");
    TConvertTypeOptions partial;
    partial.ConvertType = "QueryToTable";
    partial.SourceType = "Query";
    // DestType was never set on partial, yet the clone has "Table", so Clone fills it in from
    // ConvertType.
    EXPECT_EQ(partial.Clone()->DestType, "Table");
}

TEST(SessionFactory, KindsFileSettingsAndObjects) {
    // Get builds the source and target databases and the factories once per process and publishes
    // them in the global stores.
    TDBToDBSessionObjectFactory& factory = TSessionEnv::Get().Factory();
    struct TCase {
        const char* kind;
        const char* extension;
        const char* recent;
        const char* filter;
        bool nSource;
        const char* setType;
        bool nDest;
    } cases[] = {
        {"TableToTable", ".uld", "TableSessions", "Table To Table Session (*.uld)|*.uld", false, "SetType1To1", false},
        {"QueryToTable", ".ulq", "QuerySessions", "Query To Table Session (*.ulq)|*.ulq", false, "SetType1To1", false},
        {"TableSetToTableSet", ".ula", "AllSessions", "Tables To Tables Session (*.ula)|*.ula", true, "SetTypeNToN",
         true},
        {"TableSetToTable", ".uls", "SimilarTablesSessions",
         "Similar Tables To 1 Table Session (*.uls)|*.uls", true, "SetTypeNTo1", false},
    };
    // For each kind the extension maps back to the kind, and the new session's file setting holds
    // the recent-files list name, the dialog filter, the extension without its dot and the section
    // "Load".
    for (const TCase& c : cases) {
        EXPECT_EQ(factory.GetConvertTypeByExt(c.extension), c.kind);
        EXPECT_TRUE(factory.IsSessionFile(std::string("/x/s") + c.extension));
        auto session = factory.NewSession(TConvertTypeOptions::CreateByName(c.kind));
        EXPECT_EQ(session->FileSetting(),
                  (TSessionFileSetting{c.recent, c.filter, std::string(c.extension).substr(1), "Load"}));
        // The recent-files key path is the product key followed by the list name from the file
        // setting.
        EXPECT_EQ(session->RecentFiles().KeyPath(), std::string("Software\\Kelmora\\Tessaport\\") + c.recent);
        // The n-item set options are used exactly when that side of the kind is a set, and SetType
        // names the shape.
        EXPECT_EQ(dynamic_cast<TNItemSourceSetOptions*>(&session->SourceSetOptions()) != nullptr, c.nSource) << c.kind;
        EXPECT_EQ(session->SourceSetOptions().SourceOptions().SetType, c.setType) << c.kind;
        EXPECT_EQ(dynamic_cast<TNItemDestSetOptions*>(&session->DestSetOptions()) != nullptr, c.nDest) << c.kind;
        // Every kind has the same six option objects.
        EXPECT_EQ(session->OptionsList().size(), 6u);
    }
    // The extension is compared with case, so ".ULD" is not a session file.
    EXPECT_FALSE(factory.IsSessionFile("/x/S.ULD"));
    EXPECT_FALSE(factory.IsSessionFile("/x/s.txt"));
    // An unknown extension gives an empty kind, and an unknown kind an empty file setting.
    EXPECT_EQ(factory.GetConvertTypeByExt(".txt"), "");
    EXPECT_EQ(factory.GetSessionFileSetting("Unknown"), TSessionFileSetting{});
    // QualifiedClassName puts "U" + name before a dot and "T" + name after it.
    EXPECT_EQ(TConvertSessionObjectFactory::QualifiedClassName("TableSourceOptions"),
              "UTableSourceOptions.TTableSourceOptions");
    // The class lookups return class names as text, keyed by item type and role.
    EXPECT_EQ(factory.GetSourceTypeClass("Query_Origin", "SourceUIPackage"), "QuerySourceUIPackage");
    EXPECT_EQ(factory.GetSourceTypeClass("Table", "SourceController"), "ShowDataSourceController");
    EXPECT_EQ(factory.GetDestTypeClass("Table", "DestSetContainController"), "SchemaContainController");
    EXPECT_EQ(factory.NewDialog("TableSet", "SourceSet"), "TSelectSourceDBSchemaDlg");
    EXPECT_EQ(factory.NewDialog("Query", "Summary"), "TSimpleSummaryDlg");
    EXPECT_EQ(factory.NewDialog("TableSet", "Convert"), "TOutputAllDlg");
    const auto nToN = TConvertTypeOptions::CreateByName("TableSetToTableSet");
    // KindClassName chooses by the shape of the options: n-to-n gets the n-to-n item map
    // controller and the null field map controller.
    EXPECT_EQ(factory.KindClassName("NewItemMapController", *nToN), "TNToNItemMapController");
    EXPECT_EQ(factory.KindClassName("NewFieldMapController", *nToN), "TNullFieldMapController");
    EXPECT_EQ(factory.KindClassName("NewDestAreaUIPackage", *TConvertTypeOptions::CreateByName("TableSetToTable")),
              "TTableDestUIPackage");
    EXPECT_FALSE(factory.ShowsFieldMapExtraColumn());
}

TEST(SessionFactory, OpenSessionFindsTheKind) {
    TSessionEnv& env = TSessionEnv::Get();
    // A fresh folder keeps these session files apart from those of other tests.
    const std::string folder = env.NewFolder();
    const std::string table = "SourceSchema=SALES\nSourceTable=PRODUCTS\nDestTable=PRODUCTS\n";
    struct TCase {
        const char* name;
        std::string content;
        const char* kind;
    } cases[] = {
        // No type keys: the extension decides.
        {"a.uld", "[Load]\n" + table, "TableToTable"},
        // The file's own keys win over the extension.
        {"b.ulq", "[LOAD]\nConvertType=TableToTable\nSourceType=Table\nDestType=Table\n" + table, "TableToTable"},
        {"c.ulq", "[Load]\nSql=select 1 from sysibm.sysdummy1\nDestTable=PRODUCTS\n", "QueryToTable"},
        // A header the profile reader takes for [Load] (blanks and control
        // characters around the name) holds the keys that decide the kind,
        // as it holds the keys that are read into the session.
        {"d.uld", std::string("[ Load\t\0]\nConvertType=TableToTable\nSourceType=Table\nDestType=Table\n", 67) + table,
         "TableToTable"},
        {"e.ulq", "[Load\t]\nConvertType=TableToTable\nSourceType=Table\nDestType=Table\n" + table, "TableToTable"},
    };
    // Each file is opened by path alone; a result that is not a TConvertSession makes the
    // reference cast throw std::bad_cast and fails the test.
    for (const TCase& c : cases) {
        const std::string file = folder + "/" + c.name;
        test::WriteWholeFile(file, c.content);
        const auto opened = env.Factory().OpenSession(file);
        auto& session = dynamic_cast<TConvertSession&>(*opened);
        // For c.ulq no type keys are given, so the .ulq extension decides QueryToTable; the d.uld
        // literal is 67 bytes long because it holds a NUL.
        EXPECT_EQ(session.TypeOptions().ConvertType, c.kind) << c.name;
        EXPECT_EQ(session.FileName(), file);
    }
}

// A factory whose table source options name a class nobody registered.
class TBrokenFactory : public TDBToDBSessionObjectFactory {
public:
    // Points table source options at a class name that nothing registered, so NewSession fails
    // while resolving it.
    TBrokenFactory() { RegisterSourceClassName("SourceOptions", "Table", "NoSuchOptions"); }
};

TEST(SessionFactory, ErrorTexts) {
    TDBToDBSessionObjectFactory& factory = TSessionEnv::Get().Factory();
    // A set only on the dest side is a shape the factory has no classes for, so each
    // shape-dependent lookup fails with the text in shape.
    const auto wrongShape = TConvertTypeOptions::CreateByName("TableToTableSet");
    // The options are listed field by field; SourceStoreType is empty in these options, so the
    // text ends after its label.
    const std::string shape = " Error ConvertTypeOptions: ConvertType: TableToTableSet, SourceType: Table, "
                              "DestType: TableSet, SourceStoreType: ";
    const std::string folder = TSessionEnv::Get().NewFolder();
    // x.txt has an unknown extension and no type keys, so OpenSession is left with an empty
    // SourceType; x.uld and run.log are never created.
    test::WriteWholeFile(folder + "/x.txt", "[Load]\nSourceTable=PRODUCTS\n");
    TBrokenFactory broken;
    // plain is the base factory, whose OpenSession is not available.
    TSessionObjectFactory plain;

    // Each case pairs an action with the exact message it must throw.
    const std::pair<std::function<void()>, std::string> cases[] = {
        {[&] { factory.GetSourceTypeClass("Table", "NoRole"); },
         "TConvertSessionObjectFactory.GetSourceTypeClass TryGetValue False Error SourceType/ClassType: Table/NoRole"},
        {[&] { factory.GetSourceTypeClass("", "SourceOptions"); },
         "TConvertSessionObjectFactory.GetSourceTypeClass Result Empty Error SourceType/ClassType: /SourceOptions"},
        {[&] { factory.GetDestTypeClass("Table", "NoRole"); },
         "TConvertSessionObjectFactory.GetDestTypeClass TryGetValue False Error DestType/ClassType: Table/NoRole"},
        {[&] { factory.GetDestTypeClass("Query", "DestOptions"); },
         "TConvertSessionObjectFactory.GetDestTypeClass Result Empty Error DestType/ClassType: Query/DestOptions"},
        {[&] { factory.NewItemMapSourceColumnOptions("Table"); },
         "TDBToDBSessionObjectFactory.NewItemMapSourceColumnOptions Error SourceType: Table"},
        {[&] { factory.NewItemMapDestColumnOptions("Table"); },
         "TDBToDBSessionObjectFactory.NewItemMapDestColumnOptions Error DestType: Table"},
        {[&] { factory.NewItemMapSourceColumnController("Query"); },
         "TDBToDBSessionObjectFactory.NewItemMapSourceColumnController Error SourceType: Query"},
        {[&] { factory.NewItemMapDestColumnController("Table"); },
         "TDBToDBSessionObjectFactory.NewItemMapDestColumnController Error DestType: Table"},
        {[&] { factory.NewItemMapFiledsConfigColumnController("Table"); },
         "TDBToDBSessionObjectFactory.NewItemMapFiledsConfigColumnController Error DestType: Table"},
        {[&] { factory.NewDialog("Table", "Nothing"); }, "Error ItemType/DlgType: Table/Nothing"},
        {[&] { factory.NewSession(wrongShape->Clone()); }, "TConvertSessionObjectFactory.NewSourceSetOptions" + shape},
        {[&] { factory.NewDestSetOptions(*wrongShape); }, "TConvertSessionObjectFactory.NewDestSetOptions" + shape},
        {[&] { factory.NewItemMapOptions(*wrongShape); }, "TConvertSessionObjectFactory.NewItemMapOptions" + shape},
        {[&] { factory.KindClassName("NewExcuteController", *wrongShape); },
         "TConvertSessionObjectFactory.NewExcuteController" + shape},
        {[&] { factory.KindClassName("NewSourceAreaUIPackage", *wrongShape); },
         "TConvertSessionObjectFactory.NewSourceAreaUIPackage" + shape},
        {[&] { TConvertTypeOptions options = *wrongShape; options.DestType = "Set"; factory.NewFieldMapController(options); },
         "TConvertSessionObjectFactory.NewFieldMapController Error ConvertTypeOptions: ConvertType: TableToTableSet, "
         "SourceType: Table, DestType: Set, SourceStoreType: "},
        // An unknown extension and no type keys: no source options class.
        {[&] { factory.OpenSession(folder + "/x.txt"); },
         "TConvertSessionObjectFactory.GetSourceTypeClass Result Empty Error SourceType/ClassType: /SourceOptions"},
        {[&] { broken.NewSession(TConvertTypeOptions::CreateByName("TableToTable")); },
         "Can not find class type: UNoSuchOptions.TNoSuchOptions"},
        {[&] { factory.RunSession(folder + "/x.uld", folder + "/run.log", nullptr); },
         "Running sessions is not available in this build."},
        {[&] { plain.OpenSession(folder + "/x.uld"); }, "Opening sessions is not available in this build."},
    };
    // ErrorOf returns "" when nothing is thrown, so an action that does not throw fails its
    // comparison.
    for (const auto& [action, message] : cases) EXPECT_EQ(ErrorOf(action), message);
}

// Selecting an item of a run loads its preview, which then serves the
// conversion of that item; once the source names another item, the
// conversion reads that item's first rows.
TEST(SessionSource, APreviewKeptForTheRunServesOnlyItsOwnItem) {
    TSessionEnv& env = TSessionEnv::Get();
    const std::string file = env.NewFolder() + "/n.ula";
    // SelectedItems lists PRODUCTS then ORDER_LINES, so SelectItem(1) picks ORDER_LINES and
    // SelectItem(0) picks PRODUCTS.
    test::WriteWholeFile(file,
                         "[Load]\nConvertType=TableSetToTableSet\nSourceType=TableSet\nDestType=TableSet\n"
                         "SourceSchema=SALES\nSelectedItems=PRODUCTS,ORDER_LINES\nDestSchema=\nLoadType=Append\n"
                         "TableMaps=-1;PRODUCTS;To Be Created|-1;ORDER_LINES;To Be Created\n");
    const auto opened = env.Factory().OpenSession(file);
    // Both casts are references, so a session of another shape fails the test with std::bad_cast.
    auto& set = dynamic_cast<TNItemSourceSetOptions&>(dynamic_cast<TConvertSession&>(*opened).SourceSetOptions());
    auto& source = dynamic_cast<TTableSourceOptions&>(set.SourceOptions());
    const std::vector<std::string> lines{"ORDER_ID", "LINE_NO", "PRODUCT_CODE", "QUANTITY", "LINE_AMOUNT", "SHIPPED_ON"};
    set.SelectItem(1);
    // With ORDER_LINES selected, PrepareConvert uses the preview loaded by SelectItem and selects
    // every one of its columns.
    source.PrepareConvert();
    EXPECT_EQ(source.ColumnNames, lines);
    EXPECT_EQ(source.SelectedColumns.size(), lines.size());
    // Selecting PRODUCTS replaces the preview with that table's columns.
    set.SelectItem(0);
    EXPECT_EQ(source.ColumnNames.front(), "PRODUCT_CODE");
    // The source now names ORDER_LINES while the PRODUCTS preview is loaded; PrepareConvert must
    // not reuse that preview and reads ORDER_LINES' columns and first rows instead.
    source.SetItemName("ORDER_LINES");
    source.PrepareConvert();
    EXPECT_EQ(source.ColumnNames, lines);
    EXPECT_FALSE(source.PreviewRows.empty());
}

}  // namespace
}  // namespace tessaport
