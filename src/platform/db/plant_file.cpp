#include "platform/db/plant_file.h"

#include "platform/db/backend.h"
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/espera_ocupado.h"
#include "platform/db/pg_link.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <map>
#include <sqlite3.h>
#include <thread>

Q_LOGGING_CATEGORY(lcPlantFile, "saida.db.plantfile")

namespace db {

namespace {

std::mutex registryMutex;
std::map<QString, std::weak_ptr<PlantFile>>& registry() {
  static std::map<QString, std::weak_ptr<PlantFile>> files;
  return files;
}

void execOrThrow(sqlite3* db, const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    const QString msg = QString::fromUtf8(err ? err : sqlite3_errmsg(db));
    const int code = sqlite3_extended_errcode(db);
    sqlite3_free(err);
    throw Error(code, msg);
  }
}

}  // namespace

sqlite3* PlantFile::openNative(const QString& path, bool create) {
  sqlite3* db = nullptr;
  const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX;
  const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    const QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
    sqlite3_close(db);
    throw Error(rc, QStringLiteral("cannot open plant database %1: %2").arg(path, msg));
  }
  sqlite3_extended_result_codes(db, 1);
  // As in Oracle, a double-quoted name is always a name, never a text literal.
  sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
  // Waits up to the busy timeout for another connection's lock, telling who listens meanwhile.
  instalarEsperaOcupado(db, BusyTimeoutMs);
  try {
    // WAL lets readers and one writer work at once across processes; FULL sync makes every
    // commit durable before it returns (a recorded box must survive a power loss).
    execOrThrow(db, "PRAGMA journal_mode=WAL");
    execOrThrow(db, "PRAGMA synchronous=FULL");
    execOrThrow(db, "PRAGMA foreign_keys=ON");
  } catch (const Error& e) {
    sqlite3_close(db);
    throw Error(e.code(), QStringLiteral("cannot open plant database %1: %2").arg(path, e.message()));
  }
  return db;
}

// Copies the write-ahead log that sequence draws leave back into the plant file and empties it,
// on a thread and connection of its own, a moment after it is asked to. A draw runs while its
// caller's statement still reads the file, so at that moment the log can neither be copied whole
// nor started afresh; a moment later that statement has ended. Without it a station that draws a
// number per box would leave a log that grows without end (a page a draw) and that every reader
// searches and a crash has to replay.
class LogCheckpointer {
 public:
  explicit LogCheckpointer(QString path) : path_(std::move(path)), thread_([this] { run(); }) {}
  ~LogCheckpointer() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  LogCheckpointer(const LogCheckpointer&) = delete;
  LogCheckpointer& operator=(const LogCheckpointer&) = delete;

  void request() {
    {
      std::lock_guard lock(mutex_);
      requested_ = true;
    }
    wake_.notify_all();
  }

 private:
  static constexpr std::chrono::milliseconds kPause{20};
  static constexpr int kAttempts = 10;
  // How long the checkpoint waits for the statements reading the log to end. It holds the write
  // lock meanwhile, so the wait is kept short: a draw or a box waits at most this long, and a
  // statement that waits for a draw of its own makes the checkpoint give up, not wait for it.
  static constexpr int kReadersWaitMs = 100;

  // Waits `d` unless the checkpointer is stopped meanwhile; false when it was.
  bool pause(std::unique_lock<std::mutex>& lock, std::chrono::milliseconds d) {
    return !wake_.wait_for(lock, d, [this] { return stop_; });
  }

