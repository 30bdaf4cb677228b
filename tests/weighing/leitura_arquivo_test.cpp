#include "weighing/leitura_arquivo.h"

#include <QString>
#include <gtest/gtest.h>
#include "support/nome_caso.h"

using namespace weighing;
using Situacao = LeituraArquivo::Situacao;

namespace {

struct FileCase {
  const char16_t* modelo;
  const char16_t* linha;
  const char16_t* tipoProcesso;
  Situacao situacao;
  double peso;
};

class FileMode : public ::testing::TestWithParam<FileCase> {};

TEST_P(FileMode, DecodesTheFirstLine) {
  const FileCase& c = GetParam();
  const LeituraArquivo l = decodificarLinhaArquivo(c.modelo, c.linha, c.tipoProcesso);
  EXPECT_EQ(l.situacao, c.situacao) << QStringView(c.linha).toString().toStdString();
  if (c.situacao == Situacao::Peso) {
    EXPECT_DOUBLE_EQ(l.peso, c.peso);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, FileMode,
    ::testing::Values(FileCase{u"TOLEDO", u"ABC001234XYZ", u"D", Situacao::Peso, 12.34},
                      FileCase{u"TOLEDO", u"ABC001234XYZ", u"T", Situacao::Peso, 123.4},
                      FileCase{u" toledo ", u"   001234", u"M", Situacao::Peso, 12.34},
                      FileCase{u"TOLEDO", u"ABC00A234", u"D", Situacao::Invalida, 0},
                      FileCase{u"TOLEDO", u"ABC", u"D", Situacao::Invalida, 0},
                      FileCase{u"LIDER", u"  12.345trailing", u"D", Situacao::Peso, 12.345},
                      FileCase{u"DIGITRON", u"0012.500", u"T", Situacao::Peso, 12.5},
                      FileCase{u"DIGITRON", u"12,500", u"D", Situacao::Invalida, 0},
                      FileCase{u"LIDER", u"", u"D", Situacao::Invalida, 0},
                      FileCase{u"LIBRATEK", u"  12.345", u"D", Situacao::MantemAnterior, 0},
                      FileCase{u"", u"  12.345", u"D", Situacao::MantemAnterior, 0}),
    [](const auto& i) { return test_support::nomeDeCaso(QString::fromUtf16(i.param.modelo) + QLatin1Char(' ') + QString::fromUtf16(i.param.linha) + QLatin1Char(' ') + QString::fromUtf16(i.param.tipoProcesso), i.index); });

}  // namespace
