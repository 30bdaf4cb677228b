// The station screen's lists: lines and processes of the session with their changes, the order
// box, the products panel and the box list.
#include "host/error_form.h"
#include "host/languages.h"
#include "host/session_services.h"
#include "platform/db/database.h"
#include "platform/ui/prompter.h"
#include "platform/ui/query_model.h"
#include "station/graficos/graficos_impressora.h"
#include "station/lotes/lotes_producao.h"
#include "station/pallets/pallets_prateleiras.h"
#include "station/paradas/controle_paradas.h"
#include "station/regras_estacao.h"
#include "station/iniciador_etiqueta.h"
#include "station/sessao_estacao.h"
#include "station/sql_estacao.h"
#include "station/tela/captura_peso.h"
#include "station/tela/entrada_produto.h"
#include "station/tela/impressao_etiquetas.h"
#include "station/widgets_estacao.h"
#include "weighing/conexao_balanca.h"
#include "weighing/dispositivos.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace station {

QString TF_ImpressaoEtiquetas::produtoDigitado() const { return Edit2->text().trimmed(); }

// Reloads the line box from the session's Q_Linha without opening it; a closed query leaves the
// box empty. preenchendo_ is raised around the refill, as elsewhere on this screen, to mark
// changes the code makes itself.
void TF_ImpressaoEtiquetas::preencherLinhas() {
  db::Query& q = sessao_.Q_Linha();
  preenchendo_ = true;
  DBLookupComboBox2->clear();
  if (q.active()) {
    // Q_Linha is shared with the session, so the walk over its records has to end on the row where
    // it began. That row is restored before linha() is asked for the current line's ID below.
    const int atual = q.recNo();
    for (q.first(); !q.eof(); q.next())
      DBLookupComboBox2->addItem(q.fieldByName(QStringLiteral("DESCRICAO")).asString(),
                                 q.fieldByName(QStringLiteral("ID_LINHA_PRODUCAO")).value());
    if (!q.isEmpty()) q.moveTo(atual);
    // findData gives -1 for a line that is not in the list, which leaves the box without a
    // selection.
    DBLookupComboBox2->setCurrentIndex(DBLookupComboBox2->findData(linha(QStringLiteral("ID_LINHA_PRODUCAO"))));
  }
  preenchendo_ = false;
}

void TF_ImpressaoEtiquetas::preencherProcessos() {
  db::Query& q = sessao_.Q_Processo();
  preenchendo_ = true;
  cmbProcessoDetalhe->clear();
  if (q.active() && !q.isEmpty()) {
    const int atual = q.recNo();
    // The description comes from DESCRICAO_PROCESSO when the query has that field, otherwise from
    // DESCRICAO.
    for (q.first(); !q.eof(); q.next())
      cmbProcessoDetalhe->addItem(q.fieldByName(q.hasField(QStringLiteral("DESCRICAO_PROCESSO"))
                                                    ? QStringLiteral("DESCRICAO_PROCESSO")
                                                    : QStringLiteral("DESCRICAO"))
                                      .asString(),
                                  q.fieldByName(QStringLiteral("ID_PROCESSO")).value());
    q.moveTo(atual);
    // One item was added per record in query order, so the record number serves directly as the
    // box index. Skipping or sorting items in the loop would break this.
    cmbProcessoDetalhe->setCurrentIndex(atual);
  }
  preenchendo_ = false;
}

