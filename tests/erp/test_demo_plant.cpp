// The demo plant is coherent enough to log in on a line with a running order, pick a product
// and print its boxes.
#include "erp_fixture.h"

#include "platform/db/session.h"

#include <QRegularExpression>
#include <set>

using namespace erp_test;

namespace {

bool gtin13Valido(const QString& ean) {
  if (ean.size() != 13) return false;
  int soma = 0;
  for (int i = 0; i < 12; ++i) {
    if (!ean[i].isDigit()) return false;
    soma += ean[i].digitValue() * (i % 2 ? 3 : 1);
  }
  return ean[12].digitValue() == (10 - soma % 10) % 10;
}

// The lines a user is offered at login: rights into key 0 of the IN-list, then the line query.
QList<qint64> linhasDoLogin(db::Connection& c) {
  c.execute("DELETE ZENTA.CLAUSULA_IN WHERE CHAVE = :Chave", {{"Chave", 0}});
  const db::Rows f = c.select("SELECT imprimir_etiqueta_desossa, imprimir_etiqueta_miudos, imprimir_etiqueta_tendal, "
                              "imprimir_etiqueta_embutidos, imprimir_etiq_industrializado FROM zenta_rh.funcionario "
                              "WHERE username = USER");
  if (!f.empty()) {
    const char* codigos[] = {"D", "M", "T", "E", "I"};
    for (int i = 0; i < 5; ++i)
      if (db::toInteger(f.rows[0][i]) == 1)
        c.execute("INSERT INTO ZENTA.CLAUSULA_IN ( CHAVE , CARACTER ) VALUES ( :CHAVE , :DADOS )",
                  {{"CHAVE", 0}, {"DADOS", codigos[i]}});
  }
  const db::Rows r = c.select(
      "SELECT L.ID_LINHA_PRODUCAO FROM ZENTA_PCP.LINHA_PRODUCAO L "
      "JOIN ZENTA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = L.CODIGO_EMPRESA "
      "JOIN ZENTA_PCP.USUARIO_LINHA_PRODUCAO U ON U.ID_LINHA_PRODUCAO = L.ID_LINHA_PRODUCAO "
      "WHERE L.ATIVA = 1 AND ZENTA.PERMISSAO_EMPRESA(L.CODIGO_EMPRESA) = 1 AND U.USUARIO = TRIM(USER) "
      "AND L.CODIGO_EMPRESA = :codigo_empresa "
      "AND L.TIPO_PROCESSO IN (SELECT CARACTER FROM ZENTA.CLAUSULA_IN WHERE CHAVE = 0) ORDER BY L.DESCRICAO",
      {{"codigo_empresa", integer(c, "select ZENTA.PKG_ZENTA.Get_Empresa EMPRESA from dual")}});
  QList<qint64> linhas;
  for (const auto& row : r.rows) linhas << db::toInteger(row[0]);
  return linhas;
}

bool temOrdemRodando(db::Connection& c, qint64 linha) {
  return integer(c, "SELECT COUNT(*) FROM ZENTA_PCP.TABELA_PCP T WHERE T.ID_LINHA_PRODUCAO = :linha "
                    "AND T.DATA_ENCERRAMENTO IS NULL AND EXISTS (SELECT 1 FROM ZENTA_PCP.HISTORICO_HORAS_TABELA_PCP H "
                    "WHERE H.ID_TABELA_PCP = T.ID_TABELA_PCP AND H.SITUACAO IN ('A', 'S') AND H.DATA_FIM IS NULL)",
                 {{"linha", linha}}) > 0;
}

const QString kOrigem = "DECODE(L.TIPO_PROCESSO, 'D', 'P', L.TIPO_PROCESSO)";

}  // namespace

TEST(DemoPlant, DemoLogsInOnEveryLineTypeWithARunningOrder) {
  TestPlant plant(true);
  auto& c = plant.connection();
  const QList<qint64> linhas = linhasDoLogin(c);
  EXPECT_EQ(linhas, (QList<qint64>{101, 104, 105, 102, 103}));   // by description
  std::set<QString> tipos;
  for (qint64 l : linhas) {
    EXPECT_TRUE(temOrdemRodando(c, l)) << l;
    tipos.insert(text(c, "SELECT TIPO_PROCESSO FROM ZENTA_PCP.LINHA_PRODUCAO WHERE ID_LINHA_PRODUCAO = :l", {{"l", l}}));
  }
  EXPECT_EQ(tipos, (std::set<QString>{"D", "M", "T", "E", "I"}));
  // The second company's line appears once the session works for it.
  c.execute("BEGIN ZENTA.PKG_ZENTA.SET_EMPRESA(2); END;");
  EXPECT_EQ(linhasDoLogin(c), (QList<qint64>{201}));
  EXPECT_TRUE(temOrdemRodando(c, 201));
}

