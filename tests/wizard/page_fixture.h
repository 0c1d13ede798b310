#pragma once

// A wizard page of a session kind as the wizard builds it: the page from
// the class registry, the area package bound to it, the area controller made
// by name, given a real session's options and initialised; the DB2
// stand-in's SAMPLE as source and a fresh SQLite file as target.

#include <QApplication>
#include <QComboBox>

#include <functional>
#include <memory>
#include <string>

#include "db/db_global_store.h"
#include "session/convert_session.h"
#include "session/dest_set_options.h"
#include "session/source_set_options.h"
#include "session/convert_type_options.h"
#include "session/session_object_factory.h"
#include "wizard/framework/area_controllers.h"
#include "wizard/framework/wizard_class_registry.h"
#include "workspace/support/object_tree_fixture.h"

namespace tessaport::test {

struct TAreaPage {
    // Shared when a test binds the source and the destination area to one
    // session, as the wizard does.
    std::shared_ptr<TConvertSession> session;
    TWizardContext context;
    std::unique_ptr<TWizardDlg> page;
    std::unique_ptr<TUIPackage> package;
    std::unique_ptr<TDataConvertController> controller;
    int changes = 0;

    template <class T>
    T& Control(const char* name) {
        return Child<T>(*page, name);
    }
    template <class T>
    T& Area() {
        return dynamic_cast<T&>(*controller);
    }
};

class TWizardPageTest : public TConnectedDatabases {
protected:
    TWizardPageTest() {
        UDBGlobalStore::sourceFactory = db2_.get();
        UDBGlobalStore::targetFactory = sqlite_.get();
        sessions_ = std::make_unique<TDBToDBSessionObjectFactory>();
    }
    ~TWizardPageTest() override {
        UDBGlobalStore::sourceFactory = nullptr;
        UDBGlobalStore::targetFactory = nullptr;
    }

    std::unique_ptr<TConvertSession> NewSession(const std::string& kind) {
        return sessions_->NewSession(TConvertTypeOptions::CreateByName(kind));
    }

    // The source page of the kind with its source area bound to the
    // session's source set.
    std::unique_ptr<TAreaPage> SourcePage(std::shared_ptr<TConvertSession> session,
                                          const std::string& chosenSchema = "") {
        auto made = Start(std::move(session), chosenSchema);
        const TConvertTypeOptions& type = made->session->TypeOptions();
        Build(*made, sessions_->NewDialog(type.SourceType, type.Is1To1() ? "Source" : "SourceSet"),
              "NewSourceAreaUIPackage", "NewSourceSetController", &made->session->SourceSetOptions());
        return made;
    }

    // The destination page of the kind; its area also knows the sources.
    std::unique_ptr<TAreaPage> DestPage(std::shared_ptr<TConvertSession> session) {
        auto made = Start(std::move(session), "");
        const TConvertTypeOptions& type = made->session->TypeOptions();
        auto& area = *made;
        Build(area, sessions_->NewDialog(type.DestType, type.IsNToN() ? "DestSet" : "Dest"), "NewDestAreaUIPackage",
              "NewDestSetController", &made->session->DestSetOptions(),
              [&](TDataConvertController& controller) {
                  dynamic_cast<TDestAreaController&>(controller).SetSourceSetOptions(
                      &area.session->SourceSetOptions());
              });
        return made;
    }

    void ExecuteTarget(const std::string& sql) {
        auto statement = sqlite_->GetConnection().CreateStatement();
        statement->SetSql(sql);
        statement->Execute();
    }

    // Chooses a list entry as the user does (its change events fire).
    static void Choose(QComboBox& list, const std::string& text) {
        const int index = list.findText(QString::fromStdString(text));
        if (index < 0) throw std::runtime_error("no entry " + text);
        list.setCurrentIndex(index);
    }
    // Validates the area as Next does; the message it shows, if any.
    static std::string NextMessage(TAreaPage& area, bool& valid) {
        auto answer = AnswerNextMessageBox();
        valid = area.controller->ValidateAll();
        answer->stopped = true;
        QApplication::processEvents();
        return answer->text;
    }
    static std::vector<std::string> Entries(const QComboBox& list) {
        std::vector<std::string> entries;
        for (int i = 0; i < list.count(); ++i) entries.push_back(list.itemText(i).toStdString());
        return entries;
    }

    // The page as the wizard shows it: the kind's steps with its own marked.
    static void ShowAsStep(TAreaPage& area, int index) {
        const TConvertTypeOptions& type = area.session->TypeOptions();
        TWizardDlg::TSteps steps;
        if (type.Is1To1())
            steps = {{"Source", "Open Source"}, {"Target", "Set Target"}, {"Summary", "Summary"},
                     {"Convert", "Convert Data"}};
        else if (type.IsNTo1())
            steps = {{"Open Source", "Open Source Set"}, {"Target", "Set Target"}, {"Summary", "Summary"},
                     {"Convert", "Convert Data"}};
        else
            steps = {{"Open Source", "Open Source Set"}, {"Target", "Set Target Set"}, {"Map", "Map Items"},
                     {"Summary", "Summary"}, {"Convert", "Convert Data"}};
        area.page->SetSteps(steps, index);
        if (index == 0) area.page->HideBack();
    }

    std::unique_ptr<TDBToDBSessionObjectFactory> sessions_;

private:
    std::unique_ptr<TAreaPage> Start(std::shared_ptr<TConvertSession> session, const std::string& chosenSchema) {
        auto made = std::make_unique<TAreaPage>();
        made->session = std::move(session);
        made->context.sourceFactory = db2_.get();
        made->context.targetFactory = sqlite_.get();
        made->context.sessionFactory = sessions_.get();
        made->context.registry = &TWizardClassRegistry::Instance();
        made->context.typeOptions = &made->session->TypeOptions();
        made->context.chosenSourceSchema = chosenSchema;
        return made;
    }

    void Build(TAreaPage& made, const std::string& pageName, const char* packageOperation,
               const char* controllerOperation, TDataConvertModel* options,
               const std::function<void(TDataConvertController&)>& bind = {}) {
        const TWizardClassRegistry& registry = *made.context.registry;
        const TConvertTypeOptions& type = made.session->TypeOptions();
        made.page = registry.NewPage(pageName, made.context);
        made.package = registry.NewPackage(sessions_->KindClassName(packageOperation, type), made.context);
        made.package->InitByForm(*made.page);
        made.controller = registry.NewController(sessions_->KindClassName(controllerOperation, type), made.context);
        made.controller->SetOptions(options);
        if (bind) bind(*made.controller);
        made.controller->Init(*made.package);
        made.controller->OnChange = [counter = &made.changes](QObject*) { ++*counter; };
    }
};

}  // namespace tessaport::test
