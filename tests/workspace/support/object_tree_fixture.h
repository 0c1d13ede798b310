#pragma once

// Both databases connected as after a logon (the DB2 stand-in's SAMPLE and a
// fresh SQLite file), a host window with one object tree and its schema row
// as the main window lays them out, and a way to work a modal dialog from
// inside its own event loop.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "db/access/db_access.h"
#include "db/db_dictionary.h"
#include "db/db_logon.h"
#include "db/db_object_factory.h"
#include "db/sql_executor.h"
#include "db/table_creator.h"
#include "platform/name_value_list.h"
#include "support/core_startup.h"
#include "support/db2_standin_fixture.h"
#include "support/temp_dir.h"
#include "workspace/support/qt_test_app.h"

namespace tessaport::test {

// Runs `work` on the first modal window of type T once it is shown; work
// may open and answer further modal windows. Call it right before the
// action that opens the window.
template <class T>
std::shared_ptr<bool> WorkNextModal(std::function<void(T&)> work, int attemptsLeft = 500) {
    auto done = std::make_shared<bool>(false);
    auto poll = std::make_shared<std::function<void(int)>>();
    *poll = [done, poll, work = std::move(work)](int left) {
        T* window = qobject_cast<T*>(QApplication::activeModalWidget());
        if (window == nullptr) {
            if (left > 0) QTimer::singleShot(10, [poll, left] { (*poll)(left - 1); });
            return;
        }
        *done = true;
        work(*window);
        *poll = nullptr;
    };
    QTimer::singleShot(0, [poll, attemptsLeft] { (*poll)(attemptsLeft); });
    return done;
}

class TConnectedDatabases : public testing::Test {
protected:
    static void SetUpTestSuite() {
        QtTestApp();
        StartCoreForTests();
        RegisterDictionaryClasses();
        RegisterTableCreatorClasses();
    }

    TConnectedDatabases() {
        db2_ = std::make_unique<TDBObjectFactory>("DB2");
        TDb2Standin::Shared().Configure(db2_->GetLogon().GetConnection());
        db2_->GetLogon().GetConnection().Connect();
        sqlite_ = std::make_unique<TDBObjectFactory>("Sqlite");
        if (!sqlite_->GetLogon().LoginFromCmd(TNameValueList{{"sqlite_database", SqliteFile()}}))
            throw std::runtime_error("SQLite logon failed");

        host_ = std::make_unique<QWidget>();
        host_->setWindowTitle("Tessaport");
        host_->resize(300, 420);
        auto* layout = new QVBoxLayout(host_.get());
        auto* schemaRow = new QHBoxLayout;
        schemaLabel_ = new QLabel("Schema", host_.get());
        schemaLabel_->setObjectName("lblSchema");
        schemaList_ = new QComboBox(host_.get());
        schemaList_->setObjectName("cbbSchema");
        schemaRow->addWidget(schemaLabel_);
        schemaRow->addWidget(schemaList_, 1);
        layout->addLayout(schemaRow);
        tree_ = new QTreeWidget(host_.get());
        tree_->setObjectName("tvDB");
        tree_->setHeaderHidden(true);
        layout->addWidget(tree_);
        popup_ = new QMenu(tree_);
        popup_->setObjectName("pmDBTree");
        wizardItem_ = popup_->addAction("Table To Table");
        wizardItem_->setObjectName("actTableToTable");
    }

    std::string SqliteFile() const { return dir_.File("target.db"); }

    // Rows of a one-column query.
    static std::vector<std::string> Column(TDBObjectFactory& factory, const std::string& sql) {
        auto statement = factory.GetConnection().CreateStatement();
        statement->SetSql(sql);
        statement->Open();
        std::vector<std::string> values;
        for (; !statement->Eof(); statement->Next()) values.emplace_back(statement->Text(0));
        return values;
    }

    QTreeWidgetItem* Node(const std::string& text) {
        const auto found = tree_->findItems(QString::fromStdString(text), Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }

    TTempDir dir_{"object-tree"};
    std::unique_ptr<TDBObjectFactory> db2_;
    std::unique_ptr<TDBObjectFactory> sqlite_;
    std::unique_ptr<QWidget> host_;
    QLabel* schemaLabel_ = nullptr;
    QComboBox* schemaList_ = nullptr;
    QTreeWidget* tree_ = nullptr;
    QMenu* popup_ = nullptr;
    QAction* wizardItem_ = nullptr;
};

}  // namespace tessaport::test
