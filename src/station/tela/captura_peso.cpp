/*
 * Turns what a scale sends, or what a weight file holds, into the weight shown on the station
 * screen and the decision to enable or run the confirmation of a box. Serial packets and socket
 * data enter through receberQuadro, may wait in a timed queue, and end in processarModelo, where a
 * decoder and the acceptance rules work on samples kept in the screen's state. A watch timer
 * notices when readings stop or labels are still pending. A new product, scale or connection goes
 * through exigirLeituraNova, so that a fresh reading has to follow. The weight file, polled by
 * Timer2, and the standard weight do not use the frame path.
 */
#include "station/tela/captura_peso.h"

#include "host/error_form.h"
#include "host/session_services.h"
#include "platform/config/settings.h"
#include "platform/db/commit_outcome.h"
#include "platform/db/database.h"
#include "platform/ui/prompter.h"
#include "platform/ui/prompts_open.h"
#include "station/iniciador_etiqueta.h"
#include "station/regras_estacao.h"
#include "station/sessao_estacao.h"
#include "station/tela/impressao_etiquetas.h"
#include "station/tela/pesagem_impressao.h"
#include "station/tela/taras.h"
#include "station/widgets_estacao.h"
#include "weighing/balanca.h"
#include "weighing/cliente_tcp_balanca.h"
#include "weighing/conexao_balanca.h"
#include "weighing/leitura_arquivo.h"
#include "weighing/rotina_balanca.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTextStream>
#include <QScopeGuard>
#include <QTimer>
#include <algorithm>
#include <utility>

namespace station {

namespace {
const QString kMascaraPeso = QStringLiteral("###0.000");
const QString kMascaraLider = QStringLiteral("#000.000");
}  // namespace

CapturaPeso::CapturaPeso(TF_ImpressaoEtiquetas& tela)
    : tela_(tela), esperaQuadro_(std::make_unique<QTimer>()), vigia_(std::make_unique<QTimer>()) {
  // One shot serves one waiting frame; proximoQuadroEmEspera starts the timer again while frames
  // are left.
  esperaQuadro_->setSingleShot(true);
  QObject::connect(esperaQuadro_.get(), &QTimer::timeout, [this] { host::guarded([this] { proximoQuadroEmEspera(); }); });
  // Every modal window counts from now on, whoever opens it.
  (void)ui::modaisAbertas();
  bool ok = false;
  // Without the setting the limit is 1000 ms. A zero, a negative number or a text that is no
  // number is ignored, and the field keeps its initial value.
  const int limite = config::value(QString::fromLatin1(LimiteSemLeituraKey), 1000).toInt(&ok);
  if (ok && limite > 0) limiteSemLeituraMs_ = limite;
  desdeLeitura_.start();
  // The silence is measured on these ticks, so with a limit of 1000 ms it is noticed some 1000 to
  // 1250 ms after the last valid reading.
  vigia_->setInterval(250);
  QObject::connect(vigia_.get(), &QTimer::timeout, [this] { host::guarded([this] { vigiar(); }); });
  vigia_->start();
  // Needs the screen's connection and scale object to exist already, as both are used to set up
  // the decoders.
  reconfigurar();
}
CapturaPeso::~CapturaPeso() = default;

EstadoEstacao& CapturaPeso::e() { return tela_.estado; }

void CapturaPeso::AjustarSeparadores() {
  // Decimal "." and thousands "," for every number the process formats or reads.
  QLocale c(QLocale::C);
  // The C locale leaves group separators out unless told otherwise; the default options bring them
  // back, as in 1,234.5.
  c.setNumberOptions(QLocale::DefaultNumberOptions);
  QLocale::setDefault(c);
}

// Sets the Brazilian format whatever the default was before AjustarSeparadores ran; nothing is
// saved to go back to. Like its counterpart, it changes the default of the whole process.
void CapturaPeso::RestaurarSeparadores() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }

// Has to run after a change of scale or of its parameters: the decoders are built from a copy of
// the configuration taken here. The queued frames go first, since they belong to the earlier scale
// and would be read with the new rules. All four decoders are built because processarModelo picks
// one by the model at every frame.
void CapturaPeso::reconfigurar() {
  descartarQuadrosEmEspera();
  const weighing::ConfiguracaoModelo c =
      weighing::configuracaoModelo(tela_.conexao().parametroPeriferico(), e().parametrizado);
  lider_ = std::make_unique<weighing::DecodificadorLider>(c);
  toledo_ = std::make_unique<weighing::DecodificadorToledo>(c);
  libratek_ = std::make_unique<weighing::DecodificadorLibraTek>(c);
  digitron_ = std::make_unique<weighing::DecodificadorDigitron>(c);
  const auto& p = tela_.conexao().parametroPeriferico();
  if (p.TipoRotinaBalanca == QLatin1String("G")) weighing::ConfigurarRotinaBalanca(tela_.objBalanca(), p);
  regraSobDemanda();
}

// Takes a snapshot: balancaSelecionada searches this copy, so a change of line or company shows up
// there after the next call.
void CapturaPeso::lerBalancas() { balancas_ = tela_.sessao().fonteBalancas().balancas(); }

// The combo box carries the item id as its data. With nothing selected the id is 0, and an id that
// is not in the list gives a default-constructed row, not an error.
weighing::LinhaBalanca CapturaPeso::balancaSelecionada() const {
  const qint64 item = tela_.cmbBalanca->currentData().toLongLong();
  for (const auto& b : balancas_)
    if (b.idParametroBalancaItem == item) return b;
  return {};
}

bool CapturaPeso::produtoCarregado() const { return tela_.produtoCarregado(); }

double CapturaPeso::limitePeso() const {
  return produtoCarregado() ? tela_.Q_DetalhesProduto.fieldByName(QStringLiteral("LIMITE_PESO")).asFloat() : 0;
}

