#pragma once

#include <QDialog>

#include <memory>
#include <string>

#include "platform/name_value_list.h"

class QTableWidget;

namespace Ui {
class TCreateTableDlg;
}

namespace tessaport {

class TDBDictionary;
class TTableCreator;
class TTableSqlMessageDlg;
struct TTableInfo;

// Designs a new table (name, schema, columns, indexes), shows the statements
// the design gives and creates it through a table creator; read-only, it
// shows an existing table's structure without creating anything.
class TCreateTableDlg : public QDialog {
    Q_OBJECT
public:
    // Grid column positions.
    enum TColumnField { clmFieldName, clmDataType, clmDefaultValue, clmNotNull, clmPK, clmAutoInc };
    enum TIndexField { clmIndexName, clmColumns, clmIndexType };

    explicit TCreateTableDlg(QWidget* parent = nullptr);
    ~TCreateTableDlg() override;

    void SetReadOnly();
    bool ReadOnly() const { return readOnly_; }
    // Not owned; gives the data type choices and the optional columns.
    void SetCreator(TTableCreator* creator);
    void PrepareSchemas(TDBDictionary& dictionary);
    void SetSchema(const std::string& text);
    void SetTableName(const std::string& text);
    std::string TableNameText() const;
    // name=type entries proposing the columns of a new design.
    void SetColumnList(const TNameValueList* list) { columnList_ = list; }
    void FillColumns();
    void ShowTableInfo(const TTableInfo& info);

    // The first design fault is shown in a message box; false then.
    bool Validate();
    // Creates the table from the design and reports the outcome with the
    // statements; a statement the database refuses raises its message.
    bool Create();
    void ShowSql();
    // The design as a table description, rows in grid order.
    std::unique_ptr<TTableInfo> CollectTableInfo() const;

    bool Created() const { return created_; }
    TTableSqlMessageDlg& SqlMessageForm() { return *sqlMessage_; }

    // Row editing, as the small buttons beside each grid do it.
    void InsertRow(QTableWidget& grid);
    void DeleteRow(QTableWidget& grid);
    // A new column row with its cells (data type list, check boxes).
    void SetColumnRow(int row, const std::string& name, const std::string& type, const std::string& defaultValue,
                      bool notNull, bool key, bool autoInc);
    void SetIndexRow(int row, const std::string& name, const std::string& columns, int kind);

protected:
    // Every showing starts without a creation, however the last one closed.
    void showEvent(QShowEvent* event) override;

private:
    void PrepareColumnRow(int row);
    void PrepareIndexRow(int row);
    std::string CellText(const QTableWidget& grid, int row, int column) const;
    bool Checked(int row, int column) const;
    void ColumnEdited(int row, int column);
    void MarkCell(QTableWidget& grid, int row, int column);
    bool Refuse(const std::string& message);
    void OkClicked();
    void ViewSql();
    void ViewForm();

    std::unique_ptr<Ui::TCreateTableDlg> ui_;
    std::unique_ptr<TTableSqlMessageDlg> sqlMessage_;
    TTableCreator* creator_ = nullptr;
    const TNameValueList* columnList_ = nullptr;
    bool readOnly_ = false;
    bool created_ = false;
};

}  // namespace tessaport
