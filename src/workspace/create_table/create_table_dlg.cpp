/*
 * Lets the user design a table as a grid of columns and a grid of indexes, with a schema and a
 * table name. The grids are filled from a name=type list by FillColumns, or from a TTableInfo by
 * ShowTableInfo. On OK, Validate checks every cell in order, CollectTableInfo reads the grids back
 * into a TTableInfo, and the creator creates the table from it and reports the result with the
 * statement text. "View SQL" has the creator build statements from the same collected info. The
 * creator must be set before names are proposed, rows are filled or OK is pressed, because those
 * paths dereference it. Flags travel as "-1" or "0" in name=value lists keyed by column name.
 */
#include "workspace/create_table/create_table_dlg.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScreen>

#include <algorithm>
#include <vector>

#include "db/db_dictionary.h"
#include "db/sql_creator.h"
#include "db/table_creator.h"
#include "db/table_info.h"
#include "platform/strings.h"
#include "ui_create_table_dlg.h"
#include "workspace/create_table/table_sql_message_dlg.h"
#include "workspace/qt_text.h"

namespace tessaport {

namespace {

// Positions in this array are the positions in each index-kind combo, which ShowTableInfo and
// CollectTableInfo convert in both directions.
const char* const kIndexKinds[] = {"UNIQUE", "NON_UNIQUE"};

const char* Flag(bool value) {
    // A ticked box is stored as "-1" and an empty one as "0".
    return value ? "-1" : "0";
}

bool FlagOf(const TNameValueList& list, const std::string& name) {
    // A name missing from the list, or a value that cannot be read as a flag, gives the false
    // default.
    return StrToBoolDef(list.Value(name), false);
}

// A data type goes into the statement as typed (a type cannot be quoted), so
// only the shape of a type name passes: words, an optional "(n)" or "(n, m)",
// more words ("long varchar", "varchar(20) for bit data").
bool IsTypeName(const std::string& type) {
    // "decimal(10, 2)" and "long varchar" match; "varchar(20" does not, since its bracket is never
    // closed; nor does "int; drop", since ';' is no part of the shape. The pattern is compiled
    // once.
    static const QRegularExpression shape(
        R"(^[A-Za-z_][A-Za-z0-9_]*( +[A-Za-z_][A-Za-z0-9_]*)* *(\( *[0-9]+ *(, *[0-9]+ *)?\))?( +[A-Za-z_][A-Za-z0-9_]*)*$)");
    return shape.match(ToQt(type)).hasMatch();
}

std::string Quoted(const std::string& text) {
    // Used only to set names and types apart in messages.
    return "\"" + text + "\"";
}

}  // namespace

TCreateTableDlg::TCreateTableDlg(QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TCreateTableDlg>()), sqlMessage_(std::make_unique<TTableSqlMessageDlg>(this)) {
    ui_->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    ui_->pnlSql->hide();
    // The designed widths, widened where this system's font needs more room
    // for a header or a type name; the window grows with them.
    QHeaderView& header = *ui_->grdColumns->horizontalHeader();
    // The room a typical long type name needs in this font, plus 40 for the combo's button and
    // padding.
    const int typeWidth = QFontMetrics(font()).horizontalAdvance("NVARCHAR(255)") + 40;
    int columnsWidth = 0;
    for (auto [column, width] : {std::pair{clmFieldName, 120}, std::pair{clmDataType, std::max(120, typeWidth)},
                                 std::pair{clmDefaultValue, 80}, std::pair{clmNotNull, 60}, std::pair{clmPK, 64},
                                 std::pair{clmAutoInc, 88}}) {
        // A column is never narrower than its header text needs.
        const int fitted = std::max(width, header.sectionSizeHint(column));
        ui_->grdColumns->setColumnWidth(column, fitted);
        columnsWidth += fitted;
    }
    // The default-value column takes any extra width.
    header.setSectionResizeMode(clmDefaultValue, QHeaderView::Stretch);
    QHeaderView& indexHeader = *ui_->grdIndexes->horizontalHeader();
    for (auto [column, width] : {std::pair{clmIndexName, 143}, std::pair{clmColumns, 170}, std::pair{clmIndexType, 120}})
        ui_->grdIndexes->setColumnWidth(column, std::max(width, indexHeader.sectionSizeHint(column)));
    indexHeader.setStretchLastSection(true);
    // Row numbers, the grid's frame and scroll bar, the small buttons and
    // the margins around the page.
    const int needed = columnsWidth + 40 + 24 + 40 + 50;
    // The dialog grows to fit the widened columns but never shrinks below its designed width, and
    // the user cannot resize it.
    setFixedSize(std::max(width(), needed), height());
    for (QTableWidget* grid : {ui_->grdColumns, ui_->grdIndexes}) {
        grid->setSelectionBehavior(QAbstractItemView::SelectItems);
        grid->setSelectionMode(QAbstractItemView::SingleSelection);
        grid->verticalHeader()->setDefaultSectionSize(24);
    }

    // Parented to the button, so the menu is deleted with it.
    auto* menu = new QMenu(ui_->btnChangeView);
    QAction* viewSql = menu->addAction(tr("View SQL"));
    viewSql->setObjectName("pmiViewSQL");
    QAction* viewForm = menu->addAction(tr("View Form"));
    viewForm->setObjectName("pmiViewForm");
    ui_->btnChangeView->setMenu(menu);
    connect(viewSql, &QAction::triggered, this, &TCreateTableDlg::ViewSql);
    connect(viewForm, &QAction::triggered, this, &TCreateTableDlg::ViewForm);

    connect(ui_->OKBtn, &QPushButton::clicked, this, &TCreateTableDlg::OkClicked);
    connect(ui_->CancelBtn, &QPushButton::clicked, this, [this] {
        // Cancel clears the created flag, so the command reports that nothing was created.
        created_ = false;
        reject();
    });
    connect(ui_->btnInsertColumn, &QToolButton::clicked, this, [this] { InsertRow(*ui_->grdColumns); });
    connect(ui_->btnDeleteColumn, &QToolButton::clicked, this, [this] { DeleteRow(*ui_->grdColumns); });
    connect(ui_->btnInsertIndex, &QToolButton::clicked, this, [this] { InsertRow(*ui_->grdIndexes); });
    connect(ui_->btnDeleteIndex, &QToolButton::clicked, this, [this] { DeleteRow(*ui_->grdIndexes); });
    // Cell edits reach ColumnEdited; the fill methods block the grid's signals, so only the user's
    // edits trigger the coupling of ticks.
    connect(ui_->grdColumns, &QTableWidget::itemChanged, this,
            [this](QTableWidgetItem* item) { ColumnEdited(item->row(), item->column()); });

    // Centred on the primary screen's available area, when a primary screen exists.
    if (const QScreen* screen = QGuiApplication::primaryScreen(); screen != nullptr)
        move(screen->availableGeometry().center() - rect().center());
}

TCreateTableDlg::~TCreateTableDlg() = default;

void TCreateTableDlg::showEvent(QShowEvent* event) {
    // The command reuses one dialog across runs, so the flag is cleared on each show to avoid
    // reporting an earlier creation.
    created_ = false;
    QDialog::showEvent(event);
}

void TCreateTableDlg::SetReadOnly() {
    // Only the row buttons are hidden; OK then closes the dialog without validating or creating
    // anything.
    readOnly_ = true;
    for (QToolButton* button : {ui_->btnInsertColumn, ui_->btnDeleteColumn, ui_->btnInsertIndex, ui_->btnDeleteIndex})
        button->hide();
}

void TCreateTableDlg::SetCreator(TTableCreator* creator) {
    creator_ = creator;
    // A null creator is stored as given; the dialog is not otherwise changed.
    if (creator == nullptr) return;
    // What the design shows is what gets created: "Not Null" where ticked.
    creator->SetKeepNotNullChoices(true);
    QTableWidget& columns = *ui_->grdColumns;
    // Columns and the index page for features this creator lacks are hidden, not removed, so their
    // cells still exist.
    columns.setColumnHidden(clmAutoInc, !creator->SupportsAutoIncrement());
    columns.setColumnHidden(clmDefaultValue, !creator->SupportsDefaultValue());
    columns.setColumnHidden(clmNotNull, !creator->SupportsNotNull());
    const int indexPage = ui_->pcTable->indexOf(ui_->tsIndexes);
    ui_->pcTable->setTabVisible(indexPage, creator->SupportsIndexes());
    // Rows already shown offer the new creator's types.
    for (int row = 0; row < columns.rowCount(); ++row) {
        // Read first because PrepareColumnRow puts a new combo in the cell, and the table deletes
        // the old one.
        const std::string type = CellText(columns, row, clmDataType);
        PrepareColumnRow(row);
        qobject_cast<QComboBox*>(columns.cellWidget(row, clmDataType))->setCurrentText(ToQt(type));
    }
}

void TCreateTableDlg::PrepareSchemas(TDBDictionary& dictionary) {
    // Without schema support the label and combo are hidden, and CollectTableInfo then sends an
    // empty schema.
    const bool schemas = dictionary.SupportsSchemas();
    ui_->lblSchema->setVisible(schemas);
    ui_->cbbSchema->setVisible(schemas);
    ui_->cbbSchema->clear();
    if (!schemas) return;
    for (const std::string& schema : dictionary.GetSchemas()) ui_->cbbSchema->addItem(ToQt(schema));
    // A schema already chosen in the dictionary takes precedence over the connection's current
    // one.
    SetSchema(!dictionary.ChosenSchema.empty() ? dictionary.ChosenSchema : dictionary.GetCurrentSchema());
}

void TCreateTableDlg::SetSchema(const std::string& text) {
    // Text not found in the list gives index -1, which leaves the combo with no selection.
    ui_->cbbSchema->setCurrentIndex(ui_->cbbSchema->findText(ToQt(text)));
}

void TCreateTableDlg::SetTableName(const std::string& text) {
    // The name shown is the creator's normalized form of the text given, not the raw text.
    ui_->edtTableName->setText(ToQt(creator_->NormalizeTableName(text)));
}

std::string TCreateTableDlg::TableNameText() const {
    return FromQt(ui_->edtTableName->text());
}

void TCreateTableDlg::PrepareColumnRow(int row) {
    QTableWidget& grid = *ui_->grdColumns;
    // Blocked so that creating and ticking the items does not run ColumnEdited.
    const QSignalBlocker block(grid);
    for (int column : {clmFieldName, clmDefaultValue})
        if (grid.item(row, column) == nullptr) grid.setItem(row, column, new QTableWidgetItem);
    for (int column : {clmNotNull, clmPK, clmAutoInc}) {
        if (grid.item(row, column) != nullptr) continue;
        auto* item = new QTableWidgetItem;
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Unchecked);
        grid.setItem(row, column, item);
    }
    // A new editable combo is always made, so the user can type a type the creator does not list,
    // which Validate then checks.
    auto* types = new QComboBox;
    types->setEditable(true);
    // Named by one-based row, so the first row's combo is cbbDataType1.
    types->setObjectName(QStringLiteral("cbbDataType%1").arg(row + 1));
    if (creator_ != nullptr)
        for (const std::string& type : creator_->DataTypes()) types->addItem(ToQt(type));
    // No type is selected until a caller sets one, so a new row's type starts empty.
    types->setCurrentIndex(-1);
    grid.setCellWidget(row, clmDataType, types);
}

