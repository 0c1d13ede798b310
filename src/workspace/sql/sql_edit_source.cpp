/*
 * Decides whether a query's result can be written back to one table. It tokenizes the SQL, reads
 * the select list up to the top-level FROM, then the table name and alias, and refuses anything
 * that joins, groups or combines rows. The dictionary then gives the table's stored name, its
 * fields and its key columns, and every select item is matched to a table field. Key columns the
 * query does not select are spliced in before FROM, and each bare "*" is rewritten so they can
 * follow it. Every failure, a dictionary exception included, becomes a TSqlEditSource whose
 * refusal begins with kEditNeedsOneKeyedTable.
 */
#include "workspace/sql/sql_edit_source.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "db/access/db_access.h"
#include "db/db_dictionary.h"
#include "db/db_helper.h"
#include "platform/strings.h"

namespace tessaport {

namespace {

// One lexical token; begin and end are byte offsets into the SQL, end one past the last character
// including any closing quote, so later code can cut and splice the original text.
struct TToken {
    enum class TKind { Word, Quoted, String, Number, Symbol };
    TKind kind = TKind::Symbol;
    std::string value;  // a quoted name without its quotes
    size_t begin = 0;
    size_t end = 0;

    // Unquoted words and quoted identifiers both count as names; single-quoted strings do not.
    bool IsName() const { return kind == TKind::Word || kind == TKind::Quoted; }
    // Only unquoted words match a keyword, case-insensitively through SameText, so a quoted "from"
    // stays a plain name.
    bool Is(std::string_view word) const { return kind == TKind::Word && SameText(value, word); }
    bool IsSymbol(char symbol) const { return kind == TKind::Symbol && value.size() == 1 && value[0] == symbol; }
};

// Bytes of 0x80 and above count as name characters, so the bytes of a multibyte UTF-8 letter stay
// inside one word.
bool IsNameChar(unsigned char c) {
    return std::isalnum(c) != 0 || c == '_' || c == '$' || c == '#' || c == '@' || c >= 0x80;
}

// The tokens of an SQL text; comments are dropped. An unterminated quote
// runs to the end of the text.
std::vector<TToken> Tokenize(std::string_view sql) {
    std::vector<TToken> tokens;
    size_t i = 0;
    const size_t n = sql.size();
    while (i < n) {
        const auto c = static_cast<unsigned char>(sql[i]);
        if (std::isspace(c) != 0) {
            ++i;
        } else if (sql.substr(i, 2) == "--") {
            i = std::min(sql.find('\n', i), n);
        } else if (sql.substr(i, 2) == "/*") {
            const size_t close = sql.find("*/", i + 2);
            i = close == std::string_view::npos ? n : close + 2;
        } else if (c == '\'' || c == '"' || c == '`' || c == '[') {
            // Brackets close with ']' and the other quotes close with themselves; end starts at n
            // so an unterminated quote spans the rest of the text.
            const char close = c == '[' ? ']' : static_cast<char>(c);
            TToken token{c == '\'' ? TToken::TKind::String : TToken::TKind::Quoted, {}, i, n};
            size_t j = i + 1;
            while (j < n) {
                if (sql[j] == close) {
                    // A doubled closing quote inside the token stands for one quote character,
                    // e.g. 'it''s' gives it's; inside brackets the first ']' always closes.
                    if (close != ']' && j + 1 < n && sql[j + 1] == close) {
                        token.value += close;
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                token.value += sql[j++];
            }
            token.end = j;
            tokens.push_back(std::move(token));
            i = j;
        } else if (IsNameChar(c)) {
            // A token that starts with a digit also takes dots, so 1.5 is one Number, while a.b,
            // starting with a letter, splits into a, '.', b.
            size_t j = i;
            while (j < n && (IsNameChar(static_cast<unsigned char>(sql[j])) ||
                             (std::isdigit(c) != 0 && sql[j] == '.')))
                ++j;
            tokens.push_back({std::isdigit(c) != 0 ? TToken::TKind::Number : TToken::TKind::Word,
                              std::string(sql.substr(i, j - i)), i, j});
            i = j;
        } else {
            // Every other character, including '.', ',', '(' and '*', becomes a one-character
            // Symbol.
            tokens.push_back({TToken::TKind::Symbol, std::string(1, sql[i]), i, i + 1});
            ++i;
        }
    }
    return tokens;
}

// One item of the select list: a column of the table or all of them.
struct TSelectItem {
    bool star = false;
    std::string qualifier;  // the table or alias before the column or "*"
    // Points into the token vector given to ReadItem, so it is valid only while that vector lives.
    const TToken* column = nullptr;
    size_t starAt = std::string::npos;  // where an unqualified "*" stands
};

// Reads tokens [from, to) as one select item and returns nullopt for anything but a dotted name or
// a star: an expression, call, literal or empty range. For "t.a AS b" column is a and qualifier is
// t; for "t.*" star is set and starAt stays npos.
std::optional<TSelectItem> ReadItem(const std::vector<TToken>& tokens, size_t from, size_t to) {
    TSelectItem item;
    // [qualifier "."]... then "*" or a column, then an optional [AS] alias.
    size_t i = from;
    std::vector<const TToken*> path;
    while (i < to) {
        if (tokens[i].IsSymbol('*')) {
            item.star = true;
            // Only a bare "*" records its offset, because FindEditSource later rewrites that one
            // to qualifier.*; a qualified star needs no rewrite.
            if (path.empty()) item.starAt = tokens[i].begin;
            ++i;
            break;
        }
        if (!tokens[i].IsName()) return std::nullopt;
        path.push_back(&tokens[i++]);
        if (i < to && tokens[i].IsSymbol('.')) {
            ++i;
            continue;
        }
        break;
    }
    if (item.star) {
        // Nothing, not even an alias, may follow a star.
        if (i != to) return std::nullopt;
    } else {
        if (path.empty()) return std::nullopt;
        item.column = path.back();
        path.pop_back();
        if (i < to && tokens[i].Is("as")) ++i;
        // The alias is skipped: columns are matched by the table's name for them, not by what the
        // result calls them.
        if (i < to && tokens[i].IsName()) ++i;
        if (i != to) return std::nullopt;
    }
    // Only the part just before the column is kept, so schema.table.col keeps table.
    if (!path.empty()) item.qualifier = path.back()->value;
    return item;
}

// Words that may follow "FROM table [alias]" in a query of one table.
bool EndsTableReference(const TToken& token) {
    for (const char* word : {"where", "order", "limit", "fetch", "offset", "for", "optimize", "with"})
        if (token.Is(word)) return true;
    return false;
}

// Words after which the rows are no longer one table's rows.
bool CombinesRows(const TToken& token) {
    for (const char* word : {"union", "intersect", "except", "minus", "group", "having", "join", "window"})
        if (token.Is(word)) return true;
    return false;
}

// Words that cannot be a table alias: clause starts, set operators and join words, so "FROM t
// WHERE" does not read WHERE as t's alias.
bool IsClauseWord(const TToken& token) {
    return EndsTableReference(token) || CombinesRows(token) || token.Is("natural") || token.Is("inner") ||
           token.Is("left") || token.Is("right") || token.Is("full") || token.Is("cross") || token.Is("outer");
}

// Every refusal is kEditNeedsOneKeyedTable, a space, then the reason.
TSqlEditSource Refuse(const std::string& why) {
    TSqlEditSource source;
    source.refusal = std::string(kEditNeedsOneKeyedTable) + " " + why;
    return source;
}

}  // namespace

TSqlEditSource FindEditSource(const std::string& sql, TDBDictionary& dictionary) {
    const char* notOneTable = "This result is not a plain query of one table.";
    const std::vector<TToken> tokens = Tokenize(sql);
    // count leaves out trailing semicolons, so "select * from t;" is one statement, while a
    // semicolon earlier in the text is refused further down.
    size_t count = tokens.size();
    while (count > 0 && tokens[count - 1].IsSymbol(';')) --count;
    if (count == 0 || !tokens[0].Is("select")) return Refuse(notOneTable);
    size_t i = 1;
    // DISTINCT may merge several table rows into one, so it refuses; ALL changes nothing and is
    // skipped.
    if (i < count && tokens[i].Is("distinct")) return Refuse(notOneTable);
    if (i < count && tokens[i].Is("all")) ++i;

    // The select list, up to the FROM outside brackets.
    std::vector<TSelectItem> items;
    // Items split at top-level commas; depth hides commas inside brackets, so f(a, b) reaches
    // ReadItem whole and is refused as computed.
    size_t itemStart = i;
    size_t fromAt = 0;
    int depth = 0;
    for (; i < count; ++i) {
        const TToken& token = tokens[i];
        if (token.IsSymbol('(')) ++depth;
        if (token.IsSymbol(')')) --depth;
        if (depth != 0) continue;
        const bool from = token.Is("from");
        if (!from && !token.IsSymbol(',')) continue;
        // An item is read when its comma or the FROM closes it; the FROM also ends the list.
        const std::optional<TSelectItem> item = ReadItem(tokens, itemStart, i);
        if (!item) return Refuse("A column of this result is computed, not a column of the table.");
        items.push_back(*item);
        itemStart = i + 1;
        if (from) {
            fromAt = i;
            break;
        }
    }
    // fromAt stays 0 when no top-level FROM was found; a real FROM cannot be token 0, which is
    // SELECT.
    if (fromAt == 0) return Refuse(notOneTable);

    // FROM [schema "."] table [[AS] alias], then nothing that adds rows.
    i = fromAt + 1;
    std::vector<const TToken*> name;
    // Dotted name parts are collected; an unquoted clause word ends the name, while a quoted name
    // is taken even if it spells a keyword. "a.b.c" collects three parts and is refused below.
    while (i < count && tokens[i].IsName() && !(tokens[i].kind == TToken::TKind::Word && IsClauseWord(tokens[i]))) {
        name.push_back(&tokens[i++]);
        if (i < count && tokens[i].IsSymbol('.')) {
            ++i;
            continue;
        }
        break;
    }
    if (name.empty() || name.size() > 2) return Refuse(notOneTable);
    // The byte span of the name as written, used as the qualifier of added columns when there is
    // no alias.
    const size_t tableBegin = name.front()->begin;
    const size_t tableEnd = name.back()->end;
    const TToken* alias = nullptr;
    if (i < count && tokens[i].Is("as")) ++i;
    if (i < count && tokens[i].IsName() && !(tokens[i].kind == TToken::TKind::Word && IsClauseWord(tokens[i])))
        alias = &tokens[i++];
    // After the table and alias only a clause that keeps one table's rows may follow; a comma (a
    // second table) or a JOIN is refused here.
    if (i < count && !EndsTableReference(tokens[i])) return Refuse(notOneTable);
    depth = 0;
    // The rest is checked at top level only: a UNION or GROUP inside brackets, as in a subquery in
    // WHERE, is allowed, but one outside refuses, as does a semicolon, which starts another
    // statement.
    for (; i < count; ++i) {
        if (tokens[i].IsSymbol('(')) ++depth;
        if (tokens[i].IsSymbol(')')) --depth;
        if (depth == 0 && (CombinesRows(tokens[i]) || tokens[i].IsSymbol(';'))) return Refuse(notOneTable);
    }

    // The table as the database names it.
    const bool db2 = dictionary.SupportsSchemas();
    // With schemas, unquoted words are upper-cased and then compared exactly, while quoted names
    // keep their case; without schemas names are compared case-insensitively instead.
    const auto asWritten = [db2](const TToken& token) {
        return db2 && token.kind == TToken::TKind::Word ? UpperCase(token.value) : token.value;
    };
    TSqlEditSource source;
    const std::string written = asWritten(*name.back());
    std::vector<std::string> keys;
    try {
        // A schema prefix without schema support is accepted only when it is main, and is then
        // dropped.
        if (name.size() == 2) {
            source.schema = asWritten(*name.front());
            if (!db2) {
                if (!SameText(source.schema, "main")) return Refuse(notOneTable);
                source.schema.clear();
            }
        } else if (db2) {
            // With no prefix, the table is looked up in the dictionary's current schema.
            source.schema = dictionary.GetCurrentSchema();
        }
        const std::vector<std::string> tables = dictionary.GetTables(source.schema);
        // Finds the written name among the schema's tables, exact with schemas and
        // case-insensitive without; the stored spelling is kept for the statements that write
        // rows.
        const auto found = std::find_if(tables.begin(), tables.end(), [&](const std::string& table) {
            return db2 ? table == written : SameText(table, written);
        });
        if (found == tables.end()) return Refuse(written + " is not a table.");
        source.table = *found;

        const TTableInfo info = dictionary.GetTableInfo(source.schema, source.table);
        for (const std::string& field : info.FieldNames) {
            // A field is a key when its KeyFields value is neither empty nor "0".
            const std::string flag = info.KeyFields.Value(field);
            if (!flag.empty() && flag != "0") keys.push_back(field);
        }
        // With schemas and no primary key, the first entry GetUniqueIndexFields returns is used,
        // trimmed and unquoted.
        if (keys.empty() && db2) {
            const std::vector<std::string> unique = dictionary.GetUniqueIndexFields(source.schema, source.table);
            if (!unique.empty()) keys.push_back(UnquoteName(Trim(unique.front())));
        }
        // Without schemas a keyless table is identified by rowid; with schemas a table with no key
        // at all is refused.
        source.rowid = keys.empty() && !db2;
        if (keys.empty() && !source.rowid) return Refuse(source.table + " has no primary key or unique index.");

        // Each result column is one of the table's.
        const auto refersToTable = [&](const std::string& qualifier) {
            // An unqualified column is taken as the table's.
            if (qualifier.empty()) return true;
            // A qualifier the query got wrong is the database's to refuse.
            return SameText(qualifier, alias != nullptr ? alias->value : written);
        };
        // Items map, in order, to table fields, and a star expands to every field, so columns
        // lines up with the result's columns one to one.
        for (const TSelectItem& item : items) {
            if (!refersToTable(item.qualifier)) return Refuse(notOneTable);
            if (item.star) {
                source.columns.insert(source.columns.end(), info.FieldNames.begin(), info.FieldNames.end());
                continue;
            }
            const std::string column = asWritten(*item.column);
            const auto field = std::find_if(info.FieldNames.begin(), info.FieldNames.end(), [&](const std::string& f) {
                return db2 ? f == column : SameText(f, column);
            });
            if (field == info.FieldNames.end())
                return Refuse("A column of this result is computed, not a column of the table.");
            source.columns.push_back(*field);
        }
    } catch (const std::exception& error) {
        // A dictionary exception becomes a refusal carrying its message.
        return Refuse(error.what());
    }

    // Key columns the query does not select are added after its own, taken
    // through the alias or the table as written; an unqualified "*" gets the
    // same qualifier, since DB2 takes no other column beside a bare "*".
    const std::string qualifier =
        alias != nullptr ? sql.substr(alias->begin, alias->end - alias->begin) : sql.substr(tableBegin, tableEnd - tableBegin);
    const TDBHelper& helper = dictionary.Helper();
    std::string added;
    // A key that is already selected is pointed at by its index; otherwise it is appended to
    // columns, counted as hidden and added to the SELECT text. With rowid the column is always
    // appended. For "select name from t" with key id: columns becomes name, id, keyColumns is {1},
    // hiddenColumns is 1, and added holds ", t." and the quoted id.
    const auto addKey = [&](const std::string& column, const std::string& expression) {
        const auto at = std::find(source.columns.begin(), source.columns.end(), column);
        if (at != source.columns.end() && !source.rowid) {
            source.keyColumns.push_back(static_cast<int>(at - source.columns.begin()));
            return;
        }
        source.keyColumns.push_back(static_cast<int>(source.columns.size()));
        source.columns.push_back(column);
        ++source.hiddenColumns;
        added += ", " + qualifier + "." + expression;
    };
    // rowid is added unquoted; keys is empty whenever rowid is set.
    if (source.rowid) addKey("rowid", "rowid");
    for (const std::string& key : keys) addKey(key, helper.QuoteName(key));

    source.sql = sql;
    if (!added.empty()) {
        // Inserting before FROM comes first: every star offset lies before FROM, so the insertion
        // does not move them.
        source.sql.insert(tokens[fromAt].begin, added + " ");
        // Back to front, so the places before stay where they are.
        for (auto item = items.rbegin(); item != items.rend(); ++item)
            if (item->starAt != std::string::npos) source.sql.replace(item->starAt, 1, qualifier + ".*");
    }
    return source;
}

}  // namespace tessaport
