#include "erp/contract.h"

#include "erp/plant.h"
#include "platform/db/connection.h"
#include "platform/db/session.h"
#include "platform/db/dialect.h"
#include "platform/db/sql_lexer.h"
#include "platform/db/stored_units.h"
#include "platform/db/value.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <string_view>

namespace erp {
std::string_view embeddedContractText();   // generated from docs/plant-database-contract.md
}

namespace erp::contract {

using db::Token;

// These words go into the document's kind column and kindOf() reads them back, so changing one
// makes rows of existing documents parse as Unknown.
QString kindName(Kind kind) {
  switch (kind) {
    case Kind::Table: return QStringLiteral("table");
    case Kind::Column: return QStringLiteral("column");
    case Kind::Sequence: return QStringLiteral("sequence");
    case Kind::Unit: return QStringLiteral("stored unit");
    case Kind::Unknown: break;
  }
  return QStringLiteral("unknown");
}

namespace {

// Tries kindName() of the four real kinds, which keeps both directions in step. A new kind has to
// be added to this list as well, or its rows come back as Unknown.
Kind kindOf(const QString& name) {
  for (Kind k : {Kind::Table, Kind::Column, Kind::Sequence, Kind::Unit})
    if (kindName(k) == name) return k;
  return Kind::Unknown;
}

}  // namespace

// Both arguments must already be in upper case, TABLE as SCHEMA.TABLE, because readStandIn()
// stores the keys that way. An unknown table gives false, not an error.
bool StandIn::hasColumn(const QString& table, const QString& column) const {
  const auto t = tables.constFind(table);
  return t != tables.constEnd() && t->contains(column);
}

// Copies the schema into memory, so the result stays usable after the connection is gone.
StandIn readStandIn(db::Connection& c) {
  StandIn s;
  const db::Rows tables = c.select(QStringLiteral(
      "SELECT NAME FROM SQLITE_MASTER WHERE TYPE IN ('table', 'view') AND INSTR(NAME, '__') > 0 ORDER BY NAME"));
  for (const auto& row : tables.rows) {
    const QString stored = db::toText(row[0]);
    // The query guarantees a "__", so sep is not negative. The first one splits: S__ITEM__LOG
    // becomes S.ITEM__LOG if S is a plant schema, and other prefixes are passed over.
    const int sep = stored.indexOf(QLatin1String("__"));
    const QString schema = stored.left(sep).toUpper();
    if (!db::isPlantSchema(schema)) continue;
    const QString name = schema + '.' + stored.mid(sep + 2).toUpper();
    const db::Rows cols = c.select(QStringLiteral("SELECT NAME, TYPE FROM PRAGMA_TABLE_INFO(:T)"), {{QStringLiteral("T"), stored}});
    // Creates the entry even when no column follows, so the table still counts as known.
    auto& columns = s.tables[name];
    for (const auto& col : cols.rows) columns.insert(db::toText(col[0]).toUpper(), db::toText(col[1]).toUpper());
  }
  for (const auto& row : c.select(QStringLiteral("SELECT NAME FROM SYS_SEQUENCES")).rows) s.sequences.insert(db::toText(row[0]).toUpper());
  return s;
}

namespace {

// ---- C++ string literals, grouped by the C++ statement they stand in.

struct Literal {
  QString text;
  int line;
};

struct Chunk {
  QString text;
  int line;
};

// The string literals of a C++ source, one chunk per C++ statement (literals up to a ';' outside
// them). Literals that are a single word (parameter and field names) are left out.
std::vector<Chunk> literalChunks(const QString& src) {
  std::vector<Chunk> chunks;
  std::vector<Literal> current;
  // Closes the current chunk. Pieces are joined with a space, so "SELECT A" and "FROM S.T" on two
  // lines do not run together. The chunk carries the line of its first kept literal, and a
  // statement with no kept literal yields no chunk.
  const auto flush = [&] {
    QStringList parts;
    for (const Literal& l : current) parts << l.text;
    if (!current.empty()) chunks.push_back({parts.join(QLatin1Char(' ')), current.front().line});
    current.clear();
  };
  static const QRegularExpression singleWord(QStringLiteral(R"(^\s*[A-Za-z_][A-Za-z0-9_]*\s*$)"));
  static const QRegularExpression placeholder(QStringLiteral(R"(%\d+)"));
  // Placeholders go before the single-word test, so "%1 QTY" is reduced to one word and dropped,
  // while "%1.QTY" leaves ".QTY" and is kept.
  const auto keep = [&](QString text, int line) {
    text.remove(placeholder);   // QString::arg() places: the SQL around them is what counts
    if (!text.trimmed().isEmpty() && !singleWord.match(text).hasMatch()) current.push_back({std::move(text), line});
  };
  int line = 1;
  const int n = src.size();
  bool lineStart = true;
  for (int i = 0; i < n; ++i) {
    const QChar ch = src[i];
    if (ch == '\n') {
      ++line;
      lineStart = true;
      continue;
    }
    // Skipped so that the quoted path of an include does not become a literal.
    if (lineStart && ch == '#') {   // preprocessor line
      while (i < n && src[i] != '\n') ++i;
      // One step back, so the loop's increment lands on the newline and the branch above counts
      // it.
      --i;
      continue;
    }
    if (!ch.isSpace()) lineStart = false;
    if (ch == '/' && i + 1 < n && src[i + 1] == '/') {
      while (i < n && src[i] != '\n') ++i;
      --i;
      continue;
    }
    if (ch == '/' && i + 1 < n && src[i + 1] == '*') {
      const int end = src.indexOf(QLatin1String("*/"), i + 2);
      const int stop = end < 0 ? n : end + 2;
      // The index jumps past the whole comment, so its newlines must be counted here or later
      // places would be too low.
      line += QStringView(src).mid(i, stop - i).count('\n');
      i = stop - 1;
      continue;
    }
    // Only semicolons outside literals and comments get here, so one inside an SQL block does not
    // cut the chunk.
    if (ch == ';') {
      flush();
      continue;
    }
    if (ch == '\'' ) {   // character literal (or a digit separator: skip one char)
      // Without this skip, a quoted '"' would open a string and a quoted ';' would end the chunk.
      // A backslash advances by two, so the escaped quote in '\'' does not end the literal early.
      int j = i + 1;
      while (j < n && src[j] != '\'' && src[j] != '\n') j += src[j] == '\\' ? 2 : 1;
      i = j;
      continue;
    }
    // An R at the end of an identifier does not open a raw string. The characters u, 8 and L
    // before it are let through because they end the prefixes of uR, u8R and LR.
    if (ch == 'R' && i + 1 < n && src[i + 1] == '"' && (i == 0 || !(src[i - 1].isLetterOrNumber() || src[i - 1] == '_') ||
                                                      src[i - 1] == 'u' || src[i - 1] == '8' || src[i - 1] == 'L')) {
      const int open = src.indexOf('(', i + 2);
      if (open < 0) break;
      // For R"sql(...)sql" the text between quote and parenthesis is sql, so the terminator
      // searched for is )sql" and a plain )" inside the SQL does not end it.
      const QString delim = QLatin1Char(')') + src.mid(i + 2, open - i - 2) + QLatin1Char('"');
      const int close = src.indexOf(delim, open + 1);
      const int stop = close < 0 ? n : close;
      const QString text = src.mid(open + 1, stop - open - 1);
      // Recorded before the newlines of the text are added, so the place names the line where the
      // literal opens.
      keep(text, line);
      line += text.count('\n');
      i = close < 0 ? n : close + delim.size() - 1;
      continue;
    }
    if (ch == '"') {
      QString text;
      int j = i + 1;
      for (; j < n && src[j] != '"'; ++j) {
        // Decodes \n, \t and \r. Any other escape yields the character after the backslash, so \"
        // adds a quote without ending the literal.
        if (src[j] == '\\' && j + 1 < n) {
          const QChar e = src[++j];
          text += e == 'n' ? QChar('\n') : e == 't' ? QChar('\t') : e == 'r' ? QChar('\r') : e;
        } else {
          text += src[j];
        }
      }
      keep(text, line);
      i = j;
      continue;
    }
  }
  // Literals after the last semicolon would otherwise be lost.
  flush();
  return chunks;
}

// ---- SQL names of one chunk.

const QSet<QString>& keywords() {
  // Words that are taken neither as an alias nor, when bare or behind an alias, as a column. They
  // also keep "IN (" or "VALUES (" from being recorded as function calls. Adding a word here
  // therefore hides a column of that name unless it is written with its schema.
  static const QSet<QString> k{
      "SELECT", "FROM", "WHERE", "AND", "OR", "NOT", "JOIN", "LEFT", "RIGHT", "INNER", "OUTER", "FULL", "CROSS",
      "ON", "USING", "GROUP", "ORDER", "BY", "HAVING", "UNION", "ALL", "MINUS", "INTERSECT", "SET", "VALUES",
      "INTO", "AS", "IS", "NULL", "IN", "EXISTS", "BETWEEN", "LIKE", "CASE", "WHEN", "THEN", "ELSE", "END",
      "DISTINCT", "FOR", "UPDATE", "DELETE", "INSERT", "FETCH", "FIRST", "NEXT", "ROWS", "ROW", "ONLY", "ASC",
      "DESC", "NULLS", "LAST", "WITH", "NOWAIT", "OF", "BEGIN", "DECLARE", "EXCEPTION", "RETURNING", "COMMIT",
      "ROLLBACK", "RAISE", "OTHERS", "ESCAPE", "ANY", "SOME", "PRIOR", "LIMIT", "OFFSET", "ROLE", "IDENTIFIED",
      "SYSDATE", "USER", "ROWNUM", "DUAL", "TRUE", "FALSE", "INTERVAL", "DAY", "SECOND", "OVER", "PARTITION"};
  return k;
}

// A chunk that begins with one of these is scanned even if no known table was found in it.
const QSet<QString>& statementWords() {
  static const QSet<QString> w{"SELECT", "INSERT", "UPDATE", "DELETE", "BEGIN", "DECLARE", "SET", "WITH", "MERGE"};
  return w;
}

// Openings of a partial statement. They make a chunk a fragment only if it names no known table
// itself.
const QSet<QString>& clauseWords() {
  static const QSet<QString> w{"AND", "OR", "WHERE", "ORDER", "GROUP", "FROM", "JOIN", "LEFT", "INNER", "HAVING",
                               "UNION", "ON", "NVL", "CASE", "WHEN"};
  return w;
}

// One chunk after the first pass. Whitespace, comments and the end token are removed, so code can
// test t[k - 1] and t[k + 1] as true neighbours. An alias mapped to an empty string belongs to a
// derived table.
struct ChunkScan {
  std::vector<Token> t;
  QMap<QString, QString> aliases;   // alias or table's bare name -> SCHEMA.TABLE
  QStringList tables;               // in order of appearance
};

bool isWord(const Token& t) { return t.kind == Token::Ident; }
QString up(const Token& t) { return t.text.toUpper(); }

// Scans one file in two passes: findTables() collects tables and aliases of all chunks, then
// names() resolves the words. The order matters because a fragment may depend on a statement
// further down. run() sets place_ before names(), since add() stamps it on each entry.
class FileScanner {
 public:
  FileScanner(const QString& fileName, const StandIn& standIn, Scan& into)
      : file_(fileName), standIn_(standIn), into_(into) {}

