#pragma once

#include <QObject>

#include <functional>
#include <string>

class QComboBox;
class QLabel;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

namespace tessaport {

class TDBDictionary;
class TDBObjectFactory;

// Fills one object tree of the main window from a database's dictionary:
// the database, its "Tables" and "Views", and the schema list where the
// database has schemas. The controls are the main window's.
class TDBObjectView : public QObject {
    Q_OBJECT
public:
    using TViewData = std::function<void()>;

    TDBObjectView(QTreeWidget& tree, QLabel& schemaLabel, QComboBox& schemaList, QMenu& popup, TViewData viewData);

    void Fill(TDBObjectFactory& factory);
    void Clear();

    // The selected node's text when it is a table (a table or a view for
    // SelectedObject), else empty.
    std::string SelectedTable() const;
    std::string SelectedObject() const;
    std::string CurrentSchema() const;
    TDBObjectFactory* Factory() const { return factory_; }

private:
    void FillSchemas();
    void SetupTree();
    void LoadNodes();
    void SchemaChanged();
    void SelectionChanged();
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
};

}  // namespace tessaport
