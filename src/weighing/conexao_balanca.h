#pragma once
// The scale connection of the station screen: the device list (one device per distinct
// configured port), the current scale port with its packet splitter, the TCP client, and the
// operations that connect the selected scale or switch to another one. The screen owns one
// instance, connects to its signals and keeps its own reading handlers.
#include "platform/serial/com_data_packet.h"
#include "platform/serial/com_port.h"
#include "weighing/balanca.h"
#include "weighing/cliente_tcp_balanca.h"
#include "weighing/fonte_balancas.h"
#include "weighing/parametrizacao_periferico.h"

#include <QObject>
#include <QTimer>
#include <vector>

namespace weighing {

class ConexaoBalanca : public QObject {
  Q_OBJECT
 public:
  // `objBalanca` is the screen's generic routine, configured when a generic scale is selected;
  // it may be null.
  ConexaoBalanca(FonteBalancas& fonte, TBalanca* objBalanca, QObject* parent = nullptr);
  ~ConexaoBalanca() override;

  TParametrizacaoPeriferico& parametroPeriferico() { return parametroPeriferico_; }
  const TParametrizacaoPeriferico& parametroPeriferico() const { return parametroPeriferico_; }
  void setParametroPeriferico(const TParametrizacaoPeriferico& p) { parametroPeriferico_ = p; }

  // Builds the device list once; later calls do nothing.
  void MontarListaBalancas();
  // Closes and frees every device of the list, closes the TCP client and the scale port and
  // detaches the packet reader, so that the list can be built again (the scales of another
  // company). The signals stay connected.
  void liberarDispositivos();
  // Connects the scale of the selected picker row with the given record.
  void ConectarBalanca(TParametrizacaoPeriferico& p, const LinhaBalanca& selecionada);
  // The operator picked another scale.
  void cmbBalancaClick(const LinhaBalanca& selecionada);

  // Sets the packet splitter's start and stop strings from the record's characters (empty for 0).
  void configurarPacote(const TParametrizacaoPeriferico& p);

  // True while the scale port is open or the TCP client is connected (the status lamp).
  bool conectada() const;
  // True while the scale's connection is down and is being tried again (a serial port that went
  // away, a network scale that dropped); the attempts made since it was lost.
  bool reconectando() const;
  int tentativas() const;
  // The wait between two attempts to open a serial scale port that went away.
  void setIntervaloReconexaoSerial(int ms);

  const std::vector<QObject*>& FListaDeBalanca() const { return lista_; }
  bool listaMontada() const { return listaMontada_; }
  serial::ComPort* ComPortBalanca() const { return comPortBalanca_; }
  serial::ComDataPacket* ComDataPacketBalanca() const { return pacote_; }
  ClienteTcpBalanca* ssClientBalanca() const { return cliente_; }

 signals:
  // A packet of the scale's serial port (start and end characters included).
  void pacoteBalanca(const QString& pacote);
  // Text received from the TCP scale.
  void dadosTcpBalanca(const QByteArray& dados);
  // The selected scale changed (end of cmbBalancaClick, unless the station has no serial
  // peripherals); the screen resets its weight display.
  void balancaTrocada();
  // The connection went down, came back, or a new attempt started (serial or network).
  void estadoMudou();

 private:
  void acompanharPorta(serial::ComPort* porta);
  void portaPerdida(serial::ComPort* porta);
  void tentarPortaDeNovo();
  void pararReconexaoSerial();

  FonteBalancas& fonte_;
  TBalanca* objBalanca_;
  TParametrizacaoPeriferico parametroPeriferico_;
  std::vector<QObject*> lista_;
  bool listaMontada_ = false;
  serial::ComPort* portaProjeto_;       // the screen's own scale port until a list device replaces it
  serial::ComPort* comPortBalanca_;
  serial::ComDataPacket* pacote_;
  ClienteTcpBalanca* cliente_;
  bool tratadorPacoteAtivo_ = true;
  QTimer* reconexaoSerial_;
  int tentativasSerial_ = 0;
};

}  // namespace weighing
