// Production-order resolution of product entry: the production day, the default and priority
// lists, the next order, the label date and the conclusion of an item.
#include "host/session_services.h"
#include "platform/db/database.h"
#include "platform/ui/prompter.h"
#include "station/lotes/lotes_producao.h"
#include "station/pallets/pallets_prateleiras.h"
#include "station/quantidade/etiquetas_quantidade.h"
#include "station/regras_estacao.h"
#include "station/sql_estacao.h"
#include "station/tela/captura_peso.h"
#include "station/tela/entrada_produto.h"
#include "station/tela/impressao_etiquetas.h"
#include "station/widgets_estacao.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QWidget>

namespace station {

namespace {

// Builds an on-screen panel message; painel is its font size, not a widget. The simNao flag swaps
// the single OK button for a Sim/Não pair, so the two kinds of buttons do not appear together.
ui::StationMessage caixa(const QString& texto, int painel, bool simNao = false) {
  ui::StationMessage m;
  m.panel = texto;
  m.panelFontSize = painel;
  m.ok = !simNao;
  m.sim = simNao;
  m.nao = simNao;
  return m;
}

}  // namespace

EntradaProduto::EntradaProduto(TF_ImpressaoEtiquetas& tela) : tela_(tela) {}

// Returns the screen's own state by reference, so what is written through it here is at once what
// the weighing pass reads, for example vIdTabelaPcP and id_item_tabela_pcp_new.
EstadoEstacao& EntradaProduto::e() { return tela_.estado; }

// Works out the day that production counts for, which can differ from the calendar date when the
// parameters give a start-of-day hour. With the parameters closed or without a row it falls back
// to the server's calendar date. The station:: prefix is needed, as this method's own name hides
// the free function.
QDate EntradaProduto::diaProducao() {
  // Date and time from one reading of the server clock: the parameters' HORA_TRANSACAO is the
  // time they were opened, which may be hours (and a midnight) ago.
  const QDateTime agora = host::DataHoraServidor();
  db::Query& p = tela_.Q_Parametros;
  if (!p.active() || p.isEmpty()) return agora.date();
  return station::diaProducao(agora.date(), p.fieldByName(QStringLiteral("HORA_INICIO_DIA")).asString(),
                              agora.toString(QStringLiteral("HH:mm")));
}

// Resolves which production order a product entry works on and brings the screen in line with it.
// A default list is tried first, then the priority list, then LocalizaProximaOrdem; the order is
// then chosen in the box and its situation checked. The box's previous choice is read before the
// lists are reopened, as it may have to be restored afterwards.
void EntradaProduto::LocalizaOrdemProducao(const QString& codigo_produto) {
  EstadoEstacao& s = e();
  // 1-2.
  const QVariant anterior = tela_.ordemSelecionada();
  // Starts as "no order". It keeps -1 when neither list gives a row, and the weighing pass refuses
  // a box while the value is zero or less.
  s.vIdTabelaPcP = -1;
  // A blank product box or a blank argument turns into product "0". The queries still run with it,
  // but the change handling further down is skipped, so the remembered product and order item
  // stay.
  const QString produto = tela_.Edit2->text().trimmed().isEmpty() || codigo_produto.trimmed().isEmpty()
                              ? QStringLiteral("0")
                              : codigo_produto.trimmed();
  db::Query& d = tela_.Q_OrdemProducaoDefault;
  d.close();
  d.paramByName(QStringLiteral("CODIGO_EMPRESA")).setFloat(tela_.codigoEmpresa());
  d.paramByName(QStringLiteral("CODIGO_PRODUTO")).setText(produto);
  d.paramByName(QStringLiteral("DATA")).setDateTime(QDateTime(diaProducao(), QTime(0, 0)));
  d.paramByName(QStringLiteral("ID_LINHA_PRODUCAO")).setFloat(tela_.idLinha());
  d.paramByName(QStringLiteral("ID_PROCESSO")).setFloat(db::toFloat(tela_.idProcesso()));
  d.open();
  // 3.
  db::Query& pr = tela_.Q_Prioridade_OP;
  // The default list counts only when its row carries an order id and the line is not of type "I";
  // otherwise the priority list decides.
  const bool usaDefault = !d.isEmpty() && !d.fieldByName(QStringLiteral("ID_TABELA_PCP")).isNull() &&
                          tela_.tipoProcessoLinha() != QLatin1String("I");
  if (!usaDefault) {
    pr.close();
    pr.paramByName(QStringLiteral("CODIGO_PRODUTO")).setText(produto);
    pr.paramByName(QStringLiteral("ID_LINHA_PRODUCAO")).setFloat(tela_.idLinha());
    pr.paramByName(QStringLiteral("ID_PROCESSO")).setFloat(db::toFloat(tela_.idProcesso()));
    pr.open();
    // LocalizaProximaOrdem reopens this same query object with the product it resolves, so pr may
    // hold rows again once the call returns, and the code below reads them without another query.
    if (pr.isEmpty()) LocalizaProximaOrdem();
  }
  db::Query& lista = usaDefault ? d : pr;
  // 4.
  QString itemNovo;
  if (lista.active() && !lista.isEmpty()) {
    lista.first();
    s.generica = lista.fieldByName(QStringLiteral("GENERICA")).asFloat();
    s.vIdTabelaPcP = lista.fieldByName(QStringLiteral("ID_TABELA_PCP")).asFloat();
    s.data_etiqueta_informada_op = !lista.fieldByName(QStringLiteral("DATA_ETIQUETA")).isNull();
    itemNovo = lista.fieldByName(QStringLiteral("ID_ITEM_TABELA_PCP")).asString();
  }
  // 5.
  bool reaberta = false;
  // The order list is rebuilt only when the product or its order item changed since the last
  // entry. Entering the same product with the same item keeps the open list and its position.
  if (produto != QLatin1String("0") && (produto != s.codigo_produto_old || itemNovo != s.id_item_tabela_pcp_old)) {
    // Told before the previous product is forgotten: the automatic-weighing setting follows a
    // product or order item that changed.
    tela_.captura().marcarTrocaDeProduto();
    s.codigo_produto_old = produto;
    s.id_item_tabela_pcp_old = itemNovo;
    // The list of order ids is emptied and filled again before the orders are reopened, so that no
    // id of the previous product stays in it.
    host::LimpaClausulaIn(9);
    if (lista.active())
      for (lista.first(); !lista.eof(); lista.next())
        host::InsereClausulaIn(9, lista.fieldByName(QStringLiteral("ID_TABELA_PCP")).asFloat());
    tela_.abrirOrdemProducao(produto, false);
    reaberta = true;
  }
  // 7. The order in the box: the operator's choice when the line lets it stand, else the one resolved.
  db::Query& op = tela_.Q_OrdemProducao;
  const bool permite = db::toFloat(tela_.linha(QStringLiteral("PERMITE_SELECIONAR_OP"))) == 1;
  tela_.cmbPrioridadeOP->setEnabled(permite);
  QVariant escolhida;
  if (!op.isEmpty()) {
    // A successful locate also moves op to the order's row. That matters below, where the item id
    // is read from the current row: each of the three branches must leave op on the order it
    // chose.
    if (permite && !db::isNull(anterior) && op.locate(QStringLiteral("ID_TABELA_PCP"), anterior)) escolhida = anterior;
    else if (s.vIdTabelaPcP > 0 && op.locate(QStringLiteral("ID_TABELA_PCP"), static_cast<qint64>(s.vIdTabelaPcP)))
      escolhida = static_cast<qint64>(s.vIdTabelaPcP);
    else {
      op.first();
      escolhida = op.fieldByName(QStringLiteral("ID_TABELA_PCP")).value();
    }
    tela_.selecionarOrdemNaCaixa(escolhida);
    s.id_item_tabela_pcp_new = op.fieldByName(QStringLiteral("ID_ITEM_TABELA_PCP")).asString();
  }
  // The pallet rule for the order chosen (the list was reopened above, or another order chosen).
  if (reaberta || tela_.pallets().itemDaRegra() != s.id_item_tabela_pcp_new.toDouble()) tela_.pallets().regraPallet();
  // 6. The order chosen.
  if (!db::isNull(tela_.ordemSelecionada())) {
    // The situation is asked of the database for the order that ended up in the box, which may be
    // the operator's choice and not the one the lists gave.
    db::Query q(host::dataBase());
    q.setSql(sql::situacaoOrdem());
    q.paramByName(QStringLiteral("CODIGO_PRODUTO")).setText(produto);
    q.paramByName(QStringLiteral("ID_TABELA_PCP")).setFloat(db::toFloat(tela_.ordemSelecionada()));
    q.open();
    if (!q.isEmpty() && q.fieldByName(QStringLiteral("SITUACAO")).asString() == QLatin1String("I")) {
      ui::prompter().stationMessage(caixa(QStringLiteral("A Ordem de Produção escolhida como padrão (") +
                                              tela_.cmbPrioridadeOP->currentText() + QStringLiteral(") está Inativa! "),
                                          13));
      // An inactive order disables the work on it but does not end the method: the slaughter-lot
      // panel rule and the last check below still run.
      tela_.Habilita_Desabilita_Botoes(0);
      tela_.B_SegundaVia->setEnabled(false);
      tela_.B_Estorno->setEnabled(false);
      tela_.b_EstornaUltimaEtiqueta->setEnabled(false);
      tela_.pnlDataAbate->setVisible(false);
    } else if (!q.isEmpty()) {
      if (q.fieldByName(QStringLiteral("IMPRIMIR_DATA_ABATE_REPROCESSO")).asFloat() == 1 &&
          s.v_permite_data_abate_impres_etq) {
        tela_.pnlDataAbate->setVisible(true);
        // The slaughter date is proposed only for a product other than the current one. Resolving
        // the same product again leaves the date that is in the box.
        if (codigo_produto != s.codigo_produto_new)
          tela_.dtpDataAbate->setDate(q.fieldByName(QStringLiteral("DATA_ABATE")).asDateTime().date());
      } else {
        tela_.pnlDataAbate->setVisible(false);
      }
      tela_.BuscaResumoProducao(host::UsuarioAtual(), tela_.ordemSelecionada());
    }
  }
  // 8.
  tela_.lotes().regraPainelLoteAbate();
  // 9.
  if (d.isEmpty() && op.isEmpty() && (!pr.active() || pr.isEmpty())) {
    ui::prompter().stationMessage(
        caixa(QStringLiteral("Não existe Ordem de Produção ativa para o Produto ") + produto + QStringLiteral("!"), 13));
    tela_.Habilita_Desabilita_Botoes(0);
    s.codigoProtudoEtiquetaInterna.clear();
  } else if (!op.isEmpty() && tela_.cmbPrioridadeOP->currentIndex() < 0) {
    // There are orders but none is selected in the box: the first one is taken, so that later
    // steps reading ordemSelecionada find an order.
    op.first();
    tela_.selecionarOrdemNaCaixa(op.fieldByName(QStringLiteral("ID_TABELA_PCP")).value());
  }
}

// Looks for another order of what the product box holds, taken as a bar code or as a product code.
// A hit sets the order in the shared state, then either opens the details directly (quantity
// labels) or sends the product through Edit2Exit. Without a hit it does nothing unless several
// quantity labels are being made; LocalizaOrdemProducao then reports the missing order itself.
void EntradaProduto::LocalizaProximaOrdem() {
  EstadoEstacao& s = e();
  const QString texto = tela_.Edit2->text().trimmed();
  db::Query& cb = tela_.Q_CodigoBarra;
  cb.close();
  cb.paramByName(QStringLiteral("CODIGO_BARRA")).setText(texto);
  cb.open();
  // A plain product code that is no EAN stands for itself.
  const QString produto = cb.isEmpty() ? texto : cb.field(0).asString();
  db::Query& pr = tela_.Q_Prioridade_OP;
  pr.close();
  pr.paramByName(QStringLiteral("CODIGO_PRODUTO")).setText(produto);
  pr.paramByName(QStringLiteral("ID_LINHA_PRODUCAO")).setFloat(tela_.idLinha());
  pr.paramByName(QStringLiteral("ID_PROCESSO")).setFloat(db::toFloat(tela_.idProcesso()));
  pr.open();
  const QString encerrado = QStringLiteral("Produto encerrado e não existente em outra Ordem de Produção!");
  if (!pr.isEmpty()) {
    s.generica = pr.fieldByName(QStringLiteral("GENERICA")).asFloat();
    s.vIdTabelaPcP = pr.fieldByName(QStringLiteral("ID_TABELA_PCP")).asFloat();
    s.data_etiqueta_informada_op = !pr.fieldByName(QStringLiteral("DATA_ETIQUETA")).isNull();
    // While quantity labels are being made the details are opened here and the product box is left
    // as it is; the entry is not run again.
    if (s.replicar == 1) {
      abrirDetalhes(tela_.ordemSelecionada(), pr.fieldByName(QStringLiteral("ID_ITEM_TABELA_PCP")).value(), produto);
      if (tela_.produtoCarregado()) {
        const QString desc = tela_.Q_DetalhesProduto.fieldByName(QStringLiteral("DESCRICAO")).asString();
        QFont f = tela_.Label5->font();
        f.setPointSize(desc.size() <= 30 ? 24 : f.pointSize());
        tela_.Label5->setFont(f);
        tela_.Label5->setText(desc);
      } else {
        tela_.LedConfirma->setLigada(false);
        ui::prompter().stationMessage(caixa(encerrado, 11));
      }
    } else if (!emEntrada_ || produto != tela_.Edit2->text().trimmed()) {
      // The entry runs again when none is in progress or when the bar code led to another code
      // than the one in the box. With emEntrada_ set and the same code in the box, calling
      // Edit2Exit would only repeat the entry that is already running.
      tela_.Edit2->setText(produto);
      Edit2Exit();
    }
    return;
  }
  if (s.replicar == 1 && s.multiplas_etiquetas) {
    // The quantity work cannot go on without an order: its dialog is closed and the entry fields
    // are reset before the message, so the screen already stands ready for a new product.
    tela_.quantidade().fecharEtiquetasQuantidade();
    tela_.LedConfirma->setLigada(false);
    tela_.Edit2->clear();
    tela_.Label5->clear();
    tela_.AdrockSpinEdit1->setValue(0);
    for (QLabel* l : {tela_.lblPesoBruto, tela_.lblTara, tela_.lblPesoLiq}) l->setText(QStringLiteral("0.000"));
    tela_.Edit2->setFocus();
    ui::prompter().stationMessage(caixa(encerrado, 11));
  }
}

// Sets which date controls the line offers and then proposes the dates afresh. Lines of type "T"
// have the controls whatever the line's permission says; on other lines the permission decides.
void EntradaProduto::AjustaDataProducao() {
  const bool tendal = tela_.tipoProcessoLinha() == QLatin1String("T");
  // 1.
  if (!tendal && db::toFloat(tela_.linha(QStringLiteral("PERMITE_ALT_DT_IMPRES_SD_PRD"))) == 0) {
    // Unchecking cbDataFixa here has an effect on the dates too: datasProducao leaves the label
    // date alone while that box is checked, so a hidden but checked box would hold an old date.
    for (QCheckBox* c : {tela_.Checkbox_Data, tela_.cbDataFixa}) {
      c->setChecked(false);
      c->setEnabled(false);
      c->setVisible(false);
    }
    tela_.AdrockDateTimeEdit1->setEnabled(false);
    tela_.lblFixar->setVisible(false);
  } else {
    tela_.Checkbox_Data->setVisible(true);
    tela_.cbDataFixa->setVisible(true);
    // The fixed-date box becomes usable only along with Checkbox_Data. If that one is disabled,
    // cbDataFixa keeps the state it has.
    if (tela_.Checkbox_Data->isEnabled()) tela_.cbDataFixa->setEnabled(true);
    tela_.lblFixar->setVisible(true);
  }
  // With false, a date the operator typed is replaced by the new proposal, unless it is fixed.
  datasProducao(false);
}

// Refreshes the dates as AjustaDataProducao does, but keeps a date the operator changed and does
// not touch the controls.
void EntradaProduto::RenovaDatasProducao() { datasProducao(true); }

// Sets the production date and proposes the label date. The parameters are reopened first because
// diaProducao reads the start of the day from them. The production date is the production day,
// replaced by the item's DATA_PRODUCAO when there is one and the line is not of type "T".
void EntradaProduto::datasProducao(bool manterDataDoOperador) {
  EstadoEstacao& s = e();
  const bool tendal = tela_.tipoProcessoLinha() == QLatin1String("T");
  // 2-3.
  tela_.abrirParametros();
  s.data_producao = QDateTime(diaProducao(), QTime(0, 0));
  const db::Query& det = tela_.Q_DetalhesProduto;
  const bool detalhes = tela_.produtoCarregado();
  if (!tendal && detalhes && !det.fieldByName(QStringLiteral("DATA_PRODUCAO")).isNull())
    s.data_producao = det.fieldByName(QStringLiteral("DATA_PRODUCAO")).asDateTime();
  // 4.
  const bool dataDoOperador = manterDataDoOperador && tela_.AdrockDateTimeEdit1->date() != dataEtiquetaProposta_;
  // The operator's change is recognised by comparing the box with the last proposal: if the 10th
  // was proposed and the box shows the 12th, the 12th stays when manterDataDoOperador is set. A
  // box still showing the 10th follows the new proposal.
  if (!tela_.cbDataFixa->isChecked() && !dataDoOperador) {
    // The first date found wins: the item's label date, its production date, then the slaughter
    // date where DataProducaoDataAbate allows it. With none of them the production date set above
    // stands.
    QDateTime data = db::toDateTime(s.data_producao);
    if (!tendal && detalhes) {
      if (!det.fieldByName(QStringLiteral("DATA_ETIQUETA")).isNull())
        data = det.fieldByName(QStringLiteral("DATA_ETIQUETA")).asDateTime();
      else if (!det.fieldByName(QStringLiteral("DATA_PRODUCAO")).isNull())
        data = det.fieldByName(QStringLiteral("DATA_PRODUCAO")).asDateTime();
      else if (s.DataProducaoDataAbate && !det.fieldByName(QStringLiteral("DATA_ABATE")).isNull())
        data = det.fieldByName(QStringLiteral("DATA_ABATE")).asDateTime();
    }
    // Signals are blocked so that this proposal does not reach the date box's change handlers as
    // if the operator had typed it.
    const QSignalBlocker bloqueio(tela_.AdrockDateTimeEdit1);
    tela_.AdrockDateTimeEdit1->setDate(data.date());
    // Read back from the box, not copied from data: a QDateEdit keeps its value within its own
    // range, and the comparison above must be made with what the box really shows.
    dataEtiquetaProposta_ = tela_.AdrockDateTimeEdit1->date();
  }
  // 5.
  s.p_data = tela_.AdrockDateTimeEdit1->date();
}

// Concludes the order item once the planned quantity is reached, then has the database procedure
// look at the whole order. PesagemConfirmada calls it before its pass, so it counts the boxes
// recorded up to then. It does nothing without a product or an order item.
void EntradaProduto::VerificaQuantidadeProduzida() {
  EstadoEstacao& s = e();
  if (tela_.Edit2->text().trimmed().isEmpty() || s.id_item_tabela_pcp_new.isEmpty()) return;
  db::Connection& c = host::dataBase().connection();
  const db::Rows item = c.select(
      QStringLiteral("SELECT /*PRG# 4902*/ I.TIPO_UNIDADE_MEDIDA, NVL(I.QUANTIDADE_PRODUZIR, 0), I.SEQUENCIAL_PRODUTO,"
                     " I.ID_TABELA_PCP FROM ZENTA_PCP.ITEM_TABELA_PCP I WHERE I.ID_ITEM_TABELA_PCP = :ID"),
      {{QStringLiteral("ID"), s.id_item_tabela_pcp_new.toDouble()}});
  if (item.empty()) return;
  // Unit "U" is measured in boxes, any other in kilograms. With 100 planned, a "U" item compares
  // 100 with the number of boxes, another item with the sum of their weights.
  const bool caixas = db::toText(item.rows[0][0]) == QLatin1String("U");
  const double produzir = db::toFloat(item.rows[0][1]);
  // What is produced: every box of the item but a reversed one.
  const double produzido = db::toFloat(c.selectValue(
      (caixas ? QStringLiteral("SELECT /*PRG# 4902*/ COUNT(*) FROM ZENTA_PCP.LOTE_ENTRADA LE WHERE LE.ID_ITEM_TABELA_PCP = :ID"
                               " AND LE.PRODUCAO = 1 AND ")
              : QStringLiteral("SELECT /*PRG# 4902*/ NVL(SUM(LE.PESO), 0) FROM ZENTA_PCP.LOTE_ENTRADA LE"
                               " WHERE LE.ID_ITEM_TABELA_PCP = :ID AND LE.PRODUCAO = 1 AND ")) +
          sql::caixaProduzida(QStringLiteral("LE")),
      {{QStringLiteral("ID"), s.id_item_tabela_pcp_new.toDouble()}}));
  // Reaching the quantity exactly already concludes the item: 99 of 100 boxes leave it open, the
  // 100th closes it.
  if (produzir <= produzido)
    c.execute(QStringLiteral("UPDATE /*PRG# 4902*/ ZENTA_PCP.ITEM_TABELA_PCP SET SITUACAO = 'C'"
                             " WHERE ID_ITEM_TABELA_PCP = :ID AND SEQUENCIAL_PRODUTO = :SEQ"),
              {{QStringLiteral("ID"), s.id_item_tabela_pcp_new.toDouble()}, {QStringLiteral("SEQ"), item.rows[0][2]}});
  // Called for the selected order whether or not the item was concluded just now. The COMMIT in
  // the block ends the connection's whole open transaction, so changes still pending on it are
  // committed as well.
  if (!db::isNull(tela_.ordemSelecionada()))
    c.execute(QStringLiteral("BEGIN zenta_pcp.pkg_tabela_pcp.encerra_ordem_producao(:ID_TABELA_PCP); COMMIT; END;"),
              {{QStringLiteral("ID_TABELA_PCP"), db::toFloat(tela_.ordemSelecionada())}});
}

// Reopens the product details for one order and item; the label date, the tare and the weighing
// checks read this query. A null order is sent as 0.
void EntradaProduto::abrirDetalhes(const QVariant& ordem, const QVariant& item, const QString& produto) {
  db::Query& d = tela_.Q_DetalhesProduto;
  d.close();
  d.paramByName(QStringLiteral("ORDEM_PRODUCAO")).setFloat(db::isNull(ordem) ? 0 : db::toFloat(ordem));
  d.paramByName(QStringLiteral("ID_ITEM_TABELA_PCP")).setFloat(db::toFloat(item));
  d.paramByName(QStringLiteral("CODIGO_PRODUTO")).setText(produto);
  d.paramByName(QStringLiteral("ORIGEM")).setText(e().Origem);
  d.open();
}

// Applies an order picked in the box. The order list is moved to the picked row first, as the item
// id comes from its current row; the details, the panel rules and the dates then follow from that
// item.
void EntradaProduto::cmbPrioridadeOPClick() {
  EstadoEstacao& s = e();
  Edit2Enter();
  const QVariant ordem = tela_.ordemSelecionada();
  if (!db::isNull(ordem)) tela_.Q_OrdemProducao.locate(QStringLiteral("ID_TABELA_PCP"), ordem);
  s.id_item_tabela_pcp_new = tela_.Q_OrdemProducao.isEmpty()
                                 ? QString()
                                 : tela_.Q_OrdemProducao.fieldByName(QStringLiteral("ID_ITEM_TABELA_PCP")).asString();
  abrirDetalhes(ordem, s.id_item_tabela_pcp_new, s.codigo_produto_new);
  tela_.lotes().regraPainelLoteAbate();
  tela_.pallets().regraPallet();
  if (tela_.painelProcessoVisivel()) tela_.atualizarProdutos();
  // Must come after abrirDetalhes, as the proposed dates are taken from the details just opened.
  AjustaDataProducao();
  tela_.captura().ConfigurarPesoPadrao(false);
}

}  // namespace station
