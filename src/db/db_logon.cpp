#include "db/db_logon.h"

#include "db/access/db_access.h"
#include "db/db_kinds.h"
#include "platform/error.h"

namespace tessaport {

TDBLogon::TDBLogon(std::string kind)
    : kind_(std::move(kind)), connection_(CreateConnection(ProviderName(KindCode(kind_)))) {}

TDBLogon::~TDBLogon() = default;

bool TDBLogon::LoginFromIni(const std::string&, const std::string&) {
    throw TError("Logon to " + kind_ + " is not available in this build.");
}

bool TDBLogon::LoginFromCmd(const TNameValueList&) {
    throw TError("Logon to " + kind_ + " is not available in this build.");
}

bool TDBLogon::IsConnected() const {
    return false;
}

void TDBLogon::Disconnect() {}

}  // namespace tessaport
