#pragma once

#include <string>

class QWidget;

namespace tessaport {

class TConvertSessionObjectFactory;
class TConvertTypeOptions;
class TDBObjectFactory;
class TWizardClassRegistry;

// What the pages, packages and controllers of a wizard may use besides the
// session: both databases, the session factory, the class registry and the
// main window's state. Everything here outlives the wizard.
struct TWizardContext {
    TDBObjectFactory* sourceFactory = nullptr;
    TDBObjectFactory* targetFactory = nullptr;
    TConvertSessionObjectFactory* sessionFactory = nullptr;
    const TWizardClassRegistry* registry = nullptr;
    // The kind of session the wizard edits (which source and target types).
    const TConvertTypeOptions* typeOptions = nullptr;
    // The schema last chosen in the main window's source tree; empty when
    // none was chosen.
    std::string chosenSourceSchema;
    // The table selected in the source tree (a table's context menu opens
    // the wizard on it); empty when none is.
    std::string chosenSourceTable;
    // Parent of the wizard's pages and its modal dialogs; may be null.
    QWidget* mainWindow = nullptr;
};

}  // namespace tessaport