TEST(DemoPlant, TendalSeesOnlyTheCarcassRail) {
  TestPlant plant(true);
  auto tendal = db::Session::trusted(plant.path(), "TENDAL");
  EXPECT_EQ(linhasDoLogin(tendal->connection()), (QList<qint64>{103}));
}

TEST(DemoPlant, OnlyTheDeboningLineWorksInProcessesWithManualOutput) {
  TestPlant plant(true);
  auto& c = plant.connection();
  EXPECT_EQ(integer(c, "SELECT COUNT(*) FROM ZENTA_PCP.LINHA_PRODUCAO WHERE POSSUI_ETAPAS_PRODUCAO = 1"), 1);
  EXPECT_EQ(integer(c, "SELECT COUNT(*) FROM ZENTA_PCP.PROCESSO P JOIN ZENTA_PCP.LINHA_PRODUCAO_PROCESSO LP "
                       "ON LP.ID_PROCESSO = P.ID_PROCESSO WHERE LP.ID_LINHA_PRODUCAO = 101 AND LP.PESAGEM_SAIDA = 'M'"),
            3);
  // Every item of the deboning programme belongs to one of those processes.
  EXPECT_EQ(integer(c, "SELECT COUNT(*) FROM ZENTA_PCP.ITEM_TABELA_PCP I WHERE I.ID_TABELA_PCP = 1 AND NOT EXISTS "
                       "(SELECT 1 FROM ZENTA_PCP.LINHA_PRODUCAO_PROCESSO LP WHERE LP.ID_LINHA_PRODUCAO = 101 "
                       "AND LP.ID_PROCESSO = I.ID_PROCESSO AND LP.PESAGEM_SAIDA = 'M')"),
            0);
}

TEST(DemoPlant, RunningOrdersOfferProductsWithEanLotsAndLayouts) {
  TestPlant plant(true);
  auto& c = plant.connection();
  const db::Rows itens = c.select(
      "SELECT T.ID_TABELA_PCP, T.CODIGO_EMPRESA, T.ORIGEM, I.SEQUENCIAL_PRODUTO, P.CODIGO_PRODUTO, L.ID_LINHA_PRODUCAO, "
      "LV.ORIGEM, M.ID_LAYOUT_EXP, P.ID_EMBALAGEM, " + kOrigem + " "
      "FROM ZENTA_PCP.TABELA_PCP T JOIN ZENTA_PCP.ITEM_TABELA_PCP I ON I.ID_TABELA_PCP = T.ID_TABELA_PCP "
      "JOIN ZENTA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO "
      "JOIN ZENTA_VEN.LINHA LV ON LV.CODIGO_LINHA = P.CODIGO_LINHA "
      "JOIN ZENTA_PCP.LINHA_PRODUCAO L ON L.ID_LINHA_PRODUCAO = T.ID_LINHA_PRODUCAO "
      "LEFT JOIN ZENTA_MAT.MATERIAL M ON M.CODIGO_MATERIAL = P.CODIGO_MATERIAL "
      "WHERE ZENTA_PCP.PKG_HISTORICO_HORAS_TABELA_PCP.SITUACAO_TABELA_PCP(T.ID_TABELA_PCP) = 'Iniciada' "
      "AND T.SITUACAO = 'A' AND I.SITUACAO = 'A'");
  ASSERT_GE(itens.rows.size(), 12u);
  for (const auto& r : itens.rows) {
    const qint64 ordem = db::toInteger(r[0]), empresa = db::toInteger(r[1]), linha = db::toInteger(r[5]);
    const QString codigo = db::toText(r[4]), origem = db::toText(r[9]);
    SCOPED_TRACE(QStringLiteral("order %1 product %2").arg(ordem).arg(codigo).toStdString());
    EXPECT_EQ(db::toText(r[2]), origem);   // the programme's origin is the station origin of its line
    EXPECT_EQ(db::toText(r[6]), origem);   // and the product line's
    const QString ean = text(c, "SELECT CODIGO_EAN FROM ZENTA_VEN.PRODUTO_EAN WHERE SEQUENCIAL_PRODUTO = :s "
                                "AND CODIGO_EMPRESA = :e AND PADRAO = '13'",
                             {{"s", r[3]}, {"e", empresa}});
    EXPECT_TRUE(gtin13Valido(ean)) << ean.toStdString();
    EXPECT_EQ(integer(c, "SELECT zenta_pcp.pkg_linha_producao.visualizaOpTurno(:o, :l, 'I') FROM DUAL",
                      {{"o", ordem}, {"l", linha}}),
              1);
    // A production lot of the station's origin and operation that the user may use.
    EXPECT_GE(integer(c, "SELECT COUNT(*) FROM ZENTA_PCP.PARAMETRO_LOTE PL JOIN ZENTA_PCP.PARAMETRO_LOTE_USUARIO U "
                         "ON U.ID_PARAMETRO_LOTE = PL.ID_PARAMETRO_LOTE WHERE PL.CODIGO_EMPRESA = :e "
                         "AND PL.ORIGEM = :o AND PL.OPERACAO = 'PR' AND U.USUARIO LIKE USER",
                      {{"e", empresa}, {"o", origem}}),
              1);
    EXPECT_EQ(integer(c, "SELECT ATIVO FROM ZENTA_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP = :l", {{"l", r[7]}}), 1);
    if (origem != "T") {
      EXPECT_FALSE(db::isNull(r[8]));   // boxed products have packaging
    }
  }
}

