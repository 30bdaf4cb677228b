// The codes the station reads, cut into their parts: what a good code gives and what a cut,
// overlong or garbled one does not.
#include "station/leituras/codigos_leitura.h"

#include <gtest/gtest.h>

using namespace station::leituras;

TEST(CodigosLeitura, PreEtiquetaDe19Caracteres) {
  // Product 12345 in nine digits, pre-label 42 in ten.
  const auto p = separarPreEtiqueta(QStringLiteral("0000123450000000042"), false);
  // p is dereferenced right below, so a refused code has to end the test here.
  ASSERT_TRUE(p);
  EXPECT_EQ(numeroOuZero(p->produto), 12345);
  EXPECT_EQ(numeroOuZero(p->numeroCaixa), 42);
}

// One reading and its outcome. idAlfa is compared only when it is not null, so numeric and refused
// cases leave it null.
struct CasoPre {
  const char* nome;
  const char* texto;
  bool alfanumerico;
  bool aceita;
  const char* idAlfa;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in place of the
// struct's raw bytes.
void PrintTo(const CasoPre& c, std::ostream* os) { *os << c.nome; }

class PreEtiquetaForma : public ::testing::TestWithParam<CasoPre> {};

TEST_P(PreEtiquetaForma, SoAFormaDaPreEtiquetaEAceita) {
  const CasoPre& c = GetParam();
  const auto p = separarPreEtiqueta(QString::fromUtf8(c.texto), c.alfanumerico);
  EXPECT_EQ(p.has_value(), c.aceita);
  if (p && c.idAlfa) EXPECT_EQ(p->idAlfa, QString::fromUtf8(c.idAlfa));
}

// An alphanumeric code is nine digits of product, two characters that are skipped and up to seven
// of id: 000012345|XX|ABC1234|Z gives ABC1234 and the final Z is dropped. It may be shorter than
// 19 characters as long as something other than blanks follows the eleventh. The cut numeric code
// has 18 characters and the long one 20.
INSTANTIATE_TEST_SUITE_P(
    Casos, PreEtiquetaForma,
    ::testing::Values(CasoPre{"cortada", "000012345000000004", false, false, nullptr},
                      CasoPre{"longa", "00001234500000000421", false, false, nullptr},
                      CasoPre{"vazia", "", false, false, nullptr},
                      CasoPre{"alfanumerica", "000012345XXABC1234Z", true, true, "ABC1234"},
                      CasoPre{"alfanumericaSemBrancosFinais", "000012345XXAB", true, true, "AB"},
                      CasoPre{"alfanumericaSemId", "000012345XX", true, false, nullptr},
                      CasoPre{"alfanumericaSoBrancos", "000012345XX       ", true, false, nullptr}),
    [](const ::testing::TestParamInfo<CasoPre>& i) { return std::string(i.param.nome); });

// Zero stands for "not a number", so a caller cannot tell a part that reads 0 from a garbled one.
// Outer blanks are tolerated, a minus sign is not.
TEST(CodigosLeitura, PartesNaoNumericasValemZero) {
  EXPECT_EQ(numeroOuZero(QStringLiteral("00001234A")), 0);
  EXPECT_EQ(numeroOuZero(QStringLiteral(" 42 ")), 42);
  EXPECT_EQ(numeroOuZero(QStringLiteral("-42")), 0);
  EXPECT_EQ(numeroOuZero(QStringLiteral("9999999999999999999999")), 0) << "too long for a number";
}

// Ten digits of item, eight of product and four of serial: 0000000022|00002002|0007 gives 22, 2002
// and 7.
TEST(CodigosLeitura, EtiquetaInterna) {
  const auto e = lerEtiquetaInterna(QStringLiteral("0000000022000020020007"));
  ASSERT_TRUE(e);
  EXPECT_EQ(e->idItemTabelaPcp, 22);
  EXPECT_EQ(e->codigoProduto, 2002);
  EXPECT_EQ(e->serie, 7);
  EXPECT_FALSE(lerEtiquetaInterna(QStringLiteral("000000002200002002000"))) << "21 digits";
  EXPECT_FALSE(lerEtiquetaInterna(QStringLiteral("00000000220000200200071"))) << "23 digits";
  EXPECT_FALSE(lerEtiquetaInterna(QStringLiteral("00000000220000200A0007"))) << "not all digits";
  // Still 22 characters long, but two are Arabic-Indic digits, which a Unicode digit test would
  // let through.
  EXPECT_FALSE(lerEtiquetaInterna(QString::fromUtf8("0000000022000020020٠٠7"))) << "other digit scripts";
}

TEST(CodigosLeitura, EtiquetaDeOrdemDoPrograma1234) {
  // Two letters, nine digits of programme, then the product: OP|000001234|2002. A plain number is
  // a programme alone, with ordem false.
  const auto e = cortarEtiquetaOrdem(QStringLiteral("OP0000012342002"));
  ASSERT_TRUE(e);
  EXPECT_TRUE(e->ordem);
  EXPECT_EQ(e->tipo, QStringLiteral("OP"));
  EXPECT_EQ(e->programa, 1234);
  EXPECT_EQ(e->produto, QStringLiteral("2002"));
  const auto producao = cortarEtiquetaOrdem(QStringLiteral("1234"));
  ASSERT_TRUE(producao);
  EXPECT_FALSE(producao->ordem);
  EXPECT_EQ(producao->programa, 1234);
  // Too short, letters in the programme, programme zero, and plain texts that are not a positive
  // number.
  for (const char* ruim : {"OP12", "OP00000ABCD2002", "OP0000000002002", "12A4", "", "0", "-5"})
    EXPECT_FALSE(cortarEtiquetaOrdem(QString::fromUtf8(ruim))) << ruim;
}

TEST(CodigosLeitura, PacotesDosLeitores) {
  EXPECT_EQ(valorPacoteConferencia(QStringLiteral("ID=0000000022000020020001")), QStringLiteral("0000000022000020020001"));
  const QString comNulo = QStringLiteral("0000000022") + QChar(0) + QStringLiteral("000020020001 ");
  EXPECT_EQ(valorPacoteConferencia(comNulo), QStringLiteral("0000000022000020020001"));
  EXPECT_EQ(limparPacoteLeitor(QStringLiteral(" 2002\r\n"), QStringLiteral("\x02")), QStringLiteral("2002"));
  // The literal is split because a hex escape takes in the hex digits that follow it; unsplit, the
  // 2002 would become part of the character code.
  EXPECT_FALSE(limparPacoteLeitor(QStringLiteral("20\x02" "2002"), QStringLiteral("\x02"))) << "restarted reading";
  EXPECT_FALSE(limparPacoteLeitor(QStringLiteral("20\x1b" "02"), QString())) << "control character";
  EXPECT_FALSE(limparPacoteLeitor(QString(200, QLatin1Char('7')), QString())) << "overlong";
  EXPECT_FALSE(limparPacoteLeitor(QStringLiteral("   "), QString()));
  EXPECT_TRUE(pareceGtin13(QStringLiteral("7891234040015")));
  EXPECT_FALSE(pareceGtin13(QStringLiteral("789123404001")));
  EXPECT_FALSE(pareceGtin13(QStringLiteral("789123404001X")));
}
