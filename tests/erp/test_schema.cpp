// The ERP's scripts and the schema they make.
#include "erp_fixture.h"

#include "erp/plant_scripts.h"
#include "platform/db/dialect.h"

#include <set>
#include <stdexcept>
#include "support/nome_caso.h"

using namespace erp_test;

TEST(PlantScripts, SchemaRunsEngineFirstAndIndexesAfterEveryTable) {
  const QStringList names = erp::schemaScriptNames();
  ASSERT_FALSE(names.isEmpty());
  EXPECT_EQ(names.first(), "00_engine.sql");
  EXPECT_EQ(names.last(), "schema_indexes.sql");
  EXPECT_EQ(names[names.size() - 2], "schema_sequences.sql");
  for (const char* s : {"zenta", "zenta_pcp", "zenta_ven", "zenta_fis", "zenta_rh", "zenta_mat", "zenta_pec", "zenta_fin"})
    EXPECT_TRUE(names.contains(QStringLiteral("schema_%1.sql").arg(s))) << s;
  EXPECT_TRUE(names.contains("schema_sequences.sql"));
  QStringList middle = names.mid(1, names.size() - 3);
  QStringList sorted = middle;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(middle, sorted);
  for (const QString& n : names) EXPECT_FALSE(n.startsWith("demo_")) << n.toStdString();
}

TEST(PlantScripts, DemoScriptsInNameOrderAndTextsByName) {
  const QStringList demo = erp::demoScriptNames();
  ASSERT_GE(demo.size(), 5);
  QStringList sorted = demo;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(demo, sorted);
  for (const QString& n : demo) EXPECT_TRUE(n.startsWith("demo_") && n.endsWith(".sql"));
  EXPECT_TRUE(erp::scriptText("schema_zenta_pcp.sql").contains("CREATE TABLE ZENTA_PCP.LOTE_ENTRADA"));
  EXPECT_THROW(erp::scriptText("schema_nada.sql"), std::invalid_argument);
}

// Every table and column the station's statements name.
struct TableCase {
  const char* table;
  std::vector<const char*> columns;
};

class SchemaTables : public ::testing::TestWithParam<TableCase> {};

TEST_P(SchemaTables, ExistWithTheirColumns) {
  TestPlant plant;
  const TableCase& t = GetParam();
  const QString name = QString::fromLatin1(t.table);
  const qsizetype dot = name.indexOf('.');
  const QString stored = db::storedTableName(name.left(dot), name.mid(dot + 1));
  const db::Rows info = plant.connection().select("SELECT NAME FROM PRAGMA_TABLE_INFO(:t)", {{"t", stored}});
  ASSERT_FALSE(info.empty()) << t.table;
  std::set<QString> columns;
  for (const auto& r : info.rows) columns.insert(db::toText(r[0]).toUpper());
  for (const char* c : t.columns) EXPECT_TRUE(columns.count(QString::fromLatin1(c))) << t.table << "." << c;
}

