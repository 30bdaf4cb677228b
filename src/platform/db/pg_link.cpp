#include "platform/db/pg_link.h"

#include "platform/db/error.h"
#include "platform/db/espera_ocupado.h"

#include <QLocale>
#include <QRegularExpression>
#include <QUrl>
#include <libpq-fe.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <poll.h>

namespace db {

namespace {

// Type OIDs of the server's built-in types.
constexpr Oid kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kText = 25, kOid = 26, kFloat4 = 700,
              kFloat8 = 701, kBpchar = 1042, kVarchar = 1043, kDate = 1082, kTimestamp = 1114, kTimestampTz = 1184,
              kNumeric = 1700;

// Error codes of the layer for server errors, close to the ones a plant file gives.
int codeOf(const char* sqlstate) {
  const QByteArray s(sqlstate ? sqlstate : "");
  if (s.startsWith("23")) return 19;                    // constraint violation
  if (s == "40001" || s == "40P01" || s == "55P03") return 5;   // serialization, deadlock, lock not available
  if (s.startsWith("08")) return Error::NotConnected;
  return 1;
}

// The Oracle error code of a server error, so that the ERP's error translation (which knows
// Oracle's codes) reads server errors as it reads Oracle's.
QString oracleCode(const QByteArray& state) {
  static const std::pair<const char*, const char*> codes[] = {
      {"23505", "ORA-00001"}, {"23502", "ORA-01400"}, {"23503", "ORA-02291"}, {"23514", "ORA-02290"},
      {"55P03", "ORA-00054"}, {"40P01", "ORA-00060"}, {"57014", "ORA-01013"}, {"53100", "ORA-01653"},
      {"25006", "ORA-16000"}, {"08006", "ORA-03113"}, {"08003", "ORA-03114"}, {"08001", "ORA-12541"},
  };
  for (const auto& [s, o] : codes)
    if (state == s) return QString::fromLatin1(o);
  return {};
}

// The text of a server error in the layer's words: the Oracle code first, as the ERP expects.
QString errorText(PGconn* c, PGresult* r, int& code) {
  const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
  QString msg = QString::fromUtf8(r ? PQresultErrorMessage(r) : PQerrorMessage(c)).trimmed();
  if (msg.isEmpty()) msg = QString::fromUtf8(PQerrorMessage(c)).trimmed();
  if (msg.startsWith(QLatin1String("ERROR:"))) msg = msg.mid(6).trimmed();
  // A row referenced by others cannot go: Oracle's ORA-02292, not ORA-02291.
  QString ora = oracleCode(QByteArray(state ? state : ""));
  if (ora == QLatin1String("ORA-02291") && msg.contains(QLatin1String("is still referenced"))) ora = QStringLiteral("ORA-02292");
  if (!ora.isEmpty() && !msg.startsWith(QLatin1String("ORA-"))) msg = ora + QStringLiteral(": ") + msg;
  code = codeOf(state);
  return msg;
}

std::atomic<long long> statementLimitMs{0};

// Past the statement limit the server cancels the statement itself; a server that still has not
// answered this much later is not answering at all.
constexpr std::chrono::milliseconds kNoAnswerGrace{3000};
// Busy reports: the first after this long, then every step (as for a plant file).
constexpr std::chrono::milliseconds kFirstBusyReport{250};
constexpr std::chrono::milliseconds kBusyReportStep{250};

struct Bound {
  std::vector<Oid> types;
  std::vector<QByteArray> storage;
  std::vector<const char*> values;
  std::vector<int> lengths;
  std::vector<int> formats;
};

Bound bindValues(const std::vector<QVariant>& params) {
  Bound b;
  const size_t n = params.size();
  b.types.resize(n);
  b.storage.resize(n);
  b.values.resize(n);
  b.lengths.resize(n);
  b.formats.resize(n);
  for (size_t i = 0; i < n; ++i) {
    const QVariant& v = params[i];
    Oid type = 0;   // unknown: the server infers the type from where the parameter stands
    const BindKind kind = bindKindOf(v);
    const bool null = kind == BindKind::Null;
    QByteArray text;
    switch (kind) {
      case BindKind::Null: break;
      case BindKind::Integer:
        type = kInt8;
        text = QByteArray::number(v.toLongLong());
        break;
      case BindKind::Float:
        // Numeric, not float8: compared with NUMBER columns it keeps their indexes usable. The
        // shortest text that reads back as the same double: 10.85 is stored as 10.85, not as
        // 10.8499999999999996, and rounds as the decimal the operator saw.
        type = kNumeric;
        text = QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest).toLatin1();
        break;
      case BindKind::DateTime:
        type = kTimestamp;
        text = dateTimeToStorage(toDateTime(v)).toUtf8();
        break;
      case BindKind::Bytes:
        type = kBytea;
        text = v.toByteArray();
        b.formats[i] = 1;
        break;
      case BindKind::Text: text = v.toString().toUtf8(); break;
    }
    b.types[i] = type;
    b.storage[i] = text;
    b.values[i] = null ? nullptr : b.storage[i].constData();
    b.lengths[i] = b.storage[i].size();
  }
  return b;
}

FieldType fieldTypeOf(Oid t, QString& declared) {
  switch (t) {
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid:
    case kFloat4:
    case kFloat8:
    case kNumeric:
    case kBool:
      declared = QStringLiteral("NUMBER");
      return FieldType::Float;
    case kDate:
    case kTimestamp:
    case kTimestampTz:
      declared = QStringLiteral("DATE");
      return FieldType::DateTime;
    case kBytea:
      declared = QStringLiteral("BLOB");
      return FieldType::Blob;
    case kText:
    case kVarchar:
    case kBpchar:
      declared = QStringLiteral("VARCHAR2");
      return FieldType::Text;
    default:
      declared.clear();
      return FieldType::Text;
  }
}

QVariant valueOf(const PGresult* r, int row, int col, Oid type) {
  if (PQgetisnull(r, row, col)) return QVariant();
  const char* raw = PQgetvalue(r, row, col);
  const int len = PQgetlength(r, row, col);
  switch (type) {
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid:
      return QVariant(static_cast<qlonglong>(QByteArray(raw, len).toLongLong()));
    case kBool:
      return QVariant(static_cast<qlonglong>(raw[0] == 't' ? 1 : 0));
    case kFloat4:
    case kFloat8:
      return QVariant(QByteArray(raw, len).toDouble());
    case kNumeric: {
      const QByteArray t(raw, len);
      // A whole number reads as an integer, as it does from a plant file.
      if (!t.contains('.') && !t.contains('e') && !t.contains('E') && !t.contains('N') && !t.contains('I')) {
        bool ok = false;
        const qlonglong i = t.toLongLong(&ok);
        if (ok) return QVariant(i);
      }
      return QVariant(t.toDouble());
    }
    case kDate:
    case kTimestamp:
    case kTimestampTz: {
      const QString t = QString::fromLatin1(raw, len);
      if (auto dt = dateTimeFromStorage(t.left(19))) return *dt;
      return QVariant(t);
    }
    case kBytea: {
      size_t n = 0;
      unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(raw), &n);
      QByteArray out(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(n));
      PQfreemem(bytes);
      return QVariant(out);
    }
    default:
      if (len == 0) return QVariant();   // Oracle has no empty text
      return QVariant(QString::fromUtf8(raw, len));
  }
}

