/*
 * Answers the main window's questions about one database through its object factory; with no
 * factory it counts as logged off and both texts are empty.
 */
#include "workspace/db_facade.h"

#include "db/access/db_access.h"
#include "db/db_dictionary.h"
#include "db/db_logon.h"
#include "db/db_object_factory.h"

namespace tessaport {

bool TDBFacade::Logoff() {
    if (factory_ == nullptr) return true;
    factory_->GetLogon().Disconnect();
    // Success is judged by asking the connection again, not by assuming Disconnect worked.
    return !IsConnected();
}

bool TDBFacade::IsConnected() const {
    return factory_ != nullptr && factory_->GetConnection().Connected();
}

std::string TDBFacade::ConnectionText() const {
    if (factory_ == nullptr) return {};
    return factory_->GetDictionary().GetConnectionText();
}

std::string TDBFacade::KindName() const {
    if (factory_ == nullptr) return {};
    return factory_->GetConnection().ProviderName();
}

}  // namespace tessaport
