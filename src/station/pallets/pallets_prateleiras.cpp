// Pallets of the order item: the current pallet with its counters, the automatic close when the
// balance reaches zero, the close on demand (F4), discarding an empty pallet for the previous one
// (F6), the pallet label through the label job; and the shelf check before each box.
#include "station/pallets/pallets_prateleiras.h"

#include "host/error_form.h"
#include "host/session_services.h"
#include "platform/db/database.h"
#include "platform/ui/prompter.h"
#include "station/iniciador_etiqueta.h"
#include "station/pallets/painel_pallet.h"
#include "station/pallets/pallet_banco.h"
#include "station/regras_estacao.h"
#include "station/sessao_estacao.h"
#include "station/tela/impressao_etiquetas.h"
#include "weighing/conexao_balanca.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace station {

namespace {

db::Connection& conexao() { return host::dataBase().connection(); }

}  // namespace

// The panel is created without a parent, for the screen to place. The click handlers capture this
// object, while the connections last as long as the panel, so this object must still exist
// whenever the panel can emit a click.
PalletsPrateleiras::PalletsPrateleiras(TF_ImpressaoEtiquetas& tela)
    : Q_BuscaPallet(host::dataBase()), Q_BuscaPalletAnterior(host::dataBase()), Q_LayoutPallet(host::dataBase()),
      tela_(tela), painel_(new PainelPallet) {
  Q_BuscaPallet.setSql(pallet::sqlBuscaPallet());
  Q_BuscaPalletAnterior.setSql(pallet::sqlBuscaPalletAnterior());
  Q_LayoutPallet.setSql(pallet::sqlLayoutPallet());
  // Exceptions must not travel through Qt's event loop, so each click handler runs inside
  // host::guarded.
  auto guardado = [](auto f) { return [f]() { host::guarded(f); }; };
  QObject::connect(painel_->b_pallet, &QPushButton::clicked, painel_, guardado([this] { b_palletClick(); }));
  QObject::connect(painel_->b_reabrirpallet, &QPushButton::clicked, painel_,
                   guardado([this] { b_reabrirpalletClick(); }));
  QObject::connect(painel_->btnEtqPallet, &QToolButton::clicked, painel_, guardado([this] { btnEtqPalletClick(); }));
}

void PalletsPrateleiras::teclaEncerrar() { painel_->teclaDe(painel_->b_pallet); }

void PalletsPrateleiras::teclaReabrir() { painel_->teclaDe(painel_->b_reabrirpallet); }

QString PalletsPrateleiras::formatar(double valor) const {
  // Boxes are shown as whole numbers, any other unit with three decimals.
  return formatarNumero(valor, item_.unidade == QLatin1String("Cx") ? QStringLiteral("0") : QStringLiteral(",0.000"));
}

bool PalletsPrateleiras::produtoInformado() const {
  // Both the typed product and the code held in the state are needed; a code of blanks counts as
  // none. habilitarPallet opens a new pallet only when this holds.
  return !tela_.produtoDigitado().isEmpty() && !tela_.estado.codigo_produto_new.trimmed().isEmpty();
}

