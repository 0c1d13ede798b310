#include "db/db_object_factory.h"

#include "db/db_logon.h"
#include "db/sql_executor.h"

namespace tessaport {

TDBObjectFactory::TDBObjectFactory(std::string kind) : TDBObjectFactory(kind, CreateLogon(kind)) {}

TDBObjectFactory::TDBObjectFactory(std::string kind, std::unique_ptr<TDBLogon> logon)
    : kind_(std::move(kind)), logon_(std::move(logon)), executor_(std::make_unique<TUniSqlExecutor>()) {
    if (logon_ != nullptr && logon_->HasConnection()) executor_->SetConnection(&logon_->GetConnection());
}

TDBObjectFactory::~TDBObjectFactory() = default;

std::unique_ptr<TDBLogon> TDBObjectFactory::CreateLogon(const std::string& kind) {
    return std::make_unique<TDBLogon>(kind);
}

TDBConnection& TDBObjectFactory::GetConnection() {
    return logon_->GetConnection();
}

bool TDBObjectFactory::ExecuteSqlScript(const std::string& text) {
    return executor_->Execute(text);
}

TDBConvertObjectFactory::TDBConvertObjectFactory() = default;

TDBConvertObjectFactory::~TDBConvertObjectFactory() = default;

}  // namespace tessaport
