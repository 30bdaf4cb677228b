// The picture label-sink writes beside the label of a box issued at the station: its Code 128
// reads back as the box's number. SAIDA_LABEL_PICTURE_COPY, when set, names a file that receives
// a copy of the picture (the README's picture is made so).
#include "station/ponta_a_ponta_fixture.h"

#include "support/leitor_codigos.h"

#include <QFile>
#include <QImage>

using ponta_a_ponta::aguardar;

namespace {

class ImagemDaEtiqueta : public ponta_a_ponta::Fixture {};

TEST_P(ImagemDaEtiqueta, AImagemDaCaixaEmitidaNaEstacaoLeONumeroDaCaixa) {
  impressora->setPictures(true);
  ligarBalanca(QStringLiteral("0 for 3s, 10.850 unstable for 1s, 10.850 stable for 60s"));
  naEstacao([&](station::TF_ImpressaoEtiquetas* tela) {
    QTest::keyClick(tela, Qt::Key_F1);
    ASSERT_TRUE(aguardar([&] { return tela->StatusBalanca->ligada(); }, 5000)) << "scale not connected";
    tela->Edit2->setFocus();
    QTest::keyClicks(tela->Edit2, QStringLiteral("2002"));
    QTest::keyClick(tela->Edit2, Qt::Key_Return);
    ASSERT_TRUE(tela->produtoCarregado());
    pesarEImprimir(tela, QStringLiteral("10.000"));
  });
  ASSERT_FALSE(numeroCaixa.isEmpty());
  const auto jobs = impressora->jobs();
  ASSERT_EQ(jobs.size(), 1u);
  const labelsink::Job& job = jobs.front();
  ASSERT_TRUE(job.data.contains(numeroCaixa.toLatin1()));
  ASSERT_EQ(job.pictures.size(), 1) << job.pictureNotes.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(job.pictureNotes.isEmpty()) << job.pictureNotes.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(job.pictures.front(), job.path.chopped(4) + QStringLiteral(".png"));
  const QImage imagem(job.pictures.front());
  ASSERT_FALSE(imagem.isNull());
  const auto codigos = test_support::lerCodigos(imagem);
  EXPECT_EQ(test_support::textosDoFormato(codigos, QStringLiteral("Code128")), std::vector<QString>{numeroCaixa});
  const QString copia = qEnvironmentVariable("SAIDA_LABEL_PICTURE_COPY");
  if (!copia.isEmpty()) {
    QFile::remove(copia);
    EXPECT_TRUE(QFile::copy(job.pictures.front(), copia));
  }
}

INSTANTIATE_TEST_SUITE_P(Arquivo, ImagemDaEtiqueta, ::testing::Values(testing_support::Backend::File),
                         [](const auto& info) { return testing_support::backendName(info.param); });

}  // namespace