void TCreateTableDlg::PrepareIndexRow(int row) {
    QTableWidget& grid = *ui_->grdIndexes;
    for (int column : {clmIndexName, clmColumns})
        if (grid.item(row, column) == nullptr) grid.setItem(row, column, new QTableWidgetItem);
    auto* kinds = new QComboBox;
    // A new index row starts as the first kind, UNIQUE.
    for (const char* kind : kIndexKinds) kinds->addItem(kind);
    kinds->setCurrentIndex(0);
    grid.setCellWidget(row, clmIndexType, kinds);
}

void TCreateTableDlg::SetColumnRow(int row, const std::string& name, const std::string& type,
                                   const std::string& defaultValue, bool notNull, bool key, bool autoInc) {
    QTableWidget& grid = *ui_->grdColumns;
    PrepareColumnRow(row);
    // With signals blocked, the flags given here land exactly as passed and are not adjusted by
    // ColumnEdited.
    const QSignalBlocker block(grid);
    grid.item(row, clmFieldName)->setText(ToQt(name));
    qobject_cast<QComboBox*>(grid.cellWidget(row, clmDataType))->setCurrentText(ToQt(type));
    grid.item(row, clmDefaultValue)->setText(ToQt(defaultValue));
    grid.item(row, clmNotNull)->setCheckState(notNull ? Qt::Checked : Qt::Unchecked);
    grid.item(row, clmPK)->setCheckState(key ? Qt::Checked : Qt::Unchecked);
    grid.item(row, clmAutoInc)->setCheckState(autoInc ? Qt::Checked : Qt::Unchecked);
}