Rows toRows(const PGresult* r) {
  Rows out;
  const int cols = PQnfields(r);
  std::vector<Oid> types(cols);
  for (int c = 0; c < cols; ++c) {
    Column col;
    // The server folds unquoted names to small letters, Oracle to capitals: a name without
    // capitals was unquoted (or quoted in small letters, which the station never writes).
    col.name = QString::fromUtf8(PQfname(r, c));
    if (col.name == col.name.toLower()) col.name = col.name.toUpper();
    types[c] = PQftype(r, c);
    col.type = fieldTypeOf(types[c], col.declaredType);
    out.columns.push_back(col);
  }
  const int rows = PQntuples(r);
  out.rows.reserve(rows);
  for (int i = 0; i < rows; ++i) {
    std::vector<QVariant> row;
    row.reserve(cols);
    for (int c = 0; c < cols; ++c) row.push_back(valueOf(r, i, c, types[c]));
    out.rows.push_back(std::move(row));
  }
  return out;
}

bool succeeded(const PGresult* r) {
  const auto status = PQresultStatus(r);
  return status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK;
}

Rows rowsOf(PGresult* r, int* affected) {
  Rows out = PQresultStatus(r) == PGRES_TUPLES_OK ? toRows(r) : Rows{};
  if (affected) *affected = QByteArray(PQcmdTuples(r)).toInt();
  PQclear(r);
  return out;
}

}  // namespace

