#include "platform/db/dialect.h"

#include "platform/db/error.h"
#include "platform/db/sql_lexer.h"
#include "platform/db/stored_units.h"

#include <QRegularExpression>
#include <QMap>
#include <QSet>

#include <algorithm>
#include <optional>

namespace db {

namespace {

const QSet<QString>& plantSchemas() {
  static const QSet<QString> schemas{"ZENTA", "ZENTA_PCP", "ZENTA_VEN", "ZENTA_FIS",
                                     "ZENTA_RH", "ZENTA_MAT", "ZENTA_PEC", "ZENTA_FIN",
                                     "SAIDA_PRODUCAO"};  // the station's own tables
  return schemas;
}

[[noreturn]] void unsupported(const QString& what, const QString& hint = {}) {
  QString msg = QStringLiteral("Unsupported SQL construct: %1").arg(what);
  if (!hint.isEmpty()) msg += QStringLiteral(" (%1)").arg(hint);
  throw Error(Error::Unsupported, msg);
}

Token text(const QString& s) { return Token{Token::Punct, s}; }

// Case-folded name of an identifier-chain part: unquoted parts are upper-cased, quoted parts
// keep their case and lose the quotes.
QString partName(const Token& t) {
  if (t.kind == Token::QuotedIdent) return t.text.mid(1, t.text.size() - 2);
  return t.text.toUpper();
}

class Rewriter {
 public:
  Rewriter(const QString& sql, Target target, const ServerCatalog& catalog)
      : in_(tokenize(sql)), pg_(target == Target::Postgres), sessionTables_(catalog.sessionTables),
        serverUnits_(catalog.serverUnits) {}

  Rewritten run() {
    if (!pg_) {
      handleSequenceDdl();
      if (!ddlResult_.isEmpty()) return Rewritten{ddlResult_, {}, {}};
    }
    const int f = nextSignificant(in_, 0);
    const int g = f >= 0 ? nextSignificant(in_, f + 1) : -1;
    ddl_ = f >= 0 && g >= 0 && (in_[f].is("CREATE") || in_[f].is("ALTER")) && in_[g].is("TABLE");
    firstPass();
    Rewritten r;
    r.sql = emitConcat(0, static_cast<int>(out_.size()));
    r.params = params_;
    r.units = units_;
    r.sessionTables = sessionTablesNamed_;
    if (pg_) r.sql = numberParameters(foldQuotedNames(aliasSubqueries(decodeToCase(r.sql))), r.params);
    return r;
  }

 private:
  // CREATE SEQUENCE / DROP SEQUENCE become rows of the sequence table.
  void handleSequenceDdl() {
    std::vector<const Token*> sig;
    for (const auto& t : in_)
      if (!t.isTrivia()) sig.push_back(&t);
    if (sig.size() < 3) return;
    const bool create = sig[0]->is("CREATE") && sig[1]->is("SEQUENCE");
    const bool drop = sig[0]->is("DROP") && sig[1]->is("SEQUENCE");
    if (!create && !drop) return;
    // Name: chain of parts.
    size_t i = 2;
    QString name = partName(*sig[i++]);
    while (i + 1 < sig.size() && sig[i]->isPunct(".")) {
      name += '.' + partName(*sig[i + 1]);
      i += 2;
    }
    QString quoted = name;
    quoted.replace('\'', QLatin1String("''"));
    if (drop) {
      ddlResult_ = QStringLiteral("DELETE FROM SYS_SEQUENCES WHERE NAME = '%1'").arg(quoted);
      return;
    }
    qint64 start = 1, increment = 1;
    auto number = [&](size_t at) -> qint64 {
      if (at >= sig.size()) unsupported(QStringLiteral("CREATE SEQUENCE without a number"));
      qint64 sign = 1;
      if (sig[at]->isPunct("-")) { sign = -1; ++at; }
      bool ok = false;
      const qint64 v = sig[at]->text.toLongLong(&ok);
      if (!ok) unsupported(QStringLiteral("CREATE SEQUENCE option value ") + sig[at]->text);
      return sign * v;
    };
    for (; i < sig.size(); ++i) {
      if (sig[i]->is("START") && i + 2 < sig.size() && sig[i + 1]->is("WITH")) start = number(i + 2);
      if (sig[i]->is("INCREMENT") && i + 2 < sig.size() && sig[i + 1]->is("BY")) increment = number(i + 2);
    }
    ddlResult_ = QStringLiteral(
                     "INSERT INTO SYS_SEQUENCES (NAME, LAST_VALUE, INCREMENT_BY) VALUES ('%1', %2, %3)")
                     .arg(quoted)
                     .arg(start - increment)
                     .arg(increment);
  }

