/*
 * Holds the settings in one function-local static that LoadFrom replaces as a whole; the accessors
 * only read it. Load reads the file at ConfigIniPath.
 */
#include "platform/app_config.h"

#include <filesystem>

#include "platform/ini_file.h"
#include "platform/user_folders.h"

namespace tessaport {

namespace {

struct TConfigValues {
    std::string defaultFieldType;
    int readBuffer = TAppConfig::kDefaultReadBuffer;
    std::string homepage;
    std::string supportEmail;
    std::string releasePage;
};

TConfigValues& Config() {
    static TConfigValues values;
    return values;
}

}  // namespace

void TAppConfig::Load() {
    LoadFrom(ConfigIniPath());
}

void TAppConfig::LoadFrom(const std::string& iniFile) {
    // Starts from defaults each time, so a missing file resets every setting instead of keeping an
    // earlier load's values.
    TConfigValues values;
    std::error_code error;
    // The error_code overload makes an unreadable path count as missing instead of raising.
    if (std::filesystem::exists(iniFile, error)) {
        TIniFile ini(iniFile);
        values.defaultFieldType = ini.ReadString("DBImport", "DefaultFieldType", "");
        values.readBuffer = static_cast<int>(ini.ReadInteger("DBRead", "ReadBuffer", kDefaultReadBuffer));
        // [DBRead] wins; [Unload] is read only when the first value equals the default, e.g. no
        // [DBRead] key and "[Unload] ReadBuffer=200" gives 200.
        if (values.readBuffer == kDefaultReadBuffer)
            values.readBuffer = static_cast<int>(ini.ReadInteger("Unload", "ReadBuffer", kDefaultReadBuffer));
        values.homepage = ini.ReadString("Support", "Homepage", "");
        values.supportEmail = ini.ReadString("Support", "SupportEmail", "");
        values.releasePage = ini.ReadString("Support", "ReleasePage", "");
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
    // ReadBuffer still returns the raw value: 0 or 70000 gives 50 here but stays 0 or 70000 there.
    return (configured < 1 || configured > 65535) ? kDefaultReadBuffer : configured;
}

const std::string& TAppConfig::Homepage() {
    return Config().homepage;
}

const std::string& TAppConfig::SupportEmail() {
    return Config().supportEmail;
}

const std::string& TAppConfig::ReleasePage() {
    return Config().releasePage;
}

}  // namespace tessaport
