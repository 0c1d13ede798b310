// The destination pages on a fresh SQLite target: each page built by name
// with its area bound to a real session, driven by its controls' names, its
// values saved into the session and loaded back, its checks' messages, the
// table following the source, Create New Table, and names that need quoting.

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolButton>

#include "session/dest_options.h"
#include "session/dest_set_options.h"
#include "session/source_options.h"
#include "wizard/dest/dest_controllers.h"
#include "wizard/page_fixture.h"
#include "workspace/create_table/create_table_dlg.h"
#include "workspace/create_table/table_sql_message_dlg.h"
#include "workspace/sql/sql_form.h"
#include "workspace/sql/sql_result_model.h"

namespace tessaport::test {
namespace {

// Fixture for the destination pages: each test starts with two tables made on the target, so every
// table list below begins as EMPLOYEES and KEYED.
class DestPages : public TWizardPageTest {
protected:
    DestPages() {
        ExecuteTarget("create table EMPLOYEES (EMP_NO text, FIRST_NAME text, LAST_NAME text)");
        // KEYED has a two-column primary key. The table test expects ID and REGION to lead its
        // update-key list, ahead of the columns that are not in the key.
        ExecuteTarget("create table KEYED (NAME text, ID integer, REGION text, CODE text, primary key (REGION, ID))");
    }

    // The dynamic_cast on a reference throws std::bad_cast when the session's destination options
    // are not table options, so use this only for the one-table kinds.
    static TTableDestOptions& Dest(TAreaPage& area) {
        return dynamic_cast<TTableDestOptions&>(area.session->DestSetOptions().DestOptions());
    }
    // isVisibleTo asks whether the control would be visible if the page were shown. The answer
    // therefore does not depend on the page window being on screen.
    static bool Shown(TAreaPage& area, const char* name) {
        return area.Control<QWidget>(name).isVisibleTo(area.page.get());
    }
    // Session files are written into the fixture's directory, so each test's saved file stays
    // apart from the others.
    std::string SessionFile(const std::string& name) { return dir_.File(name); }

