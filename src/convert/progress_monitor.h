#pragma once

#include <cstdint>
#include <string>

namespace tessaport {

// A progress display.
class TProgressMonitor {
public:
    virtual ~TProgressMonitor() = default;
    virtual void SetTotal(int64_t total) = 0;
    virtual void SetPosition(int64_t position) = 0;
    virtual void FinishAt(int64_t value) = 0;
    virtual void Reset() = 0;
    virtual void SetNotice(const std::string& text) = 0;
    virtual void SetStatusText(const std::string& text) = 0;
    // What the display is about (the item being converted), for displays
    // that show it; others ignore it.
    virtual void SetCaption(const std::string& /*text*/) {}

    void SetUpdateStep(int64_t step) { step_ = step < 1 ? 1 : step; }
    int64_t UpdateStep() const { return step_; }
    double StartTick = 0;
    std::string UnitWord = "records";

private:
    int64_t step_ = 1;
};

// Does nothing; serves where no display exists.
class TMockProgressMonitor : public TProgressMonitor {
public:
    void SetTotal(int64_t) override {}
    void SetPosition(int64_t) override {}
    void FinishAt(int64_t) override {}
    void Reset() override {}
    void SetNotice(const std::string&) override {}
    void SetStatusText(const std::string&) override {}
};

// The window's controls behind a progress display: a bar and three labels.
class TProgressControls {
public:
    virtual ~TProgressControls() = default;
    virtual void SetBarMaximum(int64_t maximum) = 0;
    virtual int64_t BarMaximum() const = 0;
    virtual void SetBarPosition(int64_t position) = 0;
    virtual void SetStatusLabel(const std::string& text) = 0;
    virtual std::string StatusLabel() const = 0;
    virtual void SetPercentLabel(const std::string& text) = 0;
    virtual void SetNoticeLabel(const std::string& text) = 0;
};

// A progress bar with a status, a percent and a notice label.
class TGUIProgressMonitor : public TProgressMonitor {
public:
    void AttachControls(TProgressControls* controls);
    void SetTotal(int64_t total) override;
    void SetPosition(int64_t position) override;
    void FinishAt(int64_t value) override;
    void Reset() override;
    void SetNotice(const std::string& text) override;
    void SetStatusText(const std::string& text) override;
    void AppendStatus(const std::string& text);

private:
    void SetBar(int64_t value);

    TProgressControls* controls_ = nullptr;
    int64_t total_ = -1;
    bool unknownTotal_ = true;
};

// The step of progress updates for a total: at most about 100 per item.
int64_t ProgressStepFor(int64_t total);

}  // namespace tessaport