void setServerStatementLimit(std::chrono::milliseconds limit) { statementLimitMs = std::max<long long>(0, limit.count()); }
std::chrono::milliseconds serverStatementLimit() { return std::chrono::milliseconds(statementLimitMs.load()); }

namespace {

// Settings every connection has from its start: UTF-8 text, dates as ISO text, numbers with a
// '.', no chatter; a commit returns only once it is durable on the server, whatever the server's
// default (a box label must never be printed for an entry the server could still lose). Names
// in small letters, values as the server shows them.
const std::pair<const char*, const char*> kFixedSettings[] = {
    {"datestyle", "ISO, DMY"},
    {"extra_float_digits", "3"},
    {"client_min_messages", "warning"},
    {"synchronous_commit", "on"},
};

QString limitSetting(std::chrono::milliseconds limit) { return QString::number(std::max<long long>(0, limit.count())); }

// A value in the server's command-line options: blanks and backslashes escaped.
QString optionValue(QString v) { return v.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char(' '), QLatin1String("\\ ")); }

// The keywords libpq knows, and those it marks as secret (shown as '*' in a form).
struct Keywords {
  QStringList all;
  QStringList secret;
};

const Keywords& keywords() {
  static const Keywords k = [] {
    Keywords out;
    if (PQconninfoOption* d = PQconndefaults()) {
      for (PQconninfoOption* o = d; o->keyword; ++o) {
        out.all << QString::fromUtf8(o->keyword);
        if (o->dispchar && std::strchr(o->dispchar, '*')) out.secret << QString::fromUtf8(o->keyword);
      }
      PQconninfoFree(d);
    }
    // Without libpq's list (out of memory), the secrets every libpq has.
    if (out.secret.isEmpty()) out.secret = {QStringLiteral("password"), QStringLiteral("sslpassword")};
    return out;
  }();
  return k;
}

bool isSecretKeyword(const char* keyword) { return keywords().secret.contains(QString::fromUtf8(keyword)); }

// The address as libpq reads it (null when it cannot), and libpq's reason when it cannot.
PQconninfoOption* parseAddress(const QString& address, QString* why = nullptr) {
  const QByteArray text = address.trimmed().toUtf8();
  char* error = nullptr;
  PQconninfoOption* options = PQconninfoParse(text.constData(), &error);
  if (error) {
    if (why) *why = QString::fromUtf8(error).trimmed();
    PQfreemem(error);
  }
  return options;
}

}  // namespace

