#pragma once
// The serial barcode reader of a screen: the port ComPortLeitor with its packet splitter
// DataPacketLeitor, opened with the workstation's reader settings (start and stop strings
// included) and closed storing its settings. Packets arrive through `pacote`, already cleaned:
// garbage, overlong packets and readings restarted in the middle never reach it.
#include "weighing/parametrizacao_periferico.h"

#include <QObject>
#include <QString>

namespace serial {
class ComDataPacket;
class ComPort;
}  // namespace serial

namespace station {

class LeitorCodigoBarras : public QObject {
  Q_OBJECT
 public:
  explicit LeitorCodigoBarras(QObject* parent = nullptr);
  ~LeitorCodigoBarras() override;

  // Opens the reader for a record whose TipoLeitor is "S" (any other record: nothing, false).
  // Refusals are shown by the port routines; false then.
  bool abrir(weighing::TParametrizacaoPeriferico& registro);
  // Closes the port, storing its settings, when open.
  void fechar();
  bool aberto() const;
  void limparBuffers();

  serial::ComPort* ComPortLeitor() const { return porta_; }
  serial::ComDataPacket* DataPacketLeitor() const { return pacote_; }

 signals:
  // A packet as read (trimmed, NULs removed; empty for an empty packet).
  void pacote(const QString& texto);
  // A packet that was dropped as garbage.
  void pacoteDescartado(const QString& texto);

 private:
  void recebido(const QString& texto);

  serial::ComPort* porta_ = nullptr;
  serial::ComDataPacket* pacote_ = nullptr;
  QString inicio_;
};

}  // namespace station
