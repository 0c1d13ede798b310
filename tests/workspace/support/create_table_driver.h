/*
 * Drives a TCreateTableDlg through its own controls, found by object name with Child, which throws
 * when one is missing. A test passes each column as a TColumnRow to AddColumn and each index to
 * AddIndex. Both click the dialog's insert button and then fill the grid's current row, so they
 * rely on that button selecting the row it adds. Cell and Ticked read the grids back for
 * assertions.
 */
#pragma once

// Fills the create-table dialog the way a user does: the name box, rows
// added with the small buttons, cells typed or ticked.

#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>
#include <QToolButton>

#include <string>

#include "workspace/create_table/create_table_dlg.h"
#include "workspace/support/object_tree_fixture.h"

namespace tessaport::test {

// One column as AddColumn enters it; the flags default to unticked and the default value to empty,
// so a call may give only a name and a type.
struct TColumnRow {
    TColumnRow(std::string name_, std::string type_, bool notNull_ = false, bool key_ = false, bool autoInc_ = false,
               std::string defaultValue_ = "")
        : name(std::move(name_)),
          type(std::move(type_)),
          notNull(notNull_),
          key(key_),
          autoInc(autoInc_),
          defaultValue(std::move(defaultValue_)) {}

    std::string name;
    std::string type;
    bool notNull = false;
    bool key = false;
    bool autoInc = false;
    std::string defaultValue;
};

class TCreateTableDriver {
public:
    explicit TCreateTableDriver(TCreateTableDlg& dialog) : dialog_(dialog) {}

    QTableWidget& Columns() { return Child<QTableWidget>(dialog_, "grdColumns"); }
    QTableWidget& Indexes() { return Child<QTableWidget>(dialog_, "grdIndexes"); }

    void SetTableName(const std::string& name) {
        Child<QLineEdit>(dialog_, "edtTableName").setText(QString::fromStdString(name));
    }

    void AddColumn(const TColumnRow& row) {
        Child<QToolButton>(dialog_, "btnInsertColumn").click();
        QTableWidget& grid = Columns();
        // The insert button leaves the new row current, and every cell below is filled in that
        // row.
        const int at = grid.currentRow();
        grid.item(at, TCreateTableDlg::clmFieldName)->setText(QString::fromStdString(row.name));
        // The data type cell holds a combo box widget rather than a text item, so the type is
        // chosen through the box.
        qobject_cast<QComboBox*>(grid.cellWidget(at, TCreateTableDlg::clmDataType))
            ->setCurrentText(QString::fromStdString(row.type));
        grid.item(at, TCreateTableDlg::clmDefaultValue)->setText(QString::fromStdString(row.defaultValue));
        // "Not Null" first: clearing it clears the other two.
        grid.item(at, TCreateTableDlg::clmNotNull)->setCheckState(row.notNull ? Qt::Checked : Qt::Unchecked);
        grid.item(at, TCreateTableDlg::clmPK)->setCheckState(row.key ? Qt::Checked : Qt::Unchecked);
        grid.item(at, TCreateTableDlg::clmAutoInc)->setCheckState(row.autoInc ? Qt::Checked : Qt::Unchecked);
    }

    void AddIndex(const std::string& name, const std::string& columns, bool unique) {
        Child<QToolButton>(dialog_, "btnInsertIndex").click();
        QTableWidget& grid = Indexes();
        const int at = grid.currentRow();
        grid.item(at, TCreateTableDlg::clmIndexName)->setText(QString::fromStdString(name));
        grid.item(at, TCreateTableDlg::clmColumns)->setText(QString::fromStdString(columns));
        // Index 0 of the type box stands for unique, index 1 for the other kind.
        qobject_cast<QComboBox*>(grid.cellWidget(at, TCreateTableDlg::clmIndexType))->setCurrentIndex(unique ? 0 : 1);
    }

    std::string Cell(QTableWidget& grid, int row, int column) {
        // A cell with a combo box widget reports the box's shown text; any other cell reports its
        // item's text.
        if (auto* box = qobject_cast<QComboBox*>(grid.cellWidget(row, column)); box != nullptr)
            return box->currentText().toStdString();
        return grid.item(row, column)->text().toStdString();
    }
    // Reads the columns grid only, for its Not Null, key and auto-increment tick boxes.
    bool Ticked(int row, int column) { return Columns().item(row, column)->checkState() == Qt::Checked; }

private:
    TCreateTableDlg& dialog_;
};

}  // namespace tessaport::test
