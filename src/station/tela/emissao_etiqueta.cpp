/*
 * Issues a box label: the screen, the station state and some database readings are gathered into
 * one label record, which goes to a job on another thread, and the screen is then made ready for
 * the next box. Before gathering, the product, order, lot, line, process and user are compared
 * with those of the last box; when one differs, the readings kept between boxes are dropped and
 * read again on demand. Order matters, because pieces, pre-label data and confirmed internal
 * labels must be in the record before their sources are reset. After the hand-over the box list
 * shows the box as a local row and the printed-date controls are worked out again.
 */
#include "station/tela/emissao_etiqueta.h"

#include "host/session_services.h"
#include "labels/emissao_etiqueta.h"
#include "labels/leituras_guardadas.h"
#include "labels/numeracao_caixa.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/plant_file.h"
#include "platform/ui/prompter.h"
#include "platform/ui/query_model.h"
#include "station/iniciador_etiqueta.h"
#include "station/leituras/leituras_etiqueta.h"
#include "station/lotes/lotes_producao.h"
#include "station/pallets/pallets_prateleiras.h"
#include "station/quantidade/etiquetas_quantidade.h"
#include "station/regras_estacao.h"
#include "station/sessao_estacao.h"
#include "station/tela/entrada_produto.h"
#include "station/tela/impressao_etiquetas.h"
#include "station/widgets_estacao.h"


#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTimer>