  void firstPass() {
    const int n = static_cast<int>(in_.size());
    for (int i = 0; i < n; ++i) {
      const Token& t = in_[i];
      if (t.kind == Token::Number) {
        // Oracle divides exactly: a whole literal divided by something is not an integer
        // division (1/24 is an hour, not 0).
        const int n = nextSignificant(in_, i + 1);
        if (n >= 0 && in_[n].isPunct("/") && !t.text.contains('.') && !t.text.contains('e') && !t.text.contains('E'))
          out_.push_back(Token{Token::Number, t.text + QStringLiteral(".0")});
        else
          out_.push_back(t);
        continue;
      }
      if (t.kind == Token::String && t.text == QLatin1String("''")) {
        // Oracle has no empty text: '' is NULL.
        out_.push_back(Token{Token::Ident, QStringLiteral("NULL")});
        continue;
      }
      if (t.isTrivia() || t.kind == Token::String) {
        out_.push_back(t);
        continue;
      }
      if (t.kind == Token::Param) {
        QString name = t.text.mid(1).toUpper();
        if (!params_.contains(name)) params_ << name;
        out_.push_back(Token{Token::Param, ':' + name});
        continue;
      }
      if (t.kind == Token::Punct) {
        if (t.isPunct("(")) {
          const int a = nextSignificant(in_, i + 1);
          const int b = a >= 0 ? nextSignificant(in_, a + 1) : -1;
          if (a >= 0 && b >= 0 && in_[a].isPunct("+") && in_[b].isPunct(")"))
            unsupported(QStringLiteral("outer join operator (+)"), QStringLiteral("write the join as LEFT JOIN"));
        }
        out_.push_back(t);
        continue;
      }
      // Identifiers, keywords and identifier chains.
      i = identifierChain(i);
    }
  }

