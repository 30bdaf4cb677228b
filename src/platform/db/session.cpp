#include "platform/db/session.h"

#include "platform/db/credentials.h"
#include "platform/db/error.h"
#include "platform/db/plant_file.h"

#include <atomic>
#include <mutex>
#include <set>
#include <unordered_map>

namespace db {

namespace {

std::mutex liveMutex;
std::set<const Session*>& liveSessions() {
  static std::set<const Session*> sessions;
  return sessions;
}
std::atomic<quint64> nextSerial{1};

// Each thread keeps its own connection per session. A session may outlive the connections of
// the main thread (one held in a static is destroyed after the thread's own objects at exit):
// the flag, which has nothing to destroy, tells it that they are gone.
thread_local bool threadConnectionsGone = false;
struct ThreadConnections {
  std::unordered_map<quint64, std::unique_ptr<Connection>> bySession;
  ~ThreadConnections() { threadConnectionsGone = true; }
};
thread_local ThreadConnections threadConnections;

}  // namespace

std::unique_ptr<Session> Session::login(const QString& path, const QString& user, const QString& password) {
  auto plant = PlantFile::open(path);
  const auto record = verifyUser(plant->path(), user, password);
  if (!record) throw Error(Error::BadCredentials, QStringLiteral("ORA-01017: invalid username/password; logon denied"));
  return std::unique_ptr<Session>(new Session(plant, record->username, record->userId));
}

std::unique_ptr<Session> Session::trusted(const QString& path, const QString& user) {
  auto plant = PlantFile::open(path);
  const auto record = findUser(plant->path(), user);
  return std::unique_ptr<Session>(
      new Session(plant, record ? record->username : user.trimmed().toUpper(), record ? record->userId : 0));
}

Session::Session(std::shared_ptr<PlantFile> plant, QString user, qint64 userId)
    : plant_(std::move(plant)), user_(std::move(user)), userId_(userId), serial_(nextSerial++) {
  std::lock_guard lock(liveMutex);
  liveSessions().insert(this);
}

Session::~Session() {
  {
    std::lock_guard lock(liveMutex);
    liveSessions().erase(this);
  }
  if (!threadConnectionsGone) threadConnections.bySession.erase(serial_);
}

Session* Session::fromHandle(void* handle) {
  std::lock_guard lock(liveMutex);
  auto* s = static_cast<Session*>(handle);
  if (!handle || !liveSessions().count(s))
    throw Error(Error::SessionMismatch,
                QStringLiteral("Session name mismatch: the handle does not belong to this database engine's session"));
  return s;
}

const QString& Session::path() const { return plant_->path(); }

Connection& Session::connection() {
  auto& slot = threadConnections.bySession[serial_];
  if (!slot) slot = std::make_unique<Connection>(plant_, user_, userId_);
  return *slot;
}

}  // namespace db
