#include "weighing/balanca.h"
#include "weighing/rotina_balanca.h"

#include <gtest/gtest.h>

using namespace weighing;

namespace {

// Weight in positions 2-7, 3 decimals, stability character "S" at position 8.
TBalanca generica(qint16 casas = 3) {
  TBalanca b;
  b.setPosicaoInicioPeso(2);
  b.setTamanhoPeso(6);
  b.setCasasDecimaisPeso(casas);
  b.setPosicaoCaracterEstabilizacao(8);
  b.setCaracterPesoEstavel(QStringLiteral("S"));
  b.setUtilizaEstabilizacaoBalanca(1);
  return b;
}

struct FrameCase {
  const char* name;
  const char16_t* frame;
  double peso;
  bool estavel;
  bool processada;
};

void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }

class GenericFrame : public ::testing::TestWithParam<FrameCase> {};

}  // namespace

// Each frame follows a processed stable reading of 7.000, so a rejected frame shows that
// reading unchanged.
TEST_P(GenericFrame, Decodes) {
  TBalanca b = generica();
  b.processarString(u"X007000S");
  ASSERT_TRUE(b.StringProcessada());
  ASSERT_DOUBLE_EQ(b.Peso(), 7.0);
  b.processarString(GetParam().frame);
  EXPECT_DOUBLE_EQ(b.Peso(), GetParam().peso);
  EXPECT_EQ(b.PesoEstavel(), GetParam().estavel);
  EXPECT_EQ(b.StringProcessada(), GetParam().processada);
}

INSTANTIATE_TEST_SUITE_P(
    Table, GenericFrame,
    ::testing::Values(
        FrameCase{"stable", u"X012345S", 12.345, true, true},
        FrameCase{"unstable_marker", u"X012345I", 12.345, false, true},
        FrameCase{"sign_rejected", u"X-12345S", 7.0, true, false},
        FrameCase{"plus_rejected", u"X+12345S", 7.0, true, false},
        FrameCase{"space_then_decimal_point", u"X 1.234S", 1.234, true, true},
        FrameCase{"comma_and_point_removed", u"X1,2.34S", 1.234, true, true},
        FrameCase{"second_point_is_decimal", u"X1.2.34S", 0.01234, true, true},
        FrameCase{"three_points_rejected", u"X1.2.3.S", 7.0, true, false},
        FrameCase{"two_commas_rejected", u"X1,2,34S", 7.0, true, false},
        FrameCase{"letter_rejected", u"X01A345S", 7.0, true, false},
        FrameCase{"inner_space_rejected", u"X01 345S", 7.0, true, false},
        FrameCase{"all_spaces_rejected", u"X      S", 7.0, true, false},
        FrameCase{"empty_frame_rejected", u"", 7.0, true, false},
        // A frame cut short is no reading (its first digits are not its weight).
        FrameCase{"short_frame_cut_field_rejected", u"X01", 7.0, true, false},
        FrameCase{"short_frame_without_marker", u"X012345", 12.345, false, true},
        FrameCase{"cr_lf_removed_before_the_field", u"\r\nX012345S", 12.345, false, true},
        FrameCase{"binary_noise", u"\x01\xff\xfe\x7f\x02\x03\x80", 7.0, true, false},
        FrameCase{"zero_stable", u"X000000S", 0.0, true, true}),
    [](const auto& i) { return std::string(i.param.name); });

// With the moving marker set too, a frame whose stability position holds neither marker is line
// noise: no reading, and the equal-reading count does not move.
TEST(GenericRoutine, UnknownStabilityMarkIsNoReading) {
  TBalanca b = generica();
  b.setCaracterPesoOscilante(QStringLiteral("I"));
  b.processarString(u"X007000S");
  ASSERT_TRUE(b.StringProcessada());
  for (const char16_t* ruido : {u"X012345X", u"X012345\0", u"X012345"}) {
    b.processarString(ruido);
    EXPECT_FALSE(b.StringProcessada()) << QString::fromUtf16(ruido).toStdString();
    EXPECT_DOUBLE_EQ(b.Peso(), 7.0);
  }
  b.processarString(u"X012345I");
  EXPECT_TRUE(b.StringProcessada());
  EXPECT_FALSE(b.PesoEstavel());
  // Without the moving marker the mark is not checked (the scale's own settings decide).
  TBalanca semMarcador = generica();
  semMarcador.processarString(u"X012345X");
  EXPECT_TRUE(semMarcador.StringProcessada());
}

