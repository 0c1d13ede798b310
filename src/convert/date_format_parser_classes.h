#pragma once

namespace tessaport {

// Registers the date parsers of the database kinds with the class registry:
// "UDB2DateFormatParser.TDB2DateFormatParser" and
// "USqliteDateFormatParser.TSqliteDateFormatParser".
void RegisterDateFormatParserClasses();

}  // namespace tessaport