// Decides from the order row whether pallet mode is on, copies the item's settings into item_ and
// hands over to habilitarPallet. Later steps read item_ and modo_, not the order query, so this
// has to run again whenever the order changes.
void PalletsPrateleiras::regraPallet() {
  TF_ImpressaoEtiquetas& tela = tela_;
  db::Query& op = tela.Q_OrdemProducao;
  // The order chosen in the order box, not whichever row the list is on.
  const QVariant ordem = tela.ordemSelecionada();
  if (!db::isNull(ordem) && op.active() && !op.isEmpty()) op.locate(QStringLiteral("ID_TABELA_PCP"), ordem);
  const bool temLinha = op.active() && !op.isEmpty() && !op.eof();
  // Recorded before the mode is decided, so it names the item also when pallet mode ends up off; 0
  // stands for no order row.
  itemDaRegra_ = temLinha ? op.fieldByName(QStringLiteral("ID_ITEM_TABELA_PCP")).asFloat() : 0;
  const bool imprime = temLinha && op.fieldByName(QStringLiteral("IMPRIME_ETIQUETA_PALLET")).asFloat() == 1 &&
                       !op.fieldByName(QStringLiteral("ID_ITEM_TABELA_PCP")).isNull();
  painel_->btnEtqPallet->setVisible(imprime);
  // Leaving pallet mode clears the item, the current pallet and the previous one together, so
  // nothing of the last order reaches the next box.
  if (!imprime) {
    modo_ = false;
    item_ = Item{};
    tela.estado.nId_Pallet = 0;
    anterior_ = 0;
    habilitarPallet(false);
    return;
  }
  // The company's default layout matters only when the item has none of its own; then it must
  // exist and be active, or pallet mode is refused.
  if (op.fieldByName(QStringLiteral("ID_LAYOUT_ETIQUETA_PALLET")).isNull()) {
    Q_LayoutPallet.close();
    Q_LayoutPallet.paramByName(QStringLiteral("CODIGO_EMPRESA")).setFloat(tela.codigoEmpresa());
    Q_LayoutPallet.open();
    const bool usavel = !Q_LayoutPallet.isEmpty() &&
                        !Q_LayoutPallet.fieldByName(QStringLiteral("LAYOUT_PALLET_HOMOGENEO")).isNull() &&
                        Q_LayoutPallet.fieldByName(QStringLiteral("ATIVO")).asFloat() != 0;
    if (!usavel) {
      // The mode is off and the panel hidden before the message appears, so a refresh that comes
      // later finds no pallet in force.
      modo_ = false;
      tela.estado.nId_Pallet = 0;
      habilitarPallet(false);
      ui::prompter().standardMessage(
          QStringLiteral("Não existe Layout Pallet Homogêneo configurado nos parametros de produção ou o mesmo "
                         "encontra-se Inativo!"),
          15, false);
      tela.Habilita_Desabilita_Botoes(0);
      ui::silentStop();
    }
  }
  Item novo;
  novo.idItemTabelaPcp = op.fieldByName(QStringLiteral("ID_ITEM_TABELA_PCP")).asFloat();
  novo.unidade = op.fieldByName(QStringLiteral("UNIDADE_PRODUZIDA_PALLET")).asString();
  novo.programado = op.fieldByName(QStringLiteral("QUANTIDADE_PRODUZIDA_PALLET")).asFloat();
  novo.distinto = op.fieldByName(QStringLiteral("PALLET_DISTINTO")).asFloat() == 1;
  novo.enderecar = op.fieldByName(QStringLiteral("ENDERECAR_AUTOMATICAMENTE")).asFloat() == 1;
  novo.idEndereco = op.fieldByName(QStringLiteral("ID_ENDERECO_ALMOXARIFADO")).value();
  novo.codigoAlmoxarifado = op.fieldByName(QStringLiteral("CODIGO_ALMOXARIFADO")).asFloat();
  // Compared before item_ is overwritten. A different item drops the current pallet number, so no
  // box of the new item can go onto the old item's pallet; the same item keeps it.
  if (novo.idItemTabelaPcp != item_.idItemTabelaPcp) tela.estado.nId_Pallet = 0;
  item_ = novo;
  // Set before the panel is refreshed, because Q_BuscaPalletAfterOpen returns at once while modo_
  // is false.
  modo_ = true;
  habilitarPallet(true);
}

// Looks for the warehouse of a new pallet in three places, in this order: the process, the
// production line, the order item. The process counts only while its panel is shown and its code
// is above 0, whereas the line's value wins whenever it is not null.
double PalletsPrateleiras::almoxarifadoNovoPallet() {
  TF_ImpressaoEtiquetas& tela = tela_;
  if (tela.painelProcessoVisivel()) {
    const db::Query& p = tela.sessao().Q_Processo();
    // The column is tested with hasField first, as the process query need not bring it.
    if (p.active() && !p.isEmpty() && p.hasField(QStringLiteral("CODIGO_ALMOXARIFADO")) &&
        p.fieldByName(QStringLiteral("CODIGO_ALMOXARIFADO")).asFloat() > 0)
      return p.fieldByName(QStringLiteral("CODIGO_ALMOXARIFADO")).asFloat();
  }
  const QVariant linha = tela.linha(QStringLiteral("CODIGO_ALMOXARIFADO_PRODUCAO"));
  if (!db::isNull(linha)) return db::toFloat(linha);
  return item_.codigoAlmoxarifado;
}

// The stored number and the button change together here and in oferecerAnterior; the F6 handler
// requires both.
void PalletsPrateleiras::esconderReabrir() {
  anterior_ = 0;
  painel_->b_reabrirpallet->setVisible(false);
}

