#include "app/app_settings.h"

#include "platform/settings_store.h"
#include "platform/strings.h"

namespace tessaport {

namespace {

bool& ShowLaunchFlag() {
    static bool show = true;
    return show;
}

constexpr const char* kAppKey = "Software\\Kelmora\\Tessaport";
constexpr const char* kNotShowLaunch = "NotShowLaunch";

}  // namespace

void UAppSettings::Load() {
    // Read only: a missing value is not written back, so a start on an
    // account whose settings cannot be saved still runs.
    const auto value = UserSettings().ReadString(kAppKey, kNotShowLaunch);
    // The dialog shows unless the stored flag says otherwise.
    ShowLaunchFlag() = !(value ? ParseBool(*value).value_or(false) : false);
}

bool UAppSettings::ShowLaunch() {
    return ShowLaunchFlag();
}

void UAppSettings::SetShowLaunch(bool show) {
    ShowLaunchFlag() = show;
    UserSettings().WriteString(kAppKey, kNotShowLaunch, show ? "0" : "-1");
}

}  // namespace tessaport
