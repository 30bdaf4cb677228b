#pragma once
// TF_ImpressaoEtiquetas, "Saída da Produção": the station screen. It holds the controls, the
// datasets and the working state; the workflows (product entry, tares, weight capture, weigh and
// print, label issue) are classes of their own that work on this screen.
#include "host/station_link.h"
#include "platform/db/query.h"
#include "platform/ui/base_forms.h"
#include "station/estado_estacao.h"

#include <QPointer>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableView;
class QTableWidget;
class QTimer;
class QToolButton;
class QWidget;

namespace host {
class TF_MensagemPadrao;
}
namespace ui {
class QueryTableModel;
}
namespace weighing {
class ConexaoBalanca;
class TBalanca;
}  // namespace weighing

namespace station {

class SessaoEstacao;
class IniciadorEtiqueta;
class EntradaProduto;
class CalculoTara;
class CapturaPeso;
class PesagemImpressao;
class EmissaoEtiqueta;
class Lampada;
class TF_ImpressaoEtiquetasTara;
class LotesProducao;
class PalletsPrateleiras;
class EstornoEtiqueta;
class ReimpressaoEtiqueta;
class LeiturasEtiqueta;
class ControleParadas;
class EtiquetasQuantidade;
class GraficosImpressora;
class EtiquetasPendentes;
class JobEstacao;

// Ordering of the products panel (cmbClassificar).
enum class TOrdemProdutosProcesso { DESCRICAO, CODIGO_PRODUTO, MAIS_PRODUZIDO };

class TF_ImpressaoEtiquetas : public ui::TF_Single_Form5 {
  Q_OBJECT
 public:
  TF_ImpressaoEtiquetas(SessaoEstacao& sessao, IniciadorEtiqueta& iniciador, QWidget* parent = nullptr);
  ~TF_ImpressaoEtiquetas() override;

  SessaoEstacao& sessao() { return sessao_; }
  IniciadorEtiqueta& iniciador() { return iniciador_; }

  EstadoEstacao estado;

  // Workflows.
  EntradaProduto& entrada() { return *entrada_; }
  CalculoTara& tara() { return *tara_; }
  CapturaPeso& captura() { return *captura_; }
  PesagemImpressao& pesagem() { return *pesagem_; }
  EmissaoEtiqueta& emissao() { return *emissao_; }
  weighing::ConexaoBalanca& conexao() { return *conexao_; }
  weighing::TBalanca& objBalanca() { return *objBalanca_; }
  // Workflows with forms of their own; they reach each other through the screen.
  LotesProducao& lotes() { return *lotes_; }
  PalletsPrateleiras& pallets() { return *pallets_; }
  EstornoEtiqueta& estorno() { return *estorno_; }
  ReimpressaoEtiqueta& reimpressao() { return *reimpressao_; }
  LeiturasEtiqueta& leituras() { return *leituras_; }
  ControleParadas& paradas() { return *paradas_; }
  EtiquetasQuantidade& quantidade() { return *quantidade_; }
  GraficosImpressora& graficos() { return *graficos_; }
  // Boxes of the workstation waiting for their labels (listed at opening and on a timer).
  EtiquetasPendentes& pendentes() { return *pendentes_; }

