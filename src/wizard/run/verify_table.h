#pragma once

#include <QPointer>

#include <mutex>
#include <vector>

#include "convert/table_verifier.h"

class QLabel;
class QTableWidget;

namespace tessaport {

// The verification table of a run: one row per table with its result, the
// row counts of both sides and what differs. Results arrive on the run's
// thread and are shown by the window's thread when it flushes; the table
// and its caption stay hidden until the first result.
class TPostedVerifyTable {
public:
    // Columns of the grid, in order.
    static constexpr int kColumns = 5;

    // caption may be null.
    TPostedVerifyTable(QTableWidget& grid, QLabel* caption);

    // Any thread.
    void Clear();
    void Add(const TVerifyResult& result);
    // Window thread.
    void Flush();

    // The details cell of a result: what differs, or why it was not verified.
    static std::string Details(const TVerifyResult& result);

private:
    void Show(const TVerifyResult& result);

    std::mutex mutex_;
    bool cleared_ = false;
    std::vector<TVerifyResult> pending_;
    QPointer<QTableWidget> grid_;
    QPointer<QLabel> caption_;
};

}  // namespace tessaport