// A lone dash in the caption counts as no product; situacao uses this to refuse a product that is
// loaded but not shown.
bool CapturaPeso::legendaProdutoVazia() const {
  const QString t = tela_.Label5->text().trimmed();
  return t.isEmpty() || t == QLatin1String("-");
}

bool CapturaPeso::capturaSobDemanda() const { return tela_.conexao().parametroPeriferico().protocoloBalancaPrix == 1; }

// The button and its lamp change together here; enabling BitBtn3 directly would leave the lamp
// telling the opposite.
void CapturaPeso::confirmar(bool habilitar) {
  tela_.BitBtn3->setEnabled(habilitar);
  tela_.LedConfirma->setLigada(habilitar);
}

// With a reading of 12.500 and a p_tara of 0.500, the net weight shown and kept in Peso_Gravar is
// 12.000.
double CapturaPeso::mostrarLeitura(double leitura, const QString& mascara) {
  EstadoEstacao& s = e();
  // The scale's tare comes off the reading; what is shown beside the net weight is what the box
  // will carry (with a plain box that is the reading and the scale's tare).
  const double liquido = leitura - s.p_tara;
  mostrarPesos(liquido, mascara);
  s.Peso_Gravar = liquido;
  return liquido;
}

// The gross weight is rebuilt from the net weight and the tare of the box, not taken from the
// reading, because the tare of the box may differ from the tare on the scale.
void CapturaPeso::mostrarPesos(double liquido, const QString& mascara) {
  const double tara = taraDaCaixa(e());
  tela_.lblPesoLiq->setText(formatarNumero(liquido, mascara));
  tela_.lblTara->setText(textoPeso(tara));
  // The net weight is rounded before the tare is added, so that the labels add up. A net of
  // 10.0004 and a tare of 0.5004 give 10.000 + 0.5004, shown as 10.500; rounding just the sum
  // would show 10.501.
  tela_.lblPesoBruto->setText(formatarNumero(r3(r3(liquido) + tara), mascara));
}

void CapturaPeso::confirmacaoAutomatica() { tela_.pesagem().PesagemConfirmada(); }

bool CapturaPeso::mensagemAberta() const {
  if (ui::modaisAbertasSobre(&tela_) > 0) return true;
  // Catches a modal window that the count above does not include. The screen itself may be the
  // modal one, and must not count as a message over itself.
  const QWidget* modal = QApplication::activeModalWidget();
  return modal && modal != &tela_;
}

bool CapturaPeso::etiquetaPendente() { return tela_.iniciador().jobsEmAndamento(); }

// Last gate before a box is confirmed. An open window, or a label still pending while the scale
// feeds the screen, disables the button instead. Otherwise the button is enabled, and
// PesagemConfirmada runs at once when armada is false, as the file mode passes it, or when
// CheckBox2 is checked.
void CapturaPeso::liberarConfirmacao(bool armada) {
  if (mensagemAberta() || (leituraPelaBalanca() && etiquetaPendente())) {
    if (!aguardandoImpressora_ && leituraPelaBalanca() && etiquetaPendente()) {
      // Setting the flag here shows the waiting text now, without waiting for the next tick of
      // vigiar.
      aguardandoImpressora_ = true;
      mostrarEstadoBalanca();
    }
    confirmar(false);
    return;
  }
  confirmar(true);
  if (!armada) {
    confirmacaoAutomatica();
  } else if (tela_.CheckBox2->isChecked()) {
    // Disarmed before the confirmation runs, so that a frame arriving meanwhile does not find the
    // state armed. processarModelo has already written its acceptance state back, so this value is
    // not overwritten by it.
    e().Nova_Pesagem = false;
    confirmacaoAutomatica();
  }
}

// Empties the three places where old readings can wait: the queue of frames, the socket and the
// serial port. Called when a window was shown during a reading, since what piled up behind it
// describes the scale at that time.
void CapturaPeso::descartarLeiturasAcumuladas() {
  descartarQuadrosEmEspera();
  weighing::ConexaoBalanca& c = tela_.conexao();
  // What the sources held back is read for the arming only: a box lifted while the window was
  // open still lets the next one be weighed, but no weight of that time is shown or confirmed.
  somenteArmar_ = true;
  // The flag must fall even when a drained frame throws; left on, processarModelo would stop short
  // of showing every later weight.
  const auto fim = qScopeGuard([this] { somenteArmar_ = false; });
  if (c.ssClientBalanca() && c.ssClientBalanca()->active()) {
    const QByteArray retidos = c.ssClientBalanca()->lerRetidos();
    if (!retidos.isEmpty()) ssClientBalancaRead(retidos);
  }
  // Comes after the draining, to drop the start of a frame whose end has not arrived and which
  // would be joined to later data.
  tela_.objBalanca().limparBufferTcp();
  if (c.ComPortBalanca() && c.ComPortBalanca()->connected() && c.ComDataPacketBalanca()) {
    const QByteArray retidos = c.ComPortBalanca()->readWait(1 << 16, 0);
    if (!retidos.isEmpty()) c.ComDataPacketBalanca()->handleText(QString::fromLatin1(retidos));
  }
  // Must follow handleText for the same reason: an unfinished packet may remain from the drained
  // bytes.
  if (c.ComDataPacketBalanca()) c.ComDataPacketBalanca()->resetBuffer();
  // The samples start over: the next confirmation takes readings of after the window only.
  EstadoEstacao& s = e();
  s.contador1 = s.contador2 = 0;
  // The samples restart from different values, so that they do not equal one another and pass for
  // a stable weight before real readings replace them.
  s.nPeso1 = 1, s.nPeso2 = 2, s.nPeso3 = 3, s.npeso4 = 4;
  // The weight shown may be one read before or during the window: the next stable reading
  // enables the confirmation again.
  if (!tela_.CheckBox5->isChecked() && !capturaSobDemanda()) confirmar(false);
}

