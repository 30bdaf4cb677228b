#pragma once
// The print lock of the label jobs: one process-wide lock, created when the library is loaded
// and living as long as it, that serialises the jobs printing through a port or device for their
// whole run.
//
// It is a ticket lock: a job takes its place in the queue when it is created (on the starter's
// thread, so two jobs started one after the other print in that order) and waits for its turn on
// its own thread. The lock object sits alone on its cache line(s).
//
// Across processes the same port is guarded by an advisory file lock (TravaPortaProcessos) so
// that two station processes writing to one local device do not interleave either. Network
// printers (tcp://) need none: each label is a connection of its own.
#include <QString>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>

namespace labels {

// The size of a processor cache line on the machines the station runs on.
inline constexpr std::size_t LinhaCache = 64;

class alignas(LinhaCache) TFixCriticalSection {
 public:
  TFixCriticalSection() = default;
  TFixCriticalSection(const TFixCriticalSection&) = delete;
  TFixCriticalSection& operator=(const TFixCriticalSection&) = delete;

  // The process-wide instance.
  static TFixCriticalSection& instancia();

  // A place in the queue. Every ticket taken must be given to libera() exactly once, also when
  // its holder never waited for it.
  std::uint64_t senha();
  // Waits until `senha` is served.
  void aguarda(std::uint64_t senha);
  // Ends the turn of `senha` (or gives up a place not yet served); the next place is served.
  void libera(std::uint64_t senha);
  // The ticket being served (the holder, while one holds the lock).
  std::uint64_t atendendo() const;
  // True while some ticket holder has the lock.
  bool ocupada() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable vez_;
  std::uint64_t proxima_ = 0;      // next ticket handed out
  std::uint64_t atendendo_ = 0;    // ticket being served
  bool emUso_ = false;             // the served ticket is being held
  std::set<std::uint64_t> desistentes_;   // given up before their turn: skipped when it comes
  char preenchimento_[LinhaCache] = {};   // keeps the next object off this cache line
};

// RAII: waits for a ticket's turn and releases it.
class VezImpressao {
 public:
  VezImpressao(TFixCriticalSection& lock, std::uint64_t senha) : lock_(lock), senha_(senha) { lock_.aguarda(senha_); }
  ~VezImpressao() { lock_.libera(senha_); }
  VezImpressao(const VezImpressao&) = delete;
  VezImpressao& operator=(const VezImpressao&) = delete;

 private:
  TFixCriticalSection& lock_;
  std::uint64_t senha_;
};

// An exclusive advisory lock on a port shared by the processes of this machine (flock on a file
// named after the port in the print folder's "locks" folder). Not taken for network ports.
// Waits until the lock is free; throws std::runtime_error when the lock file cannot be used.
class TravaPortaProcessos {
 public:
  explicit TravaPortaProcessos(const QString& porta);
  ~TravaPortaProcessos();
  TravaPortaProcessos(const TravaPortaProcessos&) = delete;
  TravaPortaProcessos& operator=(const TravaPortaProcessos&) = delete;
  bool ativa() const { return fd_ >= 0; }
  // The lock file of a port ("" for ports that need none).
  static QString arquivoTrava(const QString& porta);

 private:
  int fd_ = -1;
};

}  // namespace labels
