/*
 * Registers the DB2 and SQLite date-format parser classes with the class registry under qualified
 * names, so that they can later be created by name.
 */
#include "convert/date_format_parser_classes.h"

#include "values/db2_date_format_parser.h"
#include "values/sqlite_date_format_parser.h"
#include "db/rtti_util.h"

namespace tessaport {

void RegisterDateFormatParserClasses() {
    TRttiUtil::Register<TDB2DateFormatParser>("UDB2DateFormatParser.TDB2DateFormatParser");
    TRttiUtil::Register<TSqliteDateFormatParser>("USqliteDateFormatParser.TSqliteDateFormatParser");
}

}  // namespace tessaport
