// DB2 SQL text: a small tokenizer and the rewriting of DB2 SQL into SQL that
// SQLite runs over the per-schema database files.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace db2standin {

enum class TokKind { Word, Quoted, String, Number, Param, Punct };

struct Token {
  TokKind kind;
  std::string text;    // as emitted; Word is folded to upper case by the rewriter
  bool space = false;  // whitespace or a comment before it
};

std::vector<Token> tokenize(std::string_view sql);
// The name an identifier token stands for: a delimited one without its quotes.
std::string identValue(const Token& t);
std::string render(const std::vector<Token>& tokens);
// Splits a script at top-level ";" (outside strings, identifiers and comments).
// Statements are trimmed; empty ones are dropped.
std::vector<std::string> splitStatements(std::string_view script);

enum class StmtKind { Query, Dml, Ddl, Special, Other };
enum class Special { None, SetSchema, CreateSchema, Commit, Rollback, Ignore };

struct IdentityColumn {
  std::string column;
  long long start = 1;
  long long increment = 1;
  bool always = false;
};

// A generated column that is not an identity column: a row-change timestamp
// ('R') or a column computed from an expression ('E').
struct GeneratedColumn {
  std::string column;
  char kind = 'E';
  bool always = true;
};

struct Rewritten {
  std::string sql;  // SQLite text (empty for special statements)
  StmtKind kind = StmtKind::Other;
  Special special = Special::None;
  std::string argument;                 // schema of SET SCHEMA / CREATE SCHEMA
  std::string createdSchema;            // CREATE TABLE / VIEW / INDEX: schema of the object
  std::string createdTable;             // CREATE TABLE: table name
  std::vector<IdentityColumn> identity;  // CREATE TABLE: identity columns
  std::vector<GeneratedColumn> generated;  // CREATE TABLE: other generated columns
  int statementCount = 0;               // significant statements in the text (more than 1 is an error)
};

// Rewrites one DB2 statement. currentSchema qualifies created objects;
// database is the value of CURRENT SERVER.
Rewritten rewriteDb2(std::string_view sql, const std::string& currentSchema, const std::string& database);

}  // namespace db2standin
