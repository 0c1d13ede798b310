#pragma once

#include <memory>
#include <string>

namespace tessaport {

class TConvertWizard;
class TMainForm;
struct TWizardContext;

// Makes the main window's wizard and session commands run the conversion
// wizards.
void InstallConversionWizards();

// The context of a wizard over the application's databases and session
// factory, with the schema chosen in the window's source tree.
TWizardContext WizardContextOf(TMainForm& form);

}  // namespace tessaport