  // Rewrites the chain that starts at `i` and returns the index of its last token.
  int identifierChain(int i) {
    std::vector<int> parts{i};
    int j = i;
    while (true) {
      const int dot = j + 1;
      if (dot + 1 < static_cast<int>(in_.size()) && in_[dot].isPunct(".") &&
          (in_[dot + 1].kind == Token::Ident || in_[dot + 1].kind == Token::QuotedIdent)) {
        parts.push_back(dot + 1);
        j = dot + 1;
      } else {
        break;
      }
    }
    const Token& first = in_[parts[0]];
    const int after = nextSignificant(in_, j + 1);
    const bool callFollows = after >= 0 && in_[after].isPunct("(");
    const int before = prevSignificant(in_, i - 1);
    const bool afterDot = before >= 0 && in_[before].isPunct(".");
    QStringList names;
    for (int p : parts) names << partName(in_[p]);
    const Token& last = in_[parts.back()];

    if (first.kind == Token::QuotedIdent && parts.size() == 1) {
      out_.push_back(first);
      return j;
    }
    if (parts.size() >= 2 && last.kind == Token::Ident && (last.is("NEXTVAL") || last.is("CURRVAL"))) {
      names.removeLast();
      QString seq = names.join('.');
      seq.replace('\'', QLatin1String("''"));
      // Every NEXTVAL of one sequence in a statement gives the row the same number.
      bool next = last.is("NEXTVAL");
      if (next && nextvals_.contains(seq)) next = false;
      if (next) nextvals_.insert(seq);
      if (pg_)
        out_.push_back(text(QStringLiteral("%1('%2')").arg(next ? "nextval" : "currval", seq)));
      else
        out_.push_back(text(QStringLiteral("%1('%2')").arg(next ? "NEXTVAL" : "CURRVAL", seq)));
      return j;
    }
    if (parts.size() >= 2 && first.kind == Token::Ident && plantSchemas().contains(names[0])) {
      const QString full = names.join('.');
      const auto& units = StoredUnits::instance();
      if (parts.size() == 2 || parts.size() == 3) {
        if (pg_ && serverUnits_.contains(full)) {
          QString fn = names[0] + '.' + names.mid(1).join(QStringLiteral("__"));
          out_.push_back(text(fn.toLower() + (callFollows ? QString() : QStringLiteral("()"))));
          return j;
        }
        if (units.knows(full) && pg_) return unitSite(full, j, callFollows ? after : -1);
        if (units.knows(full)) {
          out_.push_back(text(StoredUnits::sqlFunctionName(full) + (callFollows ? QString() : QStringLiteral("()"))));
          return j;
        }
        // SCHEMA.NAME( is a table only where a table name stands (CREATE TABLE x (...),
        // INSERT INTO x (...)); anywhere else it calls a unit that is not installed.
        const bool tablePosition = parts.size() == 2 && before >= 0 &&
                                   (in_[before].is("TABLE") || in_[before].is("INTO") || in_[before].is("REFERENCES") ||
                                    in_[before].is("ON") || in_[before].is("VIEW") || in_[before].is("INDEX") ||
                                    in_[before].is("EXISTS"));
        if (callFollows && !tablePosition)
          throw Error(Error::NoSuchUnit, QStringLiteral("stored unit %1 is not installed in this plant database").arg(full));
      }
      // SCHEMA.TABLE[.COLUMN...]; a server has the schemas themselves.
      QString s = !pg_ ? storedTableName(names[0], names[1]) : names[0] + '.' + names[1];
      if (pg_ && sessionTables_.contains(names[0] + '.' + names[1])) {
        s = QStringLiteral("pg_temp.") + storedTableName(names[0], names[1]).toLower();
        if (!sessionTablesNamed_.contains(s)) sessionTablesNamed_.append(s);
      }
      for (int k = 2; k < names.size(); ++k) s += '.' + (in_[parts[k]].kind == Token::QuotedIdent ? in_[parts[k]].text : names[k]);
      out_.push_back(text(s));
      return j;
    }
    if (parts.size() == 1 && first.kind == Token::Ident && !afterDot) {
      if (first.is("SYSDATE") && !callFollows) {
        out_.push_back(text(pg_ ? QStringLiteral("plantdb.sysdate()") : QStringLiteral("SYSDATE()")));
        return j;
      }
      if (first.is("ALL_PROCEDURES") && !callFollows) {
        static const QSet<QString> clauses{"WHERE", "ORDER", "GROUP", "JOIN", "LEFT", "RIGHT", "INNER", "FULL", "CROSS",
                                           "UNION", "MINUS", "ON", "FETCH", "HAVING"};
        const bool aliased = after >= 0 && in_[after].kind == Token::Ident && !clauses.contains(in_[after].text.toUpper());
        out_.push_back(text(allProcedures() + (aliased ? QString() : QStringLiteral(" ALL_PROCEDURES"))));
        return j;
      }
      if (first.is("USER") && !callFollows) {
        out_.push_back(text(pg_ ? QStringLiteral("plantdb.ora_user()") : QStringLiteral("ORACLE_USER()")));
        return j;
      }
      // The server's GREATEST and LEAST skip NULL arguments; Oracle's give NULL.
      if (pg_ && callFollows && (first.is("GREATEST") || first.is("LEAST"))) {
        out_.push_back(text(QStringLiteral("plantdb.") + first.text.toLower()));
        return j;
      }
      if (pg_ && ddl_ && !callFollows) {
        // Oracle column types on the server.
        static const QMap<QString, QString> types{{"NUMBER", "NUMERIC"}, {"VARCHAR2", "VARCHAR"},
                                                  {"NVARCHAR2", "VARCHAR"}, {"DATE", "TIMESTAMP(0)"},
                                                  {"CLOB", "TEXT"}, {"BLOB", "BYTEA"}, {"RAW", "BYTEA"}};
        const auto type = types.constFind(first.text.toUpper());
        if (type != types.constEnd()) { out_.push_back(text(*type)); return j; }
      } else if (pg_ && ddl_ && first.is("NUMBER")) {
        out_.push_back(text(QStringLiteral("NUMERIC")));
        return j;
      } else if (pg_ && (first.is("VARCHAR2") || first.is("NVARCHAR2")) && callFollows) {
        out_.push_back(text(QStringLiteral("VARCHAR")));
        return j;
      }
      if (first.is("ROWNUM")) unsupported(QStringLiteral("ROWNUM"), QStringLiteral("use FETCH FIRST n ROWS ONLY"));
      if (first.is("MINUS")) { out_.push_back(text(QStringLiteral("EXCEPT"))); return j; }
      if (first.is("MERGE")) unsupported(QStringLiteral("MERGE"));
      if (first.is("CONNECT")) unsupported(QStringLiteral("CONNECT BY"));
      if (first.is("PRIOR")) unsupported(QStringLiteral("PRIOR"));
      if (first.is("FOR") && !pg_ && after >= 0 && in_[after].is("UPDATE")) return skipForUpdate(after);
      if (first.is("DELETE")) {
        out_.push_back(text(QStringLiteral("DELETE")));
        // A statement "DELETE table" (Oracle); not "DELETE FROM", "ON DELETE CASCADE" or a trigger event.
        const bool startsStatement = before < 0 || in_[before].isPunct(";") || in_[before].is("BEGIN");
        if (startsStatement && after >= 0 && (in_[after].kind == Token::Ident || in_[after].kind == Token::QuotedIdent) &&
            !in_[after].is("FROM"))
          out_.push_back(text(QStringLiteral(" FROM")));
        return j;
      }
      if (first.is("FETCH")) return fetchFirst(i);
    }
    // Plain identifier or keyword (or a table.column chain): upper-cased, as Oracle folds them.
    for (size_t k = 0; k < parts.size(); ++k) {
      if (k) out_.push_back(text(QStringLiteral(".")));
      const Token& p = in_[parts[k]];
      out_.push_back(p.kind == Token::QuotedIdent ? p : Token{Token::Ident, p.text.toUpper()});
    }
    return j;
  }

