/*
 * Runs the registration functions of the database and conversion layers one after another, so that
 * their classes can afterwards be created by name.
 */
#include "convert/class_registrations.h"

#include "convert/data_reader.h"
#include "convert/date_format_parser_classes.h"
#include "db/db_dictionary.h"
#include "db/db_helper.h"
#include "db/options/db_logon_option.h"
#include "db/table_creator.h"

namespace tessaport {

void RegisterConversionClasses() {
    RegisterDBHelperClasses();
    RegisterLogonOptionClasses();
    RegisterDateFormatParserClasses();
    RegisterReaderClasses();
    RegisterDictionaryClasses();
    RegisterTableCreatorClasses();
}

}  // namespace tessaport
