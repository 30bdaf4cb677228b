#include "weighing/texto_numerico.h"

#include <QLocale>
#include <clocale>
#include <gtest/gtest.h>
#include "support/nome_caso.h"

using namespace weighing;

TEST(Copiar, ClipsLikeTheStationsStringRoutines) {
  EXPECT_EQ(copiar(u"abcdef", 2, 3), u"bcd");
  EXPECT_EQ(copiar(u"abcdef", 0, 2), u"ab");
  EXPECT_EQ(copiar(u"abcdef", -5, 2), u"ab");
  EXPECT_EQ(copiar(u"abcdef", 5, 10), u"ef");
  EXPECT_EQ(copiar(u"abcdef", 7, 1), u"");
  EXPECT_EQ(copiar(u"abcdef", 2, -1), u"");
  EXPECT_EQ(posicao(u"c", u"abcabc"), 3);
  EXPECT_EQ(posicao(u"x", u"abc"), 0);
  EXPECT_EQ(posicao(u"", u"abc"), 0);
  EXPECT_EQ(aparar(u"\x02 12 \r\n"), u"12");
}

TEST(SomenteDigitos, KeepsDigitsInOrder) {
  EXPECT_EQ(SomenteDigitos(u"-01.50"), "0150");
  EXPECT_EQ(SomenteDigitos(u"a1b2\x663"), "12");   // other scripts' digits are not 0 to 9
  EXPECT_EQ(SomenteDigitos(u""), "");
}

struct NumberCase {
  const char16_t* text;
  std::optional<double> value;
};

class NumberConversion : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberConversion, DotIsTheDecimalSeparator) {
  const QStringView text(GetParam().text);
  EXPECT_EQ(converterNumero(text), GetParam().value) << text.toString().toStdString();
  EXPECT_EQ(TestaReal(text), GetParam().value.has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Table, NumberConversion,
    ::testing::Values(NumberCase{u"12.345", 12.345}, NumberCase{u"  12.345 ", 12.345}, NumberCase{u"-1.5", -1.5},
                      NumberCase{u"+7", 7.0}, NumberCase{u"001234", 1234.0}, NumberCase{u".5", 0.5}, NumberCase{u"5.", 5.0},
                      NumberCase{u"1e3", 1000.0}, NumberCase{u"1E-2", 0.01}, NumberCase{u"12,345", std::nullopt},
                      NumberCase{u"1,234.5", std::nullopt}, NumberCase{u"1.2.3", std::nullopt}, NumberCase{u"", std::nullopt},
                      NumberCase{u" ", std::nullopt}, NumberCase{u".", std::nullopt}, NumberCase{u"-", std::nullopt},
                      NumberCase{u"12 34", std::nullopt}, NumberCase{u"1e", std::nullopt}, NumberCase{u"0x10", std::nullopt},
                      NumberCase{u"inf", std::nullopt}, NumberCase{u"nan", std::nullopt}, NumberCase{u"1e999", std::nullopt},
                      NumberCase{u"\t1", std::nullopt}, NumberCase{u"12A", std::nullopt}, NumberCase{u"--1", std::nullopt}),
    [](const auto& i) { return test_support::nomeDeCaso(i.param.text, i.index); });

TEST(NumberConversion, IgnoresTheProcessLocale) {
  const QLocale previous;
  QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
  std::setlocale(LC_NUMERIC, "pt_BR.UTF-8");
  EXPECT_EQ(converterNumero(u"12.5"), 12.5);
  EXPECT_EQ(converterNumero(u"12,5"), std::nullopt);
  std::setlocale(LC_NUMERIC, "C");
  QLocale::setDefault(previous);
}

struct PairCase {
  const char* start;
  const char* end;
  const char* source;
  const char* result;
};

class RetornaValorTable : public ::testing::TestWithParam<PairCase> {};

TEST_P(RetornaValorTable, TakesTheLastCompletePair) {
  const PairCase& c = GetParam();
  EXPECT_EQ(RetornaValor(c.start, c.end, QString::fromLatin1(c.source)), QString::fromLatin1(c.result)) << c.source;
}

INSTANTIATE_TEST_SUITE_P(Table, RetornaValorTable,
                         ::testing::Values(PairCase{"[", "]", "[a]", "a"}, PairCase{"[", "]", "[a][b]", "b"},
                                           PairCase{"[", "]", "[a][b", "a"}, PairCase{"[", "]", "]x[c]", "c"},
                                           PairCase{"[", "]", "b]", ""}, PairCase{"[", "]", "[abc", ""},
                                           PairCase{"[", "]", "", ""}, PairCase{"[", "]", "[]", ""},
                                           PairCase{"", "]", "[a]", ""}, PairCase{"|", "|", "|a|b|", ""},
                                           PairCase{"AB", "B", "ABxB", ""}, PairCase{"<<", ">>", "<<1>><<22>>", "22"}),
    [](const auto& i) { return test_support::nomeDeCaso(i.param.source, i.index); });