  // FETCH FIRST|NEXT n ROW|ROWS ONLY  ->  LIMIT n
  int fetchFirst(int i) {
    const int a = nextSignificant(in_, i + 1);
    const int n = a >= 0 ? nextSignificant(in_, a + 1) : -1;
    const int r = n >= 0 ? nextSignificant(in_, n + 1) : -1;
    const int o = r >= 0 ? nextSignificant(in_, r + 1) : -1;
    if (a < 0 || !(in_[a].is("FIRST") || in_[a].is("NEXT")) || n < 0 ||
        !(in_[n].kind == Token::Number || in_[n].kind == Token::Param) || r < 0 ||
        !(in_[r].is("ROW") || in_[r].is("ROWS")) || o < 0 || !in_[o].is("ONLY"))
      unsupported(QStringLiteral("FETCH clause"), QStringLiteral("only FETCH FIRST n ROWS ONLY"));
    if (in_[n].kind == Token::Param) {
      QString name = in_[n].text.mid(1).toUpper();
      if (!params_.contains(name)) params_ << name;
      out_.push_back(text(QStringLiteral("LIMIT :") + name));
    } else {
      out_.push_back(text(QStringLiteral("LIMIT ") + in_[n].text));
    }
    return o;
  }

  // ---- '||' with Oracle's NULL rule: NULL operands count as empty text, and an empty result
  // is NULL.
  int operandStart(int k) const {
    k = prevSignificant(out_, k);
    if (k < 0) unsupported(QStringLiteral("'||' without a left operand"));
    if (out_[k].isPunct(")")) {
      int depth = 0;
      for (; k >= 0; --k) {
        if (out_[k].isPunct(")")) ++depth;
        if (out_[k].isPunct("(")) {
          if (--depth == 0) break;
        }
      }
      if (k < 0) unsupported(QStringLiteral("unbalanced parentheses"));
      // "name(...)" is a call; "SELECT (...)", "AND (...)" are a keyword and a parenthesis.
      const int f = prevSignificant(out_, k - 1);
      if (f >= 0 && (out_[f].kind == Token::Ident || (out_[f].kind == Token::Punct && isWordLike(out_[f]))) &&
          !operatorKeywords().contains(out_[f].text.toUpper()))
        return f;
      return k;
    }
    if (out_[k].is("END")) {
      int depth = 0;
      for (; k >= 0; --k) {
        if (out_[k].is("END")) ++depth;
        if (out_[k].is("CASE") && --depth == 0) return k;
      }
      unsupported(QStringLiteral("CASE without END"));
    }
    return chainStart(k);
  }

  // Keywords after which an operand starts (never a function's name or an operand themselves).
  static const QSet<QString>& operatorKeywords() {
    static const QSet<QString> keywords{"SELECT", "WHERE", "AND", "OR", "NOT", "THEN", "ELSE", "WHEN", "CASE",
                                        "ON", "BY", "IN", "IS", "SET", "VALUES", "RETURN", "LIKE", "BETWEEN",
                                        "HAVING", "DISTINCT", "ALL", "ANY", "AS", "DEFAULT", "CHECK"};
    return keywords;
  }

  // Tokens produced by rewriting that read as one word (table names, function calls).
  static bool isWordLike(const Token& t) {
    return !t.text.isEmpty() && (t.text[0].isLetter() || t.text[0] == '_');
  }

  int chainStart(int k) const {
    while (true) {
      const int d = prevSignificant(out_, k - 1);
      if (d >= 0 && out_[d].isPunct(".") && d - 1 >= 0 && !out_[d - 1].isTrivia()) {
        k = d - 1;
        continue;
      }
      return k;
    }
  }

