#pragma once
// The TCP client of a network scale. Non-blocking: open() starts the connection and returns at
// once; the connection comes up while the event loop runs. Socket errors are swallowed (the
// error code is cleared): the client just stops being active.
//
// From open() until close() the client keeps its scale: a connection that drops (the scale
// restarts, a cable is pulled) or that cannot be made is tried again after a short wait that
// doubles up to a ceiling, and a connection attempt that hangs is given up after a while and
// tried again. estadoMudou() tells the screen, which shows it.
#include <QByteArray>
#include <QObject>
#include <QTcpSocket>
#include <QTimer>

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
  // Drops what was received and not yet handed on (readings that waited while the screen could
  // not take them).
  void descartarRecebidos();
  // What was received and not yet handed on, taken without signalling it.
  QByteArray lerRetidos();
  qint64 write(const QByteArray& data);

  // The last socket error seen (already swallowed); for diagnostics.
  QString lastError() const { return lastError_; }

  // True while the connection is down and a new attempt is due or running.
  bool reconectando() const { return reconectando_; }
  // Attempts since the connection was lost (0 while connected).
  int tentativas() const { return tentativas_; }
  // Waits between attempts: the first, and the ceiling the doubling stops at (milliseconds);
  // and how long one attempt may take.
  void setEsperasReconexao(int primeiraMs, int maximaMs, int limiteTentativaMs);
  // The wait before the next attempt while one is due (0 otherwise).
  int esperaAtualMs() const { return espera_.isActive() ? espera_.interval() : 0; }

 signals:
  void dataReceived(const QByteArray& data);
  // Connected, lost, or a new attempt started.
  void estadoMudou();

 private:
  void conexaoPerdida();
  void tentarDeNovo();

  QTcpSocket socket_;
  QTimer espera_;
  QTimer limiteTentativa_;
  bool manter_ = false;
  bool reconectando_ = false;
  int tentativas_ = 0;
  int primeiraEsperaMs_ = 500;
  int esperaMaximaMs_ = 5000;
  int proximaEsperaMs_ = 500;
  QString host_;
  quint16 port_ = 0;
  QString lastError_;
};

}  // namespace weighing
