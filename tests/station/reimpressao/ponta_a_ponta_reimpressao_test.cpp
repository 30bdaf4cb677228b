// Through the real screen, the real label job and a printer: a box is weighed and issued, F10
// prints its second copy (the same label, one copy recorded, no new entry), and F11 reverses it.
#include "../estacao_fixture.h"
#include "support/network_printer.h"
#include "host/verifica_senha.h"
#include "station/estorno/detalhe_etiqueta.h"
#include "station/iniciador_job.h"
#include "station/widgets_estacao.h"
#include "support/modal_script.h"
#include "support/test_plant.h"

#include <QFrame>
#include <QPushButton>
#include <QLineEdit>
#include <QTemporaryDir>

using namespace station_test;
using station::TF_ImpressaoEtiquetasDetalhe;

namespace {

// One box goes through the whole test, and its number, read from the screen's summary after the
// first issue, ties the later steps together. That number is typed into both detail dialogs and
// bound into the queries that check the entry row. Dialog answers are queued in a script before
// the key that opens them, because the key press runs the modal dialogs before it returns. The
// steps depend on each other, so a failed wait ends the test.
class PontaAPontaReimpressao : public EstacaoFixture {};

TEST_F(PontaAPontaReimpressao, CaixaEmitidaSegundaViaIdenticaEEstornoComF11) {
  testing_support::NetworkPrinter impressora;
  portaImpressora = impressora.porta();
  JobReal job(*this);
  // The label job's calls to the screen are served while waiting for the printer.
  auto etiquetasNaImpressora = [&](size_t n) {
    // Accepts n or more labels, so a surplus label also ends the wait; the exact number is
    // asserted after F10.
    return aguardar([&] { return impressora.sink.jobs().size() >= n; }, 15000);
  };
  embalagem2002();
  abrir(102);
  iniciarProducao();
  entrarProduto(QStringLiteral("2002"));
  pesoEstavel(10.85);
  ASSERT_TRUE(tela->LedConfirma->ligada());
  tecla(Qt::Key_F5);
  ASSERT_TRUE(etiquetasNaImpressora(1));
  ASSERT_TRUE(aguardar([&] { return tela->Q_Resumo.recordCount() == 1; }, 10000));
  ASSERT_TRUE(job->aguardar(std::chrono::seconds(10)));
  const QString numero = db::toText(tela->Q_Resumo.result().value(0, QStringLiteral("NUMERO_CAIXA")));
  ASSERT_FALSE(numero.isEmpty());
  auto contar = [&](const QString& sql) {
    return db::toInteger(conexao().selectValue(sql, {{QStringLiteral("N"), numero}}));
  };
  // Counts the entire table, not just this box, so an entry added under another number would also
  // be noticed after the second copy.
  const qint64 entradas = contar(QStringLiteral("SELECT COUNT(1) FROM ZENTA_PCP.LOTE_ENTRADA"));
  const QVariant peso = conexao().selectValue(QStringLiteral("SELECT PESO FROM ZENTA_PCP.LOTE_ENTRADA WHERE NUMERO_CAIXA = :N"),
                                              {{QStringLiteral("N"), numero}});

  // F10: DEMO confirms, the box is typed with reason 1.
  testing_support::ModalScript modais;
  modais.then<host::TF_VerificaSenha>([](host::TF_VerificaSenha* s) {
    s->Usuario->setText(QStringLiteral("DEMO"));
    s->Senha->setText(QString::fromLatin1(testing_support::TestPlant::DemoPassword));
    s->OK();
  });
  // Capturing by reference works here because the dialog runs inside the F10 key press below,
  // while numero is still alive.
  modais.then<TF_ImpressaoEtiquetasDetalhe>([&](TF_ImpressaoEtiquetasDetalhe* f) {
    f->Edit1->setText(numero);
    f->Pesquisar();
    f->edtMotivoSegundaVia->setText(QStringLiteral("1"));
    EXPECT_TRUE(f->Confirmar());
  });
  tecla(Qt::Key_F10);
  ASSERT_TRUE(etiquetasNaImpressora(2));
  ASSERT_TRUE(job->aguardar(std::chrono::seconds(10)));
  const auto etiquetas = impressora.sink.jobs();
  // Two labels exactly: the original and one copy. The assertion also guards the indexing that
  // follows.
  ASSERT_EQ(etiquetas.size(), 2u);
  EXPECT_TRUE(etiquetas[1].data.contains(numero.toLatin1()));
  // The whole print data is compared byte for byte, so even a changed date or weight fails; the
  // first 600 bytes of each label are shown on a mismatch.
  EXPECT_EQ(etiquetas[1].data, etiquetas[0].data) << etiquetas[0].data.left(600).toStdString() << "\n---\n"
                                                  << etiquetas[1].data.left(600).toStdString();
  EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(1) FROM ZENTA_PCP.SEGUNDA_VIA S JOIN ZENTA_PCP.LOTE_ENTRADA LE"
                                  " ON LE.ID_LOTE_ENTRADA = S.ID_LOTE_ENTRADA WHERE LE.NUMERO_CAIXA = :N")),
            1);
  // The copy leaves two traces: a row in SEGUNDA_VIA and this mark on the entry itself.
  EXPECT_EQ(contar(QStringLiteral("SELECT SEGUNDA_VIA FROM ZENTA_PCP.LOTE_ENTRADA WHERE NUMERO_CAIXA = :N")), 1);
  EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(1) FROM ZENTA_PCP.LOTE_ENTRADA")), entradas);
  EXPECT_EQ(conexao().selectValue(QStringLiteral("SELECT PESO FROM ZENTA_PCP.LOTE_ENTRADA WHERE NUMERO_CAIXA = :N"),
                                  {{QStringLiteral("N"), numero}}),
            peso);

  // F11: the same box reversed with reason 2.
  modais.then<TF_ImpressaoEtiquetasDetalhe>([&](TF_ImpressaoEtiquetasDetalhe* f) {
    f->Edit1->setText(numero);
    f->Pesquisar();
    f->edtMotivoEstorno->setText(QStringLiteral("2"));
    EXPECT_TRUE(f->Confirmar());
  });
  prompter.expectStationMessage(QStringLiteral("Estorno de Etiqueta realizado com sucesso!"), 1);
  tecla(Qt::Key_F11);
  // Password and detail for F10, then detail alone for F11, make three dialogs; the reversal asked
  // for no second password.
  EXPECT_EQ(modais.shown(), 3);
  // The reversal keeps the entry row and changes its marks: ESTORNO becomes 1, PRODUCAO 0, and the
  // typed reason 2 is stored.
  EXPECT_EQ(contar(QStringLiteral("SELECT ESTORNO FROM ZENTA_PCP.LOTE_ENTRADA WHERE NUMERO_CAIXA = :N")), 1);
  EXPECT_EQ(contar(QStringLiteral("SELECT PRODUCAO FROM ZENTA_PCP.LOTE_ENTRADA WHERE NUMERO_CAIXA = :N")), 0);
  EXPECT_EQ(contar(QStringLiteral("SELECT ID_MOTIVO_ESTORNO FROM ZENTA_PCP.LOTE_ENTRADA WHERE NUMERO_CAIXA = :N")), 2);
  // The screen must leave reversal mode by itself, ready for production again.
  EXPECT_FALSE(tela->estado.Estorno);
  EXPECT_TRUE(tela->B_Producao->isEnabled());
}

}  // namespace
