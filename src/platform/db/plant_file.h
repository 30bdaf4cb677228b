#pragma once
// State shared by every connection of the process to one plant database: its address (a file
// path, or a server address for a plant on a PostgreSQL server), its clock and, for a file, the
// connection that draws sequence numbers outside the callers' transactions.
#include "platform/db/clock.h"

#include <QString>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>

struct sqlite3;

namespace db {

class Connection;
class LogCheckpointer;

class PlantFile {
 public:
  // The process-wide instance for an address (created on first use). Throws Error when the file
  // does not exist, the server cannot be reached, or it is not a plant database.
  static std::shared_ptr<PlantFile> open(const QString& address);
  ~PlantFile();

  const QString& path() const { return path_; }       // the file path or the server address
  bool isServer() const { return server_; }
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
  // Frames the sequence connection adds to the write-ahead log before it has the log copied back
  // into the file (as SQLite's own automatic checkpoint would).
  static constexpr int CheckpointFrames = 1000;

 private:
  PlantFile(QString path, bool server);
  QString path_;
  bool server_ = false;
  Clock clock_;
  std::mutex sequenceMutex_;
  std::mutex issuedMutex_;
  std::map<QString, qint64> issued_;   // highest number handed out per sequence
  sqlite3* sequenceDb_ = nullptr;
  std::atomic<int> logFrames_{0};       // frames in the log after the sequence connection's last commit
  int framesAtRequest_ = 0;             // the log's frames when a checkpoint was last asked for
  std::unique_ptr<LogCheckpointer> checkpointer_;
};

}  // namespace db
