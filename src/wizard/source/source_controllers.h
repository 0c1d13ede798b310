#pragma once

#include <memory>
#include <string>
#include <vector>

#include "wizard/framework/area_controllers.h"
#include "wizard/framework/wizard_context.h"
#include "wizard/source/source_views.h"

namespace tessaport {

class TDBDictionary;
class TNItemSourceSetOptions;
class TQuerySourceOptions;
class TSchemaChoiceOptions;
class TSourceItemsOptions;
class TSourceOptions;
class TSourceQueryOptions;
class TSourceSchemaOptions;
class TSourceTableOptions;
class TTableSourceOptions;
class T1ItemSourceSetOptions;

// The source dictionary and the schema a new page starts on: the one last
// chosen in the main window's source tree, else the database's current one.
TDBDictionary& SourceDictionary(const TWizardContext& context);
std::string InitialSourceSchema(const TWizardContext& context);

class TSourceSchemaController : public TDataConvertController {
public:
    explicit TSourceSchemaController(const TWizardContext& context) : context_(context) {}

    void CreateView() override;
    void LoadSessionOptions() override;
    void SaveSessionOptions() override;
    void SetOptions(TDataConvertModel* options) override;

    TSourceSchemaOptions& SchemaOptions() const;
    TSourceSchemaView& SchemaView() const;

private:
    TWizardContext context_;
    TSourceSchemaOptions* schemaOptions_ = nullptr;
};

class TSourceTableController : public TDataConvertController {
public:
    explicit TSourceTableController(const TWizardContext& context) : context_(context) {}

    void CreateView() override;
    void LoadSessionOptions() override;
    void SaveSessionOptions() override;
    void SetOptions(TDataConvertModel* options) override;
    // The schema or the show-views flag changed: list that schema's tables.
    void SchemaChanged(const TSourceSchemaOptions& schema);

    TSourceTableView& TableView() const;

private:
    TWizardContext context_;
    TSourceTableOptions* tableOptions_ = nullptr;
};

// A source item's controller: its change refreshes the source's sample
// before it is reported; a sample the source refuses is shown on the page.
class TSourceItemController : public TDataConvertController {
public:
    explicit TSourceItemController(const TWizardContext& context) : context_(context) {}

    std::string SetType = "SetType1To1";
    TSourceOptions& SourceOptions() const;

protected:
    // True when the sample could be read.
    bool RefreshSample(QWidget* focus);
    void ReportSourceChange(QObject* sender, QWidget* focus);
    const TWizardContext& Context() const { return context_; }

private:
    TWizardContext context_;
};

class TTableSourceController : public TSourceItemController {
public:
    explicit TTableSourceController(const TWizardContext& context);
    ~TTableSourceController() override;

    void SetOptions(TDataConvertModel* options) override;
    void InitUIForSubControllers() override;

    TSourceSchemaController& SchemaController() { return *schema_; }
    TSourceTableController& TableController() { return *table_; }

private:
    TTableSourceOptions& TableSource() const;

    std::unique_ptr<TSourceSchemaController> schema_;
    std::unique_ptr<TSourceTableController> table_;
};

class TSourceQueryController : public TDataConvertController {
public:
    void CreateView() override;
    void LoadSessionOptions() override;
    void SaveSessionOptions() override;
    void SetOptions(TDataConvertModel* options) override;

    TSourceQueryView& QueryView() const;
    TSourceQueryOptions& QueryOptions() const;

private:
    TSourceQueryOptions* queryOptions_ = nullptr;
};

class TQuerySourceController : public TSourceItemController {
public:
    explicit TQuerySourceController(const TWizardContext& context);
    ~TQuerySourceController() override;

    void SetOptions(TDataConvertModel* options) override;
    void InitUIForSubControllers() override;
    // The query must be given and the source must accept it: a text not
    // shown yet is read now, so its failure is met on this page.
    bool Validate() override;

private:
    std::unique_ptr<TSourceQueryController> query_;
};

// Wraps the source type's controller and shows the source's sample rows.
class TShowDataSourceController : public TDataConvertController {
public:
    explicit TShowDataSourceController(const TWizardContext& context);
    ~TShowDataSourceController() override;

    void LoadSessionOptions() override;
    void SetOptions(TDataConvertModel* options) override;
    void InitUIForSubControllers() override;

    TDataConvertController& Origin() { return *origin_; }
    void FillGrid();

private:
    std::unique_ptr<TDataConvertController> origin_;
    QTableWidget* grid_ = nullptr;
};

class T1ItemSourceSetController : public TSourceAreaController {
public:
    explicit T1ItemSourceSetController(const TWizardContext& context);
    ~T1ItemSourceSetController() override;

    void SetOptions(TDataConvertModel* options) override;
    void InitUIForSubControllers() override;

    TDataConvertController& ShowData() { return *showData_; }

private:
    std::unique_ptr<TDataConvertController> showData_;
};

class TSourceItemsController : public TDataConvertController {
public:
    void CreateView() override;
    void LoadSessionOptions() override;
    void SaveSessionOptions() override;
    void SetOptions(TDataConvertModel* options) override;
    void FillItems(const std::vector<std::string>& names);

    TSourceItemsView& ItemsView() const;

private:
    TSourceItemsOptions* itemsOptions_ = nullptr;
};

class TSchemaChoiceController : public TDataConvertController {
public:
    explicit TSchemaChoiceController(const TWizardContext& context);
    ~TSchemaChoiceController() override;

    void LoadSessionOptions() override;
    void SetOptions(TDataConvertModel* options) override;
    void InitUIForSubControllers() override;

    TSourceSchemaController& SchemaController() { return *schema_; }
    TSourceItemsController& ItemsController() { return *items_; }

private:
    // Once both the options and the page are there: the shown schema's
    // tables, all ticked.
    void StartChoice();

    std::unique_ptr<TSourceSchemaController> schema_;
    std::unique_ptr<TSourceItemsController> items_;
    TSchemaChoiceOptions* choiceOptions_ = nullptr;
    bool initialised_ = false;
};

class TNItemSourceSetController : public TSourceAreaController {
public:
    explicit TNItemSourceSetController(const TWizardContext& context);
    ~TNItemSourceSetController() override;

    void SetOptions(TDataConvertModel* options) override;
    void InitUIForSubControllers() override;
    void TakeTickedItems() override;
    void CollectSelection() override;

    TDataConvertController& Choice() { return *choice_; }

private:
    TWizardContext context_;
    std::unique_ptr<TDataConvertController> choice_;
};

}  // namespace tessaport
