// Box numbers (station and job rules, "ISENTO"), the numeric masks behind them and the issue
// helpers ImprimirEtiqueta and buscaLayoutImpressaoSecundario.
#include "label_job_fixture.h"

#include "labels/emissao_etiqueta.h"
#include "labels/formato_numero.h"
#include "labels/numeracao_caixa.h"

#include <gtest/gtest.h>

using labels::MontaNumeroCaixa;
using labels::ParametrosNumeroCaixa;
using labels_test::DelegateGravador;
using labels_test::JobPlant;

namespace {

// ---- Numeric masks

struct CasoMascara {
  long double valor;
  const char* mascara;
  const char* esperado;
};

TEST(FormataNumero, FollowsTheClientsMasks) {
  const CasoMascara casos[] = {
      {1234, "000000000", "000001234"},
      {1235, "00000000", "00001235"},
      {12, "0000000", "0000012"},
      {7, "000", "007"},
      {1234567890, "000000000", "1234567890"},   // more digits than places: all written
      {18.5L, "0.000 Kg", "18.500 Kg"},
      {30, "0.000 Kg", "30.000 Kg"},
      {0.5L, "0.000 Kg", "0.500 Kg"},
      {1234.5L, "#,##0.000", "1,234.500"},
      {1234567.891L, "#,##0.000", "1,234,567.891"},
      {0.25L, "#,##0.000", "0.250"},
      {1000, "#####0.00", "1000.00"},
      {3.333333L, "#####0.00", "3.33"},
      {2.675L, "0.00", "2.68"},                   // half away from zero
      {-2.5L, "0.0", "-2.5"},
      {5, "00", "05"},
      {0, "#", ""},
      {12.5L, "0.##", "12.5"},
      {12, "0.##", "12"},
      {42, "\"N.\"000", "N.042"},
      {42, "000;(000)", "042"},
  };
  for (const auto& c : casos)
    EXPECT_EQ(labels::FormataNumero(c.valor, QString::fromUtf8(c.mascara)), QString::fromUtf8(c.esperado))
        << "valor " << static_cast<double>(c.valor) << " máscara " << c.mascara;
}

// ---- Box numbers

struct CasoNumero {
  const char* formato;
  bool imprimeEmpresa;
  const char* fabrica;
  qint64 sequencial;
  const char* numero;   // the same for the station's first label and the job's following ones
};

TEST(MontaNumeroCaixa, FollowsTheNumberingTable) {
  const CasoNumero casos[] = {
      // Without a mask every box of a job has 9 digits (and the factory code).
      {"", true, "7", 1234, "000001234007"},
      {"", true, "007", 1235, "000001235007"},
      {"", false, "007", 1234, "000001234"},
      {"0000000", false, "007", 12, "0000012"},
      {"0000000", true, "12", 12, "0000012012"},
      {"000000000", true, "007", 987654321, "987654321007"},
      // Literal text of a mask stays where it stands.
      {"0000-00000", true, "7", 12345, "0000-12345007"},
      {"\"CX\"000000", true, "7", 12345, "CX012345007"},
      {"'L'00000000", false, "7", 12345, "L00012345"},
      {"CX-0000", false, "7", 12345, "CX-12345"},
      // A blank mask is no mask.
      {"   ", true, "7", 1234, "000001234007"},
  };
  for (const auto& c : casos) {
    ParametrosNumeroCaixa p;
    p.formatoNumeroCaixa = QString::fromUtf8(c.formato);
    p.imprimeEmpresa = c.imprimeEmpresa;
    const QString f = QString::fromUtf8(c.fabrica);
    EXPECT_EQ(MontaNumeroCaixa(c.sequencial, p, f), QString::fromUtf8(c.numero)) << c.formato << " " << c.fabrica;
  }
}

TEST(MontaNumeroCaixa, RefusesAFactoryCodeThatIsNoNumberOnlyWhenItIsNeeded) {
  ParametrosNumeroCaixa p;
  p.imprimeEmpresa = true;
  EXPECT_THROW(MontaNumeroCaixa(1, p, QStringLiteral("A7")), std::invalid_argument);
  p.imprimeEmpresa = false;
  EXPECT_EQ(MontaNumeroCaixa(1, p, QStringLiteral("A7")), QStringLiteral("000000001"));
  EXPECT_TRUE(labels::NumeroIsentoDeNumeracao(QStringLiteral("isento")));
  EXPECT_FALSE(labels::NumeroIsentoDeNumeracao(QStringLiteral("ISENTO ")));
}

TEST(LeParametrosNumeroCaixa, ReadsTheCompanysRowWithItsSif) {
  JobPlant p;
  const auto um = labels::LeParametrosNumeroCaixa(p.database(), 1);
  ASSERT_TRUE(um);
  EXPECT_TRUE(um->formatoNumeroCaixa.isEmpty());
  EXPECT_TRUE(um->imprimeEmpresa);
  EXPECT_EQ(um->sif, p.valor("SELECT SIF FROM ZENTA_FIS.EMPRESA WHERE CODIGO_EMPRESA = 1").toString());
  const auto dois = labels::LeParametrosNumeroCaixa(p.database(), 2);
  ASSERT_TRUE(dois);
  EXPECT_EQ(dois->formatoNumeroCaixa, "000000000");
  EXPECT_FALSE(labels::LeParametrosNumeroCaixa(p.database(), 99));
}

TEST(GeraNumeroCaixa, RereadsTheFactoryCodeAndNumbersAsTheStationDoes) {
  JobPlant p;
  p.defineSequencia(labels::SequenciaNumeroCaixa, 1233);
  labels::TEtiqueta e = p.etiqueta();
  e.codigoFabricaCodBar = QStringLiteral("999");   // stale: the line says 007
  EXPECT_EQ(labels::GeraNumeroCaixa(e, p.database()), "000001234007");
  EXPECT_EQ(e.codigoFabricaCodBar, "007");

  // A line of a company without parameters: the empty mask and no factory code.
  p.c().execute("DELETE FROM ZENTA_PCP.PARAMETRO_NUMERO_ETIQUETA WHERE CODIGO_EMPRESA = 1");
  EXPECT_EQ(labels::GeraNumeroCaixa(e, p.database()), "000001235");

  // Any error gives an empty number.
  p.c().execute("INSERT INTO ZENTA_PCP.PARAMETRO_NUMERO_ETIQUETA (CODIGO_EMPRESA, FORMATO_NUMERO_CAIXA, IMPRIME_EMPRESA) VALUES (1, NULL, 1)");
  p.c().execute("UPDATE ZENTA_PCP.LINHA_PRODUCAO SET CODIGO_FABRICA = 'X1' WHERE ID_LINHA_PRODUCAO = 101");
  EXPECT_EQ(labels::GeraNumeroCaixa(e, p.database()), "");
  EXPECT_EQ(e.codigoFabricaCodBar, "X1");
}

TEST(NumeracaoDoJob, FirstLabelByTheStationThenTheJob) {
  JobPlant p;
  p.defineSequencia(labels::SequenciaNumeroCaixa, 1233);
  const auto parametros = labels::LeParametrosNumeroCaixa(p.database(), 1);
  ASSERT_TRUE(parametros);
  labels::TEtiqueta e = p.etiqueta();
  e.numeroCaixa = labels::GeraNumeroCaixaEstacao(*parametros, QStringLiteral("7"));
  EXPECT_EQ(e.numeroCaixa, "000001234007");
  e.qtdEtiquetas = 2;
  auto job = p.inicia(e, std::make_shared<DelegateGravador>());
  ASSERT_TRUE(JobPlant::espera(job));
  const auto r = job->resultados();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].numeroCaixa, "000001234007");
  EXPECT_EQ(r[1].numeroCaixa, "000001235007");
  EXPECT_EQ(p.inteiro("SELECT COUNT(1) FROM ZENTA_PCP.LOTE_ENTRADA WHERE NUMERO_CAIXA IN ('000001234007', '000001235007')"), 2);
  const auto rotulos = p.impressos(2);
  ASSERT_EQ(rotulos.size(), 2u);
  EXPECT_EQ(JobPlant::caixaDoRotulo(rotulos[0].data), "000001234007");
  EXPECT_EQ(JobPlant::caixaDoRotulo(rotulos[1].data), "000001235007");
}