void TCreateTableDlg::SetIndexRow(int row, const std::string& name, const std::string& columns, int kind) {
    QTableWidget& grid = *ui_->grdIndexes;
    PrepareIndexRow(row);
    grid.item(row, clmIndexName)->setText(ToQt(name));
    grid.item(row, clmColumns)->setText(ToQt(columns));
    // Kind -1 leaves the combo blank; CollectTableInfo then stores UNIQUE, because only position 1
    // means NON_UNIQUE.
    qobject_cast<QComboBox*>(grid.cellWidget(row, clmIndexType))->setCurrentIndex(kind);
}

std::string TCreateTableDlg::CellText(const QTableWidget& grid, int row, int column) const {
    // A combo in the cell wins over any item, so the data type is read from what the user selected
    // or typed.
    if (const auto* box = qobject_cast<const QComboBox*>(grid.cellWidget(row, column)); box != nullptr)
        return FromQt(box->currentText());
    const QTableWidgetItem* item = grid.item(row, column);
    // A cell without an item reads as empty text.
    return item == nullptr ? std::string() : FromQt(item->text());
}

bool TCreateTableDlg::Checked(int row, int column) const {
    const QTableWidgetItem* item = ui_->grdColumns->item(row, column);
    // A cell without an item counts as unticked.
    return item != nullptr && item->checkState() == Qt::Checked;
}

