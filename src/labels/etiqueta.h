#pragma once
// The label record: the complete description of one label job (what to record, validate, print
// and where), built by the station and copied into the job. A plain value struct; the job works
// on its own copy.
//
// Value kinds: "variant" fields are QVariant (an invalid or null QVariant is empty/null);
// extended-precision weights and limits are long double; references to screen objects are
// RefTela handles (empty when the record has no such object).
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <vector>

class QProgressBar;
class QStatusBar;
class QTimer;
class QWidget;

namespace db {
class Query;
}

namespace labels {

// A screen object of the station that the record refers to but does not own. The label job never
// uses it on its own thread: it hands it to the station's delegate, which acts on the UI thread.
template <class T>
class RefTela {
 public:
  RefTela() = default;
  explicit RefTela(T* objeto) : objeto_(objeto) {}
  T* get() const { return objeto_; }
  explicit operator bool() const { return objeto_ != nullptr; }
  void reset() { objeto_ = nullptr; }
  bool operator==(const RefTela&) const = default;

 private:
  T* objeto_ = nullptr;
};

// One slaughter lot of the box and its pieces.
struct TLoteAbate {
  QVariant idLoteAbate;
  QVariant quantidadePeca;
};

// One internal (unit) label the operator confirmed for the box.
struct TEtiquetaInterna {
  QVariant id;                 // ZENTA_PCP.ETIQUETA_INTERNA.ID_ETIQUETA_INTERNA
  QString codigoProduto;
  QString codigoBarra;         // the 22 digits read
  bool operator==(const TEtiquetaInterna&) const = default;
};

// The pallet rule of the box's order item, for an item that puts its boxes on pallets: the box's
// pallet is checked again where the entry is recorded, and a pallet opened there takes the values
// the station writes when it opens one.
struct TPalletItem {
  bool ativo = false;                 // the item puts its boxes on pallets
  double idItemTabelaPcp = 0;
  double programado = 0;              // quantidade_produzida_pallet
  bool porCaixa = true;               // counted in boxes (unit 'C'), else by the boxes' weight
  bool distinto = false;              // pallet_distinto: each workstation builds its own pallets
  QString nomeTerminal;
  double sequencialProduto = 0;
  double codigoAlmoxarifado = 0;
  double desmontarAutomatico = 0;
};

struct TEtiqueta {
  RefTela<QProgressBar> BarraProgressao;        // gauge: maximum = labels, +1 per label
  RefTela<QStatusBar> BarraStatus;              // progress texts
  RefTela<db::Query> Q_Rastreabilidade;         // piece traceability, reopened after each label
  RefTela<db::Query> Q_Resumo;                  // production summary, reopened after each label
  RefTela<db::Query> Q_BuscaPallet;             // open pallet, reopened after each label
  RefTela<db::Query> Q_SaldoProducao;           // production balance, reopened after each label
  qint32 iteracaoEtiquetas = 0;                 // 1-based number of the label within the job
  bool geraLoteEntrada = false;
  bool geraProducaoAutomatica = false;
  bool validaTesteira = false;
  bool seta2ViaImpressa = false;
  QVariant idMotivoSegundaVia;
  bool validaPcPrdRastreabilidade = false;
  bool atualizaPrateleira = false;
  bool usaSpoolImpressora = false;              // print files through the spooler; no print lock
  bool imprimeTesteira = false;
  bool utilizaRendimento = false;
  bool OrdemProducaoGenerica = false;
  bool retornoValidacaoTesteira = false;        // outcome of the last label (written by the job)
  qint32 qtdEtiquetas = 0;                      // 0 or less counts as 1
  bool validaQtdMinima = false;
  qint32 qtdPcMinima = 0;
  bool validaQtdMaxima = false;
  qint32 qtdPcMaxima = 0;
  bool validaPesoMinimoMaximo = false;
  long double pesoMinimo = 0;
  long double pesoMaximo = 0;
  bool ImprimePallet = false;
  double PreEtiquetaID = 0;
  double PreEtiquetaQtdePecas = 0;
  QString PreEtiquetasLeitura;
  QVariant idLoteEntradaGerado;                 // entry recorded for the current label (job)
  QString origemProcessoLinha;                  // "D", "M", "T", "E", "I"
  QString operacaoProcessoTela;                 // "PR"
  double sequencialProduto = 0;
  QString codigoProduto;
  QString unidadeMedidaProduto;                 // "U" counts boxes, else weight
  QString tipoPrateleira;                       // "P" product shelves, "A" loose shelves
  QString portaImpressora;
  qint32 qtdPC = 0;
  bool validaTara = false;
  long double tara = 0;
  long double taraEmbalagem = 0;
  long double taraCaixa = 0;
  bool validaPeso = false;
  long double pesoLiquido = 0;
  long double pesoBruto = 0;
  QDateTime dataProducao;
  QDateTime dataImpressa;
  bool validarDataValidade = false;
  QDateTime dataValidade;
  QVariant dataAbate;
  QVariant dataCongelamento;
  QVariant sexo;
  qint32 producao = 0;
  qint32 reimpressao = 0;
  qint32 reprocessamento = 0;
  qint32 reclassificacao = 0;
  double tipoMovimento = 0;
  QString especieMovimento;
  QString numeroCaixa;                          // "ISENTO" exempts the job from numbering
  QString codigoSif;
  double numeroLote = 0;
  double idParametroLote = 0;
  QVariant idLocalProducao;
  QVariant tipoEmbalagem;
  QVariant idOrdemVenda;
  QVariant idTabelaPcp;
  QVariant idItemTabelaPcp;
  QVariant idLoteAnteriorRep;
  QString cracha;
  QVariant idCarcacaPesagem;
  QVariant idLoteEntrada;                       // existing entry (reprints); empty for a new label
  qint32 banda = 0;
  long double idLinhaProducao = 0;
  QVariant codigoEmpresa;
  bool validaIdiomaProduto = false;
  QVariant idIdioma;
  double idLayoutImpressao = 0;                 // primary layout (ZENTA_VEN.LAYOUT_EXP)
  double idLayoutImpressaoSecundaria = 0;       // secondary layout, 0 or less when none
  bool imprimeCodigoFabricaCodBar = false;
  QString codigoFabricaCodBar;
  QString sqlFixaImpressao;                     // replaces the layout's data query when not blank
  QVariant codigoCliente;
  QVariant codigoProdutoSimilar;
  QVariant sequencialProdutoSimilar;
  QVariant idPallet;
  TPalletItem palletItem;                       // pallet mode of the box's item (recording)
  QVariant idGancheira;
  qint16 atualizaLoteAbate = 0;
  QString nomeTerminal;
  std::vector<TLoteAbate> listaLoteAbate;
  double pesoPadraoReal = 0;
  bool utilizaProcessoProducao = false;
  double idProcesso = 0;
  QString agruparProcesso;
  RefTela<QWidget> pnlConfirmaPesagem;          // shown for 800 ms after each good label
  RefTela<QTimer> TimerConfirmaPesagem;
  double qtdeVara = 0;
  double idRecipienteIndustrial = 0;
  double taraTotalVara = 0;
  double pesoRecipiente = 0;
  // The internal labels confirmed for this box, by value: exactly these are linked to the first
  // box the job records (and to no other label of the job).
  std::vector<TEtiquetaInterna> etiquetasInternasCaixa;
  QString rastreabilidade;
  RefTela<db::Query> Q_ParametrosAdicionais;
  bool etiquetaInterna = false;
  bool atualizarQuantidadeEtiquetasInternasImpressas = false;
  QString dataBaseName;                         // blank means "data_base"
  bool setaImpressaoClassificacaoFinalRastreabilidade = false;
  QString codigoBarrasEtiquetaInterna;
  QVariant idRecepcaoOrigem;
  QVariant idRastreioOrigem;
  bool etiquetaRetornoMateriaPrima = false;
  double pesoRetornoMateriaPrima = 0;
  double qtdeEtiquetaRetorno = 0;
};

}  // namespace labels
