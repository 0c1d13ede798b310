#pragma once

#include <functional>

#include "wizard/framework/data_convert_controller.h"

namespace tessaport {

class TConvertSession;
class TDestOptions;
class TDestSetOptions;
class TSourceOptions;
class TSourceSetOptions;

// What the view configuration and the wizard ask of each area of a session,
// so the areas can be built apart and relayed to one another. Every
// operation does nothing unless an area gives it meaning.

class TSourceAreaController : public TDataConvertController {
public:
    // Set sources: the ticked items of the grid become the options' choice.
    virtual void TakeTickedItems() {}
    // Set sources: saves the choice and reports it as a change.
    virtual void CollectSelection() {}
};

class TDestAreaController : public TDataConvertController {
public:
    virtual void SetSourceSetOptions(TSourceSetOptions* sources) { sourceSet_ = sources; }
    virtual void SourcesChanged() {}
    // Shows the rows of the (last) target table.
    virtual void ViewResult() {}

protected:
    TSourceSetOptions* SourceSet() const { return sourceSet_; }

private:
    TSourceSetOptions* sourceSet_ = nullptr;
};

class TItemMapAreaController : public TDataConvertController {
public:
    virtual void SourcesChanged() {}
    virtual void DestsChanged() {}
    virtual void AfterRun() {}
};

// The column map and the preview of the kinds with one target table work on
// the current source and destination item.
class TItemAreaController : public TDataConvertController {
public:
    virtual void SetItemOptions(TSourceOptions* source, TDestOptions* dest) {
        source_ = source;
        dest_ = dest;
    }

protected:
    TSourceOptions* Source() const { return source_; }
    TDestOptions* Dest() const { return dest_; }

private:
    TSourceOptions* source_ = nullptr;
    TDestOptions* dest_ = nullptr;
};

class TFieldMapAreaController : public TItemAreaController {
public:
    virtual void SourcesChanged() {}
    virtual void DestsChanged() {}
    // Asks the preview to show the column of a map row.
    std::function<void(int column)> ShowColumn;
};

class TPreviewAreaController : public TItemAreaController {
public:
    // The source's sample changed.
    virtual void Refresh() {}
    // The column map changed.
    virtual void PreviewChanged() {}
    virtual void ShowColumn(int column) { (void)column; }
};

class TExecuteAreaController : public TDataConvertController {
public:
    virtual void SetSession(TConvertSession* session) { session_ = session; }
    // Runs the session; true when it ran to its end.
    virtual bool Run() { return false; }
    virtual void Stop() {}
    // While a run goes on (on a thread of its own), the page must not close.
    virtual bool IsRunning() const { return false; }
    // Keeps the window answering until the run has ended.
    virtual void WaitForEnd() {}

protected:
    TConvertSession* Session() const { return session_; }

private:
    TConvertSession* session_ = nullptr;
};

}  // namespace tessaport