void PalletsPrateleiras::oferecerAnterior(double id) {
  anterior_ = id;
  painel_->b_reabrirpallet->setText(QStringLiteral("<F6> Reabrir ") + formatarNumero(id, QStringLiteral("0")));
  painel_->b_reabrirpallet->setVisible(true);
}

// Returns false with *id and *produzido untouched when there is no earlier pallet, so callers set
// them to 0 beforehand. The search uses the unit, terminal and distinct flag of item_, which must
// already be that of the current item.
bool PalletsPrateleiras::buscaAnterior(double idPallet, double* id, double* produzido) {
  db::Query& q = Q_BuscaPalletAnterior;
  q.close();
  q.paramByName(QStringLiteral("ID_ITEM_TABELA_PCP")).setFloat(item_.idItemTabelaPcp);
  q.paramByName(QStringLiteral("ID_PALLET")).setFloat(idPallet);
  q.paramByName(QStringLiteral("UNIDADE")).setText(item_.unidade);
  q.paramByName(QStringLiteral("PALLET_DISTINTO")).setFloat(item_.distinto ? 1 : 0);
  q.paramByName(QStringLiteral("NOME_TERMINAL")).setText(tela_.estado.nomeTerminal);
  q.open();
  if (q.isEmpty()) return false;
  *id = q.fieldByName(QStringLiteral("ID_PALLET")).asFloat();
  *produzido = q.fieldByName(QStringLiteral("QUANTIDADE_PRODUZIDA")).asFloat();
  return true;
}

// The after-open step may close a full pallet and call habilitarPallet again, so on return the
// current pallet can be another one. habilitarPallet compares geracao_ after this call for that
// reason.
void PalletsPrateleiras::abrirBuscaPallet() {
  Q_BuscaPallet.close();
  Q_BuscaPallet.paramByName(QStringLiteral("ID_ITEM_TABELA_PCP")).setFloat(item_.idItemTabelaPcp);
  Q_BuscaPallet.paramByName(QStringLiteral("NOME_TERMINAL")).setText(tela_.estado.nomeTerminal);
  Q_BuscaPallet.open();
  Q_BuscaPalletAfterOpen();
}

// Finds or opens the current pallet of item_ and fills the panel. An open pallet is taken as it
// is, or replaced by the previous one in a reversal; with none open, a new one is made if a
// product is entered, else the current number becomes 0. Passing false just hides the panel.
void PalletsPrateleiras::habilitarPallet(bool ativo) {
  TF_ImpressaoEtiquetas& tela = tela_;
  EstadoEstacao& s = tela.estado;
  // 1.
  if (!ativo) {
    painel_->setVisible(false);
    return;
  }
  // Marks this run so that a nested one can be noticed. Say this run is 7 and pallet 501 is full:
  // the after-open closes it and calls this method again as run 8, which settles on 502. Back in
  // run 7 the numbers differ and it returns, instead of going on with work that run 8 has
  // finished.
  const int geracao = ++geracao_;
  // 2.
  painel_->setVisible(true);
  painel_->mostrarUnidade(item_.unidade);
  painel_->lblPalletProgramado->setText(formatar(item_.programado));
  // 3.
  const double almoxarifado = almoxarifadoNovoPallet();
  // 4.
  anterior_ = 0;
  abrirBuscaPallet();
  // 8. The after-open closed a full pallet and its own refresh opened the next.
  if (geracao != geracao_) return;
  if (!Q_BuscaPallet.isEmpty()) {
    // 5.
    s.nId_Pallet = Q_BuscaPallet.fieldByName(QStringLiteral("ID_PALLET")).asFloat();
    // A pallet that has production cannot be discarded, so the previous one is offered only while
    // the current one is empty.
    if (Q_BuscaPallet.fieldByName(QStringLiteral("QUANTIDADE_PRODUZIDA")).asFloat() != 0) {
      esconderReabrir();
    } else {
      double id = 0, produzido = 0;
      if (buscaAnterior(s.nId_Pallet, &id, &produzido)) {
        // In a reversal the previous pallet is reopened without a question if it has room: with 40
        // programmed, a previous pallet at 39 is taken again, while one at 40 is merely offered on
        // F6.
        if (s.Estorno && item_.programado > produzido) {
          // The current empty pallet stays open as well. The reopened one has the lower number and
          // the query lists the lowest first, so it becomes the current pallet.
          pallet::reabrir(conexao(), id);
          s.nId_Pallet = id;
          anterior_ = 0;
          painel_->b_reabrirpallet->setText(QStringLiteral("<F6> Reabrir ") + formatarNumero(id, QStringLiteral("0")));
          painel_->b_reabrirpallet->setVisible(false);
          // The counters follow the reopened pallet.
          abrirBuscaPallet();
          // The refresh can itself close the reopened pallet if it was filled meanwhile; the
          // nested run has then set everything.
          if (geracao != geracao_) return;
        } else {
          oferecerAnterior(id);
        }
      } else {
        esconderReabrir();
      }
    }
  } else if (produtoInformado()) {
    // 6.
    s.nId_Pallet = CriaPallet(s.codigo_produto_new, almoxarifado, item_.idItemTabelaPcp);
    // Written directly, since the after-open step does not run for a pallet just created.
    painel_->lblPalletProduzido->setText(QStringLiteral("0"));
    painel_->lblPalletSaldo->setText(painel_->lblPalletProgramado->text());
    double id = 0, produzido = 0;
    if (buscaAnterior(s.nId_Pallet, &id, &produzido)) oferecerAnterior(id);
    else esconderReabrir();
    // The dataset the label job refreshes shows the pallet just opened.
    Q_BuscaPallet.close();
    // Opened without abrirBuscaPallet, with the parameters still set from the call above, so the
    // closing rule is not applied. With a programme of 0 the balance would be 0 at once, and the
    // after-open would close this pallet and open another without end.
    Q_BuscaPallet.open();
  } else {
    // No open pallet and no product to open one for: the number becomes 0, and palletEtiqueta then
    // puts no pallet number on the label.
    s.nId_Pallet = 0;
    esconderReabrir();
  }
  // 7.
  painel_->lb_Pallet->setText(formatarNumero(s.nId_Pallet, QStringLiteral("0")));
}

