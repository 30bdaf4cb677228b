#pragma once
// Where a simulated scale sends its frames: a pseudo-terminal it creates, a TCP port it listens
// on, or a weight file it rewrites. Bytes go out as Latin-1, one byte per character.
#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

class QSocketNotifier;
class QTcpServer;
class QTcpSocket;

namespace scalesim {

// A pseudo-terminal pair; the station opens the slave path as its serial port. The simulator
// keeps the slave open itself so that the line stays up while the station closes and reopens it.
class PtyOutput : public QObject {
  Q_OBJECT
 public:
  explicit PtyOutput(QObject* parent = nullptr);
  ~PtyOutput() override;
  // Creates the pair (and a symlink to the slave when `link` is not empty); false with `error`.
  bool start(const QString& link, QString* error);
  QString slavePath() const { return slave_; }
  // Writes a frame; dropped when nobody has been reading and the line buffer is full.
  void send(const QByteArray& bytes);

 signals:
  void received(const QByteArray& bytes);

 private:
  void readMaster();
  int master_ = -1;
  int slaveHold_ = -1;
  QString slave_;
  QString link_;
  QSocketNotifier* notifier_ = nullptr;
};

class TcpOutput : public QObject {
  Q_OBJECT
 public:
  explicit TcpOutput(QObject* parent = nullptr);
  // Listens on host:port (port 0 picks a free one); false with `error`.
  bool start(const QString& host, quint16 port, QString* error);
  QString address() const;
  void broadcast(const QByteArray& bytes);
  void sendTo(QTcpSocket* client, const QByteArray& bytes);
  int clientCount() const { return static_cast<int>(clients_.size()); }

 signals:
  void received(QTcpSocket* client, const QByteArray& bytes);

 private:
  QTcpServer* server_;
  QHash<QTcpSocket*, bool> clients_;
};

class FileOutput {
 public:
  explicit FileOutput(QString path) : path_(std::move(path)) {}
  // Replaces the file with one line, atomically (written beside it, then renamed).
  bool write(const QString& line, QString* error);
  const QString& path() const { return path_; }

 private:
  QString path_;
};

}  // namespace scalesim