TEST(NumeracaoDoJob, AnEmptyNumberIsNumberedByTheJobAndIsentoNever) {
  JobPlant p;
  p.defineSequencia(labels::SequenciaNumeroCaixa, 41);
  labels::TEtiqueta e = p.etiqueta();
  e.validaTesteira = false;
  e.imprimeTesteira = false;
  auto job = p.inicia(e, std::make_shared<DelegateGravador>());
  ASSERT_TRUE(JobPlant::espera(job));
  EXPECT_EQ(job->resultados().at(0).numeroCaixa, "000000042007");

  e.numeroCaixa = QStringLiteral("Isento");
  e.qtdEtiquetas = 3;
  job = p.inicia(e, std::make_shared<DelegateGravador>());
  ASSERT_TRUE(JobPlant::espera(job));
  const auto r = job->resultados();
  ASSERT_EQ(r.size(), 3u);
  for (const auto& x : r) EXPECT_EQ(x.numeroCaixa, "Isento");
  EXPECT_EQ(p.sequencia(labels::SequenciaNumeroCaixa), 42) << "no sequence value consumed";
  EXPECT_EQ(p.inteiro("SELECT COUNT(1) FROM ZENTA_PCP.LOTE_ENTRADA WHERE NUMERO_CAIXA = 'Isento'"), 3);
}

