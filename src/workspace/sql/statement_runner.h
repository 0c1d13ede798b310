#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

class QTimer;
class QWidget;

namespace tessaport {

class TDBConnection;

// Runs one piece of database work (a statement, a count, a fetch) on a
// thread of its own under the connection's lease, so the window stays
// alive, and lets the window stop it or wait for it. The SQL window, the
// data views and the wizard's previews share it.
class TStatementRunner : public QObject {
    Q_OBJECT
public:
    // The work gets the stop flag, which it reads between steps (rows,
    // statements); Stop also cancels what runs on the database.
    using TWork = std::function<void(const std::atomic<bool>& stop)>;

    explicit TStatementRunner(QObject* parent = nullptr);
    // The last guard: stops the work and waits for it.
    ~TStatementRunner() override;

    // Takes the connection's lease for the holder (the name the user knows
    // the window by) and starts the work; false, with the busy text in
    // *busy, when someone else holds it. statement is shown to whoever waits.
    bool Start(TDBConnection& connection, const std::string& holder, const std::string& statement, TWork work,
               std::string* busy = nullptr);
    bool Running() const { return running_; }
    // The work has returned and let go of the connection (any thread);
    // Finished follows on the window's thread.
    bool WorkDone() const { return workDone_; }
    bool StopRequested() const { return stop_; }
    // Sets the stop flag and cancels on the database, again every 200
    // milliseconds until the work has ended (a cancel that comes between
    // two statements is lost).
    void Stop();
    // Stops, then waits for the end: a moment without handling events, then
    // while the window's events are handled behind a modal progress dialog
    // with the statement and a Stop button that gives up waiting. True when
    // the work has ended.
    bool StopAndWait(QWidget* parent);
    // On the window's thread once the work is done: joins the worker and
    // emits Finished (the worker's posted call then finds nothing to do).
    void Finish();

signals:
    // On the window's thread, once the work has ended and let go of the
    // connection.
    void Finished();

private:
    std::thread worker_;
    std::atomic<bool> stop_ = false;
    std::atomic<bool> workDone_ = true;
    bool running_ = false;
    TDBConnection* connection_ = nullptr;
    std::string statement_;
    QTimer* cancelAgain_ = nullptr;
};

// Runs the work on a thread of its own under the connection's lease and
// returns when it has ended; meanwhile the window's events are handled
// behind a progress dialog (shown when the work takes a moment) that names
// the statement and whose Stop cancels it. What the work throws is thrown
// here; a stopped work throws "Stopped by the user: the statement was
// cancelled.". Fails with the busy text when someone else holds the lease.
void RunBehindStop(QWidget* parent, TDBConnection& connection, const std::string& holder,
                   const std::string& statement, const TStatementRunner::TWork& work);

// Waits until nobody holds the connection's lease, asking the holder to stop
// every 200 milliseconds, behind a progress dialog that names the holder and
// its statement, with a Stop button that gives up waiting. The window's
// events are handled meanwhile. True when the connection is free.
bool StopHolderAndWait(QWidget* parent, TDBConnection& connection);

}  // namespace tessaport
