#pragma once

#include <QDialog>

#include <memory>
#include <string>

namespace Ui {
class TLogViewerForm;
}

namespace tessaport {

// "Show Log": the in-memory debug log in a read-only memo.
class TLogViewerForm : public QDialog {
    Q_OBJECT
public:
    TLogViewerForm(const std::string& text, QWidget* parent = nullptr);
    ~TLogViewerForm() override;

private:
    std::unique_ptr<Ui::TLogViewerForm> ui_;
};

}  // namespace tessaport
