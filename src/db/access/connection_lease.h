#pragma once

// Who uses a connection now. A connection serves one thread at a time: the
// window's thread, or a worker the window handed a lease to. Everything that
// runs SQL on a connection the window shares takes its lease first; whoever
// cannot have it says so with the busy text, or waits without blocking the
// window. The lease also lets Log Off and closing a window ask the holder to
// stop, and find out when it has.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tessaport {

class TDBConnection;
class TDBStatement;

struct TLeaseState {
    // Guards everything below but the two atomics, and the connection's list
    // of statements.
    mutable std::mutex mutex;
    std::atomic<bool> held = false;
    std::atomic<std::thread::id> owner;
    int depth = 0;
    std::string label;
    // Who holds the lease, as the user knows it ("SQL 2", "the Target tree")
    // and what it runs.
    std::string holder;
    std::string statement;
    std::function<void()> onCancel;
    // Statements closed by another thread while the lease was held; freed by
    // the holder when it lets go.
    std::vector<std::unique_ptr<TDBStatement>> retired;
    // Who left the connection holding a lock when it let go: an open
    // transaction or a result not read to its end; empty when nobody.
    std::string transactionBy;
    std::string resultBy;
};

class TConnectionLease {
public:
    TConnectionLease() = default;
    TConnectionLease(TConnectionLease&& other) noexcept;
    TConnectionLease& operator=(TConnectionLease&& other) noexcept;
    TConnectionLease(const TConnectionLease&) = delete;
    TConnectionLease& operator=(const TConnectionLease&) = delete;
    ~TConnectionLease();

    // The connection for the calling thread when nobody else holds it, else
    // an empty lease. A thread that already holds it takes it again (the
    // holder's name stays). onCancel, when given, is what CancelHolder calls
    // besides the connection's Cancel.
    static TConnectionLease TryTake(TDBConnection& connection, std::string holder,
                                    std::function<void()> onCancel = {});
    // TryTake, failing with the busy text.
    static TConnectionLease Take(TDBConnection& connection, std::string holder);

    explicit operator bool() const { return connection_ != nullptr; }
    TDBConnection& Connection() const { return *connection_; }
    // The taking thread gives the connection up to a worker it starts: until
    // the worker calls UseFromThisThread, no thread may use it.
    void HandOff();
    // The calling thread uses the connection from now on: a worker the
    // lease was handed to calls it first.
    void UseFromThisThread();
    // What the holder runs, shown to whoever waits for it.
    void SetStatement(std::string statement);
    // Lets go; the connection's state (open transaction, unread result) is
    // noted for the messages of others. Called by the thread using it.
    void Release();

    // "The Target database is busy: a statement is running in 'SQL 2'."
    static std::string BusyText(const TDBConnection& connection);
    // Whether a thread other than the calling one holds the lease.
    static bool BusyForOthers(const TDBConnection& connection);
    static bool Held(const TDBConnection& connection);
    // The holder's name and statement; empty when free.
    static std::string Holder(const TDBConnection& connection);
    static std::string Statement(const TDBConnection& connection);
    // Asks whoever holds the lease to stop: its own stop and the
    // connection's Cancel. Any thread; nothing when free.
    static void CancelHolder(TDBConnection& connection);
    // Frees the statement now when no other thread holds the lease, else
    // when the holder lets go.
    static void Retire(TDBConnection& connection, std::unique_ptr<TDBStatement> statement);

private:
    explicit TConnectionLease(TDBConnection& connection) : connection_(&connection) {}

    TDBConnection* connection_ = nullptr;
};

}  // namespace tessaport