// Carries a change of line through the whole screen. The order matters: boxes and parameters
// first, then orders, then the common reset, and only after that the rules that depend on the new
// line's data.
void TF_ImpressaoEtiquetas::trocaLinha() {
  EstadoEstacao& e = estado;
  // Taken before the reset steps below, because the notice at the end depends on whether the
  // station was producing when the change began.
  const bool produzindo = e.producao;
  // 1. Stop control.
  if (paradas_->painelPararVisivel()) paradas_->atualizaLinhaProducao(linha(QStringLiteral("ID_LINHA_PRODUCAO")));
  preencherLinhas();
  preencherProcessos();
  // 2. Parameters (the check ends the change silently).
  abrirParametros();
  // 3. Orders of the new line.
  const QString texto = DBLookupComboBox2->currentText();
  // The orders are read again only when the text shown for the line differs from the one of the
  // last change. Calling this again for the same line keeps the order box as it is.
  if (texto != e.textoLinhaAnterior) {
    cmbPrioridadeOP->clear();
    cmbPrioridadeOP->setEnabled(false);
    host::LimpaClausulaIn(9);
    abrirOrdemProducao(e.codigo_produto_new);
    if (!Q_OrdemProducao.isEmpty())
      e.id_item_tabela_pcp_new = Q_OrdemProducao.fieldByName(QStringLiteral("ID_ITEM_TABELA_PCP")).asString();
    e.textoLinhaAnterior = texto;
  }
  // 4-6.
  sessao_.v_origem() = tipoProcessoLinha();
  if (!captura_->capturaSobDemanda()) captura_->aplicarTabelaAutomatica(false);
  reiniciarAposTroca();
  // 7. Standard weight off.
  if (CheckBox5->isChecked()) {
    // The key and the confirmation controls go off first, then the value is zeroed.
    // ndtPesoPadraoExit is called by hand because setting a value from code does not make the
    // field lose focus.
    captura_->ligarChave(false);
    LedConfirma->setLigada(false);
    BitBtn3->setEnabled(false);
    ndtPesoPadrao->setValue(0);
    captura_->ndtPesoPadraoExit();
    for (QLabel* l : {lblPesoBruto, lblTara, lblPesoLiq}) l->setText(QStringLiteral("0.000"));
    CheckBox5->setChecked(false);
  }
  // 8. Origin.
  origemPorLinha(true);
  e.tipo_movimento = Q_Parametros.fieldByName(QStringLiteral("PRODUCAO")).asFloat();
  // 9. Scales of another company.
  e.pesagemAtiva = false;
  // Scales belong to a company, not to a line. Moving between two lines of the same company keeps
  // the devices loaded and only enables the production button; another company's scales are loaded
  // after the old ones are released.
  if (empresaBalancas_ != codigoEmpresa()) {
    // The same connection, wired once when the screen was made, takes the new company's scales.
    conexao_->liberarDispositivos();
    carregarBalancas(true);
  } else {
    B_Producao->setEnabled(true);
  }
  // 10.
  regraPesoPadraoUsuario();
  e.vEmpresaEtiqueta = db::toText(linha(QStringLiteral("CODIGO_FABRICA")));
  abrirParametroNumeroEtiqueta();
  regraEstorno(true);
  lotes_->regraPainelLoteAbate();
  edtEtiqueta->setEnabled(false);
  // The orders and the reset are already done here, so the panel is read with the new line's
  // values. When it is hidden the query is spared.
  if (painelProcessoVisivel()) atualizarProdutos();
  graficos_->esconderBotao();
  regraPreEtiqueta();
  // This has to come after reiniciarAposTroca, which clears Label5, the same label the notice is
  // written to.
  if (produzindo) avisarProducaoInterrompida(QStringLiteral("Linha alterada"));
}

// The reason and the instruction are looked up as two separate captions and then joined, so each
// reason shares the same instruction text.
void TF_ImpressaoEtiquetas::avisarProducaoInterrompida(const QString& motivo) {
  // The change locked the station: the operator is told why and what to do.
  Label5->setText(host::caption("TF_ImpressaoEtiquetas", motivo) +
                  host::caption("TF_ImpressaoEtiquetas", QStringLiteral(" - produção interrompida. Pressione F1 para produzir.")));
}

// The shorter counterpart of trocaLinha. It reads the orders again without comparing texts, closes
// the product details and refreshes the products panel even if hidden, but leaves the scales and
// the standard weight as they are.
void TF_ImpressaoEtiquetas::trocaProcesso() {
  EstadoEstacao& e = estado;
  const bool produzindo = e.producao;
  cmbPrioridadeOP->clear();
  cmbPrioridadeOP->setEnabled(false);
  host::LimpaClausulaIn(9);
  abrirOrdemProducao(e.codigo_produto_new);
  if (!Q_OrdemProducao.isEmpty())
    e.id_item_tabela_pcp_new = Q_OrdemProducao.fieldByName(QStringLiteral("ID_ITEM_TABELA_PCP")).asString();
  sessao_.v_origem() = tipoProcessoLinha();
  if (!captura_->capturaSobDemanda()) captura_->aplicarTabelaAutomatica(false);
  reiniciarAposTroca();
  B_Producao->setEnabled(true);
  Q_DetalhesProduto.close();
  edtEtiqueta->setEnabled(false);
  atualizarProdutos();
  if (produzindo) avisarProducaoInterrompida(QStringLiteral("Processo alterado"));
}

