/*
 * Exercises the destination page's create-table path: TDestTableCreator takes a table or query
 * source and opens a TCreateTableDlg that holds a design proposed from DB2 for the SQLite target.
 * The fixture points the global source and target factories at the connected databases for each
 * test and clears them afterwards. AcceptProposal queues handlers for the dialogs before Execute
 * opens them: it reads the proposed name and grid rows, queues acceptance of the SQL message, then
 * clicks OK. Each test then compares the proposal with the source dictionary and with what SQLite
 * now holds.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#include "db/db_global_store.h"
#include "session/source_options.h"
#include "workspace/create_table/create_table_command.h"
#include "workspace/create_table/table_sql_message_dlg.h"
#include "workspace/support/create_table_driver.h"

namespace tessaport::test {
namespace {

// The destination page's "Create New Table": a design proposed from the
// source for the SQLite target, created as proposed.
class DestinationTable : public TConnectedDatabases {
protected:
    // The global factories are static, so they are set for each test and reset in the destructor;
    // this keeps other tests from seeing pointers to this fixture's databases.
    DestinationTable() {
        UDBGlobalStore::sourceFactory = db2_.get();
        UDBGlobalStore::targetFactory = sqlite_.get();
    }
    ~DestinationTable() override {
        UDBGlobalStore::sourceFactory = nullptr;
        UDBGlobalStore::targetFactory = nullptr;
    }

    // Accepts the proposal; returns the proposed names and types.
    std::vector<std::pair<std::string, std::string>> AcceptProposal(TDestTableCreator& creator, std::string& name) {
        std::vector<std::pair<std::string, std::string>> proposed;
        // The handler runs inside Execute below, which is what opens the dialog; the grid is read
        // before OK is clicked.
        WorkNextModal<TCreateTableDlg>([&](TCreateTableDlg& dialog) {
            TCreateTableDriver driver(dialog);
            name = Child<QLineEdit>(dialog, "edtTableName").text().toStdString();
            for (int row = 0; row < driver.Columns().rowCount(); ++row)
                proposed.emplace_back(driver.Cell(driver.Columns(), row, TCreateTableDlg::clmFieldName),
                                      driver.Cell(driver.Columns(), row, TCreateTableDlg::clmDataType));
            // The SQL message handler is queued before the OK click that shows that dialog.
            WorkNextModal<TTableSqlMessageDlg>([](TTableSqlMessageDlg& form) { form.accept(); });
            Child<QPushButton>(dialog, "OKBtn").click();
        });
        EXPECT_TRUE(creator.Execute());
        return proposed;
    }
};

TEST_F(DestinationTable, ATableSourceProposesItsMappedStructure) {
    TTableSourceOptions source;
    source.SchemaOptions.Schema = "HR";
    source.TableOptions.Schema = "HR";
    source.TableOptions.TableName = "DEPARTMENTS";
    TDestTableCreator creator(*sqlite_, *db2_);
    creator.SetSource(&source);
    std::string name;
    const auto proposed = AcceptProposal(creator, name);
    EXPECT_EQ(name, "DEPARTMENTS");
    EXPECT_EQ(creator.CreatedTableName(), "DEPARTMENTS");
    // The proposal's length and first name are compared with DB2's own description of the table.
    const TTableInfo described = db2_->GetDictionary().GetTableInfo("HR", "DEPARTMENTS");
    ASSERT_EQ(proposed.size(), described.FieldNames.size());
    EXPECT_EQ(proposed.front().first, described.FieldNames.front());
    // The SQLite target had no tables before, and now has exactly this one.
    EXPECT_EQ(sqlite_->GetDictionary().GetTables(""), std::vector<std::string>{"DEPARTMENTS"});
    EXPECT_EQ(sqlite_->GetDictionary().GetFieldNames("", "DEPARTMENTS"), described.FieldNames);
}

TEST_F(DestinationTable, AQuerySourceProposesItsColumnsWithMappedTypes) {
    TQuerySourceOptions source;
    // The alias is a quoted name that contains a space.
    source.QueryOptions.Sql = "select EMP_NO, FIRST_NAME as \"first name\" from HR.EMPLOYEES";
    source.SetItemName("Staff list");
    TDestTableCreator creator(*sqlite_, *db2_);
    creator.SetSource(&source);
    std::string name;
    const auto proposed = AcceptProposal(creator, name);
    // The item name "Staff list" becomes the table name, with its space turned into an underscore.
    EXPECT_EQ(name, "Staff_list");
    ASSERT_EQ(proposed.size(), 2U);
    EXPECT_EQ(proposed[0].first, "EMP_NO");
    // The alias "first name" is proposed with the same cleaning.
    EXPECT_EQ(proposed[1].first, "first_name");
    EXPECT_FALSE(proposed[0].second.empty());
    EXPECT_EQ(sqlite_->GetDictionary().GetFieldNames("", "Staff_list"),
              (std::vector<std::string>{"EMP_NO", "first_name"}));
}

}  // namespace
}  // namespace tessaport::test
