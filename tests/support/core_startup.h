#pragma once

#include "convert/class_registrations.h"
#include "log/log.h"
#include "platform/app_config.h"

namespace tessaport {

// What the program does at start-up for the core, without the application
// object and its front end: the debug log, config.ini and the classes made
// creatable by name.
inline void StartCoreForTests() {
    TDebugHelper::Install();
    TAppConfig::Load();
    RegisterConversionClasses();
}

}  // namespace tessaport