  // ---- Controls (names as the operators' manuals and the tests know them) ----
  // Top tool bar.
  QToolButton* B_SaldoProducao = nullptr;
  QLabel* lblBancoOcupado = nullptr;          // the database keeps the screen waiting
  // Right column.
  QTableView* DBCtrlGrid1 = nullptr;
  // Left column.
  QWidget* pnlProdutosProcessos = nullptr;
  QComboBox* cmbItens = nullptr;
  QComboBox* cmbClassificar = nullptr;
  QTableWidget* ctrlProdutos = nullptr;
  // Header.
  QComboBox* DBLookupComboBox2 = nullptr;
  QComboBox* cmbProcessoDetalhe = nullptr;
  QComboBox* cmbPrioridadeOP = nullptr;
  QComboBox* cmbBalanca = nullptr;
  Lampada* StatusBalanca = nullptr;
  QLabel* lblStatusBalanca = nullptr;         // what the scale connection is doing (reconnecting)
  QWidget* pnlEtiqueta = nullptr;
  QLineEdit* edtEtiqueta = nullptr;
  QLabel* Label22 = nullptr;   // lot number (the workflows go through mostrarLote)
  QLabel* Label16 = nullptr;   // lot description
  QLabel* Label14 = nullptr;   // user
  QLabel* Label15 = nullptr;   // origin
  // Product entry.
  QLineEdit* Edit2 = nullptr;
  QToolButton* SpeedButton1 = nullptr;
  QSpinBox* AdrockSpinEdit1 = nullptr;
  QDateEdit* AdrockDateTimeEdit1 = nullptr;
  QWidget* pnlDataAbate = nullptr;
  QDateEdit* dtpDataAbate = nullptr;
  // Tares.
  QGroupBox* GroupBox2 = nullptr;
  QLabel* PESO_EMBALAGEM_PLASTICA = nullptr;
  QWidget* pnlTaraRecipienteIndustrial = nullptr;
  QComboBox* cmbRecipienteIndustrial = nullptr;
  QLabel* lblTaraRecipiente = nullptr;
  QSpinBox* edtVaras = nullptr;
  QLabel* lblTaraVara = nullptr;
  QLabel* EMBALAGEM_INDIVIDUAL = nullptr;
  QLabel* EMBALAGEM_COLETIVA = nullptr;
  // Weights.
  QLabel* lblPesoBruto = nullptr;
  QLabel* lblTara = nullptr;
  QLabel* lblPesoLiq = nullptr;
  QCheckBox* CheckBox5 = nullptr;             // "Peso Padrão"
  QCheckBox* CheckBox2 = nullptr;             // "&Pesagem Automática"
  QCheckBox* CheckBox1 = nullptr;             // "&Múltiplas Etiquetas"
  QCheckBox* cbPesoPadraoVariavel = nullptr;  // "&Peso Padrão Variável"
  QDoubleSpinBox* ndtPesoPadrao = nullptr;
  QPushButton* BitBtn3 = nullptr;             // print
  QPushButton* b_Liga = nullptr;              // weighing switch (checkable)
  Lampada* LedConfirma = nullptr;
  QLabel* Label5 = nullptr;                   // product description / messages
  QFrame* pnlEtiquetaExpedida = nullptr;
  QLabel* lblConfirmaPesagem = nullptr;
  // Bottom tool bar.
  QPushButton* B_Producao = nullptr;
  QPushButton* btnProduto = nullptr;
  QPushButton* B_UltimaEtiqueta = nullptr;
  QPushButton* B_SegundaVia = nullptr;
  QPushButton* B_Estorno = nullptr;
  QPushButton* b_EstornaUltimaEtiqueta = nullptr;
  QPushButton* B_Tara = nullptr;
  QPushButton* B_Lote = nullptr;
  // Timers.
  QTimer* Timer1 = nullptr;             // scale lamp, 500 ms
  QTimer* TimerEtiquetaLida = nullptr;  // hides the issued-label panel, 4 s
  QTimer* TimerLeitorUSB = nullptr;     // keyboard barcode reader, 200 ms

  // ---- Datasets ----
  db::Query Q_Parametros;
  db::Query Q_OrdemProducao;
  db::Query Q_DetalhesProduto;
  db::Query Q_ParametroLote;
  db::Query Q_Resumo;
  db::Query Q_ProdutosProcessos;

  // ---- Operations of the screen ----
  void Habilita_Desabilita_Botoes(int situacao);
  void regraBotaoImprimir();            // showing step 10
  bool ModoCodigoBarras() const;
  void B_ProducaoClick();
  void trocaLinha();                    // closing the drop-down of DBLookupComboBox2
  void abrirParametros();               // Q_Parametros with the parameter check (silent stop when missing)
  void atualizarGridProdutosProcessos(const QVariant& idTabelaPcp, const QVariant& idProcessoProducao,
                                      bool filtraMinhaEstacao, const QString& vNomeTerminal,
                                      TOrdemProdutosProcesso ordenacao);
  void atualizarProdutos();             // the panel with the screen's current choices
  void BuscaResumoProducao(const QString& NomeUser, const QVariant& vIdOp);
  // The box list read again for an order. `emGravacao` (NUMERO_CAIXA, PESO, CODIGO_PRODUTO) is a
  // box whose label job, started last, is still recording it: it stays at the top of the list,
  // with its weight, until the plant has it or its job ended without it (undone, refused). The
  // list is redrawn only when what it shows changed.
  void lerListaCaixas(const QVariant& vIdOp, const QVariantMap& emGravacao = {});
  // The box number the reversal of the last box acts on: the selected row when it is a box the
  // plant has, else the newest such box; empty when the list holds none.
  QString caixaDaPlantaSelecionada() const;
  // The production lot in force as the header shows it (number and description); empty texts
  // clear it.
  void mostrarLote(const QString& numero, const QString& descricao);
  QString numeroLote() const;
  QString descricaoLote() const;
  void corLote(const QString& cor);     // the lot's text colour (red: the operator's own lot)
  void selecionarOrdemNaCaixa(const QVariant& idTabelaPcp);
  QVariant ordemSelecionada() const;    // ID_TABELA_PCP chosen in the order box
  // The panel over the weights (pnlEtiquetaExpedida) tells the operator what the last operation
  // did. The label job shows it after each printed label: `confirmacaoSeguinte` names what that
  // label is (a reprint, a second copy). `mostrarEtiquetaExpedida` shows a text at once, hidden
  // again by TimerEtiquetaLida, on amber for an operation that printed nothing (a reversal). Once
  // hidden the panel says "Pesagem Realizada" on green again.
  void confirmacaoSeguinte(const QString& texto);
  void mostrarEtiquetaExpedida(const QString& texto, bool semEtiqueta);
  bool painelProcessoVisivel() const;
  bool produtoCarregado() const { return Q_DetalhesProduto.active() && !Q_DetalhesProduto.isEmpty(); }
  // The product code as typed in the product box (Edit2), trimmed; empty when none.
  QString produtoDigitado() const;
  void limparBufferBalanca();           // input buffer of the scale port when connected
  void limparBuffersBalanca();          // input and output buffers
  bool balancaConectada() const;
  bool arquivoBalancaConfigurado();