INSTANTIATE_TEST_SUITE_P(
    Station, SchemaTables,
    ::testing::Values(
        TableCase{"ZENTA.ZENTA_SESSION", {"NAME", "C_VALUE", "N_VALUE"}},
        TableCase{"ZENTA.CLAUSULA_IN", {"CHAVE", "NUMERO", "DATA", "CARACTER"}},
        TableCase{"ZENTA.CONFIG_ZENTA",
                  {"ARQUIVO_BALANCA", "UTILIZA_RENDIMENTO", "PERMITE_DATA_ABATE_IMPRES_ETQ", "UTILIZA_WF_PRODUCAO"}},
        TableCase{"ZENTA_FIS.EMPRESA", {"CODIGO_EMPRESA", "RAZAO_SOCIAL", "SIF"}},
        TableCase{"ZENTA_FIS.INCONSISTENCIA_CONTABILIZACAO",
                  {"CODIGO_EMPRESA", "DATA", "CHAVE", "ESPECIE", "DOCUMENTO", "DESCRICAO_ERRO"}},
        TableCase{"ZENTA_RH.FUNCIONARIO",
                  {"USERNAME", "IMPRIMIR_ETIQUETA_DESOSSA", "IMPRIMIR_ETIQUETA_MIUDOS", "IMPRIMIR_ETIQUETA_TENDAL",
                   "IMPRIMIR_ETIQUETA_EMBUTIDOS", "IMPRIMIR_ETIQ_INDUSTRIALIZADO", "UTILIZA_PESO_PADRAO",
                   "PERMITE_ALTERAR_DATA_IMPRESSA", "PERMITE_ALTERAR_LOTE_IMP_EQTA", "SOLICITA_SENHA_ALTERA_LOTE",
                   "PERMITE_IMPRESSAO_2_VIA", "PERMITE_REIMPRESSAO_ETIQUETAS"}},
        TableCase{"ZENTA_PCP.LINHA_PRODUCAO",
                  {"ID_LINHA_PRODUCAO", "CODIGO_EMPRESA", "DESCRICAO", "TIPO_PROCESSO", "ATIVA",
                   "CODIGO_ALMOXARIFADO_PRODUCAO", "CODIGO_FABRICA", "DESATIVAR_CONTROLE_PC_PRODUZ",
                   "PERMITE_SELECIONAR_OP", "LOTE_ABATE_ETIQUETA_OP_DESTINO", "INFORMAR_QTDE_PECAS",
                   "POSSUI_ETAPAS_PRODUCAO", "LOCALIZA_OP_SAID_PROD_CODBARRA", "IDENTIFICA_PRODUTO_PRODUZIR",
                   "PERMITE_ALT_DT_IMPRES_SD_PRD", "ID_LAYOUT_ETQ_ENTRADA_DESOSSA", "UTILIZA_ESTEIRA_AUTOMATIZADA",
                   "OBRIGA_ORDEM_RECEBIMENTO_OP", "UTILIZA_PRE_ETQ_QUANTIDADE", "PRE_ETIQUETA_SAIDA_PRODUCAO",
                   "FORNECEDOR_ESTEIRA_AUTOMAT", "PRE_ETIQUETA_IDALFANUMERICO"}},
        TableCase{"ZENTA_PCP.LOTE_ENTRADA",
                  {"ID_LOTE_ENTRADA", "NUMERO_CAIXA", "DATA_PRODUCAO", "SEQUENCIAL_PRODUTO", "PESO", "TIPO_MOVIMENTO",
                   "ESPECIE_MOVIMENTO", "ID_PARAMETRO_LOTE", "DATA_VALIDADE", "QUANTIDADE", "TIPO_EMBALAGEM",
                   "TARA_TOTAL", "REIMPRESSAO", "PRODUCAO", "REPROCESSAMENTO", "TARA_EMBALAGEM", "TARA_CAIXA",
                   "ID_TABELA_PCP", "ID_IDIOMA", "ID_ITEM_TABELA_PCP", "DATA_IMPRESSA", "DATA_ABATE",
                   "ID_LOTE_ANTERIOR", "DATA_CONGELAMENTO", "SEXO", "CODIGO_SIF", "ID_LOCAL_PRODUCAO",
                   "ID_LINHA_PRODUCAO", "ID_ORDEM_VENDA", "ID_PALLET", "NOME_TERMINAL", "PESO_PADRAO_REAL",
                   "ID_PROCESSO", "AGRUPARPROCESSO", "UTILIZA_PROCESSO_PRODUCAO", "QTDE_VARA",
                   "ID_RECIPIENTE_INDUSTRIAL", "TARA_TOTAL_VARA", "PESO_RECIPIENTE", "ID_RECEPCAO_ORIGEM",
                   "ID_RASTREIO_ORIGEM", "SEGUNDA_VIA", "ESTORNO", "EXPEDIDO", "CANCELADO", "ID_ITEM_PEDIDO_LOTE",
                   "USUARIO_CRIACAO", "DATA_ETIQUETA", "ID_ITEM_RECEPCAO_PRODUTO", "ID_ITEM_LOTE_DEVOLUCAO"}},
        TableCase{"ZENTA_PCP.PARAMETRO_BALANCA",
                  {"ID_PARAMETRO_BALANCA", "ESTACAO", "CODIGO_EMPRESA", "NOME_ALIAS", "PORTA_IMPRESSORA_1",
                   "RESOLUCAO_IMPRESSORA_ZEBRA", "TERMINAL_SEM_PORTA_SERIAL", "TIPO_LEITOR", "EQUIP_CLAS_INICIO_PCM",
                   "ENV_FEEDBACK_LEITOR_SERIAL_2", "USA_SPOOL_IMPRESSAO_ETIQUETA", "TROCAR_PROD_BALANCA_ZERADA"}},
        TableCase{"ZENTA_PCP.PARAMETRO_BALANCA_ITEM",
                  {"ID_PARAMETRO_BALANCA_ITEM", "ID_BALANCA", "DESCRICAO_BALANCA", "PADRAO", "COMUNICACAO", "IP",
                   "IP_PORTA", "DETECTAR_PORTA_SERIAL", "TAMANHO_BUFFER", "COMANDO_LEITURA_BALANCA",
                   "PROTOCOLO_CAPTURA_PESO"}},
        TableCase{"ZENTA_PCP.BALANCA", {"ID_BALANCA", "NOME_MODELO_BALANCA", "ROTINA", "FORMA_ENVIO_PESO"}},
        TableCase{"ZENTA_PCP.PARAMETROS",
                  {"PRODUCAO", "REPROCESSAMENTO", "RECLASSIFICACAO", "HORA_INICIO_DIA", "DIAS_LIMITE_PRODUCAO",
                   "LIMITE_TEMPO_ESTORNO_ETIQUETA", "QUANTIDADE_MAX_ETIQ_MULTIPLA", "TEMPO_OCIOSO_CTRL_PARADAS",
                   "LAYOUT_PALLET_HOMOGENEO", "UTILIZA_CONTROLE_PRODUCAO", "PRODUCAO_POR_LOCAL", "ID_TABELA_PCP"}},
        TableCase{"ZENTA_PCP.ITEM_TABELA_PCP",
                  {"ID_ITEM_TABELA_PCP", "ID_TABELA_PCP", "SEQUENCIAL_PRODUTO", "SITUACAO", "QUANTIDADE_PRODUZIR",
                   "TOLERANCIA", "ID_LAYOUT_EXP", "ID_LAYOUT_EXP_SECUNDARIO", "ID_LAYOUT_EXP_REPROCESSO",
                   "ID_LAYOUT_ETIQUETA_PALLET", "IMPRIME_ETIQUETA_PALLET", "PALLET_DISTINTO",
                   "FATOR_RASTREABILIDADE_DESOSSA", "TARA_ORDEM_PRODUCAO", "TARA_EMBALAGEM"}},
        TableCase{"ZENTA_VEN.LAYOUT_EXP",
                  {"ID_LAYOUT_EXP", "DESCRICAO", "PREFIXO", "EXTENSAO", "TIPO", "ID_IDIOMA", "SQL", "ATIVO",
                   "NOVO_LAYOUT", "LAYOUT_ETIQUETA", "LAYOUT_ETIQUETA_300DPI", "LAYOUT_ETIQUETA_600DPI"}},
        TableCase{"ZENTA_VEN.LAYOUT_EXP_CAMPO",
                  {"ID_LAYOUT_EXP_CAMPO", "ID_LAYOUT_EXP_REGISTRO", "ORDEM", "TIPO", "FORMATO", "TAMANHO",
                   "CONTEUDO", "NOME", "ELIMINA_ESPACO_VAZIO"}},
        TableCase{"ZENTA_PCP.CONTROLE_PARADA_PRODUCAO",
                  {"ID_CONTROLE_PARADA_PRODUCAO", "ID_LINHA_PRODUCAO", "ID_TABELA_PCP", "ESTACAO_TRABALHO",
                   "DATA_HORA_INICIO", "OPERADOR", "ORIGEM_PARADA", "DATA_HORA_FINAL", "ID_CATEGORIA_PARADA_MOTIVO"}},
        TableCase{"ZENTA_PCP.ARQUIVOS_GRF_IMPRESSAO",
                  {"ID_ARQUIVOS_GRF_IMPRESSAO", "ID_ARQUIVOS_GRF", "DESCRICAO_PACOTE", "NOME_ARQUIVO",
                   "DATA_IMPRESSAO", "USUARIO_IMPRESSAO", "ESTACAO_TRABALHO", "PORTA_IMPRESSAO"}},
        TableCase{"ZENTA_PCP.PALLET",
                  {"ID_PALLET", "SEQUENCIAL_PRODUTO", "DATA_ABERTURA", "USUARIO_ABERTURA", "SITUACAO",
                   "CODIGO_ALMOXARIFADO", "CODIGO_CLIENTE", "ID_CAMARA", "ID_ORDEM_VENDA", "ID_DESTINO_ABATE",
                   "DESMONTAR_AUTOMATICO", "TIPO", "TARA_PALLET", "TARA_RACK", "TARA_STRECH", "TARA_CANTONEIRA",
                   "ID_ITEM_TABELA_PCP", "ORIGEM", "NOME_TERMINAL"}},
        TableCase{"ZENTA_PCP.PRODUCAO_AUTOMATICA",
                  {"ID_PRODUCAO_AUTOMATICA", "ID_LINHA_PRODUCAO", "ID_PRE_ETIQUETA", "ID_LOTE_ENTRADA",
                   "DATA_PRODUCAO", "DATA_CRIACAO", "USUARIO_CRIACAO", "STRING_PLC", "MENSAGEM_ERRO",
                   "ID_TABELA_PCP", "ORIGEM_AUTOMATICA"}},
        TableCase{"ZENTA_PEC.REGISTRO_ABATE",
                  {"CRACHA", "DATA_ABATE", "CODIGO_EMPRESA", "IMPRIMIU", "SEGUNDA_VIA", "USUARIO_SEGUNDA_VIA"}},
        TableCase{"ZENTA_MAT.HISTORICO_BLOQUEIO_MATERIAL", {"ID_HISTORICO_BLOQUEIO_MATERIAL", "TIPO"}},
        TableCase{"ZENTA_FIN.CLIENTE", {"CODIGO_CLIENTE", "RAZAO_SOCIAL"}}),
    [](const auto& i) { return test_support::nomeDeCaso(i.param.table, i.index); });

