/*
 * Declares the controllers of the wizard's destination area. Each one keeps a copy of the wizard
 * context and non-owning pointers to the options it edits, which stay null until SetOptions or
 * SetSource hands them over. Composite controllers own their sub-controllers through unique_ptr
 * and give them out by reference. TTableDestController pairs a schema controller with a table
 * controller for one target table. T1ItemDestSetController wraps one TTableDestController,
 * TSchemaContainController pairs a schema controller with a batch controller, and
 * TNItemDestSetController wraps a container controller plus a table controller for the current
 * table.
 */
#pragma once

#include <memory>
#include <string>

#include "wizard/dest/dest_views.h"
#include "wizard/framework/area_controllers.h"
#include "wizard/framework/wizard_context.h"

namespace tessaport {

class TDBDictionary;
class TDestBatchDBOptions;
class TDestSchemaOptions;
class TDestTableCreator;
class TDestTableOptions;
class TSchemaContainOptions;
class TSourceOptions;
class TTableDestOptions;

// Answers a reference, so callers get the target dictionary without a null check.
TDBDictionary& TargetDictionary(const TWizardContext& context);

class TDestSchemaController : public TDataConvertController {
public:
    explicit TDestSchemaController(const TWizardContext& context) : context_(context) {}

    void CreateView() override;
    void LoadSessionOptions() override;
    void SaveSessionOptions() override;
    void SetOptions(TDataConvertModel* options) override;

    TDestSchemaOptions& SchemaOptions() const;
    TDestSchemaView& SchemaView() const;

private:
    TWizardContext context_;
    // Not owned; stays null until SetOptions supplies options, while SchemaOptions() answers a
    // reference.
    TDestSchemaOptions* schemaOptions_ = nullptr;
};

class TDestTableController : public TDataConvertController {
public:
    explicit TDestTableController(const TWizardContext& context);
    // Declared out of line because creator_ holds a TDestTableCreator that is only
    // forward-declared here, and unique_ptr needs the complete type where it is destroyed.
    ~TDestTableController() override;

    void CreateView() override;
    void LoadSessionOptions() override;
    void SaveSessionOptions() override;
    void SetOptions(TDataConvertModel* options) override;
    void SchemaChanged(const TDestSchemaOptions& schema);
    // The source a new table is designed from.
    void SetSource(TSourceOptions* source);
    // The target follows the source item's name.
    void SourceItemChanged();

    TDestTableView& TableView() const;

private:
    // Has the same shape as TDestTableView's CreateTable hook, where an empty name means that no
    // table was created.
    std::string CreateTable();

    TWizardContext context_;
    TDestTableOptions* tableOptions_ = nullptr;
    // Not owned; null until SetSource is called.
    TSourceOptions* source_ = nullptr;
    // Owned by this controller and destroyed with it.
    std::unique_ptr<TDestTableCreator> creator_;
};

// One target table: schema, table, load type and update key.
class TTableDestController : public TDataConvertController {
public:
    explicit TTableDestController(const TWizardContext& context);
    ~TTableDestController() override;

    void SetOptions(TDataConvertModel* options) override;
    void InitUIForSubControllers() override;
    void SetSource(TSourceOptions* source);
    void SourcesChanged();
    // The target table's rows in a modal SQL window.
    void ViewResult();

    // Hands out the owned sub-controller by reference; ownership stays with this controller.
    TDestSchemaController& SchemaController() { return *schema_; }
    TDestTableController& TableController() { return *table_; }

private:
    TTableDestOptions& TableDest() const;

    TWizardContext context_;
    std::unique_ptr<TDestSchemaController> schema_;
    std::unique_ptr<TDestTableController> table_;
    // Not owned; null until SetSource is called.
    TSourceOptions* source_ = nullptr;
};

class T1ItemDestSetController : public TDestAreaController {
public:
    explicit T1ItemDestSetController(const TWizardContext& context);
    ~T1ItemDestSetController() override;

    void SetOptions(TDataConvertModel* options) override;
    void SetSourceSetOptions(TSourceSetOptions* sources) override;
    void InitUIForSubControllers() override;
    void SourcesChanged() override;
    void ViewResult() override;

    TTableDestController& TableDest() { return *tableDest_; }

private:
    std::unique_ptr<TTableDestController> tableDest_;
};

class TDestBatchDBController : public TDataConvertController {
public:
    void CreateView() override;
    void LoadSessionOptions() override;
    void SaveSessionOptions() override;
    void SetOptions(TDataConvertModel* options) override;

    TDestBatchDBView& BatchDBView() const;

private:
    // Not owned; null until SetOptions supplies options.
    TDestBatchDBOptions* batchOptions_ = nullptr;
};

class TSchemaContainController : public TDataConvertController {
public:
    explicit TSchemaContainController(const TWizardContext& context);
    ~TSchemaContainController() override;

    void SetOptions(TDataConvertModel* options) override;
    void InitUIForSubControllers() override;
    // Does nothing when called.
    void SourcesChanged() {}

    TDestSchemaController& SchemaController() { return *schema_; }
    TDestBatchDBController& BatchDBController() { return *batchDB_; }

private:
    std::unique_ptr<TDestSchemaController> schema_;
    std::unique_ptr<TDestBatchDBController> batchDB_;
    // Not owned; null until SetOptions supplies options.
    TSchemaContainOptions* containOptions_ = nullptr;
};

class TNItemDestSetController : public TDestAreaController {
public:
    explicit TNItemDestSetController(const TWizardContext& context);
    ~TNItemDestSetController() override;

    void SetOptions(TDataConvertModel* options) override;
    void InitUIForSubControllers() override;
    void SourcesChanged() override;
    void ViewResult() override;

    // Typed as the base controller, so callers reach the wrapped part only through the
    // TDataConvertController interface.
    TDataConvertController& Container() { return *container_; }

private:
    std::unique_ptr<TDataConvertController> container_;
    // Shows the current destination table's rows; never loaded or saved.
    std::unique_ptr<TTableDestController> currentTable_;
};

}  // namespace tessaport