// ---- Sources ----

void CapturaPeso::ligarBalanca() {
  // Meant to be called once: a second call would connect the handlers again and each frame would
  // be handled twice. The screen is the context object, so the connections end with it.
  weighing::ConexaoBalanca& c = tela_.conexao();
  QObject::connect(&c, &weighing::ConexaoBalanca::pacoteBalanca, &tela_, [this](const QString& p) {
    passagemDeLeitura([&] { host::guarded([&] { ComDataPacketBalancaPacket(p); }); });
  });
  QObject::connect(&c, &weighing::ConexaoBalanca::dadosTcpBalanca, &tela_, [this](const QByteArray& d) {
    passagemDeLeitura([&] { host::guarded([&] { ssClientBalancaRead(d); }); });
  });
  QObject::connect(&c, &weighing::ConexaoBalanca::balancaTrocada, &tela_,
                   [this] { host::guarded([&] { balancaTrocada(); }); });
  // A scale that drops (network or serial) is tried again by the connection; the lamp and the
  // text beside the scale box say so at once.
  QObject::connect(&c, &weighing::ConexaoBalanca::estadoMudou, &tela_,
                   [this] { host::guarded([&] { mostrarEstadoBalanca(); }); });
}

QString CapturaPeso::textoEstadoBalanca(int tentativa) {
  // The number is left out until an attempt has been counted; with 3 the text ends in "(tentativa
  // 3)...".
  return tentativa > 0 ? QStringLiteral("Balança desconectada - reconectando (tentativa %1)...").arg(tentativa)
                       : QStringLiteral("Balança desconectada - reconectando...");
}

// Called on the connection's signal, on every tick of vigiar and by other methods, so it acts on
// the difference from conectadaAntes_: the resets run once for a connection gained or lost, while
// the text and the lamp are compared at every call.
void CapturaPeso::mostrarEstadoBalanca() {
  weighing::ConexaoBalanca& c = tela_.conexao();
  const bool conectada = tela_.balancaConectada();
  if (conectada && !conectadaAntes_) {
    // A new connection is a new stream: a frame cut by the drop is not joined to its data, and
    // nothing shown before it counts.
    tela_.objBalanca().limparBufferTcp();
    conectadaAntes_ = true;
    exigirLeituraNova();
  }
  if (!conectada && conectadaAntes_) {
    // The scale went away: the weight shown is nobody's now.
    pesoAtual_ = false;
    // With a standard weight, a weight file or an on-demand scale, the values on the screen do not
    // come from the stream that was lost, and they stay.
    if (leituraPelaBalanca()) {
      confirmar(false);
      zerarPesos();
    }
  }
  conectadaAntes_ = conectada;
  QString texto;
  // One text at a time, the cause furthest back first: without a connection there are no readings,
  // and without readings it does not matter that a label is pending.
  if (c.reconectando()) texto = textoEstadoBalanca(c.tentativas());
  else if (semLeitura_) texto = textoSemLeitura();
  else if (aguardandoImpressora_) texto = textoAguardandoImpressora();
  // The widgets are touched when something changed, as this runs several times a second.
  if (tela_.lblStatusBalanca->text() != texto) tela_.lblStatusBalanca->setText(texto);
  if (tela_.StatusBalanca->ligada() != conectada) tela_.StatusBalanca->setLigada(conectada);
}

// True when weights flow in from the scale by themselves: the station is parametrized, no standard
// weight is in use, the scale is not an on-demand one and no weight file is configured. The
// silence alarm, the wait for labels and the clearing of old weights apply in this mode alone.
bool CapturaPeso::leituraPelaBalanca() const {
  return tela_.estado.parametrizado && !tela_.CheckBox5->isChecked() && !capturaSobDemanda() &&
         !tela_.arquivoBalancaConfigurado();
}

// Outside the streaming mode there is no flow of readings that could go stale, so the weight
// counts as current.
bool CapturaPeso::pesoAtual() const { return !leituraPelaBalanca() || pesoAtual_; }

// Peso_Gravar is cleared along with the labels; otherwise the weight of an earlier box could still
// be recorded behind a display of zero. The tare label stays.
void CapturaPeso::zerarPesos() {
  tela_.lblPesoBruto->setText(QStringLiteral("0.000"));
  tela_.lblPesoLiq->setText(QStringLiteral("0.000"));
  e().Peso_Gravar = 0;
}

// Makes the weight on the screen void until processarModelo shows a new one. Nova_Pesagem is not
// touched: the samples start over, but an armed station stays armed.
void CapturaPeso::exigirLeituraNova() {
  pesoAtual_ = false;
  semLeitura_ = false;
  // Makes the next tick of vigiar restart the clock, so that the scale gets the whole limit again
  // before the silence alarm.
  vigiando_ = false;
  descartarQuadrosEmEspera();
  tela_.objBalanca().reiniciarLeituras();
  EstadoEstacao& s = e();
  s.contador1 = s.contador2 = 0;
  s.nPeso1 = 1, s.nPeso2 = 2, s.nPeso3 = 3, s.npeso4 = 4;
  if (leituraPelaBalanca()) {
    confirmar(false);
    zerarPesos();
  }
}

// Runs for every valid reading, also one used for arming alone, because it proves that the scale
// is talking. It does not make the weight current: pesoAtual_ waits for a reading that is shown.
void CapturaPeso::leituraValida() {
  desdeLeitura_.restart();
  if (semLeitura_) {
    semLeitura_ = false;
    mostrarEstadoBalanca();
  }
}

// Leaves the status text alone; vigiar, which calls it, refreshes the text at the end of the same
// tick.
void CapturaPeso::semLeitura() {
  semLeitura_ = true;
  pesoAtual_ = false;
  if (leituraPelaBalanca()) {
    confirmar(false);
    zerarPesos();
  }
}

