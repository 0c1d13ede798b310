#include "app/startup.h"

#include "app/app_settings.h"
#include "app/log.h"

namespace tessaport {

void RunStartupRegistrations() {
    TDebugHelper::Install();
    TAppConfig::Load();
    UAppSettings::Load();
}

void ShowStartupError(const std::string& message) {
    ShowErrorMessage(message);
}

}  // namespace tessaport