void TCreateTableDlg::ColumnEdited(int row, int column) {
    // Blocked so the ticks changed below do not call this method again.
    const QSignalBlocker block(ui_->grdColumns);
    // A key column is always created NOT NULL, so the tick shows it.
    if ((column == clmPK || column == clmAutoInc) && Checked(row, column)) {
        if (QTableWidgetItem* item = ui_->grdColumns->item(row, clmNotNull); item != nullptr)
            item->setCheckState(Qt::Checked);
        return;
    }
    // Only un-ticking Not Null goes further: it clears PK and auto-increment on the same row, so
    // no key column is left nullable.
    if (column != clmNotNull || Checked(row, clmNotNull)) return;
    for (int other : {clmPK, clmAutoInc})
        if (QTableWidgetItem* item = ui_->grdColumns->item(row, other); item != nullptr)
            item->setCheckState(Qt::Unchecked);
}

// Proposed names are cleaned and then made unique without regard to case.
namespace {
// The vector collects names across one fill, so "ID" followed by "id" sends the second through
// NextUniqueName until the result is free.
std::string UniqueName(const TTableCreator& creator, const std::string& proposed, std::vector<std::string>& used) {
    std::string name = creator.NormalizeFieldName(proposed);
    const auto taken = [&used](const std::string& candidate) {
        return std::any_of(used.begin(), used.end(), [&candidate](const std::string& u) { return SameText(u, candidate); });
    };
    while (taken(name)) name = TSqlCreator::NextUniqueName(name, creator.MaxFieldNameLength(), 4);
    used.push_back(name);
    return name;
}
}  // namespace

