/*
 * Shows the field map as a grid with one row per source column: an include check, the source name,
 * a target combo, a date-format combo and a null-if text, plus a flag kept in the source cell's
 * data. TFieldMapView owns the grid's widgets and passes user changes out through OnTargetChosen,
 * OnRowSelected and DoChange. Its setters block signals, so changes made by code raise no events.
 * TTableFieldMapController fills rows from the source's column names and targets from the
 * destination table, and maps names automatically. It also loads and saves the map through
 * SelectedColumns and the destination's field infos, validates the update key and date formats,
 * and turns the map into text and back.
 */
#include "wizard/map/field_map.h"

#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>

#include <algorithm>

#include "convert/date_format_matcher.h"
#include "db/table_struct.h"
#include "platform/strings.h"
#include "session/dest_options.h"
#include "session/session_object_factory.h"
#include "session/source_options.h"
#include "values/date_format_detector.h"
#include "values/date_patterns.h"
#include "wizard/framework/wizard_context.h"
#include "workspace/qt_text.h"

namespace tessaport {

namespace {

constexpr const char* kNullText = "NULL";

QStringList Choices(const std::vector<std::string>& names) {
    // Index 0 of every combo is an empty entry that means no choice, and the names start at index
    // 1.
    QStringList list{QString()};
    for (const std::string& name : names) list << ToQt(name);
    return list;
}

int ChoiceIndex(const QComboBox& box, const std::string& name) {
    // The search starts at index 1, so the empty entry never matches. Names are compared with
    // SameText, and -1 means not found, for example for an empty name or a target the table no
    // longer has.
    if (name.empty()) return -1;
    for (int i = 1; i < box.count(); ++i)
        if (SameText(FromQt(box.itemText(i)), name)) return i;
    return -1;
}

}  // namespace

// ---- TFieldMapUIPackage

void TFieldMapUIPackage::InitByForm(QWidget& form) {
    grdFields = FindControl<QTableWidget>(form, "grdFields");
    btnSelectAll = FindControl<QPushButton>(form, "btnSelectAll");
    btnSelectNone = FindControl<QPushButton>(form, "btnSelectNone");
}

// ---- TFieldMapView

TFieldMapView::TFieldMapView(TFieldMapUIPackage& package) : grid_(package.grdFields) {
    RegisterEvent(*grid_, "OnChange");
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    // SelectAll sets each row's check with grid signals blocked, so a click reports one DoChange
    // instead of one per row.
    QObject::connect(package.btnSelectAll, &QPushButton::clicked, &Context(), [this, button = package.btnSelectAll] {
        SelectAll(true);
        DoChange(button);
    });
    QObject::connect(package.btnSelectNone, &QPushButton::clicked, &Context(),
                     [this, button = package.btnSelectNone] {
                         SelectAll(false);
                         DoChange(button);
                     });
    QObject::connect(grid_, &QTableWidget::itemChanged, &Context(), [this](QTableWidgetItem* item) {
        // Only the include and null-if cells report here; the source text cannot be edited and the
        // combos report through their own signals.
        if (item->column() == colInclude || item->column() == colNullIf) DoChange(grid_);
    });
    QObject::connect(grid_, &QTableWidget::currentCellChanged, &Context(), [this](int row, int, int previous, int) {
        // Fires only when the current row moves to another row, not on a column move within the
        // row or on a cleared current cell (row -1).
        if (row >= 0 && row != previous && OnRowSelected) OnRowSelected(row);
    });
    // The null-if column starts hidden; the table controller shows it when the session factory
    // asks for the extra column.
    grid_->setColumnHidden(colNullIf, true);
    SpreadWidths();
}

// The source and target columns share the room the hidden columns leave.
void TFieldMapView::SpreadWidths() {
    // Example: a 600-pixel grid with frame 1, a 30-pixel row header and visible columns adding up
    // to 400 leaves 168, so source and target each gain 84. An odd pixel goes to the target.
    int room = grid_->width() - 2 * grid_->frameWidth();
    if (!grid_->verticalHeader()->isHidden()) room -= grid_->verticalHeader()->width();
    for (int column = 0; column < grid_->columnCount(); ++column)
        if (!grid_->isColumnHidden(column)) room -= grid_->columnWidth(column);
    // A grid that is already too narrow is left alone, because widths are only ever widened here.
    if (room <= 0) return;
    grid_->setColumnWidth(colSource, grid_->columnWidth(colSource) + room / 2);
    grid_->setColumnWidth(colTarget, grid_->columnWidth(colTarget) + room - room / 2);
}

int TFieldMapView::RowCount() const {
    return grid_->rowCount();
}

QComboBox* TFieldMapView::TargetBox(int row) const {
    return qobject_cast<QComboBox*>(grid_->cellWidget(row, colTarget));
}

QComboBox* TFieldMapView::FormatBox(int row) const {
    return qobject_cast<QComboBox*>(grid_->cellWidget(row, colFormat));
}

void TFieldMapView::WireRow(int row) {
    // setCellWidget hands the combo to the table; index 0 is set before the connect below, so
    // building the row raises no change.
    auto* target = new QComboBox(grid_);
    target->setObjectName(QStringLiteral("cbbTarget%1").arg(row));
    target->addItems(Choices(targets_));
    target->setCurrentIndex(0);
    grid_->setCellWidget(row, colTarget, target);
    // Each change finds its row again by comparing widgets and stops at the first match. The order
    // is the target hook (which proposes a format), then row selection, then the change event.
    QObject::connect(target, &QComboBox::currentIndexChanged, &Context(), [this, target] {
        for (int r = 0; r < RowCount(); ++r) {
            if (TargetBox(r) != target) continue;
            if (OnTargetChosen) OnTargetChosen(r);
            if (OnRowSelected) OnRowSelected(r);
            DoChange(target);
            return;
        }
    });
    auto* format = new QComboBox(grid_);
    format->setObjectName(QStringLiteral("cbbFormat%1").arg(row));
    // Editable so that a format outside the list can be typed, while NoInsert keeps typed text out
    // of the list. currentTextChanged then fires on every keystroke.
    format->setEditable(true);
    format->setInsertPolicy(QComboBox::NoInsert);
    format->addItems(Choices(formats_));
    format->setCurrentIndex(0);
    grid_->setCellWidget(row, colFormat, format);
    QObject::connect(format, &QComboBox::currentTextChanged, &Context(), [this, format] { DoChange(format); });
}

void TFieldMapView::FillRows(const std::vector<std::string>& names) {
    // Grid signals are blocked so that building items raises no itemChanged. Each new row starts
    // included and unflagged, with no target and with the proposed null-if text.
    const QSignalBlocker blocker(grid_);
    grid_->clearContents();
    grid_->setRowCount(static_cast<int>(names.size()));
    for (int row = 0; row < static_cast<int>(names.size()); ++row) {
        auto* include = new QTableWidgetItem;
        include->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        include->setCheckState(Qt::Checked);
        grid_->setItem(row, colInclude, include);
        auto* source = new QTableWidgetItem(ToQt(names[static_cast<size_t>(row)]));
        source->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        source->setData(Qt::UserRole, false);
        grid_->setItem(row, colSource, source);
        grid_->setItem(row, colNullIf, new QTableWidgetItem(ToQt(proposedNullIf_)));
        WireRow(row);
    }
}

void TFieldMapView::SetTargets(const std::vector<std::string>& names) {
    targets_ = names;
    for (int row = 0; row < RowCount(); ++row) {
        QComboBox* box = TargetBox(row);
        const QSignalBlocker blocker(box);
        const std::string kept = FromQt(box->currentText());
        box->clear();
        box->addItems(Choices(targets_));
        // The old choice is kept by name; when the new list lacks it the box falls back to the
        // empty entry.
        box->setCurrentIndex(std::max(ChoiceIndex(*box, kept), 0));
    }
}

void TFieldMapView::SetFormats(const std::vector<std::string>& names) {
    const bool wasHidden = grid_->isColumnHidden(colFormat);
    formats_ = names;
    for (int row = 0; row < RowCount(); ++row) {
        QComboBox* box = FormatBox(row);
        const QSignalBlocker blocker(box);
        const QString kept = box->currentText();
        box->clear();
        box->addItems(Choices(formats_));
        // A typed format that is not in the new list survives, because the box is editable.
        box->setCurrentText(kept);
    }
    // An empty list hides the whole column. Widths are spread again only when the column has just
    // been hidden, since its room is then free.
    grid_->setColumnHidden(colFormat, formats_.empty());
    if (formats_.empty() && !wasHidden) SpreadWidths();
}

bool TFieldMapView::Included(int row) const {
    return grid_->item(row, colInclude)->checkState() == Qt::Checked;
}

void TFieldMapView::SetIncluded(int row, bool included) {
    const QSignalBlocker blocker(grid_);
    grid_->item(row, colInclude)->setCheckState(included ? Qt::Checked : Qt::Unchecked);
}

std::string TFieldMapView::SourceName(int row) const {
    return FromQt(grid_->item(row, colSource)->text());
}

void TFieldMapView::SetSourceName(int row, const std::string& name) {
    const QSignalBlocker blocker(grid_);
    grid_->item(row, colSource)->setText(ToQt(name));
}

std::string TFieldMapView::Target(int row) const {
    return FromQt(TargetBox(row)->currentText());
}

bool TFieldMapView::SetTarget(int row, const std::string& name) {
    QComboBox* box = TargetBox(row);
    // Signals are blocked so no OnTargetChosen fires, and an unknown name leaves the empty entry.
    // The null-if cell is reset to the proposed text either way, and the result is true only for a
    // real match.
    const int index = ChoiceIndex(*box, name);
    {
        const QSignalBlocker blocker(box);
        box->setCurrentIndex(std::max(index, 0));
    }
    SetNullIf(row, proposedNullIf_);
    return index > 0;
}

std::string TFieldMapView::Format(int row) const {
    // Trimmed because the box is editable and typed spaces would otherwise reach validation and
    // the session.
    return Trim(FromQt(FormatBox(row)->currentText()));
}

void TFieldMapView::SetFormat(int row, const std::string& format) {
    QComboBox* box = FormatBox(row);
    const QSignalBlocker blocker(box);
    box->setCurrentText(ToQt(format));
}

std::string TFieldMapView::NullIf(int row) const {
    return FromQt(grid_->item(row, colNullIf)->text());
}

void TFieldMapView::SetNullIf(int row, const std::string& text) {
    const QSignalBlocker blocker(grid_);
    grid_->item(row, colNullIf)->setText(ToQt(text));
}

bool TFieldMapView::Flag(int row) const {
    // The flag lives in the source cell's user data, so it stays with the row but has no column of
    // its own.
    return grid_->item(row, colSource)->data(Qt::UserRole).toBool();
}

void TFieldMapView::SetFlag(int row, bool flag) {
    const QSignalBlocker blocker(grid_);
    grid_->item(row, colSource)->setData(Qt::UserRole, flag);
}

void TFieldMapView::ClearRow(int row) {
    QComboBox* box = TargetBox(row);
    {
        const QSignalBlocker blocker(box);
        // Clears target, format and null-if, but leaves the include check and the source name.
        box->setCurrentIndex(0);
    }
    SetFormat(row, "");
    SetNullIf(row, "");
}

void TFieldMapView::SelectAll(bool included) {
    for (int row = 0; row < RowCount(); ++row) SetIncluded(row, included);
}

void TFieldMapView::FocusRow(int row) {
    grid_->setCurrentCell(row, colTarget);
}

bool TFieldMapView::Validate() {
    const int rows = RowCount();
    bool anyIncluded = false;
    for (int row = 0; row < rows; ++row) anyIncluded = anyIncluded || Included(row);
    if (!anyIncluded) {
        ShowCheckMessage(grid_, "Please select table fields.");
        return false;
    }
    for (int row = 0; row < rows; ++row) {
        // Checks run in order: at least one row is included, each included row has a target, and
        // no two included rows share a target. The first failure focuses its row and stops.
        if (!Included(row) || !Target(row).empty()) continue;
        FocusRow(row);
        ShowCheckMessage(TargetBox(row), "Please set up field #" + std::to_string(row + 1));
        return false;
    }
    // For included rows at index 1 and 4 that have the same target, the message is "Field #5 must
    // not be the same as field #2".
    for (int first = 0; first < rows; ++first) {
        if (!Included(first)) continue;
        for (int second = first + 1; second < rows; ++second) {
            if (!Included(second) || Target(second) != Target(first)) continue;
            FocusRow(second);
            ShowCheckMessage(TargetBox(second), "Field #" + std::to_string(second + 1) + " must not be the same as field #" +
                                                    std::to_string(first + 1) + "; please change it.");
            return false;
        }
    }
    return true;
}

// ---- TFieldMapController

void TFieldMapController::CreateView() {
    auto& package = PackageAs<TFieldMapUIPackage>(*Package(), "TUIPackage", "TFieldMapUIPackage");
    SetView(std::make_unique<TFieldMapView>(package));
    FieldMapView()->OnRowSelected = [this](int row) {
        // Without ShowColumn set, selecting a row does nothing here.
        if (ShowColumn) ShowColumn(row);
    };
}

void TFieldMapController::SetItemOptions(TSourceOptions* source, TDestOptions* dest) {
    TFieldMapAreaController::SetItemOptions(source, dest);
}

// ---- TTableFieldMapController

TTableDestOptions* TTableFieldMapController::TableDest() const {
    return dynamic_cast<TTableDestOptions*>(Dest());
}

void TTableFieldMapController::FillFormats() {
    TTableDestOptions* dest = TableDest();
    if (FieldMapView() == nullptr || dest == nullptr) return;
    // The matcher built from the destination table's structure supplies the format names; an empty
    // list hides the format column.
    TTableDateFormatMatcher matcher(dest->TableStruct());
    FieldMapView()->SetFormats(FormatNamesOf(matcher));
}

void TTableFieldMapController::FillRows() {
    if (Source() != nullptr) FieldMapView()->FillRows(Source()->ColumnNames);
}

void TTableFieldMapController::FillTargets() {
    if (TableDest() != nullptr) FieldMapView()->SetTargets(TableDest()->TableStruct().DBFieldNames);
}

void TTableFieldMapController::ProposeFormat(int row) {
    TFieldMapView& view = *FieldMapView();
    TTableDestOptions* dest = TableDest();
    const std::string target = view.Target(row);
    // With no target or no source to sample, any earlier format of the row is cleared.
    if (dest == nullptr || Source() == nullptr || target.empty()) {
        view.SetFormat(row, "");
        return;
    }
    TTableDateFormatMatcher matcher(dest->TableStruct());
    // The row index stands for the source column index when preview values are picked for the
    // proposal.
    view.SetFormat(row, tessaport::ProposeFormat(matcher, target, static_cast<size_t>(row), Source()->PreviewRows));
}

void TTableFieldMapController::AutoMap() {
    TFieldMapView& view = *FieldMapView();
    const std::vector<std::string>& targets = view.Targets();
    const int rows = view.RowCount();
    // Needs targets, at least one row and at least as many source column names as rows; otherwise
    // the grid is left as it is.
    if (targets.empty() || rows == 0 || Source() == nullptr ||
        static_cast<int>(Source()->ColumnNames.size()) < rows)
        return;
    for (int row = 0; row < rows; ++row) {
        // Each row tries the exact name, then the name with '.', ':' and '\' turned into '_', then
        // the target at the same position when both lists are the same length. For example
        // "Order.Date" misses and then maps to "Order_Date".
        view.ClearRow(row);
        std::string name = Trim(view.SourceName(row));
        bool found = view.SetTarget(row, name);
        if (!found) {
            for (char& c : name)
                if (c == '.' || c == ':' || c == '\\') c = '_';
            found = view.SetTarget(row, name);
        }
        if (!found && static_cast<int>(targets.size()) == rows)
            found = view.SetTarget(row, targets[static_cast<size_t>(row)]);
        // A row left unmapped keeps the empty target and a cleared format.
        if (found) ProposeFormat(row);
    }
}

void TTableFieldMapController::CreateView() {
    TFieldMapController::CreateView();
    TFieldMapView& view = *FieldMapView();
    view.OnTargetChosen = [this](int row) { ProposeFormat(row); };
    // The null-if column is shown only when the session factory asks for it, with kNullText as the
    // proposed text.
    if (Context().sessionFactory != nullptr && Context().sessionFactory->ShowsFieldMapExtraColumn()) {
        view.Grid().setColumnHidden(TFieldMapView::colNullIf, false);
        view.SetProposedNullIf(kNullText);
    }
    FillFormats();
}

void TTableFieldMapController::SetItemOptions(TSourceOptions* source, TDestOptions* dest) {
    TFieldMapController::SetItemOptions(source, dest);
    FillFormats();
}

void TTableFieldMapController::SourcesChanged() {
    // Events are suspended for the whole rebuild, so refilling and auto-mapping report nothing. A
    // source change keeps the target list as it is.
    TEventsSuspended suspended(View());
    FillRows();
    AutoMap();
}

void TTableFieldMapController::DestsChanged() {
    TEventsSuspended suspended(View());
    FillRows();
    FillTargets();
    AutoMap();
}

void TTableFieldMapController::LoadSessionOptions() {
    TEventsSuspended suspended(View());
    FillRows();
    FillTargets();
    TFieldMapView& view = *FieldMapView();
    TDestOptions* dest = Dest();
    const std::vector<std::string> chosen = Source() != nullptr ? Source()->SelectedColumns : std::vector<std::string>();
    // A session without a column map (written by hand or by a script)
    // converts every column into the table's columns in their order: the
    // grid shows that, so saving the pages gives the same run.
    const std::vector<std::string>& targets = view.Targets();
    const bool byPosition = chosen.empty() && (dest == nullptr || dest->FieldInfoCount() == 0);
    int mapping = 0;
    for (int row = 0; row < view.RowCount(); ++row) {
        // SelectedColumns holds row positions as decimal text, for example "0" and "2"; an empty
        // list selects every row.
        const bool selected = chosen.empty() || std::find(chosen.begin(), chosen.end(), std::to_string(row)) != chosen.end();
        if (!selected) {
            view.SetIncluded(row, false);
            view.ClearRow(row);
            continue;
        }
        view.SetIncluded(row, true);
        if (byPosition) {
            if (static_cast<size_t>(row) < targets.size()) view.SetTarget(row, targets[static_cast<size_t>(row)]);
            continue;
        }
        // Field infos are stored only for selected rows and in row order, so the counter advances
        // only on those rows. Rows beyond the stored infos keep an empty target.
        if (dest == nullptr || mapping >= dest->FieldInfoCount()) continue;
        const TDestItemInfo info = dest->FieldInfo(mapping++);
        view.SetTarget(row, info.FieldName);
        view.SetFormat(row, info.Format);
        view.SetNullIf(row, info.NullIf);
        view.SetFlag(row, info.Flag);
    }
}

void TTableFieldMapController::SaveSessionOptions() {
    if (Source() == nullptr || Dest() == nullptr || FieldMapView() == nullptr) return;
    TFieldMapView& view = *FieldMapView();
    // Both lists are rebuilt in row order with one entry per included row, which is the pairing
    // LoadSessionOptions reads back.
    Source()->SelectedColumns.clear();
    Dest()->ClearFieldInfos();
    for (int row = 0; row < view.RowCount(); ++row) {
        if (!view.Included(row)) continue;
        Source()->SelectedColumns.push_back(std::to_string(row));
        Dest()->AddFieldInfo({view.Target(row), view.Format(row), view.NullIf(row), view.Flag(row)});
    }
}

bool TTableFieldMapController::Validate() {
    return CheckUpdateKey() && CheckDateFormats();
}

// The key only matters to the load types that update by it; a key left
// over from an earlier choice does not stop an Append or Replace.
bool TTableFieldMapController::CheckUpdateKey() {
    TTableDestOptions* dest = TableDest();
    if (dest == nullptr) return true;
    const std::string& key = dest->TableOptions.UpdateKey;
    const std::string& loadType = dest->TableOptions.LoadType;
    if (key.empty() || !(SameText(loadType, kLoadTypeUpdate) || SameText(loadType, kLoadTypeUpsert))) return true;
    TFieldMapView& view = *FieldMapView();
    for (int row = 0; row < view.RowCount(); ++row)
        if (view.Included(row) && view.Target(row) == key) return true;
    TDataConvertView::ShowCheckMessage(&view.Grid(), "Please check Update Key: " + key);
    return false;
}

// A format the user typed is only taken when it reads the sample values:
// the conversion would otherwise hand them on unchanged and the database
// would get texts it does not take for dates.
bool TTableFieldMapController::CheckDateFormats() {
    TTableDestOptions* dest = TableDest();
    if (dest == nullptr || Source() == nullptr) return true;
    TFieldMapView& view = *FieldMapView();
    TTableStruct& table = dest->TableStruct();
    const TDatePatterns& patterns = TDatePatterns::Instance();
    TDateFormatDetector detector;
    for (int row = 0; row < view.RowCount(); ++row) {
        const std::string format = view.Format(row);
        // Skips excluded rows, empty formats, the two detect choices and targets that are not date
        // fields in the table.
        if (!view.Included(row) || format.empty() || SameText(format, "Auto Detect") ||
            SameText(format, "detect per record") || !table.IsDateField(view.Target(row)))
            continue;
        int index = -1;
        // The typed text is compared with each pattern's name and with that name as mapped by the
        // table's date parser. The first match gives the index the detector checks values against.
        for (size_t i = 0; i < patterns.Count() && index < 0; ++i)
            if (SameText(patterns.Name(i), format) || SameText(table.DateParser().MapFormatName(patterns.Name(i)), format))
                index = static_cast<int>(i);
        std::string message;
        if (index < 0) {
            message = "field #" + std::to_string(row + 1) + " date format \"" + format +
                      "\" is not a known date format, please change it.";
        } else {
            for (const auto& sample : Source()->PreviewRows) {
                // A preview row too short for this position ends the sampling, and blank or "N/A"
                // values are not tested.
                if (static_cast<size_t>(row) >= sample.size()) break;
                const std::string& value = sample[static_cast<size_t>(row)];
                if (Trim(value).empty() || SameText(Trim(value), "N/A")) continue;
                if (detector.Matches(static_cast<size_t>(index), value)) continue;
                message = "field #" + std::to_string(row + 1) + " date format \"" + format +
                          "\" can not read the value \"" + value + "\", please change it.";
                break;
            }
        }
        if (message.empty()) continue;
        // The first failing row stops validation and focuses its format cell.
        view.Grid().setCurrentCell(row, TFieldMapView::colFormat);
        TDataConvertView::ShowCheckMessage(view.Grid().cellWidget(row, TFieldMapView::colFormat), message);
        return false;
    }
    return true;
}

std::string TTableFieldMapController::MapText() const {
    TFieldMapView& view = *FieldMapView();
    std::vector<std::string> entries;
    for (int row = 0; row < view.RowCount(); ++row) {
        const bool included = view.Included(row);
        // Each row becomes include;source;target;format;flag, and rows are joined by '|'. An
        // excluded row keeps only its source name, with empty target and format and both flags
        // false.
        entries.push_back(Join({BoolToFlag(included), view.SourceName(row), included ? view.Target(row) : "",
                                included ? view.Format(row) : "", BoolToFlag(included && view.Flag(row))},
                               ";"));
    }
    return Join(entries, "|");
}

void TTableFieldMapController::ApplyMapText(const std::string& text) {
    TEventsSuspended suspended(View());
    // Targets are filled first so the target combos hold the table's names. The rows are then
    // rebuilt from the names in the text, not from the source's columns.
    FillRows();
    FillTargets();
    TFieldMapView& view = *FieldMapView();
    std::vector<std::vector<std::string>> entries;
    if (!text.empty())
        for (const std::string& entry : Split(text, '|')) entries.push_back(Split(entry, ';'));
    std::vector<std::string> names;
    for (const auto& parts : entries) names.push_back(parts.size() > 1 ? parts[1] : std::string());
    view.FillRows(names);
    for (int row = 0; row < static_cast<int>(entries.size()); ++row) {
        const auto& parts = entries[static_cast<size_t>(row)];
        view.SetIncluded(row, StrToBoolDef(parts[0], false));
        // The name is matched with SameText and falls back to the empty entry when the table lacks
        // it. SetTarget also resets null-if, which the text does not carry.
        view.SetTarget(row, parts.size() > 2 ? parts[2] : std::string());
        view.SetFormat(row, parts.size() > 3 ? parts[3] : std::string());
        view.SetFlag(row, parts.size() > 4 && StrToBoolDef(parts[4], false));
    }
}

}  // namespace tessaport
