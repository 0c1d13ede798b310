#pragma once

#include <QDialog>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace Ui {
class TViewDataForm;
}

namespace tessaport {

class TDBObjectFactory;
class TDBStatement;
class TFetchingRowsModel;

// The rows of one SQL text in a grid, fetched 50 at a time as the grid
// scrolls, with the record count where the database can give it.
class TViewDataForm : public QDialog {
    Q_OBJECT
public:
    explicit TViewDataForm(QWidget* parent = nullptr);
    ~TViewDataForm() override;

    void SetFactory(TDBObjectFactory& factory);
    // Opens the text and shows the window modally; the query is closed
    // afterwards.
    void ShowData(const std::string& sql);
    // The opening half of ShowData, for callers that show the window
    // themselves.
    void OpenData(const std::string& sql);
    void CloseData();

    // While the rest of the rows are read, closing stops the reading and
    // closes once it has ended.
    void done(int result) override;

    std::string CountText() const;
    // Rows read from the database so far.
    int FetchedRows() const;

private:
    void ShowCount(int64_t count);
    void MoveTo(int row);
    void LastRecord();
    QWidget* WaitParent();

    std::unique_ptr<Ui::TViewDataForm> ui_;
    TDBObjectFactory* factory_ = nullptr;
    std::unique_ptr<TDBStatement> query_;
    std::unique_ptr<TFetchingRowsModel> model_;
    bool reading_ = false;
    std::atomic<bool> stopReading_ = false;
};

}  // namespace tessaport
