#pragma once

#include <optional>
#include <string>
#include <vector>

#include "db/access/db_access.h"

namespace tessaport::test {

// Every row of a query read with the given rows per fetch: each value's text,
// nullopt for NULL; a query that fails part way ends with a row holding only
// the error's message.
inline std::vector<std::vector<std::optional<std::string>>> AllRows(TDBConnection& connection, const std::string& sql,
                                                                    int fetchRows) {
    std::vector<std::vector<std::optional<std::string>>> rows;
    try {
        auto statement = connection.CreateStatement();
        statement->SetFetchRows(fetchRows);
        statement->SetSql(sql);
        statement->Open();
        for (; !statement->Eof(); statement->Next()) {
            auto& row = rows.emplace_back();
            for (int i = 0; i < statement->FieldCount(); ++i) {
                if (statement->IsNull(i)) {
                    row.emplace_back();
                } else {
                    row.emplace_back(std::string(statement->Text(i)));
                }
            }
        }
    } catch (const std::exception& error) {
        rows.push_back({std::string("error: ") + error.what()});
    }
    return rows;
}

}  // namespace tessaport::test
