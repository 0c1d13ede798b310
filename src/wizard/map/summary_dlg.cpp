#include "wizard/map/summary_dlg.h"

#include <QPlainTextEdit>

#include <exception>

#include "log/log.h"
#include "session/convert_session.h"
#include "session/dest_options.h"
#include "session/dest_set_options.h"
#include "wizard/framework/control_package.h"
#include "workspace/qt_text.h"

namespace tessaport {

namespace {

// How the rows go in: the target table's load type, or the set's common one.
std::string LoadTypeOf(TConvertSession& session) {
    TDestSetOptions& set = session.DestSetOptions();
    if (auto* many = dynamic_cast<TNItemDestSetOptions*>(&set)) {
        auto* schema = dynamic_cast<TSchemaContainOptions*>(&many->ContainOptions());
        return schema != nullptr ? schema->LoadTypeOptions.LoadType : std::string();
    }
    if (auto* table = dynamic_cast<TTableDestOptions*>(&set.DestOptions())) return table->TableOptions.LoadType;
    return {};
}

}  // namespace

void TSummaryDlg::ShowSummary(TConvertSession& session) {
    std::string text = session.GetDescription();
    // What is about to run: the items in their order and how they load. A
    // session still being set up shows what it has.
    try {
        const int count = session.GetItemCount();
        if (count > 1) {
            text += "\r\nItems (" + std::to_string(count) + "):";
            for (int i = 0; i < count; ++i) text += "\r\n    " + session.ItemDisplayName(i);
        }
    } catch (const std::exception& error) {
        TLog::GetGlobalLogger().Debug(std::string("TSummaryDlg.ShowSummary: ") + error.what());
    }
    try {
        if (const std::string loadType = LoadTypeOf(session); !loadType.empty()) text += "\r\nLoad Type: " + loadType;
    } catch (const std::exception& error) {
        TLog::GetGlobalLogger().Debug(std::string("TSummaryDlg.ShowSummary: ") + error.what());
    }
    TUIPackage::FindControl<QPlainTextEdit>(*this, "memSummary")->setPlainText(ToQt(text));
}

}  // namespace tessaport