// The first tick in which weighing is active starts the clock, and later ticks compare it with the
// limit. After a pause of ten seconds the alarm therefore does not go off on resuming, because the
// inactive ticks have cleared vigiando_.
void CapturaPeso::vigiar() {
  const bool ativa = e().pesagemAtiva && leituraPelaBalanca() && tela_.balancaConectada();
  if (!ativa) {
    vigiando_ = false;
    semLeitura_ = false;
  } else if (!vigiando_) {
    vigiando_ = true;
    desdeLeitura_.restart();
  } else if (!semLeitura_ && desdeLeitura_.elapsed() > limiteSemLeituraMs_) {
    semLeitura();
  }
  const bool aguardando = etiquetaPendente();
  if (aguardando != aguardandoImpressora_) {
    aguardandoImpressora_ = aguardando;
    // When the labels are done the button is not enabled here; the next confirmable reading does
    // that.
    if (aguardando && leituraPelaBalanca()) confirmar(false);
  }
  mostrarEstadoBalanca();
}

void CapturaPeso::ComDataPacketBalancaPacket(const QString& pacote) {
  AjustarSeparadores();
  if (tela_.CheckBox5->isChecked() || tela_.arquivoBalancaConfigurado()) return;
  // A packet from an on-demand scale also records the box. While old readings are being drained it
  // must not, since it answers a request made before or during the window.
  receberQuadro(pacote, capturaSobDemanda() && !somenteArmar_);
}

void CapturaPeso::ssClientBalancaRead(const QByteArray& dados) {
  if (tela_.CheckBox5->isChecked() || tela_.arquivoBalancaConfigurado()) return;
  weighing::TBalanca& b = tela_.objBalanca();
  b.setUltimaLeituraBalanca(QDateTime::currentDateTime());
  // Every complete frame of the received text, oldest first, so that no reading is left behind.
  QString frame = b.geraStringLeitura(QString::fromLatin1(dados));
  while (!frame.trimmed().isEmpty()) {
    // Taken anew for each frame, to tell whether handling this very frame opened a window.
    const ui::MarcaModais marca;
    receberQuadro(frame, false);
    // The draining itself calls this method with somenteArmar_ set; without that test the two
    // could call each other again.
    if (!somenteArmar_ && marca.houveModal()) {
      // A window shown while this frame was handled held the next frames back (the socket
      // does not deliver while its handler runs): they are readings of the time the window
      // was open, not of now.
      descartarLeiturasAcumuladas();
      return;
    }
    // An empty view adds no data and asks for the next complete frame. If two and a half frames
    // have arrived, the loop runs twice and the half stays for the next bytes.
    frame = b.geraStringLeitura(QStringView());
  }
}

// The wait applies to the generic routine with a positive TempoEspera. Draining skips it, so that
// old frames are dealt with before new ones come in.
bool CapturaPeso::esperaAntesDoQuadro() {
  if (somenteArmar_) return false;
  const auto& p = tela_.conexao().parametroPeriferico();
  if (p.TempoEspera <= 0) return false;
  const QString modelo = modeloBalancaSelecionada();
  return weighing::escolherRotina(p.TipoRotinaBalanca, modelo) == weighing::RotinaLeitura::Generica;
}

void CapturaPeso::receberQuadro(const QString& pacote, bool sobDemanda) {
  // The generic routine's wait before each frame runs on a timer: the frames wait their turn in
  // order while the screen goes on painting; the answer of an on-demand scale is recorded only
  // after its own frame was read.
  if (!somenteArmar_ && (!emEspera_.empty() || esperaAntesDoQuadro())) {
    // A frame also queues when others are already waiting, even if no wait applies to it now;
    // otherwise it would overtake them. With a TempoEspera of 200 ms, three frames arriving
    // together are handled after about 200, 400 and 600 ms.
    emEspera_.push_back({pacote, sobDemanda});
    // Restarting a running timer would put off the oldest frame with each new arrival.
    if (!esperaQuadro_->isActive())
      esperaQuadro_->start(std::max(0, tela_.conexao().parametroPeriferico().TempoEspera));
    return;
  }
  processarModelo(pacote);
  if (sobDemanda) tela_.pesagem().BitBtn31Click(true);
}

void CapturaPeso::proximoQuadroEmEspera() {
  if (emEspera_.empty()) return;
  // Copied and removed before it is handled, because the handling may empty the queue through
  // descartarQuadrosEmEspera and a reference into it would dangle.
  const QuadroEmEspera q = emEspera_.front();
  emEspera_.pop_front();
  // The next frame's wait starts now, so that a failure of this one does not stop the queue.
  if (!emEspera_.empty()) esperaQuadro_->start(std::max(0, tela_.conexao().parametroPeriferico().TempoEspera));
  passagemDeLeitura([&] {
    processarModelo(q.quadro);
    if (q.sobDemanda) tela_.pesagem().BitBtn31Click(true);
  });
}

void CapturaPeso::descartarQuadrosEmEspera() {
  emEspera_.clear();
  // A timer left running would cut short the wait of the first frame queued next.
  if (esperaQuadro_) esperaQuadro_->stop();
}

// ---- Acceptance ----

