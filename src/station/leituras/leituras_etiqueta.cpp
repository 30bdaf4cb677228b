/*
 * Turns label and barcode readings into a product, an order, a piece count or a set of box labels
 * on the station screen. A serial packet goes to the open pre-label form or, without one, to a
 * product entry or GTIN-13 lookup; the keyboard reader reaches the same lookup through Enter, with
 * a timer that wipes slow input. The steps share tela_.estado and the screen's fields, so the
 * order of clearing, storing and entering matters. conectar() has to run before reader, timer or
 * order-label events arrive here.
 */
#include "station/leituras/leituras_etiqueta.h"

#include "host/error_form.h"
#include "host/languages.h"
#include "host/session_services.h"
#include "labels/validacao_etiqueta.h"
#include "platform/db/database.h"
#include "platform/ui/prompter.h"
#include "station/leituras/codigos_leitura.h"
#include "station/leituras/conferencia_etiquetas.h"
#include "station/leituras/leitor_codigo_barras.h"
#include "station/leituras/leitura_pre_etiqueta.h"
#include "station/leituras/painel_rastreabilidade.h"
#include "station/lotes/lotes_producao.h"
#include "station/sessao_estacao.h"
#include "station/tela/captura_peso.h"
#include "station/tela/entrada_produto.h"
#include "station/tela/impressao_etiquetas.h"
#include "weighing/conexao_balanca.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

namespace station {

namespace {

const QString kOrdemNaoLocalizada = QStringLiteral("Ordem de Produção não Localizada para a Etiqueta Lida!");
const QString kGtinNaoLocalizado = QStringLiteral("Produto não localizado. Verifique o código GTIN-13 informado.");

// Holds a flag true for the length of a scope and lowers it on exit, also when an exception leaves
// the scope. It sets false rather than the earlier value, so a second one on the same flag would
// lower it too early; test the flag before creating one.
class Marcador {
 public:
  explicit Marcador(bool& f) : f_(f) { f_ = true; }
  ~Marcador() { f_ = false; }

