#include "db/db_object_factory.h"

#include "db/db_logon.h"
#include "platform/error.h"

namespace tessaport {

TDBObjectFactory::TDBObjectFactory(std::string kind) : kind_(std::move(kind)), logon_(CreateLogon(kind_)) {}

TDBObjectFactory::TDBObjectFactory(std::string kind, std::unique_ptr<TDBLogon> logon)
    : kind_(std::move(kind)), logon_(std::move(logon)) {}

TDBObjectFactory::~TDBObjectFactory() = default;

std::unique_ptr<TDBLogon> TDBObjectFactory::CreateLogon(const std::string& kind) {
    return std::make_unique<TDBLogon>(kind);
}

TDBConnection& TDBObjectFactory::GetConnection() {
    return logon_->GetConnection();
}

bool TDBObjectFactory::ExecuteSqlScript(const std::string&) {
    throw TError("Running SQL files is not available in this build.");
}

TDBConvertObjectFactory::TDBConvertObjectFactory() = default;

TDBConvertObjectFactory::~TDBConvertObjectFactory() = default;

}  // namespace tessaport
