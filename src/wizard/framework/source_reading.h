#pragma once

#include <functional>
#include <string>

class QWidget;

namespace tessaport {

struct TWizardContext;

// What the wizard reads from the source database (an item's sample, the
// current item of a set, a loaded session's items) can take long: it is read
// on a worker under the source connection's lease, behind the wait dialog
// with Stop, while the window keeps handling its events. withTarget holds
// the target's connection for the read as well (a loaded session describes
// its target tables). Without a logged-on source the read runs here. A
// stopped read fails with "Stopped by the user: the statement was
// cancelled."; a busy connection fails with its busy text.
void ReadFromSource(QWidget* parent, const TWizardContext& context, const std::string& what,
                    const std::function<void()>& read, bool withTarget = false);

}  // namespace tessaport
