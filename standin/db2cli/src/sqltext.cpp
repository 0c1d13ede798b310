/*
 * Turns DB2 SQL text into SQLite text. tokenize splits the input into words, quoted identifiers,
 * string literals, numbers, parameter markers and punctuation, and drops comments; each token
 * records whether whitespace came before it so that render can rebuild the text. splitStatements
 * cuts a script at semicolon tokens, so a semicolon inside a literal does not split it. rewriteDb2
 * upper-cases every word and classifies the statement. It answers SET SCHEMA, CREATE SCHEMA,
 * COMMIT, ROLLBACK and the ignored statements without any SQL; every other statement passes in
 * order through exactDecimals, generic, wrapValues, shareAggregates (queries only) and the CREATE
 * TABLE, INDEX or VIEW rewrites, and is then rendered into the Rewritten result.
 */
#include "sqltext.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <initializer_list>
#include <map>

#include "text.hpp"

namespace db2standin {

namespace {

// Bytes of 0x80 and above count as letters, so a UTF-8 name stays one word; digits may continue a
// word but never start one.
bool wordStart(unsigned char c) { return std::isalpha(c) || c == '_' || c >= 0x80 || c == '$' || c == '#' || c == '@'; }
bool wordChar(unsigned char c) { return wordStart(c) || std::isdigit(c); }

}  // namespace

// An unterminated string, quoted name or block comment runs to the end of the input without an
// error.
std::vector<Token> tokenize(std::string_view s) {
  std::vector<Token> out;
  // Set by whitespace or a comment and cleared by each push, so the flag belongs to the token that
  // follows the gap.
  bool space = false;
  std::size_t i = 0;
  const std::size_t n = s.size();
  auto push = [&](TokKind k, std::size_t b, std::size_t e) {
    out.push_back(Token{k, std::string(s.substr(b, e - b)), space});
    space = false;
  };
  while (i < n) {
    auto c = static_cast<unsigned char>(s[i]);
    if (std::isspace(c)) {
      space = true;
      ++i;
    } else if (c == '-' && i + 1 < n && s[i + 1] == '-') {
      while (i < n && s[i] != '\n') ++i;
      // The scan stops at the newline, which the next round then reads as whitespace.
      space = true;
    } else if (c == '/' && i + 1 < n && s[i + 1] == '*') {
      auto e = s.find("*/", i + 2);
      i = e == std::string_view::npos ? n : e + 2;
      space = true;
    } else if (c == '\'' || c == '"') {
      // b keeps the opening quote, so the token text includes both quotes; a doubled quote ('' or
      // "") is an escaped quote and does not end the token.
      std::size_t b = i++;
      while (i < n) {
        if (s[i] == static_cast<char>(c)) {
          if (i + 1 < n && s[i + 1] == static_cast<char>(c)) {
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        ++i;
      }
      // A single quote gives a String literal; a double quote gives a Quoted identifier.
      push(c == '\'' ? TokKind::String : TokKind::Quoted, b, i);
    } else if (std::isdigit(c) || (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
      // Digits, an optional fraction and an optional exponent form one number, and ".5" starts a
      // number as well.
      std::size_t b = i;
      while (i < n && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
      if (i < n && s[i] == '.') {
        ++i;
        while (i < n && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
      }
      if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t k = i + 1;
        if (k < n && (s[k] == '+' || s[k] == '-')) ++k;
        // The exponent is taken only when a digit follows the optional sign: "1E+5" is one number,
        // while "1EX" lexes as Number "1" followed by Word "EX".
        if (k < n && std::isdigit(static_cast<unsigned char>(s[k]))) {
          i = k;
          while (i < n && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
        }
      }
      push(TokKind::Number, b, i);
    } else if (wordStart(c)) {
      std::size_t b = i;
      while (i < n && wordChar(static_cast<unsigned char>(s[i]))) ++i;
      // Prefixed string literals: X'..' (hex), N'..', G'..', GX'..' keep the quotes.
      std::string w = upper(s.substr(b, i - b));
      // The prefix test uses the upper-cased word, so x'..' also counts; a prefix word not
      // followed directly by a quote stays an ordinary word.
      if (i < n && s[i] == '\'' && (w == "X" || w == "N" || w == "G" || w == "BX" || w == "GX")) {
        std::size_t q = i++;
        while (i < n) {
          if (s[i] == '\'') {
            if (i + 1 < n && s[i + 1] == '\'') {
              i += 2;
              continue;
            }
            ++i;
            break;
          }
          ++i;
        }
        // The hex prefixes X, BX and GX all come out as X'..'; N and G are dropped, so N'abc'
        // becomes the plain literal 'abc'.
        bool hex = w == "X" || w == "BX" || w == "GX";
        // The token is built directly because its text is no longer a slice of the input.
        out.push_back(Token{TokKind::String, (hex ? "X" : "") + std::string(s.substr(q, i - q)), space});
        space = false;
      } else {
        push(TokKind::Word, b, i);
      }
    } else if (c == '?') {
      push(TokKind::Param, i, i + 1);
      ++i;
    } else if (c == ':' && i + 1 < n && wordStart(static_cast<unsigned char>(s[i + 1]))) {
      // ":name" becomes one Param token, colon included; a colon not followed by a word start
      // falls through to punctuation.
      std::size_t b = i++;
      while (i < n && wordChar(static_cast<unsigned char>(s[i]))) ++i;
      push(TokKind::Param, b, i);
    } else {
      // Two-character operators become one token, for example "<=" in "a<=b"; any other character
      // becomes a one-character Punct token.
      static constexpr std::string_view two[] = {"||", "<=", ">=", "<>", "!=", "==", "<<", ">>"};
      std::size_t len = 1;
      for (auto t : two) {
        // substr at the last character yields a one-character view, so the comparison never reads
        // past the end.
        if (s.substr(i, 2) == t) len = 2;
      }
      push(TokKind::Punct, i, i + len);
      i += len;
    }
  }
  return out;
}

std::string render(const std::vector<Token>& tokens) {
  std::string r;
  for (const auto& t : tokens) {
    // Each gap in the input, comments included, becomes one space; no space is written before the
    // first token.
    if (t.space && !r.empty()) r.push_back(' ');
    r += t.text;
  }
  return r;
}

// An empty statement, as in ";;" or a trailing ";", produces no entry because flush skips an empty
// token list.
std::vector<std::string> splitStatements(std::string_view script) {
  std::vector<std::string> out;
  auto toks = tokenize(script);
  std::vector<Token> cur;
  auto flush = [&] {
    if (!cur.empty()) out.push_back(render(cur));
    cur.clear();
  };
  for (auto& t : toks) {
    if (t.kind == TokKind::Punct && t.text == ";") {
      flush();
    } else {
      cur.push_back(std::move(t));
    }
  }
  flush();
  return out;
}

// A word comes back as its text, which run has already upper-cased; a quoted name loses its outer
// quotes and has each doubled quote collapsed, so "a""b" gives a"b.
std::string identValue(const Token& t) {
  if (t.kind != TokKind::Quoted) return t.text;
  std::string r;
  for (std::size_t i = 1; i + 1 < t.text.size(); ++i) {
    r.push_back(t.text[i]);
    // Skips the second quote of an escaped pair.
    if (t.text[i] == '"') ++i;
  }
  return r;
}

namespace {

// In these builders, a word has a space before it by default and punctuation has none, which
// matches how render joins tokens.
Token word(std::string w, bool space = true) { return Token{TokKind::Word, std::move(w), space}; }
Token punct(std::string p, bool space = false) { return Token{TokKind::Punct, std::move(p), space}; }
Token quoted(const std::string& name, bool space = true) { return Token{TokKind::Quoted, quoteIdent(name), space}; }

bool isIdent(const Token& t) { return t.kind == TokKind::Word || t.kind == TokKind::Quoted; }

// Each pass rebuilds t_ from the previous pass's output. schema_ and database_ are references, so
// the strings passed to the constructor must outlive run.
class Rewriter {
 public:
  Rewriter(std::vector<Token> t, const std::string& schema, const std::string& database)
      : t_(std::move(t)), schema_(schema), database_(database) {}

  Rewritten run();

 private:
  std::vector<Token> t_;
  const std::string& schema_;
  const std::string& database_;
  // The result that the passes fill in; run returns it.
  Rewritten r_;

  // Out-of-range indexes simply fail to match, so the passes can look ahead without bounds checks.
  bool w(std::size_t i, std::string_view s) const { return i < t_.size() && t_[i].kind == TokKind::Word && t_[i].text == s; }
  bool p(std::size_t i, std::string_view s) const { return i < t_.size() && t_[i].kind == TokKind::Punct && t_[i].text == s; }
  bool wAny(std::size_t i, std::initializer_list<std::string_view> l) const {
    for (auto s : l) {
      if (w(i, s)) return true;
    }
    return false;
  }
  // Index of the ")" matching the "(" at i, or t_.size().
  std::size_t matching(std::size_t i) const {
    // Counts nesting from i; an unbalanced "(" leaves depth above zero and the scan returns
    // t_.size().
    int depth = 0;
    for (std::size_t k = i; k < t_.size(); ++k) {
      if (p(k, "(")) ++depth;
      if (p(k, ")") && --depth == 0) return k;
    }
    return t_.size();
  }
  void generic();
  void exactDecimals();
  void wrapValues();
  void shareAggregates();
  void createTable(std::size_t at);
  void createIndex(std::size_t at);
  void createView(std::size_t at);
  std::vector<Token> columnDef(std::vector<Token> item);
  void stripQualifier(std::vector<Token>& v, std::size_t from, const std::string& schema) const;
};

void Rewriter::generic() {
  std::vector<Token> o;
  o.reserve(t_.size());
  // Depends on run having classified the statement first; the FOR READ ONLY and FOR UPDATE clauses
  // are removed only in queries.
  const bool query = r_.kind == StmtKind::Query;
  for (std::size_t i = 0; i < t_.size(); ++i) {
    const Token& tk = t_[i];
    const bool sp = tk.space;
    // Looks at the output built so far. After DEFAULT, SQLite needs its CURRENT_TIMESTAMP keyword;
    // anywhere else a DB2_CURRENT_... () call is emitted.
    const bool afterDefault = !o.empty() && o.back().kind == TokKind::Word && o.back().text == "DEFAULT";
    auto fn = [&](const char* name) {
      o.push_back(word(name, sp));
      o.push_back(punct("("));
      o.push_back(punct(")"));
    };
    if (tk.kind == TokKind::Word) {
      const std::string& x = tk.text;
      std::string reg;
      std::size_t skip = 0;
      // "CURRENT X" names register X and skips one extra token; "CURRENT_X" drops the
      // eight-character "CURRENT_" prefix, so CURRENT_DATE gives DATE.
      if (x == "CURRENT" && i + 1 < t_.size() && t_[i + 1].kind == TokKind::Word) {
        reg = t_[i + 1].text;
        skip = 1;
      } else if (x == "CURRENT_TIMESTAMP" || x == "CURRENT_DATE" || x == "CURRENT_TIME" || x == "CURRENT_SCHEMA" ||
                 x == "CURRENT_USER" || x == "CURRENT_SERVER") {
        reg = x.substr(8);
      }
      if (!reg.empty()) {
        bool done = true;
        if (reg == "TIMESTAMP" || reg == "DATE" || reg == "TIME") {
          if (afterDefault) {
            o.push_back(word("CURRENT_" + reg, sp));
          } else {
            // For example, CURRENT TIMESTAMP in a select list becomes DB2_CURRENT_TIMESTAMP().
            fn(("DB2_CURRENT_" + reg).c_str());
          }
          // CURRENT TIMESTAMP(6): the precision is always 6 here.
          if (p(i + skip + 1, "(") && i + skip + 3 < t_.size() && p(i + skip + 3, ")")) skip += 3;
        } else if (reg == "SCHEMA" || reg == "SQLID" || reg == "PATH") {
          // The current schema is inserted as a string literal at rewrite time, so the prepared
          // statement keeps the schema that was current when it was prepared.
          o.push_back(Token{TokKind::String, quoteLiteral(schema_), sp});
        } else if (reg == "SERVER") {
          o.push_back(Token{TokKind::String, quoteLiteral(database_), sp});
        } else {
          // Other registers, such as CURRENT_USER, are not handled here and pass through
          // unchanged.
          done = false;
        }
        if (done) {
          i += skip;
          continue;
        }
      }
      // "FETCH FIRST 10 ROWS ONLY" becomes "LIMIT 10". The count defaults to 1 when omitted, and a
      // parameter marker may take its place; an incomplete pattern is left as written.
      if (x == "FETCH" && wAny(i + 1, {"FIRST", "NEXT"})) {
        std::size_t k = i + 2;
        std::string n = "1";
        if (k < t_.size() && (t_[k].kind == TokKind::Number || t_[k].kind == TokKind::Param)) n = t_[k++].text;
        if (wAny(k, {"ROW", "ROWS"}) && w(k + 1, "ONLY")) {
          o.push_back(word("LIMIT", sp));
          o.push_back(Token{TokKind::Number, n, true});
          // Leaves i on ONLY, so the loop increment skips it.
          i = k + 1;
          continue;
        }
      }
      if (x == "OPTIMIZE" && w(i + 1, "FOR") && i + 2 < t_.size() && t_[i + 2].kind == TokKind::Number &&
          wAny(i + 3, {"ROW", "ROWS"})) {
        // Drops the whole OPTIMIZE FOR n ROWS clause, because the loop increment also skips ROWS.
        i += 3;
        continue;
      }
      // An isolation clause is dropped only at the end of the statement or before ")", which keeps
      // it apart from a common table expression's WITH.
      if (x == "WITH" && wAny(i + 1, {"UR", "CS", "RS", "RR"}) && (i + 2 == t_.size() || p(i + 2, ")"))) {
        i += 1;
        continue;
      }
      // FOR READ ONLY and FOR FETCH ONLY are dropped, three tokens in all.
      if (x == "FOR" && query && wAny(i + 1, {"READ", "FETCH"}) && w(i + 2, "ONLY")) {
        i += 2;
        continue;
      }
      if (x == "FOR" && query && w(i + 1, "UPDATE")) {
        std::size_t k = i + 2;
        if (w(k, "OF")) {
          ++k;
          while (k < t_.size() && (isIdent(t_[k]) || p(k, ","))) ++k;
        }
        // A FOR UPDATE [OF columns] clause is dropped only when it reaches the end of the
        // statement; otherwise its tokens pass through.
        if (k == t_.size()) break;
      }
      // The string unit of CHARACTER_LENGTH, LENGTH and the like reaches the
      // registered function as a text.
      if ((x == "CODEUNITS16" || x == "CODEUNITS32" || x == "OCTETS") && !o.empty() &&
          o.back().kind == TokKind::Punct && o.back().text == ",") {
        o.push_back(Token{TokKind::String, quoteLiteral(x), sp});
        continue;
      }
      if (x == "SYSCAT" && p(i + 1, ".")) {
        // Only the qualifier is replaced, so SYSCAT.TABLES becomes SYSIBM.TABLES.
        o.push_back(word("SYSIBM", sp));
        continue;
      }
    }
    o.push_back(tk);
  }
  t_ = std::move(o);
}

void Rewriter::exactDecimals() {
  // SQLite would read such a constant as a double and lose digits that a
  // DB2 DECIMAL keeps; its exact text travels as bytes instead.
  auto isUnaryMinus = [](const std::vector<Token>& o) {
    // A "-" counts as a sign when it starts the statement, follows punctuation other than ")", or
    // follows one of the listed keywords. In "a - 1.5" and "(x) - 1.5" it is a binary minus.
    if (o.empty() || o.back().kind != TokKind::Punct || o.back().text != "-") return false;
    if (o.size() == 1) return true;
    const Token& before = o[o.size() - 2];
    if (before.kind == TokKind::Punct) return before.text != ")";
    return before.kind == TokKind::Word &&
           (before.text == "VALUES" || before.text == "SELECT" || before.text == "THEN" || before.text == "ELSE" ||
            before.text == "WHEN" || before.text == "AND" || before.text == "OR" || before.text == "DEFAULT");
  };
  std::vector<Token> o;
  o.reserve(t_.size());
  for (const Token& tk : t_) {
    if (tk.kind != TokKind::Number) {
      o.push_back(tk);
      continue;
    }
    const bool negative = isUnaryMinus(o);
    const std::string text = negative ? "-" + tk.text : tk.text;
    // Constants that needsExactDecimal does not flag stay Number tokens.
    if (!needsExactDecimal(text)) {
      o.push_back(tk);
      continue;
    }
    bool space = tk.space;
    // A folded sign is removed, its spacing is inherited, and the literal carries the sign:
    // "VALUES -1.50" yields one literal made from "-1.50".
    if (negative) {
      space = o.back().space;
      o.pop_back();
    }
    o.push_back(Token{TokKind::String, blobLiteral(text), space});
  }
  t_ = std::move(o);
}

void Rewriter::wrapValues() {
  std::vector<Token> o;
  o.reserve(t_.size() + 8);
  for (std::size_t i = 0; i < t_.size(); ++i) {
    o.push_back(t_[i]);
    // Only a VALUES not already followed by "(" is rewritten, so "VALUES (1, 2), (3, 4)" stays as
    // it is.
    if (!w(i, "VALUES") || i + 1 >= t_.size() || p(i + 1, "(")) continue;
    // DB2 "VALUES a, b" is two rows of one column: SQLite needs "VALUES (a), (b)".
    std::size_t k = i + 1;
    int depth = 0;
    bool open = false;
    for (; k < t_.size(); ++k) {
      // The list ends at a top-level ")", ";", set operator, ORDER, LIMIT or AS. This pass runs
      // after generic, so a LIMIT made from FETCH FIRST also ends it.
      bool stop = depth == 0 && (p(k, ")") || p(k, ";") || wAny(k, {"UNION", "EXCEPT", "INTERSECT", "ORDER", "LIMIT", "AS"}));
      if (stop) break;
      // A top-level comma closes the current row; commas inside a call such as f(a, b) are at
      // depth 1 and stay inside the row.
      if (depth == 0 && p(k, ",")) {
        if (open) o.push_back(punct(")"));
        open = false;
        o.push_back(t_[k]);
        continue;
      }
      if (!open) {
        o.push_back(punct("(", true));
        open = true;
      }
      if (p(k, "(")) ++depth;
      if (p(k, ")")) --depth;
      o.push_back(t_[k]);
    }
    if (open) o.push_back(punct(")"));
    // Leaves the stopping token for the outer loop to copy unchanged.
    i = k - 1;
  }
  t_ = std::move(o);
}

// A select list that asks several of COUNT, SUM, MIN and MAX of one argument
// (a column's count, sum and extremes, say) has them computed by one
// aggregate that reads the argument once a row; see DB2_AGGREGATES. Only the
// outermost select list's items that are nothing but such a call take part,
// and only when the argument has no parameter marker and nothing that may
// give another value at each evaluation.
void Rewriter::shareAggregates() {
  // Only statements that begin with SELECT take part; WITH and VALUES queries are left alone.
  if (!w(0, "SELECT")) return;
  struct Call {
    std::size_t begin;  // the aggregate's name
    std::size_t end;    // its closing ")"
    // One of C, S, N or X, for COUNT, SUM, MIN and MAX.
    char part;
    // The argument's token texts, each followed by \x1f, so "a+b" and "a + b" give the same key.
    std::string argument;
  };
  auto partOf = [&](std::size_t i) -> char {
    if (w(i, "COUNT")) return 'C';
    if (w(i, "SUM")) return 'S';
    if (w(i, "MIN")) return 'N';
    if (w(i, "MAX")) return 'X';
    return '\0';
  };
  auto steady = [&](std::size_t from, std::size_t to) {
    // Rejects an empty argument, a lone "*" (COUNT(*)), parameter markers, subqueries, DISTINCT or
    // ALL, volatile and sequence words, and the DB2_CURRENT_ calls made by generic.
    if (from >= to || (to - from == 1 && p(from, "*"))) return false;
    for (std::size_t k = from; k < to; ++k) {
      if (t_[k].kind == TokKind::Param) return false;
      if (t_[k].kind == TokKind::Word &&
          (wAny(k, {"SELECT", "DISTINCT", "ALL", "RAND", "RANDOM", "RANDOMBLOB", "GENERATE_UNIQUE", "NEXT", "PREVIOUS",
                    "NEXTVAL", "PREVVAL", "RAISE_ERROR"}) ||
           t_[k].text.rfind("DB2_CURRENT_", 0) == 0))
        return false;
    }
    return true;
  };
  std::vector<Call> calls;
  // itemStart marks where the current select-list item begins, just past SELECT and any ALL or
  // DISTINCT.
  std::size_t itemStart = wAny(1, {"ALL", "DISTINCT"}) ? 2 : 1;
  bool listEnded = false;
  for (std::size_t k = itemStart; k < t_.size() && !listEnded; ++k) {
    if (p(k, "(")) {
      // Jumps over each parenthesised group, so commas and FROM inside it end no item; unbalanced
      // parentheses leave the statement unchanged.
      k = matching(k);
      if (k == t_.size()) return;
      continue;
    }
    // The list ends at the first top-level FROM, so a select without FROM is never rewritten.
    listEnded = w(k, "FROM");
    if (!listEnded && !p(k, ",")) continue;
    const std::size_t b = itemStart;
    itemStart = k + 1;
    const char part = partOf(b);
    // The item must be exactly NAME(argument), with its ")" just before the comma or FROM. "SUM(a)
    // + 1" and "SUM(a) AS s" fail this test.
    if (part == '\0' || !p(b + 1, "(") || matching(b + 1) + 1 != k || !steady(b + 2, k - 1)) continue;
    std::string argument;
    for (std::size_t a = b + 2; a + 1 < k; ++a) argument += t_[a].text + '\x1f';
    calls.push_back(Call{b, k - 1, part, std::move(argument)});
  }
  if (!listEnded) return;
  // The parts each argument is asked for, as DB2_AGGREGATES names them.
  std::map<std::string, std::string> parts;
  for (const Call& c : calls) {
    // Collects, for each argument, the parts asked for in first-seen order and without duplicates.
    std::string& letters = parts[c.argument];
    if (letters.find(c.part) == std::string::npos) letters += c.part;
  }
  std::vector<Token> o;
  o.reserve(t_.size() + calls.size() * 8);
  std::size_t next = 0;
  for (const Call& c : calls) {
    std::string letters = parts[c.argument];
    // An argument asked for only one part is not rewritten; its tokens are copied later with the
    // text in between.
    if (letters.size() < 2) continue;
    // Sorting into CSNX order gives one spelling for each set: MAX(a), COUNT(a) gives "CX".
    std::sort(letters.begin(), letters.end(), [](char x, char y) {
      return std::string_view("CSNX").find(x) < std::string_view("CSNX").find(y);
    });
    // Copies the untouched tokens between the previous rewritten call and this one.
    o.insert(o.end(), t_.begin() + static_cast<std::ptrdiff_t>(next), t_.begin() + static_cast<std::ptrdiff_t>(c.begin));
    static const std::map<char, const char*> kPartFunctions = {
        {'C', "DB2_COUNT_OF"}, {'S', "DB2_SUM_OF"}, {'N', "DB2_MIN_OF"}, {'X', "DB2_MAX_OF"}};
    // "SUM(a), MAX(a)" becomes DB2_SUM_OF(DB2_AGGREGATES(a, 'SX')), DB2_MAX_OF(DB2_AGGREGATES(a,
    // 'SX')), with the letters written through quoteLiteral.
    o.push_back(word(kPartFunctions.at(c.part), t_[c.begin].space));
    o.push_back(punct("("));
    o.push_back(word("DB2_AGGREGATES", false));
    o.push_back(punct("("));
    o.insert(o.end(), t_.begin() + static_cast<std::ptrdiff_t>(c.begin + 2), t_.begin() + static_cast<std::ptrdiff_t>(c.end));
    o.push_back(punct(","));
    o.push_back(Token{TokKind::String, quoteLiteral(letters), true});
    o.push_back(punct(")"));
    o.push_back(punct(")"));
    next = c.end + 1;
  }
  // When no call was rewritten, t_ is left as it was.
  if (next == 0) return;
  o.insert(o.end(), t_.begin() + static_cast<std::ptrdiff_t>(next), t_.end());
  t_ = std::move(o);
}

void Rewriter::stripQualifier(std::vector<Token>& v, std::size_t from, const std::string& schema) const {
  std::vector<Token> o(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(from));
  for (std::size_t i = from; i < v.size(); ++i) {
    // An identifier that itself follows a dot is never taken as a qualifier, so in X.S.T only X
    // can be removed.
    bool prevDot = !o.empty() && o.back().kind == TokKind::Punct && o.back().text == ".";
    if (!prevDot && isIdent(v[i]) && i + 2 < v.size() && v[i + 1].kind == TokKind::Punct && v[i + 1].text == "." &&
        isIdent(v[i + 2]) && identValue(v[i]) == schema) {
      v[i + 2].space = v[i].space;
      // Together with the loop increment, skips the qualifier and its dot; the name at i+2 keeps
      // the qualifier's spacing and is copied in the next round.
      ++i;
      continue;
    }
    o.push_back(std::move(v[i]));
  }
  v = std::move(o);
}

std::vector<Token> Rewriter::columnDef(std::vector<Token> item) {
  auto iw = [&](std::size_t i, std::string_view s) {
    return i < item.size() && item[i].kind == TokKind::Word && item[i].text == s;
  };
  auto ip = [&](std::size_t i, std::string_view s) {
    return i < item.size() && item[i].kind == TokKind::Punct && item[i].text == s;
  };
  if (item.empty()) return item;
  // Table constraints are copied whole, except that a schema qualifier after REFERENCES is
  // removed: "REFERENCES S.T (b)" becomes "REFERENCES T (b)".
  if (iw(0, "PRIMARY") || iw(0, "UNIQUE") || iw(0, "CONSTRAINT") || iw(0, "FOREIGN") || iw(0, "CHECK")) {
    for (std::size_t i = 0; i < item.size(); ++i) {
      if (iw(i, "REFERENCES") && i + 3 < item.size() && isIdent(item[i + 1]) && ip(i + 2, ".")) {
        // Erases the schema word and its dot.
        item.erase(item.begin() + static_cast<std::ptrdiff_t>(i) + 1, item.begin() + static_cast<std::ptrdiff_t>(i) + 3);
      }
    }
    return item;
  }
  std::vector<Token> o;
  // The column name is always kept as the first token.
  o.push_back(item[0]);
  std::size_t i = 1;
  static const std::initializer_list<std::string_view> stops = {
      "NOT", "NULL", "DEFAULT", "PRIMARY", "UNIQUE", "GENERATED", "WITH", "CONSTRAINT", "REFERENCES",
      "CHECK", "COLLATE", "FOR", "INLINE", "COMPACT", "LOGGED", "CCSID", "IMPLICITLY"};
  std::vector<std::string> type;
  // Collects the type words until a stop word or a non-word appears, for example DOUBLE PRECISION
  // or CHARACTER VARYING.
  while (i < item.size() && item[i].kind == TokKind::Word) {
    bool stop = false;
    for (auto s : stops) stop = stop || item[i].text == s;
    if (stop) break;
    type.push_back(item[i++].text);
  }
  std::vector<Token> args;
  if (ip(i, "(")) {
    ++i;
    while (i < item.size() && !ip(i, ")")) {
      Token a = item[i++];
      // BLOB(1M), CLOB(10K): the multiplier letter follows the number directly.
      if (a.kind == TokKind::Number && i < item.size() && item[i].kind == TokKind::Word && !item[i].space &&
          (item[i].text == "K" || item[i].text == "M" || item[i].text == "G")) {
        long long v = std::atoll(a.text.c_str());
        v *= item[i].text == "K" ? 1024LL : item[i].text == "M" ? 1024LL * 1024 : 1024LL * 1024 * 1024;
        a.text = std::to_string(v);
        ++i;
      }
      a.space = false;
      args.push_back(a);
    }
    // If the ")" is missing, i moves past the end and the loop below does nothing.
    ++i;  // ")"
  }
  std::string base;
  // The type words joined by single spaces; the defaults and markers below test this text.
  for (auto& x : type) base += (base.empty() ? "" : " ") + x;
  bool bitData = false;
  IdentityColumn ident;
  bool isIdentity = false;
  std::vector<Token> rest;
  while (i < item.size()) {
    // "FOR <word> DATA" is dropped; only FOR BIT DATA sets bitData.
    if (iw(i, "FOR") && iw(i + 2, "DATA")) {
      bitData = bitData || iw(i + 1, "BIT");
      i += 3;
    } else if (iw(i, "CCSID")) {
      // Drops CCSID and the word after it; the following branches drop [NOT] LOGGED, [NOT] COMPACT
      // and INLINE LENGTH n.
      i += 2;
    } else if (iw(i, "NOT") && (iw(i + 1, "LOGGED") || iw(i + 1, "COMPACT"))) {
      i += 2;
    } else if (iw(i, "LOGGED") || iw(i, "COMPACT")) {
      i += 1;
    } else if (iw(i, "INLINE") && iw(i + 1, "LENGTH")) {
      i += 3;
    } else if (iw(i, "GENERATED") && (iw(i + 1, "ALWAYS") || iw(i + 1, "BY")) &&
               iw(i + (iw(i + 1, "ALWAYS") ? 2 : 3), "AS") && iw(i + (iw(i + 1, "ALWAYS") ? 3 : 4), "IDENTITY")) {
      ident.always = iw(i + 1, "ALWAYS");
      // Skips GENERATED ALWAYS AS IDENTITY (4 words) or GENERATED BY DEFAULT AS IDENTITY (5
      // words).
      i += ident.always ? 4 : 5;
      isIdentity = true;
      if (ip(i, "(")) {
        // Options run to the first ")" with no nesting. Only START WITH and INCREMENT BY are read,
        // and the whole group is removed: (START WITH -5, INCREMENT BY 2) gives start -5 and
        // increment 2.
        std::size_t e = i;
        while (e < item.size() && !ip(e, ")")) ++e;
        for (std::size_t k = i; k < e; ++k) {
          auto num = [&](std::size_t at) {
            long long sign = 1;
            if (ip(at, "-")) { sign = -1; ++at; }
            if (ip(at, "+")) ++at;
            // Past the end the value is 0, and so is any text that atoll cannot read.
            return at < item.size() ? sign * std::atoll(item[at].text.c_str()) : 0LL;
          };
          if (iw(k, "START") && iw(k + 1, "WITH")) ident.start = num(k + 2);
          if (iw(k, "INCREMENT") && iw(k + 1, "BY")) ident.increment = num(k + 2);
        }
        i = e + 1;
      }
    } else if (iw(i, "GENERATED") && (iw(i + 1, "ALWAYS") || (iw(i + 1, "BY") && iw(i + 2, "DEFAULT"))) &&
               iw(i + (iw(i + 1, "ALWAYS") ? 2 : 3), "FOR")) {
      // "CREATE TABLE": GENERATED ... FOR EACH ROW ON UPDATE AS ROW CHANGE
      // TIMESTAMP. Set when a row is inserted and whenever it is updated.
      const bool always = iw(i + 1, "ALWAYS");
      // Skips everything up to and including TIMESTAMP and adds DEFAULT CURRENT_TIMESTAMP in its
      // place; the column is recorded as 'R' together with its ALWAYS flag.
      std::size_t k = i + (always ? 2 : 3);
      while (k < item.size() && !iw(k, "TIMESTAMP")) ++k;
      i = k + 1;
      r_.generated.push_back(GeneratedColumn{identValue(item[0]), 'R', always});
      rest.push_back(word("DEFAULT"));
      rest.push_back(word("CURRENT_TIMESTAMP"));
    } else if (iw(i, "GENERATED") && iw(i + 1, "ALWAYS") && iw(i + 2, "AS") && ip(i + 3, "(")) {
      // "CREATE TABLE": GENERATED ALWAYS AS (expression); SQLite computes it
      // the same way.
      r_.generated.push_back(GeneratedColumn{identValue(item[0]), 'E', true});
      // Only GENERATED is copied in this step; later rounds copy the rest of the clause unchanged.
      rest.push_back(item[i++]);
    } else if (iw(i, "WITH") && iw(i + 1, "DEFAULT")) {
      // WITH is dropped and DEFAULT is kept. With no value given, a default is added by type:
      // "DATE WITH DEFAULT" gives DEFAULT CURRENT_DATE, VARCHAR gives DEFAULT '', and INTEGER
      // gives DEFAULT 0.
      ++i;
      rest.push_back(item[i++]);
      bool hasValue = i < item.size() && !(item[i].kind == TokKind::Word &&
                                           (item[i].text == "NOT" || item[i].text == "NULL" || item[i].text == "PRIMARY" ||
                                            item[i].text == "UNIQUE" || item[i].text == "CHECK"));
      if (!hasValue) {
        if (base == "DATE") rest.push_back(word("CURRENT_DATE"));
        else if (base == "TIME") rest.push_back(word("CURRENT_TIME"));
        else if (base == "TIMESTAMP") rest.push_back(word("CURRENT_TIMESTAMP"));
        else if (base.find("CHAR") != std::string::npos || base.find("GRAPHIC") != std::string::npos ||
                 base.find("LOB") != std::string::npos)
          rest.push_back(Token{TokKind::String, "''", true});
        else rest.push_back(Token{TokKind::Number, "0", true});
      }
    } else if (iw(i, "REFERENCES") && i + 3 < item.size() && isIdent(item[i + 1]) && ip(i + 2, ".")) {
      // An inline "REFERENCES S.T" loses its qualifier in the same way as in table constraints.
      rest.push_back(item[i]);
      i += 3;
    } else {
      rest.push_back(item[i++]);
    }
  }
  // A FOR BIT DATA column keeps the words in its declared type, so that the
  // catalogue can name it as DB2 does ("CHAR () FOR BIT DATA").
  if (bitData) {
    // For example, CHAR(10) FOR BIT DATA comes out as CHAR FOR BIT DATA BLOB(10).
    if (base == "CHAR" || base == "CHARACTER") base = "CHAR FOR BIT DATA BLOB";
    else if (base == "VARCHAR" || base == "CHARACTER VARYING" || base == "CHAR VARYING") base = "VARCHAR FOR BIT DATA BLOB";
    else if (base == "LONG VARCHAR") base = "LONG VARCHAR FOR BIT DATA BLOB";
  }
  // SQLite would give BINARY and VARBINARY NUMERIC affinity and turn a value
  // such as '123' into a number; the marker word BLOB keeps values as given.
  if (base == "BINARY" || base == "VARBINARY") base += " BLOB";
  // SQLite picks a column's affinity from its declared type; these DB2 types
  // would get NUMERIC (DECFLOAT: REAL) affinity, so a marker word makes them
  // TEXT: a DECFLOAT(34) keeps all 34 digits, its exponent and its special
  // values as the text DB2 shows.
  if (base == "GRAPHIC" || base == "VARGRAPHIC" || base == "LONG VARGRAPHIC" || base == "XML" || base == "DECFLOAT")
    base += " TEXT";
  // Each word of base becomes its own token; the type arguments are then attached after the last
  // word.
  std::size_t pos = 0;
  while (pos < base.size()) {
    auto e = base.find(' ', pos);
    if (e == std::string::npos) e = base.size();
    o.push_back(word(base.substr(pos, e - pos)));
    pos = e + 1;
  }
  if (!args.empty()) {
    o.push_back(punct("("));
    for (auto& a : args) o.push_back(a);
    o.push_back(punct(")"));
  }
  if (isIdentity) {
    // An INTEGER key would become SQLite's rowid, numbered by SQLite instead of by START WITH / INCREMENT BY.
    if (!o.empty() && o.size() >= 2 && o[1].kind == TokKind::Word && o[1].text == "INTEGER") o[1].text = "INT";
    ident.column = identValue(item[0]);
    r_.identity.push_back(ident);
    // The value is assigned after the insert, so the column must accept NULL for a moment.
    std::vector<Token> kept;
    for (std::size_t k = 0; k < rest.size(); ++k) {
      // Every NOT NULL pair left in the trailing constraints is removed.
      if (rest[k].kind == TokKind::Word && rest[k].text == "NOT" && k + 1 < rest.size() && rest[k + 1].text == "NULL") {
        ++k;
        continue;
      }
      kept.push_back(rest[k]);
    }
    rest = std::move(kept);
  }
  for (auto& x : rest) o.push_back(x);
  return o;
}

void Rewriter::createTable(std::size_t at) {
  // at: index of TABLE
  std::size_t k = at + 1;
  // head holds CREATE [UNIQUE] TABLE and, when present, IF NOT EXISTS.
  std::vector<Token> head(t_.begin(), t_.begin() + static_cast<std::ptrdiff_t>(k));
  if (w(k, "IF") && w(k + 1, "NOT") && w(k + 2, "EXISTS")) {
    for (int j = 0; j < 3; ++j) head.push_back(t_[k++]);
  }
  if (k >= t_.size() || !isIdent(t_[k])) return;
  std::string schema = schema_;
  if (p(k + 1, ".") && k + 2 < t_.size() && isIdent(t_[k + 2])) {
    schema = identValue(t_[k]);
    k += 2;
  }
  r_.createdSchema = schema;
  r_.createdTable = identValue(t_[k]);
  // The table name is always written qualified, with the current schema when none was given, and
  // createdSchema and createdTable report where it went.
  head.push_back(quoted(schema));
  head.push_back(punct("."));
  head.push_back(t_[k]);
  head.back().space = false;
  ++k;
  // Without a column list, the remaining tokens are copied untouched.
  if (!p(k, "(")) {
    // CREATE TABLE ... AS / LIKE: left to SQLite.
    for (; k < t_.size(); ++k) head.push_back(t_[k]);
    t_ = std::move(head);
    return;
  }
  // When the parentheses are unbalanced, end is t_.size() and the items run to the end of the
  // statement.
  std::size_t end = matching(k);
  head.push_back(punct("(", true));
  std::vector<Token> item;
  int depth = 0;
  bool first = true;
  auto flush = [&] {
    // Each top-level item is rewritten by columnDef, and commas are put back between the items.
    auto def = columnDef(std::move(item));
    item.clear();
    if (!first) head.push_back(punct(","));
    first = false;
    for (auto& x : def) head.push_back(std::move(x));
  };
  for (std::size_t i = k + 1; i < end; ++i) {
    if (p(i, "(")) ++depth;
    if (p(i, ")")) --depth;
    if (depth == 0 && p(i, ",")) {
      flush();
      continue;
    }
    item.push_back(t_[i]);
  }
  flush();
  // Every token after the column list's ")" is dropped.
  head.push_back(punct(")"));
  // Table options after the column list (IN tablespace, COMPRESS, ...) have no meaning here.
  t_ = std::move(head);
}

void Rewriter::createIndex(std::size_t at) {
  // at: index of INDEX; CREATE [UNIQUE] INDEX [s.]name ON [s.]table (cols) [options]
  std::size_t k = at + 1;
  if (k >= t_.size() || !isIdent(t_[k])) return;
  std::size_t nameAt = k;
  // The index's own qualifier is discarded; the index is always placed in the schema of its table.
  if (p(k + 1, ".") && k + 2 < t_.size()) nameAt = k + 2;
  std::size_t on = nameAt + 1;
  // Without ON and a following table, the statement stays unchanged.
  if (!w(on, "ON") || on + 1 >= t_.size()) return;
  std::size_t tab = on + 1;
  std::string schema = schema_;
  bool tabQualified = p(tab + 1, ".") && tab + 2 < t_.size();
  if (tabQualified) schema = identValue(t_[tab]);
  std::size_t tabName = tabQualified ? tab + 2 : tab;
  r_.createdSchema = schema;
  std::vector<Token> o(t_.begin(), t_.begin() + static_cast<std::ptrdiff_t>(k));
  o.push_back(quoted(schema));
  o.push_back(punct("."));
  o.push_back(t_[nameAt]);
  o.back().space = false;
  o.push_back(t_[on]);
  // The table is written unqualified, because SQLite takes the table of a qualified index from
  // that index's own schema.
  o.push_back(t_[tabName]);
  o.back().space = true;
  std::size_t cols = tabName + 1;
  // Options after the column list are dropped; without a "(" all remaining tokens are kept.
  std::size_t end = p(cols, "(") ? matching(cols) : t_.size() - 1;
  for (std::size_t i = cols; i <= end && i < t_.size(); ++i) o.push_back(t_[i]);
  t_ = std::move(o);
}

void Rewriter::createView(std::size_t at) {
  std::size_t k = at + 1;
  if (k >= t_.size() || !isIdent(t_[k])) return;
  std::string schema = schema_;
  std::vector<Token> o(t_.begin(), t_.begin() + static_cast<std::ptrdiff_t>(k));
  if (p(k + 1, ".") && k + 2 < t_.size()) {
    schema = identValue(t_[k]);
    k += 2;
  }
  r_.createdSchema = schema;
  o.push_back(quoted(schema));
  o.push_back(punct("."));
  o.push_back(t_[k]);
  o.back().space = false;
  // The view's name is written before bodyFrom, so its own qualifier survives stripQualifier.
  std::size_t bodyFrom = o.size();
  for (std::size_t i = k + 1; i < t_.size(); ++i) o.push_back(t_[i]);
  // A view lives in its schema's file and sees only that file's tables.
  stripQualifier(o, bodyFrom, schema);
  t_ = std::move(o);
}

Rewritten Rewriter::run() {
  for (auto& tk : t_) {
    // Only Word tokens are upper-cased; quoted names and literals keep their case, and every later
    // test compares upper-case text.
    if (tk.kind == TokKind::Word) tk.text = upper(tk.text);
  }
  while (!t_.empty() && p(t_.size() - 1, ";")) t_.pop_back();
  r_.statementCount = t_.empty() ? 0 : 1;
  for (std::size_t i = 0; i + 1 < t_.size(); ++i) {
    if (p(i, ";")) {
      // Any ";" left before the last token means more than one statement; the count never goes
      // above 2.
      r_.statementCount = 2;
      break;
    }
  }
  if (t_.empty()) return r_;
  std::size_t first = 0;
  while (first < t_.size() && p(first, "(")) ++first;
  const std::string head = first < t_.size() && t_[first].kind == TokKind::Word ? t_[first].text : "";
  // Statements with any other first word keep the default kind of Rewritten.
  if (head == "SELECT" || head == "WITH" || head == "VALUES") r_.kind = StmtKind::Query;
  else if (head == "INSERT" || head == "UPDATE" || head == "DELETE" || head == "MERGE" || head == "REPLACE")
    r_.kind = StmtKind::Dml;
  else if (head == "CREATE" || head == "DROP" || head == "ALTER" || head == "RENAME") r_.kind = StmtKind::Ddl;

  auto identAt = [&](std::size_t i) -> std::string {
    if (i >= t_.size()) return {};
    // Accepts a string literal with its outer quotes removed, where doubled quotes are not
    // collapsed, or an identifier; anything else gives an empty string.
    if (t_[i].kind == TokKind::String) return t_[i].text.size() >= 2 ? t_[i].text.substr(1, t_[i].text.size() - 2) : "";
    return isIdent(t_[i]) ? identValue(t_[i]) : std::string();
  };
  if (head == "SET") {
    std::size_t k = 1;
    if (w(k, "CURRENT")) ++k;
    if (wAny(k, {"SCHEMA", "SQLID"})) {
      ++k;
      if (p(k, "=")) ++k;
      r_.kind = StmtKind::Special;
      r_.special = Special::SetSchema;
      // SET [CURRENT] SCHEMA|SQLID [=] name; the form with USER gives an empty argument. Other SET
      // statements go through the passes.
      r_.argument = w(k, "USER") ? std::string() : identAt(k);
      return r_;
    }
  }
  if (head == "CREATE" && w(1, "SCHEMA")) {
    r_.kind = StmtKind::Special;
    r_.special = Special::CreateSchema;
    r_.argument = identAt(2);
    return r_;
  }
  // Only bare COMMIT or ROLLBACK, optionally followed by WORK, is handled here; longer forms go on
  // as ordinary SQL.
  if ((head == "COMMIT" || head == "ROLLBACK") && (t_.size() == 1 || (t_.size() == 2 && w(1, "WORK")))) {
    r_.kind = StmtKind::Special;
    r_.special = head == "COMMIT" ? Special::Commit : Special::Rollback;
    return r_;
  }
  if (head == "COMMENT" || head == "LOCK" || head == "RUNSTATS") {
    r_.kind = StmtKind::Special;
    r_.special = Special::Ignore;
    return r_;
  }

  exactDecimals();
  generic();
  // wrapValues relies on the LIMIT that generic writes, and shareAggregates relies on generic's
  // DB2_CURRENT_ names, so this order matters.
  wrapValues();
  if (r_.kind == StmtKind::Query) shareAggregates();
  if (head == "CREATE") {
    std::size_t k = 1;
    // Skips UNIQUE so that CREATE UNIQUE INDEX reaches createIndex.
    if (w(k, "UNIQUE")) ++k;
    if (w(k, "TABLE")) createTable(k);
    else if (w(k, "INDEX")) createIndex(k);
    else if (w(k, "VIEW")) createView(k);
  }
  r_.sql = render(t_);
  return r_;
}

}  // namespace

// The schema and database strings are used only during this call; a statement of only semicolons
// or whitespace yields statementCount 0.
Rewritten rewriteDb2(std::string_view sql, const std::string& currentSchema, const std::string& database) {
  return Rewriter(tokenize(sql), currentSchema, database).run();
}

}  // namespace db2standin