// Takes the distinct flag from item_, so the item passed must be the one in item_. The caller must
// use the returned number, which is another pallet's when one was already open.
double PalletsPrateleiras::CriaPallet(const QString& codigoProduto, double codigoAlmoxarifado, double idItemTabelaPcp) {
  db::Connection& c = conexao();
  pallet::NovoPallet n;
  // A failed product lookup does not stop the pallet: it is opened with product sequence 0.
  try {
    n.sequencialProduto = db::toFloat(c.selectValue(
        QStringLiteral("SELECT /*PRG# 4902*/ SEQUENCIAL_PRODUTO FROM ZENTA_VEN.PRODUTO WHERE CODIGO_PRODUTO = :CODIGO_PRODUTO"),
        {{QStringLiteral("CODIGO_PRODUTO"), codigoProduto}}));
  } catch (const std::exception&) {
    n.sequencialProduto = 0;
  }
  // Drawn before it is known whether a pallet is needed; if one is open already this number stays
  // unused, so pallet numbers can have gaps.
  const double id = host::ProximoSequencial(QStringLiteral("ZENTA_PCP.SQ_PALLET"));
  n.codigoAlmoxarifado = codigoAlmoxarifado;
  const db::Query& p = tela_.Q_Parametros;
  n.desmontarAutomatico =
      p.active() && !p.isEmpty() ? p.fieldByName(QStringLiteral("DESMONTAR_PALLET_LER_ETQ_EXP")).asFloat() : 0;
  n.idItemTabelaPcp = idItemTabelaPcp;
  n.nomeTerminal = tela_.estado.nomeTerminal;
  n.palletDistinto = item_.distinto;
  return pallet::abrir(c, id, n);
}

