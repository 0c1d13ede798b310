#pragma once

#include <memory>
#include <string>

namespace tessaport {

class TDestOptions;
class TFieldMapUIPackage;
class TMapFieldsDlg;
class TSourceOptions;
class TTableFieldMapController;
class TTableItemMapDestColumnOptions;
struct TWizardContext;

// The Map Fields dialog of one table of a Tables To Tables map: the column
// map of the current source and destination tables, starting from the map
// stored for the source table or, without one, from a fresh auto-map.
class TFieldsMapper {
public:
    explicit TFieldsMapper(const TWizardContext& context);
    ~TFieldsMapper();
    TFieldsMapper(const TFieldsMapper&) = delete;
    TFieldsMapper& operator=(const TFieldsMapper&) = delete;

    void SetOptions(TSourceOptions* source, TDestOptions* dest, TTableItemMapDestColumnOptions* maps);
    // Shows the dialog modally; true when OK closed it.
    bool EditFields(const std::string& sourceName);
    // A fresh map of the current tables.
    void AutoMap();
    std::string MapText() const;

    TMapFieldsDlg& Dialog() { return *dialog_; }
    TTableFieldMapController& Controller() { return *controller_; }

private:
    void Bind();

    TSourceOptions* source_ = nullptr;
    TDestOptions* dest_ = nullptr;
    TTableItemMapDestColumnOptions* maps_ = nullptr;
    std::unique_ptr<TMapFieldsDlg> dialog_;
    std::unique_ptr<TFieldMapUIPackage> package_;
    std::unique_ptr<TTableFieldMapController> controller_;
};

}  // namespace tessaport