  void run(const std::vector<Chunk>& chunks) {
    // Aliases of every statement of the file first: fragments and field lists name them.
    std::vector<ChunkScan> scans;
    for (const Chunk& c : chunks) {
      ChunkScan s;
      for (Token& tok : db::tokenize(c.text))
        if (!tok.isTrivia() && tok.kind != Token::End) s.t.push_back(std::move(tok));
      findTables(s);
      scans.push_back(std::move(s));
    }
    for (size_t i = 0; i < chunks.size(); ++i) {
      ChunkScan& s = scans[i];
      if (s.t.empty()) continue;
      const QString first = up(s.t[0]);
      const bool statement = isWord(s.t[0]) && statementWords().contains(first);
      // Pieces of a statement that the code puts together: a clause, a list of ALIAS.COLUMN, a
      // condition with parameters, the last column of an INSERT's list.
      const bool clause = (isWord(s.t[0]) && clauseWords().contains(first)) || s.t[0].isPunct(",");
      // Literals that pass none of these tests, such as messages to the user, are skipped below,
      // so their words are not matched against columns.
      const bool fieldList = onlyQualifiedReferences(s);
      const bool withParams = std::any_of(s.t.begin(), s.t.end(), [](const Token& k) { return k.kind == Token::Param; });
      // Exactly two tokens, as in "QTY)".
      const bool lastColumn = s.t.size() == 2 && isWord(s.t[0]) && s.t[1].isPunct(")");
      const bool fragment = s.tables.isEmpty() && (clause || fieldList || withParams || lastColumn);
      if (!statement && !fragment && s.tables.isEmpty() && !hasPlantName(s)) continue;
      place_ = QStringLiteral("%1:%2").arg(file_).arg(chunks[i].line);
      QStringList context = s.tables;
      QString use = QStringLiteral("read");
      if (fragment) {
        // The statements around the piece: the nearest ones before and after it.
        const ChunkScan* before = nullptr;
        const ChunkScan* after = nullptr;
        // Tests j before decrementing, so the unsigned index runs from i - 1 down to 0 and the
        // loop is skipped for i = 0.
        for (size_t j = i; j-- > 0;)
          if (!scans[j].tables.isEmpty()) { before = &scans[j]; break; }
        for (size_t j = i + 1; j < scans.size(); ++j)
          if (!scans[j].tables.isEmpty()) { after = &scans[j]; break; }
        context.clear();
        if (lastColumn) {
          // Only the following statement is considered, and only its first table, which is the
          // INSERT's target. If the next statement with tables is not an INSERT, the context stays
          // empty and a bare word resolves to nothing.
          if (after && !after->t.empty() && after->t[0].is("INSERT")) {
            context = after->tables.mid(0, 1);
            use = QStringLiteral("insert");
          }
        } else {
          // Either neighbour may be the statement this piece belongs to, so columns are looked up
          // in the tables of both.
          if (before) context << before->tables;
          if (after) context << after->tables;
        }
      }
      names(s, scans, i, context, use);
    }
  }