void PalletsPrateleiras::Q_BuscaPalletAfterOpen() {
  // A label job of an item that is no longer in force refreshes nothing here; that item's full
  // pallet closes when the item is entered again.
  if (!modo_ || !Q_BuscaPallet.active() || Q_BuscaPallet.isEmpty()) return;
  // The query is sorted by pallet number, so the first row is the oldest open pallet, the one
  // boxes go onto.
  Q_BuscaPallet.first();
  // 1.
  const double id = Q_BuscaPallet.fieldByName(QStringLiteral("ID_PALLET")).asFloat();
  const double produzido = Q_BuscaPallet.fieldByName(QStringLiteral("QUANTIDADE_PRODUZIDA")).asFloat();
  const double saldo = Q_BuscaPallet.fieldByName(QStringLiteral("SALDO")).asFloat();
  painel_->lblPalletProduzido->setText(formatar(produzido));
  painel_->lblPalletSaldo->setText(formatar(saldo));
  // 2.
  double anterior = 0, produzidoAnterior = 0;
  // The || spares the search for a previous pallet once the current one has production.
  if (produzido != 0 || !buscaAnterior(id, &anterior, &produzidoAnterior)) esconderReabrir();
  else oferecerAnterior(anterior);
  // 3.
  if (saldo <= 0) {
    // Zero and below both count as full: 1000 programmed and 1003.2 weighed leave -3.2. Only the
    // station whose call closed the pallet prints its label, so two stations seeing it full do not
    // both print.
    if (ConcluirPallet(id)) ImprimeEtiquetaPallet(id);
    // Runs also when another station did the closing, since this one needs the next pallet too.
    // The chain of calls ends at an open pallet with balance left or at a newly created one.
    habilitarPallet(true);
  }
}

// True only when this call closed the pallet; callers print the label on that result. Without
// automatic addressing the address stays an invalid QVariant and pallet::concluir skips the
// allocation.
bool PalletsPrateleiras::ConcluirPallet(double idPallet) {
  QVariant endereco, camara;
  if (item_.enderecar) {
    endereco = item_.idEndereco;
    camara = host::BuscaValor(QStringLiteral("ZENTA_MAT.ENDERECO_ALMOXARIFADO"), QStringLiteral("ID_CAMARA"),
                              QStringLiteral("ID_ENDERECO_ALMOXARIFADO"), db::toFloat(item_.idEndereco));
    // A null of type double is still a valid QVariant, so the allocation is requested even though
    // the item names no address.
    if (db::isNull(endereco)) endereco = QVariant(QMetaType(QMetaType::Double));
  }
  return pallet::concluir(conexao(), idPallet, endereco, db::isNull(camara) ? QVariant() : camara);
}

void PalletsPrateleiras::ImprimeEtiquetaPallet(const QVariant& idPallet) {
  TF_ImpressaoEtiquetas& tela = tela_;
  if (db::isNull(idPallet) || db::toFloat(idPallet) <= 0) return;
  // regraPallet opens this query only for items without a layout of their own, so it may not be
  // open yet when the default is needed.
  if (!Q_LayoutPallet.active()) {
    Q_LayoutPallet.paramByName(QStringLiteral("CODIGO_EMPRESA")).setFloat(tela.codigoEmpresa());
    Q_LayoutPallet.open();
  }
  db::Connection& c = conexao();
  // The layout of the pallet's own item (a reversal may reprint a pallet of another item).
  QVariant layout = c.selectValue(
      QStringLiteral("SELECT /*PRG# 4902*/ I.ID_LAYOUT_ETIQUETA_PALLET FROM ZENTA_PCP.PALLET P"
                     " JOIN ZENTA_PCP.ITEM_TABELA_PCP I ON I.ID_ITEM_TABELA_PCP = P.ID_ITEM_TABELA_PCP"
                     " WHERE P.ID_PALLET = :ID_PALLET"),
      {{QStringLiteral("ID_PALLET"), db::toFloat(idPallet)}});
  // The company's default stands in when the pallet's item has no layout.
  if (db::isNull(layout) && !Q_LayoutPallet.isEmpty())
    layout = Q_LayoutPallet.fieldByName(QStringLiteral("LAYOUT_PALLET_HOMOGENEO")).value();
  const QString textoLayout = formatarNumero(db::toFloat(layout), QStringLiteral("0"));
  const db::Rows l = c.select(QStringLiteral("SELECT /*PRG# 4902*/ ATIVO FROM ZENTA_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP = :ID"),
                              {{QStringLiteral("ID"), db::toFloat(layout)}});
  // Stops only for a layout that is found and inactive; a number with no row in the table goes on
  // to the label job.
  if (!l.empty() && db::toFloat(l.rows[0][0]) == 0) {
    ui::error(QStringLiteral("O Layout (") + textoLayout + QStringLiteral(") encontra-se inativo! Por favor, verifique! "));
    return;
  }
  labels::TEtiqueta e;
  // A pallet label is not a box: a single copy, with geraLoteEntrada off and a fixed word in place
  // of the box number.
  e.imprimeTesteira = true;
  e.geraLoteEntrada = false;
  e.validaTesteira = false;
  e.qtdEtiquetas = 1;
  e.sqlFixaImpressao.clear();
  e.portaImpressora = tela.sessao().portaImpressora().trimmed();
  e.idLinhaProducao = tela.idLinha();
  e.idLayoutImpressao = db::toFloat(layout);
  e.idPallet = db::toFloat(idPallet);
  e.codigoEmpresa = tela.codigoEmpresa();
  e.numeroCaixa = QStringLiteral("ISENTO");
  e.nomeTerminal = tela.estado.nomeTerminal;
  tela.iniciador().CriarEtq(e, false);
}

