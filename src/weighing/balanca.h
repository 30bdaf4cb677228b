#pragma once
// The configurable ("generic") scale routine: settings of the frame layout and the state of
// the last readings. One instance lives as long as the station screen; the previous weight,
// its stability and the equal-reading count carry over from one frame to the next.
//
// processarString decodes one frame; geraStringLeitura assembles frames from a TCP stream.
// Nothing here throws, whatever the frame holds.
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <optional>

namespace weighing {

class TBalanca {
 public:
  TBalanca();

  qint16 PosicaoCaracterEstabilizacao() const { return FPosicaoCaracterEstabilizacao; }
  void setPosicaoCaracterEstabilizacao(qint16 v) { FPosicaoCaracterEstabilizacao = v; }
  const QString& CaracterPesoEstavel() const { return FCaracterPesoEstavel; }
  void setCaracterPesoEstavel(const QString& v) { FCaracterPesoEstavel = v; }
  qint16 PosicaoInicioPeso() const { return FPosicaoInicioPeso; }
  void setPosicaoInicioPeso(qint16 v) { FPosicaoInicioPeso = v; }
  qint16 TamanhoPeso() const { return FTamanhoPeso; }
  void setTamanhoPeso(qint16 v) { FTamanhoPeso = v; }
  qint16 CasasDecimaisPeso() const { return FCasasDecimaisPeso; }
  void setCasasDecimaisPeso(qint16 v) { FCasasDecimaisPeso = v; }
  qint16 UtilizaEstabilizacaoBalanca() const { return FUtilizaEstabilizacaoBalanca; }
  void setUtilizaEstabilizacaoBalanca(qint16 v) { FUtilizaEstabilizacaoBalanca = v; }
  qint16 QuantidadeVerificacoesPeso() const { return FQuantidadeVerificacoesPeso; }
  void setQuantidadeVerificacoesPeso(qint16 v) { FQuantidadeVerificacoesPeso = v; }
  double Peso() const { return FPeso; }
  bool PesoEstavel() const { return FPesoEstavel; }
  bool StringProcessada() const { return FStringProcessada; }
  void setStringProcessada(bool v) { FStringProcessada = v; }
  bool UtilizaProtocoloPrt1() const { return FUtilizaProtocoloPrt1; }
  void setUtilizaProtocoloPrt1(bool v) { FUtilizaProtocoloPrt1 = v; }
  qint16 ProtocoloCapturaPeso() const { return FProtocoloCapturaPeso; }
  void setProtocoloCapturaPeso(qint16 v) { FProtocoloCapturaPeso = v; }
  qint32 CaracterInicioString() const { return FCaracterInicioString; }
  void setCaracterInicioString(qint32 v) { FCaracterInicioString = v; }
  const QDateTime& UltimaLeituraBalanca() const { return FUltimaLeituraBalanca; }
  void setUltimaLeituraBalanca(const QDateTime& v) { FUltimaLeituraBalanca = v; }
  qint16 TamanhoBuffer() const { return FTamanhoBuffer; }
  void setTamanhoBuffer(qint16 v) { FTamanhoBuffer = v; }
  qint16 FormaEnvioPeso() const { return FFormaEnvioPeso; }
  void setFormaEnvioPeso(qint16 v) { FFormaEnvioPeso = v; }
  qint16 PosicaoInicioIndicadorPesagem() const { return FPosicaoInicioIndicadorPesagem; }
  void setPosicaoInicioIndicadorPesagem(qint16 v) { FPosicaoInicioIndicadorPesagem = v; }
  qint16 TamanhoIndicadorPesagem() const { return FTamanhoIndicadorPesagem; }
  void setTamanhoIndicadorPesagem(qint16 v) { FTamanhoIndicadorPesagem = v; }

  double PesoAnterior() const { return FPesoAnterior; }
  bool PesoEstavelAnterior() const { return FPesoEstavelAnterior; }
  qint32 quantidadeVezesPesoVerificado() const { return QuantidadeVezesPesoVerificado; }
  // Characters received over TCP that do not yet make a frame.
  const QString& bufferTcp() const { return FStringSerial; }
  // Forgets a partial frame (a new connection starts a new stream).
  void limparBufferTcp() { FStringSerial.clear(); }
  // Forgets the readings seen so far (previous weight, stability, equal-reading count): the next
  // weight is decided by frames read from now on.
  void reiniciarLeituras();

  // The character that marks a moving weight. When it and the stable character are both set, a
  // frame whose stability position holds neither is no reading (line noise, a scale at another
  // speed).
  const QString& CaracterPesoOscilante() const { return FCaracterPesoOscilante; }
  void setCaracterPesoOscilante(const QString& v) { FCaracterPesoOscilante = v; }

  // Decodes one frame into Peso, PesoEstavel and StringProcessada. A frame that is too short,
  // whose weight field is cut short or not a number, or whose stability mark is neither the
  // stable nor the moving character (when both are set), leaves the previous weight and its
  // stability, and StringProcessada false: it is no reading.
  void processarString(QStringView stringBalanca);

  // The weight of a frame, or the previous weight when the weight field is not a number.
  double extrairPeso(QStringView frame) const;
  // The weight of a frame, or nothing when the weight field is not a number.
  std::optional<double> lerPeso(QStringView frame) const;
  // The character at the stability position of the frame as received; empty when the
  // position lies outside the frame.
  QString extrairCaracterEstabilidade(QStringView frame) const;
  double fatorDecimais() const;
  // The stability mark is one the scale sends (see CaracterPesoOscilante).
  bool marcaReconhecida(QStringView frame) const;

  // Appends received TCP text to the buffer and returns the next complete frame (without its
  // start character), or empty.
  QString geraStringLeitura(QStringView recebido);

  // The frame length of TCP assembly: TamanhoBuffer, or 25 when it is not positive.
  int tamanhoQuadroTcp() const;

  static constexpr int kTamanhoQuadroTcpPadrao = 25;
  static constexpr int kLimiteBufferTcp = 200;

 private:
  qint16 FPosicaoCaracterEstabilizacao = 0;
  QString FCaracterPesoEstavel;
  qint16 FPosicaoInicioPeso = 0;
  qint16 FTamanhoPeso = 0;
  qint16 FCasasDecimaisPeso = 0;
  qint16 FUtilizaEstabilizacaoBalanca = 0;
  qint16 FQuantidadeVerificacoesPeso = 0;
  QString FCaracterPesoOscilante;
  double FPesoAnterior = 0;
  double FPesoAnteriorChecagem = 0;   // kept for send forms this station never selects
  double FPeso = 0;
  bool FPesoEstavel = false;
  bool FStringProcessada = false;
  bool FPesoEstavelAnterior = false;
  bool FUtilizaProtocoloPrt1 = false;
  qint16 FProtocoloCapturaPeso = 0;
  QString FStringSerial;
  qint32 FCaracterInicioString = 0;
  QDateTime FUltimaLeituraBalanca;
  qint16 FTamanhoBuffer = 0;
  qint16 FFormaEnvioPeso = 0;
  qint16 FPosicaoInicioIndicadorPesagem = 0;
  qint16 FTamanhoIndicadorPesagem = 0;
  qint32 QuantidadeVezesPesoVerificado = 0;
  qint32 QuantidadeChecagemPeso = 0;  // kept for send forms this station never selects
  double vSeqPesagemAnterior = 0;     // kept for send forms this station never selects
};

}  // namespace weighing
