#include "platform/db/block_runner.h"

#include "platform/db/dialect.h"
#include "platform/db/error.h"
#include "platform/db/sql_lexer.h"
#include "platform/db/backend.h"
#include "platform/db/stored_units.h"

#include <atomic>

namespace db {

namespace {

[[noreturn]] void unsupported(const QString& what) {
  throw Error(Error::Unsupported, QStringLiteral("Unsupported PL/SQL construct: %1").arg(what));
}

QString joinTokens(const std::vector<Token>& t, int from, int to) {
  QString s;
  for (int i = from; i < to; ++i) s += t[i].text;
  return s.trimmed();
}

struct ParsedBlock {
  std::vector<QString> body;
  std::vector<QString> handler;
  bool hasHandler = false;
};

// Splits the statements of BEGIN ... [EXCEPTION WHEN OTHERS THEN ...] END;
ParsedBlock parse(const QString& sql) {
  const auto t = tokenize(sql);
  const int n = static_cast<int>(t.size());
  int i = nextSignificant(t, 0);
  if (i < 0) unsupported(QStringLiteral("empty block"));
  if (t[i].is("DECLARE")) unsupported(QStringLiteral("DECLARE section"));
  if (!t[i].is("BEGIN")) unsupported(QStringLiteral("block that does not start with BEGIN"));
  ++i;
  ParsedBlock block;
  std::vector<QString>* target = &block.body;
  int depth = 0;
  int start = i;
  bool ended = false;
  for (; i < n; ++i) {
    const Token& tok = t[i];
    if (tok.isTrivia()) continue;
    if (tok.isPunct("(")) ++depth;
    if (tok.isPunct(")")) --depth;
    if (depth > 0) continue;
    const bool statementStart = joinTokens(t, start, i).isEmpty();
    if (statementStart && (tok.is("BEGIN") || tok.is("IF") || tok.is("LOOP") || tok.is("FOR") ||
                           tok.is("WHILE") || tok.is("CASE") || tok.is("DECLARE") || tok.is("GOTO") ||
                           tok.is("EXECUTE") || tok.is("OPEN") || tok.is("FETCH") || tok.is("CLOSE") ||
                           tok.is("RETURN") || tok.is("MERGE")))
      unsupported(tok.text.toUpper() + QStringLiteral(" statement"));
    if (statementStart && tok.is("EXCEPTION")) {
      if (block.hasHandler) unsupported(QStringLiteral("second EXCEPTION section"));
      const int w = nextSignificant(t, i + 1);
      const int o = w >= 0 ? nextSignificant(t, w + 1) : -1;
      const int th = o >= 0 ? nextSignificant(t, o + 1) : -1;
      if (w < 0 || !t[w].is("WHEN") || o < 0 || !t[o].is("OTHERS") || th < 0 || !t[th].is("THEN"))
        unsupported(QStringLiteral("exception handler other than WHEN OTHERS THEN"));
      block.hasHandler = true;
      target = &block.handler;
      i = th;
      start = th + 1;
      continue;
    }
    if (statementStart && tok.is("END")) {
      const int after = nextSignificant(t, i + 1);
      int k = after;
      if (k >= 0 && t[k].kind == Token::Ident && !t[k].isPunct(";")) k = nextSignificant(t, k + 1);  // END name;
      if (k >= 0 && t[k].isPunct(";")) k = nextSignificant(t, k + 1);
      if (k >= 0) unsupported(QStringLiteral("text after the block's END"));
      ended = true;
      break;
    }
    if (tok.isPunct(";")) {
      const QString stmt = joinTokens(t, start, i);
      if (!stmt.isEmpty()) target->push_back(stmt);
      start = i + 1;
    }
  }
  if (!ended) unsupported(QStringLiteral("block without END"));
  if (!joinTokens(t, start, i).isEmpty()) unsupported(QStringLiteral("statement without ';' before END"));
  return block;
}

class Runner {
 public:
  Runner(Connection& c, const Params& p) : c_(c), params_(p) {}

  int changes = 0;

