#include "platform/db/credentials.h"

#include "platform/db/backend.h"
#include "platform/db/connection.h"
#include "platform/db/pg_link.h"
#include "platform/db/error.h"
#include "platform/db/plant_file.h"
#include "platform/db/sql_lexer.h"

#include <sodium.h>
#include <sqlite3.h>

namespace db {

namespace {

void ensureSodium() {
  static const bool ready = sodium_init() >= 0;
  if (!ready) throw Error(SQLITE_ERROR, QStringLiteral("libsodium failed to initialise"));
}

struct StoredUser {
  UserRecord record;
  QByteArray hash;
};

std::optional<StoredUser> loadUser(const QString& path, const QString& username) {
  if (isServerAddress(path)) {
    PgLink link(path);
    const Rows r = link.query(
        QStringLiteral("SELECT username, user_id, password_hash FROM public.sys_users WHERE username = $1"),
        {username.trimmed().toUpper()});
    if (r.rows.empty()) return std::nullopt;
    StoredUser u;
    u.record.username = toText(r.rows[0][0]);
    u.record.userId = toInteger(r.rows[0][1]);
    u.hash = toText(r.rows[0][2]).toLatin1();
    return u;
  }
  sqlite3* db = PlantFile::openNative(path, false);
  sqlite3_stmt* st = nullptr;
  std::optional<StoredUser> out;
  if (sqlite3_prepare_v2(db, "SELECT USERNAME, USER_ID, PASSWORD_HASH FROM SYS_USERS WHERE USERNAME = ?1", -1, &st,
                         nullptr) == SQLITE_OK) {
    const QByteArray name = username.trimmed().toUpper().toUtf8();
    sqlite3_bind_text(st, 1, name.constData(), name.size(), SQLITE_TRANSIENT);
    if (sqlite3_step(st) == SQLITE_ROW) {
      StoredUser u;
      u.record.username = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
      u.record.userId = sqlite3_column_int64(st, 1);
      u.hash = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)));
      out = u;
    }
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return out;
}

}  // namespace

QString hashPassword(const QString& password) {
  ensureSodium();
  char out[crypto_pwhash_STRBYTES];
  const QByteArray pw = password.toUtf8();
  if (crypto_pwhash_str(out, pw.constData(), pw.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
    throw Error(SQLITE_NOMEM, QStringLiteral("out of memory while hashing a password"));
  return QString::fromLatin1(out);
}

bool verifyPasswordHash(const QString& hash, const QString& password) {
  ensureSodium();
  const QByteArray h = hash.toLatin1();
  const QByteArray pw = password.toUtf8();
  return crypto_pwhash_str_verify(h.constData(), pw.constData(), pw.size()) == 0;
}

std::optional<UserRecord> findUser(const QString& path, const QString& username) {
  auto u = loadUser(path, username);
  if (!u) return std::nullopt;
  return u->record;
}

std::optional<UserRecord> verifyUser(const QString& path, const QString& username, const QString& password) {
  ensureSodium();
  // A hash to check against when the user does not exist, so that the answer takes as long.
  static const QByteArray dummy = hashPassword(QStringLiteral("no such user")).toLatin1();
  const auto user = loadUser(path, username);
  const QByteArray hash = user ? user->hash : dummy;
  const QByteArray pw = password.toUtf8();
  const bool match = crypto_pwhash_str_verify(hash.constData(), pw.constData(), pw.size()) == 0;
  if (!user || !match) return std::nullopt;
  return user->record;
}

qint64 createUser(Connection& c, const QString& username, const QString& password) {
  const QString name = username.trimmed().toUpper();
  if (name.isEmpty()) throw Error(Error::BadValue, QStringLiteral("a user name is required"));
  const QVariant existing = c.selectValue(QStringLiteral("SELECT USER_ID FROM SYS_USERS WHERE USERNAME = :NAME"),
                                          {{QStringLiteral("NAME"), name}});
  const qint64 id = isNull(existing)
                        ? toInteger(c.selectValue(QStringLiteral("SELECT COALESCE(MAX(USER_ID), 100) + 1 FROM SYS_USERS")))
                        : toInteger(existing);
  const QString hash = hashPassword(password);
  const bool own = !c.inTransaction();
  if (own) c.begin();
  try {
    c.execute(QStringLiteral("DELETE FROM SYS_USERS WHERE USERNAME = :NAME"), {{QStringLiteral("NAME"), name}});
    c.execute(QStringLiteral("INSERT INTO SYS_USERS (USERNAME, USER_ID, PASSWORD_HASH, CREATED) "
                             "VALUES (:NAME, :ID, :HASH, SYSDATE)"),
              {{QStringLiteral("NAME"), name}, {QStringLiteral("ID"), id}, {QStringLiteral("HASH"), hash}});
  } catch (...) {
    if (own) c.rollback();
    throw;
  }
  if (own) c.commit();
  return id;
}

namespace {

std::vector<Token> significantTokens(const QString& sql) {
  std::vector<Token> out;
  for (Token& t : tokenize(sql))
    if (!t.isTrivia() && t.kind != Token::End) out.push_back(std::move(t));
  if (!out.empty() && out.back().isPunct(";")) out.pop_back();
  return out;
}

}  // namespace

bool isSetRoleStatement(const QString& sql) {
  const std::vector<Token> t = significantTokens(sql);
  return t.size() >= 2 && t[0].is("SET") && t[1].is("ROLE");
}

void setRole(Connection& c, const QString& sql) {
  const std::vector<Token> t = significantTokens(sql);
  const auto identifier = [](const Token& k) { return k.kind == Token::Ident || k.kind == Token::QuotedIdent; };
  if (t.size() != 6 || !t[0].is("SET") || !t[1].is("ROLE") || !identifier(t[2]) || !t[3].is("IDENTIFIED") ||
      !t[4].is("BY") || !identifier(t[5]))
    throw Error(Error::Unsupported, QStringLiteral("only SET ROLE role IDENTIFIED BY password is supported"));
  const auto unquoted = [](const Token& k, bool upper) {
    if (k.kind == Token::QuotedIdent) return k.text.mid(1, k.text.size() - 2);
    return upper ? k.text.toUpper() : k.text;
  };
  const QString role = unquoted(t[2], true);
  const QVariant hash = c.selectValue(QStringLiteral("SELECT PASSWORD_HASH FROM SYS_ROLES WHERE ROLE = :R"),
                                      {{QStringLiteral("R"), role}});
  if (isNull(hash) || !verifyPasswordHash(toText(hash), unquoted(t[5], false)))
    throw Error(Error::UserRaised, QStringLiteral("ORA-01979: missing or invalid password for role '%1'").arg(role));
}

}  // namespace db
