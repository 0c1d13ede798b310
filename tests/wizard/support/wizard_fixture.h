#pragma once

// A wizard over the stand-in areas, the DB2 stand-in's SAMPLE (or a private
// source) and a fresh SQLite file, and the helpers that drive its pages by
// their controls' names.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>

#include "batch/batch_file_creator.h"
#include "convert/e2e_env.h"
#include "db/db_global_store.h"
#include "wizard/convert_wizard.h"
#include "wizard/framework/view_configuration.h"
#include "wizard/framework/wizard_context.h"
#include "wizard/session_manager.h"
#include "wizard/support/stand_in_areas.h"
#include "workspace/support/qt_test_app.h"

namespace tessaport::test {

class TWizardTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        QtTestApp();
        e2e::TEnv::Get();
    }

    TWizardTest() { TStandInLog::Get().Reset(); }

    std::unique_ptr<TConvertWizard> NewWizard(const std::string& kind) {
        TWizardContext context;
        context.sourceFactory = UDBGlobalStore::sourceFactory;
        context.targetFactory = &target_.Factory();
        context.sessionFactory = &e2e::TEnv::Get().Sessions();
        context.registry = &StandInRegistry();
        return NewConvertWizard(context, kind, manager_);
    }

    // The one page of the wizard that shows; null when none does.
    static TWizardDlg* Shown(TConvertWizard& wizard) {
        TWizardDlg* shown = nullptr;
        for (const auto& page : wizard.Pages()) {
            if (!page->isVisible()) continue;
            EXPECT_EQ(shown, nullptr) << "two pages show";
            shown = page.get();
        }
        return shown;
    }
    static std::string ShownCaption(TConvertWizard& wizard) {
        TWizardDlg* page = Shown(wizard);
        return page == nullptr ? "<none>" : page->windowTitle().toStdString();
    }
    static void Click(QWidget& page, const char* button) { Child<QPushButton>(page, button).click(); }
    static std::string Output(TConvertWizard& wizard) {
        return Child<QPlainTextEdit>(wizard.RunPage(), "memOutput").toPlainText().toStdString();
    }

    // Table To Table from BENCH.ORDERS of the current source into the
    // target's ORDERS, saved as a session file.
    std::string OrdersSessionFile(const std::string& name = "orders.uld") {
        target_.Exec("CREATE TABLE IF NOT EXISTS ORDERS (ORDER_ID INTEGER, CUSTOMER_NAME TEXT)");
        auto session = e2e::TableToTable("BENCH", "ORDERS", {"ORDER_ID", "CUSTOMER_NAME"}, "ORDERS",
                                         {{"ORDER_ID", "", "", false}, {"CUSTOMER_NAME", "", "", false}}, "Append");
        session->MiscOptions().LogFile = target_.Path("run.log");
        const std::string file = target_.Path(name);
        session->SaveToFile(file);
        return file;
    }

    // Runs the step from the event loop of a call that blocks (a wizard
    // shown until it ends, a modal dialog).
    static void Later(std::function<void()> step) { QTimer::singleShot(0, std::move(step)); }

    // Runs the step on the modal window of that name once it shows.
    static void WhenModal(const char* name, std::function<void(QWidget&)> step, int attempts = 500) {
        QTimer::singleShot(10, [name, step = std::move(step), attempts]() mutable {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal != nullptr && modal->objectName() == QLatin1String(name)) {
                step(*modal);
            } else if (attempts > 0) {
                WhenModal(name, std::move(step), attempts - 1);
            } else {
                ADD_FAILURE() << "no window " << name << " showed";
            }
        });
    }

    // A pass of the session's lines on the run page: the run's total.
    static int64_t TotalRecords(const std::string& output) {
        const std::string marker = "Total Convert Records: ";
        const size_t at = output.rfind(marker);
        return at == std::string::npos ? -1 : std::stoll(output.substr(at + marker.size()));
    }

    e2e::TTarget target_;
    TLogonBatchFileCreator batchFiles_{nullptr, nullptr};
    TSessionManager manager_{&batchFiles_};
};

}  // namespace tessaport::test