  void run() {
    sqlite3* db = nullptr;
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stop_ || requested_; });
      if (stop_) break;
      requested_ = false;
      // Readers that hold an older state of the file keep part of the log; they end soon.
      for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        if (!pause(lock, kPause * attempt)) break;
        lock.unlock();
        bool complete = true;
        try {
          if (!db) {
            db = PlantFile::openNative(path_, false);
            sqlite3_busy_timeout(db, kReadersWaitMs);   // no busy notices for this short wait
          }
          int log = 0;
          int copied = 0;
          // Copies the log back, waits briefly for its readers and empties the file.
          const int rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, &log, &copied);
          complete = (rc & 0xff) != SQLITE_BUSY && (rc & 0xff) != SQLITE_LOCKED;
          qCDebug(lcPlantFile) << "checkpoint of" << path_ << "attempt" << attempt << "rc" << rc << ":" << copied << "of" << log
                               << "frames copied";
          if (rc != SQLITE_OK && complete)
            qCWarning(lcPlantFile) << "write-ahead log of" << path_ << "not checkpointed:" << sqlite3_errmsg(db);
        } catch (const Error& e) {
          qCWarning(lcPlantFile) << "write-ahead log of" << path_ << "not checkpointed:" << e.message();
        }
        lock.lock();
        if (complete || stop_) break;
      }
      if (stop_) break;
    }
    lock.unlock();
    if (db) sqlite3_close(db);
  }

  QString path_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool requested_ = false;
  bool stop_ = false;
  std::thread thread_;   // last: it starts once the rest is set up
};

bool isServerAddress(const QString& address) {
  const QString a = address.trimmed();
  if (a.startsWith(QLatin1String("postgresql://")) || a.startsWith(QLatin1String("postgres://"))) return true;
  // libpq keyword strings: "host=... port=... dbname=...".
  static const char* keywords[] = {"host=", "hostaddr=", "dbname=", "service=", "port=", "user="};
  for (const char* k : keywords)
    if (a.startsWith(QLatin1String(k)) || a.contains(QLatin1Char(' ') + QLatin1String(k))) return true;
  return false;
}

std::shared_ptr<PlantFile> PlantFile::open(const QString& path) {
  if (isServerAddress(path)) {
    const QString key = path.trimmed();
    std::lock_guard lock(registryMutex);
    if (auto existing = registry()[key].lock()) return existing;
    // The address as it is shown (without its password) names the plant this process already
    // has open with the whole address: what the host leaves for the plug-ins holds no password.
    for (const auto& [address, open] : registry())
      if (auto existing = open.lock(); existing && existing->server_ && PgLink::displayAddress(address) == key)
        return existing;
    PgLink probe(key);
    const bool ok = probe.tableExists(QStringLiteral("sys_plant")) &&
                    !probe.query(QStringLiteral("SELECT value FROM sys_plant WHERE key = 'format'")).rows.empty();
    if (!ok) throw Error(Error::NotConnected, QStringLiteral("%1 is not a plant database").arg(probe.displayAddress()));
    std::shared_ptr<PlantFile> plant(new PlantFile(key, true));
    plant->clock_.applyEnvironment();
    registry()[key] = plant;
    return plant;
  }
  const QFileInfo info(path);
  if (!info.exists()) throw Error(SQLITE_CANTOPEN, QStringLiteral("plant database file not found: %1").arg(path));
  const QString key = info.canonicalFilePath();
  std::lock_guard lock(registryMutex);
  if (auto existing = registry()[key].lock()) return existing;

  // Check that the file is a plant database before anyone uses it.
  sqlite3* probe = openNative(key, false);
  sqlite3_stmt* stmt = nullptr;
  const int rc = sqlite3_prepare_v2(probe, "SELECT VALUE FROM SYS_PLANT WHERE KEY = 'format'", -1, &stmt, nullptr);
  const bool ok = rc == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW;
  sqlite3_finalize(stmt);
  sqlite3_close(probe);
  if (!ok) throw Error(SQLITE_NOTADB, QStringLiteral("%1 is not a plant database").arg(path));

  std::shared_ptr<PlantFile> file(new PlantFile(key, false));
  file->clock_.applyEnvironment();
  registry()[key] = file;
  return file;
}

PlantFile::PlantFile(QString path, bool server) : path_(std::move(path)), server_(server) {}

PlantFile::~PlantFile() {
  checkpointer_.reset();
  if (sequenceDb_) sqlite3_close(sequenceDb_);
}