 private:
  // Merges one sighting into the shared result. The first known kind stays: Unknown can be
  // replaced later, but a known kind is not overwritten. Uses accumulate, and a place is listed
  // once per name.
  void add(const QString& name, Kind kind, const QString& use) {
    Entry& e = into_.names[name];
    e.name = name;
    if (e.kind == Kind::Unknown) e.kind = kind;
    e.uses.insert(use);
    if (!e.places.contains(place_)) e.places << place_;
  }

  // Asks for the dot and a token after it, so a schema's name appearing as an ordinary word does
  // not qualify a text as SQL.
  bool hasPlantName(const ChunkScan& s) const {
    for (size_t k = 0; k + 2 < s.t.size(); ++k)
      if (isWord(s.t[k]) && db::isPlantSchema(s.t[k].text) && s.t[k + 1].isPunct(".")) return true;
    return false;
  }

  // Walks in groups of three tokens. Two literals "A.X" and "B.Y" joined by a space pass as six
  // tokens; a comma between them breaks the grouping and gives false.
  static bool onlyQualifiedReferences(const ChunkScan& s) {
    if (s.t.size() < 3) return false;
    for (size_t k = 0; k < s.t.size(); k += 3) {
      if (k + 2 >= s.t.size() || !isWord(s.t[k]) || !s.t[k + 1].isPunct(".") || !isWord(s.t[k + 2])) return false;
    }
    return true;
  }