// The reset shared by trocaLinha and trocaProcesso. It empties the typed product, the lot labels
// and the notice, sets the date from the server's clock and resets the operation, so nothing
// entered for the old line or process carries over.
void TF_ImpressaoEtiquetas::reiniciarAposTroca() {
  EstadoEstacao& e = estado;
  e.idioma = 0;
  e.replicar = 0;
  Label22->clear();
  Label16->clear();
  Edit2->clear();
  Label5->clear();
  B_SaldoProducao->setEnabled(false);
  preenchendo_ = true;
  AdrockDateTimeEdit1->setDate(host::DataHoraServidor().date());
  preenchendo_ = false;
  Label14->setText(host::UsuarioAtual());
  resetOperacao();
  // A line whose INFORMAR_QTDE_PECAS is zero gets a piece count of 1. For other lines the spin box
  // is not touched here.
  if (db::toFloat(linha(QStringLiteral("INFORMAR_QTDE_PECAS"))) == 0) {
    preenchendo_ = true;
    AdrockSpinEdit1->setValue(1);
    preenchendo_ = false;
  }
  e.pesagemAtiva = false;
  e.verifica_tara = false;
  // Comes last, after the fields and flags above have their reset values.
  regraBotaoImprimir();
}

// Compares names in upper case, so the case used in the SQL text does not matter. An empty
// parameter list gives false.
bool TF_ImpressaoEtiquetas::ExisteParametro(const db::Query& query, const QString& parametro) {
  for (const QString& nome : query.paramNames())
    if (nome.toUpper() == parametro.toUpper()) return true;
  return false;
}

// ---- Orders ----

void TF_ImpressaoEtiquetas::abrirOrdemProducao(const QString& codigoProduto, bool regraPallet) {
  // The query is closed first so that opening it runs again with the new product. The box is
  // refilled before the pallet rule, which works on the order selected there; callers can leave
  // that rule out with regraPallet.
  Q_OrdemProducao.close();
  Q_OrdemProducao.paramByName(QStringLiteral("CODIGO_PRODUTO")).setText(codigoProduto);
  Q_OrdemProducao.paramByName(QStringLiteral("PERMITE_SELECIONAR_OP"))
      .setFloat(db::toFloat(linha(QStringLiteral("PERMITE_SELECIONAR_OP"))));
  Q_OrdemProducao.open();
  preencherOrdens();
  // After opening: the pallet rule for the order in the box (else the first).
  if (regraPallet) pallets_->regraPallet();
}

// Rebuilds the order box from the open query and keeps the operator's order if it is still listed.
// The selection has to be read before clear(), which loses it.
void TF_ImpressaoEtiquetas::preencherOrdens() {
  const QVariant anterior = ordemSelecionada();
  preenchendo_ = true;
  cmbPrioridadeOP->clear();
  for (Q_OrdemProducao.first(); !Q_OrdemProducao.eof(); Q_OrdemProducao.next()) {
    const QVariant id = Q_OrdemProducao.fieldByName(QStringLiteral("ID_TABELA_PCP")).value();
    // The query can return several rows for one order, and the box takes just the first of them.
    // Rows with IDs 7, 7 and 9 give two entries, 7 and 9.
    if (cmbPrioridadeOP->findData(id) < 0)
      cmbPrioridadeOP->addItem(Q_OrdemProducao.fieldByName(QStringLiteral("DESCRICAO")).asString(), id);
  }
  // When the earlier order is gone, or none was selected, the box ends without a selection and the
  // query stays on its first row.
  Q_OrdemProducao.first();
  const int i = cmbPrioridadeOP->findData(anterior);
  cmbPrioridadeOP->setCurrentIndex(i);
  // The list stands on the order the box shows.
  if (i >= 0) Q_OrdemProducao.locate(QStringLiteral("ID_TABELA_PCP"), anterior);
  preenchendo_ = false;
}

// Selects an order from code and moves the query with it. A null ID, or one that is not in the
// box, clears the selection and leaves the query where it was.
void TF_ImpressaoEtiquetas::selecionarOrdemNaCaixa(const QVariant& idTabelaPcp) {
  const int i = db::isNull(idTabelaPcp) ? -1 : cmbPrioridadeOP->findData(db::toInteger(idTabelaPcp));
  preenchendo_ = true;
  cmbPrioridadeOP->setCurrentIndex(i);
  preenchendo_ = false;
  if (i >= 0) Q_OrdemProducao.locate(QStringLiteral("ID_TABELA_PCP"), db::toInteger(idTabelaPcp));
}

// Without a selection the result is an invalid QVariant. atualizarProdutos relies on that to tell
// that it must look for the line's running order.
QVariant TF_ImpressaoEtiquetas::ordemSelecionada() const {
  if (cmbPrioridadeOP->currentIndex() < 0) return {};
  return cmbPrioridadeOP->currentData();
}

// ---- Products panel ----

