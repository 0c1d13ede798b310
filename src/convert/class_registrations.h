#pragma once

namespace tessaport {

// Makes the classes of the database and conversion layers creatable by name:
// helpers, logon options, date format parsers, readers, dictionaries and
// table creators of every database kind.
void RegisterConversionClasses();

}  // namespace tessaport
