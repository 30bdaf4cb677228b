#pragma once
// The packet splitter of a serial port: it collects received text and cuts it into packets
// that begin with the start string and end with the stop string. Text before a start string is
// dropped, and so is a packet cut short: a start string that comes before the stop string
// begins a new packet. With IncludeStrings the packet keeps both strings.
//
// Without a stop string a packet ends after Size characters (counted after the start string),
// or, when Size is 0, at the end of the text received so far. Without a start string a packet
// begins with the first character after the previous packet.
//
// Bytes are read as Latin-1, so every character code of the line is kept as is. A partial
// packet that grows beyond MaxBufferSize characters without its stop string is dropped.
#include <QObject>
#include <QPointer>
#include <QString>

namespace serial {

class ComPort;

class ComDataPacket : public QObject {
  Q_OBJECT
 public:
  explicit ComDataPacket(QObject* parent = nullptr);
  ~ComDataPacket() override;

  ComPort* comPort() const { return port_; }
  void setComPort(ComPort* port);   // nullptr detaches; the partial packet is dropped

  QString startString() const { return start_; }
  void setStartString(const QString& s);
  QString stopString() const { return stop_; }
  void setStopString(const QString& s);
  bool includeStrings() const { return include_; }
  void setIncludeStrings(bool include) { include_ = include; }
  int size() const { return size_; }
  void setSize(int size);
  int maxBufferSize() const { return maxBuffer_; }
  void setMaxBufferSize(int size);

  // Feeds received text as the port would; public so that other sources can use the splitter.
  void handleText(const QString& text);
  void resetBuffer();
  QString bufferedText() const { return buffer_; }

 signals:
  void packet(const QString& text);

 private:
  bool emitPacket(int length);

  QPointer<ComPort> port_;
  QMetaObject::Connection connection_;
  QString start_;
  QString stop_;
  bool include_ = false;
  int size_ = 0;
  int maxBuffer_ = 1024;
  QString buffer_;
  bool inPacket_ = false;
  quint64 generation_ = 0;   // changes when the buffer is reset, also from a packet handler
};

}  // namespace serial
