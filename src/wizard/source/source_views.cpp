/*
 * Views that wrap the controls of the source-page packages and read, set and check the source
 * choice: the schema and Show Views, a table or view, an SQL query, and the ticked items of a set.
 * A separate mapper fills a sample-data grid. The schema and table views fill their combo boxes
 * from a TDBDictionary. Selections made in code run under a QSignalBlocker, so only changes made
 * by the user reach ReportChange. The table view keeps the schema and the Show Views flag itself,
 * and refills its list when either one changes. Each Validate shows a check message on the failing
 * control and returns false.
 */
#include "wizard/source/source_views.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <Qsci/qsciscintilla.h>

#include <algorithm>

#include "db/db_dictionary.h"
#include "platform/strings.h"
#include "session/source_options.h"
#include "wizard/framework/combo_lists.h"
#include "wizard/framework/page_events.h"
#include "workspace/qt_text.h"

namespace tessaport {

namespace {

// For example, "Source DB Table: " with "T1" gives Source DB Table: "T1" not exists.
std::string NotExists(const std::string& what, const std::string& name) {
    return what + "\"" + name + "\" not exists.";
}

// On a database without schemas "Show Views" takes the hidden list's place.
void MoveIntoPlaceOf(QWidget& moved, QWidget& place) {
    // Only a QGridLayout on the parent of place is handled. If there is no such grid, or if either
    // widget is not in it, nothing moves.
    auto* grid = qobject_cast<QGridLayout*>(place.parentWidget() != nullptr ? place.parentWidget()->layout() : nullptr);
    const int index = grid != nullptr ? grid->indexOf(&place) : -1;
    if (index < 0 || grid->indexOf(&moved) < 0) return;
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
    grid->removeWidget(&moved);
    // The box takes the row and column of place with no span. Place stays in the grid, so it only
    // vanishes because the caller hides it first.
    grid->addWidget(&moved, row, column);
}

}  // namespace

// ---- TSourceSchemaView

TSourceSchemaView::TSourceSchemaView(TSourceSchemaUIPackage& package, TDBDictionary& dictionary,
                                     const std::string& initialSchema)
    : package_(package) {
    QComboBox& list = *package_.cbbSourceSchema;
    // Without schema support the label and list are hidden, but the list is still filled below, so
    // Schema() reads whatever gets selected in it.
    if (!dictionary.SupportsSchemas()) {
        package_.lblSourceSchema->hide();
        list.hide();
        MoveIntoPlaceOf(*package_.chkShowViews, list);
    }
    FillList(list, dictionary.GetSchemas());
    {
        // Signals are blocked while the starting schema is selected, so the setup selection is not
        // taken as a user change.
        const QSignalBlocker blocker(list);
        SelectText(list, initialSchema);
    }
    RegisterEvent(list, "OnChange");
    RegisterEvent(*package_.chkShowViews, "OnClick");
    // The lambdas capture this and use Context() as their connection context, so the view must
    // live as long as that context does.
    QObject::connect(&list, &QComboBox::currentIndexChanged, &Context(), [this] {
        ReportChange(*this, package_.cbbSourceSchema);
    });
    QObject::connect(package_.chkShowViews, &QCheckBox::clicked, &Context(), [this] {
        ReportChange(*this, package_.chkShowViews);
    });
}

void TSourceSchemaView::SelectSchema(const std::string& name) {
    QComboBox& list = *package_.cbbSourceSchema;
    // An empty name clears the selection without any message. Only a non-empty name that is
    // missing from the list gets reported.
    if (name.empty()) {
        list.setCurrentIndex(-1);
        return;
    }
    if (!SelectText(list, name)) ShowFailure(&list, NotExists("Source DB Schema: ", name));
}

std::string TSourceSchemaView::Schema() const {
    return FromQt(package_.cbbSourceSchema->currentText());
}

void TSourceSchemaView::SetShowViews(bool showViews) {
    package_.chkShowViews->setChecked(showViews);
}

bool TSourceSchemaView::ShowViews() const {
    return package_.chkShowViews->isChecked();
}

bool TSourceSchemaView::Validate() {
    QComboBox& list = *package_.cbbSourceSchema;
    // A list with no entries passes even when its text is empty. Only a list that has entries but
    // no chosen or typed text fails.
    if (list.count() > 0 && list.currentText().isEmpty()) {
        ShowCheckMessage(&list, "Please choose or type a schema name.");
        return false;
    }
    return true;
}

// ---- TSourceTableView

TSourceTableView::TSourceTableView(TSourceTableUIPackage& package, TDBDictionary& dictionary,
                                   const std::string& initialSchema)
    : package_(package), dictionary_(dictionary), schema_(initialSchema) {
    FillTables();
    RegisterEvent(*package_.cbbSourceTable, "OnChange");
    QObject::connect(package_.cbbSourceTable, &QComboBox::currentIndexChanged, &Context(), [this] {
        ReportTableChange();
    });
}

void TSourceTableView::FillTables() {
    QComboBox& list = *package_.cbbSourceTable;
    // The shown name is saved before the refill so it can be chosen again afterwards. If the new
    // schema lacks it, SelectText fails and no message is shown here.
    const std::string shown = TableName();
    std::vector<std::string> names = dictionary_.GetTables(schema_);
    // Views are added after the tables, so tables come first in the list.
    if (showViews_) {
        const std::vector<std::string> views = dictionary_.GetViews(schema_);
        names.insert(names.end(), views.begin(), views.end());
    }
    FillList(list, names);
    // A refill never reports a change by itself. A caller that needs the change reported calls
    // ReportTableChange.
    const QSignalBlocker blocker(list);
    SelectText(list, shown);
}

void TSourceTableView::SetSchema(const std::string& schema) {
    // An unchanged schema skips the refill and the dictionary query it would cost.
    if (schema == schema_) return;
    schema_ = schema;
    FillTables();
}

void TSourceTableView::SetShowViews(bool showViews) {
    if (showViews == showViews_) return;
    showViews_ = showViews;
    FillTables();
}

void TSourceTableView::SelectTable(const std::string& name) {
    QComboBox& list = *package_.cbbSourceTable;
    // SelectText is tried first, so an empty name that matches nothing is passed over without a
    // message.
    if (!SelectText(list, name) && !name.empty()) ShowFailure(&list, NotExists("Source DB Table: ", name));
}

std::string TSourceTableView::TableName() const {
    return FromQt(package_.cbbSourceTable->currentText());
}

bool TSourceTableView::Validate() {
    // The name is trimmed first, so a name of only spaces fails just like an empty one.
    if (Trim(TableName()).empty()) {
        ShowCheckMessage(package_.cbbSourceTable, "Please choose or type a table name.");
        return false;
    }
    return true;
}

void TSourceTableView::ReportTableChange() {
    ReportChange(*this, package_.cbbSourceTable);
}

// ---- TSourceQueryView

TSourceQueryView::TSourceQueryView(TSourceQueryUIPackage& package) : package_(package) {
    // btnGetFields is optional, so it is registered and connected only when the form has it.
    if (package_.btnGetFields != nullptr) {
        RegisterEvent(*package_.btnGetFields, "OnClick");
        QObject::connect(package_.btnGetFields, &QAbstractButton::clicked, &Context(), [this] {
            ReportChange(*this, package_.btnGetFields);
        });
    }
}

std::string TSourceQueryView::Sql() const {
    return FromQt(package_.edtSql->text());
}

void TSourceQueryView::SetSql(const std::string& sql) {
    package_.edtSql->setText(ToQt(sql));
}

QWidget* TSourceQueryView::Editor() const {
    return package_.edtSql;
}

bool TSourceQueryView::Validate() {
    if (Trim(Sql()).empty()) {
        ShowCheckMessage(package_.edtSql, "Please input query.");
        return false;
    }
    return true;
}

// ---- TSourceItemsView

TSourceItemsView::TSourceItemsView(TSourceItemsUIPackage& package) : package_(package) {
    QObject::connect(package_.btnSelectAll, &QAbstractButton::clicked, &Context(), [this] { TickAll(true); });
    QObject::connect(package_.btnSelectNone, &QAbstractButton::clicked, &Context(), [this] { TickAll(false); });
}

// Column 0 "Include" holds the tick, column 1 the name.
void TSourceItemsView::FillItems(const std::vector<std::string>& names) {
    QTableWidget& grid = *package_.grdTableList;
    // Setting the row count to zero first drops every row from the last fill, so no old item
    // survives into the new list.
    grid.setRowCount(0);
    grid.setRowCount(static_cast<int>(names.size()));
    for (int row = 0; row < grid.rowCount(); ++row) {
        auto* tick = new QTableWidgetItem;
        tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        // Every item starts ticked, so a fresh list means "convert everything".
        tick->setCheckState(Qt::Checked);
        grid.setItem(row, 0, tick);
        auto* name = new QTableWidgetItem(ToQt(names[static_cast<size_t>(row)]));
        // Name cells carry no ItemIsEditable flag, so the user cannot rename an item.
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        grid.setItem(row, 1, name);
    }
}

void TSourceItemsView::TickItems(const std::vector<std::string>& names) {
    QTableWidget& grid = *package_.grdTableList;
    for (int row = 0; row < grid.rowCount(); ++row) {
        // This relies on FillItems having set both cells in every row. Rows whose names are not in
        // names get unticked: ticking {"A"} over rows A and B ticks A and unticks B.
        const std::string name = FromQt(grid.item(row, 1)->text());
        const bool ticked = std::find(names.begin(), names.end(), name) != names.end();
        grid.item(row, 0)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    }
}

// Names come back in row order, which is the order they were given to FillItems.
std::vector<std::string> TSourceItemsView::TickedItems() const {
    const QTableWidget& grid = *package_.grdTableList;
    std::vector<std::string> names;
    for (int row = 0; row < grid.rowCount(); ++row)
        if (grid.item(row, 0)->checkState() == Qt::Checked) names.push_back(FromQt(grid.item(row, 1)->text()));
    return names;
}

void TSourceItemsView::TickAll(bool ticked) {
    QTableWidget& grid = *package_.grdTableList;
    for (int row = 0; row < grid.rowCount(); ++row)
        grid.item(row, 0)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

bool TSourceItemsView::Validate() {
    // An empty grid fails too, since it has no ticked items.
    if (TickedItems().empty()) {
        ShowCheckMessage(package_.grdTableList, "Please select items.");
        return false;
    }
    return true;
}

// ---- TSourceDataGridMapper

namespace {

QTableWidgetItem* FixedCell(const QString& text, const QTableWidget& grid) {
    auto* cell = new QTableWidgetItem(text);
    // Fixed cells are enabled but neither selectable nor editable. The button background makes
    // them look like headers.
    cell->setFlags(Qt::ItemIsEnabled);
    cell->setBackground(grid.palette().button());
    return cell;
}

// The font's size times the text's length, as the sample has always been
// sized; never narrower than the text really is, so no title is cut.
int TextWidth(const QTableWidget& grid, const std::string& text) {
    const QString shown = ToQt(text);
    const int fontSize = std::max(1, grid.font().pointSize());
    // Example: at 9 points, "99" gives 9 × 2 = 18, and the larger of that and the measured advance
    // plus 12 is used. A font sized in pixels reports a point size of -1, so the max with 1 keeps
    // the product positive.
    return std::max(fontSize * static_cast<int>(shown.size()), grid.fontMetrics().horizontalAdvance(shown) + 12);
}

}  // namespace

void TSourceDataGridMapper::Fill(QTableWidget& grid, const TSourceOptions& source) {
    const auto& columns = source.ColumnNames;
    const auto& rows = source.PreviewRows;
    grid.clear();
    // One extra column is added for the numbering and one extra row for the titles. With no
    // columns or no rows the grid still gets 2, which is one empty data cell beside the fixed
    // ones.
    grid.setColumnCount(columns.empty() ? 2 : static_cast<int>(columns.size()) + 1);
    grid.setRowCount(rows.empty() ? 2 : static_cast<int>(rows.size()) + 1);
    grid.verticalHeader()->setDefaultSectionSize(grid.fontMetrics().height() + 6);
    for (int column = 0; column < grid.columnCount(); ++column)
        grid.setColumnWidth(column, grid.horizontalHeader()->defaultSectionSize());
    // The numbering column is sized to hold two digits.
    grid.setColumnWidth(0, TextWidth(grid, "99"));
    grid.setItem(0, 0, FixedCell(QString(), grid));
    for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
        const std::string& name = columns[static_cast<size_t>(i)];
        grid.setItem(0, i + 1, FixedCell(ToQt(name), grid));
        // A column with an empty title keeps the default width.
        if (!name.empty()) grid.setColumnWidth(i + 1, TextWidth(grid, name));
    }
    for (int r = 1; r <= static_cast<int>(rows.size()); ++r) {
        grid.setItem(r, 0, FixedCell(QString::number(r), grid));
        const auto& values = rows[static_cast<size_t>(r - 1)];
        for (int i = 0; i < static_cast<int>(values.size()); ++i) {
            const std::string& value = values[static_cast<size_t>(i)];
            auto* cell = new QTableWidgetItem(ToQt(value));
            cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            grid.setItem(r, i + 1, cell);
            const int width = grid.columnWidth(i + 1);
            // A value widens its column only while the column is at most kMaxColumnWidth, and the
            // width is then capped. Example: a width of 150 and a value width of 260 give 260,
            // which is then cut to 200. A title column 230 wide is also cut to 200 once any row
            // has a value in it.
            if (width <= kMaxColumnWidth && TextWidth(grid, value) > width)
                grid.setColumnWidth(i + 1, TextWidth(grid, value));
            if (grid.columnWidth(i + 1) > kMaxColumnWidth) grid.setColumnWidth(i + 1, kMaxColumnWidth);
        }
    }
}

}  // namespace tessaport
