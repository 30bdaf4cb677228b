#include "labels/print_lock.h"

#include "platform/config/settings.h"
#include "platform/print/device.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/file.h>
#include <unistd.h>

namespace labels {

namespace {
// Created when the library is loaded; lives as long as it.
TFixCriticalSection travaImpressao;
}  // namespace

TFixCriticalSection& TFixCriticalSection::instancia() { return travaImpressao; }

std::uint64_t TFixCriticalSection::senha() {
  std::lock_guard lock(mutex_);
  return proxima_++;
}

void TFixCriticalSection::aguarda(std::uint64_t senha) {
  std::unique_lock lock(mutex_);
  vez_.wait(lock, [&] { return atendendo_ == senha && !emUso_; });
  emUso_ = true;
}

void TFixCriticalSection::libera(std::uint64_t senha) {
  {
    std::lock_guard lock(mutex_);
    if (senha == atendendo_) {
      emUso_ = false;
      ++atendendo_;
      // Places given up before their turn are passed over.
      while (desistentes_.erase(atendendo_) > 0) ++atendendo_;
    } else if (senha > atendendo_) {
      desistentes_.insert(senha);
    }
  }
  vez_.notify_all();
}

std::uint64_t TFixCriticalSection::atendendo() const {
  std::lock_guard lock(mutex_);
  return atendendo_;
}

bool TFixCriticalSection::ocupada() const {
  std::lock_guard lock(mutex_);
  return emUso_;
}

// ---- Across processes

QString TravaPortaProcessos::arquivoTrava(const QString& porta) {
  const QString nome = porta.trimmed();
  if (nome.isEmpty() || print::isNetworkPort(nome)) return QString();
  const QByteArray chave = QCryptographicHash::hash(nome.toUpper().toUtf8(), QCryptographicHash::Sha1).toHex();
  return config::tempFolder() + QStringLiteral("ZENTA/locks/porta-") + QString::fromLatin1(chave) + QStringLiteral(".lock");
}

TravaPortaProcessos::TravaPortaProcessos(const QString& porta) {
  const QString arquivo = arquivoTrava(porta);
  if (arquivo.isEmpty()) return;
  QDir().mkpath(QFileInfo(arquivo).path());
  fd_ = ::open(QFile::encodeName(arquivo).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd_ < 0)
    throw std::runtime_error(QStringLiteral("the lock file of printer port %1 (%2) cannot be opened: %3")
                                 .arg(porta, arquivo, QString::fromLocal8Bit(std::strerror(errno)))
                                 .toStdString());
  int rc;
  do {
    rc = ::flock(fd_, LOCK_EX);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    const int e = errno;
    ::close(fd_);
    fd_ = -1;
    throw std::runtime_error(QStringLiteral("the lock of printer port %1 cannot be taken: %2")
                                 .arg(porta, QString::fromLocal8Bit(std::strerror(e)))
                                 .toStdString());
  }
}

TravaPortaProcessos::~TravaPortaProcessos() {
  if (fd_ < 0) return;
  ::flock(fd_, LOCK_UN);
  ::close(fd_);
}

}  // namespace labels