void TCreateTableDlg::FillColumns() {
    // Both grids are emptied first, so a null or empty list leaves an empty design with no
    // indexes.
    ui_->grdColumns->setRowCount(0);
    ui_->grdIndexes->setRowCount(0);
    if (columnList_ == nullptr || columnList_->Empty()) return;
    ui_->grdColumns->setRowCount(static_cast<int>(columnList_->Count()));
    std::vector<std::string> used;
    int row = 0;
    for (const auto& entry : columnList_->Entries()) {
        const std::string name = UniqueName(*creator_, entry.name, used);
        // An entry without a type gets the creator's default type; Not Null, PK and auto-increment
        // start unticked.
        SetColumnRow(row++, name, entry.value.empty() ? creator_->DefaultFieldType() : entry.value, "", false, false,
                     false);
    }
    ui_->pcTable->setCurrentWidget(ui_->tsColumns);
}

void TCreateTableDlg::ShowTableInfo(const TTableInfo& info) {
    // The structure of an existing table is shown with its real names: a
    // cleaned name would be another table's, and "View SQL" would show a
    // statement that does not make this table. A design proposed from a
    // source gets names cleaned for the target.
    const bool asTheyAre = readOnly_;
    SetSchema(info.Schema);
    if (asTheyAre)
        ui_->edtTableName->setText(ToQt(info.TableName));
    else
        SetTableName(info.TableName);
    ui_->grdColumns->setRowCount(0);
    ui_->grdIndexes->setRowCount(0);
    if (info.FieldNames.empty()) return;
    ui_->grdColumns->setRowCount(static_cast<int>(info.FieldNames.size()));
    std::vector<std::string> used;
    int row = 0;
    for (const std::string& field : info.FieldNames) {
        const std::string type = info.FieldTypes.Value(field);
        SetColumnRow(row++, asTheyAre ? field : UniqueName(*creator_, field, used),
                     type.empty() ? creator_->DefaultFieldType() : type,
                     info.Defaults.Value(field),
                     FlagOf(info.NullFlags, field) || FlagOf(info.KeyFields, field) || FlagOf(info.AutoIncFields, field),
                     FlagOf(info.KeyFields, field), FlagOf(info.AutoIncFields, field));
    }
    ui_->grdIndexes->setRowCount(static_cast<int>(info.IndexFields.Count()));
    row = 0;
    for (const auto& entry : info.IndexFields.Entries()) {
        const std::string kind = info.IndexKinds.Value(entry.name);
        // A kind other than the two known ones gives -1, which leaves the kind combo blank.
        const int position = kind == kIndexKinds[0] ? 0 : kind == kIndexKinds[1] ? 1 : -1;
        // In a proposed design, the index's column list goes through the creator's name transform
        // to match the cleaned column names.
        SetIndexRow(row++, entry.name, asTheyAre ? entry.value : creator_->TransformName(entry.value), position);
    }
    ui_->pcTable->setCurrentWidget(ui_->tsColumns);
}

std::unique_ptr<TTableInfo> TCreateTableDlg::CollectTableInfo() const {
    auto info = std::make_unique<TTableInfo>();
    // A hidden schema combo means the database has no schemas, so the schema is sent empty.
    info->Schema = ui_->cbbSchema->isHidden() ? std::string() : FromQt(ui_->cbbSchema->currentText());
    info->TableName = Trim(TableNameText());
    const QTableWidget& columns = *ui_->grdColumns;
    for (int row = 0; row < columns.rowCount(); ++row) {
        // Names are trimmed, and each list below is keyed by that name, which is why Validate
        // refuses duplicates before collection.
        const std::string name = Trim(CellText(columns, row, clmFieldName));
        info->FieldNames.push_back(name);
        info->FieldTypes.Add(name, Trim(CellText(columns, row, clmDataType)));
        info->Defaults.Add(name, Trim(CellText(columns, row, clmDefaultValue)));
        info->NullFlags.Add(name, Flag(Checked(row, clmNotNull)));
        info->KeyFields.Add(name, Flag(Checked(row, clmPK)));
        info->AutoIncFields.Add(name, Flag(Checked(row, clmAutoInc)));
    }
    const QTableWidget& indexes = *ui_->grdIndexes;
    for (int row = 0; row < indexes.rowCount(); ++row) {
        const std::string name = Trim(CellText(indexes, row, clmIndexName));
        info->IndexFields.Add(name, Trim(CellText(indexes, row, clmColumns)));
        const auto* kind = qobject_cast<const QComboBox*>(indexes.cellWidget(row, clmIndexType));
        // Any position other than 1, including a blank combo, is stored as UNIQUE.
        info->IndexKinds.Add(name, kind != nullptr && kind->currentIndex() == 1 ? kIndexKinds[1] : kIndexKinds[0]);
    }
    return info;
}