PgLink::PgLink(const QString& address, std::chrono::milliseconds statementLimit) : limit_(statementLimit), address_(address) {
  QString unreadable;
  PQconninfoOption* parsed = parseAddress(address, &unreadable);
  if (!parsed)
    throw Error(Error::NotConnected, QStringLiteral("the plant database server address cannot be read: %1")
                                         .arg(scrubbedMessage(unreadable, address)));
  QString theirOptions;
  for (PQconninfoOption* o = parsed; o->keyword; ++o)
    if (qstrcmp(o->keyword, "options") == 0 && o->val) theirOptions = QString::fromUtf8(o->val);
  PQconninfoFree(parsed);

  // The session's fixed settings and its statement limit are options of the connection: in
  // force from the first statement (the set-up and the first BEGIN included), and no rollback
  // can undo them. They come after the address's own options, so they win over those.
  settings_.emplace(QStringLiteral("client_encoding"), QStringLiteral("UTF8"));
  for (const auto& [name, value] : kFixedSettings) settings_.emplace(QString::fromLatin1(name), QString::fromLatin1(value));
  settings_.emplace(QStringLiteral("statement_timeout"), limitSetting(limit_));
  QStringList ours;
  if (!theirOptions.trimmed().isEmpty()) ours << theirOptions.trimmed();
  for (const auto& [name, value] : settings_)
    if (name != QLatin1String("client_encoding")) ours << QStringLiteral("-c %1=%2").arg(name, optionValue(value));
  const QByteArray options = ours.join(QLatin1Char(' ')).toUtf8();

  // The plant's address comes after these defaults, so that what it says wins over them: a
  // connection attempt gives up after a while, and a peer that went away without a word is
  // noticed. The session's settings come after the address.
  const QByteArray expanded = address.toUtf8();
  const char* keys[] = {"connect_timeout", "keepalives", "keepalives_idle", "keepalives_interval", "keepalives_count",
                        "dbname", "options", "client_encoding", nullptr};
  const char* values[] = {"10", "1", "30", "10", "3", expanded.constData(), options.constData(), "UTF8", nullptr};
  conn_ = PQconnectdbParams(keys, values, 1);
  if (PQstatus(conn_) != CONNECTION_OK) {
    const QString why = scrubbedMessage(QString::fromUtf8(PQerrorMessage(conn_)).trimmed(), address);
    PQfinish(conn_);
    conn_ = nullptr;
    throw Error(Error::NotConnected,
                QStringLiteral("cannot connect to the plant database server %1: %2").arg(displayAddress(address), why));
  }
  std::set<QString> all;
  for (const auto& [name, value] : settings_) all.insert(name);
  checkSettings(all);
}

PgLink::~PgLink() {
  if (conn_) PQfinish(conn_);
}

bool PgLink::lost() const { return dropped_ || !conn_ || PQstatus(conn_) == CONNECTION_BAD; }

bool PgLink::lostWhileIdle() {
  // An idle connection has nothing to read unless the server spoke on its own: the notice of a
  // backend being ended, and the end of the stream when it went away.
  for (int i = 0; i < 4 && !lost(); ++i) {
    pollfd p{PQsocket(conn_), POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0) break;
    if (PQconsumeInput(conn_) != 1) break;
    while (PGnotify* n = PQnotifies(conn_)) PQfreemem(n);
  }
  return lost();
}

void PgLink::setStatementLimit(std::chrono::milliseconds limit) {
  if (limit == limit_) return;
  limit_ = limit;   // already for the statement that sets it
  setSessionSetting(QStringLiteral("statement_timeout"), limitSetting(limit));
}

void PgLink::setSessionSettings(const std::vector<std::pair<QString, QString>>& settings) {
  std::set<QString> changed;
  for (const auto& [name, value] : settings) {
    auto it = settings_.find(name);
    if (it != settings_.end() && it->second == value) continue;
    settings_[name] = value;
    changed.insert(name);
  }
  if (changed.empty()) return;
  if (lost()) fail(nullptr);
  // Until the server is known to hold them for good they count as unsure: sent again before the
  // next statement outside a transaction (also when sending them now fails).
  unsure_.insert(changed.begin(), changed.end());
  if (PQtransactionStatus(conn_) == PQTRANS_IDLE) return keepSession();
  sendInTransaction(changed);
}

void PgLink::keepSession() {
  if (unsure_.empty()) return;
  if (PQtransactionStatus(conn_) == PQTRANS_IDLE) {
    // The transaction that made them ended (a rollback would have undone them).
    const std::set<QString> names = std::exchange(unsure_, {});
    resendInTransaction_ = false;
    try {
      settle(names);
    } catch (...) {
      unsure_.insert(names.begin(), names.end());
      throw;
    }
  } else if (resendInTransaction_) {
    resendInTransaction_ = false;
    sendInTransaction(unsure_);
  }
}

