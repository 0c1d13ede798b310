/*
 * Runs the start-up steps in a fixed order: SQLite engine setup, the debug helper, the config and
 * application settings, then the conversion class registrations.
 */
#include "app/startup.h"

#include "app/app_settings.h"
#include "convert/class_registrations.h"
#include "db/access/sqlite_provider.h"
#include "log/log.h"
#include "platform/app_config.h"

namespace tessaport {

void RunStartupRegistrations() {
    ConfigureSqliteEngine();
    TDebugHelper::Install();
    TAppConfig::Load();
    UAppSettings::Load();
    RegisterConversionClasses();
}

void ShowStartupError(const std::string& message) {
    ShowErrorMessage(message);
}

}  // namespace tessaport
