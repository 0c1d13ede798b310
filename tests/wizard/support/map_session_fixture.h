#pragma once

// The map and summary areas tested on their own: both databases connected
// (the DB2 stand-in's SAMPLE and a fresh SQLite file per test) and published
// as the application publishes them, the session factory, sessions of a
// kind, the wizard context of that kind, and a page window that carries the
// column map's controls under their names.

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>
#include <string>

#include "convert/convert_global_store.h"
#include "db/db_global_store.h"
#include "session/convert_session.h"
#include "session/convert_type_options.h"
#include "session/dest_options.h"
#include "session/dest_set_options.h"
#include "session/item_map_options.h"
#include "session/session_object_factory.h"
#include "session/source_options.h"
#include "session/source_set_options.h"
#include "wizard/framework/wizard_class_registry.h"
#include "wizard/framework/wizard_context.h"
#include "workspace/support/object_tree_fixture.h"

namespace tessaport::test {

class TMapSessionTest : public TConnectedDatabases {
protected:
    TMapSessionTest() {
        UConvertGlobalStore::readsDatesAsText = true;
        UDBGlobalStore::sourceFactory = db2_.get();
        UDBGlobalStore::targetFactory = sqlite_.get();
        sessions_ = std::make_unique<TDBToDBSessionObjectFactory>();
        UConvertGlobalStore::sessionObjectFactory = sessions_.get();
    }
    ~TMapSessionTest() override {
        UConvertGlobalStore::sessionObjectFactory = nullptr;
        UDBGlobalStore::sourceFactory = nullptr;
        UDBGlobalStore::targetFactory = nullptr;
    }

    std::unique_ptr<TConvertSession> NewSession(const std::string& convertType) {
        return sessions_->NewSession(TConvertTypeOptions::CreateByName(convertType));
    }

    // The wizard's context for the kind of the session.
    TWizardContext ContextOf(TConvertSession& session) {
        TWizardContext context;
        context.sourceFactory = db2_.get();
        context.targetFactory = sqlite_.get();
        context.sessionFactory = sessions_.get();
        context.registry = &TWizardClassRegistry::Instance();
        context.typeOptions = &session.TypeOptions();
        return context;
    }
    static const TWizardClassRegistry& Registry() { return TWizardClassRegistry::Instance(); }

    // What a controller's checks said; empty when they passed without a
    // message.
    static std::string CheckMessage(TDataConvertController& controller) {
        auto box = AnswerNextMessageBox();
        const bool valid = controller.ValidateAll();
        box->stopped = true;
        EXPECT_EQ(valid, !box->shown);
        return box->text;
    }

    void TargetSql(const std::string& sql) { sqlite_->GetConnection().ExecSql(sql); }

    static TQuerySourceOptions& QuerySource(TConvertSession& session) {
        return dynamic_cast<TQuerySourceOptions&>(session.SourceSetOptions().SourceOptions());
    }
    static TTableDestOptions& TableDest(TConvertSession& session) {
        return dynamic_cast<TTableDestOptions&>(session.DestSetOptions().DestOptions());
    }

    // A Query To Table session reading the query into the target table.
    std::unique_ptr<TConvertSession> QuerySession(const std::string& sql, const std::string& table) {
        auto session = NewSession("QueryToTable");
        QuerySource(*session).QueryOptions.Sql = sql;
        QuerySource(*session).LoadPreview();
        TableDest(*session).TableOptions.TableName = table;
        TableDest(*session).LoadTableStruct();
        return session;
    }

    // A page with the column map's controls, as a destination page lays
    // them out.
    static std::unique_ptr<QWidget> FieldMapPage() {
        auto page = std::make_unique<QWidget>();
        page->setObjectName("TFieldMapTestPage");
        page->resize(600, 360);
        auto* layout = new QVBoxLayout(page.get());
        auto* grid = new QTableWidget(0, 5, page.get());
        grid->setObjectName("grdFields");
        grid->setHorizontalHeaderLabels({"Include", "File Column", "Table Field", "Date/Number Format", "NULLIF"});
        layout->addWidget(grid);
        for (const char* name : {"btnSelectAll", "btnSelectNone"}) {
            auto* button = new QPushButton(name, page.get());
            button->setObjectName(name);
            layout->addWidget(button);
        }
        return page;
    }

    std::unique_ptr<TDBToDBSessionObjectFactory> sessions_;
};

}  // namespace tessaport::test