namespace {

QString literal(PGconn* c, const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  char* quoted = PQescapeLiteral(c, utf8.constData(), static_cast<size_t>(utf8.size()));
  if (!quoted) throw Error(1, QStringLiteral("cannot quote a session setting: %1").arg(QString::fromUtf8(PQerrorMessage(c))));
  const QString out = QString::fromUtf8(quoted);
  PQfreemem(quoted);
  return out;
}

}  // namespace

void PgLink::sendInTransaction(const std::set<QString>& names) {
  QStringList calls;
  for (const QString& name : names)
    calls << QStringLiteral("set_config(%1, %2, false)").arg(literal(conn_, name), literal(conn_, settings_[name]));
  run(QStringLiteral("SELECT ") + calls.join(QStringLiteral(", ")));
}

void PgLink::settle(const std::set<QString>& names) {
  if (names.empty()) return;
  if (PQtransactionStatus(conn_) != PQTRANS_IDLE)
    throw Error(1, QStringLiteral("session settings can be made lasting only outside a transaction"));
  sendInTransaction(names);   // idle: a statement of its own, committed at once
  checkSettings(names);
}

void PgLink::checkSettings(const std::set<QString>& names) {
  // The server's own form of each value: pg_settings holds numbers in their base unit (the
  // statement limit in milliseconds); the layer's own parameters are read as they were set.
  QStringList rows;
  for (const QString& name : names) rows << QStringLiteral("(%1)").arg(literal(conn_, name));
  if (PQsendQuery(conn_, QStringLiteral("SELECT n, COALESCE((SELECT s.setting FROM pg_catalog.pg_settings s WHERE s.name = n),"
                                        " current_setting(n, true), '') FROM (VALUES %1) AS v(n)")
                             .arg(rows.join(QStringLiteral(", ")))
                             .toUtf8()
                             .constData()) != 1)
    fail(nullptr);
  PGresult* r = collect();
  if (!r || PQresultStatus(r) != PGRES_TUPLES_OK) fail(r);
  QStringList wrong;
  for (int i = 0; i < PQntuples(r); ++i) {
    const QString name = QString::fromUtf8(PQgetvalue(r, i, 0));
    const QString held = QString::fromUtf8(PQgetvalue(r, i, 1));
    if (held != settings_[name]) wrong << QStringLiteral("%1 is '%2', not '%3'").arg(name, held, settings_[name]);
  }
  PQclear(r);
  if (!wrong.isEmpty())
    throw Error(1, QStringLiteral("the plant database server did not keep the session's settings: %1")
                       .arg(wrong.join(QStringLiteral("; "))));
}

void PgLink::fail(PGresult* r) {
  int code = 1;
  QString msg = errorText(conn_, r, code);
  if (r) PQclear(r);
  if (lost()) {
    code = Error::NotConnected;
    msg = QStringLiteral("the connection to the plant database server was lost") +
          (conn_ && !msg.isEmpty() ? QStringLiteral(": ") + msg : QString());
  }
  throw Error(code, msg);
}

PGresult* PgLink::nextResult(std::chrono::steady_clock::time_point sent) {
  using namespace std::chrono;
  milliseconds lastReport{0};
  for (;;) {
    if (!PQisBusy(conn_)) return PQgetResult(conn_);
    const int socket = PQsocket(conn_);
    if (socket < 0) return PQgetResult(conn_);
    pollfd p{socket, POLLIN, 0};
    if (PQflush(conn_) == 1) p.events |= POLLOUT;
    if (::poll(&p, 1, static_cast<int>(kBusyReportStep.count())) > 0 && (p.revents & (POLLIN | POLLERR | POLLHUP))) {
      if (PQconsumeInput(conn_) != 1) return PQgetResult(conn_);   // the error result of the lost connection
    }
    const auto waited = duration_cast<milliseconds>(steady_clock::now() - sent);
    if (waited >= kFirstBusyReport && waited - lastReport >= kBusyReportStep) {
      lastReport = waited;
      avisarOcupado(waited);
    }
    const auto limit = limit_;
    if (limit.count() > 0 && waited > limit + kNoAnswerGrace) {
      // The server did not cancel the statement at the limit: it is not answering. The
      // connection goes; what the statement did is for the server to finish or undo.
      PQfinish(conn_);
      conn_ = nullptr;
      dropped_ = true;
      throw Error(Error::NotConnected,
                  QStringLiteral("the connection to the plant database server was lost: the server did not answer "
                                 "within %1 s")
                      .arg(static_cast<double>((limit + kNoAnswerGrace).count()) / 1000.0, 0, 'f', 1));
    }
  }
}