namespace {

// The acceptance state of the screen's fields: Lider keeps its own sample counter.
weighing::EstadoAceitacao lerAceitacao(const EstadoEstacao& s, weighing::RotinaLeitura r) {
  weighing::EstadoAceitacao a;
  a.armada = s.Nova_Pesagem;
  a.amostras = {s.nPeso1, s.nPeso2, s.nPeso3, s.npeso4};
  a.contador = r == weighing::RotinaLeitura::Lider ? s.contador1 : s.contador2;
  a.ligou = s.ligou;
  return a;
}

// The reverse of lerAceitacao. Both must get the same routine, or the counter read from one field
// would be written to the other.
void gravarAceitacao(EstadoEstacao& s, weighing::RotinaLeitura r, const weighing::EstadoAceitacao& a) {
  s.Nova_Pesagem = a.armada;
  s.nPeso1 = a.amostras[0], s.nPeso2 = a.amostras[1], s.nPeso3 = a.amostras[2], s.npeso4 = a.amostras[3];
  (r == weighing::RotinaLeitura::Lider ? s.contador1 : s.contador2) = a.contador;
  s.ligou = a.ligou;
}

}  // namespace

// A product counts when its data are loaded and its caption is on the screen as well.
weighing::SituacaoPesagem CapturaPeso::situacao() const {
  weighing::SituacaoPesagem s;
  s.produtoCarregado = produtoCarregado() && !legendaProdutoVazia();
  s.limitePeso = limitePeso();
  s.validaPesoMinimoMaximo = tela_.estado.validaPesoMinimoMaximo;
  s.tara = tela_.estado.p_tara;
  return s;
}

// Handles a frame at once, without the queue and without the tests for standard weight and weight
// file that the receiving handlers make.
void CapturaPeso::lerQuadro(const QString& quadro) { processarModelo(quadro); }

// Takes a frame through three stages: the decoder for the routine in use, the acceptance rules on
// the stored samples, and then the display and the confirmation. The routine is chosen again for
// every frame, so a change of the selected scale takes effect at once.
void CapturaPeso::processarModelo(const QString& pacote) {
  EstadoEstacao& s = e();
  // While weighing is paused, frames are dropped here and change neither the samples nor the
  // arming.
  if (!s.pesagemAtiva) return;
  const auto& p = tela_.conexao().parametroPeriferico();
  const weighing::RotinaLeitura rotina = weighing::escolherRotina(p.TipoRotinaBalanca, modeloBalancaSelecionada());
  if (rotina == weighing::RotinaLeitura::Nenhuma) return;
  const weighing::AceitacaoPeso aceitacao(rotina);
  const weighing::SituacaoPesagem sit = situacao();
  weighing::EstadoAceitacao estado = lerAceitacao(s, rotina);
  weighing::Decisao d;
  try {
    switch (rotina) {
      case weighing::RotinaLeitura::Generica: {
        weighing::TBalanca& b = tela_.objBalanca();
        b.processarString(pacote);
        // A frame that fails the routine's checks is no reading: the previous weight is not
        // read again from it.
        if (b.StringProcessada()) d = aceitacao.aceitarGenerica(b.Peso(), b.PesoEstavel(), sit, estado);
        break;
      }
      case weighing::RotinaLeitura::Lider: d = aceitacao.aceitar(lider_->decodificar(pacote), sit, estado); break;
      case weighing::RotinaLeitura::Toledo: d = aceitacao.aceitar(toledo_->decodificar(pacote), sit, estado); break;
      case weighing::RotinaLeitura::LibraTek: d = aceitacao.aceitar(libratek_->decodificar(pacote), sit, estado); break;
      case weighing::RotinaLeitura::Digitron: d = aceitacao.aceitar(digitron_->decodificar(pacote), sit, estado); break;
      case weighing::RotinaLeitura::Nenhuma: break;
    }
    // Written back before the early returns, so that the arming and the counters advance even on a
    // frame that shows nothing, and before liberarConfirmacao, which may change Nova_Pesagem.
    gravarAceitacao(s, rotina, estado);
    if (!d.valida) return;
    leituraValida();
    // The arming is stored by now, which is all that a drained frame may do.
    if (somenteArmar_) return;
    if (d.mostrar) {
      mostrarLeitura(d.leitura, rotina == weighing::RotinaLeitura::Lider ? kMascaraLider : kMascaraPeso);
      pesoAtual_ = true;
    }
    // A confirmable decision is not enough: after a reset a weight must have been shown first,
    // otherwise the operator would confirm something not on the screen.
    if (d.confirmavel && pesoAtual_) liberarConfirmacao();
    else confirmar(false);
  } catch (const ui::SilentStop&) {
    // Passed on untouched, so that the handler below does not report a deliberate stop as a
    // weighing error.
    throw;
  } catch (const std::exception& ex) {
    // A lost plant connection is announced on the notice bar while the layer makes it again;
    // the next stable weight after it is back weighs the box.
    if (rotina != weighing::RotinaLeitura::Generica || db::isConnectionLoss(ex)) throw;
    // Reached by failures of the generic routine; those of the other routines have been thrown on
    // to the caller. The frame is given up and weighing goes on with the next one.
    ui::prompter().message(QStringLiteral("Erro na Rotina de Pesagem Genérica. Erro:") + QString::fromUtf8(ex.what()),
                           ui::MessageType::Error, {ui::Button::Ok});
  }
}

// ---- File mode ----

void CapturaPeso::Liga() {
  // Starts the polling of the weight file from a clean state. The value 1 in ligou makes
  // Timer2Timer wait for a weight within the limit before it takes a box.
  EstadoEstacao& s = e();
  tela_.Timer2->start();
  s.ligou = 1;
  s.contador = 0;
  s.nPeso1 = 1, s.nPeso2 = 2, s.nPeso3 = 3;
  confirmar(false);
  const QString arquivo = tela_.sessao().arquivo_balanca();
  // A file left from before the start would be read as the weight of the first box.
  if (!arquivo.trimmed().isEmpty() && QFile::exists(arquivo)) QFile::remove(arquivo);
}

void CapturaPeso::Desliga() { tela_.Timer2->stop(); }

void CapturaPeso::b_LigaClick(bool ligado) {
  if (ligado) Liga();
  else Desliga();
}