  // The qualified name starting at k: its parts and the index after it.
  std::pair<QStringList, size_t> qualified(const std::vector<Token>& t, size_t k) const {
    // S.T.C starting at k gives the parts S, T, C and the index k + 5. The caller must have
    // checked that k is a valid index.
    QStringList parts{up(t[k])};
    size_t j = k + 1;
    while (j + 1 < t.size() && t[j].isPunct(".") && (isWord(t[j + 1]) || t[j + 1].kind == Token::QuotedIdent)) {
      parts << up(t[j + 1]);
      j += 2;
    }
    return {parts, j};
  }

  void findTables(ChunkScan& s) const {
    const auto& t = s.t;
    // "(SELECT ...) ALIAS": the alias of a derived table names no table of the plant.
    for (size_t k = 0; k + 1 < t.size(); ++k)
      if (t[k].isPunct(")") && isWord(t[k + 1]) && !keywords().contains(up(t[k + 1])) &&
          !(k + 2 < t.size() && t[k + 2].isPunct("(")))
        s.aliases.insert(up(t[k + 1]), QString());
    for (size_t k = 0; k < t.size(); ++k) {
      if (!isWord(t[k]) || !db::isPlantSchema(t[k].text) || k + 2 >= t.size() || !t[k + 1].isPunct(".")) continue;
      // Behind a dot the word is a later part of another name, not a schema.
      if (k > 0 && t[k - 1].isPunct(".")) continue;
      const auto [parts, after] = qualified(t, k);
      const QString table = parts.mid(0, 2).join('.');
      // A name of three parts is a column or a package member, so it adds neither a table nor an
      // alias.
      if (parts.size() == 2 && standIn_.tables.contains(table)) {
        s.tables << table;
        s.aliases.insert(parts[1], table);
        size_t a = after;
        if (a < t.size() && t[a].is("AS")) ++a;
        // A word followed by a dot starts a name of its own and is not an alias.
        if (a < t.size() && isWord(t[a]) && !keywords().contains(up(t[a])) && !(a + 1 < t.size() && t[a + 1].isPunct(".")))
          s.aliases.insert(up(t[a]), table);
      }
      // The loop increments k, so it continues with the first token after the name.
      k = after - 1;
    }
  }

