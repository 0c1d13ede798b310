#pragma once

#include <string>

namespace tessaport {

// Settings read once at start-up from config.ini in the application-data
// folder "Tessaport".
class TAppConfig {
public:
    static constexpr int kDefaultReadBuffer = 50;

    static void Load();
    // Reads the given config.ini instead (tests).
    static void LoadFrom(const std::string& iniFile);

    // Replaces the default column type of table creation when not empty.
    static const std::string& DefaultFieldType();
    // Rows per fetch of the readers, as configured.
    static int ReadBuffer();
    // The read buffer a new reader gets: 50 in place of a value below 1 or
    // above 65,535.
    static int EffectiveReadBuffer();

    // The maker's addresses from the [Support] section ("Homepage",
    // "SupportEmail", "ReleasePage"); empty when not configured. The program
    // itself never connects to them: the window only hands them to the
    // desktop's browser or mail program.
    static const std::string& Homepage();
    static const std::string& SupportEmail();
    static const std::string& ReleasePage();
};

}  // namespace tessaport