void TF_ImpressaoEtiquetas::atualizarProdutos() {
  // Before a product names the order, the panel shows the line's running order (the first of
  // the default list for any product), so that the operator can pick a product from it.
  QVariant ordem = ordemSelecionada();
  // The default list is closed and read again on each call, since the day, line and process may
  // have changed. If it is empty too, ordem stays null and the panel query runs with that.
  if (db::isNull(ordem)) {
    db::Query& d = Q_OrdemProducaoDefault;
    d.close();
    d.paramByName(QStringLiteral("CODIGO_EMPRESA")).setFloat(codigoEmpresa());
    d.paramByName(QStringLiteral("CODIGO_PRODUTO")).setText(QStringLiteral("0"));
    d.paramByName(QStringLiteral("DATA")).setDateTime(QDateTime(entrada_->diaProducao(), QTime(0, 0)));
    d.paramByName(QStringLiteral("ID_LINHA_PRODUCAO")).setFloat(idLinha());
    d.paramByName(QStringLiteral("ID_PROCESSO")).setFloat(db::toFloat(idProcesso()));
    d.open();
    if (!d.isEmpty()) ordem = d.fieldByName(QStringLiteral("ID_TABELA_PCP")).asFloat();
  }
  // The index of cmbClassificar is cast straight to the ordering, so the box items, the enum and
  // the block names in atualizarGridProdutosProcessos must keep the same order. A box without a
  // selection gives -1, which max turns into the first ordering.
  atualizarGridProdutosProcessos(ordem, idProcesso(), cmbItens->currentIndex() == 1, estado.nomeTerminal,
                                 static_cast<TOrdemProdutosProcesso>(std::max(0, cmbClassificar->currentIndex())));
}