  // Line values of the session (Q_Linha) by column name; null when absent.
  QVariant linha(const QString& coluna);
  int codigoEmpresa();
  double idLinha();
  QVariant idProcesso();                // selected process when the process panel is visible, else 0

  // State of a showing or line change that a parameter check stopped.
  bool mostrando() const { return mostrando_; }

  // Language of the captions (1 Portuguese, 2 Spanish, 3 English).
  void aplicarIdioma(int idioma);

  // host::StationScreenLink side.
  void aplicarRegraProcesso(bool possuiEtapas, const QVariant& idProcesso);
  void mostrarPainelEtiquetaOrdem(bool mostrar);

 signals:
  void etiquetaEmitida(const QString& numeroCaixa);

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // ---- Parts of the screen that only the screen and its own workflows use (product entry, tares,
  // weight capture, weigh and print, label issue) ----
  friend class EntradaProduto;
  friend class CalculoTara;
  friend class CapturaPeso;
  friend class PesagemImpressao;
  friend class EmissaoEtiqueta;
  QWidget* pnlProcesso = nullptr;
  QLabel* lblBalanca = nullptr;
  QLabel* lblDataImpressao = nullptr;
  QCheckBox* Checkbox_Data = nullptr;
  QLabel* lblFixar = nullptr;
  QCheckBox* cbDataFixa = nullptr;
  QLabel* PESO_EMBALAGEM = nullptr;
  QWidget* pnlOutrasTaras = nullptr;
  QLabel* lblCarretilha = nullptr;
  QLabel* lblGancheira = nullptr;
  QTimer* Timer2 = nullptr;             // weight file, 500 ms
  db::Query Q_ParametroNumeroEtiqueta;
  db::Query Q_OrdemProducaoDefault;
  db::Query Q_Prioridade_OP;
  db::Query Q_CodigoBarra;
  db::Query Q_Tara;
  db::Query Q_RecipienteIndustrial;
  db::Query qryBalanca;   // the picker rows as the scale source lists them (kept for the lamp tests)
  ui::QueryTableModel* modeloResumo = nullptr;
  static bool ExisteParametro(const db::Query& query, const QString& parametro);
  TF_ImpressaoEtiquetasTara& F_ImpressaoEtiquetasTara() { return *tara_dialogo_; }
  void regraEstorno(bool aposTrocaLinha = false);
  void regraPreEtiqueta();
  void regraModoCodigoBarras();
  void trocaProcesso();                 // closing the drop-down of cmbProcessoDetalhe
  // The reset a line or process change ends with: texts, label date, user, operation, pieces.
  void reiniciarAposTroca();
  // A change that stopped the production running says so over the weights.
  void avisarProducaoInterrompida(const QString& motivo);
  // Q_OrdemProducao and its hooks; `regraPallet` false when the caller runs the pallet rule once
  // it has chosen the order.
  void abrirOrdemProducao(const QString& codigoProduto, bool regraPallet = true);
  void preencherOrdens();               // cmbPrioridadeOP from Q_OrdemProducao
  void selecionarBalanca(int indice);   // cmbBalanca picked another scale
  QString tipoProcessoLinha();
  // Sets a caption given in Portuguese in the language in use.
  void definirTexto(QObject* controle, const QString& portugues);