  int operandEnd(int k) const {   // k: first token after '||'; returns one past the operand
    k = nextSignificant(out_, k);
    if (k < 0) unsupported(QStringLiteral("'||' without a right operand"));
    if (out_[k].isPunct("-") || out_[k].isPunct("+")) k = nextSignificant(out_, k + 1);
    if (k < 0) unsupported(QStringLiteral("'||' without a right operand"));
    if (out_[k].is("CASE")) {
      int depth = 0;
      for (; k < static_cast<int>(out_.size()); ++k) {
        if (out_[k].is("CASE")) ++depth;
        if (out_[k].is("END") && --depth == 0) return k + 1;
      }
      unsupported(QStringLiteral("CASE without END"));
    }
    // word(s) joined by dots, then an optional call's parentheses
    if (!out_[k].isPunct("(")) {
      while (k + 2 < static_cast<int>(out_.size()) && out_[k + 1].isPunct(".") && !out_[k + 2].isTrivia()) k += 2;
      const int p = nextSignificant(out_, k + 1);
      if (p < 0 || !out_[p].isPunct("(") || !(out_[k].kind == Token::Ident || isWordLike(out_[k]))) return k + 1;
      k = p;
    }
    int depth = 0;
    for (; k < static_cast<int>(out_.size()); ++k) {
      if (out_[k].isPunct("(")) ++depth;
      if (out_[k].isPunct(")") && --depth == 0) return k + 1;
    }
    unsupported(QStringLiteral("unbalanced parentheses"));
  }

  // Oracle's catalog view of stored units over the units installed in this process: a row per
  // package and per unit (OWNER, OBJECT_NAME, PROCEDURE_NAME, OBJECT_TYPE), as Oracle lists them.
  QString allProcedures() const {
    const auto& registry = StoredUnits::instance();
    QStringList names;
    for (const auto& u : registry.units()) names << u.name;
    QSet<QString> packages;
    for (const QString& v : registry.packageVariables()) packages.insert(v.section('.', 0, 1));
    QStringList rows;
    const QString nullText = pg_ ? QStringLiteral("CAST(NULL AS VARCHAR)") : QStringLiteral("NULL");
    const auto row = [&](const QString& owner, const QString& object, const QString& procedure, const char* type) {
      rows << QStringLiteral("SELECT '%1' OWNER, '%2' OBJECT_NAME, %3 PROCEDURE_NAME, '%4' OBJECT_TYPE")
                  .arg(owner, object, procedure.isEmpty() ? nullText : '\'' + procedure + '\'', QLatin1String(type));
    };
    for (const QString& name : names) {
      const QStringList parts = name.split('.');
      if (parts.size() == 3) {
        packages.insert(parts[0] + '.' + parts[1]);
        row(parts[0], parts[1], parts[2], "PACKAGE");
      } else if (parts.size() == 2) {
        row(parts[0], parts[1], {}, registry.find(name)->kind == StoredUnits::Kind::Function ? "FUNCTION" : "PROCEDURE");
      }
    }
    for (const QString& p : packages) row(p.section('.', 0, 0), p.section('.', 1, 1), {}, "PACKAGE");
    if (rows.isEmpty())
      rows << QStringLiteral("SELECT %1 OWNER, %1 OBJECT_NAME, %1 PROCEDURE_NAME, %1 OBJECT_TYPE WHERE 1 = 0").arg(nullText);
    return QStringLiteral("(%1)").arg(rows.join(QStringLiteral(" UNION ALL ")));
  }

  // "FOR UPDATE [OF columns] [NOWAIT | WAIT n | SKIP LOCKED]" on a plant file: the layer's
  // transactions take the file's write lock when they begin, so the rows a transaction reads are
  // already safe from every other writer; outside a transaction Oracle releases the lock at once.
  // Returns the last token of the clause.
  int skipForUpdate(int update) const {
    int last = update;
    int k = nextSignificant(in_, last + 1);
    if (k >= 0 && in_[k].is("OF")) {
      last = k;
      for (k = nextSignificant(in_, last + 1); k >= 0; k = nextSignificant(in_, last + 1)) {
        if (in_[k].kind == Token::Ident || in_[k].kind == Token::QuotedIdent || in_[k].isPunct(".") || in_[k].isPunct(",")) {
          if (in_[k].is("NOWAIT") || in_[k].is("WAIT") || in_[k].is("SKIP")) break;
          last = k;
        } else {
          break;
        }
      }
    }
    if (k >= 0 && in_[k].is("NOWAIT")) return k;
    if (k >= 0 && in_[k].is("WAIT")) {
      const int n = nextSignificant(in_, k + 1);
      return n >= 0 && in_[n].kind == Token::Number ? n : k;
    }
    if (k >= 0 && in_[k].is("SKIP")) {
      const int n = nextSignificant(in_, k + 1);
      if (n >= 0 && in_[n].is("LOCKED")) unsupported(QStringLiteral("FOR UPDATE SKIP LOCKED"));
    }
    return last;
  }

