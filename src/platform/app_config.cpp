#include "platform/app_config.h"

#include <filesystem>

#include "platform/ini_file.h"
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

}  // namespace tessaport