TEST(DemoPlant, EveryProductsGtinHasAValidCheckDigit) {
  TestPlant plant(true);
  auto& c = plant.connection();
  for (const auto& r : c.select("SELECT CODIGO_EAN FROM ZENTA_VEN.PRODUTO_EAN").rows)
    EXPECT_TRUE(gtin13Valido(db::toText(r[0]))) << db::toText(r[0]).toStdString();
  EXPECT_EQ(integer(c, "SELECT COUNT(*) FROM ZENTA_VEN.PRODUTO P WHERE NOT EXISTS (SELECT 1 FROM ZENTA_VEN.PRODUTO_EAN E "
                       "WHERE E.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO AND E.CODIGO_EMPRESA = 1)"),
            0);
}

TEST(DemoPlant, ParametersLetTheStationOpenAndNumberBoxes) {
  TestPlant plant(true);
  auto& c = plant.connection();
  for (int empresa : {1, 2}) {
    SCOPED_TRACE(empresa);
    const db::Rows p = c.select("SELECT P.PRODUCAO, T.CODIGO_ESPECIE, P.DIAS_LIMITE_PRODUCAO, L.ATIVO "
                                "FROM ZENTA_PCP.PARAMETROS P "
                                "JOIN ZENTA_MAT.TIPO_MOVIMENTACAO T ON T.CODIGO_TIPO_MOVIMENTACAO = P.PRODUCAO "
                                "JOIN ZENTA_VEN.LAYOUT_EXP L ON L.ID_LAYOUT_EXP = P.LAYOUT_PALLET_HOMOGENEO "
                                "WHERE P.CODIGO_EMPRESA = :e",
                                {{"e", empresa}});
    ASSERT_EQ(p.rows.size(), 1u);
    EXPECT_EQ(db::toText(p.rows[0][1]), "PRD");
    EXPECT_GT(db::toInteger(p.rows[0][2]), 0);
    EXPECT_EQ(db::toInteger(p.rows[0][3]), 1);
    EXPECT_EQ(integer(c, "SELECT COUNT(*) FROM ZENTA_PCP.PARAMETRO_NUMERO_ETIQUETA N JOIN ZENTA_FIS.EMPRESA E "
                         "ON E.CODIGO_EMPRESA = N.CODIGO_EMPRESA WHERE N.CODIGO_EMPRESA = :e AND E.SIF IS NOT NULL",
                      {{"e", empresa}}),
              1);
  }
  // Box numbers end with the factory code: every active line has one of three digits.
  EXPECT_EQ(integer(c, "SELECT COUNT(*) FROM ZENTA_PCP.LINHA_PRODUCAO WHERE ATIVA = 1 "
                       "AND (CODIGO_FABRICA IS NULL OR LENGTH(CODIGO_FABRICA) <> 3)"),
            0);
}

