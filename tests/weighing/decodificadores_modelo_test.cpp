#include "weighing/decodificador_digitron.h"
#include "weighing/decodificador_libratek.h"
#include "weighing/decodificador_lider.h"
#include "weighing/decodificador_toledo.h"
#include "weighing/rotina_balanca.h"

#include <gtest/gtest.h>

using namespace weighing;

namespace {

using Tipo = Leitura::Tipo;

Leitura osc(double peso) { return {Tipo::Oscilante, true, peso, false}; }
Leitura oscSemPeso() { return {Tipo::Oscilante, false, 0, false}; }
Leitura est(double peso, bool candidata = true) { return {Tipo::Estavel, true, peso, candidata}; }
Leitura estSemPeso() { return {Tipo::Estavel, false, 0, false}; }

std::vector<Leitura> lista(const Leituras& l) { return {l.begin(), l.end()}; }

struct ModelCase {
  const char* name;
  QString pacote;
  std::vector<Leitura> leituras;
};

void PrintTo(const ModelCase& c, std::ostream* os) { *os << c.name; }

const QString STX = QString(QChar(2));
const QString ETX = QString(QChar(3));
const QString CR = QStringLiteral("\r");

ConfiguracaoModelo config(qint32 fim, int decimais = 2, bool serial = true) {
  ConfiguracaoModelo c;
  c.comPerifericoSerial = serial;
  c.caracterInicio = 2;
  c.caracterFim = fim;
  c.caracterOsc = QStringLiteral("I");
  c.caracterEstab = QStringLiteral("E");
  c.numeroDecimais = decimais;
  return c;
}

void expectReadings(const std::vector<Leitura>& got, const std::vector<Leitura>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].tipo, want[i].tipo) << i;
    EXPECT_EQ(got[i].converte, want[i].converte) << i;
    EXPECT_EQ(got[i].candidata, want[i].candidata) << i;
    EXPECT_NEAR(got[i].peso, want[i].peso, 1e-9) << i;
  }
}

// ---- Lider: STX, weight with its decimal point, status, ETX.
class Lider : public ::testing::TestWithParam<ModelCase> {};

TEST_P(Lider, Decodes) {
  DecodificadorLider d(config(3));
  expectReadings(lista(d.decodificar(GetParam().pacote)), GetParam().leituras);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Lider,
    ::testing::Values(ModelCase{"stable", STX + " 12.345E" + ETX, {est(12.345)}},
                      ModelCase{"oscillating", STX + " 12.345I" + ETX, {osc(12.345)}},
                      ModelCase{"only_the_last_frame_counts", STX + "  1.000E" + ETX + STX + "  2.000I" + ETX, {osc(2.0)}},
                      ModelCase{"incomplete_last_frame_ignored", STX + "  1.000E" + ETX + STX + "  2.0", {est(1.0)}},
                      ModelCase{"negative_weight_converts", STX + " -1.500E" + ETX, {est(-1.5)}},
                      ModelCase{"no_end_character", STX + " 12.345E", {}},
                      ModelCase{"no_start_character", " 12.345E" + ETX, {}},
                      ModelCase{"status_only", STX + "E" + ETX, {}},
                      ModelCase{"empty_frame", STX + ETX, {}},
                      ModelCase{"letters_in_weight", STX + " 12.3A5E" + ETX, {}},
                      ModelCase{"two_dots", STX + " 1.2.34E" + ETX, {}},
                      ModelCase{"comma_decimal", STX + " 12,345E" + ETX, {}},
                      ModelCase{"spaces_only", STX + "     E" + ETX, {}},
                      ModelCase{"binary_noise", QString::fromLatin1("\xff\x00\x02\x03\x02\x80", 6), {}}),
    [](const auto& i) { return std::string(i.param.name); });

TEST(LiderStation, WithoutSerialPeripheralsUsesStxEtxAndMarkerI) {
  ConfiguracaoModelo c = config(3);
  c.caracterInicio = '[';
  c.caracterFim = ']';
  c.caracterOsc = QStringLiteral("M");
  c.comPerifericoSerial = false;
  DecodificadorLider d(c);
  expectReadings(lista(d.decodificar(STX + "5.000I" + ETX)), {osc(5.0)});
  expectReadings(lista(d.decodificar(STX + "5.000M" + ETX)), {est(5.0)});
  expectReadings(lista(d.decodificar(u"[5.000M]")), {});
  c.comPerifericoSerial = true;
  DecodificadorLider s(c);
  expectReadings(lista(s.decodificar(u"[5.000M]")), {osc(5.0)});
}

// ---- Toledo: STX, one skipped character, marker, one skipped character, 6 digits, CR.
class Toledo : public ::testing::TestWithParam<ModelCase> {};