TEST(GenericRoutine, ReadingsStartOverWhenAsked) {
  TBalanca b = generica();
  b.setUtilizaEstabilizacaoBalanca(0);
  b.setQuantidadeVerificacoesPeso(1);
  b.processarString(u"X012345 ");
  b.processarString(u"X012345 ");
  ASSERT_TRUE(b.PesoEstavel());
  b.reiniciarLeituras();
  EXPECT_DOUBLE_EQ(b.Peso(), 0);
  EXPECT_FALSE(b.PesoEstavel());
  b.processarString(u"X012345 ");
  EXPECT_FALSE(b.PesoEstavel()) << "a reading before the reset counted towards stability";
}

TEST(GenericRoutine, StabilityCharacterIsReadFromTheFrameAsReceived) {
  TBalanca b = generica();
  // The field skips the CR; the stability position does not: position 8 holds "5" here.
  b.processarString(u"X\r012345S");
  EXPECT_DOUBLE_EQ(b.Peso(), 12.345);
  EXPECT_FALSE(b.PesoEstavel());
  EXPECT_EQ(b.extrairCaracterEstabilidade(u"X\r012345S"), "5");
  EXPECT_EQ(b.extrairCaracterEstabilidade(u"X01"), "");
}

TEST(GenericRoutine, StabilityByRepeatedReadings) {
  TBalanca b = generica();
  b.setUtilizaEstabilizacaoBalanca(0);
  b.setQuantidadeVerificacoesPeso(3);
  std::vector<bool> estaveis;
  for (int i = 0; i < 5; ++i) {
    b.processarString(u"X005000S");
    estaveis.push_back(b.PesoEstavel());
  }
  EXPECT_EQ(estaveis, (std::vector<bool>{false, false, false, true, true}));
  b.processarString(u"X005001S");
  EXPECT_FALSE(b.PesoEstavel());
  EXPECT_EQ(b.quantidadeVezesPesoVerificado(), 0);
}

TEST(GenericRoutine, RejectedFramesDoNotCountAsEqualReadings) {
  TBalanca b = generica();
  b.setUtilizaEstabilizacaoBalanca(0);
  b.setQuantidadeVerificacoesPeso(2);
  b.processarString(u"X005000S");
  b.processarString(u"X-----ZS");
  b.processarString(u"XABCDEFS");
  EXPECT_EQ(b.quantidadeVezesPesoVerificado(), 0);
  EXPECT_FALSE(b.PesoEstavel());
  b.processarString(u"X005000S");
  b.processarString(u"X005000S");
  EXPECT_TRUE(b.PesoEstavel());
}

TEST(GenericRoutine, NoCountConfiguredNeverStableByRepetition) {
  TBalanca b = generica();
  b.setUtilizaEstabilizacaoBalanca(0);
  b.setQuantidadeVerificacoesPeso(0);
  for (int i = 0; i < 3; ++i) b.processarString(u"X005000S");
  EXPECT_FALSE(b.PesoEstavel());
}

TEST(GenericRoutine, OtherStabilisationSettingNeverStable) {
  TBalanca b = generica();
  b.setUtilizaEstabilizacaoBalanca(2);
  b.setQuantidadeVerificacoesPeso(1);
  for (int i = 0; i < 3; ++i) b.processarString(u"X005000S");
  EXPECT_FALSE(b.PesoEstavel());
}

TEST(GenericRoutine, OnDemandProtocolMakesEveryProcessedFrameStable) {
  TBalanca b = generica();
  b.setUtilizaProtocoloPrt1(true);
  b.processarString(u"X012345I");
  EXPECT_TRUE(b.PesoEstavel());
  EXPECT_DOUBLE_EQ(b.Peso(), 12.345);
}

TEST(GenericRoutine, LengthRule) {
  TBalanca b = generica();
  b.setTamanhoBuffer(8);
  b.processarString(u"X012345Sjunk");   // cut to 8 characters
  EXPECT_TRUE(b.StringProcessada());
  EXPECT_DOUBLE_EQ(b.Peso(), 12.345);
  EXPECT_TRUE(b.PesoEstavel());
  b.processarString(u"X00100I");        // 7 characters: not processed
  EXPECT_FALSE(b.StringProcessada());
  EXPECT_DOUBLE_EQ(b.Peso(), 12.345);
  EXPECT_TRUE(b.PesoEstavel());
}