void PalletsPrateleiras::atualizaPallet() {
  // Runs the whole rule again, so it may also open a pallet or offer the previous one, unlike
  // atualizaBuscaPallet.
  if (modo_) habilitarPallet(true);
}

void PalletsPrateleiras::atualizaBuscaPallet() {
  // Refreshes the counters; a pallet found full is still closed on the way, through the after-open
  // step.
  if (modo_) abrirBuscaPallet();
}

void PalletsPrateleiras::palletAntesDaCaixa() {
  if (!modo_) return;
  // A fresh count: a full pallet (also one filled by another station) is closed, its label
  // printed and the next one opened before this box.
  habilitarPallet(true);
}

// Puts the current pallet and the rules for replacing it into the label record. Outside pallet
// mode the record is left as it came.
void PalletsPrateleiras::palletEtiqueta(labels::TEtiqueta& etiqueta) {
  if (!modo_) return;
  // The pallet rule follows the order the box is issued for.
  if (!db::isNull(etiqueta.idItemTabelaPcp) && db::toFloat(etiqueta.idItemTabelaPcp) != item_.idItemTabelaPcp) {
    regraPallet();
    // The order's rule may have switched pallet mode off, so it is tested again before anything is
    // written.
    if (!modo_) return;
  }
  // The record refers to this object's own query and not to a copy, so a refresh by the label job
  // shows up here.
  etiqueta.Q_BuscaPallet = labels::RefTela<db::Query>(&Q_BuscaPallet);
  if (tela_.estado.nId_Pallet > 0) etiqueta.idPallet = tela_.estado.nId_Pallet;
  // Where the box is recorded its pallet is checked again (open, below its programme); a full or
  // closed one gives way to the next open pallet of the item, or to one opened as here.
  labels::TPalletItem& p = etiqueta.palletItem;
  // Plain values are copied from item_, so the record keeps the programme and unit of its own
  // order even if another order is chosen later.
  p.ativo = true;
  p.idItemTabelaPcp = item_.idItemTabelaPcp;
  p.programado = item_.programado;
  p.porCaixa = item_.unidade == QLatin1String("Cx");
  p.distinto = item_.distinto;
  p.nomeTerminal = tela_.estado.nomeTerminal;
  p.sequencialProduto = etiqueta.sequencialProduto;
  p.codigoAlmoxarifado = almoxarifadoNovoPallet();
  const db::Query& par = tela_.Q_Parametros;
  p.desmontarAutomatico =
      par.active() && !par.isEmpty() ? par.fieldByName(QStringLiteral("DESMONTAR_PALLET_LER_ETQ_EXP")).asFloat() : 0;
}

void PalletsPrateleiras::b_palletClick() {
  TF_ImpressaoEtiquetas& tela = tela_;
  if (!modo_ || !painel_->isVisible() || !painel_->b_pallet->isVisible()) return;
  const double id = tela.estado.nId_Pallet;
  // Taken from the last refresh of the query, not counted anew; with no row loaded it is 0 and the
  // closing is refused.
  const double produzido =
      Q_BuscaPallet.active() && !Q_BuscaPallet.isEmpty() ? Q_BuscaPallet.fieldByName(QStringLiteral("QUANTIDADE_PRODUZIDA")).asFloat() : 0;
  if (id <= 0 || produzido <= 0) {
    ui::prompter().standardMessage(
        QStringLiteral("Atenção! Não é possível encerrar um pallet que ainda não começou a ser produzido!"), 15, false);
    return;
  }
  if (!ui::confirm(QStringLiteral("Deseja encerrar o Pallet: ") + painel_->lb_Pallet->text() +
                   QStringLiteral(" e emitir a etiqueta do mesmo?")))
    return;
  // If another station closed the pallet while the question was open, no label is printed here,
  // but the panel still moves on to the next pallet.
  if (ConcluirPallet(id)) ImprimeEtiquetaPallet(id);
  habilitarPallet(true);
}

