#include "app/app_settings.h"

#include <filesystem>

#include "platform/ini_file.h"
#include "platform/settings_store.h"
#include "platform/strings.h"
#include "platform/user_folders.h"

namespace tessaport {

namespace {

struct TConfigValues {
    std::string defaultFieldType;
    int readBuffer = TAppConfig::kDefaultReadBuffer;
};

TConfigValues& Config() {
    static TConfigValues values;
    return values;
}

bool& ShowLaunchFlag() {
    static bool show = true;
    return show;
}

constexpr const char* kAppKey = "Software\\Kelmora\\Tessaport";
constexpr const char* kNotShowLaunch = "NotShowLaunch";

}  // namespace

void TAppConfig::Load() {
    LoadFrom(ConfigIniPath());
}

void TAppConfig::LoadFrom(const std::string& iniFile) {
    TConfigValues values;
    std::error_code error;
    if (std::filesystem::exists(iniFile, error)) {
        TIniFile ini(iniFile);
        values.defaultFieldType = ini.ReadString("DBImport", "DefaultFieldType", "");
        values.readBuffer = static_cast<int>(ini.ReadInteger("DBRead", "ReadBuffer", kDefaultReadBuffer));
        if (values.readBuffer == kDefaultReadBuffer)
            values.readBuffer = static_cast<int>(ini.ReadInteger("Unload", "ReadBuffer", kDefaultReadBuffer));
    }
    Config() = values;
}

const std::string& TAppConfig::DefaultFieldType() {
    return Config().defaultFieldType;
}

int TAppConfig::ReadBuffer() {
    return Config().readBuffer;
}

int TAppConfig::EffectiveReadBuffer() {
    const int configured = Config().readBuffer;
    return (configured < 1 || configured > 65535) ? kDefaultReadBuffer : configured;
}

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