TEST(GenericRoutine, ExtrairPesoFallsBackToThePreviousWeight) {
  TBalanca b = generica();
  b.processarString(u"X002500S");
  EXPECT_DOUBLE_EQ(b.extrairPeso(u"X-12345S"), 2.5);
  EXPECT_DOUBLE_EQ(b.extrairPeso(u"X000100S"), 0.1);
  EXPECT_DOUBLE_EQ(generica(0).fatorDecimais(), 1.0);
  EXPECT_DOUBLE_EQ(generica(2).fatorDecimais(), 100.0);
}

TEST(GenericRoutine, OutOfRangeLayoutNeverCrashes) {
  TBalanca b;
  b.setPosicaoInicioPeso(-3);
  b.setTamanhoPeso(32767);
  b.setPosicaoCaracterEstabilizacao(32767);
  b.setCasasDecimaisPeso(-1);
  // A field longer than any frame: every frame is cut short, no reading.
  b.processarString(u"123");
  EXPECT_FALSE(b.StringProcessada());
  EXPECT_DOUBLE_EQ(b.Peso(), 0.0);
  b.setTamanhoPeso(3);
  b.processarString(u"123");
  EXPECT_TRUE(b.StringProcessada());
  EXPECT_DOUBLE_EQ(b.Peso(), 1230.0);
  b.setTamanhoPeso(1);
  b.setCasasDecimaisPeso(-32768);   // the weight would not be finite
  b.processarString(u"5");
  EXPECT_FALSE(b.StringProcessada());
  EXPECT_DOUBLE_EQ(b.Peso(), 1230.0);
  b.setCasasDecimaisPeso(0);
  b.setTamanhoPeso(32767);
  b.processarString(QString(300, '9'));
  EXPECT_FALSE(b.StringProcessada());
  b.processarString(QString(QChar(0)) + "12" + QChar(0));
  EXPECT_FALSE(b.StringProcessada());
  EXPECT_DOUBLE_EQ(b.Peso(), 1230.0);
}

TEST(ConfigurarRotinaBalanca, CopiesTheFrameSettingsNarrowedTo16Bits) {
  TParametrizacaoPeriferico p;
  p.PosicoesInicioEstab = 8;
  p.CaracterEstab = QStringLiteral("S");
  p.PosicoesInicioPeso = 2;
  p.TamanhoString = 6;
  p.NumeroDecimais = 3;
  p.UtilizaEstabilizacaoBalanca = 0;
  p.QuantidadeVerificacaoPeso = 70000;   // 70000 - 65536
  p.protocoloBalancaPrix = 1;
  p.TamanhoBuffer = 30;
  p.CaracterInicio = 2;
  TBalanca b;
  ConfigurarRotinaBalanca(b, p);
  EXPECT_EQ(b.PosicaoCaracterEstabilizacao(), 8);
  EXPECT_EQ(b.CaracterPesoEstavel(), "S");
  EXPECT_EQ(b.PosicaoInicioPeso(), 2);
  EXPECT_EQ(b.TamanhoPeso(), 6);
  EXPECT_EQ(b.CasasDecimaisPeso(), 3);
  EXPECT_EQ(b.UtilizaEstabilizacaoBalanca(), 0);
  EXPECT_EQ(b.QuantidadeVerificacoesPeso(), 4464);
  EXPECT_TRUE(b.UtilizaProtocoloPrt1());
  EXPECT_EQ(b.TamanhoBuffer(), 30);
  EXPECT_EQ(b.CaracterInicioString(), 2);
  p.protocoloBalancaPrix = 2;
  ConfigurarRotinaBalanca(b, p);
  EXPECT_FALSE(b.UtilizaProtocoloPrt1());
}

TEST(ConfigurarRotinaBalanca, NewRoutineStartsAtZero) {
  TBalanca b;
  EXPECT_EQ(b.Peso(), 0.0);
  EXPECT_FALSE(b.PesoEstavel());
  EXPECT_FALSE(b.StringProcessada());
  EXPECT_EQ(b.TamanhoBuffer(), 0);
  EXPECT_EQ(b.ProtocoloCapturaPeso(), 0);
  EXPECT_EQ(b.FormaEnvioPeso(), 0);
}