void CapturaPeso::ligarChave(bool ligado) {
  // With the signals blocked, the handler runs exactly once through the call below, even when the
  // switch already stands in the wanted position. The earlier blocking state is put back
  // afterwards.
  const bool bloqueado = tela_.b_Liga->blockSignals(true);
  tela_.b_Liga->setChecked(ligado);
  tela_.b_Liga->blockSignals(bloqueado);
  b_LigaClick(ligado);
}

// Consumes the weight file: one poll reads its first line, works out the weight and deletes it.
// Without a product code in Edit2 the file is left where it is.
void CapturaPeso::Timer2Timer() {
  EstadoEstacao& s = e();
  const QString arquivo = tela_.sessao().arquivo_balanca();
  if (tela_.Edit2->text().isEmpty() || arquivo.trimmed().isEmpty() || !QFile::exists(arquivo)) return;
  auto apagar = [&arquivo] {
    // Up to three tries, ending as soon as the file is gone, in case another program still holds
    // it.
    for (int i = 0; i < 3; ++i)
      if (QFile::remove(arquivo) || !QFile::exists(arquivo)) return;
  };
  try {
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) throw std::runtime_error("weight file unreadable");
    const QString linha = QString::fromLatin1(f.readLine()).trimmed();
    f.close();
    const QString modelo = modeloBalancaSelecionada();
    const weighing::LeituraArquivo l = weighing::decodificarLinhaArquivo(modelo, linha, tela_.tipoProcessoLinha());
    if (l.situacao == weighing::LeituraArquivo::Situacao::Invalida) throw std::runtime_error("weight not numeric");
    // A line that is neither a weight nor invalid leaves the previous weight in force.
    if (l.situacao == weighing::LeituraArquivo::Situacao::Peso) s.nPeso = l.peso;
    if (produtoCarregado()) {
      const double limite = limitePeso();
      // After switching on, the scale must first be seen at or below the limit. With a limit of
      // 5.000, a first weight of 12.000 counts as 0 and ligou stays 1; a weight of 0.200 clears
      // it, and the next 12.000 is taken.
      if (s.ligou == 1) {
        if (limite >= s.nPeso) s.ligou = 0;
        else s.nPeso = 0;
      }
      if (limite > s.nPeso && s.validaPesoMinimoMaximo) {
        confirmar(false);
        s.contador = 0;
        s.nPeso1 = 1, s.nPeso2 = 2, s.nPeso3 = 3;
      } else {
        // The samples go round in threes: the first two weights fill nPeso1 and nPeso2, the third
        // fills nPeso3 and sets the counter back to 0.
        ++s.contador;
        if (s.contador == 1) s.nPeso1 = s.nPeso;
        else if (s.contador == 2) s.nPeso2 = s.nPeso;
        else {
          s.nPeso3 = s.nPeso;
          s.contador = 0;
        }
      }
      if (!s.verifica_tara) tela_.tara().Atualiza_Tara();
      // A negative reading counts as 0 before the tare comes off: -0.100 with a tare of 0.500
      // gives a net weight of -0.500.
      const double liquido = (s.nPeso <= 0 ? 0 : s.nPeso) - r3(s.p_tara);
      mostrarPesos(liquido);
      s.Peso_Gravar = liquido;
      // Deleted before the confirmation, which may stop with an exception, so that the next poll
      // does not take the same weight for another box.
      apagar();
      if (s.nPeso1 == s.nPeso3) {
        liberarConfirmacao(false);
      } else {
        confirmar(false);
      }
      return;
    }
    // Without a loaded product the weight is thrown away too, so that it does not wait for the
    // next product.
    apagar();
  } catch (const ui::SilentStop&) {
    apagar();
    throw;
  } catch (const std::exception&) {
    // An unreadable or non-numeric file is dropped without a message; the polling goes on with the
    // next file.
    apagar();
  }
}

// ---- Standard weight ----

bool CapturaPeso::LoteSobraPesoPadraoAutomatico() {
  // True for a product whose permitted standard weight is of type "A" when the lot is marked by
  // loteSobra. ConfigurarPesoPadrao then turns the standard weight off, and the box is weighed.
  if (!produtoCarregado()) return false;
  const db::Query& d = tela_.Q_DetalhesProduto;
  return d.fieldByName(QStringLiteral("PERMITE_PESO_PADRAO")).asFloat() == 1 &&
         d.fieldByName(QStringLiteral("TIPO_PESO_PADRAO")).asString() == QLatin1String("A") && e().loteSobra == 1;
}

void CapturaPeso::regraSobDemanda() {
  // The constructor gets here through reconfigurar, when the check boxes may not exist yet.
  if (!tela_.CheckBox2) return;
  if (capturaSobDemanda()) {
    // The scale weighs only when asked: nothing to confirm automatically.
    tela_.CheckBox2->setChecked(false);
    tela_.CheckBox2->setEnabled(false);
    automaticaBloqueadaSobDemanda_ = true;
  } else if (automaticaBloqueadaSobDemanda_) {
    // The flag records that this rule disabled the box; without it, a box disabled for another
    // reason would be enabled here.
    tela_.CheckBox2->setEnabled(true);
    automaticaBloqueadaSobDemanda_ = false;
  }
}

// Picks the parameter for automatic confirmation by the origin. Origin "I" follows the "M"
// parameter on the entry of a product alone; in other cases, and for origins not listed, the check
// box keeps its state. It also stays as it is without a parameter row.
void CapturaPeso::aplicarTabelaAutomatica(bool daEntradaProduto) {
  if (!tela_.Q_Parametros.active() || tela_.Q_Parametros.isEmpty()) return;
  const QString o = tela_.sessao().v_origem();
  auto p = [this](const char* c) { return tela_.Q_Parametros.fieldByName(QString::fromLatin1(c)).asFloat() == 1; };
  bool automatica = tela_.CheckBox2->isChecked();
  if (o == QLatin1String("D") || o == QLatin1String("E")) automatica = p("IMPRESSAO_AUTOMATICA_PRODUCAO");
  else if (o == QLatin1String("M") || (o == QLatin1String("I") && daEntradaProduto)) automatica = p("IMPRESSAO_AUTOMATICA_MIUDOS");
  else if (o == QLatin1String("T")) automatica = p("IMPRESSAO_AUTOMATICA_TENDAL");
  tela_.CheckBox2->setChecked(automatica);
}

