/*
 * Builds readers, writers and date parsers around one database connection. The caller sets that
 * connection beforehand, and the factory keeps it only as a raw pointer. Readers and writers both
 * receive this connection. The reader class is chosen from the connection's kind code, and date
 * parsers are created by class name through the runtime registry.
 */
#include "convert/db_convert_object_factory.h"

#include "platform/app_config.h"
#include "convert/data_reader.h"
#include "convert/uni_db_writer.h"
#include "db/access/db_access.h"
#include "db/db_kinds.h"
#include "db/rtti_util.h"
#include "platform/error.h"
#include "values/date_format_parser.h"

namespace tessaport {

TDBConvertObjectFactory::TDBConvertObjectFactory() = default;

TDBConvertObjectFactory::~TDBConvertObjectFactory() = default;

// Throws instead of dereferencing null, so every method that needs the connection fails with a
// readable message when SetConnection was never called or was given null.
TDBConnection& TDBConvertObjectFactory::RequireConnection() const {
    if (connection_ == nullptr) throw TError("The conversion object factory has no connection.");
    return *connection_;
}

std::string TDBConvertObjectFactory::GetDBType() const {
    return KindCode(RequireConnection().ProviderName());
}

std::unique_ptr<TDBReader> TDBConvertObjectFactory::CreateReader() const {
    std::unique_ptr<TUniDBReader> reader;
    // The DB2 reader is created from its registered class name as a TUniDBReader; every other kind
    // gets the generic reader directly.
    if (GetDBType() == "DB2")
        reader = TRttiUtil::CreateAs<TUniDBReader>(QualifiedClassName("DB2", "Reader"), "TUniDBReader");
    else
        reader = std::make_unique<TUniDBReader>();
    // connection_ cannot be null here, because GetDBType above has already gone through
    // RequireConnection.
    reader->SetConnection(connection_);
    return reader;
}

std::unique_ptr<TDBReader> TDBConvertObjectFactory::CreateReaderWithFetch() const {
    std::unique_ptr<TDBReader> reader = CreateReader();
    // The rows per fetch are read from the application configuration each time a reader is made.
    reader->SetFetchRows(TAppConfig::EffectiveReadBuffer());
    return reader;
}

std::unique_ptr<TUniDBWriter> TDBConvertObjectFactory::CreateWriter() const {
    auto writer = std::make_unique<TUniDBWriter>();
    writer->SetConnection(&RequireConnection());
    return writer;
}

std::unique_ptr<TDateFormatParser> TDBConvertObjectFactory::CreateDateFormatParser(const std::string& kind) {
    // Static and connection-free: the class is looked up under the name built from the kind and
    // the suffix "DateFormatParser".
    return TRttiUtil::CreateAs<TDateFormatParser>(QualifiedClassName(kind, "DateFormatParser"), "TDateFormatParser");
}

}  // namespace tessaport