  // ---- Date arithmetic. SQLite would turn the date text into a number ("2026-12-15 ..." - 1
  // is 2025); Oracle adds days to dates and subtracts dates into days. A + or - with an operand
  // that may be a date becomes ORA_PLUS / ORA_MINUS, which decide by the values at run time.
  struct Wrapped {
    int keepUpTo;
    QString text;
    int lastToken;
  };

  bool isBinary(int k) const {
    const int p = prevSignificant(out_, k - 1);
    if (p < 0) return false;
    const Token& t = out_[p];
    if (t.kind == Token::Number || t.kind == Token::String || t.kind == Token::Param || t.kind == Token::QuotedIdent)
      return true;
    if (t.isPunct(")")) return true;
    if (t.kind == Token::Ident) return !operatorKeywords().contains(t.text.toUpper());
    return t.kind == Token::Punct && isWordLike(t);
  }

  static bool mayBeDate(const QString& operand) {
    static const QRegularExpression dateish(
        QStringLiteral(R"(ORA_MINUS\(|ORA_PLUS\(|SYSDATE\(|TO_DATE\(|ADD_MONTHS\(|LAST_DAY\(|TRUNC\(|ORA_DATE_ADD\(|\bDATA\w*|\bDT_\w*|\w*_DATA\b|\w*VALIDADE\w*|\w*_DT\b)"),
        QRegularExpression::CaseInsensitiveOption);
    return dateish.match(operand).hasMatch();
  }

  // The operand around position k: a primary and any * or / chain bound to it.
  std::optional<std::pair<int, int>> multiplicativeLeft(int k) const {
    int start = operandStart(k - 1);
    while (true) {
      const int p = prevSignificant(out_, start - 1);
      if (p < 0 || !(out_[p].isPunct("*") || out_[p].isPunct("/"))) break;
      start = operandStart(p - 1);
    }
    return std::make_pair(start, k);
  }

  int multiplicativeRightEnd(int k) const {
    int end = operandEnd(k + 1);
    while (true) {
      const int n = nextSignificant(out_, end);
      if (n < 0 || !(out_[n].isPunct("*") || out_[n].isPunct("/"))) break;
      end = operandEnd(n + 1);
    }
    return end;
  }

  std::optional<Wrapped> dateArithmetic(int k, int from, int to, const std::vector<int>& startPos, const QString& s,
                                        int wrappedLeftStart) const {
    int left = 0, rightEnd = 0;
    try {
      if (wrappedLeftStart < 0) left = multiplicativeLeft(k)->first;
      rightEnd = multiplicativeRightEnd(k);
    } catch (const Error&) {
      return std::nullopt;   // not an operand shape we can take apart; leave it to SQLite
    }
    if (rightEnd > to) return std::nullopt;
    int leftPos = wrappedLeftStart;
    if (leftPos < 0) {
      if (left < from || startPos[left - from] < 0) return std::nullopt;
      leftPos = startPos[left - from];
    }
    const QString leftText = s.mid(leftPos);
    const QString rightText = emitConcat(k + 1, rightEnd);
    if (!mayBeDate(leftText) && !mayBeDate(rightText)) return std::nullopt;
    // A chain "a - b - c" keeps its left-to-right order: the left part is already wrapped.
    const QString fn = out_[k].isPunct("-") ? QStringLiteral("ORA_MINUS") : QStringLiteral("ORA_PLUS");
    return Wrapped{leftPos, QStringLiteral(" %1(%2, %3) ").arg(fn, leftText.trimmed(), rightText.trimmed()), rightEnd - 1};
  }

