#include "labels/gravacao_lote_entrada.h"

#include "host/session_services.h"
#include "labels/formato_numero.h"
#include "labels/impressao_pendente.h"
#include "labels/pallet_caixa.h"
#include "platform/db/database.h"
#include "platform/db/query.h"

#include <QLocale>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcGravacao, "saida.labels.recording")

namespace labels {

namespace {

bool nulo(const QVariant& v) { return db::isNull(v) || db::toText(v).trimmed().isEmpty(); }

void numero(db::Query& q, const QString& nome, const QVariant& v) {
  if (nulo(v))
    q.paramByName(nome).setNull(db::FieldType::Float);
  else
    q.paramByName(nome).setFloat(db::toFloat(v));
}
void numero(db::Query& q, const QString& nome, long double v) { q.paramByName(nome).setFloat(static_cast<double>(v)); }
void numero(db::Query& q, const QString& nome, double v) { q.paramByName(nome).setFloat(v); }
// Null when 0 (or null).
void numeroOuNulo(db::Query& q, const QString& nome, const QVariant& v) {
  if (nulo(v) || db::toFloat(v) == 0)
    q.paramByName(nome).setNull(db::FieldType::Float);
  else
    q.paramByName(nome).setFloat(db::toFloat(v));
}
void dataHora(db::Query& q, const QString& nome, const QDateTime& v) {
  if (v.isValid())
    q.paramByName(nome).setDateTime(v);
  else
    q.paramByName(nome).setNull(db::FieldType::DateTime);
}
void data(db::Query& q, const QString& nome, const QVariant& v) {
  if (nulo(v))
    q.paramByName(nome).setNull(db::FieldType::DateTime);
  else
    q.paramByName(nome).setDateTime(db::toDateTime(v));
}
void texto(db::Query& q, const QString& nome, const QString& v) { q.paramByName(nome).setText(v); }
void textoVariant(db::Query& q, const QString& nome, const QVariant& v) {
  if (db::isNull(v))
    q.paramByName(nome).setNull(db::FieldType::Text);
  else
    q.paramByName(nome).setText(db::toText(v));
}

const QStringList kSqlLoteEntrada = {
    QStringLiteral("INSERT /*PRG #8214*/ INTO zenta_pcp.lote_entrada"),
    QStringLiteral("  (id_lote_entrada, numero_caixa, data_producao, sequencial_produto, peso, tipo_movimento, especie_movimento,"),
    QStringLiteral("   id_parametro_lote, data_validade, quantidade, tipo_embalagem, tara_total, reimpressao, producao,"),
    QStringLiteral("   reprocessamento, tara_embalagem, tara_caixa, id_tabela_pcp, id_idioma, id_item_tabela_pcp, data_impressa,"),
    QStringLiteral("   data_abate, id_lote_anterior, data_congelamento, sexo, codigo_sif, id_local_producao, id_linha_producao,"),
    QStringLiteral("   id_ordem_venda, id_pallet, nome_terminal, peso_padrao_real, ID_PROCESSO, AGRUPARPROCESSO,"),
    QStringLiteral("   UTILIZA_PROCESSO_PRODUCAO, QTDE_VARA, ID_RECIPIENTE_INDUSTRIAL, TARA_TOTAL_VARA, PESO_RECIPIENTE,"),
    QStringLiteral("   ID_RECEPCAO_ORIGEM, ID_RASTREIO_ORIGEM)"),
    QStringLiteral("VALUES"),
    QStringLiteral("  (:id_lote_entrada, :numero_caixa, TRUNC(:data_producao), :sequencial_produto, :peso, :tipo_movimento,"),
    QStringLiteral("   :especie_movimento, :id_parametro_lote, TRUNC(:data_validade), :quantidade, :tipo_embalagem, :tara_total,"),
    QStringLiteral("   :reimpressao, :producao, :reprocessamento, :tara_embalagem, :tara_caixa, :id_tabela_pcp, :id_idioma,"),
    QStringLiteral("   :id_item_tabela_pcp, TRUNC(:data_impressa), :data_abate, :id_lote_anterior, :data_congelamento, :sexo,"),
    QStringLiteral("   :codigo_sif, :id_local_producao, :id_linha_producao, :id_ordem_venda, :id_pallet, :nome_terminal,"),
    QStringLiteral("   :peso_padrao_real, :ID_PROCESSO, :AGRUPARPROCESSO, :UTILIZA_PROCESSO_PRODUCAO, :QTDE_VARA,"),
    QStringLiteral("   :ID_RECIPIENTE_INDUSTRIAL, :TARA_TOTAL_VARA, :PESO_RECIPIENTE, :ID_RECEPCAO_ORIGEM, :ID_RASTREIO_ORIGEM)")};

void insereLoteEntrada(const TEtiqueta& e, db::Database& database) {
  db::Query q(database);
  q.setSql(kSqlLoteEntrada);
  numero(q, QStringLiteral("id_lote_entrada"), e.idLoteEntradaGerado);
  texto(q, QStringLiteral("numero_caixa"), e.numeroCaixa);
  dataHora(q, QStringLiteral("data_producao"), e.dataProducao);
  numero(q, QStringLiteral("sequencial_produto"), e.sequencialProduto);
  numero(q, QStringLiteral("peso"), e.pesoLiquido);
  numero(q, QStringLiteral("tipo_movimento"), e.tipoMovimento);
  texto(q, QStringLiteral("especie_movimento"), e.especieMovimento);
  numero(q, QStringLiteral("id_parametro_lote"), e.idParametroLote);
  dataHora(q, QStringLiteral("data_validade"), e.dataValidade);
  q.paramByName(QStringLiteral("quantidade")).setInteger(e.qtdPC);
  numero(q, QStringLiteral("tipo_embalagem"), e.tipoEmbalagem);
  numero(q, QStringLiteral("tara_total"), e.tara);
  q.paramByName(QStringLiteral("reimpressao")).setInteger(e.reimpressao);
  q.paramByName(QStringLiteral("producao")).setInteger(e.producao);
  q.paramByName(QStringLiteral("reprocessamento")).setInteger(e.reprocessamento);
  numero(q, QStringLiteral("tara_embalagem"), e.taraEmbalagem);
  numero(q, QStringLiteral("tara_caixa"), e.taraCaixa);
  numero(q, QStringLiteral("id_tabela_pcp"), e.idTabelaPcp);
  q.paramByName(QStringLiteral("id_idioma")).setValue(e.idIdioma);   // as held
  numero(q, QStringLiteral("id_item_tabela_pcp"), e.idItemTabelaPcp);
  dataHora(q, QStringLiteral("data_impressa"), e.dataImpressa);
  data(q, QStringLiteral("data_abate"), e.dataAbate);
  numero(q, QStringLiteral("id_lote_anterior"), e.idLoteAnteriorRep);
  data(q, QStringLiteral("data_congelamento"), e.dataCongelamento);
  textoVariant(q, QStringLiteral("sexo"), e.sexo);
  texto(q, QStringLiteral("codigo_sif"), e.codigoSif);
  numero(q, QStringLiteral("id_local_producao"), e.idLocalProducao);
  numero(q, QStringLiteral("id_linha_producao"), e.idLinhaProducao);
  numero(q, QStringLiteral("id_ordem_venda"), e.idOrdemVenda);
  numero(q, QStringLiteral("id_pallet"), e.idPallet);
  texto(q, QStringLiteral("nome_terminal"), e.nomeTerminal);
  numeroOuNulo(q, QStringLiteral("peso_padrao_real"), e.pesoPadraoReal);
  numeroOuNulo(q, QStringLiteral("ID_PROCESSO"), e.idProcesso);
  texto(q, QStringLiteral("AGRUPARPROCESSO"), e.agruparProcesso);
  numero(q, QStringLiteral("UTILIZA_PROCESSO_PRODUCAO"), e.utilizaProcessoProducao ? 1.0 : 0.0);
  numero(q, QStringLiteral("QTDE_VARA"), e.qtdeVara);
  numeroOuNulo(q, QStringLiteral("ID_RECIPIENTE_INDUSTRIAL"), e.idRecipienteIndustrial);
  numero(q, QStringLiteral("TARA_TOTAL_VARA"), e.taraTotalVara);
  numero(q, QStringLiteral("PESO_RECIPIENTE"), e.pesoRecipiente);
  numeroOuNulo(q, QStringLiteral("ID_RECEPCAO_ORIGEM"), e.idRecepcaoOrigem);
  numeroOuNulo(q, QStringLiteral("ID_RASTREIO_ORIGEM"), e.idRastreioOrigem);
  q.execSql();
}

// Runs `corpo` in one write transaction of the calling thread's connection.
template <class F>
void emTransacao(db::Database& database, F&& corpo) {
  database.startTransaction();
  try {
    corpo();
    database.commit();
  } catch (...) {
    try {
      database.rollback();
    } catch (const std::exception& e) {
      qCWarning(lcGravacao) << "rollback failed:" << e.what();
    }
    throw;
  }
}

void gravaEntrada(TEtiqueta& e, db::Database& database, const QVariant& idProducaoAutomatica);

}  // namespace

QString StringPlc(const TEtiqueta& e) {
  const long double gramas = e.pesoLiquido * 1000.0L;
  return e.PreEtiquetasLeitura + QLatin1Char('%') + FormataNumero(e.PreEtiquetaQtdePecas, QStringLiteral("00")) + QLatin1Char('%') +
         QString::number(static_cast<double>(gramas), 'g', QLocale::FloatingPointShortest) + QLatin1Char('g');
}

void GravaLoteEntrada(TEtiqueta& e, db::Database& database) {
  // Keys are drawn outside the transaction: a number drawn is never handed out again, whatever
  // happens to the transaction.
  e.idLoteEntradaGerado = host::ProximoSequencial(SequenciaLoteEntrada);
  QVariant idProducaoAutomatica;
  if (e.geraProducaoAutomatica) {
    db::Query chave(database);
    chave.setSql(QStringLiteral("select zenta_pcp.sq_producao_automatica.nextval id_producao_automatica from dual"));
    chave.open();
    idProducaoAutomatica = chave.fieldByName(QStringLiteral("id_producao_automatica")).value();
  }

  // The pallet is decided with the entry: a pallet that filled up or closed since the station
  // counted it hands the box to the next open pallet of the item.
  const QVariant palletDaEstacao = e.idPallet;
  try {
    gravaEntrada(e, database, idProducaoAutomatica);
  } catch (...) {
    e.idPallet = palletDaEstacao;
    throw;
  }
}

namespace {

void gravaEntrada(TEtiqueta& e, db::Database& database, const QVariant& idProducaoAutomatica) {
  emTransacao(database, [&] {
    if (e.palletItem.ativo) e.idPallet = PalletDaCaixa(database.connection(), e);
    insereLoteEntrada(e, database);
    // A label to print: the box is listed as waiting for it until the printer took it.
    if (e.imprimeTesteira) RegistraImpressaoPendente(e, database);

    // Each internal label is taken only while it is free: a label another box took meanwhile (at
    // this station or another) fails the whole entry.
    if (!e.etiquetasInternasCaixa.empty()) {
      db::Query q(database);
      q.setSql(QStringLiteral("UPDATE /*PRG #8214*/ ZENTA_PCP.ETIQUETA_INTERNA SET ID_LOTE_ENTRADA = :ID_LOTE_ENTRADA "
                              "WHERE ID_ETIQUETA_INTERNA = :ID_ETIQUETA_INTERNA AND ID_LOTE_ENTRADA IS NULL"));
      for (const TEtiquetaInterna& interna : e.etiquetasInternasCaixa) {
        numero(q, QStringLiteral("ID_LOTE_ENTRADA"), e.idLoteEntradaGerado);
        numero(q, QStringLiteral("ID_ETIQUETA_INTERNA"), interna.id);
        q.execSql();
        if (q.rowsAffected() != 1) throw ErroLeituraUsada(MotivoEtiquetaInternaUsada(database, interna));
      }
    }

    // A pre-label makes one box: the row is written only while no box holds the pre-label. The
    // pre-label's own row is locked first (read for update: the station only reads pre-labels),
    // so that on a server whose transactions see each other's commits statement by statement two
    // stations still take turns here.
    if (e.geraProducaoAutomatica) {
      db::Query trava(database);
      trava.setSql(QStringLiteral("SELECT /*PRG #8214*/ id_pre_etiqueta FROM zenta_pcp.pre_etiqueta"
                                  " WHERE id_pre_etiqueta = :id_pre_etiqueta FOR UPDATE"));
      numero(trava, QStringLiteral("id_pre_etiqueta"), e.PreEtiquetaID);
      trava.open();
      trava.close();
      db::Query q(database);
      q.setSql(QStringList{
          QStringLiteral("INSERT /*PRG #8214*/ INTO zenta_pcp.producao_automatica"),
          QStringLiteral("  (id_producao_automatica, id_linha_producao, id_pre_etiqueta, id_lote_entrada, data_producao,"),
          QStringLiteral("   data_criacao, usuario_criacao, string_plc, mensagem_erro, id_tabela_pcp, origem_automatica)"),
          QStringLiteral("SELECT :id_producao_automatica, :id_linha_producao, :id_pre_etiqueta, :id_lote_entrada, :data_producao,"),
          QStringLiteral("       SYSDATE, USER, :string_plc, :mensagem_erro, :id_tabela_pcp, 0 FROM DUAL"),
          QStringLiteral(" WHERE NOT EXISTS (SELECT 1 FROM zenta_pcp.producao_automatica pa"),
          QStringLiteral("                    WHERE pa.id_pre_etiqueta = :id_pre_etiqueta AND pa.id_lote_entrada IS NOT NULL)")});
      numero(q, QStringLiteral("id_producao_automatica"), idProducaoAutomatica);
      numero(q, QStringLiteral("id_linha_producao"), e.idLinhaProducao);
      numero(q, QStringLiteral("id_pre_etiqueta"), e.PreEtiquetaID);
      numero(q, QStringLiteral("id_lote_entrada"), e.idLoteEntradaGerado);
      dataHora(q, QStringLiteral("data_producao"), e.dataProducao);
      texto(q, QStringLiteral("string_plc"), StringPlc(e));
      texto(q, QStringLiteral("mensagem_erro"), MensagemProducaoAutomatica);
      numero(q, QStringLiteral("id_tabela_pcp"), e.idTabelaPcp);
      q.execSql();
      if (q.rowsAffected() != 1) throw ErroLeituraUsada(MensagemPreEtiquetaUsada);
    }
  });
}

}  // namespace

QString MotivoEtiquetaInternaUsada(db::Database& database, const TEtiquetaInterna& interna) {
  db::Query q(database);
  q.setSql(QStringLiteral("SELECT /*PRG #8214*/ L.NUMERO_CAIXA, E.ID_LOTE_ENTRADA FROM ZENTA_PCP.ETIQUETA_INTERNA E"
                          " LEFT JOIN ZENTA_PCP.LOTE_ENTRADA L ON L.ID_LOTE_ENTRADA = E.ID_LOTE_ENTRADA"
                          " WHERE E.ID_ETIQUETA_INTERNA = :ID"));
  numero(q, QStringLiteral("ID"), interna.id);
  q.open();
  if (q.isEmpty()) return MensagemEtiquetaInternaNaoEncontrada;
  const QString caixa = q.field(0).isNull() ? q.field(1).asString() : q.field(0).asString();
  return MensagemEtiquetaInternaEmCaixa(caixa);
}

void GravaPecasLoteAbate(TEtiqueta& e, db::Database& database) {
  // The list goes away whatever happens: only one label of a job writes the pieces.
  std::vector<TLoteAbate> lista;
  lista.swap(e.listaLoteAbate);
  db::Query q(database);
  q.setSql(QStringList{
      QStringLiteral("BEGIN"),
      QStringLiteral("  UPDATE /*PRG #8214*/ zenta_pcp.lote_entrada_lote_abate"),
      QStringLiteral("     SET quantidade_peca = NVL(quantidade_peca, 0) + :quantidade_peca"),
      QStringLiteral("   WHERE id_lote_entrada = :id_lote_entrada AND id_lote_abate = :id_lote_abate;"),
      QStringLiteral("  INSERT /*PRG #8214*/ INTO zenta_pcp.lote_entrada_lote_abate"),
      QStringLiteral("         (quantidade_peca, id_lote_entrada_lote_abate, id_lote_entrada, id_lote_abate)"),
      QStringLiteral("  SELECT :quantidade_peca, :id_lote_entrada_lote_abate, :id_lote_entrada, :id_lote_abate FROM DUAL"),
      QStringLiteral("   WHERE NOT EXISTS (SELECT 1 FROM zenta_pcp.lote_entrada_lote_abate"),
      QStringLiteral("                      WHERE id_lote_entrada = :id_lote_entrada AND id_lote_abate = :id_lote_abate);"),
      QStringLiteral("END;")});
  for (const TLoteAbate& item : lista) {
    const double chave = host::ProximoSequencial(SequenciaLoteEntradaLoteAbate);
    numero(q, QStringLiteral("quantidade_peca"), item.quantidadePeca);
    numero(q, QStringLiteral("id_lote_entrada_lote_abate"), QVariant(chave));
    numero(q, QStringLiteral("id_lote_entrada"), e.idLoteEntradaGerado);
    numero(q, QStringLiteral("id_lote_abate"), item.idLoteAbate);
    q.execSql();
  }
}

QVariant OcupaPrateleira(const TEtiqueta& e, db::Database& database) {
  db::Query q(database);
  q.setSql(QStringList{
      QStringLiteral("BEGIN"),
      QStringLiteral("  UPDATE /*PRG #8214*/ zenta_pcp.item_prateleira"),
      QStringLiteral("     SET id_lote_entrada = (SELECT MAX(le.id_lote_entrada) FROM zenta_pcp.lote_entrada le"),
      QStringLiteral("                             WHERE le.numero_caixa = :numero_caixa)"),
      QStringLiteral("   WHERE id_lote_entrada IS NULL"),
      QStringLiteral("     AND EXISTS (SELECT 1 FROM zenta_pcp.lote_entrada le WHERE le.numero_caixa = :numero_caixa)"),
      QStringLiteral("     AND id_item_prateleira = ("),
      // the slots of the shelves of the kind; a shelf is the rows of one numero_prateleira
      QStringLiteral("       WITH vagas AS ("),
      QStringLiteral("         SELECT ip.id_item_prateleira, ip.ordem, ip.id_lote_entrada, p.numero_prateleira, p.corredor"),
      QStringLiteral("           FROM zenta_pcp.item_prateleira ip"),
      QStringLiteral("           JOIN zenta_pcp.prateleira p ON p.id_prateleira = ip.id_prateleira"),
      QStringLiteral("          WHERE (:tipo_prateleira = 'P' AND p.sequencial_produto = :sequencial_produto)"),
      QStringLiteral("             OR (:tipo_prateleira = 'A' AND p.sequencial_produto IS NULL)),"),
      // a shelf is full when its last slot is occupied
      QStringLiteral("       cheias AS ("),
      QStringLiteral("         SELECT v.numero_prateleira FROM vagas v"),
      QStringLiteral("          WHERE v.id_lote_entrada IS NOT NULL"),
      QStringLiteral("            AND v.id_item_prateleira = (SELECT MAX(u.id_item_prateleira) FROM vagas u"),
      QStringLiteral("                                         WHERE u.numero_prateleira = v.numero_prateleira))"),
      QStringLiteral("       SELECT s.id_item_prateleira FROM vagas s"),
      QStringLiteral("        WHERE s.id_lote_entrada IS NULL"),
      // some shelf full: the lowest free slot of each shelf
      QStringLiteral("          AND ((EXISTS (SELECT 1 FROM cheias)"),
      QStringLiteral("                AND s.ordem = (SELECT MIN(f.ordem) FROM vagas f"),
      QStringLiteral("                                WHERE f.numero_prateleira = s.numero_prateleira AND f.id_lote_entrada IS NULL))"),
      // none full: the free slots one place after the highest occupied place
      QStringLiteral("            OR (NOT EXISTS (SELECT 1 FROM cheias)"),
      QStringLiteral("                AND s.ordem = (SELECT NVL(MAX(o.ordem), 0) + 1 FROM vagas o WHERE o.id_lote_entrada IS NOT NULL)))"),
      QStringLiteral("        ORDER BY CASE WHEN :tipo_prateleira = 'P' OR EXISTS (SELECT 1 FROM cheias) THEN s.corredor END,"),
      QStringLiteral("                 CASE WHEN :tipo_prateleira = 'P' OR EXISTS (SELECT 1 FROM cheias) THEN s.numero_prateleira END,"),
      QStringLiteral("                 s.id_item_prateleira"),
      QStringLiteral("        FETCH FIRST 1 ROWS ONLY);"),
      QStringLiteral("  COMMIT;"),
      QStringLiteral("END;")});
  texto(q, QStringLiteral("tipo_prateleira"), e.tipoPrateleira);
  numero(q, QStringLiteral("sequencial_produto"), e.sequencialProduto);
  texto(q, QStringLiteral("numero_caixa"), e.numeroCaixa);
  q.execSql();

  db::Query slot(database);
  slot.setSql(QStringList{
      QStringLiteral("SELECT /*PRG #8214*/ ip.id_item_prateleira FROM zenta_pcp.item_prateleira ip"),
      QStringLiteral(" WHERE ip.id_lote_entrada = (SELECT MAX(le.id_lote_entrada) FROM zenta_pcp.lote_entrada le"),
      QStringLiteral("                              WHERE le.numero_caixa = :numero_caixa)")});
  texto(slot, QStringLiteral("numero_caixa"), e.numeroCaixa);
  slot.open();
  return slot.isEmpty() ? QVariant() : slot.fieldByName(QStringLiteral("ID_ITEM_PRATELEIRA")).value();
}

void DesfazEtiqueta(const TEtiqueta& e, db::Database& database, const QString& motivo) {
  bool algum = false;
  if (e.atualizaPrateleira) {
    db::Query q(database);
    q.setSql(QStringLiteral("UPDATE /*PRG #8214*/ zenta_pcp.item_prateleira SET id_lote_entrada = NULL WHERE id_lote_entrada = :id_lote_entrada"));
    numero(q, QStringLiteral("id_lote_entrada"), e.idLoteEntradaGerado);
    q.execSql();
    algum = true;
  }
  if (e.geraLoteEntrada) {
    db::Query q(database);
    q.setSql(QStringList{
        QStringLiteral("BEGIN"),
        QStringLiteral("  zenta_pcp.pkg_lote_entrada.v_cancelando_impressao := 1;"),
        QStringLiteral("  zenta_pcp.pkg_lote_entrada.v_motivo_nao_impressao := :motivo;"),
        QStringLiteral("  DELETE /*PRG #8214*/ zenta_pcp.lote_entrada WHERE id_lote_entrada = :id_lote_entrada;"),
        QStringLiteral("  zenta_pcp.pkg_lote_entrada.v_cancelando_impressao := 0;"),
        QStringLiteral("EXCEPTION WHEN OTHERS THEN"),
        QStringLiteral("  zenta_pcp.pkg_lote_entrada.v_cancelando_impressao := 0;"),
        QStringLiteral("  RAISE;"),
        QStringLiteral("END;")});
    texto(q, QStringLiteral("motivo"), motivo);
    numero(q, QStringLiteral("id_lote_entrada"), e.idLoteEntradaGerado);
    q.execSql();
    algum = true;
    // The box no longer waits for its label: the entry is gone, with the reason.
    if (e.imprimeTesteira) MarcaImpressaoPendente(e, database, SituacaoPendente::Desfeita, motivo);
  }
  if (algum) {
    db::Query q(database);
    q.setSql(QStringLiteral("BEGIN COMMIT; END;"));
    q.execSql();
  }
}

void MarcaSegundaVia(const TEtiqueta& e, db::Database& database, int marca) {
  db::Query q(database);
  q.setSql(QStringLiteral("UPDATE /*PRG #8214*/ zenta_pcp.lote_entrada SET segunda_via = :segunda_via WHERE numero_caixa = :numero_caixa"));
  q.paramByName(QStringLiteral("segunda_via")).setInteger(marca);
  texto(q, QStringLiteral("numero_caixa"), e.numeroCaixa);
  q.execSql();
}

void GravaSegundaVia(const TEtiqueta& e, db::Database& database) {
  db::Query q(database);
  q.setSql(QStringLiteral("INSERT /*PRG #8214*/ INTO ZENTA_PCP.SEGUNDA_VIA (ID_LOTE_ENTRADA, ID_MOTIVO_SEGUNDA_VIA, ESTACAO) "
                          "VALUES (:ID_LOTE_ENTRADA, :ID_MOTIVO_SEGUNDA_VIA, :ESTACAO)"));
  numero(q, QStringLiteral("ID_LOTE_ENTRADA"), e.idLoteEntrada);
  numero(q, QStringLiteral("ID_MOTIVO_SEGUNDA_VIA"), e.idMotivoSegundaVia);
  texto(q, QStringLiteral("ESTACAO"), e.nomeTerminal);
  q.execSql();
}

QString RecusaCopiaCaixa(db::Database& database, const QString& numeroCaixa) {
  db::Query q(database);
  q.setSql(QStringLiteral("SELECT /*PRG #8214*/ MIN(NVL(ESTORNO, 0)) ESTORNO, MIN(NVL(EXPEDIDO, 0)) EXPEDIDO"
                          " FROM ZENTA_PCP.LOTE_ENTRADA WHERE NUMERO_CAIXA = :numero_caixa"));
  texto(q, QStringLiteral("numero_caixa"), numeroCaixa);
  q.open();
  if (q.isEmpty() || q.field(0).isNull()) return QStringLiteral("Número de Etiqueta inexistente! [") + numeroCaixa + QStringLiteral("]");
  // With several entries under one number, a live one is enough: MIN is 0 then.
  if (q.field(0).asFloat() != 0)
    return QStringLiteral("A Etiqueta ") + numeroCaixa + QStringLiteral(" já passou pelo Estorno!");
  if (q.field(1).asFloat() != 0) return QStringLiteral("A Etiqueta ") + numeroCaixa + QStringLiteral(" já foi Expedida!");
  return {};
}

QString RegistraCopiaCaixa(const TEtiqueta& e, db::Database& database) {
  QString recusa;
  emTransacao(database, [&] {
    // The flag is written only on a live entry: a reversal or a shipment committed by another
    // station before this statement leaves nothing to flag, and one that comes after it waits for
    // this transaction.
    db::Query marca(database);
    marca.setSql(QStringLiteral("UPDATE /*PRG #8214*/ zenta_pcp.lote_entrada SET segunda_via = 1 WHERE numero_caixa = :numero_caixa"
                                " AND NVL(estorno, 0) = 0 AND NVL(expedido, 0) = 0"));
    texto(marca, QStringLiteral("numero_caixa"), e.numeroCaixa);
    marca.execSql();
    if (marca.rowsAffected() == 0) {
      recusa = RecusaCopiaCaixa(database, e.numeroCaixa);
      if (recusa.isEmpty()) recusa = QStringLiteral("Número de Etiqueta inexistente! [") + e.numeroCaixa + QStringLiteral("]");
      return;
    }
    GravaSegundaVia(e, database);
  });
  return recusa;
}

void MarcaRegistroAbate(const TEtiqueta& e, db::Database& database) {
  const QString registro = QStringLiteral(
      "SUBSTR(%1CRACHA, 1, 4) = SUBSTR(:CRACHA, 1, 4) AND TRUNC(%1DATA_ABATE) = TRUNC(:DATA_ABATE) AND %1CODIGO_EMPRESA = :CODIGO_EMPRESA");
  db::Query q(database);
  if (e.seta2ViaImpressa) {
    q.setSql(QStringList{
        QStringLiteral("BEGIN"),
        QStringLiteral("  UPDATE /*PRG #8214*/ ZENTA_PEC.REGISTRO_ABATE SET SEGUNDA_VIA = 1, USUARIO_SEGUNDA_VIA = TRIM(USER)"),
        QStringLiteral("   WHERE ") + registro.arg(QString()) + QStringLiteral(" AND NVL(IMPRIMIU, 0) = 1;"),
        // no copy flagged (nothing printed yet): the record counts as printed
        QStringLiteral("  UPDATE /*PRG #8214*/ ZENTA_PEC.REGISTRO_ABATE SET IMPRIMIU = 1"),
        QStringLiteral("   WHERE ") + registro.arg(QString()),
        QStringLiteral("     AND NOT EXISTS (SELECT 1 FROM ZENTA_PEC.REGISTRO_ABATE R2 WHERE ") + registro.arg(QStringLiteral("R2.")) +
            QStringLiteral(" AND NVL(R2.IMPRIMIU, 0) = 1);"),
        QStringLiteral("END;")});
  } else {
    q.setSql(QStringLiteral("UPDATE /*PRG #8214*/ ZENTA_PEC.REGISTRO_ABATE SET IMPRIMIU = 1 WHERE ") + registro.arg(QString()));
  }
  texto(q, QStringLiteral("CRACHA"), e.cracha);
  data(q, QStringLiteral("DATA_ABATE"), e.dataAbate);
  numero(q, QStringLiteral("CODIGO_EMPRESA"), e.codigoEmpresa);
  q.execSql();
}

}  // namespace labels
