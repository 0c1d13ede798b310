#pragma once

#include <QWidget>

#include <QElapsedTimer>

#include <cstdint>
#include <memory>
#include <string>

#include "workspace/sql/sql_edit_source.h"

namespace Ui {
class TSqlForm;
}

class QAction;
class QLabel;

namespace tessaport {

class TDBObjectFactory;
class TDBStatement;
class TPanDBGrid;
class TSqlMruList;
class TSqlResultModel;
class TStatementRunner;
class TTextViewerForm;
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
    void tbLoadClick();
    void tbSaveClick();
    // Offers to save SQL the user changed; false when the user cancels or
    // the save does not happen.
    bool AskToSaveSql();
    // Writes the editor's text; false (the user told why) when it cannot.
    bool SaveSqlFile(const std::string& path);
    void actCopyGridExecute();
    void actPasteGridExecute();
    void Font1Click();
    void SqlGridCellClick(const QModelIndex& index);
    void BuildNavigator();
    void MoveTo(int row);
    // The navigator's edit commands follow the result and its edit state;
    // for a result that cannot be edited their hints say why.
    void UpdateNavigator();
    // Whether the connection is free for a write now; says why not.
    bool CanWrite();
    void EditRecord();
    void InsertRecord();
    void DeleteRecord();
    void CancelEdits();
    // Writes the row being edited or inserted; false (with the database's
    // message shown) when it was refused.
    bool PostEdits();

    std::unique_ptr<Ui::TSqlForm> ui_;
    TDBObjectFactory* factory_;
    std::unique_ptr<TSqlMruList> mruList_;
    std::unique_ptr<TTextViewerForm> textViewer_;
    std::unique_ptr<TDBStatement> statement_;
    std::unique_ptr<TSqlResultModel> model_;
    QLabel* status_ = nullptr;
    QLabel* fetched_ = nullptr;
    std::unique_ptr<TStatementRunner> runner_;
    int64_t totalAffected_ = 0;
    QElapsedTimer elapsed_;
    std::string lastSql_;
    // The file the SQL was loaded from or last saved to.
    std::string filePath_;
    TSqlEditSource editSource_;
    QAction* nbInsert_ = nullptr;
    QAction* nbDelete_ = nullptr;
    QAction* nbEdit_ = nullptr;
    QAction* nbPost_ = nullptr;
    QAction* nbCancel_ = nullptr;
};

// The open or save dialog for SQL files; empty when cancelled.
std::string ChooseSqlFile(QWidget* parent, bool forSaving);

}  // namespace tessaport