TEST_P(Toledo, Decodes) {
  DecodificadorToledo d(config(13, 2));
  expectReadings(lista(d.decodificar(GetParam().pacote)), GetParam().leituras);
  EXPECT_TRUE(d.Linha().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, Toledo,
    ::testing::Values(ModelCase{"stable_field_001234", STX + "0E0001234" + CR, {est(12.34)}},
                      ModelCase{"oscillating", STX + "0I0001234" + CR, {osc(12.34)}},
                      ModelCase{"both_markers_oscillating_first", STX + "0E0001234I0000500" + CR, {osc(5.0), est(12.34)}},
                      ModelCase{"short_field_not_a_candidate", STX + "0E00012" + CR, {est(0.12, false)}},
                      ModelCase{"spaces_trimmed", STX + "0E0  1234" + CR, {est(12.34)}},
                      ModelCase{"negative_field", STX + "0E0-01234" + CR, {est(-12.34)}},
                      ModelCase{"letter_in_field", STX + "0E000A234" + CR, {estSemPeso()}},
                      ModelCase{"oscillating_field_not_a_number", STX + "0I0..1234" + CR, {oscSemPeso()}},
                      ModelCase{"no_marker", STX + "0X0001234" + CR, {}},
                      ModelCase{"end_before_start", CR + "0E0001234" + STX, {}},
                      ModelCase{"no_delimiters", "0E0001234", {}},
                      ModelCase{"trailing_status_after_field", STX + "0E0001234xyz" + CR, {est(12.34)}},
                      // Noise in the digits: a scale at another line speed gives no weight.
                      ModelCase{"line_noise_in_field", STX + "0E0" + QString(QChar(0xF8)) + "12" + QString(QChar(0x80)) + "4" + CR, {estSemPeso()}},
                      ModelCase{"inner_blank_in_field", STX + "0I00 1234" + CR, {oscSemPeso()}},
                      ModelCase{"empty", "", {}}),
    [](const auto& i) { return std::string(i.param.name); });

TEST(ToledoStation, WithoutSerialPeripheralsDividesBy100) {
  ConfiguracaoModelo c = config(13, 3, false);
  DecodificadorToledo d(c);
  expectReadings(lista(d.decodificar(STX + "0E0001234" + CR)), {est(12.34)});
  c.comPerifericoSerial = true;
  DecodificadorToledo s(c);
  expectReadings(lista(s.decodificar(STX + "0E0001234" + CR)), {est(1.234)});
}

// ---- LibraTek: STX, a 25-character line holding the stability character, the weight in
// positions 19 to 25, ETX.
QString linhaLibraTek(const QString& status, const QString& peso7, int tamanho = 25) {
  QString linha = status + QString(18 - status.size(), QLatin1Char(' ')) + peso7;
  linha = linha.left(tamanho);
  while (linha.size() < tamanho) linha += ' ';
  return STX + linha + ETX;
}

class LibraTek : public ::testing::TestWithParam<ModelCase> {};

TEST_P(LibraTek, Decodes) {
  DecodificadorLibraTek d(config(3));
  expectReadings(lista(d.decodificar(GetParam().pacote)), GetParam().leituras);
  EXPECT_TRUE(d.Linha().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, LibraTek,
    ::testing::Values(ModelCase{"stable", linhaLibraTek("E", " 12.345"), {est(12.345)}},
                      ModelCase{"without_stability_character", linhaLibraTek("I", " 12.345"), {}},
                      ModelCase{"line_of_24_characters", linhaLibraTek("E", " 12.345", 24), {}},
                      ModelCase{"line_of_26_characters", linhaLibraTek("E", " 12.345") .insert(5, 'x'), {}},
                      ModelCase{"weight_not_a_number", linhaLibraTek("E", " 12,345"), {}},
                      ModelCase{"negative_weight", linhaLibraTek("E", " -1.000"), {est(-1.0)}},
                      ModelCase{"no_end_character", linhaLibraTek("E", " 12.345").chopped(1), {}},
                      ModelCase{"leading_noise_shifts_the_line", "zz" + linhaLibraTek("E", " 12.345"), {}}),
    [](const auto& i) { return std::string(i.param.name); });

TEST(LibraTekStation, WithoutSerialPeripheralsTheWeightIsZero) {
  DecodificadorLibraTek d(config(3, 2, false));
  expectReadings(lista(d.decodificar(linhaLibraTek("E", " 12.345"))), {est(0.0)});
}

// ---- Digitron: STX, status at 2, weight field at 3 (TamanhoString 6), ETX.
ConfiguracaoModelo configDigitron(bool serial = true) {
  ConfiguracaoModelo c = config(3, 2, serial);
  c.posicoesInicioEstab = 2;
  c.posicoesInicioPeso = 3;
  c.tamanhoString = 6;
  return c;
}

class Digitron : public ::testing::TestWithParam<ModelCase> {};

TEST_P(Digitron, Decodes) {
  DecodificadorDigitron d(configDigitron());
  expectReadings(lista(d.decodificar(GetParam().pacote)), GetParam().leituras);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Digitron,
    ::testing::Values(ModelCase{"stable_sign_and_point_dropped", STX + "E-01.50" + ETX, {est(1.5)}},
                      ModelCase{"oscillating", STX + "I001.50" + ETX, {osc(1.5)}},
                      ModelCase{"stability_character_elsewhere", STX + "IE01.50" + ETX, {osc(1.5), est(1.5)}},
                      ModelCase{"short_field_not_a_candidate", STX + "E01.5" + ETX, {est(0.15, false)}},
                      ModelCase{"no_digits", STX + "E-- ..." + ETX, {estSemPeso()}},
                      ModelCase{"letters_dropped_short_field", STX + "E0A1B2" + ETX, {est(0.12, false)}},
                      // Line noise in the field (NUL, high bytes) is no weight.
                      ModelCase{"line_noise_in_field", STX + "E01" + QString(QChar(0xF8)) + "50" + ETX, {estSemPeso()}},
                      ModelCase{"no_frame_yet", "noise", {}},
                      ModelCase{"end_before_start", ETX + "E001.50" + STX, {}}),
    [](const auto& i) { return std::string(i.param.name); });

TEST(DigitronStation, PacketWithoutFrameKeepsThePreviousLine) {
  DecodificadorDigitron d(configDigitron());
  expectReadings(lista(d.decodificar(STX + "E012.34" + ETX)), {est(12.34)});
  expectReadings(lista(d.decodificar(u"garbage without delimiters")), {est(12.34)});
  EXPECT_EQ(d.Linha(), STX + "E012.34");
  expectReadings(lista(d.decodificar(STX + "I000.10" + ETX)), {osc(0.1)});
}

TEST(DigitronStation, WithoutSerialPeripheralsDividesBy100) {
  ConfiguracaoModelo c = configDigitron(false);
  c.numeroDecimais = 3;
  DecodificadorDigitron d(c);
  expectReadings(lista(d.decodificar(STX + "E-01.50" + ETX)), {est(1.5)});
}

TEST(DigitronStation, EmptyStabilityCharacterIsAlwaysOscillating) {
  ConfiguracaoModelo c = configDigitron();
  c.caracterEstab.clear();
  DecodificadorDigitron d(c);
  expectReadings(lista(d.decodificar(STX + "E001.50" + ETX)), {osc(1.5)});
}

// ---- Choice of decoder.
TEST(EscolherRotina, GenericTypeWinsThenTheModelName) {
  EXPECT_EQ(escolherRotina("G", "TOLEDO"), RotinaLeitura::Generica);
  EXPECT_EQ(escolherRotina("M", " lider "), RotinaLeitura::Lider);
  EXPECT_EQ(escolherRotina("M", "Toledo"), RotinaLeitura::Toledo);
  EXPECT_EQ(escolherRotina("", "LIBRATEK"), RotinaLeitura::LibraTek);
  EXPECT_EQ(escolherRotina("X", "digitron"), RotinaLeitura::Digitron);
  EXPECT_EQ(escolherRotina("X", "FILIZOLA"), RotinaLeitura::Nenhuma);
  EXPECT_EQ(escolherRotina("g", "FILIZOLA"), RotinaLeitura::Nenhuma);
}

TEST(ConfiguracaoModelo, TakesTheRecordsFrameSettings) {
  TParametrizacaoPeriferico p;
  p.CaracterInicio = 2;
  p.CaracterFim = 13;
  p.CaracterOsc = "I";
  p.CaracterEstab = "E";
  p.NumeroDecimais = 2;
  p.PosicoesInicioEstab = 4;
  p.PosicoesInicioPeso = 5;
  p.TamanhoString = 6;
  const ConfiguracaoModelo c = configuracaoModelo(p, true);
  EXPECT_TRUE(c.comPerifericoSerial);
  EXPECT_EQ(c.caracterFim, 13);
  EXPECT_EQ(c.caracterOsc, "I");
  EXPECT_EQ(c.posicoesInicioEstab, 4);
  EXPECT_EQ(c.tamanhoString, 6);
  EXPECT_DOUBLE_EQ(divisorPeso(c), 100.0);
  EXPECT_DOUBLE_EQ(divisorPeso(configuracaoModelo(p, false)), 100.0);
  p.NumeroDecimais = 1;
  EXPECT_DOUBLE_EQ(divisorPeso(configuracaoModelo(p, true)), 10.0);
}

}  // namespace

namespace {

TEST(ModelDecoders, DecimalsFarOutOfRangeGiveNoWeight) {
  ConfiguracaoModelo c = config(13, -400);
  DecodificadorToledo toledo(c);
  expectReadings(lista(toledo.decodificar(STX + "0E0001234" + CR)), {estSemPeso()});
  ConfiguracaoModelo d = configDigitron();
  d.numeroDecimais = -400;
  DecodificadorDigitron digitron(d);
  expectReadings(lista(digitron.decodificar(STX + "I001.50" + ETX)), {oscSemPeso()});
}

}  // namespace
