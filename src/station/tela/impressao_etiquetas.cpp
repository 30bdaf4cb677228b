// The station screen: creation, showing, the button rules, production start, the function keys,
// the timers, closing and destruction.
#include "station/tela/impressao_etiquetas.h"

#include "host/error_form.h"
#include "host/languages.h"
#include "host/session_services.h"
#include "platform/db/database.h"
#include "platform/ui/prompter.h"
#include "platform/ui/query_model.h"
#include "platform/ui/window_placement.h"
#include "station/tela/captura_peso.h"
#include "station/tela/emissao_etiqueta.h"
#include "station/tela/entrada_produto.h"
#include "station/estorno/estorno_etiqueta.h"
#include "station/graficos/graficos_impressora.h"
#include "station/leituras/leituras_etiqueta.h"
#include "station/lotes/lotes_producao.h"
#include "station/pallets/pallets_prateleiras.h"
#include "station/paradas/controle_paradas.h"
#include "station/pendentes/etiquetas_pendentes.h"
#include "station/quantidade/etiquetas_quantidade.h"
#include "station/reimpressao/reimpressao_etiqueta.h"
#include "station/iniciador_etiqueta.h"
#include "station/tela/pesagem_impressao.h"
#include "station/sessao_estacao.h"
#include "station/sql_estacao.h"
#include "station/tela/taras.h"
#include "station/tela/traducao_estacao.h"
#include "station/widgets_estacao.h"
#include "weighing/balanca.h"
#include "weighing/conexao_balanca.h"
#include "weighing/rotina_balanca.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