// Reads the products of an order and process and shows them one per grid row. Grid row r is query
// row r, and cliqueProduto depends on that, so rows must not be sorted or hidden in the grid
// alone.
void TF_ImpressaoEtiquetas::atualizarGridProdutosProcessos(const QVariant& idTabelaPcp, const QVariant& idProcessoProducao,
                                                           bool filtraMinhaEstacao, const QString& vNomeTerminal,
                                                           TOrdemProdutosProcesso ordenacao) {
  // 1. The product of the current row.
  QString lembrado;
  // The grid row is checked against the query's record count before it is used as a position,
  // because the two are changed at different moments.
  if (Q_ProdutosProcessos.active() && ctrlProdutos->currentRow() >= 0 &&
      ctrlProdutos->currentRow() < Q_ProdutosProcessos.recordCount()) {
    Q_ProdutosProcessos.moveTo(ctrlProdutos->currentRow());
    lembrado = Q_ProdutosProcessos.fieldByName(QStringLiteral("CODIGO_PRODUTO")).asString();
  }
  Q_ProdutosProcessos.close();
  ctrlProdutos->setEnabled(false);
  // 2. Ordering block.
  static const QStringList blocos{QStringLiteral("DESCRICAO"), QStringLiteral("CODIGO_PRODUTO"),
                                  QStringLiteral("MAIS_PRODUZIDO")};
  // Starts from the untouched base text each time, switches all three ordering blocks off and then
  // only the chosen one on. Working on the previous text instead would let an earlier choice
  // linger.
  QString texto = host::AlternaBlocosTexto(sqlProdutosBase_.join('\n'), blocos, false);
  texto = host::AlternaBlocosTexto(texto, {blocos[static_cast<int>(ordenacao)]}, true);
  Q_ProdutosProcessos.setSql(texto);
  // 3. Parameters.
  Q_ProdutosProcessos.paramByName(QStringLiteral("ID_TABELA_PCP")).setFloat(db::toFloat(idTabelaPcp));
  Q_ProdutosProcessos.paramByName(QStringLiteral("ID_PROCESSO")).setFloat(db::toFloat(idProcessoProducao));
  Q_ProdutosProcessos.paramByName(QStringLiteral("FILTRO_MINHA_ESTACAO")).setInteger(filtraMinhaEstacao ? 1 : 0);
  Q_ProdutosProcessos.paramByName(QStringLiteral("NOME_COMPUTADOR")).setText(vNomeTerminal);
  // 4. Open, locate, show.
  Q_ProdutosProcessos.open();
  ctrlProdutos->setUpdatesEnabled(false);
  ctrlProdutos->setRowCount(Q_ProdutosProcessos.recordCount());
  // Stays -1 if the remembered product is not in the new result.
  int linhaLembrada = -1;
  int r = 0;
  for (Q_ProdutosProcessos.first(); !Q_ProdutosProcessos.eof(); Q_ProdutosProcessos.next(), ++r) {
    const QString codigo = Q_ProdutosProcessos.fieldByName(QStringLiteral("CODIGO_PRODUTO")).asString();
    if (codigo == lembrado) linhaLembrada = r;
    // Cell widgets are reused between refreshes and built only for rows that have none. The object
    // names given below are how the later lines find the labels and the bar again, so both places
    // must agree.
    auto* celula = qobject_cast<QWidget*>(ctrlProdutos->cellWidget(r, 0));
    if (!celula) {
      celula = new QWidget;
      // Lets mouse clicks pass through the widget to the table beneath; otherwise the cell content
      // would take them and the row would not be picked.
      celula->setAttribute(Qt::WA_TransparentForMouseEvents);
      auto* v = new QVBoxLayout(celula);
      v->setContentsMargins(4, 2, 4, 2);
      v->setSpacing(1);
      auto* d = new QLabel(celula);
      d->setObjectName(QStringLiteral("descricao"));
      QFont f = d->font();
      f.setBold(true);
      d->setFont(f);
      d->setWordWrap(true);
      v->addWidget(d);
      auto* c = new QLabel(celula);
      c->setObjectName(QStringLiteral("codigo"));
      v->addWidget(c);
      auto* b = new QProgressBar(celula);
      b->setObjectName(QStringLiteral("PERCENTUAL_PRODUZIDO"));
      b->setRange(0, 100);
      b->setAlignment(Qt::AlignCenter);
      b->setMaximumHeight(16);
      v->addWidget(b);
      ctrlProdutos->setCellWidget(r, 0, celula);
    }
    const double pct = Q_ProdutosProcessos.fieldByName(QStringLiteral("PERCENTUAL_PRODUZIDO")).asFloat();
    celula->findChild<QLabel*>(QStringLiteral("descricao"))
        ->setText(Q_ProdutosProcessos.fieldByName(QStringLiteral("DESCRICAO")).asString());
    celula->findChild<QLabel*>(QStringLiteral("codigo"))
        ->setText(QStringLiteral("Cód. %1   CX %2")
                      .arg(codigo, Q_ProdutosProcessos.fieldByName(QStringLiteral("CAIXAS")).asString()));
    auto* barra = celula->findChild<QProgressBar*>(QStringLiteral("PERCENTUAL_PRODUZIDO"));
    // QProgressBar ignores a value outside its range, so without the limits a reused bar would
    // keep the previous product's value. A product at 130 percent shows a full bar, while the text
    // comes from DESCRICAO_PERCENTUAL.
    barra->setValue(static_cast<int>(std::min(100.0, std::max(0.0, pct))));
    barra->setFormat(Q_ProdutosProcessos.fieldByName(QStringLiteral("DESCRICAO_PERCENTUAL")).asString());
    // Green while little is produced, red when the quantity is reached.
    const int verm = static_cast<int>(std::min(100.0, pct) * 2.55);
    // Red rises as green falls: at 0 percent the colour is rgb(0,255,0), at 50 percent verm is 127
    // and the colour rgb(127,128,0). Above 100 percent the colour stays at its limit.
    barra->setStyleSheet(QStringLiteral("QProgressBar::chunk{background:rgb(%1,%2,0);}").arg(verm).arg(255 - verm));
  }
  ctrlProdutos->setUpdatesEnabled(true);
  // An empty result is closed, so the active() tests in cliqueProduto and at the start of this
  // method see that there is nothing to use.
  if (Q_ProdutosProcessos.isEmpty()) Q_ProdutosProcessos.close();
  else Q_ProdutosProcessos.moveTo(std::max(0, linhaLembrada));
  // With -1 the grid has no current row, although the query stands on its first record.
  ctrlProdutos->setCurrentCell(linhaLembrada, 0);
  ctrlProdutos->setEnabled(true);
}

// Acts as if the operator had entered the product field and given the code, so Edit2Enter must run
// before entrarProduto. Clicks are ignored while the field is disabled, the query is closed or the
// row is out of range.
void TF_ImpressaoEtiquetas::cliqueProduto(int r) {
  if (!Edit2->isEnabled() || !Q_ProdutosProcessos.active() || r < 0 || r >= Q_ProdutosProcessos.recordCount()) return;
  Q_ProdutosProcessos.moveTo(r);
  entrada_->Edit2Enter();
  entrada_->entrarProduto(Q_ProdutosProcessos.fieldByName(QStringLiteral("CODIGO_PRODUTO")).asString());
}

// ---- Box list ----

namespace {
// Property of the box list: ID_LOTE_ENTRADA of the oldest box the operator scrolled to.
const char* const kCaixaMaisAntiga = "caixaMaisAntiga";
}  // namespace

