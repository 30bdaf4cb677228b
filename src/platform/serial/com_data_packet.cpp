#include "platform/serial/com_data_packet.h"

#include "platform/serial/com_port.h"

namespace serial {

ComDataPacket::ComDataPacket(QObject* parent) : QObject(parent) {}

ComDataPacket::~ComDataPacket() { setComPort(nullptr); }

void ComDataPacket::setComPort(ComPort* port) {
  if (connection_) disconnect(connection_);
  connection_ = {};
  port_ = port;
  resetBuffer();
  if (port)
    connection_ = connect(port, &ComPort::dataReceived, this,
                          [this](const QByteArray& data) { handleText(QString::fromLatin1(data)); });
}

void ComDataPacket::setStartString(const QString& s) {
  start_ = s;
  resetBuffer();
}

void ComDataPacket::setStopString(const QString& s) {
  stop_ = s;
  resetBuffer();
}

void ComDataPacket::setSize(int size) {
  size_ = size < 0 ? 0 : size;
  resetBuffer();
}

void ComDataPacket::setMaxBufferSize(int size) { maxBuffer_ = size < 1 ? 1 : size; }

void ComDataPacket::resetBuffer() {
  buffer_.clear();
  inPacket_ = false;
  ++generation_;
}

// Emits the first `length` characters of the buffer as a packet and removes them. Returns false
// when a packet handler reset the splitter, so that the caller stops working on stale state.
bool ComDataPacket::emitPacket(int length) {
  QString text = buffer_.left(length);
  buffer_.remove(0, length);
  inPacket_ = false;
  if (!include_) {
    if (!start_.isEmpty()) text.remove(0, start_.size());
    if (!stop_.isEmpty() && text.endsWith(stop_)) text.chop(stop_.size());
  }
  const quint64 before = generation_;
  emit packet(text);
  return generation_ == before;
}

void ComDataPacket::handleText(const QString& text) {
  buffer_ += text;
  for (;;) {
    if (!inPacket_) {
      if (start_.isEmpty()) {
        if (buffer_.isEmpty()) return;
      } else {
        const qsizetype at = buffer_.indexOf(start_);
        if (at < 0) {
          // Keep only what could be the beginning of a start string split across reads.
          const qsizetype keep = std::min<qsizetype>(buffer_.size(), start_.size() - 1);
          buffer_ = buffer_.right(keep);
          return;
        }
        buffer_.remove(0, at);
      }
      inPacket_ = true;
    }
    const int startLen = static_cast<int>(start_.size());
    if (!stop_.isEmpty()) {
      const qsizetype end = buffer_.indexOf(stop_, startLen);
      // A start string before the end: the packet before it was cut short (a device that stopped
      // in the middle of a frame), and the new start begins a new packet.
      if (!start_.isEmpty() && start_ != stop_) {
        const qsizetype limite = end >= 0 ? end : buffer_.size();
        qsizetype novo = -1;
        for (qsizetype p = buffer_.indexOf(start_, startLen); p >= 0 && p < limite; p = buffer_.indexOf(start_, p + 1))
          novo = p;
        if (novo > 0) {
          buffer_.remove(0, novo);
          continue;
        }
      }
      if (end >= 0) {
        if (!emitPacket(static_cast<int>(end + stop_.size()))) return;
        continue;
      }
      if (buffer_.size() > maxBuffer_) {
        // No stop string within reach: drop the partial packet, keeping only a tail that could
        // be the beginning of a start or stop string split across reads.
        const qsizetype keep = std::max(start_.size(), stop_.size()) - 1;
        buffer_ = buffer_.right(keep);
        inPacket_ = false;
        continue;
      }
      return;
    }
    if (size_ > 0) {
      if (buffer_.size() < startLen + size_) return;
      if (!emitPacket(startLen + size_)) return;
      continue;
    }
    if (buffer_.size() <= startLen) return;   // only the start string so far
    if (!emitPacket(static_cast<int>(buffer_.size()))) return;
    return;
  }
}

}  // namespace serial