  // The table an alias names in this chunk, else in the nearest chunk of the file that defines it.
  QString aliasTable(const QString& alias, const std::vector<ChunkScan>& scans, size_t index) const {
    // Tests for presence, not for a non-empty value: a derived table's alias must end the search
    // here with an empty result instead of picking up a table from another chunk.
    if (scans[index].aliases.contains(alias)) return scans[index].aliases.value(alias);
    // Widens the search one chunk at a time in both directions. At equal distance the earlier
    // chunk wins.
    for (size_t d = 1; d < scans.size(); ++d) {
      if (index >= d && scans[index - d].aliases.contains(alias)) return scans[index - d].aliases.value(alias);
      if (index + d < scans.size() && scans[index + d].aliases.contains(alias)) return scans[index + d].aliases.value(alias);
    }
    return {};
  }

  void names(const ChunkScan& s, const std::vector<ChunkScan>& scans, size_t index, const QStringList& tables,
             const QString& use) {
    const auto& t = s.t;
    // Holds for the whole chunk: plantName() then adds a lock to each table of it that is read.
    bool forUpdate = false;
    for (size_t k = 0; k + 1 < t.size(); ++k)
      if (t[k].is("FOR") && t[k + 1].is("UPDATE")) forUpdate = true;

    // Columns an INSERT lists and an UPDATE sets, with the table they belong to.
    QMap<size_t, QString> written;        // token index -> "insert" / "update"
    QMap<size_t, QString> writtenTable;   // token index -> SCHEMA.TABLE
    QString updated;
    for (size_t k = 0; k < t.size(); ++k) {
      if (t[k].is("INTO") && k > 0 && t[k - 1].is("INSERT") && k + 1 < t.size() && isWord(t[k + 1])) {
        // INSERT INTO table [alias] (columns)
        const auto [parts, after] = qualified(t, k + 1);
        // The column list ends at the first token that is neither a word nor a comma, normally the
        // closing parenthesis.
        size_t j = after;
        if (j < t.size() && isWord(t[j]) && !keywords().contains(up(t[j]))) ++j;
        if (j < t.size() && t[j].isPunct("("))
          for (++j; j < t.size() && (isWord(t[j]) || t[j].isPunct(",")); ++j)
            if (isWord(t[j]) && !keywords().contains(up(t[j]))) {
              written.insert(j, QStringLiteral("insert"));
              writtenTable.insert(j, parts.mid(0, 2).join('.'));
            }
      }
      // The UPDATE of a FOR UPDATE clause has no target and must not replace the current one.
      if (t[k].is("UPDATE") && !(k > 0 && t[k - 1].is("FOR")) && k + 1 < t.size() && isWord(t[k + 1]))
        updated = qualified(t, k + 1).first.mid(0, 2).join('.');
      if (t[k].is("SET") && !(k > 0 && t[k - 1].is("ROLE"))) {
        // Only assignments outside parentheses count. In "SET A = (SELECT B FROM S.T WHERE C = 1),
        // D = 2 WHERE E = 3" the tokens A and D are marked; C lies at depth 1, and the outer WHERE
        // ends the loop before E.
        int depth = 0;
        for (size_t j = k + 1; j < t.size(); ++j) {
          if (t[j].isPunct("(")) ++depth;
          if (t[j].isPunct(")")) --depth;
          if (depth == 0 && (t[j].is("WHERE") || t[j].isPunct(";"))) break;
          if (depth == 0 && isWord(t[j]) && j + 1 < t.size() && t[j + 1].isPunct("=")) {
            written.insert(j, QStringLiteral("update"));
            writtenTable.insert(j, updated);
          }
        }
      }
    }

    for (size_t k = 0; k < t.size(); ++k) {
      // The token before the star separates these forms from a multiplication and from COUNT(*).
      // An alias that resolves to nothing adds no columns.
      if (t[k].isPunct("*") && k > 0 && (t[k - 1].is("SELECT") || t[k - 1].isPunct("."))) {
        // SELECT * and ALIAS.*: every column of the table, which the code then reads by name.
        QStringList starred;
        if (t[k - 1].isPunct(".") && k > 1) starred << aliasTable(up(t[k - 2]), scans, index);
        else starred = tables;
        for (const QString& table : starred)
          for (const QString& column : standIn_.tables.value(table).keys()) add(table + '.' + column, Kind::Column, use);
        continue;
      }
      if (!isWord(t[k]) && t[k].kind != Token::QuotedIdent) continue;
      const bool afterDot = k > 0 && t[k - 1].isPunct(".");
      if (afterDot) continue;
      const bool dotFollows = k + 2 < t.size() && t[k + 1].isPunct(".");
      // Must come before the alias branch, which would otherwise look the schema up as an alias.
      if (isWord(t[k]) && db::isPlantSchema(t[k].text) && dotFollows) {
        const auto [parts, after] = qualified(t, k);
        plantName(t, k, parts, after, forUpdate);
        k = after - 1;
        continue;
      }
      if (dotFollows && isWord(t[k + 2])) {
        // ALIAS.COLUMN
        const QString table = aliasTable(up(t[k]), scans, index);
        // An unresolved alias is ignored, since it may be a derived table or a variable. Once the
        // table is known, a column it lacks is recorded as Unknown, so a misspelt name shows up in
        // the contract.
        if (!table.isEmpty() && !keywords().contains(up(t[k + 2]))) {
          const QString column = up(t[k + 2]);
          if (standIn_.hasColumn(table, column))
            add(table + '.' + column, Kind::Column, written.value(k + 2, QStringLiteral("read")));
          else
            add(table + '.' + column, Kind::Unknown, written.value(k + 2, QStringLiteral("read")));
        }
        // Together with the loop's increment this passes the dot and the column, which would
        // otherwise be looked at again.
        k += 2;
        continue;
      }
      if (!isWord(t[k])) continue;
      const QString word = up(t[k]);
      const bool callFollows = k + 1 < t.size() && t[k + 1].isPunct("(");
      if (callFollows && !keywords().contains(word) && !written.contains(k)) {
        // The station writes SQL in upper case; a word of a message before "(" is not a call.
        if (t[k].text == word) into_.functions.push_back({word, place_});
        continue;
      }
      if (keywords().contains(word)) continue;
      // Comes before the lookup in the context tables, so a column listed by "INSERT INTO S.A (ID)
      // SELECT ..." is charged to S.A alone, even if another table of the statement also has an
      // ID.
      if (written.contains(k) && standIn_.tables.contains(writtenTable.value(k))) {
        const QString table = writtenTable.value(k);
        add(table + '.' + word, standIn_.hasColumn(table, word) ? Kind::Column : Kind::Unknown, written.value(k));
        continue;
      }
      // A bare word counts for each context table that has such a column, so an ambiguous name can
      // be listed more than once. A word that fits no table is dropped, which keeps variables and
      // plain text out.
      for (const QString& table : tables)
        if (standIn_.hasColumn(table, word)) add(table + '.' + word, Kind::Column, use);
    }
  }