  void mostrarListaCaixas();            // the box list as Q_Resumo holds it now
  // Q_Resumo just opened: the older pages the operator had scrolled to and the boxes still being
  // recorded are added to it.
  void completarListaCaixas();
  db::Rows caixasAnteriores(const QVariant& idLoteEntrada);   // the page before a box of the list
  db::Rows proximaPaginaCaixas();       // the page after the list's oldest box (the list scrolled down)
  int caixasDaPlanta() const;           // rows of Q_Resumo the plant has
  void vigiarGravacoes();               // a job that ended takes its box's row with it
  void restaurarConfirmacao();   // "Pesagem Realizada" on green, when the panel hides
  void criarControles();
  void criarDatasets();
  void conectarEventos();
  void FormCreate();
  void FormShow();
  void passosMostrar();
  void resetOperacao();                 // showing step 3
  void origemPorLinha(bool aposTrocaLinha);   // showing step 11
  void regraPesoPadraoUsuario();        // showing step 13
  void abrirParametroNumeroEtiqueta();  // showing step 14
  void carregarBalancas(bool aviso);    // showing steps 7 to 9
  void FormClose();
  void Timer1Timer();
  bool tratarTecla(QKeyEvent* event);
  void sairPecas();          // leaving the pieces box
  int pecasAoEntrar_ = -1;   // the piece count when the pieces box was entered
  void preencherLinhas();
  void preencherProcessos();
  void cliqueProduto(int linha);
  void Checkbox_DataClick();
  void CheckBox1Click();

  SessaoEstacao& sessao_;
  IniciadorEtiqueta& iniciador_;
  std::unique_ptr<weighing::TBalanca> objBalanca_;
  weighing::ConexaoBalanca* conexao_ = nullptr;
  std::unique_ptr<EntradaProduto> entrada_;
  std::unique_ptr<CalculoTara> tara_;
  std::unique_ptr<CapturaPeso> captura_;
  std::unique_ptr<PesagemImpressao> pesagem_;
  std::unique_ptr<EmissaoEtiqueta> emissao_;
  TF_ImpressaoEtiquetasTara* tara_dialogo_ = nullptr;
  std::unique_ptr<LotesProducao> lotes_;
  std::unique_ptr<PalletsPrateleiras> pallets_;
  std::unique_ptr<EstornoEtiqueta> estorno_;
  std::unique_ptr<ReimpressaoEtiqueta> reimpressao_;
  std::unique_ptr<LeiturasEtiqueta> leituras_;
  std::unique_ptr<ControleParadas> paradas_;
  std::unique_ptr<EtiquetasQuantidade> quantidade_;
  std::unique_ptr<GraficosImpressora> graficos_;
  EtiquetasPendentes* pendentes_ = nullptr;   // a child object of the screen
  bool mostrando_ = false;
  bool fechando_ = false;
  bool preenchendo_ = false;
  int empresaBalancas_ = 0;
  QStringList sqlProdutosBase_;
  std::vector<std::vector<QVariant>> caixasMostradas_;   // the rows the box list shows
  // A box whose label job is still recording it, with the job and the order it belongs to.
  struct CaixaEmGravacao {
    QVariantMap linha;
    QVariant ordem;
    std::shared_ptr<JobEstacao> job;
  };
  std::vector<CaixaEmGravacao> emGravacao_;   // newest first
  QTimer* vigiaGravacao_ = nullptr;
  int caixasPedidas_ = 0;        // plant rows the list holds after the operator scrolled (0: the first page)
  bool haCaixasAnteriores_ = false;
  QVariant ordemDaLista_;        // the order and process the list shows
  QVariant processoDaLista_;
};

// The station screen as the login opens it.
class LinkEstacao : public host::StationScreenLink {
 public:
  LinkEstacao(std::unique_ptr<SessaoEstacao> sessao, std::unique_ptr<IniciadorEtiqueta> iniciador,
              QWidget* parent = nullptr);
  ~LinkEstacao() override;
  QDialog* dialog() override;
  void aplicarRegraProcesso(bool possuiEtapas, const QVariant& idProcesso) override;
  void mostrarPainelEtiquetaOrdem(bool mostrar) override;
  TF_ImpressaoEtiquetas& tela() { return *tela_; }

 private:
  std::unique_ptr<SessaoEstacao> sessao_;
  std::unique_ptr<IniciadorEtiqueta> iniciador_;
  std::unique_ptr<TF_ImpressaoEtiquetas> tela_;
};

}  // namespace station