  QString emitConcat(int from, int to) const {
    QString s;
    std::vector<int> startPos(static_cast<size_t>(std::max(0, to - from)), -1);
    int lastWrapStart = -1, lastWrapToken = -1;   // "a - b - c": the wrapped "a - b" is the next left operand
    for (int k = from; k < to; ++k) {
      startPos[k - from] = s.size();
      if ((out_[k].isPunct("-") || out_[k].isPunct("+")) && isBinary(k)) {
        const bool chained = lastWrapToken >= 0 && prevSignificant(out_, k - 1) == lastWrapToken;
        if (const auto wrapped = dateArithmetic(k, from, to, startPos, s, chained ? lastWrapStart : -1)) {
          s.truncate(wrapped->keepUpTo);
          s += wrapped->text;
          k = wrapped->lastToken;
          lastWrapStart = wrapped->keepUpTo;
          lastWrapToken = k;
          continue;
        }
      }
      if (!out_[k].isPunct("||")) {
        s += out_[k].text;
        continue;
      }
      // The left operand has been emitted already: take it back.
      const int left = operandStart(k - 1);
      if (left < from || startPos[left - from] < 0) unsupported(QStringLiteral("'||' operand crosses a parenthesis"));
      const QString leftText = s.mid(startPos[left - from]);
      s.truncate(startPos[left - from]);
      QStringList operands{leftText.trimmed()};
      int cur = k;
      while (true) {
        const int end = operandEnd(cur + 1);
        if (end > to) unsupported(QStringLiteral("'||' operand crosses a parenthesis"));
        operands << emitConcat(cur + 1, end).trimmed();
        const int nx = nextSignificant(out_, end);
        if (nx >= 0 && nx < to && out_[nx].isPunct("||")) {
          cur = nx;
          continue;
        }
        k = end - 1;
        break;
      }
      QStringList wrapped;
      for (const auto& o : operands)
        wrapped << (pg_ ? QStringLiteral("COALESCE(plantdb.ora_text(%1),'')") : QStringLiteral("COALESCE(%1,'')")).arg(o);
      s += QStringLiteral(" NULLIF(%1,'') ").arg(wrapped.join(QStringLiteral(" || ")));
    }
    return s;
  }

  // A stored unit or package variable in a statement for a server: the layer evaluates it and
  // binds its value. `open`: index of the call's '(' or -1. Returns the last token consumed.
  int unitSite(const QString& full, int j, int open) {
    UnitSite site;
    site.name = full;
    site.param = QStringLiteral("PLANTDB_UNIT_%1").arg(units_.size() + 1);
    int last = j;
    if (open >= 0) {
      int depth = 0, k = open;
      for (; k < static_cast<int>(in_.size()); ++k) {
        if (in_[k].isPunct("(")) ++depth;
        if (in_[k].isPunct(")") && --depth == 0) break;
      }
      if (k >= static_cast<int>(in_.size())) unsupported(QStringLiteral("unbalanced parentheses"));
      for (int m = open + 1; m < k; ++m) site.args += in_[m].text;
      site.args = site.args.trimmed();
      last = k;
    } else {
      site.variable = StoredUnits::instance().isPackageVariable(full);
    }
    params_ << site.param;
    out_.push_back(Token{Token::Param, ':' + site.param});
    units_.push_back(site);
    return last;
  }

  // DECODE(e, s1, r1, ..., [default]) as a CASE: the server has no DECODE of that meaning.
  // Two NULLs count as equal, as in Oracle.
  static QString decodeToCase(const QString& sql) {
    if (!sql.contains(QLatin1String("DECODE"), Qt::CaseInsensitive)) return sql;
    const auto t = tokenize(sql);
    QString out;
    const int n = static_cast<int>(t.size());
    for (int i = 0; i < n; ++i) {
      const int open = nextSignificant(t, i + 1);
      if (!(t[i].kind == Token::Ident && t[i].is("DECODE") && open >= 0 && t[open].isPunct("("))) {
        out += t[i].text;
        continue;
      }
      QStringList args;
      QString cur;
      int depth = 0, k = open;
      for (; k < n; ++k) {
        if (t[k].isPunct("(") && depth++ == 0) continue;
        if (t[k].isPunct(")") && --depth == 0) break;
        if (depth == 1 && t[k].isPunct(",")) {
          args << cur;
          cur.clear();
          continue;
        }
        cur += t[k].text;
      }
      if (k >= n) unsupported(QStringLiteral("unbalanced parentheses in DECODE"));
      args << cur;
      if (args.size() < 3) unsupported(QStringLiteral("DECODE with fewer than three arguments"));
      for (auto& a : args) a = decodeToCase(a).trimmed();
      QString c = QStringLiteral(" (CASE");
      for (int p = 1; p + 1 < args.size(); p += 2)
        c += QStringLiteral(" WHEN (%1) IS NOT DISTINCT FROM (%2) THEN %3").arg(args[0], args[p], args[p + 1]);
      if (args.size() % 2 == 0) c += QStringLiteral(" ELSE ") + args.last();
      out += c + QStringLiteral(" END) ");
      i = k;
    }
    return out;
  }