PGresult* PgLink::collect() {
  const auto sent = std::chrono::steady_clock::now();
  PGresult* kept = nullptr;
  auto failed = [](PGresult* r) {
    const auto st = PQresultStatus(r);
    return st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK && st != PGRES_EMPTY_QUERY;
  };
  try {
    while (PGresult* r = nextResult(sent)) {
      if (kept && failed(kept)) {
        PQclear(r);
        continue;
      }
      if (kept) PQclear(kept);
      kept = r;
      if (lost()) break;
    }
  } catch (...) {
    if (kept) PQclear(kept);
    throw;
  }
  return kept;
}

Rows PgLink::query(const QString& sql, const std::vector<QVariant>& params, int* affected) {
  if (lost()) fail(nullptr);
  keepSession();
  const Bound b = bindValues(params);
  const QByteArray text = sql.toUtf8();
  if (PQsendQueryParams(conn_, text.constData(), static_cast<int>(params.size()), b.types.data(), b.values.data(),
                        b.lengths.data(), b.formats.data(), 0) != 1)
    fail(nullptr);
  PGresult* r = collect();
  if (!r || !succeeded(r)) fail(r);
  return rowsOf(r, affected);
}

namespace {

// The key of a prepared statement: its text and its parameter types (the same text with other
// types is another statement).
std::string preparedKey(const QString& sql, const Bound& b) {
  std::string key = sql.toStdString();
  key.push_back('\0');
  for (Oid t : b.types) key += std::to_string(t) + ',';
  return key;
}

}  // namespace

const std::string& PgLink::prepare(const QString& sql, const std::vector<QVariant>& params, const void* bound) {
  const Bound& b = *static_cast<const Bound*>(bound);
  const std::string key = preparedKey(sql, b);
  auto it = prepared_.find(key);
  if (it == prepared_.end()) {
    const std::string name = "plantdb_" + std::to_string(prepared_.size() + 1);
    const QByteArray text = sql.toUtf8();
    if (PQsendPrepare(conn_, name.c_str(), text.constData(), static_cast<int>(params.size()), b.types.data()) != 1)
      fail(nullptr);
    PGresult* r = collect();
    if (!r || PQresultStatus(r) != PGRES_COMMAND_OK) fail(r);
    PQclear(r);
    it = prepared_.emplace(key, name).first;
  }
  return it->second;
}

Rows PgLink::queryPrepared(const QString& sql, const std::vector<QVariant>& params, int* affected) {
  if (lost()) fail(nullptr);
  keepSession();
  const Bound b = bindValues(params);
  const std::string& name = prepare(sql, params, &b);
  if (PQsendQueryPrepared(conn_, name.c_str(), static_cast<int>(params.size()), b.values.data(), b.lengths.data(),
                          b.formats.data(), 0) != 1)
    fail(nullptr);
  PGresult* r = collect();
  if (!r || !succeeded(r)) fail(r);
  return rowsOf(r, affected);
}