TEST(DemoPlant, WorkstationHasTheSimulatedTcpToledoScaleAndARawTcpPrinter) {
  TestPlant plant(true);
  auto& c = plant.connection();
  for (int empresa : {1, 2}) {
    SCOPED_TRACE(empresa);
    // The peripheral load of the station: default item of the workstation, outer joins.
    const db::Rows r = c.select(
        "SELECT /*ROTINASBALANCA*/ P.ID_PARAMETRO_BALANCA, PBI.ID_PARAMETRO_BALANCA_ITEM, NVL(B.ROTINA, 'G'), "
        "UPPER(B.NOME_MODELO_BALANCA), PBI.COMUNICACAO, PBI.IP, PBI.IP_PORTA, P.PORTA_IMPRESSORA_1, "
        "NVL(PBI.TAMANHO_BUFFER, 0), NVL(PBI.INICIO_STRING, P.INICIO_STRING), P.RESOLUCAO_IMPRESSORA_ZEBRA, "
        "P.TERMINAL_SEM_PORTA_SERIAL, P.TIPO_LEITOR "
        "FROM ZENTA_PCP.PARAMETRO_BALANCA P "
        "LEFT JOIN ZENTA_PCP.PARAMETRO_BALANCA_ITEM PBI ON PBI.ID_PARAMETRO_BALANCA = P.ID_PARAMETRO_BALANCA "
        "LEFT JOIN ZENTA_PCP.BALANCA B ON B.ID_BALANCA = PBI.ID_BALANCA "
        "WHERE P.ESTACAO = :NOME_ESTACAO AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA AND NVL(PBI.PADRAO, 1) = 1 "
        "AND :ITEM_BALANCA = :ITEM_BALANCA",
        {{"NOME_ESTACAO", "DEMO-STATION"}, {"CODIGO_EMPRESA", empresa}, {"ITEM_BALANCA", 0}});
    ASSERT_EQ(r.rows.size(), 1u);
    const auto& p = r.rows[0];
    EXPECT_EQ(db::toText(p[2]), "G");   // generic routine: sets the TCP start character
    EXPECT_EQ(db::toText(p[3]), "TOLEDO");
    EXPECT_EQ(db::toText(p[4]), "I");
    EXPECT_EQ(db::toText(p[5]), "127.0.0.1");
    EXPECT_EQ(db::toInteger(p[6]), 4001);
    EXPECT_EQ(db::toText(p[7]), "tcp://127.0.0.1:9100");
    EXPECT_EQ(db::toInteger(p[8]), 0);   // 25 characters after the TCP start
    EXPECT_EQ(db::toInteger(p[9]), 2);
    EXPECT_EQ(db::toText(p[10]), "1");
    EXPECT_EQ(db::toInteger(p[11]), 0);
    EXPECT_EQ(db::toText(p[12]), "L");
    EXPECT_EQ(text(c, "SELECT ID_PARAMETRO_BALANCA FROM ZENTA_PCP.PARAMETRO_BALANCA WHERE upper(ESTACAO) = :1 "
                      "AND CODIGO_EMPRESA = :e",
                   {{"1", "DEMO-STATION"}, {"e", empresa}}),
              db::toText(p[0]));
  }
}

namespace {

// Placeholders <<NAME>> and <<UNICODE NAME>> of a template.
QStringList placeholders(const QString& modelo) {
  QStringList names;
  static const QRegularExpression re("<<(?:UNICODE )?([A-Z0-9_]+)>>");
  for (auto it = re.globalMatch(modelo); it.hasNext();) names << it.next().captured(1);
  names.removeDuplicates();
  return names;
}

QStringList colunas(const db::Rows& r) {
  QStringList names;
  for (const auto& col : r.columns) names << col.name;
  return names;
}

}  // namespace

