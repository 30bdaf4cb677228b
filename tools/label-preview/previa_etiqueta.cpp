/*
 * Turns a request for a box or a pallet into drawn labels without a printer. The request is first
 * resolved to a label record read from the database, then to a layout; the graphics linked to that
 * layout go into the caller's store, and the layout's data becomes the printer bytes that are
 * rendered. Template layouts give one preview per resolution, field-table layouts a single one.
 * The graphics must be loaded before rendering, which is why desenha() fixes the order of the
 * steps. Failures leave as ErroPrevia, except drawing errors, which keep their own type.
 */
#include "previa_etiqueta.h"

#include "host/session_services.h"
#include "labels/layout_exp.h"
#include "labels/layout_fixed.h"
#include "labels/layout_template.h"
#include "labels/parametros_etiqueta.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/print/codepage.h"
#include "station/estorno/caixa_emitida.h"

namespace previa {

namespace {

// One row of a query of a few lines, or none.
struct Linha {
  // Empty when the query returned nothing. The operator below dereferences it unchecked, so
  // callers test rows before reading a column.
  std::optional<db::Rows> rows;
  QVariant operator[](const char* coluna) const { return rows->value(0, QString::fromLatin1(coluna)); }
};

// The strings of sql are the lines of one statement. Each parameter is bound by name before the
// query is opened.
Linha umaLinha(const QStringList& sql, const std::vector<std::pair<QString, QVariant>>& params) {
  db::Query q(host::dataBase());
  q.setSql(sql);
  for (const auto& [nome, valor] : params) q.paramByName(nome).setValue(valor);
  q.open();
  Linha l;
  if (!q.isEmpty()) l.rows = q.result();
  return l;
}

// A null counts as 0, so a box without a recorded tare still gets a gross weight.
long double numero(const QVariant& v) { return db::isNull(v) ? 0 : static_cast<long double>(db::toFloat(v)); }
QDateTime data(const QVariant& v) { return db::isNull(v) ? QDateTime() : db::toDateTime(v); }

// The three templates of a layout: which resolutions it can print.
QStringList resolucoesDoModelo(double idLayout) {
  const Linha l = umaLinha({QStringLiteral("SELECT LAYOUT_ETIQUETA, LAYOUT_ETIQUETA_300DPI, LAYOUT_ETIQUETA_600DPI"),
                            QStringLiteral("  FROM ZENTA_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP = :ID")},
                           {{QStringLiteral("ID"), idLayout}});
  QStringList out;
  if (!l.rows) return out;
  const char* colunas[] = {"LAYOUT_ETIQUETA", "LAYOUT_ETIQUETA_300DPI", "LAYOUT_ETIQUETA_600DPI"};
  // Column i stands for resolution i + 1: a layout with only the first and third templates filled
  // gives "1" and "3". A template of blanks counts as absent.
  for (int i = 0; i < 3; ++i)
    if (!db::toText(l[colunas[i]]).trimmed().isEmpty()) out << QString::number(i + 1);
  return out;
}

// Last step of both kinds of layout. The bytes are kept next to the drawing made from them, so a
// caller can compare the two.
Previa desenhaBytes(double idLayout, const QString& resolucao, int dpi, const QByteArray& bytes, zpl::GraphicStore& graficos) {
  Previa p;
  p.idLayout = idLayout;
  p.resolucao = resolucao;
  p.dpi = dpi;
  p.zpl = bytes;
  p.desenho = zpl::render(bytes, {.dpi = dpi, .graphics = &graficos});
  return p;
}

// Template layouts: the label job's parameter list and data query, the placeholders replaced
// row by row, each text as EnviaTextoPorta sends it (UTF-8 and a line end; blank texts are not
// sent).
Previa modelo(const labels::TEtiqueta& registro, const labels::TLayoutExp& layout, const QString& resolucao,
              zpl::GraphicStore& graficos) {
  const labels::TParametrosEtiquetaList parametros = labels::MontaParametrosModelo(registro, layout.SQL);
  const labels::ModeloPreparado preparado = labels::PreparaModelo(parametros, registro.sqlFixaImpressao, layout.ID_LAYOUT_EXP, resolucao);
  QByteArray bytes;
  // The whole template is repeated for each data row, so three rows put three filled copies one
  // after the other in the same byte stream.
  for (size_t linha = 0; linha < preparado.dados.rows.size(); ++linha) {
    const QString texto = labels::SubstituiMarcadores(preparado.modelo, preparado.dados, linha);
    if (!texto.trimmed().isEmpty()) bytes += texto.toUtf8() + "\r\n";
  }
  // Without rows the loop adds nothing, and the user gets the reason instead of an empty drawing.
  if (preparado.dados.rows.empty())
    throw ErroPrevia(QStringLiteral("O SQL do Layout Etiqueta (%1) não retornou linhas para esta etiqueta.").arg(labels::textoChave(layout.ID_LAYOUT_EXP)));
  return desenhaBytes(layout.ID_LAYOUT_EXP, resolucao, zpl::dpiOfResolution(resolucao), bytes, graficos);
}

// Field-table layouts: the formatting SELECT of the label job, its lines joined as the port road
// joins them (in the ANSI code page, with a line end), or the direct text.
Previa campos(const labels::TEtiqueta& registro, const labels::TLayoutExp& layout, int dpi, zpl::GraphicStore& graficos) {
  const labels::EtiquetaRenderizada r = labels::RenderizaLayoutCampos(host::dataBase(), registro, layout);
  // The message carries the parameters used, which shows why the layout's query found nothing.
  if (r.vazia) throw ErroPrevia(labels::MensagemDadosVazios(layout.ID_LAYOUT_EXP, r.parametros));
  // The lines are joined with no separator, so a break between two of them has to be part of their
  // text. Only the direct text goes out as UTF-8.
  const QByteArray bytes = r.direto ? r.texto.toUtf8() + "\r\n" : print::toAnsi(r.linhas.join(QString())) + "\r\n";
  return desenhaBytes(layout.ID_LAYOUT_EXP, QString(), dpi, bytes, graficos);
}

}  // namespace

// Works in two steps: the box number gives the entry id and the layouts, then the entry id gives
// the columns of the record.
labels::TEtiqueta registroDaCaixa(const QString& numeroCaixa) {
  const station::CaixaEmitida caixa = station::lerCaixaEmitida(host::dataBase(), numeroCaixa);
  if (!caixa.encontrada) throw ErroPrevia(QStringLiteral("A caixa %1 não existe.").arg(numeroCaixa));
  // Lot and production line are left joins, so a box without them still gives a row with those
  // columns null. The product is an inner join: without it there is no row, and the error below is
  // thrown.
  const Linha l = umaLinha(
      {QStringLiteral("SELECT LE.ID_LOTE_ENTRADA, LE.NUMERO_CAIXA, LE.ID_IDIOMA, LE.DATA_IMPRESSA, LE.DATA_PRODUCAO,"),
       QStringLiteral("       LE.DATA_VALIDADE, LE.DATA_ABATE, LE.PESO, LE.TARA_TOTAL, LE.TARA_CAIXA, LE.TARA_EMBALAGEM,"),
       QStringLiteral("       LE.QUANTIDADE, LE.SEQUENCIAL_PRODUTO, P.CODIGO_PRODUTO, LE.ID_PARAMETRO_LOTE, PL.NUMERO_LOTE,"),
       QStringLiteral("       LE.ID_LINHA_PRODUCAO, L.CODIGO_EMPRESA, LE.ID_PALLET, LE.ID_TABELA_PCP, LE.ID_ITEM_TABELA_PCP,"),
       QStringLiteral("       LE.CODIGO_SIF, LE.NOME_TERMINAL, LE.TIPO_EMBALAGEM, LE.TIPO_MOVIMENTO, LE.ESPECIE_MOVIMENTO,"),
       QStringLiteral("       LE.ID_ORDEM_VENDA, LE.ID_LOCAL_PRODUCAO, LE.DATA_CONGELAMENTO, LE.SEXO"),
       QStringLiteral("  FROM ZENTA_PCP.LOTE_ENTRADA LE"),
       QStringLiteral("  JOIN ZENTA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = LE.SEQUENCIAL_PRODUTO"),
       QStringLiteral("  LEFT JOIN ZENTA_PCP.PARAMETRO_LOTE PL ON PL.ID_PARAMETRO_LOTE = LE.ID_PARAMETRO_LOTE"),
       QStringLiteral("  LEFT JOIN ZENTA_PCP.LINHA_PRODUCAO L ON L.ID_LINHA_PRODUCAO = LE.ID_LINHA_PRODUCAO"),
       QStringLiteral(" WHERE LE.ID_LOTE_ENTRADA = :ID")},
      {{QStringLiteral("ID"), caixa.idLoteEntrada}});
  if (!l.rows) throw ErroPrevia(QStringLiteral("A caixa %1 não existe.").arg(numeroCaixa));
  labels::TEtiqueta e;
  e.numeroCaixa = db::toText(l["NUMERO_CAIXA"]);
  e.idLoteEntrada = l["ID_LOTE_ENTRADA"];
  e.idIdioma = l["ID_IDIOMA"];
  e.dataImpressa = data(l["DATA_IMPRESSA"]);
  e.dataProducao = data(l["DATA_PRODUCAO"]);
  e.dataValidade = data(l["DATA_VALIDADE"]);
  // This and the other columns assigned straight from the row skip data() and numero(), so a null
  // is not turned into an empty date or a 0 here.
  e.dataAbate = l["DATA_ABATE"];
  e.dataCongelamento = l["DATA_CONGELAMENTO"];
  e.sexo = l["SEXO"];
  e.pesoLiquido = numero(l["PESO"]);
  e.tara = numero(l["TARA_TOTAL"]);
  // TARA_TOTAL alone is added: 20.5 net and 0.8 tare give 21.3. The box and packaging tares below
  // are carried separately and do not enter the sum.
  e.pesoBruto = e.pesoLiquido + e.tara;
  e.taraCaixa = numero(l["TARA_CAIXA"]);
  e.taraEmbalagem = numero(l["TARA_EMBALAGEM"]);
  // The cast drops any fraction, so 12.7 becomes 12.
  e.qtdPC = static_cast<qint32>(numero(l["QUANTIDADE"]));
  e.sequencialProduto = db::toFloat(l["SEQUENCIAL_PRODUTO"]);
  e.codigoProduto = db::toText(l["CODIGO_PRODUTO"]);
  e.idParametroLote = db::toFloat(l["ID_PARAMETRO_LOTE"]);
  e.numeroLote = db::toFloat(l["NUMERO_LOTE"]);
  e.idLinhaProducao = numero(l["ID_LINHA_PRODUCAO"]);
  e.codigoEmpresa = l["CODIGO_EMPRESA"];
  e.idPallet = l["ID_PALLET"];
  e.idTabelaPcp = l["ID_TABELA_PCP"];
  e.idItemTabelaPcp = l["ID_ITEM_TABELA_PCP"];
  e.codigoSif = db::toText(l["CODIGO_SIF"]);
  e.nomeTerminal = db::toText(l["NOME_TERMINAL"]);
  e.tipoEmbalagem = l["TIPO_EMBALAGEM"];
  e.tipoMovimento = db::toFloat(l["TIPO_MOVIMENTO"]);
  e.especieMovimento = db::toText(l["ESPECIE_MOVIMENTO"]);
  e.idOrdemVenda = l["ID_ORDEM_VENDA"];
  e.idLocalProducao = l["ID_LOCAL_PRODUCAO"];
  // Both layouts come from the first lookup, not from the row. layoutDoPedido() uses the main one
  // when the request names none.
  e.idLayoutImpressao = db::toFloat(caixa.idLayoutExp);
  e.idLayoutImpressaoSecundaria = db::toFloat(caixa.idLayoutExpSecundario);
  return e;
}

labels::TEtiqueta registroDoPallet(const QVariant& idPallet) {
  // The item's own layout wins, else the company's. MAX keeps the subquery to one value however
  // many parameter rows the company has. A pallet without an item still gives a row, but company
  // and layout are then null.
  const Linha l = umaLinha(
      {QStringLiteral("SELECT PA.ID_PALLET, PA.ID_ITEM_TABELA_PCP, I.ID_TABELA_PCP, T.CODIGO_EMPRESA, T.ID_LINHA_PRODUCAO,"),
       QStringLiteral("       PA.NOME_TERMINAL, NVL(I.ID_LAYOUT_ETIQUETA_PALLET,"),
       QStringLiteral("         (SELECT MAX(PR.LAYOUT_PALLET_HOMOGENEO) FROM ZENTA_PCP.PARAMETROS PR"),
       QStringLiteral("           WHERE PR.CODIGO_EMPRESA = T.CODIGO_EMPRESA)) ID_LAYOUT"),
       QStringLiteral("  FROM ZENTA_PCP.PALLET PA"),
       QStringLiteral("  LEFT JOIN ZENTA_PCP.ITEM_TABELA_PCP I ON I.ID_ITEM_TABELA_PCP = PA.ID_ITEM_TABELA_PCP"),
       QStringLiteral("  LEFT JOIN ZENTA_PCP.TABELA_PCP T ON T.ID_TABELA_PCP = I.ID_TABELA_PCP"),
       QStringLiteral(" WHERE PA.ID_PALLET = :ID")},
      {{QStringLiteral("ID"), db::toFloat(idPallet)}});
  if (!l.rows) throw ErroPrevia(QStringLiteral("O pallet %1 não existe.").arg(db::toText(idPallet)));
  // The record of the station's pallet label.
  labels::TEtiqueta e;
  // A pallet has no box number, so this fixed text takes its place. Fields not set here keep the
  // defaults of TEtiqueta.
  e.numeroCaixa = QStringLiteral("ISENTO");
  e.idPallet = db::toFloat(l["ID_PALLET"]);
  e.codigoEmpresa = l["CODIGO_EMPRESA"];
  e.idLinhaProducao = numero(l["ID_LINHA_PRODUCAO"]);
  e.idTabelaPcp = l["ID_TABELA_PCP"];
  e.idItemTabelaPcp = l["ID_ITEM_TABELA_PCP"];
  e.nomeTerminal = db::toText(l["NOME_TERMINAL"]);
  e.idLayoutImpressao = db::toFloat(l["ID_LAYOUT"]);
  return e;
}

double layoutDoPedido(const Pedido& pedido, const labels::TEtiqueta& registro) {
  // A given layout is returned unchecked; desenha() finds out whether it exists.
  if (pedido.idLayout) return *pedido.idLayout;
  if (registro.idLayoutImpressao > 0) return registro.idLayoutImpressao;
  // The same test as in desenha() tells a pallet from a box: an empty box number means pallet.
  throw ErroPrevia(pedido.numeroCaixa.isEmpty() ? QStringLiteral("O pallet não tem layout de etiqueta: informe o layout.")
                                                : QStringLiteral("A caixa não tem layout de etiqueta: informe o layout."));
}

QStringList carregaGraficosDoLayout(double idLayout, zpl::GraphicStore& graficos) {
  db::Query q(host::dataBase());
  q.setSql(QStringList{QStringLiteral("SELECT A.NOME_ARQUIVO, A.ARQUIVO FROM ZENTA_PCP.ARQUIVOS_GRF A"),
                       QStringLiteral("  JOIN ZENTA_VEN.LAYOUT_EXP_GRF LG ON LG.ID_PACOTE_GRF = A.ID_PACOTE_GRF"),
                       QStringLiteral(" WHERE LG.ID_LAYOUT_EXP = :ID ORDER BY A.ID_ARQUIVOS_GRF")});
  q.paramByName(QStringLiteral("ID")).setFloat(idLayout);
  q.open();
  QStringList nomes;
  // A layout without linked packages skips the loop and gives an empty list, which is not an
  // error.
  for (; !q.eof(); q.next()) {
    try {
      nomes += graficos.load(q.fieldByName(QStringLiteral("ARQUIVO")).asString().toUtf8());
    } catch (const zpl::GraphicError& e) {
      // Names the file at fault. Graphics loaded before it stay in the store.
      throw ErroPrevia(QStringLiteral("O arquivo GRF %1 não pôde ser lido: %2")
                           .arg(q.fieldByName(QStringLiteral("NOME_ARQUIVO")).asString(), e.message()));
    }
  }
  return nomes;
}

std::vector<Previa> desenha(const Pedido& pedido, zpl::GraphicStore& graficos) {
  try {
    // The box number wins when the request holds both a box and a pallet.
    const labels::TEtiqueta registro =
        pedido.numeroCaixa.isEmpty() ? registroDoPallet(pedido.idPallet) : registroDaCaixa(pedido.numeroCaixa);
    const double idLayout = layoutDoPedido(pedido, registro);
    const std::optional<labels::TLayoutExp> layout = labels::LeLayoutExp(host::dataBase(), idLayout);
    if (!layout) throw ErroPrevia(QStringLiteral("Verifique a existência do Layout Informado(%1)!").arg(labels::textoChave(idLayout)));
    QStringList avisos;
    // An inactive layout is still drawn; the caller only gets the warning.
    if (layout->inativo()) avisos << labels::MensagemLayoutInativo(idLayout);
    carregaGraficosDoLayout(idLayout, graficos);

    std::vector<Previa> out;
    if (layout->modelo()) {
      // Resolutions in the request replace the layout's own list. If both are empty, the result is
      // empty too.
      const QStringList resolucoes = pedido.resolucoes.isEmpty() ? resolucoesDoModelo(idLayout) : pedido.resolucoes;
      for (const QString& r : resolucoes) {
        // A dpi of 0 marks an unknown code, stopped here before the layout's query runs. The
        // previews already drawn for this request are lost with the exception.
        if (!zpl::dpiOfResolution(r)) throw ErroPrevia(QStringLiteral("Resolução \"%1\" desconhecida: 1, 2 ou 3.").arg(r));
        out.push_back(modelo(registro, *layout, r, graficos));
      }
    } else {
      out.push_back(campos(registro, *layout, pedido.dpiLayoutCampos, graficos));
    }
    for (Previa& p : out) p.avisos = avisos;
    return out;
  } catch (const ErroPrevia&) {
    // Rethrown ahead of the std::exception handler, which would otherwise wrap it again.
    throw;
  } catch (const zpl::RenderError&) {
    // Keeps its type, so callers can tell a drawing error from a bad request.
    throw;
  } catch (const labels::ErroModelo& e) {
    throw ErroPrevia(e.message());
  } catch (const std::exception& e) {
    // Whatever else fails on the way, such as a query, reaches the caller as ErroPrevia with its
    // text.
    throw ErroPrevia(QString::fromUtf8(e.what()));
  }
}

// The label index counts from 0 and shows only from the second label on: index 0 adds nothing,
// index 1 adds "-2".
QString nomeArquivo(const Pedido& pedido, const Previa& previa, int etiqueta) {
  QString nome = QStringLiteral("layout%1-").arg(labels::textoChave(previa.idLayout));
  nome += pedido.numeroCaixa.isEmpty() ? QStringLiteral("pallet") + db::toText(pedido.idPallet) : QStringLiteral("caixa") + pedido.numeroCaixa;
  nome += QStringLiteral("-%1dpi").arg(previa.dpi);
  if (etiqueta > 0) nome += QStringLiteral("-%1").arg(etiqueta + 1);
  // A slash in a key would be taken as a folder, so "A/1" becomes "A_1".
  nome.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
  return nome + QStringLiteral(".png");
}

}  // namespace previa