Rows PgLink::queryPreparedInSavepoint(const QString& sql, const std::vector<QVariant>& params, int* affected) {
  if (lost()) fail(nullptr);
  keepSession();
  const Bound b = bindValues(params);
  const std::string& name = prepare(sql, params, &b);
  // SAVEPOINT, the statement and RELEASE go to the server together and come back together: one
  // round trip instead of three for every statement of a transaction.
  static const char* const kSavepoint = "SAVEPOINT plantdb_statement";
  static const char* const kRelease = "RELEASE SAVEPOINT plantdb_statement";
  if (PQenterPipelineMode(conn_) != 1) fail(nullptr);
  const bool sent = PQsendQueryParams(conn_, kSavepoint, 0, nullptr, nullptr, nullptr, nullptr, 0) == 1 &&
                    PQsendQueryPrepared(conn_, name.c_str(), static_cast<int>(params.size()), b.values.data(),
                                        b.lengths.data(), b.formats.data(), 0) == 1 &&
                    PQsendQueryParams(conn_, kRelease, 0, nullptr, nullptr, nullptr, nullptr, 0) == 1 &&
                    PQpipelineSync(conn_) == 1;
  PGresult* results[3] = {nullptr, nullptr, nullptr};
  auto clearFrom = [&](int first) {
    for (int i = first; i < 3; ++i)
      if (results[i]) {
        PQclear(results[i]);
        results[i] = nullptr;
      }
  };
  bool complete = sent;
  try {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 3 && complete; ++i) {
      results[i] = nextResult(start);
      if (!results[i]) {
        complete = false;
        break;
      }
      while (PGresult* more = nextResult(start)) PQclear(more);   // up to the end of this command
    }
    if (complete) {
      PGresult* sync = nextResult(start);
      complete = sync && PQresultStatus(sync) == PGRES_PIPELINE_SYNC;
      if (sync) PQclear(sync);
    }
  } catch (...) {
    clearFrom(0);   // the connection was given up
    throw;
  }
  PQexitPipelineMode(conn_);
  if (!complete) {
    clearFrom(0);
    fail(nullptr);
  }
  if (PQresultStatus(results[0]) != PGRES_COMMAND_OK) {
    PGresult* first = results[0];
    results[0] = nullptr;
    clearFrom(1);
    fail(first);
  }
  PQclear(results[0]);
  if (!succeeded(results[1])) {
    // The statement failed: it alone is undone, as in Oracle, and the transaction goes on.
    PGresult* failed = results[1];
    clearFrom(2);
    if (!lost()) {
      try {
        run(QStringLiteral("ROLLBACK TO SAVEPOINT plantdb_statement; RELEASE SAVEPOINT plantdb_statement"));
      } catch (...) {
      }
    }
    fail(failed);
  }
  if (PQresultStatus(results[2]) != PGRES_COMMAND_OK) {
    PQclear(results[1]);
    fail(results[2]);
  }
  PQclear(results[2]);
  return rowsOf(results[1], affected);
}

void PgLink::exec(const QString& sql) {
  if (lost()) fail(nullptr);
  keepSession();
  run(sql);
  // A rollback to a savepoint undoes the settings made since it, and the transaction goes on.
  static const QRegularExpression rollbackTo(QStringLiteral("\\bROLLBACK\\s+TO\\b"), QRegularExpression::CaseInsensitiveOption);
  if (!unsure_.empty() && inTransaction() && sql.contains(rollbackTo)) resendInTransaction_ = true;
}

void PgLink::run(const QString& sql) {
  if (lost()) fail(nullptr);
  if (PQsendQuery(conn_, sql.toUtf8().constData()) != 1) fail(nullptr);
  PGresult* r = collect();
  if (!r) return;   // empty text
  const auto status = PQresultStatus(r);
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && status != PGRES_EMPTY_QUERY) fail(r);
  PQclear(r);
}

bool PgLink::inTransaction() const { return !lost() && PQtransactionStatus(conn_) != PQTRANS_IDLE; }

bool PgLink::tableExists(const QString& name) {
  return !query(QStringLiteral("SELECT 1 FROM pg_catalog.pg_tables WHERE tablename = $1 AND schemaname = 'public'"),
                {name})
              .rows.empty();
}

QString PgLink::displayAddress() const { return displayAddress(address_); }

