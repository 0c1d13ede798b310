/*
 * Runs database work on a thread of its own under the connection's lease, while the window's
 * thread can stop it or wait for it. Start takes the lease and hands it to a new worker. The
 * worker runs the work, releases the lease, sets workDone_ and posts Finish back. Finish joins the
 * thread and emits Finished, guarded by running_ so this happens once per run. Stop sets the
 * shared stop flag and cancels on the connection, repeating on a timer. The free functions wait
 * through WaitBehindDialog: RunBehindStop uses its own runner, and StopHolderAndWait waits on the
 * lease.
 */
#include "workspace/sql/statement_runner.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>

#include <chrono>
#include <thread>

#include "db/access/connection_lease.h"
#include "db/access/db_access.h"
#include "log/log.h"
#include "platform/error.h"
#include "workspace/qt_text.h"

namespace tessaport {

namespace {

constexpr int kCancelAgainMs = 200;
// Work that settles within this many milliseconds shows no dialog.
constexpr int kQuietWaitMs = 150;
// Longer statements are cut to this many characters, plus " ...", wherever they are shown.
constexpr size_t kShownStatement = 300;

std::string Shortened(const std::string& statement) {
    if (statement.size() <= kShownStatement) return statement;
    return statement.substr(0, kShownStatement) + " ...";
}

// Waits until settled() (any thread's state) says so: first a moment
// without handling events, so quick work shows nothing and nothing else
// runs meanwhile; then while the window's events are handled behind a modal
// progress dialog shown at once. cancel() runs at once and every 200
// milliseconds. The dialog's Stop gives up waiting (false), or, given stop,
// calls it and keeps waiting.
bool WaitBehindDialog(QWidget* parent, const QString& text, const std::function<bool()>& settled,
                      const std::function<void()>& cancel, const std::function<void()>& stop = {}) {
    // The first cancel is sent before any waiting, so the quiet phase already waits on a cancelled
    // statement.
    if (cancel) cancel();
    const auto quiet = std::chrono::steady_clock::now() + std::chrono::milliseconds(kQuietWaitMs);
    // Polls every 2 milliseconds without handling events. Settling within the quiet time returns
    // true, and no dialog ever appears.
    while (!settled() && std::chrono::steady_clock::now() < quiet)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (settled()) return true;
    QProgressDialog dialog(text, QObject::tr("Stop"), 0, 0, parent);
    dialog.setObjectName("dlgWaitForStop");
    dialog.setWindowTitle(stop ? QObject::tr("Running") : QObject::tr("Stopping"));
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setMinimumDuration(0);
    // The busy range 0..0 never completes, and with auto reset and auto close off, the dialog
    // stays open and keeps its cancelled state until this function returns.
    dialog.setAutoReset(false);
    dialog.setAutoClose(false);
    dialog.show();
    QTimer again;
    again.start(kCancelAgainMs);
    QObject::connect(&again, &QTimer::timeout, [&cancel] {
        if (cancel) cancel();
    });
    bool stopped = false;
    QEventLoop loop;
    while (!settled()) {
        if (dialog.wasCanceled()) {
            // Without stop, pressing Stop abandons the wait while the work goes on.
            if (!stop) return false;
            // stop is called only once; later passes only keep waiting under the new label.
            if (!stopped) {
                stopped = true;
                dialog.setLabelText(QObject::tr("Stopping..."));
                stop();
            }
        }
        // The timer wakes the loop whether or not the work posts anything.
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

}  // namespace

TStatementRunner::TStatementRunner(QObject* parent) : QObject(parent) {}

// The flag is set and the database cancelled before the join, so a long statement ends sooner. The
// join still blocks until the work returns.
TStatementRunner::~TStatementRunner() {
    if (!worker_.joinable()) return;
    stop_ = true;
    if (connection_ != nullptr) connection_->Cancel();
    worker_.join();
}

bool TStatementRunner::Start(TDBConnection& connection, const std::string& holder, const std::string& statement,
                             TWork work, std::string* busy) {
    // A runner holds one work at a time.
    if (running_) {
        if (busy != nullptr) *busy = TConnectionLease::BusyText(connection);
        return false;
    }
    TConnectionLease lease = TConnectionLease::TryTake(connection, holder, [this] { stop_ = true; });
    if (!lease) {
        if (busy != nullptr) *busy = TConnectionLease::BusyText(connection);
        return false;
    }
    lease.SetStatement(Shortened(statement));
    lease.HandOff();
    // A worker that has ended but was not yet joined is joined here, because assigning to a
    // joinable std::thread terminates the program.
    if (worker_.joinable()) worker_.join();
    connection_ = &connection;
    statement_ = statement;
    // The flags are reset before the thread starts, so the new work never sees the previous run's
    // stop or done state.
    stop_ = false;
    workDone_ = false;
    running_ = true;
    worker_ = std::thread([this, lease = std::move(lease), work = std::move(work)]() mutable {
        lease.UseFromThisThread();
        try {
            work(stop_);
        } catch (const std::exception& error) {
            // The work reports its own failures; nothing may escape a thread.
            TLog::GetGlobalLogger().Error(std::string("TStatementRunner: ") + error.what());
        }
        // The lease is released before workDone_ is set, so anyone who sees WorkDone also finds
        // the connection free.
        lease.Release();
        workDone_ = true;
        // The posted Finish runs on this object's thread. If Finish already ran, running_ is false
        // and the posted call returns at once.
        QMetaObject::invokeMethod(this, [this] { Finish(); }, Qt::QueuedConnection);
    });
    return true;
}

void TStatementRunner::Finish() {
    if (!running_) return;
    if (worker_.joinable()) worker_.join();
    running_ = false;
    // The repeating cancel that Stop started ends with the work.
    if (cancelAgain_ != nullptr) {
        cancelAgain_->stop();
        cancelAgain_->deleteLater();
        cancelAgain_ = nullptr;
    }
    emit Finished();
}

void TStatementRunner::Stop() {
    if (!running_) return;
    stop_ = true;
    connection_->Cancel();
    // Only one repeat timer is made, however often Stop is called.
    if (cancelAgain_ != nullptr) return;
    cancelAgain_ = new QTimer(this);
    connect(cancelAgain_, &QTimer::timeout, this, [this] {
        if (running_) connection_->Cancel();
    });
    cancelAgain_->start(kCancelAgainMs);
}

bool TStatementRunner::StopAndWait(QWidget* parent) {
    if (!running_) return true;
    // No stop callback is given, so the dialog's Stop gives up waiting and returns false while the
    // work still runs.
    if (!WaitBehindDialog(
            parent, ToQt("Stopping the statement:\n" + Shortened(statement_)), [this] { return WorkDone(); },
            [this] { Stop(); }))
        return false;
    // Finish is called directly, so Finished is emitted before this returns true.
    Finish();
    return true;
}

void RunBehindStop(QWidget* parent, TDBConnection& connection, const std::string& holder,
                   const std::string& statement, const TStatementRunner::TWork& work) {
    TStatementRunner runner;
    std::exception_ptr failure;
    std::string busy;
    const bool started = runner.Start(
        connection, holder, statement,
        [&work, &failure](const std::atomic<bool>& stop) {
            try {
                work(stop);
            } catch (...) {
                failure = std::current_exception();
            }
        },
        &busy);
    if (!started) throw TError(busy);
    // With stop given, the dialog's button stops the work and the wait goes on, so this returns
    // only once the work has ended.
    WaitBehindDialog(
        parent, ToQt(Shortened(statement)), [&runner] { return runner.WorkDone(); }, {}, [&runner] { runner.Stop(); });
    runner.Finish();
    // A failure after a stop request is replaced by the stop message. A stopped work that still
    // succeeded returns normally.
    if (failure && runner.StopRequested()) throw TError("Stopped by the user: the statement was cancelled.");
    if (failure) std::rethrow_exception(failure);
}

bool StopHolderAndWait(QWidget* parent, TDBConnection& connection) {
    if (!TConnectionLease::Held(connection)) return true;
    const std::string holder = TConnectionLease::Holder(connection);
    const std::string statement = TConnectionLease::Statement(connection);
    const std::string text = "Stopping what runs on the " + connection.Label() + " database in '" + holder + "'" +
                             (statement.empty() ? std::string(".") : ":\n" + statement);
    // No stop callback is given, so the dialog's Stop returns false even while the holder still
    // runs.
    return WaitBehindDialog(
        parent, ToQt(text), [&connection] { return !TConnectionLease::Held(connection); },
        [&connection] { TConnectionLease::CancelHolder(connection); });
}

}  // namespace tessaport
