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

}  // namespace db
