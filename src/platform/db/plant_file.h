#pragma once
// State shared by every connection of the process to one plant file: its path, its clock and
// the connection that draws sequence numbers outside the callers' transactions.
#include "platform/db/clock.h"

#include <QString>
#include <map>
#include <memory>
#include <mutex>

struct sqlite3;

namespace db {

class Connection;

class PlantFile {
 public:
  // The process-wide instance for a path (created on first use). Throws Error when the file
  // does not exist or is not a plant database.
  static std::shared_ptr<PlantFile> open(const QString& path);
  ~PlantFile();

  const QString& path() const { return path_; }
  Clock& clock() { return clock_; }

  // Next value of a sequence. Drawn on a connection of its own and committed at once, like an
  // Oracle sequence: a rollback of the caller does not give the number back. When the caller
  // holds the write lock of the file, the number is drawn inside the caller's transaction (another
  // connection could not write now); this process remembers it, so a rollback never makes it
  // come back here. Another process could be given such a number again only if this process
  // ends before drawing once more; the station draws its numbers outside transactions.
  qint64 nextValue(Connection& caller, const QString& sequenceName);

  // Opens a native SQLite connection with the plant's pragmas (WAL, full sync, busy timeout).
  static sqlite3* openNative(const QString& path, bool create);

  static constexpr int BusyTimeoutMs = 10000;

 private:
  explicit PlantFile(QString path);
  QString path_;
  Clock clock_;
  std::mutex sequenceMutex_;
  std::mutex issuedMutex_;
  std::map<QString, qint64> issued_;   // highest number handed out per sequence
  sqlite3* sequenceDb_ = nullptr;
};

}  // namespace db