void TF_ImpressaoEtiquetas::BuscaResumoProducao(const QString& NomeUser, const QVariant& vIdOp) {
  (void)NomeUser;   // the list is the workstation's, whoever issued the boxes
  lerListaCaixas(vIdOp);
}

// Reads the box list of an order and the current process again. A non-empty emGravacao describes a
// box just issued that the plant may not have yet; it is kept in emGravacao_ and merged into the
// list by completarListaCaixas.
void TF_ImpressaoEtiquetas::lerListaCaixas(const QVariant& vIdOp, const QVariantMap& emGravacao) {
  const QVariant processo = idProcesso();
  if (db::toFloat(vIdOp) != db::toFloat(ordemDaLista_) || db::toFloat(processo) != db::toFloat(processoDaLista_)) {
    // Another list: it opens on its newest page.
    caixasPedidas_ = 0;
    DBCtrlGrid1->setProperty(kCaixaMaisAntiga, QVariant());
    ordemDaLista_ = vIdOp;
    processoDaLista_ = processo;
  }
  if (emGravacao.isEmpty()) {
    // A box whose job the starter does not keep cannot be watched: shown while it is issued only.
    std::erase_if(emGravacao_, [](const CaixaEmGravacao& c) { return !c.job; });
  } else {
    // The box number identifies a box while it has no ID_LOTE_ENTRADA. Reporting the same number
    // twice keeps the first entry and its job.
    const QString numero = db::toText(emGravacao.value(QStringLiteral("NUMERO_CAIXA")));
    const bool conhecida = std::any_of(emGravacao_.begin(), emGravacao_.end(), [&](const CaixaEmGravacao& c) {
      return db::toText(c.linha.value(QStringLiteral("NUMERO_CAIXA"))) == numero;
    });
    if (!conhecida) {
      // The row shows what the list shows of a recorded box: weight, time and product.
      QVariantMap linha = emGravacao;
      const double peso = db::toFloat(emGravacao.value(QStringLiteral("PESO")));
      linha.insert(QStringLiteral("PESO_EXIBIDO"), formatarNumero(peso, QStringLiteral("###,###,###,##0.000")));
      linha.insert(QStringLiteral("HORA"), QTime::currentTime().toString(QStringLiteral("HH:mm")));
      linha.insert(QStringLiteral("ESTORNO"), 0);
      // Goes to the front to keep the newest first. The entry remembers its order, so it shows
      // only in that order's list, and takes the starter's latest job, so the job must be started
      // before this method is called.
      emGravacao_.insert(emGravacao_.begin(), CaixaEmGravacao{linha, vIdOp, iniciador_.ultimoJob()});
      if (emGravacao_.front().job && !vigiaGravacao_->isActive()) vigiaGravacao_->start();
    }
  }
  Q_Resumo.close();
  Q_Resumo.paramByName(QStringLiteral("NOME_TERMINAL")).setText(estado.nomeTerminal);
  Q_Resumo.paramByName(QStringLiteral("ID_TABELA_PCP")).setFloat(db::toFloat(vIdOp));
  Q_Resumo.paramByName(QStringLiteral("ID_PROCESSO")).setFloat(db::toFloat(processo));
  Q_Resumo.open();
  mostrarListaCaixas();
}

// Rows with an ID_LOTE_ENTRADA are the ones the plant has; rows without it were inserted locally
// for boxes still being recorded.
int TF_ImpressaoEtiquetas::caixasDaPlanta() const {
  if (!Q_Resumo.active()) return 0;
  const int coluna = Q_Resumo.result().columnIndex(QStringLiteral("ID_LOTE_ENTRADA"));
  return static_cast<int>(std::count_if(Q_Resumo.result().rows.begin(), Q_Resumo.result().rows.end(),
                                        [coluna](const std::vector<QVariant>& r) { return !db::isNull(r[coluna]); }));
}

// Takes order and process from the parameters Q_Resumo was opened with, not from the boxes on
// screen, so an older page belongs to the list being shown.
db::Rows TF_ImpressaoEtiquetas::caixasAnteriores(const QVariant& idLoteEntrada) {
  return host::dataBase().connection().select(
      sql::resumoAnteriores(), {{QStringLiteral("NOME_TERMINAL"), estado.nomeTerminal},
                                {QStringLiteral("ID_TABELA_PCP"), db::toFloat(Q_Resumo.paramByName(QStringLiteral("ID_TABELA_PCP")).value())},
                                {QStringLiteral("ID_PROCESSO"), db::toFloat(Q_Resumo.paramByName(QStringLiteral("ID_PROCESSO")).value())},
                                {QStringLiteral("ID_ANTERIOR"), db::toFloat(idLoteEntrada)}});
}

