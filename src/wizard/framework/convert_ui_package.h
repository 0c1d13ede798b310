#pragma once

#include <memory>

#include "wizard/framework/control_package.h"
#include "wizard/framework/wizard_context.h"

namespace tessaport {

// The packages of all areas of a session kind, made by the names the
// session factory gives for the kind. The wizard binds each to its page.
class TConvertUIPackage : public TUIPackage {
public:
    // Makes the six area packages in their order: source, destination, item
    // map, row selection, run, miscellaneous.
    explicit TConvertUIPackage(const TWizardContext& context);
    ~TConvertUIPackage() override;

    TUIPackage& SourceAreaUIPackage() { return *source_; }
    TUIPackage& DestAreaUIPackage() { return *dest_; }
    TUIPackage& ItemMapUIPackage() { return *itemMap_; }
    TUIPackage& RowsSelectUIPackage() { return *rowsSelect_; }
    TUIPackage& ConvertExecuteUIPackage() { return *execute_; }
    TUIPackage& MiscUIPackage() { return *misc_; }

protected:
    const TWizardContext& Context() const { return context_; }
    std::unique_ptr<TUIPackage> Make(const std::string& operation) const;

private:
    TWizardContext context_;
    std::unique_ptr<TUIPackage> source_;
    std::unique_ptr<TUIPackage> dest_;
    std::unique_ptr<TUIPackage> itemMap_;
    std::unique_ptr<TUIPackage> rowsSelect_;
    std::unique_ptr<TUIPackage> execute_;
    std::unique_ptr<TUIPackage> misc_;
};

// The kinds with one target table: also the column map and the preview.
class TXTo1UIPackage : public TConvertUIPackage {
public:
    explicit TXTo1UIPackage(const TWizardContext& context);
    ~TXTo1UIPackage() override;

    TUIPackage& FieldMapUIPackage() { return *fieldMap_; }
    TUIPackage& PreviewUIPackage() { return *preview_; }

private:
    std::unique_ptr<TUIPackage> fieldMap_;
    std::unique_ptr<TUIPackage> preview_;
};

// Tables To Tables.
class TBatchConvertUIPackage : public TConvertUIPackage {
public:
    using TConvertUIPackage::TConvertUIPackage;
};

}  // namespace tessaport
