// Field-table layouts: the column expressions, the formatting SELECT, the print file and the
// label job's side of a rendering (messages, undo reasons, transport, file deletion).
#include "labels_fixture.h"

#include "labels/layout_fixed.h"
#include "labels/parametros_etiqueta.h"
#include "platform/db/query.h"

#include <QDateTime>
#include <QFileInfo>
#include <thread>
#include <gtest/gtest.h>

using labels::CampoLayout;
using labels_test::CanalGravado;
using labels_test::LabelsPlant;

namespace {

// ---- MontaColunaFormatada: every kind of field in every kind of line.

struct CasoColuna {
  const char* nome;
  const char* tipo;         // field TIPO
  db::FieldType coluna;     // type of the data query's column
  int fixo;
  int elimina;
  const char* esperado;
};

class ColunaFormatada : public ::testing::TestWithParam<CasoColuna> {};

TEST_P(ColunaFormatada, BuildsTheExpressionOfItsKindAndLine) {
  const CasoColuna& k = GetParam();
  const std::vector<db::Column> colunas = {{"PESO", db::FieldType::Float, {}},
                                           {"QTD", db::FieldType::Integer, {}},
                                           {"DT", db::FieldType::DateTime, {}},
                                           {"NOME", db::FieldType::Text, {}},
                                           {"VAZIA", db::FieldType::Unknown, {}},
                                           {"BIN", db::FieldType::Blob, {}}};
  CampoLayout c;
  c.ordemRegistro = 3.0;
  c.tipo = k.tipo;
  c.tamanho = 8.0;
  c.fixo = k.fixo;
  c.eliminaEspacoVazio = k.elimina;
  switch (k.coluna) {
    case db::FieldType::Float: c.conteudo = "PESO"; c.formato = "FM990D00"; break;
    case db::FieldType::Integer: c.conteudo = "QTD"; c.formato = "FM0000"; break;
    case db::FieldType::DateTime: c.conteudo = "DT"; c.formato = "DD/MM/YYYY"; break;
    case db::FieldType::Text: c.conteudo = "NOME"; break;
    case db::FieldType::Unknown: c.conteudo = "VAZIA"; break;
    case db::FieldType::Blob: c.conteudo = "BIN"; break;
  }
  if (QString(k.tipo) == "L") c.conteudo = "AB";
  bool direto = false;
  EXPECT_EQ(labels::MontaColunaFormatada(c, colunas, direto), QString::fromUtf8(k.esperado));
  EXPECT_EQ(direto, QString(k.tipo) == "U");
}

INSTANTIATE_TEST_SUITE_P(
    Campos, ColunaFormatada,
    ::testing::Values(
        CasoColuna{"NumeroFixoApara", "V", db::FieldType::Float, 1, 1,
                   R"( TRIM(TO_CHAR("PESO", 'FM990D00', 'NLS_NUMERIC_CHARACTERS='',.''')) AS X3)"},
        CasoColuna{"NumeroFixo", "V", db::FieldType::Float, 1, 0,
                   R"( RPAD(TRIM(TO_CHAR("PESO", 'FM990D00', 'NLS_NUMERIC_CHARACTERS='',.''')), 8) AS X3)"},
        CasoColuna{"NumeroLivreApara", "V", db::FieldType::Float, 0, 1,
                   R"( TRIM( TO_CHAR("PESO", 'FM990D00', 'NLS_NUMERIC_CHARACTERS='',.''')) AS X3)"},
        CasoColuna{"NumeroLivre", "V", db::FieldType::Float, 0, 0,
                   R"( TO_CHAR("PESO", 'FM990D00', 'NLS_NUMERIC_CHARACTERS='',.''') AS X3)"},
        CasoColuna{"InteiroLivre", "V", db::FieldType::Integer, 0, 0,
                   R"( TO_CHAR("QTD", 'FM0000', 'NLS_NUMERIC_CHARACTERS='',.''') AS X3)"},
        CasoColuna{"DataFixaApara", "V", db::FieldType::DateTime, 1, 1, R"( TRIM(TO_CHAR("DT" , 'DD/MM/YYYY')) AS X3)"},
        CasoColuna{"DataFixa", "V", db::FieldType::DateTime, 1, 0, R"( RPAD(TO_CHAR("DT" , 'DD/MM/YYYY'), 8) AS X3)"},
        CasoColuna{"DataLivreApara", "V", db::FieldType::DateTime, 0, 1, R"( TRIM( TO_CHAR("DT" , 'DD/MM/YYYY')) AS X3)"},
        CasoColuna{"DataLivre", "V", db::FieldType::DateTime, 0, 0, R"( TO_CHAR("DT" , 'DD/MM/YYYY') AS X3)"},
        CasoColuna{"TextoFixoApara", "V", db::FieldType::Text, 1, 1, R"( TRIM("NOME") AS X3)"},
        CasoColuna{"TextoFixo", "V", db::FieldType::Text, 1, 0, R"( RPAD("NOME", 8) AS X3)"},
        CasoColuna{"TextoLivreApara", "V", db::FieldType::Text, 0, 1, R"( TRIM("NOME") AS X3)"},
        CasoColuna{"TextoLivre", "V", db::FieldType::Text, 0, 0, R"( "NOME" AS X3)"},
        CasoColuna{"SemTipoComoTexto", "V", db::FieldType::Unknown, 1, 0, R"( RPAD("VAZIA", 8) AS X3)"},
        CasoColuna{"LiteralFixoApara", "L", db::FieldType::Text, 1, 1, R"( TRIM('AB') AS X3)"},
        CasoColuna{"LiteralFixo", "L", db::FieldType::Text, 1, 0, R"( RPAD('AB', 8) AS X3)"},
        CasoColuna{"LiteralLivreApara", "L", db::FieldType::Text, 0, 1, R"( TRIM('AB') AS X3)"},
        CasoColuna{"LiteralLivre", "L", db::FieldType::Text, 0, 0, R"('AB' AS X3)"},
        CasoColuna{"UnicodeFixo", "U", db::FieldType::Text, 1, 0, R"( RPAD("NOME", 8) AS X3UNICODE)"},
        CasoColuna{"UnicodeNumero", "U", db::FieldType::Float, 0, 0,
                   R"( TO_CHAR("PESO", 'FM990D00', 'NLS_NUMERIC_CHARACTERS='',.''') AS X3UNICODE)"},
        CasoColuna{"BinarioNaoRende", "V", db::FieldType::Blob, 1, 0, ""},
        CasoColuna{"BinarioUnicodeAindaDireto", "U", db::FieldType::Blob, 0, 0, ""}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST(ColunaFormatadaTexto, QuotesInsideLiteralsFormatsAndNamesAreDoubled) {
  const std::vector<db::Column> colunas = {{"A\"B", db::FieldType::Float, {}}};
  bool direto = false;
  CampoLayout literal;
  literal.ordemRegistro = 1.0;
  literal.tipo = "L";
  literal.conteudo = "D'AGUA";
  EXPECT_EQ(labels::MontaColunaFormatada(literal, colunas, direto), "'D''AGUA' AS X1");
  CampoLayout numero;
  numero.ordemRegistro = 1.0;
  numero.tipo = "V";
  numero.conteudo = "A\"B";
  numero.formato = "FM9\"x\"'9";
  EXPECT_EQ(labels::MontaColunaFormatada(numero, colunas, direto),
            R"( TO_CHAR("A""B", 'FM9"x"''9', 'NLS_NUMERIC_CHARACTERS='',.''') AS X1)");
}

TEST(ColunaFormatadaTexto, AColumnNameMustMatchExactlyIncludingCase) {
  const std::vector<db::Column> colunas = {{"PESO", db::FieldType::Float, {}}};
  bool direto = false;
  for (const char* nome : {"peso", "Peso", "PESO_X", ""}) {
    CampoLayout c;
    c.ordemRegistro = 1.0;
    c.tipo = "V";
    c.conteudo = nome;
    EXPECT_THROW(labels::MontaColunaFormatada(c, colunas, direto), labels::ErroLayout) << nome;
  }
}

TEST(SelectFormatacao, JoinsTheExpressionsOrFallsBackToOneNullLine) {
  EXPECT_EQ(labels::MontaSelectFormatacao({" A AS X1", "", "   ", "'b' AS X2"}, "SELECT 1 A FROM DUAL"),
            "SELECT  A AS X1, \r'b' AS X2   FROM (SELECT 1 A FROM DUAL)");
  EXPECT_EQ(labels::MontaSelectFormatacao({"", " "}, "SELECT 1 A FROM DUAL"), "SELECT NULL LINHA FROM (SELECT 1 A FROM DUAL)");
}

TEST(LinhasArquivo, RunsOfColumnsOfTheSameLineMakeOneTrimmedLine) {
  db::Rows r;
  r.columns = {{"X1", db::FieldType::Text, {}}, {"X1", db::FieldType::Text, {}}, {"X2", db::FieldType::Text, {}},
               {"X1_1", db::FieldType::Text, {}}, {"LINHA", db::FieldType::Unknown, {}}};
  r.rows = {{QString("  a "), QString("b  "), QString(" c "), QString("d"), QVariant()}};
  // X1 X1 | X2 | X1_1 (line name X1 again, but not adjacent) | LINHA
  EXPECT_EQ(labels::LinhasArquivo(r), (QStringList{"a b", "c", "d", ""}));
  EXPECT_EQ(labels::TextoDireto(r), "  a b   c d");
}

TEST(TextoDireto, DecodesUnicodeColumnsAndJoinsEverythingWithoutSeparators) {
  db::Rows r;
  r.columns = {{"X1", db::FieldType::Text, {}}, {"X1UNICODE", db::FieldType::Text, {}}, {"X2", db::FieldType::Text, {}}};
  r.rows = {{QString("^FD"), QString("4F00C3002A04"), QString("^FS")}, {QString("a"), QVariant(), QString("b")}};
  EXPECT_EQ(labels::TextoDireto(r), QString::fromUtf8("^FDOÃЪ^FSab"));
}

// ---- Print file names

TEST(ArquivoImpressao, ExistingNamesGetTheTimeStampAndElevenRenamingsAreTheLimit) {
  QTemporaryDir dir;
  const QString pasta = dir.path() + "/";
  const QDateTime t(QDate(2026, 12, 5), QTime(7, 8, 9));
  int chamadas = 0;
  const auto agora = [&] {
    ++chamadas;
    return t;
  };
  EXPECT_EQ(labels::NomeArquivoImpressao(pasta, "000123", agora), pasta + "etiqueta_000123");
  QFile(pasta + "etiqueta_000123").open(QIODevice::WriteOnly);
  EXPECT_EQ(labels::NomeArquivoImpressao(pasta, "000123", agora), pasta + "etiqueta_000123051226_07_08_09");
  QFile(pasta + "etiqueta_000123051226_07_08_09").open(QIODevice::WriteOnly);
  chamadas = 0;
  EXPECT_THROW(labels::NomeArquivoImpressao(pasta, "000123", agora), labels::ErroLayout);
  EXPECT_EQ(chamadas, 11);
  // A box number never leads out of the folder.
  EXPECT_EQ(labels::NomeArquivoImpressao(pasta, "../x/y", agora), pasta + "etiqueta_.._x_y");
}

// ---- Rendering by the database

// Layout 50: line 1 fixed (literal AB width 5, text width 6, number FM9G990D00 width 10);
// line 2 free (literal with blanks, date, trimmed literal).
void layoutDuasLinhas(LabelsPlant& p, const QString& sql) {
  p.layout(50, sql);
  const int l1 = p.linha(50, 1, 1);
  p.campo(l1, 1, "L", "AB", 5);
  p.campo(l1, 2, "V", "T", 6);
  p.campo(l1, 3, "V", "N", 10, "FM9G990D00");
  const int l2 = p.linha(50, 2, 0);
  p.campo(l2, 1, "L", "  <");
  p.campo(l2, 2, "V", "D", {}, "DD/MM/YYYY");
  p.campo(l2, 3, "L", " > ", {}, {}, 1);
}

TEST(RenderizaLayoutCampos, TwoLinesOfThreeFieldsPadBetweenFieldsAndTrimTheEnds) {
  LabelsPlant p;
  layoutDuasLinhas(p, "SELECT 'xy' T, 1234.5 N, TO_DATE('15/12/2026','DD/MM/YYYY') D FROM DUAL");
  const auto r = labels::RenderizaLayoutCampos(p.database(), {}, p.ler(50));
  EXPECT_FALSE(r.vazia);
  EXPECT_FALSE(r.direto);
  EXPECT_EQ(r.linhas, (QStringList{"AB   xy    1.234,50", "<15/12/2026>"}));
}

TEST(RenderizaLayoutCampos, TwoDataRowsGiveFourLinesEachWrittenOnce) {
  LabelsPlant p;
  layoutDuasLinhas(p,
                   "SELECT 'xy' T, 1234.5 N, TO_DATE('15/12/2026','DD/MM/YYYY') D FROM DUAL UNION ALL "
                   "SELECT 'z', 2, TO_DATE('01/01/2027','DD/MM/YYYY') FROM DUAL");
  const auto r = labels::RenderizaLayoutCampos(p.database(), {}, p.ler(50));
  EXPECT_EQ(r.linhas, (QStringList{"AB   xy    1.234,50", "<15/12/2026>", "AB   z     2,00", "<01/01/2027>"}));
}

TEST(RenderizaLayoutCampos, ALiteralOfWidthFiveEndingALineLosesItsPadding) {
  LabelsPlant p;
  p.layout(51, "SELECT 1 A FROM DUAL");
  const int l1 = p.linha(51, 1, 1);
  p.campo(l1, 1, "L", "AB", 5);
  p.campo(l1, 2, "L", "|", 1);
  const int l2 = p.linha(51, 2, 1);
  p.campo(l2, 1, "L", "AB", 5);
  EXPECT_EQ(labels::RenderizaLayoutCampos(p.database(), {}, p.ler(51)).linhas, (QStringList{"AB   |", "AB"}));
}

TEST(RenderizaLayoutCampos, OnlyColumnsOfOtherTypesRunTheNullLineStatement) {
  LabelsPlant p;
  p.layout(52, "SELECT CAST('ab' AS BLOB) B FROM DUAL UNION ALL SELECT CAST('cd' AS BLOB) FROM DUAL");
  const int l1 = p.linha(52, 1, 1);
  p.campo(l1, 1, "V", "B", 4);
  const auto r = labels::RenderizaLayoutCampos(p.database(), {}, p.ler(52));
  EXPECT_TRUE(r.sqlFormatacao.startsWith("SELECT NULL LINHA FROM (")) << r.sqlFormatacao.toStdString();
  EXPECT_EQ(r.linhas, (QStringList{"", ""}));
}

TEST(RenderizaLayoutCampos, ParametersOfTheTableAreBoundByNameAndTypeOnlyWhenTheQueryHasThem) {
  LabelsPlant p;
  // :LOTE_X is not in the table: it stays unbound (null).
  p.layout(53,
           "SELECT :peso * 2 DOBRO, TO_CHAR(:DATA_VALIDADE, 'DD/MM/YYYY HH24:MI') VAL, :banda + 1 B, :MAQUINA M, "
           ":CODIGO_EMPRESA E, :NUMERO_CAIXA C, NVL(:LOTE_X, 'nulo') X, :DATA_ABATE DA FROM DUAL");
  const int l1 = p.linha(53, 1, 0);
  for (int i = 0; i < 8; ++i) p.campo(l1, i + 1, "L", "|");
  labels::TEtiqueta e;
  e.pesoLiquido = 10.25L;
  e.dataValidade = QDateTime(QDate(2027, 1, 14), QTime(13, 45));
  e.banda = 2;
  e.idLinhaProducao = 101;   // company 1 of the line
  e.codigoEmpresa = 9;
  e.numeroCaixa = "000777";
  const auto r = labels::RenderizaLayoutCampos(p.database(), e, p.ler(53));
  std::map<QString, QVariant> valores(r.parametros.begin(), r.parametros.end());
  ASSERT_EQ(r.parametros.size(), 8u);
  EXPECT_EQ(valores["peso"], QVariant(10.25));
  EXPECT_EQ(valores["DATA_VALIDADE"].toDateTime(), QDateTime(QDate(2027, 1, 14), QTime(0, 0)));   // a date
  EXPECT_EQ(valores["banda"], QVariant(qlonglong(2)));
  EXPECT_EQ(valores["MAQUINA"], QVariant("1"));
  EXPECT_EQ(valores["CODIGO_EMPRESA"], QVariant(1.0));
  EXPECT_EQ(valores["NUMERO_CAIXA"], QVariant("000777"));
  EXPECT_TRUE(db::isNull(valores["LOTE_X"]));
  EXPECT_TRUE(db::isNull(valores["DATA_ABATE"]));

  // A line that gives no company falls back to the record's.
  e.idLinhaProducao = 999;
  const auto r2 = labels::RenderizaLayoutCampos(p.database(), e, p.ler(53));
  const std::map<QString, QVariant> valores2(r2.parametros.begin(), r2.parametros.end());
  EXPECT_EQ(valores2.at("CODIGO_EMPRESA"), QVariant(9.0));
}

TEST(RenderizaLayoutCampos, TheRecordsFixedQueryReplacesTheLayoutsOwn) {
  LabelsPlant p;
  p.layout(54, "SELECT 'layout' T FROM DUAL");
  p.campo(p.linha(54, 1, 0), 1, "V", "T");
  labels::TEtiqueta e;
  e.sqlFixaImpressao = "SELECT 'fixa ' || :NUMERO_CAIXA T FROM DUAL";
  e.numeroCaixa = "42";
  EXPECT_EQ(labels::RenderizaLayoutCampos(p.database(), e, p.ler(54)).linhas, QStringList{"fixa 42"});
  e.sqlFixaImpressao = "   ";
  EXPECT_EQ(labels::RenderizaLayoutCampos(p.database(), e, p.ler(54)).linhas, QStringList{"layout"});
}

// ---- The whole rendering as the label job sees it

TEST(ImprimeLayoutCampos, PrintsTheFileThroughThePortStampsTheLayoutAndDeletesTheFile) {
  LabelsPlant p;
  layoutDuasLinhas(p, "SELECT 'xy' T, 1234.5 N, TO_DATE('15/12/2026','DD/MM/YYYY') D FROM DUAL");
  labels::TEtiqueta e;
  e.numeroCaixa = "000123";
  e.portaImpressora = p.caminho("porta.prn");
  CanalGravado canal;
  QStringList noEnvio;
  canal.aoEnviar = [&] { noEnvio = p.arquivosImpressao(); };
  const auto r = labels::ImprimeLayoutCampos(p.database(), e, p.ler(50), canal.canal());
  EXPECT_TRUE(r.impresso);
  EXPECT_TRUE(r.motivo.isEmpty());
  EXPECT_TRUE(canal.mensagens.empty());
  EXPECT_TRUE(canal.motivos.isEmpty());
  EXPECT_EQ(canal.antesDoEnvio, 1);
  EXPECT_EQ(noEnvio, QStringList{"etiqueta_000123"});
  // The port road joins the lines and ends them once.
  EXPECT_EQ(LabelsPlant::conteudo(e.portaImpressora), QByteArray("AB   xy    1.234,50<15/12/2026>\r\n"));
  EXPECT_TRUE(p.arquivosImpressao().isEmpty());
  EXPECT_EQ(labels_test::ContadorUsoLayout::instance().count(50), 1);
  EXPECT_FALSE(db::isNull(p.c().selectValue("SELECT DATA_ULTIMA_UTILIZACAO FROM ZENTA_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP = 50")));
}

TEST(ImprimeLayoutCampos, AnExistingPrintFileIsNotOverwritten) {
  LabelsPlant p;
  layoutDuasLinhas(p, "SELECT 'xy' T, 1234.5 N, TO_DATE('15/12/2026','DD/MM/YYYY') D FROM DUAL");
  QDir().mkpath(p.pastaImpressao());
  {
    QFile antigo(p.pastaImpressao() + "etiqueta_000123");
    ASSERT_TRUE(antigo.open(QIODevice::WriteOnly));
    antigo.write("label of another job");
  }
  labels::TEtiqueta e;
  e.numeroCaixa = "000123";
  e.portaImpressora = p.caminho("porta.prn");
  CanalGravado canal;
  QStringList noEnvio;
  canal.aoEnviar = [&] { noEnvio = p.arquivosImpressao(); };
  EXPECT_TRUE(labels::ImprimeLayoutCampos(p.database(), e, p.ler(50), canal.canal()).impresso);
  ASSERT_EQ(noEnvio.size(), 2);
  EXPECT_TRUE(noEnvio[1].startsWith("etiqueta_000123") && noEnvio[1].size() == QString("etiqueta_000123DDMMYY_HH_NN_SS").size())
      << noEnvio[1].toStdString();
  EXPECT_EQ(LabelsPlant::conteudo(p.pastaImpressao() + "etiqueta_000123"), QByteArray("label of another job"));
  EXPECT_EQ(p.arquivosImpressao(), QStringList{"etiqueta_000123"});
  EXPECT_EQ(LabelsPlant::conteudo(e.portaImpressora), QByteArray("AB   xy    1.234,50<15/12/2026>\r\n"));
}

TEST(ImprimeLayoutCampos, APrintFileKeepsAccentsInTheAnsiCodePage) {
  LabelsPlant p;
  p.layout(55, "SELECT 'Peças' T FROM DUAL");
  p.campo(p.linha(55, 1, 0), 1, "V", "T");
  labels::TEtiqueta e;
  e.numeroCaixa = "1";
  e.portaImpressora = p.caminho("porta.prn");
  QByteArray arquivo;
  CanalGravado canal;
  canal.aoEnviar = [&] { arquivo = LabelsPlant::conteudo(p.pastaImpressao() + "etiqueta_1"); };
  EXPECT_TRUE(labels::ImprimeLayoutCampos(p.database(), e, p.ler(55), canal.canal()).impresso);
  EXPECT_EQ(arquivo, QByteArray("Pe\xE7" "as\r\n"));
}

TEST(ImprimeLayoutCampos, AUnicodeFieldSendsTheWholeLabelAsOneTextWithoutLineBreaks) {
  LabelsPlant p;
  p.layout(56, "SELECT '4F00C300' HEX, 'Lote' T FROM DUAL");
  const int l1 = p.linha(56, 1, 0);
  p.campo(l1, 1, "L", "^XA^FD");
  p.campo(l1, 2, "U", "HEX");
  p.campo(l1, 3, "L", "^FS");
  const int l2 = p.linha(56, 2, 1);
  p.campo(l2, 1, "V", "T", 6);
  p.campo(l2, 2, "L", "^XZ", 3);
  labels::TEtiqueta e;
  e.numeroCaixa = "9";
  e.portaImpressora = p.caminho("porta.txt");
  CanalGravado canal;
  QStringList noEnvio;
  canal.aoEnviar = [&] { noEnvio = p.arquivosImpressao(); };
  const auto r = labels::ImprimeLayoutCampos(p.database(), e, p.ler(56), canal.canal());
  EXPECT_TRUE(r.impresso);
  EXPECT_TRUE(noEnvio.isEmpty()) << "direct mode writes no print file";
  EXPECT_EQ(QString::fromUtf8(LabelsPlant::conteudo(e.portaImpressora)), QString::fromUtf8("^XA^FDOÃ^FSLote  ^XZ\r\n"));
}

TEST(ImprimeLayoutCampos, EmptyDataUndoesWithTheParameterListAndShowsIt) {
  LabelsPlant p;
  p.layout(57, "SELECT NUMERO_CAIXA FROM ZENTA_PCP.LOTE_ENTRADA WHERE NUMERO_CAIXA = :NUMERO_CAIXA AND :Peso > 0 AND :OUTRO IS NULL");
  p.campo(p.linha(57, 1, 0), 1, "V", "NUMERO_CAIXA");
  labels::TEtiqueta e;
  e.numeroCaixa = "000999";
  e.pesoLiquido = 12.5L;
  e.portaImpressora = p.caminho("porta.prn");
  CanalGravado canal;
  const auto r = labels::ImprimeLayoutCampos(p.database(), e, p.ler(57), canal.canal());
  const QString m = QString::fromUtf8(
      "Etiqueta não impressa, faça a pesagem novamente.Layout (57) ! Parametros: NUMERO_CAIXA = 000999\rPeso = 12.5\rOUTRO = \r"
      "Total parametros: 3");
  EXPECT_FALSE(r.impresso);
  EXPECT_EQ(r.motivo, "02-" + m);
  EXPECT_EQ(canal.motivos, QStringList{"02-" + m});
  ASSERT_EQ(canal.mensagens.size(), 1u);
  EXPECT_EQ(canal.mensagens[0].texto, m);
  EXPECT_EQ(canal.mensagens[0].fonte, 20);
  EXPECT_EQ(canal.antesDoEnvio, 0);
  EXPECT_FALSE(QFileInfo::exists(e.portaImpressora));
  EXPECT_TRUE(p.arquivosImpressao().isEmpty());
}

struct CasoErro {
  const char* nome;
  const char* sql;
  const char* conteudo;
  const char* erroContem;
};

class ErroDeLayout : public ::testing::TestWithParam<CasoErro> {};

TEST_P(ErroDeLayout, ShowsTheRenderErrorUndoesWith03AndPrintsNothing) {
  const CasoErro& k = GetParam();
  LabelsPlant p;
  p.layout(58, QString::fromUtf8(k.sql), 1, 0, QString::fromUtf8("Caixa padrão"));
  const int l1 = p.linha(58, 1, 0);
  p.campo(l1, 1, "L", "^XA");
  p.campo(l1, 2, "V", QString::fromUtf8(k.conteudo));
  labels::TEtiqueta e;
  e.numeroCaixa = "5";
  e.portaImpressora = p.caminho("porta.prn");
  CanalGravado canal;
  const auto r = labels::ImprimeLayoutCampos(p.database(), e, p.ler(58), canal.canal());
  EXPECT_FALSE(r.impresso);
  ASSERT_EQ(canal.mensagens.size(), 1u);
  const QString m = canal.mensagens[0].texto;
  EXPECT_TRUE(m.startsWith(QString::fromUtf8("Erro ao Imprimir Etiqueta. Verifique Lay-Out de Impressão !\r58 - Caixa padrão!\r\r")))
      << m.toStdString();
  EXPECT_TRUE(m.contains(QString::fromUtf8(k.erroContem))) << m.toStdString();
  EXPECT_EQ(canal.mensagens[0].fonte, 9);
  EXPECT_TRUE(canal.mensagens[0].som);
  EXPECT_EQ(canal.motivos, QStringList{"03-" + m});
  EXPECT_EQ(r.motivo, "03-" + m);
  EXPECT_EQ(canal.antesDoEnvio, 0);
  EXPECT_FALSE(QFileInfo::exists(e.portaImpressora)) << "a label that failed to render is never sent";
  EXPECT_TRUE(p.arquivosImpressao().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Casos, ErroDeLayout,
    ::testing::Values(CasoErro{"CampoSemColuna", "SELECT 1 PESO FROM DUAL", "TARA", "Campo 'TARA' não encontrado"},
                      CasoErro{"CampoEmOutraCaixa", "SELECT 1 PESO FROM DUAL", "peso", "Campo 'peso' não encontrado"},
                      CasoErro{"SqlErrado", "SELEC 1 PESO FROM DUAL", "PESO", "syntax error"},
                      CasoErro{"TabelaInexistente", "SELECT PESO FROM ZENTA_PCP.NAO_EXISTE", "PESO", "NAO_EXISTE"}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST(ImprimeLayoutCampos, AnInvalidFormatModelFailsTheLabel) {
  LabelsPlant p;
  p.layout(59, "SELECT 12 N FROM DUAL");
  p.campo(p.linha(59, 1, 0), 1, "V", "N", {}, "FM9Q9");
  labels::TEtiqueta e;
  e.numeroCaixa = "5";
  e.portaImpressora = p.caminho("porta.prn");
  CanalGravado canal;
  EXPECT_FALSE(labels::ImprimeLayoutCampos(p.database(), e, p.ler(59), canal.canal()).impresso);
  ASSERT_EQ(canal.motivos.size(), 1);
  EXPECT_TRUE(canal.motivos[0].startsWith("03-Erro ao Imprimir Etiqueta."));
  EXPECT_FALSE(QFileInfo::exists(e.portaImpressora));
}

TEST(ImprimeLayoutCampos, AnInactiveLayoutIsRefusedWithBothMessages) {
  LabelsPlant p;
  p.layout(60, "SELECT 1 A FROM DUAL", /*ativo=*/0, 0, "Velho");
  p.campo(p.linha(60, 1, 0), 1, "L", "x");
  labels::TEtiqueta e;
  e.numeroCaixa = "5";
  e.portaImpressora = p.caminho("porta.prn");
  CanalGravado canal;
  const auto r = labels::ImprimeLayoutCampos(p.database(), e, p.ler(60), canal.canal());
  EXPECT_FALSE(r.impresso);
  ASSERT_EQ(canal.mensagens.size(), 2u);
  const QString inativo = "O Layout Informado(60) encontra-se inativo! Por favor, verifique!";
  EXPECT_EQ(canal.mensagens[0].texto, inativo);
  EXPECT_EQ(canal.mensagens[0].fonte, 20);
  EXPECT_TRUE(canal.mensagens[0].som);
  EXPECT_EQ(canal.mensagens[1].texto,
            QString::fromUtf8("Erro ao Imprimir Etiqueta. Verifique Lay-Out de Impressão !\r60 - Velho!\r\r") + inativo);
  EXPECT_EQ(canal.mensagens[1].fonte, 9);
  EXPECT_EQ(canal.motivos, QStringList{"03-" + canal.mensagens[1].texto});
  EXPECT_FALSE(QFileInfo::exists(e.portaImpressora));
}

TEST(ImprimeLayoutCampos, ATransportFailureShowsTheTransportMessageAndUndoesWith04) {
  LabelsPlant p;
  layoutDuasLinhas(p, "SELECT 'xy' T, 1234.5 N, TO_DATE('15/12/2026','DD/MM/YYYY') D FROM DUAL");
  labels::TEtiqueta e;
  e.numeroCaixa = "7";
  e.portaImpressora = p.caminho("no-such-folder/porta.prn");
  CanalGravado canal;
  const auto r = labels::ImprimeLayoutCampos(p.database(), e, p.ler(50), canal.canal());
  EXPECT_FALSE(r.impresso);
  EXPECT_EQ(r.motivo, "04-Falha na impressão");
  EXPECT_EQ(canal.motivos, QStringList{"04-Falha na impressão"});
  ASSERT_EQ(canal.mensagens.size(), 1u);
  EXPECT_EQ(canal.mensagens[0].texto, "Problemas ao abrir a porta " + e.portaImpressora + " da impressora !");
  EXPECT_EQ(canal.mensagens[0].fonte, 20);
  EXPECT_TRUE(canal.mensagens[0].som);
  EXPECT_EQ(canal.antesDoEnvio, 1);
  EXPECT_TRUE(p.arquivosImpressao().isEmpty());
}

TEST(ImprimeLayoutCampos, ADirectModeTransportFailureIsReportedAndUndone) {
  LabelsPlant p;
  p.layout(61, "SELECT '4100' HEX FROM DUAL");
  p.campo(p.linha(61, 1, 0), 1, "U", "HEX");
  labels::TEtiqueta e;
  e.numeroCaixa = "8";
  e.portaImpressora = p.caminho("no-such-folder/porta.txt");
  CanalGravado canal;
  const auto r = labels::ImprimeLayoutCampos(p.database(), e, p.ler(61), canal.canal());
  EXPECT_FALSE(r.impresso);
  EXPECT_EQ(canal.motivos, QStringList{"04-Falha na impressão"});
  ASSERT_EQ(canal.mensagens.size(), 1u);
  EXPECT_EQ(canal.mensagens[0].texto, "Problemas ao abrir conexão com a porta " + e.portaImpressora + " da impressora !");
}

TEST(ImprimeLayoutCampos, AnUndoThatFailsEndsTheJobButTheFileIsStillDeleted) {
  LabelsPlant p;
  layoutDuasLinhas(p, "SELECT 'xy' T, 1234.5 N, TO_DATE('15/12/2026','DD/MM/YYYY') D FROM DUAL");
  labels::TEtiqueta e;
  e.numeroCaixa = "7";
  e.portaImpressora = p.caminho("no-such-folder/porta.prn");
  labels::CanalJob canal;
  canal.mostraMensagem = [](const QString&, int, bool) {};
  canal.desfazEtiqueta = [](const QString&) { throw std::runtime_error("undo failed"); };
  EXPECT_THROW(labels::ImprimeLayoutCampos(p.database(), e, p.ler(50), canal), std::runtime_error);
  EXPECT_TRUE(p.arquivosImpressao().isEmpty());
}

TEST(ImprimeLayoutCampos, TheDemoFieldTableLayoutRendersADemoBox) {
  LabelsPlant p;
  p.caixa(1, "000001234007", 18.456, 0.8, 12);
  labels::TEtiqueta e;
  e.numeroCaixa = "000001234007";
  e.codigoEmpresa = 1;
  e.idLinhaProducao = 101;
  e.idIdioma = 1;
  const auto r = labels::RenderizaLayoutCampos(p.database(), e, p.ler(1));
  ASSERT_FALSE(r.vazia);
  const QString zpl = r.linhas.join('\n');
  EXPECT_EQ(r.linhas.first(), "^XA^CI27^PW812^LL812");
  EXPECT_EQ(r.linhas.last(), "^XZ");
  EXPECT_TRUE(zpl.contains(QString::fromUtf8("^FDFrigorífico Zenta Alimentos S.A.^FS"))) << zpl.toStdString();
  EXPECT_TRUE(zpl.contains("Peso Líquido: 18,456 kg^FS")) << zpl.toStdString();
  EXPECT_TRUE(zpl.contains(QString::fromUtf8("Código: 001001    Lote: 2401    ^FS"))) << zpl.toStdString();
  EXPECT_TRUE(zpl.contains("^FD000001234007^FS")) << zpl.toStdString();
  EXPECT_TRUE(zpl.contains("15/12/2026   Validade: 14/01/2027^FS")) << zpl.toStdString();
}

}  // namespace

namespace {

TEST(ImprimeLayoutCampos, TheSpoolerRoadIsTakenWhenTheRecordAsksAndItsFailureUndoesWith04) {
  LabelsPlant p;
  const QByteArray anterior = qgetenv("CUPS_SERVER");
  qputenv("CUPS_SERVER", QFile::encodeName(p.caminho("no-cups-here.sock")));
  layoutDuasLinhas(p, "SELECT 'xy' T, 1234.5 N, TO_DATE('15/12/2026','DD/MM/YYYY') D FROM DUAL");
  labels::TEtiqueta e;
  e.numeroCaixa = "7";
  e.usaSpoolImpressora = true;
  e.portaImpressora = p.caminho("porta.prn");
  CanalGravado canal;
  const auto r = labels::ImprimeLayoutCampos(p.database(), e, p.ler(50), canal.canal());
  if (anterior.isNull())
    qunsetenv("CUPS_SERVER");
  else
    qputenv("CUPS_SERVER", anterior);
  EXPECT_FALSE(r.impresso);
  EXPECT_EQ(canal.motivos, QStringList{"04-Falha na impressão"});
  ASSERT_EQ(canal.mensagens.size(), 1u);
  EXPECT_TRUE(canal.mensagens[0].texto.startsWith(QString::fromUtf8("Impressora Padrão não localizada !")));
  EXPECT_EQ(canal.mensagens[0].fonte, 9);
  EXPECT_FALSE(QFileInfo::exists(e.portaImpressora)) << "the port is not used";
  EXPECT_TRUE(p.arquivosImpressao().isEmpty());
}

TEST(ImprimeLayoutCampos, RunsOnAWorkerThreadWithItsOwnConnection) {
  LabelsPlant p;
  p.caixa(1, "000000000042", 20.5);
  labels::TEtiqueta e;
  e.numeroCaixa = "000000000042";
  e.codigoEmpresa = 1;
  e.idIdioma = 1;
  e.portaImpressora = p.caminho("porta.prn");
  labels::ResultadoLayout r;
  QString erro;
  std::thread t([&] {
    try {
      const auto layout = labels::LeLayoutExp(p.database(), 1);
      if (layout) r = labels::ImprimeLayoutCampos(p.database(), e, *layout, {});
    } catch (const std::exception& ex) {
      erro = QString::fromUtf8(ex.what());
    }
  });
  t.join();
  EXPECT_TRUE(r.impresso) << erro.toStdString();
  const QByteArray zpl = LabelsPlant::conteudo(e.portaImpressora);
  EXPECT_TRUE(zpl.startsWith("^XA^CI27^PW812^LL812^FO30,25"));
  EXPECT_TRUE(zpl.contains("^FD000000000042^FS"));
  EXPECT_TRUE(zpl.endsWith("^XZ\r\n"));
}

}  // namespace