namespace station {

namespace {

labels::LeiturasGuardadas& guardadas() { return labels::LeiturasGuardadas::instancia(); }

// Text of a value as part of a key. Blanks at the ends are cut, so a padded and an unpadded code
// give the same key, and a null gives "-".
QString textoChave(const QVariant& v) { return db::isNull(v) ? QStringLiteral("-") : db::toText(v).trimmed(); }

// The flags of the lot parameters a label takes (Q_ParametroLote of the company and lot).
struct FlagsLote {
  // A flag counts as on only when it equals 1; the zeros stand for a lot without a parameter row,
  // which leaves its checks off.
  double retornoMateriaPrima = 0;
  double validaPeso = 0;
  double validaQtdePeca = 0;
};

// The company's box-number parameters (Q_ParametroNumeroEtiqueta, read for every box: the mask
// is the company's and the following labels of the job read it too).
struct NumeracaoEmpresa {
  // False when the company has no row; the label then gets an empty SIF and no factory code in its
  // barcode.
  bool existe = false;
  labels::ParametrosNumeroCaixa parametros;
  double imprimeEmpresa = 0;
};

// The line process row of a label.
struct ProcessoLinha {
  bool existe = false;
  QString agrupar;
  double idProcesso = 0;
  // Processes of the line with the same AGRUPAR, this row included, so a process alone in its
  // group has 1, not 0.
  double irmaos = 0;
};

// The primary layout found for a product and order, with its ATIVO flag.
struct LayoutPrimario {
  // Stays 0 when neither the order item nor the material gives a layout.
  double id = 0;
  bool inativo = false;
};

}  // namespace

EmissaoEtiqueta::EmissaoEtiqueta(TF_ImpressaoEtiquetas& tela) : tela_(tela) {}

// Switches the kept readings off only if this object switched them on, which happens at the first
// label and not in the constructor.
EmissaoEtiqueta::~EmissaoEtiqueta() {
  if (vigiando_) guardadas().ativar(false);
}

// Drops the kept readings when something they depend on has changed since the last call. Must run
// before the first reading through guardadas() of a label, otherwise the lot flags or layout of
// the previous product could be used for this one.
void EmissaoEtiqueta::renovaLeiturasDoProduto() {
  // The connection is made once, on the first call; repeating it would run the handler several
  // times for each change. vigiaProduto_ is the context object, so the connection ends when that
  // member is destroyed.
  if (!vigiando_) {
    // A product named in the product box (typed, picked, read by a reader, even the same one
    // again) is a new choice: what was kept for the last one is read anew.
    QObject::connect(tela_.Edit2, &QLineEdit::textChanged, &vigiaProduto_, [this] { esquecerLeiturasDoProduto(); });
    vigiando_ = true;
    guardadas().ativar(true);
  }
  const bool detalhes = tela_.produtoCarregado();
  // Without a loaded product, or when the query lacks the field, the part is "-", so loading or
  // unloading a product also changes the key.
  auto det = [&](const char* c) {
    const QString nome = QString::fromLatin1(c);
    return detalhes && tela_.Q_DetalhesProduto.hasField(nome) ? textoChave(tela_.Q_DetalhesProduto.fieldByName(nome).value())
                                                              : QStringLiteral("-");
  };
  // The plant file's path and the user are in the key too: another database or another login on
  // the same screen starts with fresh readings.
  const QStringList chave{host::dataBase().connection().plant().path(),
                          e().codigo_produto_new.isEmpty() ? tela_.Edit2->text().trimmed() : e().codigo_produto_new,
                          det("CODIGO_PRODUTO"),
                          det("ID_TABELA_PCP"),
                          det("ID_ITEM_TABELA_PCP"),
                          tela_.Label22->text().trimmed(),
                          textoChave(tela_.codigoEmpresa()),
                          textoChave(tela_.idLinha()),
                          textoChave(tela_.idProcesso()),
                          host::UsuarioAtual()};
  // The line break keeps neighbouring parts apart: "1" and "23" would otherwise join to the same
  // text as "12" and "3".
  const QString k = chave.join(QLatin1Char('\n'));
  if (k == chaveLeituras_) return;
  chaveLeituras_ = k;
  guardadas().esquecer();
}

// Tells whether the box list as last read holds this number. A closed list counts as not showing
// it, which makes the caller read the list again.
bool EmissaoEtiqueta::listaMostraCaixa(const QString& numero) {
  const db::Query& r = tela_.Q_Resumo;
  if (!r.active()) return false;
  for (int i = 0; i < r.recordCount(); ++i)
    if (db::toText(r.result().value(static_cast<size_t>(i), QStringLiteral("NUMERO_CAIXA"))) == numero) return true;
  return false;
}

// The key is cleared along with the readings, so the next label finds a different key and stores
// its own even if the product comes out the same.
void EmissaoEtiqueta::esquecerLeiturasDoProduto() {
  chaveLeituras_.clear();
  guardadas().esquecer();
}

EstadoEstacao& EmissaoEtiqueta::e() { return tela_.estado; }

QString EmissaoEtiqueta::primeiroNumeroCaixa(const labels::ParametrosNumeroCaixa& parametros) {
  // The same builder as the job's following labels (labels/numeracao_caixa), with the first-label rule.
  return labels::GeraNumeroCaixaEstacao(parametros, db::toText(tela_.linha(QStringLiteral("CODIGO_FABRICA"))));
}

// Builds the label of the current box, starts its job and returns the box number, or an empty text
// when the product box is empty; nothing has been changed in that case. The number returned does
// not mean the box is recorded: the job is still running then. `numeroCaixaInformado` replaces the
// generated number, and `somenteImprime` leaves out the conveyor check and the shelf update.
QString EmissaoEtiqueta::ImprimeEtiqueta(int qtdEtiquetas, const QString& numeroCaixaInformado, bool somenteImprime) {
  EstadoEstacao& s = e();
  // 1.
  if (tela_.Edit2->text().trimmed().isEmpty()) return {};
  // What was kept for the product, order and lot of the last box is read again for another one.
  renovaLeiturasDoProduto();
  const db::Query& d = tela_.Q_DetalhesProduto;
  const bool detalhes = tela_.produtoCarregado();
  // Gives an invalid QVariant when no product is loaded or the field is missing, so the steps
  // below can ask for optional columns without testing each time.
  auto det = [&](const char* c) -> QVariant {
    const QString nome = QString::fromLatin1(c);
    return detalhes && d.hasField(nome) ? d.fieldByName(nome).value() : QVariant();
  };
  labels::TEtiqueta etq;
  // 3.
  if (db::isNull(s.utiliza_rendimento)) {
    // A missing setting is stored as 0 rather than null; the null test above then fails for the
    // next box and the setting is not read again.
    const QVariant v = host::LeConfiguracao(QStringLiteral("utiliza_rendimento"));
    s.utiliza_rendimento = db::isNull(v) ? QVariant(0) : v;
  }
  // 4.
  etq.geraLoteEntrada = true;
  etq.geraProducaoAutomatica = s.vPreEtiquetasID > 0;
  // The pre-label's data is copied now because vPreEtiquetasID goes back to 0 at the end of this
  // method.
  if (etq.geraProducaoAutomatica) {
    etq.PreEtiquetaID = s.vPreEtiquetasID;
    etq.PreEtiquetasLeitura = s.vPreEtiquetasEtiqueta;
    etq.PreEtiquetaQtdePecas = s.vPreEtiquetasQtdePecas;
  }
  // 5. The product code entered (a portioned label's product, not the label text).
  etq.validaTesteira = !somenteImprime;
  etq.imprimeTesteira = ImprimirEtiqueta(s.codigo_produto_new.isEmpty() ? tela_.Edit2->text().trimmed() : s.codigo_produto_new);
  etq.pesoPadraoReal = s.vPesoPadraoReal;
  etq.qtdEtiquetas = qtdEtiquetas;
  // 6. Weights.
  // The lot's parameters: read once while the station keeps its product, order and lot.
  const double numeroLote = lerPeso(tela_.Label22->text()).value_or(0);
  // The lot number goes into the key with 15 significant digits. With the usual 6, lots 1234567
  // and 1234568 would both become 1.23457e+06 and share one set of flags.
  const FlagsLote flagsLote = guardadas().lembra<FlagsLote>(
      host::dataBase(), QStringLiteral("ParametroLote|%1|%2").arg(textoChave(tela_.codigoEmpresa())).arg(numeroLote, 0, 'g', 15),
      [&] {
        db::Query& lote = tela_.Q_ParametroLote;
        lote.close();
        lote.paramByName(QStringLiteral("CODIGO_EMPRESA")).setFloat(tela_.codigoEmpresa());
        lote.paramByName(QStringLiteral("NUMERO_LOTE")).setFloat(numeroLote);
        lote.open();
        // A lot without a row gives 0 for the three columns, so its flags are simply off.
        auto campo = [&lote](const char* c) { return lote.isEmpty() ? 0.0 : lote.fieldByName(QString::fromLatin1(c)).asFloat(); };
        return FlagsLote{campo("RETORNO_MATERIA_PRIMA"), campo("VALIDA_PESO"), campo("VALIDA_QTDE_PECA")};
      });
  // Read before the slaughter-lot step further down sets this box back to 0.
  const int pecas = tela_.AdrockSpinEdit1->value();
  // The per-piece return needs the flag of the product, the flag of the lot and more than one
  // piece; with one piece the label takes the ordinary weights.
  const bool porPeca = detalhes && db::toFloat(det("RETORNO_MP_ETIQUETA_POR_PECA")) == 1 &&
                       flagsLote.retornoMateriaPrima == 1 && pecas > 1;
  const PesosEtiqueta p = pesosEtiqueta(s, porPeca, pecas);
  etq.pesoLiquido = p.pesoLiquido;
  etq.pesoBruto = p.pesoBruto;
  etq.tara = p.tara;
  etq.taraEmbalagem = p.taraEmbalagem;
  etq.taraCaixa = p.taraCaixa;
  etq.qtdPC = p.qtdPC;
  if (porPeca) {
    etq.etiquetaRetornoMateriaPrima = true;
    // Taken from the state and not from the weights worked out above, which were asked for per
    // piece in this case.
    etq.pesoRetornoMateriaPrima = s.Peso_Gravar;
    etq.qtdeEtiquetaRetorno = qtdEtiquetas;
  }
  // 7. Box number.
  db::Query& n = tela_.Q_ParametroNumeroEtiqueta;
  n.close();
  n.paramByName(QStringLiteral("CODIGO_EMPRESA")).setFloat(tela_.codigoEmpresa());
  n.open();
  NumeracaoEmpresa numeracao;
  numeracao.existe = !n.isEmpty();
  if (numeracao.existe) {
    numeracao.parametros.formatoNumeroCaixa = n.fieldByName(QStringLiteral("FORMATO_NUMERO_CAIXA")).asString();
    numeracao.imprimeEmpresa = n.fieldByName(QStringLiteral("IMPRIME_EMPRESA")).asFloat();
    numeracao.parametros.imprimeEmpresa = numeracao.imprimeEmpresa == 1;
    numeracao.parametros.sif = n.fieldByName(QStringLiteral("SIF")).asString();
  }
  // A number handed in is used exactly as given; the company's mask then plays no part in it.
  const QString numero = numeroCaixaInformado.isEmpty() ? primeiroNumeroCaixa(numeracao.parametros) : numeroCaixaInformado;
  etq.numeroCaixa = numero;
  // 8. Production day and label date of this moment (a night shift may have crossed midnight or
  // the start of the production day since the product was entered).
  tela_.entrada().RenovaDatasProducao();
  // 9. Shelf.
  etq.atualizaPrateleira = false;
  // Shelf updating needs both the line origin and its own parameter: D and E follow
  // UTILIZA_ESTOCAGEM_PRODUCAO, M follows UTILIZA_ESTOCAGEM_MIUDOS. Other origins leave it off
  // whatever controla_prateleira says.
  if (!somenteImprime) {
    const QString o = tela_.sessao().v_origem();
    auto par = [this](const char* c) { return tela_.Q_Parametros.fieldByName(QString::fromLatin1(c)).asFloat() == 1; };
    if (((o == QLatin1String("D") || o == QLatin1String("E")) && par("UTILIZA_ESTOCAGEM_PRODUCAO")) ||
        (o == QLatin1String("M") && par("UTILIZA_ESTOCAGEM_MIUDOS")))
      etq.atualizaPrateleira = s.controla_prateleira;
  }
  etq.tipoPrateleira = s.tipo_prateleira;
  // 10-11.
  etq.imprimeCodigoFabricaCodBar = numeracao.existe && numeracao.imprimeEmpresa == 1;
  etq.codigoFabricaCodBar = db::toText(tela_.linha(QStringLiteral("CODIGO_FABRICA")));
  // This date and the printed date below must be read after RenovaDatasProducao, or a label made
  // just after midnight would carry the dates of the product entry.
  etq.dataProducao = db::toDateTime(s.data_producao);
  etq.dataImpressa = QDateTime(s.p_data, QTime(0, 0));
  etq.OrdemProducaoGenerica = s.generica == 0;
  etq.utilizaRendimento = db::toFloat(s.utiliza_rendimento) == 1;
  etq.origemProcessoLinha = tela_.sessao().v_origem();
  etq.operacaoProcessoTela = s.Operacao;
  // 12.
  etq.numeroLote = lerPeso(tela_.Label22->text()).value_or(0);
  etq.validaPeso = true;
  // The cast cuts decimals and does not round: 2.9 pieces become 2.
  etq.qtdPcMinima = static_cast<qint32>(db::toFloat(det("QTD_MINIMA_PECAS")));
  etq.qtdPcMaxima = static_cast<qint32>(db::toFloat(det("QTD_MAXIMA_PECAS")));
  etq.unidadeMedidaProduto = db::toText(det("TIPO_UNIDADE_MEDIDA"));
  // 13.
  etq.idIdioma = s.idioma != 0 ? QVariant(s.idioma) : QVariant(s.idioma_padrao);
  etq.idLayoutImpressao = buscaLayoutImpressao();
  etq.idLayoutImpressaoSecundaria = buscaLayoutImpressaoSecundario();
  etq.portaImpressora = tela_.sessao().portaImpressora().trimmed();
  // 14. Lot parameters.
  s.validaPesoMinimoMaximo = flagsLote.validaPeso == 1;
  etq.validaPesoMinimoMaximo = s.validaPesoMinimoMaximo;
  // One lot flag governs both limits; the minimum cannot be checked without the maximum.
  etq.validaQtdMinima = etq.validaQtdMaxima = flagsLote.validaQtdePeca == 1;
  etq.pesoMinimo = s.peso_minimo;
  etq.pesoMaximo = s.peso_maximo;
  // 15.
  etq.codigoSif = numeracao.existe ? numeracao.parametros.sif : QString();
  etq.idParametroLote = s.parametro_lote;
  etq.tipoEmbalagem = 1;
  etq.tipoMovimento = s.tipo_movimento;
  etq.validaTara = true;
  etq.idLinhaProducao = tela_.idLinha();
  etq.codigoEmpresa = tela_.codigoEmpresa();
  // 16.
  etq.producao = 1;
  etq.reimpressao = 0;
  etq.reprocessamento = 0;
  etq.reclassificacao = s.reclassifica ? 1 : 0;
  etq.idLoteAnteriorRep = QVariant();
  // 17. Movement kind.
  if (s.v_especieReprocessamento.isEmpty()) s.v_especieReprocessamento = QStringLiteral("REP");
  if (s.v_especieReclassificacao.isEmpty()) s.v_especieReclassificacao = QStringLiteral("RCL");
  // A null parameter leaves tipoMovimento as it was set from the state above. Reprocessing is
  // tested first, so a lot with operation RP stays a reprocessing even when reclassifica is on.
  const db::Field reproc = tela_.Q_Parametros.fieldByName(QStringLiteral("REPROCESSAMENTO"));
  const db::Field reclass = tela_.Q_Parametros.fieldByName(QStringLiteral("RECLASSIFICACAO"));
  if (s.operacao_lote == QLatin1String("RP")) {
    etq.especieMovimento = s.v_especieReprocessamento;
    if (!reproc.isNull()) etq.tipoMovimento = reproc.asFloat();
  } else if (s.reclassifica || s.operacao_lote == QLatin1String("RC")) {
    etq.especieMovimento = s.v_especieReclassificacao;
    if (!reclass.isNull()) etq.tipoMovimento = reclass.asFloat();
  } else {
    etq.especieMovimento = s.v_especieMovimento;
  }
  // 18-20. Dates.
  const QDateTime pData(s.p_data, QTime(0, 0));
  const double diasValidade = db::toFloat(det("DIAS_VALIDADE"));
  const double diasCongelamento = db::toFloat(det("DIAS_CONGELAMENTO"));
  // Outside origin T the expiry date is looked for in three places: the product's own
  // DATA_VALIDADE, then the printed date plus DIAS_VALIDADE, then the days read from the product
  // table. Printed on 10 March with 30 days, the box expires on 9 April. Origin T goes by the days
  // alone and ignores DATA_VALIDADE.
  if (s.Origem != QLatin1String("T")) {
    if (!db::isNull(det("DATA_VALIDADE"))) etq.dataValidade = db::toDateTime(det("DATA_VALIDADE"));
    else if (diasValidade > 0) etq.dataValidade = pData.addDays(static_cast<qint64>(diasValidade));
    else
      etq.dataValidade = pData.addDays(static_cast<qint64>(db::toFloat(
          host::BuscaValor(QStringLiteral("ZENTA_VEN.PRODUTO"), QStringLiteral("DIAS_VALIDADE"),
                           QStringLiteral("CODIGO_PRODUTO"), db::toText(det("CODIGO_PRODUTO"))))));
  } else {
    etq.dataValidade = pData.addDays(static_cast<qint64>(diasValidade));
  }
  etq.dataAbate = db::isNull(det("DATA_ABATE")) ? QVariant() : det("DATA_ABATE");
  if (s.Origem != QLatin1String("T") && diasCongelamento > 0) {
    etq.dataCongelamento = pData.addDays(static_cast<qint64>(diasCongelamento));
    etq.sexo = db::isNull(det("SEXO")) ? QVariant() : QVariant(db::toText(det("SEXO")));
  }
  // 21.
  if (detalhes) {
    // Without a loaded product these fields keep their defaults; the receiving-order step further
    // down relies on that when it tests idTabelaPcp for null.
    etq.idOrdemVenda = det("ID_ORDEM_VENDA");
    etq.idTabelaPcp = det("ID_TABELA_PCP");
    etq.idItemTabelaPcp = det("ID_ITEM_TABELA_PCP");
    etq.sequencialProduto = db::toFloat(det("SEQUENCIAL_PRODUTO"));
    etq.codigoProduto = db::toText(det("CODIGO_PRODUTO"));
  }
  etq.idLocalProducao = tela_.sessao().UsandoLocalProducao() ? tela_.sessao().ID_Local_Producao() : QVariant();
  // 22.
  etq.validaPcPrdRastreabilidade = s.utilizaControlePC;
  etq.nomeTerminal = s.nomeTerminal;
  if (s.utilizaControlePC) etq.Q_Rastreabilidade = labels::RefTela<db::Query>(&tela_.leituras().Q_Rastreabilidade);
  etq.Q_Resumo = labels::RefTela<db::Query>(&tela_.Q_Resumo);
  // 23-25. Pallet, quantity dialog, slaughter lots.
  if (!tela_.Q_OrdemProducao.isEmpty() &&
      tela_.Q_OrdemProducao.fieldByName(QStringLiteral("IMPRIME_ETIQUETA_PALLET")).asFloat() == 1)
    tela_.pallets().palletEtiqueta(etq);
  if (s.replicar == 1) tela_.quantidade().progressoEtiqueta(etq);
  tela_.quantidade().saldoEtiqueta(etq);
  if (db::toFloat(det("LOTE_ABATE_ETIQUETA")) == 1 && tela_.lotes().painelLoteAbateVisivel()) {
    etq.atualizaLoteAbate = 1;
    tela_.lotes().lotesAbateEtiqueta(etq);
    // Blocks the spin box's signals, so the reset to 0 is not handled as a piece count entered by
    // the operator. The label already has its count.
    const QSignalBlocker bloqueio(tela_.AdrockSpinEdit1);
    tela_.AdrockSpinEdit1->setValue(0);
  }
  // 26. Line process.
  if (tela_.painelProcessoVisivel()) {
    const ProcessoLinha processo = guardadas().lembra<ProcessoLinha>(
        host::dataBase(), QStringLiteral("ProcessoLinha|%1|%2").arg(textoChave(tela_.idProcesso()), textoChave(tela_.idLinha())), [&] {
          // The inner count compares AGRUPAR with the row's own value. In SQL a null equals
          // nothing, so a process without a group counts 0 and is treated as standing alone.
          const db::Rows r = host::dataBase().connection().select(
              QStringLiteral("SELECT /*PRG# 4902*/ LP.AGRUPAR, LP.ID_PROCESSO,"
                             " (SELECT COUNT(*) FROM ZENTA_PCP.LINHA_PRODUCAO_PROCESSO X"
                             "   WHERE X.ID_LINHA_PRODUCAO = LP.ID_LINHA_PRODUCAO AND X.AGRUPAR = LP.AGRUPAR) POSSUI_PROCESSO_IRMAO"
                             " FROM ZENTA_PCP.LINHA_PRODUCAO_PROCESSO LP WHERE LP.ID_PROCESSO = :P AND LP.ID_LINHA_PRODUCAO = :L"),
              {{QStringLiteral("P"), db::toFloat(tela_.idProcesso())}, {QStringLiteral("L"), tela_.idLinha()}});
          ProcessoLinha p;
          p.existe = !r.empty();
          if (p.existe) {
            p.agrupar = db::toText(r.rows[0][0]);
            p.idProcesso = db::toFloat(r.rows[0][1]);
            p.irmaos = db::toFloat(r.rows[0][2]);
          }
          return p;
        });
    if (processo.existe) {
      etq.agruparProcesso = processo.agrupar;
      etq.idProcesso = processo.idProcesso;
      // The row counts itself, so only 2 or more means that another process shares the group: 1
      // gives false, 2 gives true.
      etq.utilizaProcessoProducao = processo.irmaos > 1;
    }
    tela_.edtEtiqueta->clear();
  }
  // 27. Confirmation panel, container and rods.
  etq.pnlConfirmaPesagem = labels::RefTela<QWidget>(tela_.pnlEtiquetaExpedida);
  etq.TimerConfirmaPesagem = labels::RefTela<QTimer>(tela_.TimerEtiquetaLida);
  // isVisibleTo asks whether the panel is shown within the screen, so the answer does not depend
  // on the screen itself being visible at this moment.
  if (tela_.pnlTaraRecipienteIndustrial->isVisibleTo(&tela_) && tela_.Q_RecipienteIndustrial.active() &&
      !tela_.Q_RecipienteIndustrial.isEmpty()) {
    etq.idRecipienteIndustrial = tela_.Q_RecipienteIndustrial.fieldByName(QStringLiteral("ID_RECIPIENTE_INDUSTRIAL")).asFloat();
    etq.pesoRecipiente = tela_.Q_RecipienteIndustrial.fieldByName(QStringLiteral("PESO")).asFloat();
  }
  etq.taraTotalVara = s.vTaraTotalVara;
  etq.qtdeVara = tela_.edtVaras->value();
  // The internal labels the operator confirmed travel with the box, by value.
  etq.etiquetasInternasCaixa = tela_.leituras().etiquetasDaCaixa();
  // 28. Receiving order of the raw material.
  if (db::toFloat(tela_.linha(QStringLiteral("OBRIGA_ORDEM_RECEBIMENTO_OP"))) == 1 && !db::isNull(etq.idTabelaPcp)) {
    const db::Rows r = host::dataBase().connection().select(
        QStringLiteral("SELECT /*PRG# 4902*/ ID_RECEPCAO_PRODUTO, ID_RECEPCAO_ITEM_RASTREADO FROM ZENTA_PCP.ORDEM_PRODUCAO"
                       " WHERE ID_TABELA_PCP = :T AND ID_RECEPCAO_PRODUTO IS NOT NULL"),
        {{QStringLiteral("T"), etq.idTabelaPcp}});
    // Only the first row is used when the order has several receptions. A tracked item of 0 means
    // none, and idRastreioOrigem is then left unset.
    if (!r.empty()) {
      etq.idRecepcaoOrigem = r.rows[0][0];
      if (db::toFloat(r.rows[0][1]) != 0) etq.idRastreioOrigem = r.rows[0][1];
    }
  }
  // 29.
  if (etq.PreEtiquetaID > 0) tela_.Edit2->setReadOnly(false);
  // 30. The job starts on its own thread; the station does not wait.
  ultima_ = etq;
  // The record has to be complete here: no field of it is set after this call, and ultima_ already
  // holds its copy.
  tela_.iniciador().CriarEtq(etq, false);
  s.validou = false;
  // 31.
  s.vProdutoExigeLeituraEtiqueta = db::toFloat(det("EXIGE_ETIQUETA_INTERNA")) == 1;
  // The next box of such a product needs its own internal labels; those of this box have already
  // gone into the record.
  if (s.vProdutoExigeLeituraEtiqueta) tela_.leituras().esquecerEtiquetasInternas();
  // 32. The box is shown at the top of the list as a local row until the plant has it.
  const QVariantMap caixaEmGravacao{{QStringLiteral("NUMERO_CAIXA"), numero},
                                    {QStringLiteral("PESO"), static_cast<double>(etq.pesoLiquido)},
                                    {QStringLiteral("CODIGO_PRODUTO"), etq.codigoProduto}};
  // The job is already running, so a failed list reading must not leave this method: the caller
  // would miss the number and the state below would keep the values of a box already issued.
  try {
    tela_.lerListaCaixas(tela_.ordemSelecionada(), caixaEmGravacao);
  } catch (const std::exception&) {
    s.validou = false;
  }
  // 33.
  s.segunda_via = false;
  s.numero_caixa.clear();
  // Back to the state before a confirmation, with the lamp off, so this weight's confirmation is
  // not carried over to the next box.
  s.habilita_botao = 0;
  tela_.LedConfirma->setLigada(false);
  // Collects the numbers of a replicated run as a quoted list for an SQL IN clause: boxes 001 and
  // 002 give '001' , '002'. The separator is left out before the first one.
  if (s.replicar == 1)
    s.clausula_in += (s.clausula_in.isEmpty() ? QString() : QStringLiteral(" , ")) + QLatin1Char('\'') + numero + QLatin1Char('\'');
  // 34.
  if (tela_.isVisible() && tela_.Edit2->isEnabled()) tela_.Edit2->setFocus();
  // The job is recording the box meanwhile: until it has, the list keeps the box's local row. The
  // list is read again only when something since the reading above (the product box taking the
  // focus, say) read it without the box; otherwise it still shows the box, and the job rereads the
  // list once the box is recorded.
  if (!listaMostraCaixa(numero)) tela_.lerListaCaixas(tela_.ordemSelecionada(), caixaEmGravacao);
  AtualizaPermissaoDataImpressa();
  // A pre-label serves one box; without this reset the next box would again be taken as automatic
  // production from it.
  s.vPreEtiquetasID = 0;
  // Sent last, so slots connected directly find the state already cleared for the next box.
  emit tela_.etiquetaEmitida(numero);
  return numero;
}

bool EmissaoEtiqueta::ImprimirEtiqueta(const QString& codigoProduto) {
  return labels::ImprimirEtiqueta(host::dataBase(), codigoProduto, tela_.painelProcessoVisivel(), tela_.idProcesso(),
                                  tela_.idLinha());
}

// Chooses the primary layout. With layout_padrao off it is the station's own layout_impressao and
// nothing is read; otherwise the layout of the order item comes first, then that of the product's
// material, then 0.
double EmissaoEtiqueta::buscaLayoutImpressao() {
  EstadoEstacao& s = e();
  if (!s.layout_padrao) return s.layout_impressao;
  const bool detalhes = tela_.produtoCarregado();
  const QString produto = detalhes ? tela_.Q_DetalhesProduto.fieldByName(QStringLiteral("CODIGO_PRODUTO")).asString() : QString();
  const QVariant ordem = detalhes ? tela_.Q_DetalhesProduto.fieldByName(QStringLiteral("ID_TABELA_PCP")).value() : QVariant();
  // Read once while the station keeps its product and order; an inactive layout is told every time.
  const LayoutPrimario layout = guardadas().lembra<LayoutPrimario>(
      host::dataBase(), QStringLiteral("LayoutPrimario|%1|%2").arg(produto, textoChave(ordem)), [&] {
        db::Connection& c = host::dataBase().connection();
        // LAYOUT_REPROCESSO is bound as 'N', so the DECODE picks ID_LAYOUT_EXP. The last condition
        // drops items without a layout: an empty result, not a null id, is what leads on to the
        // material.
        const db::Rows item = c.select(
            QStringLiteral("SELECT /*PRG# 4902*/ DECODE(:LAYOUT_REPROCESSO, 'S', I.ID_LAYOUT_EXP_REPROCESSO, I.ID_LAYOUT_EXP)"
                           " ID_LAYOUT_EXP, L.ATIVO FROM ZENTA_PCP.ITEM_TABELA_PCP I"
                           " JOIN ZENTA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO"
                           " LEFT JOIN ZENTA_VEN.LAYOUT_EXP L ON L.ID_LAYOUT_EXP ="
                           "   DECODE(:LAYOUT_REPROCESSO, 'S', I.ID_LAYOUT_EXP_REPROCESSO, I.ID_LAYOUT_EXP)"
                           " WHERE P.CODIGO_PRODUTO = :CODIGO_PRODUTO AND I.ID_TABELA_PCP = :ID_TABELA_PCP"
                           " AND DECODE(:LAYOUT_REPROCESSO, 'S', I.ID_LAYOUT_EXP_REPROCESSO, I.ID_LAYOUT_EXP) IS NOT NULL"),
            {{QStringLiteral("LAYOUT_REPROCESSO"), QStringLiteral("N")},
             {QStringLiteral("CODIGO_PRODUTO"), produto},
             {QStringLiteral("ID_TABELA_PCP"), ordem}});
        if (!item.empty()) return LayoutPrimario{db::toFloat(item.rows[0][0]), false};
        const db::Rows material = c.select(
            QStringLiteral("SELECT /*PRG# 4902*/ M.ID_LAYOUT_EXP, L.ATIVO FROM ZENTA_VEN.PRODUTO P"
                           " JOIN ZENTA_MAT.MATERIAL M ON M.CODIGO_MATERIAL = P.CODIGO_MATERIAL"
                           " LEFT JOIN ZENTA_VEN.LAYOUT_EXP L ON L.ID_LAYOUT_EXP = M.ID_LAYOUT_EXP"
                           " WHERE P.CODIGO_PRODUTO = :CODIGO_PRODUTO"),
            {{QStringLiteral("CODIGO_PRODUTO"), produto}});
        if (material.empty()) return LayoutPrimario{};
        // Only an ATIVO of 0 marks the layout inactive. A null, which the LEFT JOIN also gives
        // when the layout row does not exist, does not.
        return LayoutPrimario{db::toFloat(material.rows[0][0]),
                              !db::isNull(material.rows[0][1]) && db::toFloat(material.rows[0][1]) == 0};
      });
  // The message only informs: the id is returned all the same.
  if (layout.inativo) {
    ui::StationMessage m;
    m.panel = QStringLiteral("Layout (") + QString::number(layout.id) +
              QStringLiteral(") encontra-se Inativo! Alterar o layout no Produto Origem para prosseguir com a copia!");
    m.panelColor = QColor(Qt::red);
    ui::prompter().stationMessage(m);
  }
  return layout.id;
}

// Without a product there is nothing to search by, and 0 is returned.
double EmissaoEtiqueta::buscaLayoutImpressaoSecundario() {
  if (!tela_.produtoCarregado()) return 0;
  return labels::buscaLayoutImpressaoSecundario(host::dataBase(),
                                                tela_.Q_DetalhesProduto.fieldByName(QStringLiteral("CODIGO_PRODUTO")).value(),
                                                tela_.Q_DetalhesProduto.fieldByName(QStringLiteral("ID_TABELA_PCP")).value());
}

void EmissaoEtiqueta::AbreRastreabilidadePecas(const QString& codigoProduto, double idItem) {
  // The piece-traceability panel and its query belong to the readings workflow; errors are
  // ignored there.
  tela_.leituras().AbreRastreabilidadePecas(codigoProduto, idItem);
}

// Refreshes the piece-traceability panel, then decides whether the printed date may be changed and
// which date the editor shows. It runs again after each label, so changes made by hand to the date
// check box do not outlast the box.
void EmissaoEtiqueta::AtualizaPermissaoDataImpressa() {
  EstadoEstacao& s = e();
  tela_.leituras().mostrarPainelRastreabilidade(s.utilizaControlePC);
  if (tela_.produtoCarregado() && s.utilizaControlePC)
    AbreRastreabilidadePecas(tela_.Q_DetalhesProduto.fieldByName(QStringLiteral("CODIGO_PRODUTO")).asString(),
                             tela_.Q_DetalhesProduto.fieldByName(QStringLiteral("ID_ITEM_TABELA_PCP")).asFloat());
  // Upper case on both sides makes the user name match however it was typed at login, and gives
  // one kept answer per user.
  const QString usuario = host::UsuarioAtual().toUpper();
  s.permite_alterar_data_impressa = guardadas().lembra<bool>(host::dataBase(), QStringLiteral("PermiteDataImpressa|") + usuario, [&] {
    return db::toFloat(host::dataBase().connection().selectValue(
               QStringLiteral("SELECT /*PRG# 4902*/ PERMITE_ALTERAR_DATA_IMPRESSA FROM ZENTA_RH.FUNCIONARIO"
                              " WHERE UPPER(USERNAME) = :U"),
               {{QStringLiteral("U"), usuario}})) == 1;
  });
  // The process type of the session comes first; the line's own type is used when that query is
  // closed, empty or without the column.
  const QString tipoLogin = tela_.sessao().Q_Processo().active() && !tela_.sessao().Q_Processo().isEmpty() &&
                                    tela_.sessao().Q_Processo().hasField(QStringLiteral("TIPO_PROCESSO"))
                                ? tela_.sessao().Q_Processo().fieldByName(QStringLiteral("TIPO_PROCESSO")).asString()
                                : tela_.tipoProcessoLinha();
  bool habilitar = false;
  // Type T passes whatever the line says; another type needs PERMITE_ALT_DT_IMPRES_SD_PRD other
  // than 0. Even then the date stays locked if the order gave it, the user lacks the permission,
  // it follows the slaughter date or a portioned label was read.
  if (!(tipoLogin != QLatin1String("T") && db::toFloat(tela_.linha(QStringLiteral("PERMITE_ALT_DT_IMPRES_SD_PRD"))) == 0))
    habilitar = !s.data_etiqueta_informada_op && s.permite_alterar_data_impressa && !s.DataProducaoDataAbate &&
                !s.leituraEtiquetaPorcionado;
  tela_.Checkbox_Data->setEnabled(habilitar);
  tela_.Checkbox_Data->setChecked(habilitar);
  // From here to the end the editor changes date without its signals, so a date set by the program
  // is not handled as one entered by the operator.
  const QSignalBlocker bloqueio(tela_.AdrockDateTimeEdit1);
  // A portioned label wins over the slaughter date: the box keeps the production date of the label
  // read, with the editor locked and the date marked as fixed.
  if (s.leituraEtiquetaPorcionado) {
    tela_.AdrockDateTimeEdit1->setDate(s.etiquetaPorcionado.dataProducao.date());
    tela_.AdrockDateTimeEdit1->setEnabled(false);
    tela_.cbDataFixa->setChecked(true);
  } else if (s.DataProducaoDataAbate) {
    const QVariant abate = tela_.produtoCarregado() ? tela_.Q_DetalhesProduto.fieldByName(QStringLiteral("DATA_ABATE")).value()
                                                    : QVariant();
    // A product without a slaughter date, or no product at all, falls back to the server's date,
    // not to the station's clock.
    tela_.AdrockDateTimeEdit1->setDate(db::isNull(abate) ? host::DataHoraServidor().date() : db::toDateTime(abate).date());
  }
}

}  // namespace station
