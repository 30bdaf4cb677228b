#pragma once
// A session: a user logged in to a plant file. Its address is the "handle" that the host hands
// to the plug-in; only handles of live sessions of this engine can be attached.
#include "platform/db/connection.h"

#include <QString>
#include <memory>

namespace db {

class PlantFile;

class Session {
 public:
  // Opens `path` as `user`; the password must match the user's stored hash.
  // Throws Error(BadCredentials) otherwise, and Error for a missing or malformed plant file.
  static std::unique_ptr<Session> login(const QString& path, const QString& user, const QString& password);
  // Opens `path` as `user` without a password (tools and tests that own the file).
  static std::unique_ptr<Session> trusted(const QString& path, const QString& user);
  ~Session();

  void* handle() { return this; }
  static Session* fromHandle(void* handle);   // throws Error(SessionMismatch) for a foreign handle

  const QString& user() const { return user_; }
  qint64 userId() const { return userId_; }
  const QString& path() const;
  PlantFile& plant() const { return *plant_; }

  Connection& connection();   // this thread's connection, opened on first use

 private:
  Session(std::shared_ptr<PlantFile> plant, QString user, qint64 userId);
  std::shared_ptr<PlantFile> plant_;
  QString user_;
  qint64 userId_;
  quint64 serial_;
};

}  // namespace db
