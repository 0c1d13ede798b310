#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <string>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

namespace tessaport {

class TConnectionLease;
class TCreateTableDlg;
class TDBDictionary;
class TDBObjectFactory;
class TUniSqlExecutor;

// Fills one object tree of the main window from a database's dictionary:
// the database, its "Tables" and "Views", and the schema list where the
// database has schemas. The controls are the main window's.
class TDBObjectView : public QObject {
    Q_OBJECT
public:
    using TViewData = std::function<void()>;

    TDBObjectView(QTreeWidget& tree, QLabel& schemaLabel, QComboBox& schemaList, QMenu& popup, TViewData viewData);
    ~TDBObjectView() override;

    void Fill(TDBObjectFactory& factory);
    void Clear();

    // The selected node's text when it is a table (a table or a view for
    // SelectedObject), else empty.
    std::string SelectedTable() const;
    std::string SelectedObject() const;
    std::string CurrentSchema() const;
    TDBObjectFactory* Factory() const { return factory_; }

    // The popup menu's commands.
    void RefreshCommand();
    void CreateTableCommand();
    void DropTableCommand();
    void ViewTableStructCommand();
    void ViewTableDataCommand();
    TCreateTableDlg& StructDialog() { return *structDialog_; }

private:
    void FillSchemas();
    void SetupTree();
    void LoadNodes();
    void SchemaChanged();
    void SelectionChanged();
    void CreateMenuItems();
    void EnableMenuItems(bool enabled);
    void UpdateTableItems();
    void Inform(const std::string& text);
    // The selected table, or empty after saying that one is needed.
    std::string TableOrSay();
    // The connection for the tree's statements, or an empty lease after
    // saying who holds it.
    TConnectionLease LeaseOrSay();
    static int LevelOf(const QTreeWidgetItem& item);

    QTreeWidget& tree_;
    QLabel& schemaLabel_;
    QComboBox& schemaList_;
    QMenu& popup_;
    TViewData viewData_;
    TDBObjectFactory* factory_ = nullptr;
    TDBDictionary* dictionary_ = nullptr;
    QTreeWidgetItem* tables_ = nullptr;
    QTreeWidgetItem* views_ = nullptr;
    bool hooked_ = false;
    std::unique_ptr<TUniSqlExecutor> executor_;
    std::unique_ptr<TCreateTableDlg> structDialog_;
    QAction* refresh_ = nullptr;
    QAction* createTable_ = nullptr;
    QAction* dropTable_ = nullptr;
    QAction* viewStruct_ = nullptr;
    QAction* viewDataItem_ = nullptr;
};

}  // namespace tessaport