TEST(DemoPlant, BoxLayoutsFindANewBoxAndFillEveryField) {
  TestPlant plant(true);
  auto& c = plant.connection();
  insertBox(c, 1, "000000001007", 20.5);
  c.execute("UPDATE ZENTA_PCP.LOTE_ENTRADA SET TARA_TOTAL = 1.15, ID_PARAMETRO_LOTE = 1, "
            "DATA_VALIDADE = TRUNC(SYSDATE) WHERE ID_LOTE_ENTRADA = 1");
  const db::Params params{{"NUMERO_CAIXA", "000000001007"}, {"CODIGO_EMPRESA", 1.0}, {"ID_IDIOMA", 1.0}};

  // Template layout: one row, every placeholder of the three resolutions is a column.
  const db::Rows modelo = c.select("SELECT SQL, LAYOUT_ETIQUETA, LAYOUT_ETIQUETA_300dpi, LAYOUT_ETIQUETA_600dpi "
                                   "FROM ZENTA_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP = 2 AND NOVO_LAYOUT = 1");
  ASSERT_EQ(modelo.rows.size(), 1u);
  const db::Rows dados = c.select(db::toText(modelo.rows[0][0]), params);
  ASSERT_EQ(dados.rows.size(), 1u);
  const QStringList cols = colunas(dados);
  for (int i = 1; i <= 3; ++i) {
    const QString zpl = db::toText(modelo.rows[0][i]);
    EXPECT_TRUE(zpl.startsWith("^XA") && zpl.trimmed().endsWith("^XZ"));
    for (const QString& p : placeholders(zpl)) EXPECT_TRUE(cols.contains(p)) << p.toStdString();
  }
  EXPECT_EQ(db::toText(dados.value(0, "PESO_LIQUIDO")), "20,500");
  EXPECT_EQ(db::toText(dados.value(0, "PESO_BRUTO")), "21,650");
  EXPECT_EQ(db::toText(dados.value(0, "DATA_PRODUCAO")), "15/12/2026");
  EXPECT_EQ(db::toText(dados.value(0, "EAN12")), "789123401001");
  EXPECT_EQ(db::toInteger(dados.value(0, "NUMERO_LOTE")), 2401);
  EXPECT_EQ(db::toText(dados.value(0, "SIF")), "1234");

  // Field-table layout: every "V" field names a column of its data query exactly, with a type
  // the renderer formats (number, date-time or text).
  const db::Rows tabela = c.select(text(c, "SELECT SQL FROM ZENTA_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP = 1"), params);
  ASSERT_EQ(tabela.rows.size(), 1u);
  const db::Rows campos = c.select("SELECT l.CONTEUDO, l.FORMATO FROM ZENTA_VEN.LAYOUT_EXP_CAMPO l "
                                   "JOIN ZENTA_VEN.LAYOUT_EXP_REGISTRO r ON r.ID_LAYOUT_EXP_REGISTRO = l.ID_LAYOUT_EXP_REGISTRO "
                                   "WHERE r.id_layout_exp = 1 AND l.TIPO = 'V' ORDER BY r.ordem, l.ordem");
  ASSERT_GE(campos.rows.size(), 10u);
  for (const auto& campo : campos.rows) {
    const QString nome = db::toText(campo[0]);
    const int i = tabela.columnIndex(nome);
    ASSERT_GE(i, 0) << nome.toStdString();
    EXPECT_EQ(tabela.columns[i].name, nome);
    const db::FieldType tipo = tabela.columns[i].type;
    EXPECT_TRUE(tipo == db::FieldType::Float || tipo == db::FieldType::Integer || tipo == db::FieldType::DateTime ||
                tipo == db::FieldType::Text)
        << nome.toStdString();
    if (!db::isNull(campo[1]) && db::toText(campo[1]).startsWith("DD")) {
      EXPECT_EQ(tipo, db::FieldType::DateTime) << nome.toStdString();
    }
  }
}