 private:
  bool& f_;
};

}  // namespace

// The screen serves here only as parent and connection context, because its other controls may not
// exist yet; those are wired in conectar().
LeiturasEtiqueta::LeiturasEtiqueta(TF_ImpressaoEtiquetas& tela)
    : Q_Rastreabilidade(host::dataBase()),
      tela_(tela),
      rastreabilidade_(new PainelRastreabilidade),
      leitor_(new LeitorCodigoBarras) {
  btnLerPreEtiqueta = new QToolButton(&tela);
  btnLerPreEtiqueta->setObjectName(QStringLiteral("btnLerPreEtiqueta"));
  btnLerPreEtiqueta->setText(QStringLiteral("<F9> &Ler Pré-Etiqueta"));
  btnLerPreEtiqueta->setEnabled(false);
  // The screen is the context object, so the connection ends with it.
  QObject::connect(btnLerPreEtiqueta, &QToolButton::clicked, &tela,
                   [this] { host::guarded([this] { btnLerPreEtiquetaClick(); }); });
  Q_Rastreabilidade.setSql(labels::SqlRastreabilidadePecas());
}

// isVisibleTo() asks whether the button would show if the screen did, so the rule also works
// before the screen is displayed. A button hidden on purpose keeps the state it had.
void LeiturasEtiqueta::regraBotaoPreEtiqueta(bool pesagemAtiva) {
  if (btnLerPreEtiqueta->isVisibleTo(&tela_)) btnLerPreEtiqueta->setEnabled(pesagemAtiva);
}

void LeiturasEtiqueta::mostrarPainelRastreabilidade(bool mostrar) { rastreabilidade_->setVisible(mostrar); }

// Only the reader is deleted: the screen owns the panel, and deleting it here as well would free
// it twice.
LeiturasEtiqueta::~LeiturasEtiqueta() { delete leitor_; }

// Both modal forms pass through here, so a function put in mostrarFormulario replaces exec() for
// them and its return value is taken as the dialog result.
int LeiturasEtiqueta::mostrar(QDialog& dialogo) {
  if (mostrarFormulario) return mostrarFormulario(dialogo);
  return dialogo.exec();
}

void LeiturasEtiqueta::conectar() {
  QObject::connect(leitor_, &LeitorCodigoBarras::pacote, &tela_,
                   [this](const QString& p) { host::guarded([&] { DataPacketLeitorPacket(p); }); });
  QObject::connect(tela_.TimerLeitorUSB, &QTimer::timeout, &tela_, [this] { host::guarded([this] { TimerLeitorUSBTimer(); }); });
  // editingFinished comes from Enter and also from losing focus, so the same text can be announced
  // twice; edtEtiquetaExit() returns at once when the field has been emptied in between.
  QObject::connect(tela_.edtEtiqueta, &QLineEdit::editingFinished, &tela_, [this] {
    if (tela_.edtEtiqueta->isEnabled()) host::guarded([this] { edtEtiquetaExit(); });
  });
}

// ---- Pre-label

void LeiturasEtiqueta::btnLerPreEtiquetaClick() {
  EstadoEstacao& s = tela_.estado;
  // 1.
  s.vAumomatizarLeituraPreEtiquetaSaidaProducao = db::toFloat(tela_.linha(QStringLiteral("PRE_ETIQUETA_SAIDA_PRODUCAO"))) == 1;
  // 2.
  if (!s.pesagemAtiva) {
    ui::prompter().standardMessage(QStringLiteral("Atenção! Pesagem não esta ativa! "), 15, false);
    return;
  }
  if (preEtiqueta_) return;   // one reading at a time
  // 3.
  s.vPreEtiquetasID = 0;
  // The earlier pre-label is wiped before the form opens, so a cancelled reading leaves zero and
  // empty values instead of the previous box.
  s.vPreEtiquetasQtdePecas = 0;
  s.vPreEtiquetasEtiqueta.clear();
  TF_LeituraPreEtiqueta form(tela_, s.vUtilizaPrePesagem, &tela_);
  preEtiqueta_ = &form;
  int resultado = 0;
  // The form lives on this stack frame while serial packets are sent to it through preEtiqueta_.
  // The pointer must be reset on the exception path too, or the next packet would reach a
  // destroyed form and later clicks would return at the check above.
  try {
    resultado = mostrar(form);
  } catch (...) {
    preEtiqueta_ = nullptr;
    throw;
  }
  preEtiqueta_ = nullptr;
  // Accepting without a box number counts as a cancel and takes the else branch.
  if (resultado == QDialog::Accepted && !form.FNumeroCaixa.isEmpty()) {
    // 4.
    s.vPreEtiquetasID = form.FNumeroCaixa.toDouble();
    s.vPreEtiquetasEtiqueta = form.FEtiqueta;
    tela_.TimerLeitorUSB->stop();
    const int pecas = static_cast<int>(leituras::numeroOuZero(form.FQtdePecas));
    {
      // With signals blocked the new count raises no change event of its own.
      // AdrockSpinEdit1Exit() is then called once, after vPreEtiquetasQtdePecas holds the same
      // count.
      const QSignalBlocker bloqueio(tela_.AdrockSpinEdit1);
      tela_.AdrockSpinEdit1->setValue(pecas);
    }
    s.vPreEtiquetasQtdePecas = pecas;
    tela_.lotes().AdrockSpinEdit1Exit();
    // Count and product come from the pre-label from here on, so neither can be typed over.
    tela_.AdrockSpinEdit1->setReadOnly(true);
    tela_.Edit2->setReadOnly(true);
  } else {
    // 5.
    s.vAumomatizarLeituraPreEtiquetaSaidaProducao = false;
    s.vContinuar = true;
  }
}

// ---- Internal labels

bool LeiturasEtiqueta::leituraEtiquetasInternasF3() { return ConfereEtiquetasInternas(); }

// Same conference as F3, for callers that have no use for whether the product requires it.
void LeiturasEtiqueta::iniciarLeituraEtiquetasInternas() { ConfereEtiquetasInternas(); }

// The list and the product of its first label describe the same box, so they are cleared together.
void LeiturasEtiqueta::esquecerEtiquetasInternas() {
  tela_.estado.etiquetasInternasLidas.clear();
  tela_.estado.produtoPrimeiraEtiquetaInterna.clear();
}

std::vector<labels::TEtiquetaInterna> LeiturasEtiqueta::etiquetasDaCaixa() const {
  return {tela_.estado.etiquetasInternasLidas.begin(), tela_.estado.etiquetasInternasLidas.end()};
}

// The result says whether the product requires internal labels, not whether they were confirmed: a
// cancelled conference also returns true. Callers must look at etiquetasDaCaixa() for the outcome.
bool LeiturasEtiqueta::ConfereEtiquetasInternas() {
  EstadoEstacao& s = tela_.estado;
  // 1.
  s.vProdutoExigeLeituraEtiqueta =
      tela_.produtoCarregado() && tela_.Q_DetalhesProduto.fieldByName(QStringLiteral("EXIGE_ETIQUETA_INTERNA")).asFloat() == 1;
  if (!s.vProdutoExigeLeituraEtiqueta) return false;
  // A second call while the form is open, such as another F3, reports the requirement without
  // opening a second form. The test must stay ahead of the Marcador, whose destructor would
  // otherwise lower the flag of the running conference.
  if (conferindo_) return true;
  Marcador marcador(conferindo_);
  // 2.
  const double item = tela_.Q_DetalhesProduto.fieldByName(QStringLiteral("ID_ITEM_TABELA_PCP")).asFloat();
  TF_ImpressaoEtiquetaConferencia form(tela_, item, &tela_);
  // Labels confirmed earlier for this box are loaded again, so reopening the conference continues
  // from them.
  form.preencher(etiquetasDaCaixa());
  // A label read before the conference began is checked as its first reading, but only when it has
  // the full length of an internal label; a shorter or longer text is ignored and cleared further
  // down.
  if (s.codigoProtudoEtiquetaInterna.size() == leituras::TamanhoEtiquetaInterna) {
    const QString lido = s.codigoProtudoEtiquetaInterna;
    host::guarded([&] { form.conferir(lido); });
  }
  // 3.
  s.pesagemAtiva = false;
  // The form reads with its own reader, so the station's must release the port first. Its state is
  // remembered because a reader that was closed before has to stay closed afterwards.
  const bool leitorAberto = leitor_->aberto();
  leitor_->fechar();
  int resultado = 0;
  try {
    resultado = mostrar(form);
  } catch (...) {
    // The exception path repeats the clean-up of the normal one: the pending label is dropped and
    // the reader reopened, so a failed form does not leave the station without its reader.
    s.codigoProtudoEtiquetaInterna.clear();
    if (leitorAberto) abrirLeitor();
    throw;
  }
  // The form object lives until the end of the method, so its reader is closed explicitly; waiting
  // for the destructor would be too late for abrirLeitor() below.
  form.leitor->fechar();
  // 4.
  if (resultado == QDialog::Accepted && form.vConfirmado) {
    {
      const QSignalBlocker bloqueio(tela_.AdrockSpinEdit1);
      // One label stands for one piece: three labels read give a count of 3.
      tela_.AdrockSpinEdit1->setValue(static_cast<int>(form.lidas.size()));
    }
    tela_.lotes().AdrockSpinEdit1Exit();
    tela_.AdrockSpinEdit1->setReadOnly(true);
    tela_.AdrockSpinEdit1->setStyleSheet(QStringLiteral("background:#d4d0c8;"));
    s.etiquetasInternasLidas = QList<labels::TEtiquetaInterna>(form.lidas.begin(), form.lidas.end());
    // front() on an empty list is undefined, hence the test; a confirmation without labels stores
    // an empty product.
    s.produtoPrimeiraEtiquetaInterna = form.lidas.empty() ? QString() : form.lidas.front().codigoProduto;
  } else {
    // Cancelling also drops labels confirmed in an earlier conference of the same box, not just
    // those read this time.
    esquecerEtiquetasInternas();
  }
  // 5.
  s.codigoProtudoEtiquetaInterna.clear();
  // The station's own reader is back once the form's reader let the port go.
  if (leitorAberto) abrirLeitor();
  if (tela_.Edit2->isEnabled()) tela_.Edit2->setFocus();
  return true;
}

// ---- Order label

void LeiturasEtiqueta::recusarOrdem() {
  // Callers have no return after this call: edtEtiquetaExit() goes straight on to dereference the
  // label it has just found missing. They rely on ui::silentStop() not coming back, so it must
  // stay the last step and must not be replaced by a plain return.
  ui::prompter().standardMessage(kOrdemNaoLocalizada, 15, false);
  // The field stays the place of the next reading while the buttons go off.
  if (tela_.edtEtiqueta->isVisible()) tela_.edtEtiqueta->setFocus();
  tela_.Habilita_Desabilita_Botoes(0);
  tela_.edtEtiqueta->clear();
  ui::silentStop();
}

QString LeiturasEtiqueta::produtoEtiquetaOrdem(const db::Rows& linhas, double processo, double programa,
                                               const QString& produtoLido) {
  // Without a process at login: the first product the piece went to.
  if (processo == 0) return db::toText(linhas.value(0, QStringLiteral("CODIGO_PRODUTO")));
  // The whole result is scanned before the grouping is used, because a row of the login's own
  // process wins wherever it stands. With login process 7 and rows of processes 5 and 7, the
  // second row gives the product even if process 5 is grouped with 7.
  bool agrupado = false;
  for (size_t i = 0; i < linhas.rows.size(); ++i) {
    // A weighing of the login's own process: its product.
    if (db::toFloat(linhas.value(i, QStringLiteral("ID_PROCESSO"))) == processo)
      return db::toText(linhas.value(i, QStringLiteral("CODIGO_PRODUTO")));
    // The first count joins a process to the members of its group, itself included, so a process
    // alone in its group counts 1 and one in a group of three counts 3; that is why the test is >
    // 1. The second count only includes matches with the login's process, so > 0 is enough there.
    agrupado = agrupado || (db::toFloat(linhas.value(i, QStringLiteral("POSSUI_PROCESSO_AGRUPADO"))) > 1 &&
                            db::toFloat(linhas.value(i, QStringLiteral("AGRUPADO_AO_PROCESSO"))) > 0);
  }
  if (!agrupado) return QString();
  // A weighing of a process grouped with the login's: the product the login's process makes of
  // the read piece's material (its technical sheet has that material as raw material).
  db::Query q(host::dataBase());
  // Cancelled items (SITUACAO 'C') are left out. When several products fit, the lowest
  // PRIORIDADE_PRODUCAO decides, then the lowest item id.
  q.setSql(QStringList{
      QStringLiteral("SELECT /*PRG# 4902*/ P.CODIGO_PRODUTO"),
      QStringLiteral("  FROM ZENTA_PCP.ITEM_TABELA_PCP I"),
      QStringLiteral("  JOIN ZENTA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO"),
      QStringLiteral(" WHERE I.ID_TABELA_PCP = :PROGRAMA AND I.SITUACAO <> 'C' AND I.ID_PROCESSO = :ID_PROCESSO"),
      QStringLiteral("   AND EXISTS (SELECT 1 FROM ZENTA_PCP.FICHA_TECNICA_ITEM F"),
      QStringLiteral("                 JOIN ZENTA_VEN.PRODUTO PX ON PX.CODIGO_MATERIAL = F.CODIGO_MATERIAL"),
      QStringLiteral("                WHERE F.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO AND F.ESPECIE = 'M'"),
      QStringLiteral("                  AND PX.CODIGO_PRODUTO = :CODIGO_PRODUTO)"),
      QStringLiteral(" ORDER BY I.PRIORIDADE_PRODUCAO, I.ID_ITEM_TABELA_PCP")});
  q.paramByName(QStringLiteral("PROGRAMA")).setFloat(programa);
  q.paramByName(QStringLiteral("ID_PROCESSO")).setFloat(processo);
  q.paramByName(QStringLiteral("CODIGO_PRODUTO")).setText(produtoLido);
  q.open();
  return q.isEmpty() ? QString() : q.fieldByName(QStringLiteral("CODIGO_PRODUTO")).asString();
}

void LeiturasEtiqueta::edtEtiquetaExit() {
  const QString texto = tela_.edtEtiqueta->text().trimmed();
  if (texto.isEmpty()) return;
  const auto etiqueta = leituras::cortarEtiquetaOrdem(texto);
  if (!etiqueta) recusarOrdem();
  db::Query Q_BuscaOP(host::dataBase());
  // TIPO switches the two halves of the UNION: 'OP' empties the first, another type empties the
  // second, so one set of parameters serves both label kinds. The first half fills the grouping
  // columns with 0 to match the column list. It filters by process unless ID_PROCESSO is 0; the
  // second returns rows of other processes as well and leaves the choice to
  // produtoEtiquetaOrdem().
  Q_BuscaOP.setSql(QStringList{
      // production label: the products of the programme's open items for the process
      QStringLiteral("SELECT /*PRG# 4902*/ P.CODIGO_PRODUTO, I.ID_PROCESSO, 0 POSSUI_PROCESSO_AGRUPADO, 0 AGRUPADO_AO_PROCESSO,"),
      QStringLiteral("       I.PRIORIDADE_PRODUCAO ORDEM1, I.ID_ITEM_TABELA_PCP ORDEM2"),
      QStringLiteral("  FROM ZENTA_PCP.ITEM_TABELA_PCP I"),
      QStringLiteral("  JOIN ZENTA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO"),
      QStringLiteral(" WHERE :TIPO <> 'OP' AND I.ID_TABELA_PCP = :PROGRAMA AND I.SITUACAO <> 'C'"),
      QStringLiteral("   AND (NVL(:ID_PROCESSO, 0) = 0 OR I.ID_PROCESSO = :ID_PROCESSO)"),
      QStringLiteral("UNION ALL"),
      // order label: what the deboning weighings of the programme's orders for the read piece
      // produced, among the products made of that piece's material
      QStringLiteral("SELECT PY.CODIGO_PRODUTO, SPP.ID_PROCESSO,"),
      QStringLiteral("       (SELECT COUNT(1) FROM ZENTA_PCP.LINHA_PRODUCAO_PROCESSO LP"),
      QStringLiteral("          JOIN ZENTA_PCP.LINHA_PRODUCAO_PROCESSO X"),
      QStringLiteral("            ON X.ID_LINHA_PRODUCAO = LP.ID_LINHA_PRODUCAO AND X.AGRUPAR = LP.AGRUPAR"),
      QStringLiteral("         WHERE LP.ID_PROCESSO = SPP.ID_PROCESSO AND LP.ID_LINHA_PRODUCAO = :ID_LINHA_PRODUCAO)"),
      QStringLiteral("       POSSUI_PROCESSO_AGRUPADO,"),
      // the row's process is grouped with the login's process on the line
      QStringLiteral("       (SELECT COUNT(1) FROM ZENTA_PCP.LINHA_PRODUCAO_PROCESSO LP"),
      QStringLiteral("          JOIN ZENTA_PCP.LINHA_PRODUCAO_PROCESSO X"),
      QStringLiteral("            ON X.ID_LINHA_PRODUCAO = LP.ID_LINHA_PRODUCAO AND X.AGRUPAR = LP.AGRUPAR"),
      QStringLiteral("         WHERE LP.ID_PROCESSO = SPP.ID_PROCESSO AND LP.ID_LINHA_PRODUCAO = :ID_LINHA_PRODUCAO"),
      QStringLiteral("           AND X.ID_PROCESSO = :ID_PROCESSO) AGRUPADO_AO_PROCESSO,"),
      QStringLiteral("       0 ORDEM1, SPP.ID_SAIDA_PRODUCAO_PROCESSOS ORDEM2"),
      QStringLiteral("  FROM ZENTA_PCP.SAIDA_PRODUCAO_PROCESSOS SPP"),
      QStringLiteral("  JOIN ZENTA_PEC.PESAGEM_DESOSSA PD ON PD.ID_PESAGEM_DESOSSA = SPP.ID_PESAGEM_DESOSSA"),
      QStringLiteral("  JOIN ZENTA_PCP.ORDEM_PRODUCAO OP ON OP.ID_ORDEM_PRODUCAO = NVL(SPP.ID_ORDEM_PRODUCAO, PD.ID_ORDEM_PRODUCAO)"),
      QStringLiteral("  JOIN ZENTA_PCP.ITEM_TABELA_PCP I ON I.ID_ITEM_TABELA_PCP = SPP.ID_ITEM_TABELA_PCP"),
      QStringLiteral("  JOIN ZENTA_VEN.PRODUTO PY ON PY.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO"),
      QStringLiteral("  JOIN ZENTA_VEN.PRODUTO PX ON PX.SEQUENCIAL_PRODUTO = PD.SEQUENCIAL_PRODUTO"),
      QStringLiteral(" WHERE :TIPO = 'OP' AND OP.ID_TABELA_PCP = :PROGRAMA AND PX.CODIGO_PRODUTO = :CODIGO_PRODUTO"),
      QStringLiteral("   AND EXISTS (SELECT 1 FROM ZENTA_PCP.FICHA_TECNICA_ITEM F"),
      QStringLiteral("                WHERE F.SEQUENCIAL_PRODUTO = PY.SEQUENCIAL_PRODUTO"),
      QStringLiteral("                  AND F.CODIGO_MATERIAL = PX.CODIGO_MATERIAL AND F.ESPECIE = 'M')"),
      QStringLiteral(" ORDER BY 4, 5")});
  // Without an open, non-empty process query the process is 0, which both the SQL and
  // produtoEtiquetaOrdem() read as "no process at login".
  const double processo = db::toFloat(tela_.sessao().Q_Processo().active() && !tela_.sessao().Q_Processo().isEmpty()
                                          ? tela_.sessao().Q_Processo().fieldByName(QStringLiteral("ID_PROCESSO")).value()
                                          : QVariant(0));
  Q_BuscaOP.paramByName(QStringLiteral("TIPO")).setText(etiqueta->tipo);
  Q_BuscaOP.paramByName(QStringLiteral("PROGRAMA")).setFloat(static_cast<double>(etiqueta->programa));
  Q_BuscaOP.paramByName(QStringLiteral("ID_PROCESSO")).setFloat(processo);
  Q_BuscaOP.paramByName(QStringLiteral("CODIGO_PRODUTO")).setText(etiqueta->produto);
  Q_BuscaOP.paramByName(QStringLiteral("ID_LINHA_PRODUCAO")).setFloat(tela_.idLinha());
  Q_BuscaOP.open();
  if (Q_BuscaOP.isEmpty()) recusarOrdem();
  const QString produto = etiqueta->tipo == QLatin1String("OP")
                              ? produtoEtiquetaOrdem(Q_BuscaOP.result(), processo, static_cast<double>(etiqueta->programa),
                                                     etiqueta->produto)
                              : Q_BuscaOP.fieldByName(QStringLiteral("CODIGO_PRODUTO")).asString();
  if (produto.isEmpty()) recusarOrdem();
  // A locked product box keeps its product and only the order is selected. An unchanged product is
  // not entered again, which avoids repeating the whole product entry.
  if (tela_.Edit2->isEnabled()) {
    if (produto != tela_.produtoDigitado()) tela_.entrada().entrarProduto(produto);
  }
  // The programme must be one of the station's orders.
  db::Query& ordens = tela_.Q_OrdemProducao;
  if (!ordens.active() || !ordens.locate(QStringLiteral("ID_TABELA_PCP"), static_cast<double>(etiqueta->programa)))
    recusarOrdem();
  tela_.selecionarOrdemNaCaixa(static_cast<double>(etiqueta->programa));
  // The field is emptied before the focus moves: losing focus can emit editingFinished again, and
  // the empty text then ends that second call at once.
  tela_.edtEtiqueta->clear();
  if (tela_.Edit2->isEnabled()) tela_.Edit2->setFocus();
}

// ---- Barcode readers

void LeiturasEtiqueta::abrirLeitor() {
  weighing::TParametrizacaoPeriferico& p = tela_.sessao().parametroPeriferico();
  // Opens only for a terminal with a serial port and reader type "S". An open reader is left
  // alone, so repeated calls, at screen opening and at production start, do no harm.
  if (p.TerminalSemPortaSerial != 0 || p.TipoLeitor != QLatin1String("S") || leitor_->aberto()) return;
  leitor_->abrir(p);
}

void LeiturasEtiqueta::fecharLeitor() {
  // The test on aberto() still closes a reader that was opened before TipoLeitor changed to
  // something other than "S".
  if (tela_.sessao().parametroPeriferico().TipoLeitor == QLatin1String("S") || leitor_->aberto()) leitor_->fechar();
}

void LeiturasEtiqueta::DataPacketLeitorPacket(const QString& pacote) {
  // A pre-label being read takes the reading.
  if (preEtiqueta_) {
    if (!pacote.isEmpty()) preEtiqueta_->leituraRecebida(pacote);
    return;
  }
  // 1.
  tela_.captura().ligarChave(false);
  // The old text must be saved before the box is cleared: it is the only record of the previous
  // product, and product entry and the GTIN lookup both receive it.
  produtoAntesDaLeitura_ = tela_.Edit2->text();
  tela_.Edit2->clear();
  tela_.Label5->clear();
  {
    const QSignalBlocker bloqueio(tela_.AdrockSpinEdit1);
    tela_.AdrockSpinEdit1->setValue(0);
  }
  // 2.
  DadosEntrada = pacote.trimmed();
  if (DadosEntrada.isEmpty()) return;
  // 3.
  struct Fim {
    // Runs on every way out of the processing below, exceptions included. DadosEntrada has to stay
    // filled until then, because LocalizarProdutoGTIN() tells a serial reading from a keyboard one
    // by whether it is empty.
    LeiturasEtiqueta& l;
    ~Fim() {
      l.leitor_->limparBuffers();
      l.DadosEntrada.clear();
    }
  } fim{*this};
  tela_.limparBufferBalanca();
  ProcessarLeituraLeitor();
}

void LeiturasEtiqueta::ProcessarLeituraLeitor() {
  if (DadosEntrada.isEmpty() || !tela_.Edit2->isEnabled()) return;
  EstadoEstacao& s = tela_.estado;
  if (tela_.ModoCodigoBarras()) {
    s.codigo_produto_old.clear();
    const QString codigo = DadosEntrada;
    // Clearing the box for this packet counts as a text change and may have started the keyboard
    // timer, which would wipe the product. The lookup changes the box again, so the timer is
    // stopped a second time after it.
    tela_.TimerLeitorUSB->stop();
    LocalizarProdutoGTIN(codigo);
    tela_.TimerLeitorUSB->stop();
    return;
  }
  // Outside barcode mode the packet is taken as the product code itself, without a GTIN lookup.
  tela_.entrada().entrarProduto(DadosEntrada.trimmed(), produtoAntesDaLeitura_);
}

void LeiturasEtiqueta::LocalizarProdutoGTIN(const QString& codigo) {
  if (codigo.isEmpty()) return;
  EstadoEstacao& s = tela_.estado;
  // The collected code is dropped on each exit past this point, found or not, so the digits of one
  // reading never run into the next.
  struct Fim {
    EstadoEstacao& s;
    ~Fim() { s.codigoEAN13Lido.clear(); }
  } fim{s};
  db::Rows r;
  // Only a whole GTIN-13 is looked up: a cut or garbled code never names a product.
  if (leituras::pareceGtin13(codigo)) {
    r = host::dataBase().connection().select(
        QStringLiteral("SELECT /*PRG# 4902*/ P.CODIGO_PRODUTO FROM ZENTA_VEN.PRODUTO P"
                       " JOIN ZENTA_VEN.PRODUTO_EAN E ON E.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO"
                       " WHERE E.CODIGO_EMPRESA = :CODIGO_EMPRESA AND E.PADRAO = '13' AND E.CODIGO_EAN = :CODIGO_EAN"
                       " ORDER BY P.CODIGO_PRODUTO"),
        {{QStringLiteral("CODIGO_EMPRESA"), static_cast<double>(tela_.codigoEmpresa())}, {QStringLiteral("CODIGO_EAN"), codigo}});
  }
  // The product in the box before this reading (a serial packet clears the box first).
  const QString anterior = DadosEntrada.isEmpty() ? tela_.Edit2->text() : produtoAntesDaLeitura_;
  if (!r.empty()) {
    // The previous code survives only when the box has a product and the same code is read again:
    // A then A keeps it, A then B clears it. It is updated after entrarProduto(), so during the
    // entry it still describes the earlier reading.
    if (tela_.produtoDigitado().isEmpty()) s.codigoEAN13LidoOld.clear();
    if (s.codigoEAN13LidoOld != codigo) s.codigoEAN13LidoOld.clear();
    s.codigoEAN13Lido = codigo;
    tela_.entrada().entrarProduto(db::toText(r.rows[0][0]), anterior);
    s.codigoEAN13LidoOld = codigo;
    return;
  }
  // Reached both by a code that is not a GTIN-13 and by one without a product. The change is
  // announced only if a product stood in the box before, since an empty box loses nothing.
  tela_.Edit2->clear();
  if (!anterior.trimmed().isEmpty()) tela_.entrada().produtoAlterado();
  tela_.captura().Desliga();
  ui::StationMessage m;
  m.ok = true;
  m.panel = kGtinNaoLocalizado;
  m.panelFontSize = 15;
  ui::prompter().stationMessage(m);
  tela_.mostrarLote(QString(), QString());
  tela_.entrada().Edit2Exit();
  tela_.Edit2->setFocus();
  s.codigoEAN13LidoOld.clear();
}

void LeiturasEtiqueta::Edit2KeyDownEnter() {
  if (!tela_.ModoCodigoBarras()) return;
  // A copy, because the lookup takes a reference and clears codigoEAN13Lido itself. An empty code
  // makes it return at once, and the timer is stopped all the same.
  const QString codigo = tela_.estado.codigoEAN13Lido;
  LocalizarProdutoGTIN(codigo);
  tela_.TimerLeitorUSB->stop();
}

void LeiturasEtiqueta::TimerLeitorUSBTimer() {
  if (tela_.ModoCodigoBarras()) {
    EstadoEstacao& s = tela_.estado;
    s.codigo_produto_old.clear();
    s.codigoEAN13LidoOld.clear();
    // The digits typed so far go with the text: a slow typing never reaches the lookup.
    s.codigoEAN13Lido.clear();
    tela_.Edit2->clear();
  }
  // Stopped last, since clearing the box above is itself a text change that can start the timer
  // again.
  tela_.TimerLeitorUSB->stop();
}

void LeiturasEtiqueta::Edit2Alterado() {
  // A running timer is not restarted, so the time counts from the first character and not from the
  // latest one. A reader delivers the whole code and Enter within that span; hand typing does not
  // and is wiped.
  if (tela_.ModoCodigoBarras() && !tela_.TimerLeitorUSB->isActive()) tela_.TimerLeitorUSB->start();
}

// ---- Piece traceability

void LeiturasEtiqueta::AbreRastreabilidadePecas(const QString& codigoProduto, double idItem) {
  try {
    // The query is closed first so that it runs again with the new parameters. The display is
    // refreshed after success and failure alike, and a closed query hides the panel.
    Q_Rastreabilidade.close();
    Q_Rastreabilidade.paramByName(QStringLiteral("CODIGO_PRODUTO")).setText(codigoProduto);
    Q_Rastreabilidade.paramByName(QStringLiteral("ID_ITEM_TABELA_PCP")).setFloat(idItem);
    Q_Rastreabilidade.open();
  } catch (const std::exception&) {
    // The panel only informs: a failure leaves it empty.
    Q_Rastreabilidade.close();
  }
  mostrarRastreabilidade();
}

void LeiturasEtiqueta::mostrarRastreabilidade() {
  QLabel* lblRastreabilidade = rastreabilidade_->lblRastreabilidade;
  if (!Q_Rastreabilidade.active() || Q_Rastreabilidade.isEmpty()) {
    lblRastreabilidade->clear();
    rastreabilidade_->setVisible(false);
    return;
  }
  const QString restante = Q_Rastreabilidade.field(0).isNull() ? QStringLiteral("0") : Q_Rastreabilidade.field(0).asString();
  QString produzidas = QStringLiteral("0");
  if (tela_.produtoCarregado()) {
    try {
      // The produced count is a separate query with its own catch: if it fails, "-" takes its
      // place and the remaining count is still shown. An item without entries gives 0 through NVL.
      produzidas = db::toText(host::dataBase().connection().selectValue(
          QStringLiteral("SELECT /*PRG# 4902*/ NVL(SUM(LE.QUANTIDADE), 0) FROM ZENTA_PCP.LOTE_ENTRADA LE"
                         " WHERE LE.ID_ITEM_TABELA_PCP = :ITEM AND LE.SEQUENCIAL_PRODUTO = :SEQ"),
          {{QStringLiteral("ITEM"), tela_.Q_DetalhesProduto.fieldByName(QStringLiteral("ID_ITEM_TABELA_PCP")).asFloat()},
           {QStringLiteral("SEQ"), tela_.Q_DetalhesProduto.fieldByName(QStringLiteral("SEQUENCIAL_PRODUTO")).asFloat()}}));
    } catch (const std::exception&) {
      produzidas = QStringLiteral("-");
    }
  }
  // Both values go into one arg() call, which replaces %1 and %2 in a single pass. With 120 and 30
  // the label reads "Produzidas: 120" above "Restantes: 30".
  lblRastreabilidade->setText(
      host::caption("TF_ImpressaoEtiquetas", QStringLiteral("Produzidas: %1\nRestantes: %2")).arg(produzidas, restante));
  // Having data is not enough: the panel appears only when the station uses piece control.
  rastreabilidade_->setVisible(tela_.estado.utilizaControlePC);
}

}  // namespace station
