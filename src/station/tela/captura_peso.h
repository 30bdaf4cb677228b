#pragma once
// Weight capture and acceptance: serial packets, TCP frames, the weight file and the standard
// weight become a net weight in Peso_Gravar with the print button enabled and the lamp lit.
#include "weighing/decodificador_digitron.h"
#include "weighing/decodificador_libratek.h"
#include "weighing/decodificador_lider.h"
#include "weighing/decodificador_toledo.h"
#include "weighing/aceitacao_peso.h"
#include "platform/ui/janelas_modais.h"
#include "weighing/fonte_balancas.h"

#include <QByteArray>
#include <QElapsedTimer>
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

  // The reading handler: the frame goes to the selected scale's decoder, its readings to the
  // acceptance rules of the model (weighing/aceitacao_peso.h), and the screen shows the weight
  // and, when the rules say so, lets it be confirmed.
  void lerQuadro(const QString& quadro);

  // The weight on screen is the scale's weight now. After production start, a product entry, a
  // scale change or a reconnection nothing shown before counts: the weights go back to zero, the
  // print key and its lamp go off and the samples start over, until frames of this connection
  // decide again.
  void exigirLeituraNova();
  // True while the weight on screen came from a valid reading of the scale that is still
  // current (no silence, no reset since). Always true when the weight does not come from the
  // scale (standard weight, on-demand capture, file mode, a station without peripherals).
  bool pesoAtual() const;
  // True when the weight comes from frames the scale sends by itself.
  bool leituraPelaBalanca() const;
  // How long the scale may stay without a valid frame before its weight stops counting
  // (setting station/scale_silence_ms, default 1000).
  void setLimiteSemLeituraMs(int ms) { limiteSemLeituraMs_ = ms; }
  int limiteSemLeituraMs() const { return limiteSemLeituraMs_; }
  static constexpr const char* LimiteSemLeituraKey = "station/scale_silence_ms";
  static QString textoSemLeitura() { return QStringLiteral("Balança sem leitura válida"); }
  static QString textoAguardandoImpressora() { return QStringLiteral("Aguardando a impressora…"); }
  // A box's label is not out yet (its job is running: recording, printing, a message of the job
  // open): no next weight of the scale is accepted meanwhile, and the text beside the scale box
  // says "Aguardando a impressora…".
  bool etiquetaPendente();
  // The production date editor was left: a date after today's is refused once, and weighing
  // goes on when the message closes.
  void dataProducaoDeixada();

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
  // The product or the order item changed (product entry, before the previous one is stored):
  // the next standard-weight configuration sets "Pesagem Automática" by the parameters.
  void marcarTrocaDeProduto() { trocaDeProduto_ = true; }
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

  // A message (or another modal window) is open in front of the screen: readings are shown,
  // may arm a new weighing, but are never confirmed.
  bool mensagemAberta() const;
  // Readings that reached the station while a modal window was open and were not read then (a
  // handler that opened the window holds the next ones back): their weights are dropped, so that
  // a box only takes a weight read after the last window closed; a zero among them still arms
  // the next weighing.
  void descartarLeiturasAcumuladas();
  // Runs one pass of a reading source; when a modal window was open or closed during it
  // (whoever opened it, also when the pass ends by an exception), what the source held back
  // meanwhile is discarded.
  template <class F>
  void passagemDeLeitura(F&& f);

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
  weighing::SituacaoPesagem situacao() const;
  void processarModelo(const QString& pacote);
  // A valid frame arrived: the scale is alive.
  void leituraValida();
  // The scale sent no valid frame for too long: its weight no longer counts.
  void semLeitura();
  void zerarPesos();
  // Every 250 ms: silence of the scale, the label job, the text beside the scale box.
  void vigiar();
  // The generic routine waits TempoEspera before each frame; true when a wait is configured.
  bool esperaAntesDoQuadro();
  // A frame of the scale: handed to its routine now, or queued behind the routine's wait;
  // `sobDemanda`: the weigh-and-print pass runs after it (an on-demand answer).
  void receberQuadro(const QString& pacote, bool sobDemanda);
  void proximoQuadroEmEspera();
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
  std::unique_ptr<QTimer> vigia_;
  QElapsedTimer desdeLeitura_;
  int limiteSemLeituraMs_ = 1000;
  bool vigiando_ = false;
  bool semLeitura_ = false;
  bool pesoAtual_ = false;
  bool conectadaAntes_ = false;
  bool aguardandoImpressora_ = false;
  bool somenteArmar_ = false;
  bool recusandoData_ = false;
  bool trocaDeProduto_ = false;
};

template <class F>
void CapturaPeso::passagemDeLeitura(F&& f) {
  struct Verificacao {
    CapturaPeso& c;
    ui::MarcaModais marca;
    ~Verificacao() {
      if (!marca.houveModal()) return;
      try {
        c.descartarLeiturasAcumuladas();
      } catch (...) {
      }
    }
  } verificacao{*this, {}};
  f();
}

}  // namespace station
