// The SQL window by keyboard: what F8 runs after the editor's text was
// replaced, and the grid's Ctrl+A, Ctrl+C and Ctrl+End.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QTest>

#include <Qsci/qsciscintilla.h>

#include <memory>
#include <string>

#include "db/access/db_access.h"
#include "db/db_object_factory.h"
#include "support/core_startup.h"
#include "support/temp_dir.h"
#include "workspace/sql/pan_db_grid.h"
#include "workspace/sql/sql_form.h"
#include "workspace/sql/sql_result_model.h"
#include "workspace/support/qt_test_app.h"

namespace tessaport::test {
namespace {

class SqlKeyboard : public testing::Test {
protected:
    static void SetUpTestSuite() {
        QtTestApp();
        StartCoreForTests();
    }

    SqlKeyboard() {
        sqlite_ = std::make_unique<TDBObjectFactory>("Sqlite");
        TDBConnection& target = sqlite_->GetConnection();
        target.SetDatabase((dir_.Path() / "target.db").string());
        target.SetOption("ForceCreateDatabase", "True");
        target.Connect();
        target.ExecSql("create table employees(id integer primary key, name varchar(20))");
        target.ExecSql("insert into employees values (1, 'Ann'), (2, 'Bob'), (3, 'Cy')");
        form_ = std::make_unique<TSqlForm>(*sqlite_);
        form_->resize(800, 500);
        form_->show();
        QApplication::setActiveWindow(form_.get());
    }

    QsciScintilla& Editor() { return Child<QsciScintilla>(*form_, "edtSql"); }

    // Presses a key where the focus is, as the user's keyboard does; a key
    // that starts a run waits for it to end.
    void Press(QWidget& target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        target.setFocus();
        QEventLoop loop;
        QObject::connect(form_.get(), &TSqlForm::RunFinished, &loop, &QEventLoop::quit);
        QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key), modifiers);
        if (form_->Running()) loop.exec();
    }

    void Type(const char* text) { QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(text)); }

    TTempDir dir_{"sql-keyboard"};
    std::unique_ptr<TDBObjectFactory> sqlite_;
    std::unique_ptr<TSqlForm> form_;
};

TEST_F(SqlKeyboard, F8RunsWhatTheEditorShowsAfterSelectAllAndTyping) {
    Editor().setText("select id from employees order by id");
    Press(Editor(), Qt::Key_F8);
    ASSERT_NE(form_->Result(), nullptr) << form_->InfoText();
    EXPECT_EQ(form_->Result()->rowCount(), 3);

    Press(Editor(), Qt::Key_A, Qt::ControlModifier);
    Type("update employees set name = 'x' where id = 2");
    ASSERT_EQ(Editor().text().toStdString(), "update employees set name = 'x' where id = 2");
    Press(Editor(), Qt::Key_F8);
    EXPECT_EQ(form_->InfoText().rfind("1 Affected", 0), 0u) << form_->InfoText();

    // A selection still runs alone.
    Editor().setText("select name from employees where id = 2;\nselect 1");
    Editor().setSelection(0, 0, 0, 39);
    Press(Editor(), Qt::Key_F5);
    ASSERT_NE(form_->Result(), nullptr) << form_->InfoText();
    EXPECT_EQ(form_->Result()->Text(0, 0), "x");
}

TEST_F(SqlKeyboard, GridKeysSelectCopyAndReachTheLastRow) {
    Editor().setText(
        "with recursive n(x) as (select 1 union all select x + 1 from n where x < 3000) select x, x * 2 as y from n");
    Press(Editor(), Qt::Key_F8);
    ASSERT_NE(form_->Result(), nullptr) << form_->InfoText();
    TSqlResultModel& result = *form_->Result();
    TPanDBGrid& grid = form_->Grid();
    ASSERT_LT(result.Fetched(), 3000);

    // Ctrl+End reads the rest and stands on the real last row.
    Press(grid, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(result.Fetched(), 3000);
    EXPECT_EQ(grid.currentIndex().row(), 2999);

    // Arrow keys move the copied cell; Ctrl+C copies it.
    Press(grid, Qt::Key_Up);
    Press(grid, Qt::Key_Right);
    QApplication::clipboard()->setText("before");
    Press(grid, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "5998");

    // Ctrl+A then Ctrl+C copies the whole result, titles first.
    Press(grid, Qt::Key_A, Qt::ControlModifier);
    Press(grid, Qt::Key_C, Qt::ControlModifier);
    const QString all = QApplication::clipboard()->text();
    EXPECT_TRUE(all.startsWith("x\ty\r\n1\t2\r\n")) << all.left(40).toStdString();
    EXPECT_TRUE(all.endsWith("\r\n3000\t6000\r\n"));
    EXPECT_EQ(all.count("\r\n"), 3001);
    SaveScreenshot(*form_, "sql_keyboard_all.png");
}

}  // namespace
}  // namespace tessaport::test