void TCreateTableDlg::MarkCell(QTableWidget& grid, int row, int column) {
    // The tab holding the grid is brought to the front before the cell is selected, so the user
    // sees the field in error.
    ui_->pcTable->setCurrentWidget(&grid == ui_->grdColumns ? ui_->tsColumns : ui_->tsIndexes);
    grid.setCurrentCell(row, column);
    if (QTableWidgetItem* item = grid.item(row, column); item != nullptr) grid.scrollToItem(item);
}

bool TCreateTableDlg::Refuse(const std::string& message) {
    // Returns false so that each check can end with a single return statement.
    QMessageBox::information(this, windowTitle(), ToQt(message));
    return false;
}

bool TCreateTableDlg::Validate() {
    // Checks stop at the first failure, in this order: table name, columns, then indexes; row
    // numbers in messages start at 1.
    const std::string tableName = Trim(TableNameText());
    if (tableName.empty()) {
        ui_->edtTableName->setFocus();
        return Refuse("Please input Table Name");
    }
    if (const std::string message = creator_->CheckTableName(tableName); !message.empty()) {
        ui_->edtTableName->setFocus();
        return Refuse(message);
    }
    QTableWidget& columns = *ui_->grdColumns;
    if (columns.rowCount() == 0) {
        ui_->pcTable->setCurrentWidget(ui_->tsColumns);
        columns.setFocus();
        return Refuse("No Field, Please add");
    }
    for (int row = 0; row < columns.rowCount(); ++row) {
        const std::string r = std::to_string(row + 1);
        const std::string name = Trim(CellText(columns, row, clmFieldName));
        if (name.empty()) {
            MarkCell(columns, row, clmFieldName);
            return Refuse("Please input Field Name, Row: " + r);
        }
        if (const std::string message = creator_->CheckFieldName(name); !message.empty()) {
            MarkCell(columns, row, clmFieldName);
            return Refuse(message + " Row: " + r);
        }
        const std::string type = Trim(CellText(columns, row, clmDataType));
        if (type.empty()) {
            MarkCell(columns, row, clmDataType);
            return Refuse("Please select Data Type, Row: " + r);
        }
        if (!IsTypeName(type)) {
            MarkCell(columns, row, clmDataType);
            return Refuse("Data Type " + Quoted(type) + " is not a type name, Row: " + r);
        }
        const auto& noKey = creator_->NoKeyTypes();
        // Types the creator cannot key are compared without regard to case.
        if (Checked(row, clmPK) &&
            std::any_of(noKey.begin(), noKey.end(), [&type](const std::string& t) { return SameText(t, type); })) {
            ui_->pcTable->setCurrentWidget(ui_->tsColumns);
            Refuse("can not set primary key to data type " + type);
            // The PK cell is selected after the message is closed.
            columns.setCurrentCell(row, clmPK);
            return false;
        }
        // Each row is compared, after trimming, with every earlier row. Names A, B and A give "at
        // row 1 and row 3". Unlike UniqueName, this comparison is case-sensitive.
        for (int earlier = 0; earlier < row; ++earlier) {
            if (Trim(CellText(columns, earlier, clmFieldName)) != name) continue;
            MarkCell(columns, row, clmFieldName);
            return Refuse("Duplicate column name " + Quoted(name) + " at row " + std::to_string(earlier + 1) +
                          " and row " + r);
        }
    }
    QTableWidget& indexes = *ui_->grdIndexes;
    for (int row = 0; row < indexes.rowCount(); ++row) {
        const std::string r = std::to_string(row + 1);
        const std::string name = Trim(CellText(indexes, row, clmIndexName));
        if (name.empty()) {
            MarkCell(indexes, row, clmIndexName);
            return Refuse("Please input Index Name, Row: " + r);
        }
        if (const std::string message = creator_->CheckIndexName(name); !message.empty()) {
            MarkCell(indexes, row, clmIndexName);
            return Refuse(message + " Row: " + r);
        }
        // An index must name at least some text as its columns; the column names themselves are
        // not checked here.
        if (Trim(CellText(indexes, row, clmColumns)).empty()) {
            MarkCell(indexes, row, clmColumns);
            return Refuse("Please input Columns, Row: " + r);
        }
        for (int earlier = 0; earlier < row; ++earlier) {
            if (Trim(CellText(indexes, earlier, clmIndexName)) != name) continue;
            MarkCell(indexes, row, clmIndexName);
            return Refuse("Duplicate index name " + Quoted(name) + " at row " + std::to_string(earlier + 1) +
                          " and row " + r);
        }
    }
    return true;
}