  // A quoted name in capitals is Oracle's folded form of an unquoted name; the server folds
  // unquoted names to small letters, so it is written that way there.
  static QString foldQuotedNames(const QString& sql) {
    if (!sql.contains(QLatin1Char('"'))) return sql;
    QString out;
    for (const Token& t : tokenize(sql)) {
      if (t.kind == Token::QuotedIdent && t.text == t.text.toUpper() && t.text != t.text.toLower())
        out += t.text.toLower();
      else
        out += t.text;
    }
    return out;
  }

  // A subquery in FROM or JOIN needs a name on the server; Oracle takes it without one.
  static QString aliasSubqueries(const QString& sql) {
    if (!sql.contains(QLatin1String("SELECT"), Qt::CaseInsensitive)) return sql;
    const auto t = tokenize(sql);
    const int n = static_cast<int>(t.size());
    std::vector<int> needsAlias;   // indexes of ')' closing an unnamed subquery
    std::vector<std::pair<int, bool>> open;   // '(' index, opened after FROM/JOIN
    for (int i = 0; i < n; ++i) {
      if (t[i].isPunct("(")) {
        const int p = prevSignificant(t, i - 1);
        const int q = nextSignificant(t, i + 1);
        open.emplace_back(i, p >= 0 && (t[p].is("FROM") || t[p].is("JOIN")) && q >= 0 && (t[q].is("SELECT") || t[q].is("WITH")));
      } else if (t[i].isPunct(")") && !open.empty()) {
        const bool sub = open.back().second;
        open.pop_back();
        if (!sub) continue;
        const int a = nextSignificant(t, i + 1);
        static const char* clauses[] = {"WHERE", "GROUP", "ORDER", "HAVING", "UNION", "EXCEPT", "INTERSECT", "JOIN",
                                        "LEFT", "RIGHT", "INNER", "FULL", "CROSS", "ON", "FETCH", "LIMIT", "FOR",
                                        "WINDOW", "NATURAL", "USING"};
        bool named = a >= 0 && (t[a].kind == Token::Ident || t[a].kind == Token::QuotedIdent);
        if (named)
          for (const char* c : clauses)
            if (t[a].is(c)) named = false;
        if (!named) needsAlias.push_back(i);
      }
    }
    if (needsAlias.empty()) return sql;
    QString out;
    int k = 0;
    for (int i = 0; i < n; ++i) {
      out += t[i].text;
      if (std::find(needsAlias.begin(), needsAlias.end(), i) != needsAlias.end())
        out += QStringLiteral(" plantdb_sub%1").arg(++k);
    }
    return out;
  }

  // :NAME parameters become the server's $1, $2 ..., one number for each place a name stands, and
  // `names` the name of each number. A name used twice gets two numbers: the server infers a
  // parameter's type from the place it stands, so "(:P = '0' OR NUMBER_COLUMN = :P)" reads the
  // value as text in the first place and as a number in the second, as Oracle converts it.
  static QString numberParameters(const QString& sql, QStringList& names) {
    QString out;
    QStringList places;
    for (const Token& t : tokenize(sql)) {
      if (t.kind == Token::Param) {
        const QString name = t.text.mid(1).toUpper();
        if (names.contains(name)) {
          places << name;
          out += QLatin1Char('$') + QString::number(places.size());
          continue;
        }
      }
      out += t.text;
    }
    names = places;
    return out;
  }

  std::vector<Token> in_;
  std::vector<Token> out_;
  QStringList params_;
  QString ddlResult_;
  bool pg_ = false;
  const QSet<QString>& sessionTables_;
  const QSet<QString>& serverUnits_;
  QStringList sessionTablesNamed_;
  bool ddl_ = false;
  QSet<QString> nextvals_;
  std::vector<UnitSite> units_;
};

}  // namespace

bool isPlantSchema(const QString& identifier) { return plantSchemas().contains(identifier.toUpper()); }

QString storedTableName(const QString& schema, const QString& table) {
  return schema.toUpper() + QStringLiteral("__") + table.toUpper();
}

Rewritten rewriteStatement(const QString& oracleSql, Target target, const ServerCatalog& catalog) {
  return Rewriter(oracleSql, target, catalog).run();
}

QStringList parameterNames(const QString& oracleSql) {
  QStringList names, seen;
  for (const auto& t : tokenize(oracleSql)) {
    if (t.kind != Token::Param) continue;
    const QString name = t.text.mid(1);
    if (seen.contains(name.toUpper())) continue;
    seen << name.toUpper();
    names << name;
  }
  return names;
}

bool isAnonymousBlock(const QString& oracleSql) {
  const auto tokens = tokenize(oracleSql);
  const int i = nextSignificant(tokens, 0);
  return i >= 0 && (tokens[i].is("BEGIN") || tokens[i].is("DECLARE"));
}

}  // namespace db
