// The source pages on the DB2 stand-in's SAMPLE: each page built by name
// with its area bound to a real session, driven by its controls' names, its
// values saved into the session and loaded back from a session file, and
// every check's message.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QTableWidget>
#include <Qsci/qsciscintilla.h>

#include "session/source_options.h"
#include "session/source_set_options.h"
#include "wizard/page_fixture.h"
#include "wizard/source/source_controllers.h"

namespace tessaport::test {
namespace {

class SourcePages : public TWizardPageTest {
protected:
    // The single source of a 1-to-1 kind, taken from the session the area is bound to.
    static TSourceOptions& Source(TAreaPage& area) { return area.session->SourceSetOptions().SourceOptions(); }

    // Reads one column top to bottom. A cell without an item, such as the header row's number
    // cell, counts as an empty string, so the list keeps one entry per row.
    static std::vector<std::string> Column(QTableWidget& grid, int column) {
        std::vector<std::string> values;
        for (int row = 0; row < grid.rowCount(); ++row)
            values.push_back(grid.item(row, column) != nullptr ? grid.item(row, column)->text().toStdString() : "");
        return values;
    }
    // Source names from column 1 of the rows whose tick in column 0 is checked.
    static std::vector<std::string> Ticked(QTableWidget& grid) {
        std::vector<std::string> names;
        for (int row = 0; row < grid.rowCount(); ++row)
            if (grid.item(row, 0)->checkState() == Qt::Checked) names.push_back(grid.item(row, 1)->text().toStdString());
        return names;
    }
    std::string SessionFile(const std::string& name) { return dir_.File(name); }
};

TEST_F(SourcePages, TheTablePageListsTheChosenSchemaAndShowsTheSampleOfTheChosenTable) {
    auto area = SourcePage(NewSession("TableToTable"), "HR");
    auto& schemas = area->Control<QComboBox>("cbbSourceSchema");
    auto& tables = area->Control<QComboBox>("cbbSourceTable");
    EXPECT_EQ(schemas.currentText().toStdString(), "HR");
    EXPECT_EQ(Entries(tables), db2_->GetDictionary().GetTables("HR"));
    // Listing the tables chooses none, so -1 is current until the user picks one.
    EXPECT_EQ(tables.currentIndex(), -1);

    Choose(tables, "EMPLOYEES");
    // A pick by the user counts as one change.
    EXPECT_EQ(area->changes, 1);
    auto& options = dynamic_cast<TTableSourceOptions&>(Source(*area));
    EXPECT_EQ(options.TableOptions.TableName, "EMPLOYEES");
    EXPECT_EQ(options.SchemaOptions.Schema, "HR");
    EXPECT_EQ(options.GetItemName(), "EMPLOYEES");
    auto& grid = area->Control<QTableWidget>("grdData");
    ASSERT_FALSE(options.ColumnNames.empty());
    // The grid adds one row and one column: row 0 holds the column names and column 0 the row
    // numbers. For example, item(0,1) is the first column's name and item(1,1) is that column's
    // first value.
    EXPECT_EQ(grid.columnCount(), static_cast<int>(options.ColumnNames.size()) + 1);
    EXPECT_EQ(grid.rowCount(), static_cast<int>(options.PreviewRows.size()) + 1);
    EXPECT_EQ(grid.item(0, 1)->text().toStdString(), options.ColumnNames.front());
    EXPECT_EQ(grid.item(1, 1)->text().toStdString(), options.PreviewRows.front().front());
    // Step 0 also hides Back.
    ShowAsStep(*area, 0);

    // Saved into a session file and loaded into a new page.
    area->controller->SaveAll();
    area->session->SaveToFile(SessionFile("table.uts"));
    auto loaded = NewSession("TableToTable");
    loaded->LoadFromFile(SessionFile("table.uts"));
    // No chosen schema is given here, so the schema HR must come from the file.
    auto again = SourcePage(std::move(loaded));
    again->controller->LoadAll();
    EXPECT_EQ(again->Control<QComboBox>("cbbSourceSchema").currentText().toStdString(), "HR");
    EXPECT_EQ(again->Control<QComboBox>("cbbSourceTable").currentText().toStdString(), "EMPLOYEES");
    EXPECT_EQ(Column(again->Control<QTableWidget>("grdData"), 1), Column(grid, 1));
    // Loading counts as no change.
    EXPECT_EQ(again->changes, 0);
}

TEST_F(SourcePages, WithoutAChosenSchemaTheCurrentSchemaIsShownAndEmptyChoicesAreAskedFor) {
    auto area = SourcePage(NewSession("TableToTable"));
    auto& schemas = area->Control<QComboBox>("cbbSourceSchema");
    EXPECT_EQ(schemas.currentText().toStdString(), db2_->GetDictionary().GetCurrentSchema());
    bool valid = true;
    // With the current schema set but no table, the table is reported, and focus moves to the
    // control that needs the choice.
    EXPECT_EQ(NextMessage(*area, valid), "Please choose or type a table name.");
    EXPECT_FALSE(valid);
    EXPECT_EQ(area->page->focusWidget(), &area->Control<QComboBox>("cbbSourceTable"));
    // Clearing the schema makes the schema the first check to fail.
    schemas.setCurrentIndex(-1);
    EXPECT_EQ(NextMessage(*area, valid), "Please choose or type a schema name.");
    EXPECT_FALSE(valid);
    EXPECT_EQ(area->page->focusWidget(), &schemas);
    Choose(schemas, "HR");
    Choose(area->Control<QComboBox>("cbbSourceTable"), "DEPARTMENTS");
    EXPECT_EQ(NextMessage(*area, valid), "");
    EXPECT_TRUE(valid);
}

TEST_F(SourcePages, ShowViewsAppendsTheViewsAndKeepsTheChosenTable) {
    auto area = SourcePage(NewSession("TableToTable"), "HR");
    auto& tables = area->Control<QComboBox>("cbbSourceTable");
    Choose(tables, "EMPLOYEES");
    // Clicking emits the toggle that reloads the list.
    area->Control<QCheckBox>("chkShowViews").click();
    std::vector<std::string> expected = db2_->GetDictionary().GetTables("HR");
    const std::vector<std::string> views = db2_->GetDictionary().GetViews("HR");
    ASSERT_FALSE(views.empty());
    expected.insert(expected.end(), views.begin(), views.end());
    // Views are appended after the tables, and the chosen table stays current.
    EXPECT_EQ(Entries(tables), expected);
    EXPECT_EQ(tables.currentText().toStdString(), "EMPLOYEES");
    auto& options = dynamic_cast<TTableSourceOptions&>(Source(*area));
    EXPECT_TRUE(options.SchemaOptions.ShowViews);
    Choose(tables, views.front());
    EXPECT_EQ(options.TableOptions.TableName, views.front());
    EXPECT_FALSE(options.ColumnNames.empty());
}

TEST_F(SourcePages, ASourceWithMoreThanTenRowsShowsTenNumberedRows) {
    // The count must exceed ten, or the grid would not be cut off.
    const auto counts = TConnectedDatabases::Column(*db2_, "select count(*) from BENCH.ORDERS");
    ASSERT_GT(std::stoi(counts.front()), 10);
    auto area = SourcePage(NewSession("TableToTable"), "BENCH");
    Choose(area->Control<QComboBox>("cbbSourceTable"), "ORDERS");
    auto& grid = area->Control<QTableWidget>("grdData");
    // Eleven rows: the header row plus ten data rows.
    ASSERT_EQ(grid.rowCount(), 11);
    const std::vector<std::string> numbers = Column(grid, 0);
    // Column 0 is blank in the header row and then numbers the data rows from 1.
    EXPECT_EQ(numbers, (std::vector<std::string>{"", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
}

TEST_F(SourcePages, ASavedTableThatNoLongerExistsIsReportedAndLeftUnchosen) {
    auto session = NewSession("TableToTable");
    auto& options = dynamic_cast<TTableSourceOptions&>(session->SourceSetOptions().SourceOptions());
    options.SetSchema("HR");
    options.TableOptions.TableName = "GONE";
    auto area = SourcePage(std::move(session));
    // The box is answered before LoadAll, which reports the missing table while it loads.
    auto answer = AnswerNextMessageBox();
    area->controller->LoadAll();
    EXPECT_EQ(answer->text, "Source DB Table: \"GONE\" not exists.");
    EXPECT_EQ(area->Control<QComboBox>("cbbSourceTable").currentIndex(), -1);
    bool valid = true;
    // A table that no longer exists is asked for just like an empty choice.
    EXPECT_EQ(NextMessage(*area, valid), "Please choose or type a table name.");
}

TEST_F(SourcePages, TheQueryPageShowsTheSampleAndRefusesAnEmptyOrRefusedQuery) {
    auto area = SourcePage(NewSession("QueryToTable"));
    auto& editor = area->Control<QsciScintilla>("edtSql");
    auto& grid = area->Control<QTableWidget>("grdData");
    bool valid = true;
    EXPECT_EQ(NextMessage(*area, valid), "Please input query.");
    EXPECT_FALSE(valid);
    EXPECT_EQ(area->page->focusWidget(), &editor);
    // Text made only of blanks and line breaks counts as no query.
    editor.setText("   \r\n  ");
    EXPECT_EQ(NextMessage(*area, valid), "Please input query.");

    // The source's own message, when the sample is read and again at Next.
    editor.setText("select NO_SUCH_COLUMN from HR.EMPLOYEES");
    auto refused = AnswerNextMessageBox();
    area->Control<QPushButton>("btnGetFields").click();
    EXPECT_TRUE(refused->shown);
    // The message comes from the source itself, so only the bad column's name is checked.
    EXPECT_NE(refused->text.find("NO_SUCH_COLUMN"), std::string::npos) << refused->text;
    EXPECT_EQ(grid.rowCount(), 2);
    const std::string atNext = NextMessage(*area, valid);
    EXPECT_FALSE(valid);
    // Next shows the source's message again, word for word.
    EXPECT_EQ(atNext, refused->text);

    editor.setText("select EMP_NO, FIRST_NAME, LAST_NAME, SALARY from HR.EMPLOYEES order by EMP_NO");
    area->Control<QPushButton>("btnGetFields").click();
    auto& options = Source(*area);
    EXPECT_EQ(options.ColumnNames, (std::vector<std::string>{"EMP_NO", "FIRST_NAME", "LAST_NAME", "SALARY"}));
    // Column 0 numbers the rows, so FIRST_NAME, the second field, is in column 2.
    EXPECT_EQ(grid.item(0, 2)->text().toStdString(), "FIRST_NAME");
    // Row 1 is the first data row; ordering by EMP_NO puts "000010" first.
    EXPECT_EQ(grid.item(1, 1)->text().toStdString(), "000010");
    ShowAsStep(*area, 0);
    EXPECT_TRUE(SaveScreenshot(*area->page, "wizard_query_source.png"));
    EXPECT_EQ(NextMessage(*area, valid), "");
    EXPECT_TRUE(valid);

    // A text typed but not shown yet is read at Next.
    editor.setText("select DEPT_NO from HR.DEPARTMENTS");
    const int before = area->changes;
    EXPECT_EQ(NextMessage(*area, valid), "");
    EXPECT_TRUE(valid);
    EXPECT_EQ(options.ColumnNames, std::vector<std::string>{"DEPT_NO"});
    // Reading the new text at Next counts exactly one change.
    EXPECT_EQ(area->changes, before + 1);

    area->controller->SaveAll();
    area->session->SaveToFile(SessionFile("query.uqs"));
    auto loaded = NewSession("QueryToTable");
    loaded->LoadFromFile(SessionFile("query.uqs"));
    auto again = SourcePage(std::move(loaded));
    again->controller->LoadAll();
    EXPECT_EQ(again->Control<QsciScintilla>("edtSql").text().toStdString(), "select DEPT_NO from HR.DEPARTMENTS");
    EXPECT_EQ(again->Control<QTableWidget>("grdData").item(0, 1)->text().toStdString(), "DEPT_NO");
}

TEST_F(SourcePages, TheSetPageTicksEverySchemaTableAndTakesTheTickedOnesAtNext) {
    auto area = SourcePage(NewSession("TableSetToTable"), "SALES");
    auto& grid = area->Control<QTableWidget>("grdTableList");
    const std::vector<std::string> sales = db2_->GetDictionary().GetTables("SALES");
    EXPECT_EQ(Column(grid, 1), sales);
    EXPECT_EQ(Ticked(grid), sales);
    // Back is already hidden before ShowAsStep is called.
    EXPECT_EQ(area->page->findChild<QPushButton*>("btnBack")->isVisibleTo(area->page.get()), false);

    // Ticking and unticking, switching the schema and showing views all count no change; the ticks
    // are taken only at Next.
    grid.item(0, 0)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(area->changes, 0);
    Choose(area->Control<QComboBox>("cbbSourceSchema"), "HR");
    // A new schema ticks all of its tables again.
    EXPECT_EQ(Ticked(grid), db2_->GetDictionary().GetTables("HR"));
    area->Control<QCheckBox>("chkShowViews").click();
    EXPECT_EQ(Column(grid, 1).size(),
              db2_->GetDictionary().GetTables("HR").size() + db2_->GetDictionary().GetViews("HR").size());
    EXPECT_EQ(Ticked(grid), Column(grid, 1));
    EXPECT_EQ(area->changes, 0);

    area->Control<QPushButton>("btnSelectNone").click();
    bool valid = true;
    EXPECT_EQ(NextMessage(*area, valid), "Please select items.");
    EXPECT_FALSE(valid);
    EXPECT_EQ(area->page->focusWidget(), &grid);
    area->Control<QPushButton>("btnSelectAll").click();
    EXPECT_EQ(Ticked(grid), Column(grid, 1));
    grid.item(0, 0)->setCheckState(Qt::Unchecked);
    ShowAsStep(*area, 0);

    auto& sourceArea = area->Area<TSourceAreaController>();
    // The same order as Next: take the ticks, validate, then collect the selection, which counts
    // the single change.
    sourceArea.TakeTickedItems();
    EXPECT_EQ(NextMessage(*area, valid), "");
    EXPECT_TRUE(valid);
    sourceArea.CollectSelection();
    EXPECT_EQ(area->changes, 1);
    auto& set = dynamic_cast<TNItemSourceSetOptions&>(area->session->SourceSetOptions());
    std::vector<std::string> expected = Column(grid, 1);
    // The first row was unticked just before, so it is left out.
    expected.erase(expected.begin());
    EXPECT_EQ(set.ChoiceOptions().Schema(), "HR");
    EXPECT_EQ(set.ChoiceOptions().SelectedItems(), expected);

    // Loaded back: exactly the saved items that still exist are ticked.
    auto& choice = dynamic_cast<TSchemaChoiceOptions&>(set.ChoiceOptions());
    // A name that is missing from the source is added to the saved items.
    choice.ItemsOptions.Items.push_back("NO_LONGER_THERE");
    area->session->SaveToFile(SessionFile("tables.uls"));
    auto loaded = NewSession("TableSetToTable");
    loaded->LoadFromFile(SessionFile("tables.uls"));
    // SALES is passed as the chosen schema, but LoadAll shows the file's HR.
    auto again = SourcePage(std::move(loaded), "SALES");
    again->controller->LoadAll();
    EXPECT_EQ(again->Control<QComboBox>("cbbSourceSchema").currentText().toStdString(), "HR");
    EXPECT_TRUE(again->Control<QCheckBox>("chkShowViews").isChecked());
    // The missing name is dropped, and only the saved items that still exist are ticked.
    EXPECT_EQ(Ticked(again->Control<QTableWidget>("grdTableList")), expected);
}

}  // namespace
}  // namespace tessaport::test
