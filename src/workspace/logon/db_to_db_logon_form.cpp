#include "workspace/logon/db_to_db_logon_form.h"

#include "db/access/db_access.h"
#include "db/db_object_factory.h"

namespace tessaport {

TDBToDBLogonForm::TDBToDBLogonForm(TDBObjectFactory& source, TDBObjectFactory& target, QWidget* parent)
    : QDialog(parent), source_(source), target_(target) {
    setObjectName("DBToDBLogonForm");
}

TDBToDBLogonForm::~TDBToDBLogonForm() = default;

bool TDBToDBLogonForm::Execute() {
    exec();
    return source_.GetConnection().Connected() && target_.GetConnection().Connected();
}

}  // namespace tessaport