  // Classifies a name that starts with a schema. The order of the tests matters: sequence suffix,
  // stored unit, bare sequence, then table, with Unknown for what matches none of them.
  void plantName(const std::vector<Token>& t, size_t k, QStringList parts, size_t after, bool forUpdate) {
    const auto& units = db::StoredUnits::instance();
    if (parts.size() >= 2 && (parts.last() == QLatin1String("NEXTVAL") || parts.last() == QLatin1String("CURRVAL"))) {
      parts.removeLast();
      add(parts.join('.'), Kind::Sequence, QStringLiteral("nextval"));
      return;
    }
    const QString full = parts.join('.');
    if (units.knows(full)) {
      // Package variables are the only units that can be set; a := directly after the name tells
      // set from read.
      const bool assigned = after < t.size() && t[after].isPunct(":=");
      add(full, Kind::Unit, units.isPackageVariable(full) ? (assigned ? QStringLiteral("set") : QStringLiteral("read"))
                                                          : QStringLiteral("call"));
      return;
    }
    const QString table = parts.mid(0, 2).join('.');
    if (standIn_.sequences.contains(table) && parts.size() == 2) {
      add(table, Kind::Sequence, QStringLiteral("nextval"));
      return;
    }
    if (!standIn_.tables.contains(table)) {
      add(full, Kind::Unknown, QStringLiteral("read"));
      return;
    }
    if (parts.size() >= 3) {
      add(table + '.' + parts[2], standIn_.hasColumn(table, parts[2]) ? Kind::Column : Kind::Unknown, QStringLiteral("read"));
      return;
    }
    // The one or two tokens before the table decide the use: INSERT INTO, UPDATE not preceded by
    // FOR, or DELETE with or without FROM. Anything else, such as FROM or JOIN, is a read.
    const Token* before = k > 0 ? &t[k - 1] : nullptr;
    const Token* before2 = k > 1 ? &t[k - 2] : nullptr;
    QString use = QStringLiteral("read");
    if (before && before->is("INTO") && before2 && before2->is("INSERT")) use = QStringLiteral("insert");
    else if (before && before->is("UPDATE") && !(before2 && before2->is("FOR"))) use = QStringLiteral("update");
    else if (before && (before->is("DELETE") || (before->is("FROM") && before2 && before2->is("DELETE"))))
      use = QStringLiteral("delete");
    add(table, Kind::Table, use);
    // Adds the lock beside the read, so a SELECT ... FOR UPDATE ends up with both uses.
    if (forUpdate && use == QLatin1String("read")) add(table, Kind::Table, QStringLiteral("lock"));
  }