  void run(const QString& stmt, const Error* current) {
    const auto t = tokenize(stmt);
    const int f = nextSignificant(t, 0);
    const Token& first = t[f];
    if (first.is("NULL")) return;
    if (first.is("COMMIT")) return commitInside();
    if (first.is("ROLLBACK")) unsupported(QStringLiteral("ROLLBACK inside a block"));
    if (first.is("RAISE")) {
      if (nextSignificant(t, f + 1) >= 0) unsupported(QStringLiteral("RAISE of a named exception"));
      if (!current) unsupported(QStringLiteral("RAISE outside an exception handler"));
      throw *current;
    }
    if (first.is("INSERT") || first.is("UPDATE") || first.is("DELETE")) return dml(stmt);
    if (first.is("SELECT") || first.is("WITH")) unsupported(QStringLiteral("SELECT INTO inside a block"));
    if (first.kind != Token::Ident) unsupported(QStringLiteral("statement ") + stmt.left(40));

    // name[.name...] then ( args ) or := expr or nothing
    int i = f;
    QStringList parts{t[i].text.toUpper()};
    while (true) {
      const int dot = nextSignificant(t, i + 1);
      if (dot >= 0 && t[dot].isPunct(".")) {
        const int p = nextSignificant(t, dot + 1);
        if (p < 0 || t[p].kind != Token::Ident) unsupported(QStringLiteral("name ") + stmt.left(40));
        parts << t[p].text.toUpper();
        i = p;
      } else {
        break;
      }
    }
    const QString name = parts.join('.');
    const int next = nextSignificant(t, i + 1);
    if (next >= 0 && t[next].isPunct(":=")) {
      const QString expr = joinTokens(t, next + 1, static_cast<int>(t.size()));
      const auto v = evaluate({expr});
      c_.setPackageVariable(name, v.empty() ? QVariant() : v[0]);
      return;
    }
    QStringList args;
    if (next >= 0) {
      if (!t[next].isPunct("(")) unsupported(QStringLiteral("statement ") + stmt.left(40));
      int depth = 0, argStart = next + 1, k = next;
      for (; k < static_cast<int>(t.size()); ++k) {
        if (t[k].isPunct("(")) ++depth;
        else if (t[k].isPunct(")")) {
          if (--depth == 0) break;
        } else if (depth == 1 && t[k].isPunct(",")) {
          args << joinTokens(t, argStart, k);
          argStart = k + 1;
        } else if (depth == 1 && t[k].isPunct("=>")) {
          unsupported(QStringLiteral("named arguments (=>)"));
        }
      }
      if (k >= static_cast<int>(t.size())) unsupported(QStringLiteral("unbalanced parentheses"));
      const QString last = joinTokens(t, argStart, k);
      if (!last.isEmpty() || !args.isEmpty()) args << last;
      if (nextSignificant(t, k + 1) >= 0) unsupported(QStringLiteral("text after a call: ") + stmt.left(40));
    }
    if (name == QLatin1String("RAISE_APPLICATION_ERROR")) {
      auto v = evaluate(args);
      v.resize(2);
      const qint64 code = toInteger(v[0]);
      throw Error(Error::UserRaised, QStringLiteral("ORA-%1: %2").arg(qAbs(code), 5, 10, QChar('0')).arg(toText(v[1])));
    }
    const auto* unit = StoredUnits::instance().find(name);
    if (!unit) throw Error(Error::NoSuchUnit, QStringLiteral("stored unit %1 is not installed in this plant database").arg(name));
    UnitCall call{c_, args.isEmpty() ? std::vector<QVariant>{} : evaluate(args)};
    unit->body(call);
  }

  void begin() {
    if (c_.inTransaction()) {
      savepoint_ = QStringLiteral("PLSQL_BLOCK_%1").arg(++counter_);
      c_.backend().savepoint(savepoint_);
    } else {
      c_.begin();
      own_ = true;
    }
  }
  void finish() {
    if (own_) c_.commit();
    else c_.backend().releaseSavepoint(savepoint_);
  }
  void undo() noexcept {
    try {
      if (own_) c_.rollback();
      else c_.backend().rollbackToSavepoint(savepoint_);
    } catch (...) {
      // The connection rolled back on its own (for instance after a busy error); nothing to undo.
    }
  }

 private:
  std::vector<QVariant> evaluate(const QStringList& exprs) {
    if (exprs.isEmpty()) return {};
    const Rows r = c_.select(QStringLiteral("SELECT ") + exprs.join(QStringLiteral(", ")), params_);
    std::vector<QVariant> values;
    if (!r.rows.empty())
      for (int i = 0; i < exprs.size() && i < static_cast<int>(r.rows[0].size()); ++i) values.push_back(r.rows[0][i]);
    return values;
  }

  void dml(const QString& stmt) {
    changes += c_.backend().execute(stmt, params_);
  }

  void commitInside() {
    if (!own_) {
      c_.backend().releaseSavepoint(savepoint_);
      own_ = true;   // COMMIT ends the session's whole transaction
    }
    c_.commit();
    c_.begin();
  }

  Connection& c_;
  const Params& params_;
  bool own_ = false;
  QString savepoint_;
  static inline std::atomic<int> counter_{0};
};

}  // namespace

int runBlock(Connection& connection, const QString& blockSql, const Params& params) {
  const ParsedBlock block = parse(blockSql);
  Runner runner(connection, params);
  runner.begin();
  try {
    try {
      for (const auto& s : block.body) runner.run(s, nullptr);
    } catch (const Error& e) {
      if (!block.hasHandler) throw;
      // The handler runs with the body's work still in place, as in Oracle.
      for (const auto& s : block.handler) runner.run(s, &e);
    }
  } catch (...) {
    runner.undo();
    throw;
  }
  runner.finish();
  return runner.changes;
}

}  // namespace db
