#pragma once

#include <string>

class QObject;
class QWidget;

namespace tessaport {

class TDataConvertView;

// A user's change on a page, reported to the view's controller. Whatever
// the change sets off (reading a sample, relays to the other areas) may
// fail on the user's input; the failure is shown on the page instead of
// leaving the event handler.
void ReportChange(TDataConvertView& view, QObject* sender);

// Shows a failure's message on the page, the focus on the control.
void ShowFailure(QWidget* focus, const std::string& message);

// Runs work; a failure is shown with the focus on the control. True when
// the work succeeded.
template <class TWork>
bool RunShowingFailure(QWidget* focus, TWork&& work);

}  // namespace tessaport

#include <exception>

namespace tessaport {

template <class TWork>
bool RunShowingFailure(QWidget* focus, TWork&& work) {
    try {
        work();
        return true;
    } catch (const std::exception& error) {
        ShowFailure(focus, error.what());
        return false;
    }
}

}  // namespace tessaport
