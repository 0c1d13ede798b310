#pragma once

#include <QWidget>

#include <QElapsedTimer>

#include <cstdint>
#include <memory>
#include <string>

#include "workspace/sql/sql_edit_source.h"
#include "workspace/sql/sql_file_keeper.h"

namespace Ui {
class TSqlForm;
}

class QAction;
class QLabel;

namespace tessaport {

class TDBObjectFactory;
class TDBStatement;
class TPanDBGrid;
class TSqlRecordNavigator;
class TSqlResultModel;
class TStatementRunner;
struct TSqlRunResult;

// The window in which the user types and runs SQL on one database: a query
// shows its rows in the grid, other statements what they affected. A run
// goes on a worker thread under the connection's lease, so the window stays
// alive and can stop it; closing the window stops the run and waits for it.
class TSqlForm : public QWidget {
    Q_OBJECT
public:
    explicit TSqlForm(TDBObjectFactory& factory, QWidget* parent = nullptr);
    ~TSqlForm() override;

    void SetFactory(TDBObjectFactory& factory);
    void LoadSqlFile(const std::string& path);
    void SetSqlText(const std::string& text);
    std::string SqlText() const;
    void actRunSqlExecute();
    // Closing will not offer to save the editor's text.
    void DiscardChanges();
    // Asks the running statement to stop.
    void actStopExecute();
    // As a top-level window of its own: runs the text, then shows modally.
    void RunModal();

    bool Running() const;
    // The name the user knows the window by: its tab's caption.
    std::string HolderName() const;
    TPanDBGrid& Grid();
    TSqlResultModel* Result() const { return model_.get(); }
    std::string InfoText() const;
    std::string StatusText() const;
    std::string FetchedText() const;

signals:
    void RunFinished();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Execute(const std::string& sql, bool countRecords);
    void Finished(const std::shared_ptr<TSqlRunResult>& result);
    void CloseResult();
    void ShowGrid(bool grid);
    void SetInfoColour(const QColor& colour);
    void AddInfoLine(const QString& line);
    void UpdateFetched();
    std::string AskValue(const std::string& name);
    void UpdateNavigator();

    std::unique_ptr<Ui::TSqlForm> ui_;
    TDBObjectFactory* factory_;
    std::unique_ptr<TSqlFileKeeper> file_;
    std::unique_ptr<TDBStatement> statement_;
    std::unique_ptr<TSqlResultModel> model_;
    QLabel* status_ = nullptr;
    QLabel* fetched_ = nullptr;
    TSqlRecordNavigator* navigator_ = nullptr;
    std::unique_ptr<TStatementRunner> runner_;
    int64_t totalAffected_ = 0;
    QElapsedTimer elapsed_;
    std::string lastSql_;
    TSqlEditSource editSource_;
};

}  // namespace tessaport
