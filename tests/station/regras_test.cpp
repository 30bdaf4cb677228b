// The station's rules without a screen: formats, production day, codes, tares, box numbers,
// date window, standard-weight range, label weights.
#include "station/regras_estacao.h"
#include "support/qt_gtest.h"

#include <gtest/gtest.h>

using namespace station;

// The zeros before the point set the minimum of whole digits, so 5 under "#000.000" gives 005.000,
// and commas in the mask turn on grouping. A negative value that rounds to zero loses its sign:
// -0.0004 gives 0.000.
TEST(FormatoNumero, MascarasDasTelas) {
  struct Caso {
    double valor;
    const char* mascara;
    const char* esperado;
  } casos[] = {
      {12.3456, "###0.000", "12.346"},     {0, "###0.000", "0.000"},        {-0.5, "###0.000", "-0.500"},
      {2.0005, "###0.000", "2.001"},       {5, "#000.000", "005.000"},      {1234567.891, "###,###,###,##0.000", "1,234,567.891"},
      {7, "000", "007"},                   {1234, "000000000", "000001234"}, {12, "0000000", "0000012"},
      {3, "0.000", "3.000"},               {0.0004, "###0.000", "0.000"},   {-0.0004, "###0.000", "0.000"},
  };
  for (const Caso& c : casos)
    EXPECT_EQ(formatarNumero(c.valor, QString::fromLatin1(c.mascara)), QString::fromLatin1(c.esperado))
        << c.valor << " " << c.mascara;
}

TEST(FormatoNumero, ArredondaMeioParaLongeDoZero) {
  // Halves move away from zero on both sides, so a negative weight mirrors the positive one.
  EXPECT_DOUBLE_EQ(r3(3.3335), 3.334);
  EXPECT_DOUBLE_EQ(r3(-3.3335), -3.334);
  EXPECT_DOUBLE_EQ(r3(10.0 / 3), 3.333);
  // Text that is no number gives nullopt and not 0, so a caller can tell "no weight yet" from a
  // weight of zero. Outer blanks and thousands commas are accepted.
  EXPECT_EQ(lerPeso(QStringLiteral("Aguardando pesagem...")), std::nullopt);
  EXPECT_EQ(lerPeso(QStringLiteral(" 1,234.500 ")), 1234.5);
}

TEST(DiaProducao, InicioDoDiaDeProducao) {
  const QDate hoje(2024, 6, 10);
  // One minute before the start still belongs to the day before; the start minute itself opens the
  // new day. With no start configured, the calendar day stands even at 00:10.
  EXPECT_EQ(diaProducao(hoje, QStringLiteral("06:00"), QStringLiteral("05:59")), QDate(2024, 6, 9));
  EXPECT_EQ(diaProducao(hoje, QStringLiteral("06:00"), QStringLiteral("06:00")), hoje);
  EXPECT_EQ(diaProducao(hoje, QString(), QStringLiteral("00:10")), hoje);
}

TEST(Codigos, EtiquetaPorcionado) {
  // Reads as F, product 00001234, gross 012500, net 011800, pieces 012 and the date as day, month,
  // year: 32 characters, with weights in thousandths.
  const auto e = lerEtiquetaPorcionado(QStringLiteral("F00001234012500011800012") + QStringLiteral("15062024"));
  ASSERT_TRUE(e.has_value());
  EXPECT_EQ(e->codigoProduto, 1234);
  EXPECT_DOUBLE_EQ(e->pesoBruto, 12.5);
  EXPECT_DOUBLE_EQ(e->pesoLiquido, 11.8);
  EXPECT_EQ(e->quantidadePeca, 12);
  EXPECT_EQ(e->dataProducao.date(), QDate(2024, 6, 15));
  EXPECT_FALSE(lerEtiquetaPorcionado(QStringLiteral("F0000123401250001180001215062")));   // 31 characters
  EXPECT_FALSE(lerEtiquetaPorcionado(QStringLiteral("F00001234012500011800012x5062024")));
  // The right length and all digits, but 31 February does not exist, so the whole label is
  // refused.
  EXPECT_FALSE(lerEtiquetaPorcionado(QStringLiteral("F00001234012500011800012") + QStringLiteral("31022024")));
  // Only a test of appearance: this text is far too short to be decoded and still counts as a
  // portioned label.
  EXPECT_TRUE(pareceEtiquetaPorcionado(QStringLiteral("F123")));
}

TEST(Codigos, EtiquetaInterna) {
  // 22 characters are required. The next two texts are one short and one long, and are refused
  // although 2002 can still be seen in them.
  EXPECT_EQ(produtoEtiquetaInterna(QStringLiteral("0000000001000020020001")), 2002);
  EXPECT_EQ(produtoEtiquetaInterna(QStringLiteral("000000000100002002000")), std::nullopt);
  EXPECT_EQ(produtoEtiquetaInterna(QStringLiteral("00000000010000200200011")), std::nullopt);
}

