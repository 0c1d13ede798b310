#pragma once

namespace tessaport {

// The start-dialog flag, kept in the settings store.
class UAppSettings {
public:
    static void Load();
    static bool ShowLaunch();
    static void SetShowLaunch(bool show);
};

}  // namespace tessaport
