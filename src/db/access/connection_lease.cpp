/*
 * Tracks which thread may use each database connection, and sends a thread's calls to its own
 * connection while a route is set. Every TDBConnection registers in a process-wide set, so
 * LockHolderText can scan other connections to the same database. Public SQL calls first go
 * through Routed, which swaps in the calling thread's own connection, and then through CheckUse,
 * which throws the busy text when another thread holds the lease. TConnectionLease takes the
 * connection's TLeaseState with a nesting depth. On the last Release it frees statements retired
 * in the meantime and records who left a transaction or an unread result open.
 */
#include "db/access/connection_lease.h"

#include <algorithm>
#include <set>

#include "db/access/db_access.h"
#include "platform/error.h"

namespace tessaport {

namespace {

// The connections of the process, so that one that finds its database
// locked can say who holds it.
std::mutex& LiveLock() {
    // A function-local static is built on first call, so connections created during static
    // initialisation still find a ready lock.
    static std::mutex lock;
    return lock;
}

// Holds raw, unowned pointers: each connection inserts itself in its constructor and erases itself
// in its destructor, both under LiveLock.
std::set<const TDBConnection*>& LiveConnections() {
    static std::set<const TDBConnection*> live;
    return live;
}

// The routes of the calling thread: shared connection, own connection.
thread_local std::vector<std::pair<const TDBConnection*, TDBConnection*>> tRoutes;

// The caller must hold state.mutex because holder is read here; the label is fetched before
// locking, since Label takes the same non-recursive mutex.
std::string BusyTextLocked(const TLeaseState& state, const std::string& label) {
    return "The " + label + " database is busy: a statement is running in '" + state.holder + "'.";
}

}  // namespace

// ------------------------------------------------------------ TDBConnection

TDBConnection::TDBConnection() : lease_(std::make_unique<TLeaseState>()) {
    const std::lock_guard guard(LiveLock());
    LiveConnections().insert(this);
}

TDBConnection::~TDBConnection() {
    {
        const std::lock_guard guard(LiveLock());
        // Erased before anything else is torn down, so LockHolderText on another thread stops
        // reaching this connection before its lease state goes.
        LiveConnections().erase(this);
    }
    // Retired statements are destroyed while the connection still exists; their destructors
    // unregister from statements_ under the lease mutex, which is not held here.
    lease_->retired.clear();
    // Statements still alive lose their back pointer, so their destructors skip unregistering and
    // their Connection() throws instead of touching freed memory.
    for (TDBStatement* statement : statements_) statement->connection_ = nullptr;
}

// Copies only the login settings and label; the lease state and the list of statements stay with
// each connection.
void TDBConnection::CopySettings(const TDBConnection& other) {
    server_ = other.server_;
    port_ = other.port_;
    database_ = other.database_;
    userName_ = other.userName_;
    password_ = other.password_;
    options_ = other.options_;
    SetLabel(other.Label());
}

void TDBConnection::SetLabel(std::string_view label) {
    const std::lock_guard guard(lease_->mutex);
    lease_->label = label;
}

// Falls back to ProviderName when no label was set; the lease mutex is dropped before that call.
std::string TDBConnection::Label() const {
    {
        const std::lock_guard guard(lease_->mutex);
        if (!lease_->label.empty()) return lease_->label;
    }
    return ProviderName();
}

// The fast paths read only atomics: the lease is free, or the caller owns it. Otherwise depth is
// checked again under the mutex, because the lease may have been released between the loads. After
// HandOff the owner is an id no thread has, so every thread is rejected until UseFromThisThread.
void TDBConnection::CheckUse() const {
    if (!lease_->held.load(std::memory_order_acquire)) return;
    if (lease_->owner.load(std::memory_order_acquire) == std::this_thread::get_id()) return;
    const std::string label = Label();
    const std::lock_guard guard(lease_->mutex);
    if (lease_->depth == 0) return;
    throw TError(BusyTextLocked(*lease_, label));
}

// A statement that is active and not at Eof is still delivering a result; the lease mutex is taken
// because it guards statements_.
bool TDBConnection::HasOpenResult() const {
    const std::lock_guard guard(lease_->mutex);
    return std::any_of(statements_.begin(), statements_.end(),
                       [](const TDBStatement* statement) { return statement->Active() && !statement->Eof(); });
}

// Takes LiveLock before each other connection's lease mutex. For one connection an open
// transaction is reported before an unread result; an empty string means no sibling on the same
// database and provider left either.
std::string TDBConnection::LockHolderText() const {
    const std::lock_guard live(LiveLock());
    for (const TDBConnection* other : LiveConnections()) {
        if (other == this || other->Database() != Database() || other->ProviderName() != ProviderName()) continue;
        const std::string label = other->Label();
        const std::lock_guard guard(other->lease_->mutex);
        if (!other->lease_->transactionBy.empty())
            return "The " + label + " database has an open transaction in '" + other->lease_->transactionBy +
                   "': commit or roll it back there.";
        if (!other->lease_->resultBy.empty())
            return "The " + label + " database is held by a result still being read in '" + other->lease_->resultBy +
                   "'.";
    }
    return {};
}

// Routes live in thread_local storage, so only the thread that built a TConnectionRoute is
// redirected; with no route, this connection serves the call itself.
TDBConnection& TDBConnection::Routed() {
    for (const auto& [shared, own] : tRoutes)
        if (shared == this) return *own;
    return *this;
}

const TDBConnection& TDBConnection::Routed() const {
    // The const_cast only lets the const overload share the search; Routed changes no member.
    return const_cast<TDBConnection*>(this)->Routed();
}

std::unique_ptr<TDBStatement> TDBConnection::CreateStatement() {
    // Routing comes before CheckUse, so the busy check applies to the connection that actually
    // runs the statement.
    TDBConnection& connection = Routed();
    connection.CheckUse();
    return connection.DoCreateStatement();
}

void TDBConnection::StartTransaction() {
    TDBConnection& connection = Routed();
    connection.CheckUse();
    connection.DoStartTransaction();
}

void TDBConnection::Commit() {
    TDBConnection& connection = Routed();
    connection.CheckUse();
    connection.DoCommit();
}

void TDBConnection::Rollback() {
    TDBConnection& connection = Routed();
    connection.CheckUse();
    connection.DoRollback();
}

// These calls route but skip CheckUse.
bool TDBConnection::InTransaction() const {
    return Routed().DoInTransaction();
}

void TDBConnection::BeginBulkWrite() {
    Routed().DoBeginBulkWrite();
}

void TDBConnection::EndBulkWrite() {
    Routed().DoEndBulkWrite();
}

// ---------------------------------------------------------- TConnectionRoute

TConnectionRoute::TConnectionRoute(TDBConnection& shared, TDBConnection& own) : shared_(shared) {
    // The route must be destroyed on the thread that built it, because tRoutes belongs to that
    // thread.
    tRoutes.emplace_back(&shared, &own);
}

TConnectionRoute::~TConnectionRoute() {
    // Searches from the back, so nested routes for one shared connection come off
    // last-in-first-out; std::next(found).base() turns the reverse iterator into a forward
    // iterator to the same element.
    const auto found = std::find_if(tRoutes.rbegin(), tRoutes.rend(),
                                    [this](const auto& route) { return route.first == &shared_; });
    if (found != tRoutes.rend()) tRoutes.erase(std::next(found).base());
}

// ---------------------------------------------------------- TConnectionLease

TConnectionLease::TConnectionLease(TConnectionLease&& other) noexcept : connection_(other.connection_) {
    other.connection_ = nullptr;
}

TConnectionLease& TConnectionLease::operator=(TConnectionLease&& other) noexcept {
    if (this != &other) {
        // The lease this object held is let go before it takes over the other one, so no depth
        // count is lost.
        Release();
        connection_ = other.connection_;
        other.connection_ = nullptr;
    }
    return *this;
}

TConnectionLease::~TConnectionLease() {
    Release();
}

TConnectionLease TConnectionLease::TryTake(TDBConnection& connection, std::string holder,
                                           std::function<void()> onCancel) {
    TLeaseState& state = connection.Lease();
    const std::lock_guard guard(state.mutex);
    const std::thread::id self = std::this_thread::get_id();
    if (state.depth > 0) {
        // Another thread holds it: the empty lease tells the caller to give up or wait.
        if (state.owner.load() != self) return {};
        // Re-entry by the owner only deepens the count; the first taker's holder, statement and
        // onCancel stay.
        ++state.depth;
        return TConnectionLease(connection);
    }
    state.depth = 1;
    state.holder = std::move(holder);
    state.statement.clear();
    state.onCancel = std::move(onCancel);
    // owner is stored before held, both with release, so a CheckUse that acquires held as true
    // also sees the new owner.
    state.owner.store(self, std::memory_order_release);
    state.held.store(true, std::memory_order_release);
    return TConnectionLease(connection);
}

TConnectionLease TConnectionLease::Take(TDBConnection& connection, std::string holder) {
    TConnectionLease lease = TryTake(connection, std::move(holder));
    // BusyText locks again after TryTake let go, so it names whoever holds the lease at that
    // moment.
    if (!lease) throw TError(BusyText(connection));
    return lease;
}

void TConnectionLease::HandOff() {
    if (connection_ == nullptr) return;
    // held stays true, so even the handing-off thread now fails TryTake and CheckUse until the
    // worker claims the lease.
    connection_->Lease().owner.store(std::thread::id(), std::memory_order_release);
}

void TConnectionLease::UseFromThisThread() {
    if (connection_ == nullptr) return;
    connection_->Lease().owner.store(std::this_thread::get_id(), std::memory_order_release);
}

void TConnectionLease::SetStatement(std::string statement) {
    if (connection_ == nullptr) return;
    TLeaseState& state = connection_->Lease();
    const std::lock_guard guard(state.mutex);
    state.statement = std::move(statement);
}

void TConnectionLease::Release() {
    if (connection_ == nullptr) return;
    TDBConnection& connection = *connection_;
    // Cleared first, so a second Release through this object does nothing.
    connection_ = nullptr;
    TLeaseState& state = connection.Lease();
    std::unique_lock guard(state.mutex);
    // An inner Release only lowers depth; the outermost one does the cleanup.
    if (--state.depth > 0) return;
    // Retired statements are moved out under the lock but freed after unlocking, because their
    // destructors lock this same mutex.
    std::vector<std::unique_ptr<TDBStatement>> retired = std::move(state.retired);
    const std::string holder = state.holder;
    guard.unlock();
    // Still the holder: the retired statements and the state are ours to read.
    retired.clear();
    // Connected is checked first, so a closed connection is never asked about its transaction;
    // HasOpenResult takes the mutex itself, so it runs unlocked.
    const bool transaction = connection.Connected() && connection.DoInTransaction();
    const bool result = connection.HasOpenResult();
    guard.lock();
    // Whoever opened a transaction (or a result) keeps the name while it
    // stays open, whoever used the connection in between.
    if (!transaction)
        state.transactionBy.clear();
    else if (state.transactionBy.empty())
        state.transactionBy = holder;
    // Example: 'SQL 2' releases with a result unread, so resultBy becomes 'SQL 2'; 'the Target
    // tree' then takes the lease and releases while that result is still open, and the name stays
    // 'SQL 2'; the first release that finds no open result clears it.
    if (!result)
        state.resultBy.clear();
    else if (state.resultBy.empty())
        state.resultBy = holder;
    state.holder.clear();
    state.statement.clear();
    state.onCancel = nullptr;
    // held is cleared before owner is reset, the reverse of TryTake's order.
    state.held.store(false, std::memory_order_release);
    state.owner.store(std::thread::id(), std::memory_order_release);
}

std::string TConnectionLease::BusyText(const TDBConnection& connection) {
    const std::string label = connection.Label();
    const TLeaseState& state = connection.Lease();
    const std::lock_guard guard(state.mutex);
    return BusyTextLocked(state, label);
}

bool TConnectionLease::BusyForOthers(const TDBConnection& connection) {
    const TLeaseState& state = connection.Lease();
    // Reads only atomics, without the mutex; after HandOff it returns true on every thread, the
    // taker's included.
    return state.held.load(std::memory_order_acquire) &&
           state.owner.load(std::memory_order_acquire) != std::this_thread::get_id();
}

bool TConnectionLease::Held(const TDBConnection& connection) {
    return connection.Lease().held.load(std::memory_order_acquire);
}

std::string TConnectionLease::Holder(const TDBConnection& connection) {
    const TLeaseState& state = connection.Lease();
    const std::lock_guard guard(state.mutex);
    return state.holder;
}

std::string TConnectionLease::Statement(const TDBConnection& connection) {
    const TLeaseState& state = connection.Lease();
    const std::lock_guard guard(state.mutex);
    return state.statement;
}

void TConnectionLease::CancelHolder(TDBConnection& connection) {
    TLeaseState& state = connection.Lease();
    {
        const std::lock_guard guard(state.mutex);
        // Nothing to cancel when the lease is free.
        if (state.depth == 0) return;
        // Under the lock: the holder cannot let go (and its stop go away)
        // meanwhile.
        if (state.onCancel) state.onCancel();
    }
    // Cancel runs after the lease mutex is released.
    connection.Cancel();
}

void TConnectionLease::Retire(TDBConnection& connection, std::unique_ptr<TDBStatement> statement) {
    if (statement == nullptr) return;
    TLeaseState& state = connection.Lease();
    std::unique_lock guard(state.mutex);
    // When another thread holds the lease, the statement waits for that holder's last Release.
    // When the lease is free or held by the caller, it is freed now, after unlocking, because its
    // destructor locks the same mutex.
    if (state.depth > 0 && state.owner.load() != std::this_thread::get_id()) {
        state.retired.push_back(std::move(statement));
        return;
    }
    guard.unlock();
    statement.reset();
}

}  // namespace tessaport
