#include "workspace/db_object_view.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QStyle>
#include <QTreeWidget>

#include "db/db_dictionary.h"
#include "db/db_object_factory.h"
#include "workspace/qt_text.h"
#include "workspace/wait_cursor.h"

namespace tessaport {

TDBObjectView::TDBObjectView(QTreeWidget& tree, QLabel& schemaLabel, QComboBox& schemaList, QMenu& popup,
                             TViewData viewData)
    : tree_(tree), schemaLabel_(schemaLabel), schemaList_(schemaList), popup_(popup), viewData_(std::move(viewData)) {}

int TDBObjectView::LevelOf(const QTreeWidgetItem& item) {
    int level = 0;
    for (const QTreeWidgetItem* parent = item.parent(); parent != nullptr; parent = parent->parent()) ++level;
    return level;
}

void TDBObjectView::Fill(TDBObjectFactory& factory) {
    factory_ = &factory;
    dictionary_ = &factory.GetDictionary();
    if (!hooked_) {
        connect(&schemaList_, &QComboBox::currentTextChanged, this, &TDBObjectView::SchemaChanged);
        connect(&tree_, &QTreeWidget::itemSelectionChanged, this, &TDBObjectView::SelectionChanged);
        connect(&tree_, &QTreeWidget::itemDoubleClicked, this, [this] {
            if (viewData_) viewData_();
        });
        hooked_ = true;
    }
    FillSchemas();
    SetupTree();
    LoadNodes();
}

void TDBObjectView::Clear() {
    const QSignalBlocker block(schemaList_);
    schemaList_.clear();
    schemaList_.setEnabled(false);
    tree_.clear();
    tables_ = nullptr;
    views_ = nullptr;
    factory_ = nullptr;
    dictionary_ = nullptr;
}

void TDBObjectView::FillSchemas() {
    const QSignalBlocker block(schemaList_);
    schemaList_.clear();
    const bool schemas = dictionary_->SupportsSchemas();
    schemaLabel_.setVisible(schemas);
    schemaList_.setVisible(schemas);
    if (!schemas) return;
    for (const std::string& schema : dictionary_->GetSchemas()) schemaList_.addItem(ToQt(schema));
    schemaList_.setCurrentText(ToQt(dictionary_->GetCurrentSchema()));
    schemaList_.setEnabled(true);
    dictionary_->ChosenSchema = FromQt(schemaList_.currentText());
}

void TDBObjectView::SetupTree() {
    tree_.clear();
    const QStyle& style = *QApplication::style();
    auto* root = new QTreeWidgetItem(&tree_, QStringList(ToQt(dictionary_->GetDatabaseName())));
    root->setIcon(0, style.standardIcon(QStyle::SP_DriveHDIcon));
    tables_ = new QTreeWidgetItem(root, QStringList(tr("Tables")));
    tables_->setIcon(0, style.standardIcon(QStyle::SP_DirIcon));
    tables_->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    views_ = new QTreeWidgetItem(root, QStringList(tr("Views")));
    views_->setIcon(0, style.standardIcon(QStyle::SP_DirLinkIcon));
    views_->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
}

void TDBObjectView::LoadNodes() {
    if (dictionary_ == nullptr || tables_ == nullptr) return;
    const TWaitCursor wait;
    const std::string schema = CurrentSchema();
    const QStyle& style = *QApplication::style();
    qDeleteAll(tables_->takeChildren());
    for (const std::string& table : dictionary_->GetTables(schema)) {
        auto* node = new QTreeWidgetItem(tables_, QStringList(ToQt(table)));
        node->setIcon(0, style.standardIcon(QStyle::SP_FileIcon));
    }
    tables_->parent()->setExpanded(true);
    qDeleteAll(views_->takeChildren());
    for (const std::string& view : dictionary_->GetViews(schema)) {
        auto* node = new QTreeWidgetItem(views_, QStringList(ToQt(view)));
        node->setIcon(0, style.standardIcon(QStyle::SP_FileLinkIcon));
    }
    tree_.scrollToTop();
}

void TDBObjectView::SchemaChanged() {
    if (dictionary_ == nullptr || tables_ == nullptr) return;
    tables_->parent()->setText(0, schemaList_.currentText());
    dictionary_->ChosenSchema = FromQt(schemaList_.currentText());
    LoadNodes();
}

void TDBObjectView::SelectionChanged() {
    if (dictionary_ != nullptr) dictionary_->ChosenTable = SelectedTable();
}

std::string TDBObjectView::SelectedTable() const {
    const QTreeWidgetItem* item = tree_.currentItem();
    if (item == nullptr || LevelOf(*item) != 2 || item->parent() != tables_) return {};
    return FromQt(item->text(0));
}

std::string TDBObjectView::SelectedObject() const {
    const QTreeWidgetItem* item = tree_.currentItem();
    if (item == nullptr || LevelOf(*item) != 2) return {};
    return FromQt(item->text(0));
}

std::string TDBObjectView::CurrentSchema() const {
    return FromQt(schemaList_.currentText());
}

}  // namespace tessaport