namespace station {

namespace {

// Only paints the field: white marks one open for entry, grey one that is locked. Enabling is a
// separate call, so whoever switches a field has to do both or the colour will contradict the
// state. The call replaces the widget's whole style sheet.
void corCampo(QWidget* w, bool branco) {
  w->setStyleSheet(branco ? QStringLiteral("background:white;color:black;") : QStringLiteral("background:#d4d0c8;"));
}

}  // namespace

// The helpers made in the initialiser list receive the screen before a single control exists, so
// they can only keep the reference at that point. The body order matters: controls, then SQL
// texts, then FormCreate with the remaining helpers, and conectarEventos last, because it calls
// captura_ and leituras_ directly.
TF_ImpressaoEtiquetas::TF_ImpressaoEtiquetas(SessaoEstacao& sessao, IniciadorEtiqueta& iniciador, QWidget* parent)
    : ui::TF_Single_Form5(parent), Q_Parametros(host::dataBase()), Q_OrdemProducao(host::dataBase()),
      Q_DetalhesProduto(host::dataBase()), Q_ParametroLote(host::dataBase()), Q_Resumo(host::dataBase()),
      Q_ProdutosProcessos(host::dataBase()), Q_ParametroNumeroEtiqueta(host::dataBase()),
      Q_OrdemProducaoDefault(host::dataBase()), Q_Prioridade_OP(host::dataBase()), Q_CodigoBarra(host::dataBase()),
      Q_Tara(host::dataBase()), Q_RecipienteIndustrial(host::dataBase()), qryBalanca(host::dataBase()),
      sessao_(sessao), iniciador_(iniciador),
      lotes_(std::make_unique<LotesProducao>(*this)), pallets_(std::make_unique<PalletsPrateleiras>(*this)),
      estorno_(std::make_unique<EstornoEtiqueta>(*this)), reimpressao_(std::make_unique<ReimpressaoEtiqueta>(*this)),
      leituras_(std::make_unique<LeiturasEtiqueta>(*this)), paradas_(std::make_unique<ControleParadas>(*this)),
      quantidade_(std::make_unique<EtiquetasQuantidade>(*this)), graficos_(std::make_unique<GraficosImpressora>(*this)) {
  criarControles();
  criarDatasets();
  FormCreate();
  conectarEventos();
  pendentes_ = new EtiquetasPendentes(*this);
  // The label starter reports each dataset it reopens, and the address of the query tells which
  // part of the screen must be redrawn. A query that matches none of these tests is ignored. The
  // callback captures the screen, so the destructor has to take it back.
  iniciador_.aoReabrirDataset([this](db::Query* q) {
    if (q == &leituras_->Q_Rastreabilidade) leituras_->mostrarRastreabilidade();
    if (q == &Q_Resumo) {
      mostrarListaCaixas();
      // The products panel shows the progress of the order: it follows every box recorded.
      if (painelProcessoVisivel()) host::guarded([this] { atualizarProdutos(); });
      host::guarded([this] {
        lotes_->atualizarResumoLote();
        lotes_->conferirLotesEntregues();
      });
    }
    // The current pallet after each label: counters and the close of a full pallet.
    if (q == &pallets_->Q_BuscaPallet) pallets_->Q_BuscaPalletAfterOpen();
    if (q == &quantidade_->Q_SaldoProducao()) quantidade_->mostraSaldo();
  });
}

// The starter outlives the screen, so its callback is emptied before anything else; a dataset
// reopened later would otherwise call into a destroyed object. The event filter and the timers go
// next, for the same reason.
TF_ImpressaoEtiquetas::~TF_ImpressaoEtiquetas() {
  iniciador_.aoReabrirDataset({});
  qApp->removeEventFilter(this);
  Timer1->stop();
  Timer2->stop();
  TimerEtiquetaLida->stop();
  // The scale connections close with the connection component; the number format goes back.
  delete conexao_;
  // The pointer is cleared because balancaConectada, Timer1Timer and the buffer helpers test it
  // for null. Deleting the connection in the body also guarantees that it goes before objBalanca_,
  // whose raw pointer it was given and which is only released with the members.
  conexao_ = nullptr;
  CapturaPeso::RestaurarSeparadores();
}

// Only the SQL texts are assigned here; each query is opened later, once its parameters are known.
void TF_ImpressaoEtiquetas::criarDatasets() {
  Q_Parametros.setSql(sql::parametros());
  Q_ParametroNumeroEtiqueta.setSql(sql::parametroNumeroEtiqueta());
  Q_OrdemProducao.setSql(sql::ordemProducao());
  Q_OrdemProducaoDefault.setSql(sql::ordemProducaoDefault());
  Q_Prioridade_OP.setSql(sql::prioridadeOP());
  Q_DetalhesProduto.setSql(sql::detalhesProduto());
  Q_CodigoBarra.setSql(sql::codigoBarra());
  Q_Tara.setSql(sql::tara());
  Q_RecipienteIndustrial.setSql(sql::recipienteIndustrial());
  Q_ParametroLote.setSql(sql::parametroLote());
  Q_Resumo.setSql(sql::resumo());
  Q_ProdutosProcessos.setSql(sql::produtosProcessos());
  // Keeps the text of the products query as it was first set, so the base statement stays
  // available whatever is later assigned to the query.
  sqlProdutosBase_ = Q_ProdutosProcessos.sql();
}

// Builds what needs the controls and queries to exist. The scale object comes before the
// connection, which receives its raw pointer, and the connection comes before the helpers that
// work with the scale. AjustarSeparadores is undone by RestaurarSeparadores in the destructor.
void TF_ImpressaoEtiquetas::FormCreate() {
  estado.vPreEtiquetasID = 0;
  estado.gerandoCaixaEmLoteEspecificadoPeloUsuario = false;
  tara_dialogo_ = new TF_ImpressaoEtiquetasTara(this);
  objBalanca_ = std::make_unique<weighing::TBalanca>();
  conexao_ = new weighing::ConexaoBalanca(sessao_.fonteBalancas(), objBalanca_.get());
  entrada_ = std::make_unique<EntradaProduto>(*this);
  tara_ = std::make_unique<CalculoTara>(*this);
  captura_ = std::make_unique<CapturaPeso>(*this);
  pesagem_ = std::make_unique<PesagemImpressao>(*this);
  emissao_ = std::make_unique<EmissaoEtiqueta>(*this);
  CapturaPeso::AjustarSeparadores();
}

void TF_ImpressaoEtiquetas::conectarEventos() {
  // Wraps a handler so that it runs inside host::guarded. The wrapper takes no arguments, so what
  // the signal carries is dropped; handlers that need the index, row or state call host::guarded
  // themselves.
  auto guardado = [](auto f) { return [f]() { host::guarded(f); }; };
  connect(B_Producao, &QPushButton::clicked, this, guardado([this] { B_ProducaoClick(); }));
  connect(btnProduto, &QPushButton::clicked, this, [this] {
    if (Edit2->isEnabled() && Edit2->isVisible() && !Edit2->hasFocus()) Edit2->setFocus();
  });
  connect(BitBtn3, &QPushButton::clicked, this, guardado([this] { pesagem_->BitBtn3Click(); }));
  connect(B_Tara, &QPushButton::clicked, this, guardado([this] { tara_->B_TaraClick(); }));
  connect(B_Lote, &QPushButton::clicked, this, guardado([this] { lotes_->B_LoteClick(); }));
  connect(B_UltimaEtiqueta, &QPushButton::clicked, this, guardado([this] { reimpressao_->B_UltimaEtiquetaClick(); }));
  connect(B_SegundaVia, &QPushButton::clicked, this, guardado([this] { reimpressao_->B_SegundaViaClick(); }));
  connect(B_Estorno, &QPushButton::clicked, this, guardado([this] { estorno_->B_EstornoClick(); }));
  connect(b_EstornaUltimaEtiqueta, &QPushButton::clicked, this,
          guardado([this] { estorno_->b_EstornaUltimaEtiquetaClick(); }));
  // The balance is opened only with a text in the product box and a product loaded; either one
  // alone is not enough.
  connect(B_SaldoProducao, &QToolButton::clicked, this, guardado([this] {
    if (!Edit2->text().trimmed().isEmpty() && produtoCarregado()) quantidade_->B_SaldoProducaoClick();
  }));
  connect(SpeedButton1, &QToolButton::clicked, this, guardado([this] { entrada_->SpeedButton1Click(); }));
  // The switch listens to toggled, which also fires when code changes its state, as ligarChave may
  // do at production start. The check boxes for the standard weight use clicked, which fires for
  // the operator and not for setChecked.
  connect(b_Liga, &QPushButton::toggled, this, [this](bool on) { host::guarded([&] { captura_->b_LigaClick(on); }); });
  connect(CheckBox5, &QCheckBox::clicked, this, guardado([this] { captura_->CheckBox5Click(); }));
  connect(cbPesoPadraoVariavel, &QCheckBox::clicked, this, guardado([this] { captura_->CheckBox5Click(); }));
  connect(CheckBox1, &QCheckBox::toggled, this, [this] { CheckBox1Click(); });
  connect(CheckBox2, &QCheckBox::toggled, this, [this] { CheckBox1Click(); });
  connect(Checkbox_Data, &QCheckBox::toggled, this, [this] { Checkbox_DataClick(); });
  // textEdited fires for typing only. Clearing the box or setting its text from code does not pass
  // here, so those roads must run the change step themselves.
  connect(Edit2, &QLineEdit::textEdited, this, guardado([this] { entrada_->Edit2Change(); }));
  // valueChanged also fires for setValue from code, hence the preenchendo_ test: without it,
  // resetting the pieces to 0 would pause weighing and reopen the details. A change by the
  // operator pauses weighing first and then reopens the details for the same order, item and
  // product.
  connect(AdrockSpinEdit1, &QSpinBox::valueChanged, this, guardado([this] {
    if (preenchendo_) return;
    captura_->pausar();
    if (produtoCarregado())
      entrada_->abrirDetalhes(ordemSelecionada(), estado.id_item_tabela_pcp_new, estado.codigo_produto_new);
  }));
  connect(AdrockDateTimeEdit1, &QDateEdit::dateChanged, this, [this] {
    if (!preenchendo_) captura_->pausar();
  });
  // The slaughter date of reprocessing, as the operator changes it, pauses weighing too; leaving
  // its editor resumes it.
  connect(dtpDataAbate, &QDateEdit::dateChanged, this, [this] {
    if (!preenchendo_ && dtpDataAbate->hasFocus()) captura_->pausar();
  });
  // Weighing is resumed here only when no scale file is configured for the session.
  connect(dtpDataAbate, &QDateEdit::editingFinished, this, guardado([this] {
    if (!arquivoBalancaConfigurado()) captura_->retomar();
  }));
  connect(cmbPrioridadeOP, &QComboBox::activated, this, guardado([this] { entrada_->cmbPrioridadeOPClick(); }));
  connect(cmbBalanca, &QComboBox::activated, this, [this](int i) { host::guarded([&] { selecionarBalanca(i); }); });
  // The session takes the new line before trocaLinha runs, because linha() and all that builds on
  // it, such as codigoEmpresa(), read the session's line query and not the combo box.
  connect(DBLookupComboBox2, &QComboBox::activated, this, [this](int i) {
    host::guarded([&] {
      if (preenchendo_) return;
      sessao_.selecionarLinha(DBLookupComboBox2->itemData(i));
      trocaLinha();
    });
  });
  connect(cmbProcessoDetalhe, &QComboBox::activated, this, [this](int i) {
    host::guarded([&] {
      if (preenchendo_) return;
      sessao_.selecionarProcesso(cmbProcessoDetalhe->itemData(i));
      trocaProcesso();
    });
  });
  connect(DBCtrlGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          guardado([this] { lotes_->atualizarResumoLote(); }));
  connect(cmbItens, &QComboBox::activated, this, guardado([this] { atualizarProdutos(); }));
  connect(cmbClassificar, &QComboBox::activated, this, guardado([this] { atualizarProdutos(); }));
  connect(ctrlProdutos, &QTableWidget::cellClicked, this, [this](int r, int) { host::guarded([&] { cliqueProduto(r); }); });
  connect(cmbRecipienteIndustrial, &QComboBox::activated, this, guardado([this] { tara_->AtualizaTaraRecipiente(); }));
  connect(edtVaras, &QSpinBox::editingFinished, this, guardado([this] { tara_->AtualizaTaraRecipiente(); }));
  connect(ndtPesoPadrao, &QDoubleSpinBox::editingFinished, this, guardado([this] { captura_->ndtPesoPadraoExit(); }));
  captura_->ligarBalanca();
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  connect(TimerEtiquetaLida, &QTimer::timeout, this, [this] {
    pnlEtiquetaExpedida->setVisible(false);
    TimerEtiquetaLida->stop();
  });
  connect(Timer2, &QTimer::timeout, this, guardado([this] { captura_->Timer2Timer(); }));
  connect(AdrockDateTimeEdit1, &QDateEdit::editingFinished, this, guardado([this] { captura_->dataProducaoDeixada(); }));
  leituras_->conectar();
  // The keys and focus changes of the controls reach eventFilter through the application-wide
  // filter the base form installs.
}

// ---- Showing ----

void TF_ImpressaoEtiquetas::showEvent(QShowEvent* event) {
  // A spontaneous show event comes from the window system, for example when a minimised window is
  // restored. Skipping it keeps FormShow from resetting the operation and clearing the product in
  // the middle of work.
  TF_Single_Form5::showEvent(event);
  if (!event->spontaneous()) {
    ui::maximizeOnScreen(this);
    fechando_ = false;
    FormShow();
  }
}

// The steps may end early: abrirParametros, for one, shows its message and then raises SilentStop,
// which is swallowed here so that the operator isn't told twice. Whatever the outcome, mostrando_
// is released, the language is applied and the timer for the scale lamp starts.
void TF_ImpressaoEtiquetas::FormShow() {
  mostrando_ = true;
  try {
    passosMostrar();
  } catch (const ui::SilentStop&) {
  } catch (...) {
    host::handleUncaughtException(std::current_exception());
  }
  mostrando_ = false;
  aplicarIdioma(host::currentLanguage());
  Timer1->start();
  // Once the screen is on the display: the list of boxes waiting for their labels opens over it.
  QTimer::singleShot(0, pendentes_, [this] { pendentes_->iniciar(); });
}

// Puts the station in its idle state: operation "PR" is preset, but producao stays false and the
// entry fields stay locked and grey until B_ProducaoClick opens them.
void TF_ImpressaoEtiquetas::resetOperacao() {
  estado.Operacao = QStringLiteral("PR");
  estado.numero_caixa.clear();
  estado.reclassifica = estado.producao = estado.Estorno = false;
  estado.layout_padrao = true;
  for (QWidget* w : std::initializer_list<QWidget*>{AdrockSpinEdit1, SpeedButton1, Edit2}) w->setEnabled(false);
  corCampo(Edit2, false);
  corCampo(AdrockSpinEdit1, false);
  Checkbox_Data->setEnabled(false);
  cbDataFixa->setEnabled(false);
}

// The order of the steps carries dependencies. The line comes before the parameters because
// codigoEmpresa() takes the company from it, and the parameters come before the movement type, the
// stops and the other rules that read them. A silent stop in one step leaves all later ones
// undone, so the scales are not loaded if the parameters are refused.
void TF_ImpressaoEtiquetas::passosMostrar() {
  EstadoEstacao& e = estado;
  // 1. Fields of the previous session of the screen.
  e.vUtilizaPrePesagem = false;
  e.qtdePecaLoteOld = 0;
  e.p_pesoCarretilha = e.p_pesoGancheira = 0;
  e.ultimoCodigoLido.clear();
  e.ultimoCodigoLidoLeitor.clear();
  e.p_tara = 0;
  e.generica = 1;
  e.multiplas_etiquetas = e.utilizaControlePC = e.DataProducaoDataAbate = e.verifica_tara = e.pesagemAtiva = false;
  leituras_->mostrarPainelRastreabilidade(false);
  e.idioma = 0;
  e.replicar = 0;
  Label22->clear();
  Label16->clear();
  Edit2->clear();
  e.leituraEtiquetaPorcionado = false;
  // 2. Dates and user.
  preenchendo_ = true;
  // The flag keeps the dateChanged handler from taking this preset for a change by the operator
  // and pausing weighing.
  AdrockDateTimeEdit1->setDate(host::DataHoraServidor().date());
  preenchendo_ = false;
  Label5->clear();
  Label14->setText(host::UsuarioAtual());
  // 3. Operation.
  resetOperacao();
  // 4. Configuration.
  const QVariant rendimento = host::LeConfiguracao(QStringLiteral("utiliza_rendimento"));
  // A configuration that is missing becomes 0, so later readers of this variant don't meet a null.
  e.utiliza_rendimento = db::isNull(rendimento) ? QVariant(0) : rendimento;
  e.v_permite_data_abate_impres_etq = db::toFloat(host::LeConfiguracao(QStringLiteral("permite_data_abate_impres_etq"))) == 1;
  // 5. Line.
  preencherLinhas();
  preencherProcessos();
  limparBuffersBalanca();
  // 6. Parameters.
  abrirParametros();
  e.vHabilitado_UE = Q_Parametros.fieldByName(QStringLiteral("HABILITADO_UE")).asFloat() == 1;
  // 7-9. Scales.
  carregarBalancas(true);
  // 10. Print button.
  regraBotaoImprimir();
  // 11-12. Origin and movement.
  origemPorLinha(false);
  // PRODUCAO is certain to be filled at this point, because abrirParametros stops the whole
  // sequence when it is blank.
  e.tipo_movimento = Q_Parametros.fieldByName(QStringLiteral("PRODUCAO")).asFloat();
  // 13. Standard weight of the user.
  regraPesoPadraoUsuario();
  // 14. Box numbers and factory code.
  e.vEmpresaEtiqueta = db::toText(linha(QStringLiteral("CODIGO_FABRICA")));
  // Must follow the assignment of vEmpresaEtiqueta, since the check inside refuses an empty
  // factory code when labels print the company.
  abrirParametroNumeroEtiqueta();
  // 15. Reversal, orders, workstation.
  regraEstorno();
  abrirOrdemProducao(e.codigo_produto_new);
  e.nomeTerminal = host::NomeEstacao();
  // 16. Slaughter lots, order label.
  lotes_->regraPainelLoteAbate();
  edtEtiqueta->setEnabled(false);
  corCampo(edtEtiqueta, false);
  // 17. Production stops.
  paradas_->habilitarParadas(Q_Parametros.fieldByName(QStringLiteral("UTILIZA_CONTROLE_PARADAS")).asFloat() == 1);
  if (paradas_->paradasHabilitadas())
    paradas_->gerenciarParada(QStringLiteral("SaidaProducao"), linha(QStringLiteral("ID_LINHA_PRODUCAO")));
  // 18. Products panel.
  if (painelProcessoVisivel()) {
    // With at least one product set for this workstation the filter starts on entry 1, otherwise
    // on entry 0: a count of 3 gives 1, a count of 0 gives 0. Setting the index from code does not
    // emit activated, so the list has to be refreshed explicitly.
    db::Query q(host::dataBase());
    q.setSql(sql::produtoMinhaEstacao());
    q.paramByName(QStringLiteral("NOME_ESTACAO")).setText(host::NomeEstacao());
    q.open();
    cmbItens->setCurrentIndex(q.field(0).asInteger() > 0 ? 1 : 0);
    atualizarProdutos();
  }
  // 19. Issued-label panel.
  lblConfirmaPesagem->setAlignment(Qt::AlignCenter);
  lblConfirmaPesagem->setWordWrap(true);
  definirTexto(lblConfirmaPesagem, QStringLiteral("Pesagem\r\nRealizada"));
  // 20. Tares and pre-label button.
  tara_->configurarRecipiente(Edit2->text().trimmed());
  regraPreEtiqueta();
  // 21. Box list.
  if (host::dataBase().inTransaction()) host::dataBase().commit();
  e.vAumomatizarLeituraPreEtiquetaSaidaProducao = false;
  BuscaResumoProducao(host::UsuarioAtual(), ordemSelecionada());
}

// Reopens the parameters for the company of the current line. A company without a row and a row
// with a blank PRODUCAO are treated alike: message, then silent stop. The three movement kinds
// below are therefore only refreshed when production has a movement type.
void TF_ImpressaoEtiquetas::abrirParametros() {
  Q_Parametros.close();
  Q_Parametros.paramByName(QStringLiteral("CODIGO_EMPRESA")).setFloat(codigoEmpresa());
  Q_Parametros.open();
  const QString producao = Q_Parametros.isEmpty() ? QString()
                                                  : Q_Parametros.fieldByName(QStringLiteral("PRODUCAO")).asString();
  if (producao.trimmed().isEmpty()) {
    ui::error(QStringLiteral("É necessário configurar a especie de movimentação da produção nos Parâmetros de Produção!"));
    ui::silentStop();
  }
  // Turns a movement type column into its kind. A null or blank column gives an empty text without
  // a lookup, so reprocessing and reclassification may stay unconfigured, unlike production.
  auto especie = [this](const char* coluna) -> QString {
    const db::Field f = Q_Parametros.fieldByName(QString::fromLatin1(coluna));
    if (f.isNull() || f.asString().trimmed().isEmpty()) return {};
    return db::toText(host::BuscaValor(QStringLiteral("ZENTA_MAT.TIPO_MOVIMENTACAO"), QStringLiteral("CODIGO_ESPECIE"),
                                       QStringLiteral("CODIGO_TIPO_MOVIMENTACAO"), f.value()));
  };
  estado.v_especieMovimento = especie("PRODUCAO");
  estado.v_especieReprocessamento = especie("REPROCESSAMENTO");
  estado.v_especieReclassificacao = especie("RECLASSIFICACAO");
}

// Reads the scales, fills the combo box and sets up the connection for the first one. Each entry
// carries idParametroBalancaItem as its data, which is how B_ProducaoClick and selecionarBalanca
// find the scale again. With an empty list production can't be started, and the peripheral record
// is loaded for item 0.
void TF_ImpressaoEtiquetas::carregarBalancas(bool aviso) {
  weighing::FonteBalancas& fonte = sessao_.fonteBalancas();
  captura_->lerBalancas();
  const auto& balancas = captura_->balancas();
  empresaBalancas_ = codigoEmpresa();
  preenchendo_ = true;
  cmbBalanca->clear();
  for (const auto& b : balancas) cmbBalanca->addItem(b.descricaoBalanca, QVariant::fromValue(b.idParametroBalancaItem));
  preenchendo_ = false;
  if (balancas.empty()) {
    if (aviso) ui::warning(QStringLiteral("ATENÇÃO! Não existem balanças parametrizadas. Por favor verifique."));
    B_Producao->setEnabled(false);
  } else {
    B_Producao->setEnabled(true);
  }
  cmbBalanca->setCurrentIndex(balancas.empty() ? -1 : 0);
  // 8. The record of the first item and the packet delimiters.
  weighing::TParametrizacaoPeriferico p =
      fonte.carregarParametrizacao(balancas.empty() ? 0 : balancas.front().idParametroBalancaItem);
  // The connection and the session each hold their own copy of the record, so both must be set
  // together. regraModoCodigoBarras reads the reader type from the session's copy.
  conexao_->setParametroPeriferico(p);
  sessao_.parametroPeriferico() = p;
  conexao_->configurarPacote(p);
  const bool semSerial = p.TerminalSemPortaSerial != 0;
  cmbBalanca->setVisible(!semSerial);
  lblBalanca->setVisible(!semSerial);
  // There is something to choose only from two scales up; with a single one the combo box is shown
  // locked and grey.
  cmbBalanca->setEnabled(balancas.size() > 1);
  corCampo(cmbBalanca, balancas.size() > 1);
  // 9. Peripherals.
  if (semSerial) {
    b_Liga->setVisible(false);
    estado.parametrizado = false;
  } else {
    b_Liga->setVisible(arquivoBalancaConfigurado());
    estado.parametrizado = true;
    conexao_->MontarListaBalancas();
    leituras_->abrirLeitor();
  }
  // Runs with and without a serial port, and last, so that the capture adapts to the record and
  // the parametrizado flag just set.
  captura_->reconfigurar();
}

// This rule only ever switches off. With replicar at 1, or on a line of origin "D" or "E", the
// button and the lamp are left exactly as they were; on any other origin both go off.
void TF_ImpressaoEtiquetas::regraBotaoImprimir() {
  if (!(estado.replicar == 1 || sessao_.v_origem() == QLatin1String("D") || sessao_.v_origem() == QLatin1String("E"))) {
    BitBtn3->setEnabled(false);
    LedConfirma->setLigada(false);
  }
}

// Applies the row whose code matches the session's origin; a code outside the table changes
// nothing, neither caption nor buttons. Note that origin "D" is stored in the state as "P", while
// the other four keep their letter.
void TF_ImpressaoEtiquetas::origemPorLinha(bool aposTrocaLinha) {
  const QString o = sessao_.v_origem();
  struct Regra {
    const char* vOrigem;
    const char* origem;
    const char* rotulo;
  };
  static const Regra regras[] = {{"D", "P", "Desossa"}, {"E", "E", "Embutidos"}, {"M", "M", "Miúdos"},
                                 {"I", "I", "Industrializados"}, {"T", "T", "Tendal"}};
  for (const Regra& r : regras) {
    if (o != QLatin1String(r.vOrigem)) continue;
    estado.Origem = QString::fromLatin1(r.origem);
    definirTexto(Label15, QString::fromUtf8(r.rotulo));
    // Only a change to an "E" line made while the screen is open gets the special caption; opening
    // the screen on that same line shows the general one.
    definirTexto(B_Producao, aposTrocaLinha && o == QLatin1String("E") ? QStringLiteral("F1-Embutidos")
                                                                       : QStringLiteral("<F1> Pr&odução"));
    B_SegundaVia->setEnabled(true);
    B_UltimaEtiqueta->setEnabled(true);
    regraEstorno(aposTrocaLinha);
  }
}

// The Portuguese source is kept in a dynamic property beside the translated text, so a caption can
// be translated again from the source instead of from a translation. Writing through the "text"
// property lets one function serve labels and buttons alike.
void TF_ImpressaoEtiquetas::definirTexto(QObject* controle, const QString& portugues) {
  controle->setProperty("pt_text", portugues);
  controle->setProperty("text", traduzir(portugues, host::currentLanguage()));
}

// The box starts disabled and the weight editor hidden; the user's flag decides only whether the
// box can be seen. The name is compared in upper case on both sides. A user without a row leaves
// the visibility as it was.
void TF_ImpressaoEtiquetas::regraPesoPadraoUsuario() {
  CheckBox5->setEnabled(false);
  ndtPesoPadrao->setVisible(false);
  db::Query q(host::dataBase());
  q.setSql(QStringLiteral("SELECT /*PRG# 4902*/ UTILIZA_PESO_PADRAO FROM ZENTA_RH.FUNCIONARIO WHERE UPPER(USERNAME) = :U"));
  q.paramByName(QStringLiteral("U")).setText(host::UsuarioAtual().toUpper());
  q.open();
  if (!q.isEmpty()) CheckBox5->setVisible(q.field(0).asFloat() == 1);
}

// The factory code is demanded only when IMPRIME_EMPRESA is 1. A blank code with that column at 0,
// or with no row for the company, passes without a message.
void TF_ImpressaoEtiquetas::abrirParametroNumeroEtiqueta() {
  Q_ParametroNumeroEtiqueta.close();
  Q_ParametroNumeroEtiqueta.paramByName(QStringLiteral("CODIGO_EMPRESA")).setFloat(codigoEmpresa());
  Q_ParametroNumeroEtiqueta.open();
  if (estado.vEmpresaEtiqueta.trimmed().isEmpty() && !Q_ParametroNumeroEtiqueta.isEmpty() &&
      Q_ParametroNumeroEtiqueta.fieldByName(QStringLiteral("IMPRIME_EMPRESA")).asFloat() == 1) {
    ui::error(QStringLiteral("É necessário preencher o Código de Fábrica no Cadastro de Linhas de Produção!"));
    ui::silentStop();
  }
}

// After a line change any right that isn't blank opens both buttons. Otherwise the letter counts:
// "T" opens both, "U" opens only the reversal of the last label, and anything else opens none.
void TF_ImpressaoEtiquetas::regraEstorno(bool aposTrocaLinha) {
  const QString direito = sessao_.tipoPermissaoEstorno().trimmed();
  if (aposTrocaLinha) {
    B_Estorno->setEnabled(!direito.isEmpty());
    b_EstornaUltimaEtiqueta->setEnabled(!direito.isEmpty());
    return;
  }
  B_Estorno->setEnabled(direito == QLatin1String("T"));
  b_EstornaUltimaEtiqueta->setEnabled(direito == QLatin1String("T") || direito == QLatin1String("U"));
}

// Both conditions on the line must hold: the order is not located by bar code (0) and the product
// is identified by "B". Without a line the answer is false, which leaves the product box in its
// typed mode.
bool TF_ImpressaoEtiquetas::ModoCodigoBarras() const {
  auto& s = const_cast<TF_ImpressaoEtiquetas*>(this)->sessao_;
  if (s.Q_Linha().isEmpty()) return false;
  return s.Q_Linha().fieldByName(QStringLiteral("LOCALIZA_OP_SAID_PROD_CODBARRA")).asFloat() == 0 &&
         s.Q_Linha().fieldByName(QStringLiteral("IDENTIFICA_PRODUTO_PRODUZIR")).asString() == QLatin1String("B");
}

void TF_ImpressaoEtiquetas::regraModoCodigoBarras() {
  if (ModoCodigoBarras()) {
    // In bar code mode typing is blocked only for reader type "S" or during pre-weighing; with
    // other readers the box still accepts keys although it is grey. The isEnabled test means
    // callers should enable the box before calling this, as B_ProducaoClick does.
    Edit2->setReadOnly(sessao_.parametroPeriferico().TipoLeitor == QLatin1String("S") || estado.vUtilizaPrePesagem);
    if (Edit2->isEnabled()) corCampo(Edit2, false);
  } else {
    Edit2->setReadOnly(estado.vUtilizaPrePesagem);
    corCampo(Edit2, true);
  }
}

// Situation 1 opens the entry; any other value closes it, empties product and pieces, and frees
// the production button for a new start. AbortaProcesso follows the same split: false while open,
// true once closed.
void TF_ImpressaoEtiquetas::Habilita_Desabilita_Botoes(int situacao) {
  if (situacao == 1) {
    AdrockDateTimeEdit1->setEnabled(Checkbox_Data->isChecked());
    Edit2->setEnabled(true);
    SpeedButton1->setEnabled(true);
    // Pieces can be typed only if the line asks for them and the product doesn't require labels to
    // be read. B_ProducaoClick applies the same test, so a change here belongs there too.
    const bool pecas = db::toFloat(linha(QStringLiteral("INFORMAR_QTDE_PECAS"))) == 1 && !estado.vProdutoExigeLeituraEtiqueta;
    AdrockSpinEdit1->setEnabled(pecas);
    corCampo(AdrockSpinEdit1, pecas);
    BitBtn3->setEnabled(true);
    B_Lote->setEnabled(true);
    regraEstorno();
    regraModoCodigoBarras();
    B_UltimaEtiqueta->setEnabled(true);
    estado.AbortaProcesso = false;
  } else {
    Edit2->clear();
    // Without the flag, setting the value to 0 would run the spin box handler, which pauses
    // weighing and may reopen the product details.
    preenchendo_ = true;
    AdrockSpinEdit1->setValue(0);
    preenchendo_ = false;
    Label5->clear();
    AdrockDateTimeEdit1->setEnabled(Checkbox_Data->isChecked());
    // The piece field goes first: a focused product field that is disabled hands the focus to the
    // next field, and entering the piece field without a product is refused with a message.
    AdrockSpinEdit1->setEnabled(false);
    SpeedButton1->setEnabled(false);
    Edit2->setEnabled(false);
    // The print button is not simply disabled: the rule leaves it on for replication and for
    // origins "D" and "E".
    regraBotaoImprimir();
    B_Lote->setEnabled(false);
    B_Estorno->setEnabled(false);
    b_EstornaUltimaEtiqueta->setEnabled(false);
    corCampo(Edit2, false);
    corCampo(AdrockSpinEdit1, false);
    B_Producao->setEnabled(true);
    B_UltimaEtiqueta->setEnabled(false);
    edtEtiqueta->setEnabled(true);
    corCampo(edtEtiqueta, true);
    estado.AbortaProcesso = true;
  }
}

// The button rule depends on pesagemAtiva, so B_ProducaoClick calls this after setting that flag.
// During pre-weighing the pieces are locked against typing.
void TF_ImpressaoEtiquetas::regraPreEtiqueta() {
  leituras_->regraBotaoPreEtiqueta(estado.pesagemAtiva);
  if (estado.vUtilizaPrePesagem) AdrockSpinEdit1->setReadOnly(true);
}

void TF_ImpressaoEtiquetas::B_ProducaoClick() {
  // A disabled button emits no click, so this test is for calls that don't come through the button
  // itself.
  if (!B_Producao->isEnabled()) return;
  EstadoEstacao& e = estado;
  // 1. The weighing switch.
  if (!CheckBox2->isChecked()) {
    b_Liga->setEnabled(true);
    captura_->ligarChave(true);
  }
  // 2. Production.
  e.Operacao = QStringLiteral("PR");
  e.producao = true;
  // Product and item of the previous run are dropped, so details opened from now on can't refer to
  // them.
  e.codigo_produto_new.clear();
  e.id_item_tabela_pcp_new.clear();
  // 3. Lot and devices.
  lotes_->BuscaLote();
  conexao_->MontarListaBalancas();
  // 4. The selected scale.
  const qint64 item = cmbBalanca->currentData().toLongLong();
  weighing::TParametrizacaoPeriferico p = sessao_.fonteBalancas().carregarParametrizacao(item);
  conexao_->setParametroPeriferico(p);
  // The session's copy has to be current before step 6, where regraModoCodigoBarras takes the
  // reader type from it.
  sessao_.parametroPeriferico() = p;
  if (p.TerminalSemPortaSerial == 0) {
    // Routine "G" is set up on objBalanca_, the object the connection already points to, so this
    // has to happen before ConectarBalanca.
    if (p.TipoRotinaBalanca == QLatin1String("G")) weighing::ConfigurarRotinaBalanca(*objBalanca_, p);
    // Production start reads the scale list again: a scale configured meanwhile is taken.
    captura_->lerBalancas();
    conexao_->ConectarBalanca(conexao_->parametroPeriferico(), captura_->balancaSelecionada());
    leituras_->abrirLeitor();
  }
  captura_->reconfigurar();
  // 5. Weighing.
  e.Nova_Pesagem = true;
  e.pesagemAtiva = true;
  // 6. Entry open.
  Edit2->setEnabled(true);
  regraModoCodigoBarras();
  SpeedButton1->setEnabled(true);
  const bool pecas = db::toFloat(linha(QStringLiteral("INFORMAR_QTDE_PECAS"))) == 1 && !e.vProdutoExigeLeituraEtiqueta;
  AdrockSpinEdit1->setEnabled(pecas);
  corCampo(AdrockSpinEdit1, pecas);
  BitBtn3->setEnabled(true);
  B_SegundaVia->setEnabled(true);
  regraEstorno();
  B_UltimaEtiqueta->setEnabled(true);
  e.AbortaProcesso = false;
  // 7.
  Edit2->setFocus();
  B_Producao->setEnabled(false);
  edtEtiqueta->setEnabled(true);
  corCampo(edtEtiqueta, true);
  if (painelProcessoVisivel()) atualizarProdutos();
  // 8-9.
  // No weight shown before the start counts: the scale's frames of this connection decide.
  captura_->exigirLeituraNova();
  // Waiting for an on-demand weight makes sense only with a product in the box and without the
  // standard weight, which replaces the scale's reading.
  if (captura_->capturaSobDemanda() && !CheckBox5->isChecked() && !Edit2->text().trimmed().isEmpty())
    captura_->aguardarPesagemSobDemanda();
  regraPreEtiqueta();
}

// The entry is matched by id and not by position, because production start reads the scale list
// again without refilling the combo box, so the two orders may differ. If the id is no longer in
// the list, the current scale stays. The session's copy is taken from the connection after the
// switch.
void TF_ImpressaoEtiquetas::selecionarBalanca(int indice) {
  if (preenchendo_ || indice < 0) return;
  const qint64 item = cmbBalanca->itemData(indice).toLongLong();
  for (const auto& b : captura_->balancas())
    if (b.idParametroBalancaItem == item) {
      conexao_->cmbBalancaClick(b);
      sessao_.parametroPeriferico() = conexao_->parametroPeriferico();
      captura_->reconfigurar();
      return;
    }
}

void TF_ImpressaoEtiquetas::Checkbox_DataClick() {
  const bool marcado = Checkbox_Data->isChecked();
  AdrockDateTimeEdit1->setEnabled(marcado);
  cbDataFixa->setEnabled(marcado);
}

void TF_ImpressaoEtiquetas::CheckBox1Click() { estado.replicar = CheckBox1->isChecked() ? 1 : 0; }

namespace {
// The selector names the panel, so background and border don't spread to the label inside it.
const QString kEstiloConfirmacao =
    QStringLiteral("QFrame#pnlEtiquetaExpedida{background:#0a9b2e;border:3px solid #055a1a;}");
const QString kEstiloAviso = QStringLiteral("QFrame#pnlEtiquetaExpedida{background:#c85a00;border:3px solid #6e3200;}");
}  // namespace

// Changes colour and text for the next confirmation without showing the panel or touching its
// timer.
void TF_ImpressaoEtiquetas::confirmacaoSeguinte(const QString& texto) {
  pnlEtiquetaExpedida->setStyleSheet(kEstiloConfirmacao);
  definirTexto(lblConfirmaPesagem, texto);
}

void TF_ImpressaoEtiquetas::mostrarEtiquetaExpedida(const QString& texto, bool semEtiqueta) {
  pnlEtiquetaExpedida->setStyleSheet(semEtiqueta ? kEstiloAviso : kEstiloConfirmacao);
  definirTexto(lblConfirmaPesagem, texto);
  pnlEtiquetaExpedida->setVisible(true);
  pnlEtiquetaExpedida->raise();
  // Starting a timer that is already running restarts it, so a second label shown shortly after
  // the first gets the full display time. The timeout handler hides the panel and stops the timer.
  TimerEtiquetaLida->start();
}

// Stops the pending timeout and puts back the default look and text; the panel's visibility is not
// changed here.
void TF_ImpressaoEtiquetas::restaurarConfirmacao() {
  TimerEtiquetaLida->stop();
  pnlEtiquetaExpedida->setStyleSheet(kEstiloConfirmacao);
  definirTexto(lblConfirmaPesagem, QStringLiteral("Pesagem\r\nRealizada"));
}

// ---- Timers, closing ----

void TF_ImpressaoEtiquetas::Timer1Timer() { StatusBalanca->setLigada(conexao_ && conexao_->conectada()); }

// Closing doesn't destroy the screen; showEvent clears the flag again if it is reopened.
void TF_ImpressaoEtiquetas::closeEvent(QCloseEvent* event) {
  fechando_ = true;
  FormClose();
  TF_Single_Form5::closeEvent(event);
}

// Ends weighing before its timers and the label reader are shut down. The scale connection isn't
// closed here but with the connection object in the destructor.
void TF_ImpressaoEtiquetas::FormClose() {
  estado.pesagemAtiva = false;
  Timer2->stop();
  TimerLeitorUSB->stop();
  leituras_->fecharLeitor();
}

void TF_ImpressaoEtiquetas::resizeEvent(QResizeEvent* event) { TF_Single_Form5::resizeEvent(event); }

// ---- Helpers ----

QVariant TF_ImpressaoEtiquetas::linha(const QString& coluna) {
  // A closed or empty line query and a column it doesn't have all give an empty variant, so
  // callers can ask for optional columns without checking first.
  db::Query& q = sessao_.Q_Linha();
  if (!q.active() || q.isEmpty() || !q.hasField(coluna)) return {};
  return q.fieldByName(coluna).value();
}

int TF_ImpressaoEtiquetas::codigoEmpresa() {
  // A line without a company falls back to the session's current company, so queries filtered by
  // company always get a value.
  const QVariant v = linha(QStringLiteral("CODIGO_EMPRESA"));
  return db::isNull(v) ? host::EmpresaAtual() : static_cast<int>(db::toInteger(v));
}

double TF_ImpressaoEtiquetas::idLinha() { return db::toFloat(linha(QStringLiteral("ID_LINHA_PRODUCAO"))); }

QString TF_ImpressaoEtiquetas::tipoProcessoLinha() { return db::toText(linha(QStringLiteral("TIPO_PROCESSO"))); }

QVariant TF_ImpressaoEtiquetas::idProcesso() {
  // 0 stands for no process: the panel is hidden, the query is closed or it has no row.
  if (!painelProcessoVisivel()) return 0;
  db::Query& q = sessao_.Q_Processo();
  if (!q.active() || q.isEmpty()) return 0;
  return q.fieldByName(QStringLiteral("ID_PROCESSO")).value();
}

// isVisibleTo ignores whether the screen itself is on display, so the answer is also right while
// the screen is being prepared or is hidden.
bool TF_ImpressaoEtiquetas::painelProcessoVisivel() const { return pnlProdutosProcessos->isVisibleTo(this); }

bool TF_ImpressaoEtiquetas::balancaConectada() const { return conexao_ && conexao_->conectada(); }

bool TF_ImpressaoEtiquetas::arquivoBalancaConfigurado() { return !sessao_.arquivo_balanca().trimmed().isEmpty(); }

// Frames already queued in the capture and bytes still in the port both have to go; clearing only
// one would let an old weight come through afterwards. Either object may be missing, and then its
// part is skipped.
void TF_ImpressaoEtiquetas::limparBufferBalanca() {
  if (captura_) captura_->descartarQuadrosEmEspera();
  if (conexao_ && conexao_->ComPortBalanca() && conexao_->ComPortBalanca()->connected())
    conexao_->ComPortBalanca()->clearBuffers(true, false);
}

void TF_ImpressaoEtiquetas::limparBuffersBalanca() {
  if (captura_) captura_->descartarQuadrosEmEspera();
  if (conexao_ && conexao_->ComPortBalanca() && conexao_->ComPortBalanca()->connected())
    conexao_->ComPortBalanca()->clearBuffers(true, true);
}

// These visibilities also steer logic: painelProcessoVisivel() reads the products panel, and
// through it idProcesso() and the refreshes of the products list. The production balance button is
// shown only without stages.
void TF_ImpressaoEtiquetas::aplicarRegraProcesso(bool possuiEtapas, const QVariant& idProcessoSelecionado) {
  pnlProcesso->setVisible(possuiEtapas);
  pnlProdutosProcessos->setVisible(possuiEtapas);
  B_SaldoProducao->setVisible(!possuiEtapas);
  if (possuiEtapas) {
    // A process that isn't in the list leaves the selection alone. Setting the index from code
    // doesn't emit activated, so trocaProcesso isn't triggered.
    const int i = cmbProcessoDetalhe->findData(idProcessoSelecionado);
    if (i >= 0) cmbProcessoDetalhe->setCurrentIndex(i);
    // Widens the window to make room for the panel and never narrows it: 800 becomes 1023, 1280
    // stays.
    resize(std::max(width(), 1023), height());
  }
}

void TF_ImpressaoEtiquetas::mostrarPainelEtiquetaOrdem(bool mostrar) { pnlEtiqueta->setVisible(mostrar); }

// ---- The link the login opens ----

LinkEstacao::LinkEstacao(std::unique_ptr<SessaoEstacao> sessao, std::unique_ptr<IniciadorEtiqueta> iniciador,
                         QWidget* parent)
    : sessao_(std::move(sessao)), iniciador_(std::move(iniciador)),
      tela_(std::make_unique<TF_ImpressaoEtiquetas>(*sessao_, *iniciador_, parent)) {}

LinkEstacao::~LinkEstacao() {
  // The running label jobs finish first; they still show on the screen.
  iniciador_->encerrar();
  // The screen goes before the starter because its destructor still calls the starter to remove
  // the callback. The session, which both may use, is released last with the members.
  tela_.reset();
  iniciador_.reset();
}

// The pointer is only lent: the link keeps ownership, so the caller must not delete the dialog or
// use it after the link is gone.
QDialog* LinkEstacao::dialog() { return tela_.get(); }

void LinkEstacao::aplicarRegraProcesso(bool possuiEtapas, const QVariant& idProcesso) {
  tela_->aplicarRegraProcesso(possuiEtapas, idProcesso);
}

void LinkEstacao::mostrarPainelEtiquetaOrdem(bool mostrar) { tela_->mostrarPainelEtiquetaOrdem(mostrar); }

}  // namespace station