    // The statement and the row count of the SQL window View Result opens,
    // read and closed once the statement has run.
    struct TViewed {
        // Stays false unless the handle from WorkNextModal reports that an SQL window was worked.
        bool shown = false;
        std::string sql;
        // -1 means the window had no result model when it was read.
        int rows = -1;
    };
    // The handler must be registered before ViewResult runs, because the SQL window opens modally
    // and the call does not return until the window closes. If the statement is still running,
    // reading waits for RunFinished. The queued connection makes the read and the close happen
    // after that signal returns, not inside it.
    static TViewed ViewResult(TAreaPage& area) {
        TViewed viewed;
        auto done = WorkNextModal<TSqlForm>([&viewed](TSqlForm& form) {
            auto finish = [&viewed, &form] {
                viewed.sql = form.SqlText();
                // A missing result model gives -1 rows rather than dereferencing null.
                viewed.rows = form.Result() != nullptr ? form.Result()->rowCount() : -1;
                form.close();
            };
            if (form.Running())
                QObject::connect(&form, &TSqlForm::RunFinished, &form, finish, Qt::QueuedConnection);
            else
                finish();
        });
        // Opens the modal SQL window that the handler above reads and closes. The flag is read
        // only after this returns.
        area.Area<TDestAreaController>().ViewResult();
        viewed.shown = *done;
        return viewed;
    }
};

// The one-table page on a TableToTable session: table and load type lists, the update key shown
// only for key load types, the checks before Next, refresh, and the save-and-load round trip.
TEST_F(DestPages, TheTablePageListsTheTargetTablesAndChecksTableLoadTypeAndKey) {
    auto area = DestPage(NewSession("TableToTable"));
    // On this target the schema selector and its label stay hidden.
    EXPECT_FALSE(Shown(*area, "cbbDestSchema"));
    EXPECT_FALSE(Shown(*area, "lblDestSchema"));
    auto& tables = area->Control<QComboBox>("cbbDestTable");
    auto& loadTypes = area->Control<QComboBox>("cbbLoadType");
    auto& keys = area->Control<QComboBox>("cbbUpdateKey");
    ASSERT_TRUE(keys.isEditable());
    EXPECT_EQ(Entries(tables), (std::vector<std::string>{"EMPLOYEES", "KEYED"}));
    // No table is preselected, so the first check below must fail on the table.
    EXPECT_EQ(tables.currentIndex(), -1);
    // The key list stays empty until a table is chosen, since its entries come from that table's
    // columns.
    EXPECT_EQ(Entries(keys), std::vector<std::string>{});
    EXPECT_EQ(Entries(loadTypes), (std::vector<std::string>{"Append", "Replace", "Update", "Upsert"}));
    EXPECT_EQ(loadTypes.currentText().toStdString(), "Append");
    // With Append the update key and its label are hidden.
    EXPECT_FALSE(Shown(*area, "cbbUpdateKey"));
    EXPECT_FALSE(Shown(*area, "lblUpdateKey"));

    // valid starts true, so the test can see NextMessage turn it false.
    bool valid = true;
    EXPECT_EQ(NextMessage(*area, valid), "Please select a table name.");
    EXPECT_FALSE(valid);
    // A failing check moves focus to the control it names, here the table list.
    EXPECT_EQ(area->page->focusWidget(), &tables);
    Choose(tables, "KEYED");
    // Choosing a table counts as one change.
    EXPECT_EQ(area->changes, 1);
    // The key's columns first, then the others, each once.
    EXPECT_EQ(Entries(keys), (std::vector<std::string>{"ID", "REGION", "NAME", "CODE"}));

    // Upsert brings back the key controls, and with no key chosen the check now fails on the key.
    Choose(loadTypes, "Upsert");
    EXPECT_TRUE(Shown(*area, "cbbUpdateKey"));
    EXPECT_TRUE(Shown(*area, "lblUpdateKey"));
    EXPECT_EQ(NextMessage(*area, valid), "Please select an update key.");
    EXPECT_FALSE(valid);
    EXPECT_EQ(area->page->focusWidget(), &keys);
    Choose(loadTypes, "Append");
    EXPECT_FALSE(Shown(*area, "cbbUpdateKey"));
    EXPECT_EQ(NextMessage(*area, valid), "");
    EXPECT_TRUE(valid);
    // Index -1 leaves no load type at all, which is reported before anything else on this page.
    loadTypes.setCurrentIndex(-1);
    EXPECT_EQ(NextMessage(*area, valid), "Please select a load type.");
    EXPECT_FALSE(valid);
    EXPECT_EQ(area->page->focusWidget(), &loadTypes);

    // Refresh Tables lists a table made meanwhile and keeps the choice.
    ExecuteTarget("create table ADDED (X integer)");
    // The count is taken here so that the refresh can be shown to add no change.
    const int changes = area->changes;
    area->Control<QToolButton>("btnRefreshTables").click();
    // The new table appears in name order, and the chosen table is kept.
    EXPECT_EQ(Entries(tables), (std::vector<std::string>{"ADDED", "EMPLOYEES", "KEYED"}));
    EXPECT_EQ(tables.currentText().toStdString(), "KEYED");
    EXPECT_EQ(area->changes, changes);

    Choose(loadTypes, "Update");
    Choose(keys, "ID");
    EXPECT_EQ(NextMessage(*area, valid), "");
    // SaveAll writes the controls into the session's table options; the checks below read them
    // from there.
    area->controller->SaveAll();
    EXPECT_EQ(Dest(*area).TableOptions.TableName, "KEYED");
    EXPECT_EQ(Dest(*area).TableOptions.LoadType, "Update");
    EXPECT_EQ(Dest(*area).TableOptions.UpdateKey, "ID");

    // Round trip: the session is saved to a file, loaded into a new session, and a new page is
    // filled from it.
    area->session->SaveToFile(SessionFile("table.uts"));
    std::shared_ptr<TConvertSession> loaded = NewSession("TableToTable");
    loaded->LoadFromFile(SessionFile("table.uts"));
    auto again = DestPage(loaded);
    again->controller->LoadAll();
    EXPECT_EQ(again->Control<QComboBox>("cbbDestTable").currentText().toStdString(), "KEYED");
    EXPECT_EQ(again->Control<QComboBox>("cbbLoadType").currentText().toStdString(), "Update");
    EXPECT_EQ(again->Control<QComboBox>("cbbUpdateKey").currentText().toStdString(), "ID");
    EXPECT_TRUE(Shown(*again, "cbbUpdateKey"));
    // Filling the controls through LoadAll counts no change.
    EXPECT_EQ(again->changes, 0);
}

// The saved key "REGION, ID" is not one entry of the key list, so the combo shows an empty key.
// The page then reports the key as missing instead of keeping the text.
TEST_F(DestPages, ALoadedUpdateKeyThatIsNoColumnShowsAnEmptyKey) {
    std::shared_ptr<TConvertSession> session = NewSession("TableToTable");
    auto& options = dynamic_cast<TTableDestOptions&>(session->DestSetOptions().DestOptions());
    options.TableOptions.TableName = "KEYED";
    options.TableOptions.LoadType = "Upsert";
    options.TableOptions.UpdateKey = "REGION, ID";
    auto area = DestPage(session);
    area->controller->LoadAll();
    EXPECT_EQ(area->Control<QComboBox>("cbbDestTable").currentText().toStdString(), "KEYED");
    EXPECT_EQ(area->Control<QComboBox>("cbbUpdateKey").currentText().toStdString(), "");
    bool valid = true;
    EXPECT_EQ(NextMessage(*area, valid), "Please select an update key.");
}

// The destination table follows the source table only when the target has a table of that name.
// Otherwise the choice is left alone.
TEST_F(DestPages, TheTargetTableFollowsTheSourceTableName) {
    std::shared_ptr<TConvertSession> session = NewSession("TableToTable");
    auto source = SourcePage(session, "HR");
    auto dest = DestPage(session);
    auto& destArea = dest->Area<TDestAreaController>();
    // The relay of the view configuration.
    source->controller->OnChange = [&](QObject*) { destArea.SourcesChanged(); };
    auto& tables = dest->Control<QComboBox>("cbbDestTable");
    Choose(tables, "KEYED");
    const int before = dest->changes;

    // The target has EMPLOYEES, so the destination switches to it. That is one change, the options
    // take the name without a SaveAll, and the key list is rebuilt from EMPLOYEES' columns.
    Choose(source->Control<QComboBox>("cbbSourceTable"), "EMPLOYEES");
    EXPECT_EQ(tables.currentText().toStdString(), "EMPLOYEES");
    EXPECT_EQ(dest->changes, before + 1);
    EXPECT_EQ(Dest(*dest).TableOptions.TableName, "EMPLOYEES");
    EXPECT_EQ(Entries(dest->Control<QComboBox>("cbbUpdateKey")),
              (std::vector<std::string>{"EMP_NO", "FIRST_NAME", "LAST_NAME"}));

    // The target has no DEPARTMENTS, so the destination stays EMPLOYEES and no change is counted.
    Choose(source->Control<QComboBox>("cbbSourceTable"), "DEPARTMENTS");
    EXPECT_EQ(tables.currentText().toStdString(), "EMPLOYEES");
    EXPECT_EQ(dest->changes, before + 1);
}

// Create New Table: a cancel leaves the list, the choice and the change count as they were. A
// created table is listed, chosen and written into the options.
TEST_F(DestPages, CreateNewTableCancelledChangesNothingAndCreatedSelectsTheNewTable) {
    std::shared_ptr<TConvertSession> session = NewSession("TableToTable");
    auto source = SourcePage(session, "HR");
    Choose(source->Control<QComboBox>("cbbSourceTable"), "DEPARTMENTS");
    auto dest = DestPage(session);
    auto& tables = dest->Control<QComboBox>("cbbDestTable");
    Choose(tables, "KEYED");
    const int before = dest->changes;

    // Registered before the click, because the dialog opens modally inside it.
    auto cancelled = WorkNextModal<TCreateTableDlg>(
        [](TCreateTableDlg& dialog) { Child<QPushButton>(dialog, "CancelBtn").click(); });
    dest->Control<QToolButton>("btnNewTable").click();
    EXPECT_TRUE(*cancelled);
    EXPECT_EQ(Entries(tables), (std::vector<std::string>{"EMPLOYEES", "KEYED"}));
    EXPECT_EQ(tables.currentText().toStdString(), "KEYED");
    EXPECT_EQ(dest->changes, before);

    std::string proposed;
    // The dialog is expected to propose the source table's name. After OK, a second modal shows
    // the table's SQL; it is accepted by the handler registered here, before OKBtn is clicked.
    auto created = WorkNextModal<TCreateTableDlg>([&](TCreateTableDlg& dialog) {
        proposed = Child<QLineEdit>(dialog, "edtTableName").text().toStdString();
        WorkNextModal<TTableSqlMessageDlg>([](TTableSqlMessageDlg& form) { form.accept(); });
        Child<QPushButton>(dialog, "OKBtn").click();
    });
    dest->Control<QToolButton>("btnNewTable").click();
    EXPECT_TRUE(*created);
    EXPECT_EQ(proposed, "DEPARTMENTS");
    EXPECT_EQ(Entries(tables), (std::vector<std::string>{"DEPARTMENTS", "EMPLOYEES", "KEYED"}));
    EXPECT_EQ(tables.currentText().toStdString(), "DEPARTMENTS");
    EXPECT_EQ(dest->changes, before + 1);
    EXPECT_EQ(Dest(*dest).TableOptions.TableName, "DEPARTMENTS");
    // The new table's columns come from DEPARTMENTS, so its key list starts with DEPT_NO.
    EXPECT_EQ(Entries(dest->Control<QComboBox>("cbbUpdateKey")).front(), "DEPT_NO");

    // Step 1 of this page shows the fields grid.
    ShowAsStep(*dest, 1);
    EXPECT_TRUE(dest->Control<QTableWidget>("grdFields").isVisibleTo(dest->page.get()));
}

// A target table whose name and columns hold quotes and brackets is chosen,
// keyed and shown through the dialect's quoting; nothing fails.
TEST_F(DestPages, ATableNamedWithQuotesAndBracketsWorksThroughQuoting) {
    // In SQL a double quote inside a quoted name is written twice. The table is named we"ird]name,
    // and its columns are named a"b and c]d.
    ExecuteTarget(R"(create table "we""ird]name" ("a""b" integer primary key, "c]d" text))");
    ExecuteTarget(R"(insert into "we""ird]name" values (7, 'seven'))");
    std::shared_ptr<TConvertSession> session = NewSession("TableToTable");
    auto source = SourcePage(session, "HR");
    Choose(source->Control<QComboBox>("cbbSourceTable"), "DEPARTMENTS");
    auto dest = DestPage(session);
    auto& tables = dest->Control<QComboBox>("cbbDestTable");

    // Created under such a name, it is listed and chosen.
    auto created = WorkNextModal<TCreateTableDlg>([&](TCreateTableDlg& dialog) {
        // A name with both a quote and a bracket, typed into the proposal field.
        Child<QLineEdit>(dialog, "edtTableName").setText(R"(new"one]x)");
        WorkNextModal<TTableSqlMessageDlg>([](TTableSqlMessageDlg& form) { form.accept(); });
        Child<QPushButton>(dialog, "OKBtn").click();
    });
    dest->Control<QToolButton>("btnNewTable").click();
    EXPECT_TRUE(*created);
    EXPECT_EQ(tables.currentText().toStdString(), R"(new"one]x)");
    EXPECT_EQ(Entries(dest->Control<QComboBox>("cbbUpdateKey")).front(), "DEPT_NO");

    // Any message box that opens from here on is caught. The test ends by stopping the catch and
    // expecting none, and prints the message text if one appeared.
    auto noFailure = AnswerNextMessageBox();
    Choose(tables, "we\"ird]name");
    Choose(dest->Control<QComboBox>("cbbLoadType"), "Upsert");
    // The key list is read back from the quoted table: its key column a"b first, then c]d.
    EXPECT_EQ(Entries(dest->Control<QComboBox>("cbbUpdateKey")), (std::vector<std::string>{"a\"b", "c]d"}));
    Choose(dest->Control<QComboBox>("cbbUpdateKey"), "a\"b");
    dest->controller->SaveAll();
    EXPECT_EQ(Dest(*dest).TableOptions.TableName, "we\"ird]name");
    EXPECT_EQ(Dest(*dest).TableOptions.UpdateKey, "a\"b");

    const TViewed viewed = ViewResult(*dest);
    EXPECT_TRUE(viewed.shown);
    // View Result quotes the name with the inner quote doubled. The row inserted above makes the
    // count 1.
    EXPECT_EQ(viewed.sql, R"(select * from "we""ird]name")");
    EXPECT_EQ(viewed.rows, 1);
    noFailure->stopped = true;
    EXPECT_FALSE(noFailure->shown) << noFailure->text;
}