TEST(Schema, SequencesOfTheStationAnswerNextval) {
  TestPlant plant;
  auto& c = plant.connection();
  for (const char* seq : {"ZENTA_PCP.SQ_NUMERO_CAIXA", "zenta_pcp.sq_lote_entrada", "ZENTA_PCP.SQ_LOTE_ENTRADA_LOTE_ABATE",
                          "zenta_pcp.sq_producao_automatica", "zenta_pcp.sq_arquivos_grf_impressao", "ZENTA_PCP.SQ_PALLET",
                          "ZENTA_PCP.SQ_CONTROLE_PARADA_PRODUCAO"}) {
    const qint64 first = integer(c, QStringLiteral("SELECT %1.NEXTVAL SEQUENCIAL FROM DUAL").arg(seq));
    const qint64 second = integer(c, QStringLiteral("SELECT %1.NEXTVAL SEQUENCIAL FROM DUAL").arg(seq));
    EXPECT_EQ(first, 1) << seq;
    EXPECT_EQ(second, 2) << seq;
  }
}

TEST(Schema, BoxQueriesUseIndexes) {
  TestPlant plant;
  auto& c = plant.connection();
  const struct {
    const char* sql;
    const char* index;
  } cases[] = {
      {"SELECT * FROM ZENTA_PCP__LOTE_ENTRADA WHERE NUMERO_CAIXA = '1'", "IX_LOTE_ENTRADA_CAIXA"},
      {"SELECT SUM(PESO) FROM ZENTA_PCP__LOTE_ENTRADA WHERE ID_TABELA_PCP = 1 AND ID_ITEM_TABELA_PCP = 2 "
       "AND SEQUENCIAL_PRODUTO = 3",
       "IX_LOTE_ENTRADA_TABELA_ITEM"},
      {"SELECT * FROM ZENTA_PCP__LOTE_ENTRADA WHERE ID_PALLET = 5", "IX_LOTE_ENTRADA_PALLET"},
      {"SELECT * FROM ZENTA_PCP__LOTE_ENTRADA WHERE ID_LINHA_PRODUCAO = 1 AND DATA_PRODUCAO = '2026-12-15 00:00:00'",
       "IX_LOTE_ENTRADA_LINHA_DATA"},
      {"SELECT * FROM ZENTA_PCP__LOTE_ENTRADA WHERE NOME_TERMINAL = 'X' AND ID_TABELA_PCP = 1 "
       "ORDER BY ID_LOTE_ENTRADA DESC",
       "IX_LOTE_ENTRADA_TERMINAL"},
  };
  for (const auto& k : cases) {
    QString plan;
    for (const auto& r : c.select(QStringLiteral("EXPLAIN QUERY PLAN ") + k.sql).rows) plan += db::toText(r.back()) + "\n";
    EXPECT_TRUE(plan.contains(k.index)) << k.sql << "\n" << plan.toStdString();
  }
}
