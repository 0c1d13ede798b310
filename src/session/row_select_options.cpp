/*
 * Saves, loads and compares two small option groups of a session: which rows are read, and the
 * error limit, log file and verify flag. Each group reads its keys back under the same names it
 * writes them.
 */
#include "session/row_select_options.h"

#include "platform/ini_file.h"
#include "platform/strings.h"

namespace tessaport {

void TConvertRowsSelectOptions::SaveToFile(TIniFile& file, const std::string& section) {
    file.WriteString(section, "LoadRowsType", LoadRowsType);
    file.WriteInteger(section, "LoadRows", LoadRows);
    file.WriteInteger(section, "SkipRows", SkipRows);
}

void TConvertRowsSelectOptions::LoadFromFile(TIniFile& file, const std::string& section) {
    LoadRowsType = file.ReadString(section, "LoadRowsType");
    // A missing key reads as 0 for both counts.
    LoadRows = file.ReadInteger(section, "LoadRows", 0);
    SkipRows = file.ReadInteger(section, "SkipRows", 0);
}

bool TConvertRowsSelectOptions::Equals(const TDataConvertModel& other) const {
    const auto* o = SameClass(*this, other);
    return o != nullptr && LoadRowsType == o->LoadRowsType && LoadRows == o->LoadRows && SkipRows == o->SkipRows;
}

bool TConvertRowsSelectOptions::IsPart() const {
    // Any other value, the empty one included, means all rows.
    return SameText(LoadRowsType, "part");
}

void TConvertMiscOptions::SaveToFile(TIniFile& file, const std::string& section) {
    file.WriteInteger(section, "ErrorsToAllow", ErrorsToAllow);
    file.WriteString(section, "LogFile", LogFile);
    // The flag is stored as 1 or 0, and on loading any value other than 0 counts as set.
    file.WriteInteger(section, "Verify", Verify ? 1 : 0);
}

void TConvertMiscOptions::LoadFromFile(TIniFile& file, const std::string& section) {
    // A missing key gives kDefaultErrorsToAllow, the same value a new object starts with.
    ErrorsToAllow = file.ReadInteger(section, "ErrorsToAllow", kDefaultErrorsToAllow);
    LogFile = file.ReadString(section, "LogFile");
    Verify = file.ReadInteger(section, "Verify", 0) != 0;
}

bool TConvertMiscOptions::Equals(const TDataConvertModel& other) const {
    const auto* o = SameClass(*this, other);
    return o != nullptr && ErrorsToAllow == o->ErrorsToAllow && LogFile == o->LogFile &&
           Verify == o->Verify;
}

}  // namespace tessaport
