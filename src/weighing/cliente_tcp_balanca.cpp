#include "weighing/cliente_tcp_balanca.h"

#include <stdexcept>

namespace weighing {

ClienteTcpBalanca::ClienteTcpBalanca(QObject* parent) : QObject(parent) {
  connect(&socket_, &QTcpSocket::readyRead, this, [this] {
    const QByteArray data = socket_.readAll();
    if (!data.isEmpty()) emit dataReceived(data);
  });
  connect(&socket_, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
    lastError_ = socket_.errorString();
  });
}

ClienteTcpBalanca::~ClienteTcpBalanca() { socket_.abort(); }

void ClienteTcpBalanca::open() {
  if (host_.trimmed().isEmpty()) throw std::invalid_argument("Endereço IP da balança não informado.");
  if (port_ == 0) throw std::invalid_argument("Porta IP da balança não informada.");
  socket_.abort();
  lastError_.clear();
  socket_.connectToHost(host_.trimmed(), port_);
}

void ClienteTcpBalanca::close() { socket_.abort(); }

bool ClienteTcpBalanca::active() const { return socket_.state() == QAbstractSocket::ConnectedState; }

bool ClienteTcpBalanca::aberto() const { return socket_.state() != QAbstractSocket::UnconnectedState; }

qint64 ClienteTcpBalanca::write(const QByteArray& data) { return active() ? socket_.write(data) : -1; }

}  // namespace weighing
