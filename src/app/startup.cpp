#include "app/startup.h"

#include "app/app_settings.h"
#include "platform/app_config.h"
#include "log/log.h"
#include "convert/data_reader.h"
#include "convert/date_format_parser_classes.h"
#include "db/db_dictionary.h"
#include "db/db_helper.h"
#include "db/options/db_logon_option.h"
#include "db/table_creator.h"

namespace tessaport {

void RunStartupRegistrations() {
    TDebugHelper::Install();
    TAppConfig::Load();
    UAppSettings::Load();
    RegisterDBHelperClasses();
    RegisterLogonOptionClasses();
    RegisterDateFormatParserClasses();
    RegisterReaderClasses();
    RegisterDictionaryClasses();
    RegisterTableCreatorClasses();
}

void ShowStartupError(const std::string& message) {
    ShowErrorMessage(message);
}

}  // namespace tessaport
