#pragma once
// The TCP client of a network scale. Non-blocking: open() starts the connection and returns at
// once; the connection comes up while the event loop runs. Socket errors are swallowed (the
// error code is cleared): the client just stops being active.
#include <QByteArray>
#include <QObject>
#include <QTcpSocket>

namespace weighing {

class ClienteTcpBalanca : public QObject {
  Q_OBJECT
 public:
  explicit ClienteTcpBalanca(QObject* parent = nullptr);
  ~ClienteTcpBalanca() override;

  QString host() const { return host_; }
  void setHost(const QString& host) { host_ = host; }
  quint16 port() const { return port_; }
  void setPort(quint16 port) { port_ = port; }

  // Starts connecting to host:port. Throws std::invalid_argument when the host is empty or the
  // port is 0.
  void open();
  void close();
  // True while the connection is up.
  bool active() const;
  // True from open() until the connection fails or is closed (also while still connecting).
  bool aberto() const;
  qint64 write(const QByteArray& data);

  // The last socket error seen (already swallowed); for diagnostics.
  QString lastError() const { return lastError_; }

 signals:
  void dataReceived(const QByteArray& data);

 private:
  QTcpSocket socket_;
  QString host_;
  quint16 port_ = 0;
  QString lastError_;
};

}  // namespace weighing
