#pragma once

#include <cstdint>
#include <string>

#include "session/data_convert_model.h"

namespace tessaport {

// Which rows of each source item are loaded: all, or LoadRows rows after
// SkipRows rows when LoadRowsType is "Part" (any letter case).
class TConvertRowsSelectOptions : public TDataConvertModel {
public:
    std::string LoadRowsType;
    int64_t LoadRows = 0;
    int64_t SkipRows = 0;

    void SaveToFile(TIniFile& file, const std::string& section) override;
    void LoadFromFile(TIniFile& file, const std::string& section) override;
    bool Equals(const TDataConvertModel& other) const override;

    // LoadRowsType is "part", compared without regard to letter case.
    bool IsPart() const;
};

// The error limit of an item, the log file of a run started from the window
// and whether a run is verified.
class TConvertMiscOptions : public TDataConvertModel {
public:
    static constexpr int64_t kDefaultErrorsToAllow = 50;

    // Failed rows tolerated per item; 0 means no limit.
    int64_t ErrorsToAllow = kDefaultErrorsToAllow;
    std::string LogFile;
    // Compare each converted table with its source after the run.
    bool Verify = false;

    void SaveToFile(TIniFile& file, const std::string& section) override;
    void LoadFromFile(TIniFile& file, const std::string& section) override;
    bool Equals(const TDataConvertModel& other) const override;
};

}  // namespace tessaport