bool TCreateTableDlg::Create() {
    const std::unique_ptr<TTableInfo> info = CollectTableInfo();
    // The creator only borrows this info, so the pointer is cleared on success and on an exception
    // before the info is freed at the end of this scope.
    creator_->SetTableInfo(info.get());
    bool result = false;
    try {
        result = creator_->CreateTable();
    } catch (...) {
        creator_->SetTableInfo(nullptr);
        throw;
    }
    creator_->SetTableInfo(nullptr);
    // The result and the statement text are shown whether or not the table was created.
    sqlMessage_->SetMessage(result ? "Table created." : "Table create failed.", false);
    sqlMessage_->SetSql(creator_->StatementText());
    sqlMessage_->exec();
    return result;
}

void TCreateTableDlg::ShowSql() {
    const std::unique_ptr<TTableInfo> info = CollectTableInfo();
    creator_->SetTableInfo(info.get());
    creator_->BuildStatements();
    creator_->SetTableInfo(nullptr);
    // Windows line ends from the statement text become single newlines in the editor.
    ui_->synSql->setPlainText(ToQt(creator_->StatementText()).replace("\r\n", "\n"));
}

void TCreateTableDlg::OkClicked() {
    if (readOnly_) {
        accept();
        return;
    }
    created_ = false;
    // A failed check, or a failed creation, leaves the dialog open with the design intact.
    if (!Validate()) return;
    created_ = Create();
    if (created_) accept();
}

void TCreateTableDlg::ViewSql() {
    // The button text names the current view; the SQL is rebuilt from the grids each time this
    // view is chosen.
    ui_->btnChangeView->setText(tr("View SQL"));
    ui_->pnlDesign->hide();
    ui_->pnlSql->show();
    ShowSql();
}

void TCreateTableDlg::ViewForm() {
    ui_->btnChangeView->setText(tr("View Form"));
    ui_->pnlDesign->show();
    ui_->pnlSql->hide();
}

void TCreateTableDlg::InsertRow(QTableWidget& grid) {
    int row = grid.currentRow();
    if (row >= grid.rowCount()) row = grid.rowCount() - 1;
    // The new row goes after the current row, or at the top when the grid is empty or has no
    // current row: with 3 rows and row 1 current, it is inserted at 2.
    const int at = grid.rowCount() == 0 || row < 0 ? 0 : row + 1;
    grid.insertRow(at);
    if (&grid == ui_->grdColumns)
        PrepareColumnRow(at);
    else
        PrepareIndexRow(at);
    // The new row becomes current, so Delete and further Inserts act on it.
    grid.setCurrentCell(at, 0);
}

void TCreateTableDlg::DeleteRow(QTableWidget& grid) {
    if (grid.rowCount() == 0) return;
    int row = grid.currentRow();
    if (row >= grid.rowCount()) row = grid.rowCount() - 1;
    // With rows present but none current, the user is asked to select one, and nothing is removed.
    if (row < 0) {
        Refuse(&grid == ui_->grdColumns ? "Please select the COLUMN you want to delete."
                                        : "Please select the INDEX you want to delete.");
        return;
    }
    grid.removeRow(row);
}

}  // namespace tessaport
