#include "db/db_object_factory.h"

#include "db/access/db_access.h"
#include "db/db_dictionary.h"
#include "db/db_kinds.h"
#include "app/app_settings.h"
#include "convert/data_reader.h"
#include "values/date_format_parser.h"
#include "convert/uni_db_writer.h"
#include "db/access/db_access.h"
#include "db/db_kinds.h"
#include "db/db_logon.h"
#include "db/rtti_util.h"
#include "platform/error.h"
#include "db/rtti_util.h"
#include "db/sql_executor.h"

namespace tessaport {

TDBObjectFactory::TDBObjectFactory(std::string kind) : TDBObjectFactory(kind, CreateLogon(kind)) {}

TDBObjectFactory::TDBObjectFactory(std::string kind, std::unique_ptr<TDBLogon> logon)
    : kind_(std::move(kind)), logon_(std::move(logon)), executor_(std::make_unique<TUniSqlExecutor>()) {
    if (logon_ != nullptr && logon_->HasConnection()) {
        TDBConnection& connection = logon_->GetConnection();
        if (TRttiUtil::IsRegistered(QualifiedClassName(connection.ProviderName(), "DBDictionary"))) {
            dictionary_ = CreateDictionary(connection);
        }
        executor_->SetConnection(&connection);
    }
}

TDBObjectFactory::~TDBObjectFactory() = default;

std::unique_ptr<TDBLogon> TDBObjectFactory::CreateLogon(const std::string& kind) {
    return std::make_unique<TDBLogon>(kind);
}

std::unique_ptr<TDBDictionary> TDBObjectFactory::CreateDictionary(TDBConnection& connection) {
    return tessaport::CreateDictionary(connection);
}

TDBDictionary& TDBObjectFactory::GetDictionary() {
    if (dictionary_ == nullptr) dictionary_ = CreateDictionary(GetConnection());
    return *dictionary_;
}

TDBConnection& TDBObjectFactory::GetConnection() {
    return logon_->GetConnection();
}

bool TDBObjectFactory::ExecuteSqlScript(const std::string& text) {
    return executor_->Execute(text);
}

TDBConvertObjectFactory::TDBConvertObjectFactory() = default;

TDBConvertObjectFactory::~TDBConvertObjectFactory() = default;

TDBConnection& TDBConvertObjectFactory::RequireConnection() const {
    if (connection_ == nullptr) throw TError("The conversion object factory has no connection.");
    return *connection_;
}

std::string TDBConvertObjectFactory::GetDBType() const {
    return KindCode(RequireConnection().ProviderName());
}

std::unique_ptr<TDBReader> TDBConvertObjectFactory::CreateReader() const {
    std::unique_ptr<TUniDBReader> reader;
    if (GetDBType() == "DB2")
        reader = TRttiUtil::CreateAs<TUniDBReader>(QualifiedClassName("DB2", "Reader"), "TUniDBReader");
    else
        reader = std::make_unique<TUniDBReader>();
    reader->SetConnection(connection_);
    return reader;
}

std::unique_ptr<TDBReader> TDBConvertObjectFactory::CreateReaderWithFetch() const {
    std::unique_ptr<TDBReader> reader = CreateReader();
    reader->SetFetchRows(TAppConfig::EffectiveReadBuffer());
    return reader;
}

std::unique_ptr<TUniDBWriter> TDBConvertObjectFactory::CreateWriter() const {
    auto writer = std::make_unique<TUniDBWriter>();
    writer->SetConnection(&RequireConnection());
    return writer;
}

std::unique_ptr<TDateFormatParser> TDBConvertObjectFactory::CreateDateFormatParser(const std::string& kind) {
    return TRttiUtil::CreateAs<TDateFormatParser>(QualifiedClassName(kind, "DateFormatParser"), "TDateFormatParser");
}

}  // namespace tessaport