TEST(DemoPlant, PalletLayoutCountsTheBoxesOfThePallet) {
  TestPlant plant(true);
  auto& c = plant.connection();
  c.execute("INSERT INTO ZENTA_PCP.PALLET (ID_PALLET, SEQUENCIAL_PRODUTO, DATA_ABERTURA, USUARIO_ABERTURA, SITUACAO, "
            "ID_ITEM_TABELA_PCP, ORIGEM, NOME_TERMINAL) VALUES (12, 5, SYSDATE, 'DEMO', 'C', 21, 'P', 'DEMO-STATION')");
  insertBox(c, 1, "000000001007", 12.1, 21, 2, 5);
  insertBox(c, 2, "000000002007", 11.95, 21, 2, 5);
  c.execute("UPDATE ZENTA_PCP.LOTE_ENTRADA SET ID_PALLET = 12");
  const db::Rows layout = c.select("SELECT SQL, LAYOUT_ETIQUETA FROM ZENTA_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP = "
                                   "(SELECT LAYOUT_PALLET_HOMOGENEO FROM ZENTA_PCP.PARAMETROS WHERE CODIGO_EMPRESA = 1)");
  ASSERT_EQ(layout.rows.size(), 1u);
  const db::Rows dados = c.select(db::toText(layout.rows[0][0]), {{"ID_PALLET", 12.0}, {"CODIGO_EMPRESA", 1.0}});
  ASSERT_EQ(dados.rows.size(), 1u);
  EXPECT_EQ(db::toInteger(dados.value(0, "CAIXAS")), 2);
  EXPECT_EQ(db::toText(dados.value(0, "PESO_LIQUIDO")), "24,050");
  EXPECT_EQ(db::toText(dados.value(0, "CODIGO_PALLET")), "0000000012");
  for (const QString& p : placeholders(db::toText(layout.rows[0][1])))
    EXPECT_GE(dados.columnIndex(p), 0) << p.toStdString();
}

TEST(DemoPlant, GraphicsOfTheLayoutsAreLinked) {
  TestPlant plant(true);
  auto& c = plant.connection();
  EXPECT_EQ(integer(c, "SELECT COUNT(DISTINCT G.ID_PACOTE_GRF) FROM ZENTA_VEN.LAYOUT_EXP_GRF G "
                       "JOIN ZENTA_PCP.ARQUIVOS_GRF A ON A.ID_PACOTE_GRF = G.ID_PACOTE_GRF WHERE G.ID_LAYOUT_EXP IN (2, 3)"),
            1);
  EXPECT_TRUE(text(c, "SELECT ARQUIVO FROM ZENTA_PCP.ARQUIVOS_GRF WHERE NOME_ARQUIVO = 'ZENTALOGO.GRF'")
                  .startsWith("~DGR:ZENTALOGO.GRF,"));
}

namespace {

// The formatting SELECT of a field-table layout, built the way the label renderer builds it
// (one column expression per field, the data query as its source), and the print-file lines
// its rows give.
QStringList linhasDaTabelaDeCampos(db::Connection& c, qint64 layout, const db::Params& params) {
  const QString sql = text(c, "SELECT SQL FROM ZENTA_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP = :l", {{"l", layout}});
  const db::Rows dados = c.select(sql, params);
  const db::Rows campos = c.select(
      "SELECT r.ordem ordem_registro, l.TIPO, l.FORMATO, l.TAMANHO, l.CONTEUDO, l.ELIMINA_ESPACO_VAZIO, r.FIXO "
      "FROM ZENTA_VEN.LAYOUT_EXP_CAMPO l JOIN ZENTA_VEN.LAYOUT_EXP_REGISTRO r "
      "ON r.ID_LAYOUT_EXP_REGISTRO = l.ID_LAYOUT_EXP_REGISTRO WHERE r.id_layout_exp = :l ORDER BY r.ordem, l.ordem",
      {{"l", layout}});
  const auto q = [](QString s) { return "'" + s.replace("'", "''") + "'"; };
  QStringList exprs;
  for (const auto& f : campos.rows) {
    const QString r = db::toText(f[0]), tipo = db::toText(f[1]), w = db::toText(f[3]), conteudo = db::toText(f[4]);
    const QString fmt = q(db::toText(f[2]));
    const bool fixo = db::toInteger(f[6]) == 1, elimina = db::toInteger(f[5]) == 1;
    const QString nls = ", 'NLS_NUMERIC_CHARACTERS='',.''')";
    QString e;
    if (tipo == "V") {
      const db::FieldType t = dados.columns[dados.columnIndex(conteudo)].type;
      const QString col = "\"" + conteudo + "\"";
      if (t == db::FieldType::Float || t == db::FieldType::Integer)
        e = fixo ? (elimina ? " TRIM(TO_CHAR(" + col + ", " + fmt + nls + ")" : " RPAD(TRIM(TO_CHAR(" + col + ", " + fmt + nls + "), " + w + ")")
                 : (elimina ? " TRIM( TO_CHAR(" + col + ", " + fmt + nls + ")" : " TO_CHAR(" + col + ", " + fmt + nls);
      else if (t == db::FieldType::DateTime)
        e = fixo ? (elimina ? " TRIM(TO_CHAR(" + col + " , " + fmt + "))" : " RPAD(TO_CHAR(" + col + " , " + fmt + "), " + w + ")")
                 : (elimina ? " TRIM( TO_CHAR(" + col + " , " + fmt + "))" : " TO_CHAR(" + col + " , " + fmt + ")");
      else
        e = fixo ? (elimina ? " TRIM(" + col + ")" : " RPAD(" + col + ", " + w + ")")
                 : (elimina ? " TRIM(" + col + ")" : " " + col);
    } else {
      e = fixo ? (elimina ? " TRIM(" + q(conteudo) + ")" : " RPAD(" + q(conteudo) + ", " + w + ")")
               : (elimina ? " TRIM(" + q(conteudo) + ")" : q(conteudo));
    }
    exprs << e + " AS X" + r;
  }
  const db::Rows saida = c.select("SELECT " + exprs.join(", \r") + "   FROM (" + sql + ")", params);
  QStringList linhas;
  for (const auto& row : saida.rows) {
    QString atual, nome;
    for (size_t i = 0; i < row.size(); ++i) {
      const QString n = saida.columns[i].name.section('_', 0, 0);
      if (i > 0 && n != nome) {
        linhas << atual.trimmed();
        atual.clear();
      }
      nome = n;
      atual += db::toText(row[i]);
    }
    linhas << atual.trimmed();
  }
  return linhas;
}

}  // namespace

