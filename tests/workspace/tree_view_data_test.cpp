#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

#include "app/application.h"
#include "app/startup.h"
#include "workspace/db_info_dlg.h"
#include "workspace/support/object_tree_fixture.h"
#include "workspace/tree/view_data_form.h"

namespace tessaport::test {
namespace {

using TableData = TConnectedDatabases;

// The count shows all 100 records while only the first 50 are fetched. btnLast fetches the rest
// and moves to row 99, the last one.
TEST_F(TableData, RowsArriveFiftyAtATimeWithTheRecordCount) {
    TViewDataForm form(host_.get());
    form.SetFactory(*db2_);
    form.OpenData("select * from BENCH.ORDERS");
    form.show();
    QApplication::processEvents();
    EXPECT_EQ(form.CountText(), "100 Records");
    EXPECT_EQ(form.FetchedRows(), 50);
    auto& grid = Child<QTableView>(form, "grdData");
    EXPECT_GT(grid.model()->columnCount(), 2);
    // No column may be wider than 200 pixels.
    for (int column = 0; column < grid.model()->columnCount(); ++column) EXPECT_LE(grid.columnWidth(column), 200);
    EXPECT_TRUE(SaveScreenshot(form, "view_data.png"));
    Child<QToolButton>(form, "btnLast").click();
    EXPECT_EQ(form.FetchedRows(), 100);
    EXPECT_EQ(grid.currentIndex().row(), 99);
    Child<QPushButton>(form, "btnClose").click();
    EXPECT_FALSE(form.isVisible());
    form.CloseData();
}

// ShowData runs modally, so the handler is registered first and reads the count before closing. An
// empty table counts "0 Records".
TEST_F(TableData, ShowDataIsModalAndEmptyResultsCountZero) {
    sqlite_->GetConnection().ExecSql("create table empty_one (a integer)");
    TViewDataForm form;
    form.SetFactory(*sqlite_);
    std::string count;
    WorkNextModal<TViewDataForm>([&count](TViewDataForm& shown) {
        count = shown.CountText();
        Child<QPushButton>(shown, "btnClose").click();
    });
    form.ShowData("select * from empty_one");
    EXPECT_EQ(count, "0 Records");
    EXPECT_EQ(form.FetchedRows(), 0);
}

// The application object with both databases logged on.
class DatabaseInformation : public TConnectedDatabases {};

TEST_F(DatabaseInformation, ListsBothDatabasesAndCopiesTheWholeText) {
    RunStartupRegistrations();
    TTessaport& app = TTessaport::GetInstance("/opt/bin/tessaport", {});
    TDb2Standin::Shared().Configure(app.SourceDBObjectFactory()->GetLogon().GetConnection());
    app.SourceDBObjectFactory()->GetLogon().GetConnection().Connect();
    ASSERT_TRUE(app.TargetDBObjectFactory()->GetLogon().LoginFromCmd(TNameValueList{{"sqlite_database", SqliteFile()}}));
    {
        TDBInfoDlg dialog(app);
        dialog.show();
        QApplication::processEvents();
        const std::string text = dialog.Text().toStdString();
        const std::string source = "[Source DB]\nDB Type: DB2\nVersion: ";
        EXPECT_EQ(text.rfind(source, 0), 0U) << text;
        const size_t target = text.find("\n\n[Target DB]\nDB Type: Sqlite\nVersion: 3.");
        EXPECT_NE(target, std::string::npos) << text;
        EXPECT_EQ(text.substr(text.size() - 2), "\n\n");
        EXPECT_EQ(dialog.windowTitle().toStdString(), "Database Information");
        EXPECT_TRUE(SaveScreenshot(dialog, "db_info.png"));
        // The clipboard is cleared first, so a matching text proves that Copy wrote it.
        QGuiApplication::clipboard()->clear();
        Child<QPushButton>(dialog, "btnCopy").click();
        EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), text);
        Child<QPushButton>(dialog, "btnClose").click();
        EXPECT_FALSE(dialog.isVisible());
    }
    TConvertApp::FreeInstance();
}

}  // namespace
}  // namespace tessaport::test
