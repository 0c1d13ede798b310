/*
 * Lets an options object save or load by file name, opening the file itself and then calling the
 * object's own section SaveToFile or LoadFromFile.
 */
#include "session/data_convert_model.h"

#include "platform/ini_file.h"
#include "session/session_file.h"

namespace tessaport {

std::string TDataConvertModel::Describe() {
    return "DataConvertModel class " + ClassName();
}

void TDataConvertModel::SaveToFileName(const std::string& fileName, const std::string& section) {
    TSessionFileWriter writer(fileName);
    SaveToFile(writer.File(), section);
    // Commit is reached only when SaveToFile returns without throwing.
    writer.Commit();
}

void TDataConvertModel::LoadFromFileName(const std::string& fileName, const std::string& section) {
    TIniFile file(fileName, TIniFile::kSessionValueLimit);
    LoadFromFile(file, section);
    // AfterLoad runs only after all keys are read, so it sees the loaded values.
    AfterLoad();
}

}  // namespace tessaport