TEST(DemoPlant, FieldTableLayoutRendersAZplLabel) {
  TestPlant plant(true);
  auto& c = plant.connection();
  insertBox(c, 1, "000000001007", 20.5);
  c.execute("UPDATE ZENTA_PCP.LOTE_ENTRADA SET TARA_TOTAL = 1.15, ID_PARAMETRO_LOTE = 1, "
            "DATA_VALIDADE = TO_DATE('13/02/2027', 'DD/MM/YYYY') WHERE ID_LOTE_ENTRADA = 1");
  const QStringList linhas =
      linhasDaTabelaDeCampos(c, 1, {{"NUMERO_CAIXA", "000000001007"}, {"CODIGO_EMPRESA", 1.0}, {"ID_IDIOMA", 1.0}});
  ASSERT_EQ(linhas.size(), 13);
  EXPECT_EQ(linhas[0], "^XA^CI27^PW812^LL812");
  EXPECT_EQ(linhas[1], "^FO30,25^A0N,30,30^FDFrigorífico Zenta Alimentos S.A.^FS");
  EXPECT_EQ(linhas[2], "^FO30,62^A0N,22,22^FDSIF 1234 - Produto sob inspeção federal^FS");
  EXPECT_EQ(linhas[4], "^FO30,120^A0N,40,40^FB752,2,0,L^FDCONTRA FILÉ BOVINO RESFRIADO^FS");
  EXPECT_EQ(linhas[5], "^FO30,220^A0N,26,26^FDCódigo: 001001    Lote: 2401    ^FS");
  EXPECT_EQ(linhas[6], "^FO30,258^A0N,26,26^FDProdução: 15/12/2026   Validade: 13/02/2027^FS");
  EXPECT_EQ(linhas[7], "^FO30,296^A0N,26,26^FDPeças: 4   Tara: 1,150 kg^FS");
  EXPECT_EQ(linhas[8], "^FO30,345^A0N,60,60^FDPeso Líquido: 20,500 kg^FS");
  EXPECT_EQ(linhas[9], "^FO30,415^A0N,26,26^FDPeso Bruto: 21,650 kg^FS");
  EXPECT_EQ(linhas[10], "^FO30,460^BY3^BEN,90,Y,N^FD789123401001^FS");
  EXPECT_EQ(linhas[11], "^FO30,610^BY2^BCN,100,Y,N,N^FD000000001007^FS");
  EXPECT_EQ(linhas[12], "^XZ");
}