void PalletsPrateleiras::b_reabrirpalletClick() {
  TF_ImpressaoEtiquetas& tela = tela_;
  if (!modo_ || anterior_ <= 0 || !painel_->b_reabrirpallet->isVisible()) return;
  // Copied before the question, so the pallet named in it is the one reopened even if a refresh
  // changes anterior_ meanwhile.
  const double anterior = anterior_;
  const QString texto = formatarNumero(anterior, QStringLiteral("0"));
  if (!ui::confirm(QStringLiteral("Deseja reabrir o Pallet: ") + texto + QStringLiteral(" ?"))) return;
  if (!pallet::reabrirAnterior(conexao(), tela.estado.nId_Pallet, anterior)) {
    // Another station put a box on it meanwhile: it is no longer empty and stays in use.
    ui::prompter().standardMessage(QStringLiteral("O Pallet ") + formatarNumero(tela.estado.nId_Pallet, QStringLiteral("0")) +
                                       QStringLiteral(" já possui caixas e não pode ser descartado!"),
                                   15, false);
    // The whole rule runs again, as the current pallet now has boxes and the previous one must no
    // longer be offered.
    habilitarPallet(true);
    return;
  }
  painel_->lb_Pallet->setText(texto);
  tela.estado.nId_Pallet = anterior;
  // A habilitarPallet run still in progress sees the new number and stops before writing its older
  // pallet over this one.
  ++geracao_;
  // The closing rule applies to the reopened pallet as well: with 40 programmed and 40 produced
  // its balance is 0 and it is closed again.
  abrirBuscaPallet();
}

void PalletsPrateleiras::btnEtqPalletClick() {
  // A further copy for the current pallet; its state and counters stay as they are.
  if (!modo_ || tela_.estado.nId_Pallet <= 0) return;
  ImprimeEtiquetaPallet(tela_.estado.nId_Pallet);
}

void PalletsPrateleiras::VerificaPrateleira() {
  TF_ImpressaoEtiquetas& tela = tela_;
  EstadoEstacao& s = tela.estado;
  // Cleared first, so every early return leaves the check off. tipo_prateleira is not cleared and
  // has a meaning only while controla_prateleira is true.
  s.controla_prateleira = false;
  const QString origem = tela.sessao().v_origem();
  const db::Query& p = tela.Q_Parametros;
  if (!p.active() || p.isEmpty()) return;
  auto par = [&p](const char* c) { return p.fieldByName(QString::fromLatin1(c)).asFloat() == 1; };
  // Origins D and E follow one parameter and M another; with any other origin the check does not
  // apply.
  const bool aplica = ((origem == QLatin1String("D") || origem == QLatin1String("E")) && par("UTILIZA_ESTOCAGEM_PRODUCAO")) ||
                      (origem == QLatin1String("M") && par("UTILIZA_ESTOCAGEM_MIUDOS"));
  if (!aplica) return;
  // Counts the product's shelf places and, among them, those without an ID_LOTE_ENTRADA. NVL is
  // needed because SUM over no rows is null.
  const db::Rows r = conexao().select(
      QStringLiteral("SELECT /*PRG# 4902*/ COUNT(1), NVL(SUM(CASE WHEN IP.ID_LOTE_ENTRADA IS NULL THEN 1 ELSE 0 END), 0)"
                     " FROM ZENTA_PCP.PRATELEIRA PR JOIN ZENTA_PCP.ITEM_PRATELEIRA IP ON IP.ID_PRATELEIRA = PR.ID_PRATELEIRA"
                     " WHERE PR.SEQUENCIAL_PRODUTO = (SELECT P.SEQUENCIAL_PRODUTO FROM ZENTA_VEN.PRODUTO P"
                     "   WHERE P.CODIGO_PRODUTO = :CODIGO_PRODUTO)"),
      {{QStringLiteral("CODIGO_PRODUTO"), s.codigo_produto_new}});
  // A product with no shelf places is not controlled at all, which differs from having all its
  // places taken.
  if (r.empty() || db::toFloat(r.rows[0][0]) == 0) return;
  s.controla_prateleira = true;
  // With 10 places and 3 of them unfilled the type is 'P'; with all 10 filled it is 'A'.
  s.tipo_prateleira = db::toFloat(r.rows[0][1]) > 0 ? QStringLiteral("P") : QStringLiteral("A");
}

}  // namespace station
