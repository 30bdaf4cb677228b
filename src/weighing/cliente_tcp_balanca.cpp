#include "weighing/cliente_tcp_balanca.h"

#include <algorithm>
#include <stdexcept>

namespace weighing {

ClienteTcpBalanca::ClienteTcpBalanca(QObject* parent) : QObject(parent) {
  espera_.setSingleShot(true);
  limiteTentativa_.setSingleShot(true);
  limiteTentativa_.setInterval(3000);
  connect(&socket_, &QTcpSocket::readyRead, this, [this] {
    const QByteArray data = socket_.readAll();
    if (!data.isEmpty()) emit dataReceived(data);
  });
  connect(&socket_, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
    lastError_ = socket_.errorString();
  });
  connect(&socket_, &QAbstractSocket::stateChanged, this, [this](QAbstractSocket::SocketState estado) {
    if (estado == QAbstractSocket::ConnectedState) {
      limiteTentativa_.stop();
      reconectando_ = false;
      tentativas_ = 0;
      proximaEsperaMs_ = primeiraEsperaMs_;
      emit estadoMudou();
    } else if (estado == QAbstractSocket::UnconnectedState) {
      limiteTentativa_.stop();
      if (manter_) conexaoPerdida();
    }
  });
  connect(&espera_, &QTimer::timeout, this, [this] { tentarDeNovo(); });
  // An attempt that hangs (a host that does not answer) is given up and made again later.
  connect(&limiteTentativa_, &QTimer::timeout, this, [this] {
    if (socket_.state() != QAbstractSocket::ConnectedState) socket_.abort();
  });
}

ClienteTcpBalanca::~ClienteTcpBalanca() {
  manter_ = false;
  socket_.abort();
}

void ClienteTcpBalanca::setEsperasReconexao(int primeiraMs, int maximaMs, int limiteTentativaMs) {
  primeiraEsperaMs_ = std::max(1, primeiraMs);
  esperaMaximaMs_ = std::max(primeiraEsperaMs_, maximaMs);
  proximaEsperaMs_ = primeiraEsperaMs_;
  limiteTentativa_.setInterval(std::max(1, limiteTentativaMs));
}

void ClienteTcpBalanca::open() {
  if (host_.trimmed().isEmpty()) throw std::invalid_argument("Endereço IP da balança não informado.");
  if (port_ == 0) throw std::invalid_argument("Porta IP da balança não informada.");
  manter_ = false;
  espera_.stop();
  socket_.abort();
  lastError_.clear();
  reconectando_ = false;
  tentativas_ = 0;
  proximaEsperaMs_ = primeiraEsperaMs_;
  manter_ = true;
  socket_.connectToHost(host_.trimmed(), port_);
  limiteTentativa_.start();
}

void ClienteTcpBalanca::close() {
  const bool mudou = reconectando_;
  manter_ = false;
  espera_.stop();
  limiteTentativa_.stop();
  reconectando_ = false;
  tentativas_ = 0;
  socket_.abort();
  if (mudou) emit estadoMudou();
}

void ClienteTcpBalanca::conexaoPerdida() {
  if (espera_.isActive()) return;
  reconectando_ = true;
  espera_.start(proximaEsperaMs_);
  proximaEsperaMs_ = std::min(proximaEsperaMs_ * 2, esperaMaximaMs_);
  emit estadoMudou();
}

void ClienteTcpBalanca::tentarDeNovo() {
  if (!manter_ || socket_.state() != QAbstractSocket::UnconnectedState) return;
  ++tentativas_;
  emit estadoMudou();
  socket_.connectToHost(host_.trimmed(), port_);
  limiteTentativa_.start();
}

bool ClienteTcpBalanca::active() const { return socket_.state() == QAbstractSocket::ConnectedState; }

void ClienteTcpBalanca::descartarRecebidos() {
  if (socket_.bytesAvailable() > 0) socket_.readAll();
}

QByteArray ClienteTcpBalanca::lerRetidos() { return socket_.bytesAvailable() > 0 ? socket_.readAll() : QByteArray(); }

bool ClienteTcpBalanca::aberto() const { return socket_.state() != QAbstractSocket::UnconnectedState; }

qint64 ClienteTcpBalanca::write(const QByteArray& data) { return active() ? socket_.write(data) : -1; }

}  // namespace weighing