TEST(Tara, Casos) {
  EntradaTara plastica;
  plastica.produtoCarregado = true;
  plastica.utilizaEmbalagemPlastica = 1;
  plastica.pesoEmbalagem = 0.4;
  plastica.pesoEmbalagemPlastica = 0.05;
  plastica.taraTotal = 1.0;
  const ResultadoTara r = calcularTara(plastica);
  // 1.0 - 0.4 + 0.05: the normal packaging is replaced by the plastic one. Both parts are also
  // returned, which lets taraEtiqueta undo the exchange.
  EXPECT_NEAR(r.p_tara, 0.65, 1e-9);
  EXPECT_NEAR(r.taraAgregada, 0.4, 1e-9);
  EXPECT_NEAR(r.peso_embalagem_agregado, 0.05, 1e-9);

  EntradaTara item;
  item.produtoCarregado = true;
  item.taraEmbalagemPrg = 0.5;
  item.taraTotal = 9;
  // The item's own packaging tare wins over the total of 9.
  EXPECT_NEAR(calcularTara(item).p_tara, 0.5, 1e-9);

  EntradaTara carcaca;
  carcaca.produtoCarregado = true;
  carcaca.classificacaoCarcaca = true;
  carcaca.taraCarretilhaParametro = 2.0;
  carcaca.taraGancheiraParametro = 0.8;
  EXPECT_NEAR(calcularTara(carcaca).p_pesoCarretilha, 2.0, 1e-9);
  // The hook parameter of 0.8 is ignored until the product uses a hook. The trolley falls back on
  // its parameter because the product has no value.
  EXPECT_NEAR(calcularTara(carcaca).p_pesoGancheira, 0, 1e-9);
  carcaca.taraCarretilhaProduto = 1.5;
  carcaca.utilizaGancheira = true;
  EXPECT_NEAR(calcularTara(carcaca).p_pesoCarretilha, 1.5, 1e-9);
  EXPECT_NEAR(calcularTara(carcaca).p_pesoGancheira, 0.8, 1e-9);
  // The product's 1.5 replaces the parameter's 2.0, and the hook adds 0.8.
  EXPECT_NEAR(calcularTara(carcaca).p_tara, 2.3, 1e-9);

  EntradaTara semProduto;
  semProduto.taraTotalRecipiente = 4;
  // Without a loaded product the container's tare is not applied.
  EXPECT_EQ(calcularTara(semProduto).p_tara, 0);

  // 3.0 + 4 x 0.25 = 4.0, of which 1.0 is reported separately. With the flag off the total is 0.
  const TaraRecipiente t = calcularTaraRecipiente(true, 3.0, 4, 0.25);
  EXPECT_NEAR(t.total, 4.0, 1e-9);
  EXPECT_NEAR(t.totalVara, 1.0, 1e-9);
  EXPECT_EQ(calcularTaraRecipiente(false, 3.0, 4, 0.25).total, 0);
}

TEST(JanelaData, DiasLimite) {
  const QDate hoje(2024, 6, 10);
  // Two days either way, both ends included: the 8th to the 12th.
  for (int d = 8; d <= 12; ++d) EXPECT_TRUE(dataDentroDaJanela(QDate(2024, 6, d), hoje, 2)) << d;
  EXPECT_FALSE(dataDentroDaJanela(QDate(2024, 6, 7), hoje, 2));
  EXPECT_FALSE(dataDentroDaJanela(QDate(2024, 6, 13), hoje, 2));
}

TEST(PesoPadraoVariavel, Faixa) {
  // The tolerances differ below and above: 10 - 0.2 = 9.8 and 10 + 0.3 = 10.3. Both ends belong to
  // the range, and a thousandth beyond is out.
  const FaixaPesoPadrao f = faixaPesoPadraoVariavel(10.0, 0.2, 0.3);
  for (double p : {9.8, 9.9, 10.0, 10.3}) EXPECT_TRUE(f.contem(p)) << p;
  for (double p : {9.799, 10.301}) EXPECT_FALSE(f.contem(p)) << p;
}

TEST(LimitesPeso, SemLimitesDoItem) {
  // Zeros mean the item has no limits, so defaults apply: for 10, 7 to 17, or 9 to 19 with the
  // flag set. An item maximum of 12 replaces the default.
  const LimitesPeso l = limitesPeso(false, 10, 0, 0);
  EXPECT_NEAR(l.minimo, 7, 1e-9);
  EXPECT_NEAR(l.maximo, 17, 1e-9);
  const LimitesPeso t = limitesPeso(true, 10, 0, 0);
  EXPECT_NEAR(t.minimo, 9, 1e-9);
  EXPECT_NEAR(t.maximo, 19, 1e-9);
  EXPECT_NEAR(limitesPeso(false, 10, 8, 12).maximo, 12, 1e-9);
}

TEST(PesosEtiqueta, RetornoPorPecaDivideOPeso) {
  EstadoEstacao e;
  e.Peso_Gravar = 10;
  e.p_quantidade = 3;
  e.p_tara = 0.9;
  // Weight and tare are split over three labels of one piece each: 10 / 3 rounds to 3.333 and 0.9
  // / 3 is 0.3. Without the split, one label carries all 10 and three pieces.
  const PesosEtiqueta p = pesosEtiqueta(e, true, 3);
  EXPECT_DOUBLE_EQ(p.pesoLiquido, 3.333);
  EXPECT_DOUBLE_EQ(p.tara, 0.3);
  EXPECT_EQ(p.qtdPC, 1);
  const PesosEtiqueta q = pesosEtiqueta(e, false, 3);
  EXPECT_DOUBLE_EQ(q.pesoLiquido, 10);
  EXPECT_EQ(q.qtdPC, 3);
  e.p_pesoCarretilha = 0.2;
  e.taraAgregada = 0.4;
  e.peso_embalagem_agregado = 0.05;
  // 0.9 - 0.2 - 0.05 + 0.4 = 1.05: the trolley and the plastic packaging come off, and the normal
  // packaging goes back on.
  EXPECT_NEAR(taraEtiqueta(e.p_tara, e.p_pesoCarretilha, 0, e.peso_embalagem_agregado, e.taraAgregada), 1.05, 1e-9);
}