// The page for a TableSetToTableSet session lists the target tables in a grid and keeps the import
// type as a radio group, starting at Replace.
TEST_F(DestPages, TheSchemaSetPageListsTheTablesAndKeepsTheImportType) {
    std::shared_ptr<TConvertSession> session = NewSession("TableSetToTableSet");
    auto area = DestPage(session);
    EXPECT_FALSE(Shown(*area, "cbbDestSchema"));
    EXPECT_FALSE(Shown(*area, "lblDestSchema"));
    auto& grid = area->Control<QTableWidget>("grdTableList");
    ASSERT_EQ(grid.rowCount(), 2);
    EXPECT_EQ(grid.item(0, 0)->text().toStdString(), "EMPLOYEES");
    EXPECT_EQ(grid.item(1, 0)->text().toStdString(), "KEYED");
    auto& group = area->Control<QGroupBox>("rgConvertType");
    std::vector<std::string> captions;
    // Captions are collected in the order findChildren returns the group's radio buttons.
    for (auto* item : group.findChildren<QRadioButton*>()) captions.push_back(item->text().toStdString());
    EXPECT_EQ(captions, (std::vector<std::string>{"Replace", "Append", "Struct Only"}));
    EXPECT_TRUE(area->Control<QRadioButton>("rbReplace").isChecked());

    // Clicking Append counts one change, and SaveAll writes it into the contain options as the
    // load type.
    area->Control<QRadioButton>("rbAppend").click();
    EXPECT_EQ(area->changes, 1);
    area->controller->SaveAll();
    auto& set = dynamic_cast<TNItemDestSetOptions&>(session->DestSetOptions());
    auto& contain = dynamic_cast<TSchemaContainOptions&>(set.ContainOptions());
    EXPECT_EQ(contain.LoadTypeOptions.LoadType, "Append");
    ShowAsStep(*area, 1);

    // Setting the option directly and then loading it selects Struct Only without counting a
    // further change; the count stays at 1.
    contain.LoadTypeOptions.LoadType = "Struct Only";
    area->controller->LoadAll();
    EXPECT_TRUE(area->Control<QRadioButton>("rbStructOnly").isChecked());
    EXPECT_EQ(area->changes, 1);

    // View Result shows the set's current destination table.
    ExecuteTarget("insert into EMPLOYEES values ('000010', 'Christine', 'Haas')");
    // Points the set's destination options at EMPLOYEES. View Result then reads that table, which
    // holds the one row inserted above.
    set.ContainOptions().ConfigureDestOptions(set.DestOptions(), "EMPLOYEES");
    const TViewed viewed = ViewResult(*area);
    EXPECT_TRUE(viewed.shown);
    EXPECT_EQ(viewed.rows, 1);
}

}  // namespace
}  // namespace tessaport::test