// ---- Issue helpers

TEST(ImprimirEtiqueta, ProductFlagThenTheLineProcess) {
  JobPlant p;
  auto& d = p.database();
  EXPECT_TRUE(labels::ImprimirEtiqueta(d, "1001", false, {}, {}));
  EXPECT_FALSE(labels::ImprimirEtiqueta(d, "999999", false, {}, {})) << "no product";
  // Process panel visible: the line process decides; no row prints.
  EXPECT_TRUE(labels::ImprimirEtiqueta(d, "1001", true, 1, 101));
  EXPECT_FALSE(labels::ImprimirEtiqueta(d, "1001", true, 4, 101)) << "IMPRIMIR_ETIQUETA 0";
  EXPECT_TRUE(labels::ImprimirEtiqueta(d, "1001", true, 77, 101)) << "no line-process row";
  p.c().execute("UPDATE ZENTA_VEN.PRODUTO SET IMPRIMIR_ETIQUETA_PRODUCAO = NULL WHERE CODIGO_PRODUTO = 1001");
  EXPECT_FALSE(labels::ImprimirEtiqueta(d, "1001", false, {}, {}));
  p.c().execute("UPDATE ZENTA_VEN.PRODUTO SET IMPRIMIR_ETIQUETA_PRODUCAO = 2 WHERE CODIGO_PRODUTO = 1001");
  EXPECT_FALSE(labels::ImprimirEtiqueta(d, "1001", false, {}, {}));
}

TEST(BuscaLayoutImpressaoSecundario, OnlyAnActiveLayoutOfTheOrderItem) {
  JobPlant p;
  auto& d = p.database();
  EXPECT_EQ(labels::buscaLayoutImpressaoSecundario(d, "1001", 1), 0) << "no secondary layout";
  p.c().execute("UPDATE ZENTA_PCP.ITEM_TABELA_PCP SET ID_LAYOUT_EXP_SECUNDARIO = 2 WHERE ID_ITEM_TABELA_PCP IN (11, 16)");
  EXPECT_EQ(labels::buscaLayoutImpressaoSecundario(d, "1001", 1), 2);
  EXPECT_EQ(labels::buscaLayoutImpressaoSecundario(d, "1001", 2), 0) << "another order";
  EXPECT_EQ(labels::buscaLayoutImpressaoSecundario(d, {}, {}), 0) << "product details closed";
  p.c().execute("UPDATE ZENTA_PCP.ITEM_TABELA_PCP SET ID_LAYOUT_EXP_SECUNDARIO = 9 WHERE ID_ITEM_TABELA_PCP IN (11, 16)");
  EXPECT_EQ(labels::buscaLayoutImpressaoSecundario(d, "1001", 1), 0) << "layout 9 is inactive";
  p.c().execute("UPDATE ZENTA_PCP.ITEM_TABELA_PCP SET ID_LAYOUT_EXP_SECUNDARIO = 555 WHERE ID_ITEM_TABELA_PCP IN (11, 16)");
  EXPECT_EQ(labels::buscaLayoutImpressaoSecundario(d, "1001", 1), 0) << "layout missing";
}

}  // namespace
