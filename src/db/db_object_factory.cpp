/*
 * Builds one logon and the SQL executor for a database kind, and points the executor at the
 * logon's connection when it has one. The dictionary is made here or later in GetDictionary.
 * Members are destroyed in reverse declaration order, so the executor and dictionary, which use
 * the logon's connection, go before the logon that owns it.
 */
#include "db/db_object_factory.h"

#include "db/access/db_access.h"
#include "db/db_dictionary.h"
#include "db/db_kinds.h"
#include "db/db_logon.h"
#include "db/rtti_util.h"
#include "db/sql_executor.h"

namespace tessaport {

TDBObjectFactory::TDBObjectFactory(std::string kind) : TDBObjectFactory(kind, CreateLogon(kind)) {}

TDBObjectFactory::TDBObjectFactory(std::string kind, std::unique_ptr<TDBLogon> logon)
    : kind_(std::move(kind)), logon_(std::move(logon)), executor_(std::make_unique<TUniSqlExecutor>()) {
    if (logon_ != nullptr && logon_->HasConnection()) {
        TDBConnection& connection = logon_->GetConnection();
        // The class is looked up by the provider's name plus "DBDictionary"; when it is not
        // registered yet, making the dictionary waits until GetDictionary.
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
    // This lazy path dereferences the logon's connection, so the logon must hold one by the first
    // call.
    if (dictionary_ == nullptr) dictionary_ = CreateDictionary(GetConnection());
    return *dictionary_;
}

TDBConnection& TDBObjectFactory::GetConnection() {
    return logon_->GetConnection();
}

bool TDBObjectFactory::ExecuteSqlScript(const std::string& text) {
    return executor_->Execute(text);
}

}  // namespace tessaport