namespace {

// `floor`: the highest number this process has handed out; a number drawn inside a transaction
// that was rolled back is never handed out again.
qint64 drawOn(sqlite3* db, const QString& name, bool ownTransaction, qint64 floor) {
  static const char* sql =
      "UPDATE SYS_SEQUENCES SET LAST_VALUE = "
      "CASE WHEN INCREMENT_BY > 0 AND LAST_VALUE < ?2 THEN ?2 ELSE LAST_VALUE END + INCREMENT_BY "
      "WHERE NAME = ?1 RETURNING LAST_VALUE";
  if (ownTransaction) execOrThrow(db, "BEGIN IMMEDIATE");
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  qint64 value = 0;
  bool found = false;
  if (rc == SQLITE_OK) {
    const QByteArray utf8 = name.toUtf8();
    sqlite3_bind_text(stmt, 1, utf8.constData(), utf8.size(), SQLITE_TRANSIENT);
    sqlite3_bind_int64(stmt, 2, floor);
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
      value = sqlite3_column_int64(stmt, 0);
      found = true;
      rc = sqlite3_step(stmt);
    }
  }
  const QString msg = QString::fromUtf8(sqlite3_errmsg(db));
  sqlite3_finalize(stmt);
  if (rc != SQLITE_DONE) {
    if (ownTransaction) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    throw Error(rc, QStringLiteral("cannot draw from sequence %1: %2").arg(name, msg));
  }
  if (ownTransaction) execOrThrow(db, "COMMIT");
  if (!found) throw Error(Error::NoSuchSequence, QStringLiteral("sequence %1 does not exist").arg(name));
  return value;
}

}  // namespace

qint64 PlantFile::nextValue(Connection& caller, const QString& sequenceName) {
  const QString name = sequenceName.trimmed().toUpper();
  if (server_) {
    // A server sequence is drawn outside any transaction by the server itself.
    static const QRegularExpression chain(QStringLiteral(R"(^[A-Z_][A-Z0-9_$#]*(\.[A-Z_][A-Z0-9_$#]*)?$)"));
    if (!chain.match(name).hasMatch())
      throw Error(Error::NoSuchSequence, QStringLiteral("sequence %1 does not exist").arg(name));
    return toInteger(caller.selectValue(QStringLiteral("SELECT %1.NEXTVAL FROM DUAL").arg(name)));
  }
  auto remember = [&](qint64 v) {
    std::lock_guard lock(issuedMutex_);
    qint64& high = issued_[name];
    high = std::max(high, v);
    return v;
  };
  auto floor = [&] {
    std::lock_guard lock(issuedMutex_);
    auto it = issued_.find(name);
    return it == issued_.end() ? std::numeric_limits<qint64>::min() : it->second;
  };
  if (caller.inWriteTransaction()) return remember(drawOn(caller.handle(), name, false, floor()));
  std::lock_guard lock(sequenceMutex_);
  if (!sequenceDb_) {
    sequenceDb_ = openNative(path_, false);
    // A drawn number needs no disk flush of its own: every record that uses it is committed
    // later with a full flush of the same write-ahead log, which carries the earlier sequence
    // update to disk with it. A number lost in a power cut was never used by a durable record.
    execOrThrow(sequenceDb_, "PRAGMA synchronous=NORMAL");
    // Numbers are drawn while the caller's statement still reads the file, so a checkpoint on
    // this connection could never copy the whole log back nor start it afresh. The hook (which
    // replaces SQLite's automatic checkpoint) only counts the log's frames; the checkpointer
    // empties the log a moment later.
    sqlite3_wal_hook(
        sequenceDb_,
        [](void* self, sqlite3*, const char*, int frames) {
          static_cast<PlantFile*>(self)->logFrames_.store(frames);
          return SQLITE_OK;
        },
        this);
  }
  const qint64 value = remember(drawOn(sequenceDb_, name, true, floor()));
  const int frames = logFrames_.load();
  if (frames < framesAtRequest_) framesAtRequest_ = 0;   // the log was started afresh
  if (frames - framesAtRequest_ >= CheckpointFrames) {
    framesAtRequest_ = frames;
    if (!checkpointer_) checkpointer_ = std::make_unique<LogCheckpointer>(path_);
    checkpointer_->request();
  }
  return value;
}

}  // namespace db