QString PgLink::displayAddress(const QString& address) {
  // libpq reads the address (a URL or keywords, quoted values and all); its secret keywords
  // are left out of what is shown. An address libpq cannot read is not shown at all.
  const QByteArray text = address.trimmed().toUtf8();
  PQconninfoOption* options = parseAddress(address);
  if (!options) return QStringLiteral("(unreadable server address)");
  std::vector<std::pair<QString, QString>> given;
  for (PQconninfoOption* o = options; o->keyword; ++o)
    if (o->val && *o->val && !isSecretKeyword(o->keyword))
      given.emplace_back(QString::fromUtf8(o->keyword), QString::fromUtf8(o->val));
  PQconninfoFree(options);
  auto take = [&](const char* key) {
    for (auto it = given.begin(); it != given.end(); ++it)
      if (it->first == QLatin1String(key)) {
        const QString v = it->second;
        given.erase(it);
        return v;
      }
    return QString();
  };
  if (text.startsWith("postgresql://") || text.startsWith("postgres://")) {
    const QString scheme = text.startsWith("postgres://") ? QStringLiteral("postgres://") : QStringLiteral("postgresql://");
    const QString user = take("user"), host = take("host"), port = take("port"), dbname = take("dbname");
    QString out = scheme;
    if (!user.isEmpty()) out += QString::fromUtf8(QUrl::toPercentEncoding(user)) + QLatin1Char('@');
    out += host;
    if (!port.isEmpty()) out += QLatin1Char(':') + port;
    if (!dbname.isEmpty()) out += QLatin1Char('/') + QString::fromUtf8(QUrl::toPercentEncoding(dbname));
    QStringList query;
    for (const auto& [k, v] : given) query << k + QLatin1Char('=') + QString::fromUtf8(QUrl::toPercentEncoding(v));
    if (!query.isEmpty()) out += QLatin1Char('?') + query.join(QLatin1Char('&'));
    return out;
  }
  // Keyword form, the usual keywords first.
  QStringList parts;
  auto add = [&](const QString& k, QString v) {
    if (v.isEmpty() || v.contains(QLatin1Char(' ')) || v.contains(QLatin1Char('\'')) || v.contains(QLatin1Char('\\')))
      v = QLatin1Char('\'') + v.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\''), QLatin1String("\\'")) +
          QLatin1Char('\'');
    parts << k + QLatin1Char('=') + v;
  };
  for (const char* key : {"host", "hostaddr", "port", "dbname", "user"}) {
    const QString v = take(key);
    if (!v.isEmpty()) add(QString::fromLatin1(key), v);
  }
  for (const auto& [k, v] : given) add(k, v);
  return parts.join(QLatin1Char(' '));
}

QString PgLink::scrubbedMessage(const QString& message, const QString& address) {
  QString out = message;
  if (PQconninfoOption* options = parseAddress(address)) {
    // Longest first, so that a secret inside another one is not left half shown.
    QStringList secrets;
    for (PQconninfoOption* o = options; o->keyword; ++o)
      if (o->val && *o->val && isSecretKeyword(o->keyword)) secrets << QString::fromUtf8(o->val);
    PQconninfoFree(options);
    std::sort(secrets.begin(), secrets.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    for (const QString& secret : secrets) out.replace(secret, QStringLiteral("********"));
    return out;
  }
  // Unreadable: what libpq quotes may be any piece of the address, a secret or the whole URL. A
  // quote inside a piece would pair the marks wrongly: then nothing after the first mark is shown.
  if (out.count(QLatin1Char('"')) % 2 != 0) return out.left(out.indexOf(QLatin1Char('"'))) + QStringLiteral("\"…\"");
  static const QRegularExpression quoted(QStringLiteral("\"([^\"]*)\""));
  QString kept;
  qsizetype from = 0;
  for (auto it = quoted.globalMatch(out); it.hasNext();) {
    const auto m = it.next();
    kept += out.mid(from, m.capturedStart() - from);
    const QString piece = m.captured(1);
    const bool harmless = keywords().all.contains(piece) || (piece.size() == 1 && !piece.at(0).isLetterOrNumber());
    kept += harmless ? m.captured(0) : QStringLiteral("\"…\"");
    from = m.capturedEnd();
  }
  kept += out.mid(from);
  return kept;
}

}  // namespace db
