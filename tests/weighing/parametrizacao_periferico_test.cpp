#include "weighing/parametrizacao_periferico.h"

#include <gtest/gtest.h>
#include "support/nome_caso.h"

using namespace weighing;

TEST(ParametrizacaoPeriferico, MissingRowDefaults) {
  const TParametrizacaoPeriferico p = parametrizacaoSemLinha();
  EXPECT_FALSE(p.Parametrizado);
  EXPECT_EQ(p.UtilizaEstabilizacaoBalanca, 1);
  EXPECT_EQ(p.UtilizaEstabilizacaoBalancao, 1);
  EXPECT_TRUE(p.TipoRotinaBalanca.isEmpty());
  EXPECT_TRUE(p.PortaComunicacao.isEmpty());
  EXPECT_TRUE(p.CaracterEstab.isEmpty());
  EXPECT_EQ(p.TamanhoBuffer, 0);
  EXPECT_EQ(p.CaracterInicio, 0);
  EXPECT_EQ(p.BitsParada, 0.0);
  EXPECT_EQ(p.Paridade, TParidadePeriferico::ppNenhum);
  EXPECT_EQ(p.ControleFluxo, TControleFluxo::cfNenhum);
  EXPECT_EQ(p.ParidadeLeitor, TParidadePeriferico::ppNenhum);
  EXPECT_EQ(p.EquipClasControleFluxo, TControleFluxo::cfNenhum);
  EXPECT_EQ(p.TerminalSemPortaSerial, 0);
  EXPECT_EQ(p.protocoloBalancaPrix, 0);
  EXPECT_EQ(p.id_parametro_balanca_item, std::optional<qint64>(0));
  EXPECT_EQ(p.id_parametro_balanca, std::optional<qint64>(0));
  EXPECT_FALSE(p.UsaSpoolImpressaoEtiqueta);
}

struct ParityCase {
  const char* text;
  TParidadePeriferico expected;
};

class ParityMapping : public ::testing::TestWithParam<ParityCase> {};

TEST_P(ParityMapping, MapsUpperCasedText) {
  EXPECT_EQ(paridadeDoTexto(QString::fromUtf8(GetParam().text)), GetParam().expected) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ParityMapping,
    ::testing::Values(ParityCase{"NENHUM", TParidadePeriferico::ppNenhum}, ParityCase{"nenhum", TParidadePeriferico::ppNenhum},
                      ParityCase{"PAR", TParidadePeriferico::ppPar}, ParityCase{"Par", TParidadePeriferico::ppPar},
                      ParityCase{"ÍMPAR", TParidadePeriferico::ppImpar}, ParityCase{"ímpar", TParidadePeriferico::ppImpar},
                      ParityCase{"I\xcc\x81mpar", TParidadePeriferico::ppImpar},   // accent as a combining mark
                      ParityCase{"IMPAR", TParidadePeriferico::ppEspaco}, ParityCase{"impar", TParidadePeriferico::ppEspaco},
                      ParityCase{"MARCA", TParidadePeriferico::ppMarca}, ParityCase{"ESPAÇO", TParidadePeriferico::ppEspaco},
                      ParityCase{"", TParidadePeriferico::ppEspaco}, ParityCase{" PAR", TParidadePeriferico::ppEspaco}),
    [](const auto& i) { return test_support::nomeDeCaso(i.param.text, i.index); });

TEST(FlowMapping, MapsUpperCasedTextAndKeepsNoneOtherwise) {
  EXPECT_EQ(controleFluxoDoTexto("NENHUM"), TControleFluxo::cfNenhum);
  EXPECT_EQ(controleFluxoDoTexto("hardware"), TControleFluxo::cfHardware);
  EXPECT_EQ(controleFluxoDoTexto("Software"), TControleFluxo::cfSoftware);
  EXPECT_EQ(controleFluxoDoTexto("XON/XOFF"), TControleFluxo::cfNenhum);
  EXPECT_EQ(controleFluxoDoTexto(""), TControleFluxo::cfNenhum);
}

TEST(LoaderTextRules, UpperCaseAndFirstCharacter) {
  EXPECT_EQ(maiusculas("com3"), "COM3");
  EXPECT_EQ(maiusculas(QString::fromUtf8("balança ímpar")), QString::fromUtf8("BALANÇA ÍMPAR"));
  EXPECT_EQ(primeiroCaractere("EST"), "E");
  EXPECT_EQ(primeiroCaractere(""), "");
}
