/*
 * Runs a read through RunBehindStop on the source connection, and may also take a lease on the
 * target connection for it. When the source is not logged on, the read runs directly on the
 * calling thread.
 */
#include "wizard/framework/source_reading.h"

#include <QApplication>

#include "db/access/connection_lease.h"
#include "db/db_logon.h"
#include "db/db_object_factory.h"
#include "wizard/framework/wizard_context.h"
#include "workspace/sql/statement_runner.h"

namespace tessaport {

namespace {

constexpr const char* kHolder = "the wizard";

// A null factory counts as not logged on.
bool LoggedOn(TDBObjectFactory* factory) {
    return factory != nullptr && factory->GetLogon().HasConnection();
}

}  // namespace

void ReadFromSource(QWidget* parent, const TWizardContext& context, const std::string& what,
                    const std::function<void()>& read, bool withTarget) {
    if (!LoggedOn(context.sourceFactory)) {
        read();
        return;
    }
    // The target is leased only when asked for and logged on; otherwise the read holds only the
    // source connection.
    TDBObjectFactory* target = withTarget && LoggedOn(context.targetFactory) ? context.targetFactory : nullptr;
    // The dialog stands over whatever page is showing.
    if (parent == nullptr) parent = QApplication::activeModalWidget();
    if (parent == nullptr) parent = context.mainWindow;
    RunBehindStop(parent, context.sourceFactory->GetConnection(), kHolder, what,
                  [&read, target](const std::atomic<bool>&) {
                      // Declared outside the if, so a lease that is taken stays in scope until
                      // read() has returned.
                      TConnectionLease targetLease;
                      if (target != nullptr) targetLease = TConnectionLease::Take(target->GetConnection(), kHolder);
                      read();
                  });
}

}  // namespace tessaport
