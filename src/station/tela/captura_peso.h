#pragma once
// Weight capture and acceptance: serial packets, TCP frames, the weight file and the standard
// weight become a net weight in Peso_Gravar with the print button enabled and the lamp lit.
#include "weighing/decodificador_digitron.h"
#include "weighing/decodificador_libratek.h"
#include "weighing/decodificador_lider.h"
#include "weighing/decodificador_toledo.h"
#include "weighing/fonte_balancas.h"

#include <QByteArray>
#include <QString>
#include <deque>
#include <memory>
#include <vector>

class QTimer;

namespace station {

class TF_ImpressaoEtiquetas;
struct EstadoEstacao;

class CapturaPeso {
 public:
  explicit CapturaPeso(TF_ImpressaoEtiquetas& tela);
  ~CapturaPeso();

  // Connects the scale connection's packets, TCP data, scale change and connection state to
  // this capture, each behind the guard that sends its errors to the error form. Done once for
  // the screen's lifetime: the connection object is never replaced.
  void ligarBalanca();
  // The scale lamp and the text beside the scale box (a network scale being reconnected).
  void mostrarEstadoBalanca();
  static QString textoEstadoBalanca(int tentativa);

  // Sources.
  void ComDataPacketBalancaPacket(const QString& pacote);
  void ssClientBalancaRead(const QByteArray& dados);
  void Timer2Timer();
  void Liga();
  void Desliga();
  // The switch b_Liga turned on (true) or off.
  void b_LigaClick(bool ligado);
  void ligarChave(bool ligado);   // sets the switch and runs its handler

  // Reading handlers.
  void LeituraGenerica(const QString& frame);
  void LeituraLider(const QString& pacote);
  void LeituraToledo(const QString& pacote);
  void LeituraLibraTek(const QString& pacote);
  void LeituraDigitron(const QString& pacote);

  static void AjustarSeparadores();
  static void RestaurarSeparadores();

  // Standard weight.
  void ConfigurarPesoPadrao(bool daEntradaProduto);
  void CheckBox5Click();
  void ndtPesoPadraoEnter();
  void ndtPesoPadraoExit();
  void AtualizaPesoPadrao();
  double PesoLiquidoCadastro(const QString& codigoProduto);
  bool LoteSobraPesoPadraoAutomatico();
  // "Pesagem Automática" by the production parameters for the line origin.
  void aplicarTabelaAutomatica(bool daEntradaProduto);

  // On-demand capture: "Aguardando pesagem..." with the print button enabled.
  bool capturaSobDemanda() const;
  // "Pesagem Automática" unchecked and disabled while the selected scale weighs on demand; enabled
  // again when a scale that reads by itself is selected.
  void regraSobDemanda();
  void aguardarPesagemSobDemanda();
  // End of a scale change.
  void balancaTrocada();
  // Pausing and resuming the readings (each clears the scale port buffers).
  void pausar();
  void retomar();
  // The decoders follow the selected scale's record.
  void reconfigurar();
  // The station's scales as the scale source listed them when they could last change (opening,
  // a line of another company, production start): readings never ask the database for them.
  void lerBalancas();
  const std::vector<weighing::LinhaBalanca>& balancas() const { return balancas_; }
  // The row of the scale chosen in the scale box (an empty row when none) and its model name.
  weighing::LinhaBalanca balancaSelecionada() const;
  QString modeloBalancaSelecionada() const { return balancaSelecionada().nomeModeloBalanca; }
  // Frames of the generic routine still waiting their turn (the routine's wait between frames).
  std::size_t quadrosEmEspera() const { return emEspera_.size(); }
  // Forgets them: they are part of the scale's input, which was cleared.
  void descartarQuadrosEmEspera();

  // A message (or another window) is open in front of the screen: readings are shown, may arm a
  // new weighing, but are never confirmed.
  bool mensagemAberta() const;
  // Readings that reached the station while a message was open and were not read then (a
  // handler that opened the message holds the next ones back): dropped, so that a box only takes
  // a weight read after the last message closed.
  void descartarLeiturasAcumuladas();

  // Shows a reading by the display rule; returns the net weight.
  double mostrarLeitura(double leitura, const QString& mascara);
  // Shows a net weight with the tare and the gross weight the box is recorded and printed with
  // (the tare of the box, not the scale's: trolley and hook removed, plastic packaging swapped).
  void mostrarPesos(double liquido, const QString& mascara = QStringLiteral("###0.000"));
  void confirmar(bool habilitar);   // BitBtn3 and LedConfirma together
  void confirmacaoAutomatica();     // the automatic confirmation step

 private:
  EstadoEstacao& e();
  bool produtoCarregado() const;
  double limitePeso() const;
  bool legendaProdutoVazia() const;
  void processarModelo(const QString& pacote);
  // The generic routine waits TempoEspera before each frame; true when a wait is configured.
  bool esperaAntesDoQuadro();
  // A frame of the scale: handed to its routine now, or queued behind the routine's wait;
  // `sobDemanda`: the weigh-and-print pass runs after it (an on-demand answer).
  void receberQuadro(const QString& pacote, bool sobDemanda);
  void proximoQuadroEmEspera();
  void processarGenerica(const QString& frame);
  void aceitarToledo(const weighing::Leituras& leituras);
  // A stable weight that may be recorded: the print button, its lamp and, with automatic
  // weighing, the confirmation (`armada`: the confirmation consumes the armed weighing). Nothing
  // of it while a message is open.
  void liberarConfirmacao(bool armada = true);

  TF_ImpressaoEtiquetas& tela_;
  bool automaticaBloqueadaSobDemanda_ = false;
  std::unique_ptr<weighing::DecodificadorLider> lider_;
  std::unique_ptr<weighing::DecodificadorToledo> toledo_;
  std::unique_ptr<weighing::DecodificadorLibraTek> libratek_;
  std::unique_ptr<weighing::DecodificadorDigitron> digitron_;
  struct QuadroEmEspera {
    QString quadro;
    bool sobDemanda;
  };
  std::deque<QuadroEmEspera> emEspera_;
  std::vector<weighing::LinhaBalanca> balancas_;
  std::unique_ptr<QTimer> esperaQuadro_;
};

}  // namespace station
