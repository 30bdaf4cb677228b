#pragma once
// A TCP relay between the station and the plant's server that can cut a connection at a chosen
// moment and keep the server out of reach: the network faults a station meets. Header only.
//
//   ProxyCorte proxy(QStringLiteral("127.0.0.1"), 5432);
//   QString endereco = proxy.endereco(enderecoDaPlanta);   // the same address through the relay
//   proxy.cortarCommitApos("INTO zenta_pcp.lote_entrada");  // the next commit of the connection that
//                                                           // sent this is cut once the server answered it
//   proxy.recusar(true);                                    // new connections are closed at once
#include <QByteArray>
#include <QString>
#include <QUrl>

#include <arpa/inet.h>
#include <atomic>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace testing_support {

class ProxyCorte {
 public:
  ProxyCorte(const QString& host, int porta) : host_(host), porta_(porta) {
    escuta_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int um = 1;
    ::setsockopt(escuta_, SOL_SOCKET, SO_REUSEADDR, &um, sizeof um);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    if (::bind(escuta_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(escuta_, 64) != 0)
      throw std::runtime_error("the relay cannot listen");
    socklen_t n = sizeof a;
    ::getsockname(escuta_, reinterpret_cast<sockaddr*>(&a), &n);
    minhaPorta_ = ntohs(a.sin_port);
    aceita_ = std::thread([this] { aceitar(); });
  }
  ~ProxyCorte() {
    fim_ = true;
    ::shutdown(escuta_, SHUT_RDWR);
    ::close(escuta_);
    aceita_.join();
    std::vector<std::thread> ts;
    {
      std::lock_guard l(m_);
      ts.swap(conexoes_);
    }
    for (auto& t : ts) t.join();
  }

  // `endereco` (a postgresql:// URL) through the relay.
  QString endereco(const QString& endereco) const {
    QUrl u(endereco);
    u.setHost(QStringLiteral("127.0.0.1"));
    u.setPort(minhaPorta_);
    return u.toString();
  }
  // The connection whose client sends `marca` loses the answer of its next COMMIT: the relay
  // closes both sides as soon as the server's "COMMIT" completion comes, without passing it on.
  // `depoisRecusar`: from the cut on, the server is out of reach (see recusar).
  void cortarCommitApos(const QByteArray& marca, bool depoisRecusar = false) {
    std::lock_guard l(m_);
    marca_ = marca;
    recusarAoCortar_ = depoisRecusar;
    depois_ = false;
    cortes_ = 0;
  }
  // The connection whose client sends `marca` is cut right after its next COMMIT's answer was
  // passed on: the commit is known to the station, what it sends next is lost.
  void cortarDepoisDoCommit(const QByteArray& marca) {
    cortarCommitApos(marca);
    depois_ = true;
  }
  int cortes() const { return cortes_; }
  // While set, every new connection is closed at once (the server out of reach).
  void recusar(bool r) { recusar_ = r; }

 private:
  void aceitar() {
    while (!fim_) {
      const int c = ::accept(escuta_, nullptr, nullptr);
      if (c < 0) {
        if (fim_) return;
        continue;
      }
      if (recusar_) {
        ::close(c);
        continue;
      }
      std::lock_guard l(m_);
      conexoes_.emplace_back([this, c] { repassar(c); });
    }
  }

  void repassar(int cliente) {
    const int servidor = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(porta_));
    ::inet_pton(AF_INET, host_.toLatin1().constData(), &a.sin_addr);
    if (::connect(servidor, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      ::close(servidor);
      ::close(cliente);
      return;
    }
    bool marcada = false;
    char buf[65536];
    while (!fim_) {
      pollfd p[2] = {{cliente, POLLIN, 0}, {servidor, POLLIN, 0}};
      if (::poll(p, 2, 200) <= 0) continue;
      if (p[0].revents & (POLLIN | POLLHUP | POLLERR)) {
        const ssize_t n = ::read(cliente, buf, sizeof buf);
        if (n <= 0) break;
        {
          std::lock_guard l(m_);
          if (!marca_.isEmpty() && QByteArray::fromRawData(buf, n).contains(marca_)) {
            marcada = true;
            marca_.clear();
          }
        }
        if (::write(servidor, buf, static_cast<size_t>(n)) != n) break;
      }
      if (p[1].revents & (POLLIN | POLLHUP | POLLERR)) {
        const ssize_t n = ::read(servidor, buf, sizeof buf);
        if (n <= 0) break;
        const bool commit = marcada && QByteArray::fromRawData(buf, n).contains(QByteArray("COMMIT\0", 7));
        if (commit && !depois_) {
          if (recusarAoCortar_) recusar_ = true;
          ++cortes_;
          break;   // the server committed; its answer never reaches the station
        }
        if (::write(cliente, buf, static_cast<size_t>(n)) != n) break;
        if (commit) {
          ++cortes_;
          break;   // the answer went through; the connection goes now
        }
      }
    }
    ::close(servidor);
    ::close(cliente);
  }

  QString host_;
  int porta_;
  int escuta_ = -1;
  int minhaPorta_ = 0;
  std::atomic<bool> fim_{false};
  std::atomic<bool> recusar_{false};
  std::atomic<bool> recusarAoCortar_{false};
  std::atomic<bool> depois_{false};
  std::atomic<int> cortes_{0};
  std::mutex m_;
  QByteArray marca_;
  std::thread aceita_;
  std::vector<std::thread> conexoes_;
};

}  // namespace testing_support
