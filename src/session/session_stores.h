#pragma once

namespace tessaport {

class TConvertSessionObjectFactory;
class TDBObjectFactory;

// The process-wide objects the session model works with, from the stores of
// the application object. Each fails with a clear error when it is missing.
TDBObjectFactory& SourceDBFactory();
TDBObjectFactory& TargetDBFactory();
TConvertSessionObjectFactory& ConvertSessionFactory();

}  // namespace tessaport
