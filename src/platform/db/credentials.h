#pragma once
// Database users with salted password hashes (Argon2id through libsodium).
#include <QString>
#include <optional>

namespace db {

class Connection;

struct UserRecord {
  QString username;
  qint64 userId = 0;
};

QString hashPassword(const QString& password);
bool verifyPasswordHash(const QString& hash, const QString& password);
// Checks `password` for `username` on the plant file at `path`. Takes the same time whether the
// user exists or not. Returns the user on a match.
std::optional<UserRecord> verifyUser(const QString& path, const QString& username, const QString& password);
std::optional<UserRecord> findUser(const QString& path, const QString& username);
// Creates or replaces a user (upper-cased name); returns its USER_ID.
qint64 createUser(Connection& connection, const QString& username, const QString& password);

// "SET ROLE role IDENTIFIED BY password" (the password a plain or a double-quoted identifier):
// the plant checks the password against the role's hash (SYS_ROLES) and fails with ORA-01979
// for an unknown role or a wrong password. No message ever repeats the statement or the password.
bool isSetRoleStatement(const QString& sql);
void setRole(Connection& connection, const QString& sql);

}  // namespace db