  QString file_;
  const StandIn& standIn_;
  Scan& into_;
  QString place_;
};

}  // namespace

// Adds to the given Scan without clearing it, so calls for several files build up one result.
void scanText(const QString& text, const QString& fileName, const StandIn& standIn, Scan& into) {
  FileScanner(fileName, standIn, into).run(literalChunks(text));
}

Scan scanSources(const QString& root, const QStringList& dirs, const StandIn& standIn) {
  Scan scan;
  const QDir base(root);
  QStringList files;
  for (const QString& dir : dirs) {
    QDirIterator it(base.filePath(dir), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) files << it.next();
  }
  // Directory iteration has no fixed order; sorting makes the result the same from run to run.
  files.sort();
  for (const QString& path : files) {
    QFile f(path);
    // A file that cannot be opened is left out without a message, so its names are missing from
    // the result.
    if (!f.open(QIODevice::ReadOnly)) continue;
    // Relative paths keep the places independent of where the source tree lies.
    scanText(QString::fromUtf8(f.readAll()), base.relativeFilePath(path), standIn, scan);
  }
  return scan;
}

// Relative to the source root. SQL in a directory not listed here does not reach the station's
// contract.
QStringList stationSourceDirs() {
  return {QStringLiteral("src/host"), QStringLiteral("src/labels"), QStringLiteral("src/lookup"),
          QStringLiteral("src/station"), QStringLiteral("src/weighing")};
}

// ---- the contract and its document

Contract build(const Scan& scan, const StandIn& standIn, const Contract& previous,
               const QMap<QString, QString>& defaultReasons) {
  Contract c;
  for (const auto& [name, e] : scan.names) {
    Entry out = e;
    // Sorted as text, so "a.cpp:10" comes before "a.cpp:9".
    out.places.sort();
    if (out.kind == Kind::Column) {
      // The last dot splits S.T.C into the table S.T and the column C.
      const int dot = name.lastIndexOf('.');
      out.type = standIn.tables.value(name.left(dot)).value(name.mid(dot + 1));
    }
    const auto old = previous.used.find(name);
    // An earlier classification wins. A column that was unused until now keeps only NamedByErp,
    // because the other texts there explain why an unused column stays and say nothing about its
    // name.
    out.source = old != previous.used.end() && old->second.source != ToClassify ? old->second.source
                 : previous.unusedColumns.count(name) && previous.unusedColumns.at(name).source == NamedByErp
                     ? NamedByErp
                     : ToClassify;
    c.used[name] = out;
  }
  for (auto t = standIn.tables.constBegin(); t != standIn.tables.constEnd(); ++t) {
    for (auto col = t->constBegin(); col != t->constEnd(); ++col) {
      const QString name = t.key() + '.' + col.key();
      if (c.used.count(name)) continue;
      Entry e;
      e.name = name;
      e.kind = Kind::Column;
      e.type = col.value();
      const auto old = previous.unusedColumns.find(name);
      const auto oldUsed = previous.used.find(name);
      // The order is the column's earlier reason, then NamedByErp carried over from the used list,
      // then a default reason, and ToClassify when nothing is known.
      e.source = old != previous.unusedColumns.end() && old->second.source != ToClassify ? old->second.source
                 : oldUsed != previous.used.end() && oldUsed->second.source == NamedByErp ? NamedByErp
                 : defaultReasons.value(name, ToClassify);
      c.unusedColumns[name] = e;
    }
  }
  return c;
}

namespace {

// A QSet has no stable order; without the sort the document could differ between runs with equal
// content.
QString usesText(const QSet<QString>& uses) {
  QStringList l(uses.begin(), uses.end());
  l.sort();
  return l.join(QStringLiteral(", "));
}

}  // namespace

// parse() depends on this layout: the column order, rows that begin with a pipe and a backquoted
// name, and the words "no station statement uses" in the second heading. Change both functions
// together.
QString render(const Contract& c) {
  QString out;
  out += QStringLiteral(
      "# The station's contract with the plant database\n\n"
      "Every table, column, sequence and stored unit of the plant's ERP database that the station's\n"
      "statements use, and how. A plant is fit for the station when `plantdb check ADDRESS` finds all\n"
      "of them (with a compatible type) and the station's role holds the rights they need.\n\n"
      "This file is generated from the SQL in the station's sources (`src/`), resolved against the\n"
      "stand-in's schema (`erp/sql`): after changing a statement, run\n\n"
      "    build/erp/plantdb contract docs/plant-database-contract.md\n\n"
      "The test `Contract.DocumentMatchesTheStatements` fails while this file is out of date. Only the\n"
      "last column is written by hand, and a regeneration keeps it: \"ERP documentation\" for a name the\n"
      "ERP's documentation gives, \"assumed\" for a name we chose where the documentation describes a\n"
      "value without naming it (check it on a real plant before go-live). A new name arrives as \"to\n"
      "classify\", which the test refuses. Uses: read, insert, update, delete, lock (`SELECT ... FOR\n"
      "UPDATE`), call (a stored unit), read/set (a package variable), nextval (a sequence).\n\n"
      "Statements the station builds at run time from data of the plant (label layouts' own SQL,\n"
      "lookup dialogs' columns) are outside this list.\n\n"
      "## Names the station uses\n\n"
      "| name | kind | use | type | source |\n"
      "|---|---|---|---|---|\n");
  for (const auto& [name, e] : c.used)
    out += QStringLiteral("| `%1` | %2 | %3 | %4 | %5 |\n").arg(name, kindName(e.kind), usesText(e.uses), e.type, e.source);
  out += QStringLiteral(
      "\n## Columns of the stand-in that no station statement uses\n\n"
      "The stand-in (`erp/sql`) keeps a column only when the ERP's documentation names it or the\n"
      "reason below says why.\n\n"
      "| name | type | why it stays |\n"
      "|---|---|---|\n");
  for (const auto& [name, e] : c.unusedColumns) out += QStringLiteral("| `%1` | %2 | %3 |\n").arg(name, e.type, e.source);
  return out;
}

// Reads back what render() writes and ignores the prose around the tables. Places are not part of
// the document, so parsed entries have none.
Contract parse(const QString& markdown) {
  Contract c;
  bool unused = false;
  for (const QString& raw : markdown.split('\n')) {
    const QString line = raw.trimmed();
    // Each second-level heading decides anew which list the following rows belong to.
    if (line.startsWith(QLatin1String("## "))) unused = line.contains(QLatin1String("no station statement uses"));
    if (!line.startsWith(QLatin1String("| `"))) continue;
    // Drops the outer pipes, so "| `A` | x |" splits into two cells and not into four with empty
    // ends.
    QStringList cells = line.mid(1, line.size() - 2).split('|');
    for (QString& cell : cells) cell = cell.trimmed();
    Entry e;
    e.name = cells.value(0).remove('`');
    if (unused) {
      e.kind = Kind::Column;
      e.type = cells.value(1);
      // The last column is free text and may contain a pipe, so the remaining cells are joined
      // again. The spaces around such a pipe are lost, because the cells were trimmed.
      e.source = cells.mid(2).join('|');
      c.unusedColumns[e.name] = e;
    } else {
      e.kind = kindOf(cells.value(1));
      for (const QString& u : cells.value(2).split(',', Qt::SkipEmptyParts)) e.uses.insert(u.trimmed());
      e.type = cells.value(3);
      e.source = cells.mid(4).join('|');
      c.used[e.name] = e;
    }
  }
  return c;
}

// Runs the whole chain on a temporary plant. previousDocument supplies the hand-written column; an
// empty one leaves the station's names to be classified.
Contract generate(const QString& sourceRoot, const QString& previousDocument, Scan* scanOut) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("stand-in.plant"));
  createPlant(path);
  StandIn standIn;
  {
    // The session's scope ends before the function returns and the temporary directory with the
    // plant file is removed.
    auto session = db::Session::trusted(path, QStringLiteral("SYSTEM"));
    standIn = readStandIn(session->connection());
  }
  const Scan scan = scanSources(sourceRoot, stationSourceDirs(), standIn);
  // Columns the stand-in's own stored units work with stay for them.
  QMap<QString, QString> reasons;
  // Kept apart from the station's scan: these names only explain unused columns and must not
  // appear as names the station uses.
  const Scan units = scanSources(sourceRoot, {QStringLiteral("erp/units")}, standIn);
  for (const auto& [name, e] : units.names)
    if (e.kind == Kind::Column) reasons.insert(name, QStringLiteral("used by the stand-in's stored units (erp/units)"));
  // Optional; hands the caller the places and function calls that the document does not hold.
  if (scanOut) *scanOut = scan;
  return build(scan, standIn, parse(previousDocument), reasons);
}

const Contract& builtIn() {
  static const Contract c = [] {
    const std::string_view text = embeddedContractText();
    return parse(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  }();
  return c;
}

}  // namespace erp::contract