// Fetches the page that follows the oldest box shown and returns it without inserting it in
// Q_Resumo. The result is empty if the list is closed, has no older boxes or holds no box of the
// plant.
db::Rows TF_ImpressaoEtiquetas::proximaPaginaCaixas() {
  db::Rows pagina;
  if (!Q_Resumo.active() || !haCaixasAnteriores_) return pagina;
  // The oldest box of the list is its last row the plant has.
  QVariant maisAntiga;
  const int coluna = Q_Resumo.result().columnIndex(QStringLiteral("ID_LOTE_ENTRADA"));
  for (auto it = Q_Resumo.result().rows.rbegin(); it != Q_Resumo.result().rows.rend() && db::isNull(maisAntiga); ++it)
    maisAntiga = (*it)[coluna];
  if (db::isNull(maisAntiga)) return pagina;
  host::guarded([&] { pagina = caixasAnteriores(maisAntiga); });
  // A full page means there may be more, a shorter one is the end. When the last page is exactly
  // full, one further read comes back empty and settles it.
  haCaixasAnteriores_ = static_cast<int>(pagina.rows.size()) >= sql::kPaginaResumo;
  // The page is not in Q_Resumo yet, so its rows are added to the count: 30 boxes in the list and
  // a page of 30 give 60.
  caixasPedidas_ = caixasDaPlanta() + static_cast<int>(pagina.rows.size());
  // The oldest box the operator reached: the list read again goes down to it.
  if (!pagina.empty())
    DBCtrlGrid1->setProperty(kCaixaMaisAntiga, pagina.rows.back()[static_cast<std::size_t>(
                                                   pagina.columnIndex(QStringLiteral("ID_LOTE_ENTRADA")))]);
  return pagina;
}

// Completes a freshly opened Q_Resumo with the older pages already reached and the boxes in
// recording. The test below makes a second call on the same reading harmless once such rows were
// added, as they would otherwise appear twice.
void TF_ImpressaoEtiquetas::completarListaCaixas() {
  if (!Q_Resumo.active()) return;
  // Only a list that was just read: it holds no row of a box in recording and no older page yet.
  if (caixasDaPlanta() != Q_Resumo.recordCount() || Q_Resumo.recordCount() > sql::kPaginaResumo) return;
  haCaixasAnteriores_ = Q_Resumo.recordCount() >= sql::kPaginaResumo;
  // The older pages the operator had scrolled to stay in the list, down to the oldest box reached.
  const QVariant maisAntiga = DBCtrlGrid1->property(kCaixaMaisAntiga);
  // The last row is the oldest box, as older pages are appended at the end and boxes in recording
  // are inserted only after this loop. back() needs a row, hence the isEmpty test ahead of the
  // call.
  const auto ultima = [this] {
    return Q_Resumo.result().rows.back()[static_cast<std::size_t>(Q_Resumo.result().columnIndex(QStringLiteral("ID_LOTE_ENTRADA")))];
  };
  // Reads on until the last ID is no longer above the remembered one. With 500 at the bottom and
  // 420 remembered, pages are added until the last ID is 420 or less, or a short page ends the
  // list.
  while (haCaixasAnteriores_ && caixasPedidas_ > 0 && !db::isNull(maisAntiga) && !Q_Resumo.isEmpty() &&
         db::toFloat(ultima()) > db::toFloat(maisAntiga)) {
    const db::Rows pagina = caixasAnteriores(ultima());
    for (const auto& r : pagina.rows) {
      QVariantMap valores;
      for (std::size_t c = 0; c < pagina.columns.size(); ++c) valores.insert(pagina.columns[c].name, r[c]);
      Q_Resumo.insertLocalRow(Q_Resumo.recordCount(), valores);
    }
    haCaixasAnteriores_ = static_cast<int>(pagina.rows.size()) >= sql::kPaginaResumo;
  }
  // A box the plant has now leaves the boxes in recording; the others of this list stay on top,
  // newest first.
  const QVariant ordem = Q_Resumo.paramByName(QStringLiteral("ID_TABELA_PCP")).value();
  // The next free row at the top. Since emGravacao_ is newest first, its first entry for this
  // order takes row 0, the second row 1, and the order is kept.
  int topo = 0;
  for (auto it = emGravacao_.begin(); it != emGravacao_.end();) {
    const QVariant numero = it->linha.value(QStringLiteral("NUMERO_CAIXA"));
    bool gravada = false;
    for (int i = 0; i < Q_Resumo.recordCount() && !gravada; ++i)
      gravada = db::toText(Q_Resumo.result().value(static_cast<size_t>(i), QStringLiteral("NUMERO_CAIXA"))) ==
                db::toText(numero);
    if (gravada) {
      it = emGravacao_.erase(it);
      continue;
    }
    // Boxes of other orders are not shown but remain in emGravacao_, ready for when their own list
    // is read.
    if (db::toFloat(it->ordem) == db::toFloat(ordem)) Q_Resumo.insertLocalRow(topo++, it->linha);
    ++it;
  }
  Q_Resumo.first();
}