// Sets the controls for one of three modes: a fixed standard weight (type "A"), a variable one
// (type "V") or plain weighing. The first two need a user with the right and a loaded product that
// LoteSobraPesoPadraoAutomatico does not exclude. Every other combination falls to plain weighing.
void CapturaPeso::ConfigurarPesoPadrao(bool daEntradaProduto) {
  EstadoEstacao& s = e();
  // A product entered: the weight of the box on the scale is read for it anew.
  if (daEntradaProduto) exigirLeituraNova();
  // The mark of a changed product is used up by this call in whichever mode it ends, so a later
  // call does not apply the table for it again.
  const bool trocaDeProduto = std::exchange(trocaDeProduto_, false);
  db::Query q(host::dataBase());
  q.setSql(QStringLiteral("SELECT /*PRG# 4902*/ UTILIZA_PESO_PADRAO FROM ZENTA_RH.FUNCIONARIO WHERE UPPER(USERNAME) = :U"));
  q.paramByName(QStringLiteral("U")).setText(host::UsuarioAtual().toUpper());
  q.open();
  // A user who is not found has no right to the standard weight.
  const bool podeUsar = !q.isEmpty() && q.field(0).asFloat() == 1;
  const bool modo = podeUsar && produtoCarregado() && !LoteSobraPesoPadraoAutomatico();
  QString tipo;
  bool permite = false;
  if (produtoCarregado()) {
    tipo = tela_.Q_DetalhesProduto.fieldByName(QStringLiteral("TIPO_PESO_PADRAO")).asString();
    permite = tela_.Q_DetalhesProduto.fieldByName(QStringLiteral("PERMITE_PESO_PADRAO")).asFloat() == 1;
  }
  const bool sobDemanda = capturaSobDemanda();
  auto marcar = [this](QCheckBox* c, bool v) {
    // An unchanged box must not run the handler, which would clear the weights and pause or resume
    // the weighing for nothing.
    if (c->isChecked() == v) return;
    c->setChecked(v);
    CheckBox5Click();   // a check box changed by the program runs its click handler
  };
  auto automatica = [&](bool considerarI) {
    if (sobDemanda) {
      regraSobDemanda();
    } else {
      tela_.CheckBox2->setEnabled(true);
      aplicarTabelaAutomatica(considerarI);
    }
  };
  if (modo && permite && tipo == QLatin1String("A")) {
    // Checked first: its click handler disables "Pesagem Automática", which a portioned label
    // then enables again.
    tela_.CheckBox5->setVisible(true);
    marcar(tela_.CheckBox5, true);
    if (s.leituraEtiquetaPorcionado) {
      tela_.CheckBox5->setEnabled(false);
      if (sobDemanda) regraSobDemanda();
      else tela_.CheckBox2->setEnabled(true);
    } else {
      tela_.CheckBox5->setEnabled(true);
      tela_.CheckBox2->setEnabled(false);
      tela_.CheckBox2->setChecked(false);
    }
    tela_.CheckBox1->setEnabled(true);
    tela_.cbPesoPadraoVariavel->setChecked(false);
    tela_.cbPesoPadraoVariavel->setVisible(false);
  } else if (modo && tipo == QLatin1String("V")) {
    tela_.CheckBox5->setEnabled(false);
    marcar(tela_.CheckBox5, false);
    tela_.CheckBox5->setVisible(false);
    // Comes after marcar, because CheckBox5Click sets CheckBox2 by its own rule and would undo
    // this choice.
    automatica(daEntradaProduto);
    tela_.CheckBox1->setEnabled(false);
    tela_.cbPesoPadraoVariavel->setVisible(true);
    tela_.cbPesoPadraoVariavel->setChecked(true);
    tela_.cbPesoPadraoVariavel->setEnabled(false);
  } else {
    tela_.CheckBox5->setEnabled(false);
    marcar(tela_.CheckBox5, false);
    if (sobDemanda) {
      regraSobDemanda();
    } else {
      tela_.CheckBox2->setEnabled(true);
      // In plain weighing the table is applied on a change of product alone, so that the
      // operator's own choice in CheckBox2 outlasts the other calls.
      if (trocaDeProduto && tela_.Edit2->isEnabled()) aplicarTabelaAutomatica(true);
    }
    tela_.CheckBox1->setEnabled(false);
    tela_.CheckBox1->setChecked(false);
    tela_.cbPesoPadraoVariavel->setChecked(false);
    tela_.cbPesoPadraoVariavel->setVisible(false);
  }
}

