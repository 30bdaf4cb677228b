/*
 * Takes one box from the confirmed weight to its printed label. PesagemConfirmada and BitBtn3Click
 * both lead to BitBtn31Click, which checks product, order, item, date and weight, and hands an
 * accepted box to registrar. A refusal goes through recusar and ends the pass; rearmar prepares
 * the scale for the next weight. The steps share the screen's state: validou decides whether
 * registrar issues the label, and pesagemAtiva whether weighing goes on. For a scale read on
 * demand, the first call only requests the weight and a later one, made with pelaBalanca, records
 * it.
 */
#include "station/tela/pesagem_impressao.h"

#include "host/error_form.h"
#include "host/session_services.h"
#include "platform/db/commit_outcome.h"
#include "platform/db/database.h"
#include "platform/ui/prompter.h"
#include "station/leituras/leituras_etiqueta.h"
#include "station/lotes/lotes_producao.h"
#include "station/pallets/pallets_prateleiras.h"
#include "station/paradas/controle_paradas.h"
#include "station/quantidade/etiquetas_quantidade.h"
#include "station/regras_estacao.h"
#include "station/sessao_estacao.h"
#include "station/tela/captura_peso.h"
#include "station/tela/emissao_etiqueta.h"
#include "station/tela/entrada_produto.h"
#include "station/tela/impressao_etiquetas.h"
#include "station/widgets_estacao.h"
#include "weighing/conexao_balanca.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

namespace station {

namespace {

// Holds a flag at true for the length of a scope. The destructor clears it on any return and also
// when an exception is thrown; without that, a failed pass would leave emPassagem_ set and later
// passes would return at once. It sets false and does not restore an earlier value, so the flag
// must be tested before the object is made.
class Marcador {
 public:
  explicit Marcador(bool& f) : f_(f) { f_ = true; }
  ~Marcador() { f_ = false; }