// Looks for recording jobs that have ended, drops their boxes and reads the list again. It also
// stops the watch once no remaining box has a job; lerListaCaixas starts it again for the next
// one.
void TF_ImpressaoEtiquetas::vigiarGravacoes() {
  const auto terminou = [](const CaixaEmGravacao& c) { return c.job && c.job->processoTerminado(); };
  // Must be found out before the erase below, which removes the very entries that answer it.
  const bool algum = std::any_of(emGravacao_.begin(), emGravacao_.end(), terminou);
  // Dropped before the list is read, so completarListaCaixas cannot put the provisional row back.
  // From then on the box shows only if the query returns it.
  std::erase_if(emGravacao_, terminou);
  if (std::none_of(emGravacao_.begin(), emGravacao_.end(), [](const CaixaEmGravacao& c) { return c.job != nullptr; }))
    vigiaGravacao_->stop();
  // The list as the plant has it: the box recorded, or gone when its job undid or refused it.
  if (algum && !fechando_) host::guarded([this] { lerListaCaixas(ordemSelecionada()); });
}

// Gives the number of the selected box if the plant has it, otherwise of the first such box in the
// list, otherwise an empty text. A box still being recorded is never returned.
QString TF_ImpressaoEtiquetas::caixaDaPlantaSelecionada() const {
  if (!Q_Resumo.active() || Q_Resumo.isEmpty()) return {};
  const db::Rows& r = Q_Resumo.result();
  const auto daPlanta = [&r](int i) { return !db::isNull(r.value(static_cast<size_t>(i), QStringLiteral("ID_LOTE_ENTRADA"))); };
  const auto numero = [&r](int i) { return db::toText(r.value(static_cast<size_t>(i), QStringLiteral("NUMERO_CAIXA"))).trimmed(); };
  // A view has no selection model until a model is set, so the pointer is tested first.
  const QModelIndex atual = DBCtrlGrid1->selectionModel() ? DBCtrlGrid1->selectionModel()->currentIndex() : QModelIndex();
  if (atual.isValid() && atual.row() < Q_Resumo.recordCount() && daPlanta(atual.row())) return numero(atual.row());
  for (int i = 0; i < Q_Resumo.recordCount(); ++i)
    if (daPlanta(i)) return numero(i);
  return {};
}

// The two labels also hold the lot itself: numeroLote and descricaoLote read it back from them.
// Clearing them, as reiniciarAposTroca does, therefore forgets the lot.
void TF_ImpressaoEtiquetas::mostrarLote(const QString& numero, const QString& descricao) {
  Label22->setText(numero);
  Label16->setText(descricao);
}

QString TF_ImpressaoEtiquetas::numeroLote() const { return Label22->text(); }
QString TF_ImpressaoEtiquetas::descricaoLote() const { return Label16->text(); }

void TF_ImpressaoEtiquetas::corLote(const QString& cor) {
  const QString estilo = QStringLiteral("color:%1;").arg(cor);
  Label22->setStyleSheet(estilo);
  Label16->setStyleSheet(estilo);
}

void TF_ImpressaoEtiquetas::mostrarListaCaixas() {
  // Has to run before the comparison, since caixasMostradas_ includes the older pages and the
  // boxes in recording. Comparing the bare first page would look like a change each time.
  completarListaCaixas();
  // Every box reads the list more than once; a list that reads as it stands keeps its rows on
  // the screen (no reset, no repaint, the operator's selection kept).
  if (Q_Resumo.active() && Q_Resumo.result().rows == caixasMostradas_) return;
  // A closed query is remembered as an empty list, so the next reading that has rows is seen as
  // different and gets painted.
  caixasMostradas_ = Q_Resumo.active() ? Q_Resumo.result().rows : decltype(caixasMostradas_){};
  modeloResumo->refresh();
  // The last column stretches over the rest of the list: fitting it to its text as well would
  // make the list shrink it and stretch it back, painting the whole list twice.
  for (int coluna = 0; coluna + 1 < modeloResumo->columnCount(); ++coluna) DBCtrlGrid1->resizeColumnToContents(coluna);
}

}  // namespace station