void CapturaPeso::CheckBox5Click() {
  // The tare comes first: AtualizaPesoPadrao below adds p_tara to the standard weight.
  tela_.tara().Atualiza_Tara();
  const bool arquivo = tela_.arquivoBalancaConfigurado();
  if (tela_.CheckBox5->isChecked()) {
    tela_.ndtPesoPadrao->setVisible(true);
    confirmar(false);
    ligarChave(false);
    tela_.b_Liga->setEnabled(false);
    tela_.CheckBox2->setEnabled(false);
    tela_.CheckBox2->setChecked(false);
    AtualizaPesoPadrao();
    // Frames from the scale would overwrite the standard weight on the labels. In file mode the
    // switch turned off above has already stopped the polling.
    if (!arquivo) pausar();
    if (tela_.ndtPesoPadrao->isVisible()) tela_.ndtPesoPadrao->setFocus();
  } else {
    tela_.lblPesoBruto->setVisible(true);
    tela_.ndtPesoPadrao->setVisible(false);
    tela_.ndtPesoPadrao->setValue(0);
    tela_.lblPesoBruto->setText(QStringLiteral("0.000"));
    tela_.lblPesoLiq->setText(QStringLiteral("0.000"));
    ligarChave(true);
    tela_.b_Liga->setEnabled(true);
    tela_.CheckBox2->setEnabled(!capturaSobDemanda());
    confirmar(false);
    if (!arquivo) retomar();
    if (capturaSobDemanda()) regraSobDemanda();
    else aplicarTabelaAutomatica(false);
  }
}

// A registered net weight of 12.000 with a p_tara of 0.500 puts 12.500 in the editor and 12.000 on
// the net label. This fills the screen; Peso_Gravar is set by ndtPesoPadraoExit.
void CapturaPeso::AtualizaPesoPadrao() {
  EstadoEstacao& s = e();
  if (!tela_.CheckBox5->isChecked() || !produtoCarregado()) return;
  if (s.leituraEtiquetaPorcionado) {
    // The editor holds what the scale would read; the labels what the box carries.
    const double bruto = s.etiquetaPorcionado.pesoLiquido + s.p_tara;
    s.etiquetaPorcionado.pesoBruto = bruto;
    tela_.ndtPesoPadrao->setValue(bruto);
    tela_.ndtPesoPadrao->setVisible(false);
    mostrarPesos(s.etiquetaPorcionado.pesoLiquido);
    return;
  }
  const double liquido = PesoLiquidoCadastro(tela_.Q_DetalhesProduto.fieldByName(QStringLiteral("CODIGO_PRODUTO")).asString());
  tela_.ndtPesoPadrao->setVisible(true);
  tela_.ndtPesoPadrao->setValue(liquido + s.p_tara);
  mostrarPesos(liquido);
}

double CapturaPeso::PesoLiquidoCadastro(const QString& codigoProduto) {
  try {
    return db::toFloat(host::BuscaValor(QStringLiteral("ZENTA_VEN.PRODUTO"), QStringLiteral("PESO_LIQUIDO"),
                                        QStringLiteral("CODIGO_PRODUTO"), codigoProduto));
  } catch (const std::exception&) {
    // A failed lookup counts as no registered weight, so the editor then starts with the tare
    // alone.
    return 0;
  }
}

// No confirmation while the weight is being typed; leaving the editor enables it again for a value
// other than 0.
void CapturaPeso::ndtPesoPadraoEnter() { confirmar(false); }

void CapturaPeso::ndtPesoPadraoExit() {
  EstadoEstacao& s = e();
  const double v = tela_.ndtPesoPadrao->value();
  confirmar(v != 0);
  if (tela_.CheckBox5->isChecked() && v > 0) {
    // The editor holds the weight with the scale's tare, which comes off here: 12.500 typed with a
    // tare of 0.500 records 12.000.
    s.Peso_Gravar = v - s.p_tara;
    mostrarPesos(s.Peso_Gravar);
  }
}

// ---- On-demand capture, scale change, pausing ----

void CapturaPeso::aguardarPesagemSobDemanda() {
  // The button is enabled with no weight on the screen, since an on-demand scale sends one only
  // when asked.
  confirmar(true);
  tela_.lblPesoBruto->setText(QStringLiteral("Aguardando pesagem..."));
  tela_.lblPesoLiq->setText(QStringLiteral("0.000"));
}

void CapturaPeso::balancaTrocada() {
  // The decoders are rebuilt before the samples are reset, so that the first reading of the new
  // scale is read by its own rules.
  reconfigurar();
  exigirLeituraNova();
  if (capturaSobDemanda() && !tela_.CheckBox5->isChecked() && !tela_.Edit2->text().trimmed().isEmpty()) {
    aguardarPesagemSobDemanda();
  } else {
    tela_.lblPesoBruto->setText(QStringLiteral("0.00"));
    confirmar(false);
  }
  // Passed false because the product is the same: the steps tied to the entry of a product do not
  // run.
  ConfigurarPesoPadrao(false);
}

// processarModelo drops frames from here until retomar. In file mode the callers leave both alone,
// as Timer2 does the reading there.
void CapturaPeso::pausar() {
  e().pesagemAtiva = false;
  tela_.limparBuffersBalanca();
}

void CapturaPeso::dataProducaoDeixada() {
  // The refusal's message takes the focus from the editor, which would refuse again behind it:
  // one message, and weighing goes on when it closes.
  if (recusandoData_) return;
  // Compared with the server's date, so a wrong clock on the workstation does not matter.
  if (tela_.AdrockDateTimeEdit1->date() > host::DataHoraServidor().date()) {
    recusandoData_ = true;
    // silentStop leaves by an exception and the last line of the method is not reached, so this
    // guard resumes the weighing and allows the next check.
    const auto fim = qScopeGuard([this] {
      recusandoData_ = false;
      if (!tela_.arquivoBalancaConfigurado()) retomar();
    });
    ui::error(QStringLiteral(" Data Não Pode Ser Maior Que A Atual !"));
    // Put right before stopping, so that the refused date does not stay in the editor.
    tela_.AdrockDateTimeEdit1->setDate(host::DataHoraServidor().date());
    ui::silentStop();
  }
  if (!tela_.arquivoBalancaConfigurado()) retomar();
}

void CapturaPeso::retomar() {
  e().pesagemAtiva = true;
  // Cleared again on resuming, so that data received during the pause are not taken for the weight
  // now on the scale.
  tela_.limparBuffersBalanca();
}

}  // namespace station
