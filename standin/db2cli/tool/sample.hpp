// The SAMPLE database: made-up data over several schemas and every DB2 type,
// plus the wide benchmark table BENCH.ORDERS.
#pragma once

#include <filesystem>
#include <string>

namespace db2standin {

constexpr long long kDefaultOrderRows = 100000;

// (Re)creates the database SAMPLE from scratch, user db2inst1/db2inst1.
void createSample(const std::filesystem::path& home, long long orderRows);
// Rebuilds only BENCH.ORDERS of an existing database with the given rows.
void createOrders(const std::filesystem::path& home, const std::string& database, long long orderRows);

}  // namespace db2standin
