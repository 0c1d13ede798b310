#include "wizard/map/summary_dlg.h"

#include <QPlainTextEdit>

#include "session/convert_session.h"
#include "wizard/framework/control_package.h"
#include "workspace/qt_text.h"

namespace tessaport {

void TSummaryDlg::ShowSummary(TConvertSession& session) {
    TUIPackage::FindControl<QPlainTextEdit>(*this, "memSummary")->setPlainText(ToQt(session.GetDescription()));
}

}  // namespace tessaport