 private:
  bool& f_;
};

}  // namespace

const char* PesagemImpressao::kDiasLimiteNaoParametrizado =
    "É necessário parametrizar \"Dias Limite de Produção\" no cadastro de parâmetro de produção, aba Pesagem Desossa";

PesagemImpressao::PesagemImpressao(TF_ImpressaoEtiquetas& tela)
    : tela_(tela), esperaSobDemanda_(std::make_unique<QTimer>()) {
  // Single shot: one start gives one end of pause. The timer belongs to this object and is
  // destroyed with it, so the lambda's captured pointer does not outlive its target. The handler
  // runs inside guarded because an exception must not pass through Qt's event loop.
  esperaSobDemanda_->setSingleShot(true);
  QObject::connect(esperaSobDemanda_.get(), &QTimer::timeout, [this] { host::guarded([this] { fimEsperaSobDemanda(); }); });
}

// Defined here, where QTimer is a complete type, as unique_ptr needs that to delete the timer.
PesagemImpressao::~PesagemImpressao() = default;

// The running timer itself is the state; there is no second flag to keep in step with it.
bool PesagemImpressao::aguardandoBalancaSobDemanda() const { return esperaSobDemanda_->isActive(); }

EstadoEstacao& PesagemImpressao::e() { return tela_.estado; }

// Handles a confirmed weight. In automatic weighing the key is off while the pass runs and comes
// back on after it, also when the pass refused the box. When registrar calls this method during a
// pass, the nested BitBtn31Click finds emPassagem_ set and returns, so just the quantity check and
// the key handling take effect.
void PesagemImpressao::PesagemConfirmada() {
  const bool automatica = tela_.CheckBox2->isChecked();
  if (automatica) tela_.captura().ligarChave(false);
  if (tela_.tipoProcessoLinha() != QLatin1String("T") && e().generica == 0)
    tela_.entrada().VerificaQuantidadeProduzida();
  if (automatica) {
    try {
      BitBtn31Click();
    } catch (const std::exception& ex) {
      // A box that ended on a lost plant connection leaves automatic weighing on: the line
      // resumes by itself once the plant is back.
      if (db::isConnectionLoss(ex) && e().parametrizado) tela_.captura().ligarChave(true);
      // The error goes on to the caller in either case; after a failure other than a lost
      // connection the key stays off.
      throw;
    }
    if (e().parametrizado) tela_.captura().ligarChave(true);
  }
}

// Makes the station ready for the next box, after a recorded one as well as after a refusal. The
// buffer is emptied before weighing is marked active again. Starting the timer while it already
// runs begins the pause anew.
void PesagemImpressao::rearmar() {
  tela_.limparBufferBalanca();
  if (tela_.captura().capturaSobDemanda() && !tela_.CheckBox5->isChecked() && !tela_.Edit2->text().trimmed().isEmpty()) {
    // The Prix scale needs its pause before the next request. The screen waits with it on a
    // timer: it keeps painting and taking the scale's data, and the print button and its lamp
    // come on when the pause ends.
    esperaSobDemanda_->start(tela_.TimerEtiquetaLida->interval());
  }
  e().pesagemAtiva = true;
}

// Runs when the pause is over. The conditions of rearmar are tested again because the operator may
// have changed the product or the weighing mode while it lasted.
void PesagemImpressao::fimEsperaSobDemanda() {
  // What the pause ends with, if the scale, the standard weight and the product still ask for it.
  if (tela_.captura().capturaSobDemanda() && !tela_.CheckBox5->isChecked() && !tela_.Edit2->text().trimmed().isEmpty())
    tela_.captura().aguardarPesagemSobDemanda();
  if (pedidoSobDemanda_) {
    // Cleared before the call, so that one request is sent once. Several clicks during a pause set
    // the same flag and lead to a single request. The single-shot timer is no longer active at
    // this point, so the pass does not postpone the request again.
    pedidoSobDemanda_ = false;
    BitBtn31Click();
  }
}

// The shared way out for a refused box: message, focus back on the product, scale ready again.
// Callers return right after it, so fimDaPassagem is not run and the product stays in its box for
// correction.
void PesagemImpressao::recusar(const QString& texto) {
  e().validou = false;
  ui::prompter().standardMessage(texto, 18, true);
  if (tela_.Edit2->isEnabled()) tela_.Edit2->setFocus();
  rearmar();
}

// Closes a pass that was not refused, including one that only requested a weight or only re-armed.
// The product is cleared, where the parameters ask for it, before the next pre-label is read.
void PesagemImpressao::fimDaPassagem() {
  EstadoEstacao& s = e();
  s.vContinuar = true;
  if (tela_.Q_Parametros.active() && !tela_.Q_Parametros.isEmpty() &&
      tela_.Q_Parametros.fieldByName(QStringLiteral("CONFIRMAR_PRODUTO_SAIDA_PROD")).asFloat() == 1)
    tela_.Edit2->clear();
  if (s.vAumomatizarLeituraPreEtiquetaSaidaProducao) tela_.leituras().btnLerPreEtiquetaClick();
}

void PesagemImpressao::BitBtn3Click() {
  CapturaPeso& c = tela_.captura();
  if (!c.pesoAtual() || (c.leituraPelaBalanca() && c.etiquetaPendente())) {
    // A weight no scale gives now (none since the start, a product entry, a scale change or a
    // reconnection; a silent or noisy scale), or the last box's label not out yet: the pass only
    // re-arms, as with the key off.
    c.confirmar(false);
  }
  // The pass is called in either case: an on-demand scale is asked for its weight in the first
  // step, which comes before the button is tested.
  BitBtn31Click();
}

// One full pass for a box. The order of the steps matters: the order list and the details are
// reopened before the checks, so that these see the database as it is now, and the values of the
// box are taken once the checks on order and date are done.
void PesagemImpressao::BitBtn31Click(bool pelaBalanca) {
  // One pass at a time: a second F5, or an automatic confirmation that arrives while a pass is
  // showing a message, finds the pass running and does nothing.
  if (emPassagem_) return;
  Marcador marcador(emPassagem_);
  EstadoEstacao& s = e();
  const auto& periferico = tela_.conexao().parametroPeriferico();
  // 1. On-demand capture: the click asks the scale for a weight.
  if (periferico.protocoloBalancaPrix == 1 && !pelaBalanca && !tela_.CheckBox5->isChecked()) {
    if (esperaSobDemanda_->isActive()) {
      // The scale is in its pause: the request goes when the pause ends.
      pedidoSobDemanda_ = true;
      return;
    }
    s.Nova_Pesagem = true;
    serial::ComPort* porta = tela_.conexao().ComPortBalanca();
    // The request is a single command byte. Without an open port nothing is sent and the pass ends
    // in the same way.
    if (porta && porta->connected()) porta->write(QByteArray(1, static_cast<char>(periferico.ComandoLeituraPrix)));
    fimDaPassagem();
    return;
  }
  // 2-3.
  if (tela_.paradas().painelPararVisivel()) tela_.paradas().atividadeOperador();
  // Reset for each box, as registrar sets it only for a variable standard weight that is within
  // range; otherwise the value of an earlier box would remain.
  s.vPesoPadraoReal = 0;
  // Switching the button off makes the next test end the pass, so nothing is recorded while a lot
  // confirmation is available.
  if (tela_.lotes().confirmacaoLoteDisponivel()) tela_.BitBtn3->setEnabled(false);
  // 4.
  if (!tela_.BitBtn3->isEnabled() || tela_.Edit2->text().trimmed().isEmpty()) {
    rearmar();
    fimDaPassagem();
    return;
  }
  // 5. The order and the details as they are now.
  tela_.abrirOrdemProducao(s.codigo_produto_new);
  db::Query& op = tela_.Q_OrdemProducao;
  const QVariant ordem = tela_.ordemSelecionada();
  // The list was just reopened, so it is moved back to the order shown in the box; the item id and
  // the details below come from that row.
  if (!db::isNull(ordem)) op.locate(QStringLiteral("ID_TABELA_PCP"), ordem);
  s.id_item_tabela_pcp_new = op.isEmpty() ? QString() : op.fieldByName(QStringLiteral("ID_ITEM_TABELA_PCP")).asString();
  tela_.entrada().abrirDetalhes(db::isNull(ordem) ? QVariant(0) : ordem, s.id_item_tabela_pcp_new, s.codigo_produto_new);
  const db::Query& d = tela_.Q_DetalhesProduto;
  const bool detalhes = tela_.produtoCarregado();
  // 6. Refusals.
  if (detalhes && d.fieldByName(QStringLiteral("EXIGE_ETIQUETA_INTERNA")).asFloat() == 1 &&
      s.etiquetasInternasLidas.isEmpty()) {
    recusar(QStringLiteral("É necessário informar as etiquetas Internas <F3> "));
    return;
  }
  if (detalhes && d.fieldByName(QStringLiteral("LOTE_ABATE_ETIQUETA")).asFloat() == 1 && tela_.lotes().painelLoteAbateVisivel() &&
      !tela_.lotes().lotesAbateProntos()) {
    // Slaughter lots that are not ready stop the pass as recusar does, but without a message.
    s.validou = false;
    if (tela_.Edit2->isEnabled()) tela_.Edit2->setFocus();
    rearmar();
    return;
  }
  if (s.id_item_tabela_pcp_new.isEmpty() || s.id_item_tabela_pcp_old.isEmpty()) {
    // The item is looked up only when one of the two ids is missing, and by the one that is left.
    // With both missing there is nothing to ask, and the test of the order id below decides.
    const QString item = s.id_item_tabela_pcp_old.isEmpty() ? s.id_item_tabela_pcp_new : s.id_item_tabela_pcp_old;
    if (!item.isEmpty()) {
      const QVariant situacao = host::dataBase().connection().selectValue(
          QStringLiteral("SELECT /*PRG# 4902*/ I.SITUACAO FROM ZENTA_PCP.ITEM_TABELA_PCP I"
                         " JOIN ZENTA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO"
                         " WHERE I.ID_ITEM_TABELA_PCP = :ID"),
          {{QStringLiteral("ID"), item.toDouble()}});
      if (db::toText(situacao) == QLatin1String("C")) {
        recusar(QStringLiteral("Item já concluído!"));
        return;
      }
    }
  }
  // LocalizaOrdemProducao leaves -1 here when it finds no order.
  if (s.vIdTabelaPcP <= 0) {
    recusar(QStringLiteral("Ordem de Produção inválida!\rVerifique se a OP existe e foi iniciada pelo controle de Produção"));
    return;
  }
  // 7.
  s.validou = true;
  tela_.BitBtn3->setEnabled(false);
  tela_.pallets().VerificaPrateleira();
  // 8. Production-date window.
  const int dias = static_cast<int>(db::toFloat(host::dataBase().connection().selectValue(
      QStringLiteral("SELECT /*PRG# 4902*/ NVL(DIAS_LIMITE_PRODUCAO, 0) FROM ZENTA_PCP.PARAMETROS WHERE CODIGO_EMPRESA = :E"),
      {{QStringLiteral("E"), tela_.codigoEmpresa()}})));
  // A null limit is read as 0 by the query and counts as not configured.
  if (dias == 0) {
    ui::prompter().message(QString::fromUtf8(kDiasLimiteNaoParametrizado), ui::MessageType::Warning,
                           {ui::Button::Ok, ui::Button::Cancel});
    if (tela_.AdrockDateTimeEdit1->isEnabled()) tela_.AdrockDateTimeEdit1->setFocus();
    s.validou = false;
    rearmar();
    ui::silentStop();
  }
  const QDate hoje = host::DataHoraServidor().date();
  const QDate dataEtiqueta = tela_.AdrockDateTimeEdit1->date();
  // With a limit of 3 days and today the 15th, the message names the 12th to the 18th. Unlike the
  // refusals above, this one does not return: validou at false makes registrar skip the label,
  // while its closing steps and the re-arming still take place.
  if (!dataDentroDaJanela(dataEtiqueta, hoje, dias)) {
    const QString formato = QStringLiteral("dd/MM/yyyy");
    ui::prompter().message(QStringLiteral("Data de Impressão não permitida! \r\nSão válidas apenas datas entre ") +
                               hoje.addDays(-dias).toString(formato) + QStringLiteral(" e ") +
                               hoje.addDays(dias).toString(formato) + QStringLiteral(" conforme limite de ") +
                               QString::number(dias) +
                               QStringLiteral(" dias configurado nos parametros de produção, aba Pesagem Desossa!"),
                           ui::MessageType::Warning, {ui::Button::Ok, ui::Button::Cancel});
    tela_.AdrockDateTimeEdit1->setFocus();
    s.validou = false;
  }
  // 9. The values of the box.
  s.p_data = tela_.AdrockDateTimeEdit1->date();
  s.p_quantidade = tela_.AdrockSpinEdit1->value();
  // The net weight recorded is the one on the display, read back from its text; text that cannot
  // be read as a weight gives 0.
  s.Peso_Gravar = lerPeso(tela_.lblPesoLiq->text()).value_or(0);
  if (s.Peso_Gravar < 0) {
    recusar(QStringLiteral("Peso Líquido inválido!\rVerifique o peso para não ser negativo"));
    return;
  }
  if (s.vUtilizaPrePesagem && s.vPreEtiquetasID == 0) {
    recusar(QStringLiteral("É Necessário ler a Pré-Etiqueta!"));
    return;
  }
  // 10.
  registrar();
  // Comes before fimDaPassagem, which may clear the product: the pause starts only while the
  // product box has text.
  rearmar();
  fimDaPassagem();
}

// Issues the box that the pass has checked. The variable standard weight can still reject it by
// setting validou to false; that skips the printing but not the lot lookup and the reset after a
// portioned label.
void PesagemImpressao::registrar() {
  EstadoEstacao& s = e();
  // 10.1-10.2 Tare and variable standard weight.
  // The scale's tare as computed for the product (the display shows the box's tare, which the
  // label record derives from it).
  s.p_tara = r3(s.p_tara);
  if (tela_.cbPesoPadraoVariavel->isChecked() && tela_.produtoCarregado()) {
    const db::Query& d = tela_.Q_DetalhesProduto;
    const FaixaPesoPadrao faixa = faixaPesoPadraoVariavel(d.fieldByName(QStringLiteral("PESO_LIQUIDO")).asFloat(),
                                                          d.fieldByName(QStringLiteral("VARIACAO_PESO_PADRAO_MINIMO")).asFloat(),
                                                          d.fieldByName(QStringLiteral("VARIACAO_PESO_PADRAO_MAXIMO")).asFloat());
    if (!faixa.contem(s.Peso_Gravar)) {
      const QString mascara = QStringLiteral("###,###,###,##0.000");
      ui::prompter().standardMessage(QStringLiteral("Peso Líquido Inválido\rDeve estar entre ") +
                                         formatarNumero(faixa.minimo, mascara) + QStringLiteral(" Kg e ") +
                                         formatarNumero(faixa.maximo, mascara) + QStringLiteral(" Kg !"),
                                     20, true);
      s.validou = false;
      if (tela_.CheckBox5->isEnabled() && tela_.CheckBox5->isVisible() && tela_.CheckBox5->isChecked())
        tela_.ndtPesoPadrao->setFocus();
    } else {
      // The measured weight is saved before Peso_Gravar is overwritten. With 10.120 on the scale
      // and 10.000 returned for the product, vPesoPadraoReal holds 10.120 and the box is recorded
      // with 10.000.
      s.vPesoPadraoReal = s.Peso_Gravar;
      s.Peso_Gravar = tela_.captura().PesoLiquidoCadastro(s.codigo_produto_new);
    }
  }
  // 10.3
  if (s.validou) {
    // Checks the piece range for this box. Leaving the pieces field checks it only after a changed
    // count, so boxes that reuse a count depend on this call.
    tela_.lotes().AdrockSpinEdit1Exit();
    if (s.parametrizado) {
      s.nPeso1 = s.nPeso2 = s.nPeso3 = 0;
      s.Nova_Pesagem = false;
    }
    const bool tendal = tela_.tipoProcessoLinha() == QLatin1String("T");
    if (tendal) tela_.captura().confirmar(true);
    if (s.replicar == 1) {
      // Quantity labels: the dialog prints them.
      tela_.b_Liga->setEnabled(false);
      tela_.LedConfirma->setLigada(false);
      tela_.Timer2->stop();
      const bool ativa = s.pesagemAtiva;
      // Weighing is held while the quantity dialog runs. The earlier value is put back on all
      // three ways out: an exception, labels handled by the dialog, and no dialog shown.
      s.pesagemAtiva = false;
      // The displayed weights are copied before the dialog opens, so that its labels work from
      // this box's values.
      s.peso_bruto_repl = lerPeso(tela_.lblPesoBruto->text()).value_or(0);
      s.peso_liq_repl = lerPeso(tela_.lblPesoLiq->text()).value_or(0);
      s.tara_repl = lerPeso(tela_.lblTara->text()).value_or(0);
      bool mostrou = false;
      try {
        mostrou = tela_.quantidade().etiquetasQuantidade();
      } catch (...) {
        s.pesagemAtiva = ativa;
        throw;
      }
      // The dialog took over the labels. The quantity state is reset so that the next box is an
      // ordinary one, and the return below leaves out the single label, the lot lookup and the
      // portioned reset.
      if (mostrou) {
        tela_.BitBtn3->setEnabled(false);
        tela_.LedConfirma->setLigada(false);
        s.clausula_in.clear();
        s.replicar = 0;
        s.peso_bruto_repl = s.peso_liq_repl = s.tara_repl = 0;
        tela_.CheckBox1->setChecked(false);
        s.pesagemAtiva = ativa;
        if (!tela_.CheckBox2->isChecked() && s.parametrizado && tela_.arquivoBalancaConfigurado()) {
          tela_.b_Liga->setEnabled(true);
          // Turned off first, so that turning it on is a real change even if the key was already
          // on.
          tela_.captura().ligarChave(false);
          tela_.captura().ligarChave(true);
        }
        if (tela_.CheckBox5->isChecked() && s.parametrizado) {
          tela_.captura().ligarChave(true);
          tela_.captura().ndtPesoPadraoExit();
        }
        return;
      }
      // Without the quantity workflow the box is issued on its own.
      s.pesagemAtiva = ativa;
      tela_.b_Liga->setEnabled(true);
    }
    {
      tela_.pallets().palletAntesDaCaixa();
      // One label unless the product asks for one per piece: 4 pieces then give 4 labels, while 0
      // or 1 piece still gives one.
      int etiquetas = 1;
      if (tela_.produtoCarregado() &&
          tela_.Q_DetalhesProduto.fieldByName(QStringLiteral("RETORNO_MP_ETIQUETA_POR_PECA")).asFloat() == 1 &&
          tela_.AdrockSpinEdit1->value() > 1)
        etiquetas = tela_.AdrockSpinEdit1->value();
      tela_.emissao().ImprimeEtiqueta(etiquetas, QString(), false);
      // Manual weighing with a scale: the key is switched off and on again after each label.
      if (!tela_.CheckBox2->isChecked() && !tela_.CheckBox5->isChecked()) {
        tela_.captura().ligarChave(false);
        tela_.captura().ligarChave(true);
      }
      const QString modelo = tela_.captura().modeloBalancaSelecionada();
      // The model name is compared without regard to case or surrounding spaces. A weight read
      // from a file or a standard weight leaves this step out.
      if (modelo.trimmed().toUpper() == QLatin1String("LIDER") && !tela_.arquivoBalancaConfigurado() &&
          !tela_.CheckBox5->isChecked()) {
        if (!tela_.CheckBox2->isChecked()) tela_.limparBufferBalanca();
        tela_.captura().confirmar(false);
      }
      if (tela_.CheckBox5->isChecked() && s.parametrizado) {
        tela_.captura().ligarChave(true);
        // With a standard weight no scale brings a confirmation, so it is made here. The pass is
        // still running, so no second box is recorded by this call.
        PesagemConfirmada();
        tela_.captura().confirmar(true);
        tela_.captura().ndtPesoPadraoExit();
      } else if (tela_.Edit2->isEnabled()) {
        tela_.Edit2->setFocus();
      }
    }
  }
  // 10.4
  tela_.lotes().BuscaLote();
  // 10.5 After a portioned label the entry starts over.
  if (s.leituraEtiquetaPorcionado) {
    tela_.Edit2->setFocus();
    tela_.Edit2->clear();
    {
      // Signals are blocked because a changed count pauses weighing, and this zero does not come
      // from the operator.
      const QSignalBlocker bloqueio(tela_.AdrockSpinEdit1);
      tela_.AdrockSpinEdit1->setValue(0);
    }
    // Forgetting the product makes LocalizaOrdemProducao treat the next entry as a change, so even
    // the same code gets its order list reopened.
    s.codigo_produto_old.clear();
    s.codigo_produto_new.clear();
    s.id_item_tabela_pcp_new.clear();
    tela_.AdrockSpinEdit1->setReadOnly(false);
    tela_.AdrockSpinEdit1->setStyleSheet(QStringLiteral("background:white;color:black;"));
    tela_.Checkbox_Data->setEnabled(true);
    tela_.Checkbox_Data->setChecked(false);
    for (QLabel* l : {tela_.lblPesoBruto, tela_.lblTara, tela_.lblPesoLiq}) l->setText(QStringLiteral("0.000"));
    tela_.BuscaResumoProducao(host::UsuarioAtual(), tela_.ordemSelecionada());
    tela_.cbDataFixa->setChecked(false);
  }
}

}  // namespace station
