// The production day and the label date of a box issued on a night shift, and the box number of
// the first label of a job built by the station for masks with literal text.
#include "estacao_fixture.h"
#include "labels/numeracao_caixa.h"
#include "station/tela/pesagem_impressao.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>

using namespace station_test;

namespace {

class DatasENumeracao : public EstacaoFixture {
 protected:
  void SetUp() override { embalagem2002(); }
  void relogio(const QDateTime& agora) { lib.plant.fixClock(agora); }
  QDate dataProducaoGravada(const labels::TEtiqueta& e) { return e.dataProducao.date(); }
};

struct CasoNoturno {
  const char* nome;
  QDateTime entrada;   // product entered
  QDateTime caixa;     // box weighed
  QDate dia;           // production day of the box (start of the day 06:00)
};

TEST_F(DatasENumeracao, DiaDeProducaoEDataDaEtiquetaConcordamNoTurnoDaNoite) {
  sql(QStringLiteral("UPDATE ZENTA_PCP.PARAMETROS SET HORA_INICIO_DIA = TO_DATE('01/01/2000 06:00', 'DD/MM/YYYY HH24:MI')"));
  const QDate d15(2026, 12, 15), d16(2026, 12, 16);
  const CasoNoturno casos[] = {
      {"entered before midnight, weighed after it", QDateTime(d15, QTime(23, 50)), QDateTime(d16, QTime(0, 10)), d15},
      {"entered before the start of the day, weighed after it", QDateTime(d16, QTime(5, 50)), QDateTime(d16, QTime(6, 10)), d16},
      {"entered and weighed in the same day", QDateTime(d15, QTime(22, 0)), QDateTime(d15, QTime(23, 0)), d15},
  };
  for (const CasoNoturno& c : casos) {
    SCOPED_TRACE(c.nome);
    relogio(c.entrada);
    tela.reset();
    iniciador.etiquetas.clear();
    produto2002();
    relogio(c.caixa);
    passagem(10.0);
    ASSERT_EQ(iniciador.etiquetas.size(), 1u);
    const labels::TEtiqueta& e = iniciador.etiquetas[0];
    EXPECT_EQ(e.dataProducao.date(), c.dia) << "DATA_PRODUCAO of the entry";
    EXPECT_EQ(e.dataImpressa.date(), c.dia) << "date printed on the label";
    EXPECT_EQ(tela->AdrockDateTimeEdit1->date(), c.dia);
  }
}

TEST_F(DatasENumeracao, UmaDataDeEtiquetaDigitadaPeloOperadorFica) {
  sql(QStringLiteral("UPDATE ZENTA_PCP.PARAMETROS SET HORA_INICIO_DIA = TO_DATE('01/01/2000 06:00', 'DD/MM/YYYY HH24:MI')"));
  relogio(QDateTime(QDate(2026, 12, 15), QTime(23, 50)));
  produto2002();
  const QDate digitada(2026, 12, 14);
  tela->AdrockDateTimeEdit1->setDate(digitada);
  relogio(QDateTime(QDate(2026, 12, 16), QTime(6, 10)));
  passagem(10.0);
  ASSERT_EQ(iniciador.etiquetas.size(), 1u);
  EXPECT_EQ(iniciador.etiquetas[0].dataImpressa.date(), digitada);
  EXPECT_EQ(iniciador.etiquetas[0].dataProducao.date(), QDate(2026, 12, 16));
}

struct CasoMascara {
  const char* formato;   // FORMATO_NUMERO_CAIXA (NULL when empty)
  int imprimeEmpresa;
  qint64 sequencial;     // the next value of the box-number sequence (they only grow)
  const char* primeiro;  // the station's first label; the line's factory code is 007
};

TEST_F(DatasENumeracao, PrimeiroNumeroDaCaixaSegueAMesmaRegraDoJob) {
  const CasoMascara casos[] = {
      {"0000-00000", 1, 12345, "0000-12345007"},
      {"\"CX\"000000", 1, 22345, "CX022345007"},
      {"'L'00000000", 0, 32345, "L00032345"},
      {"000000000", 1, 42345, "000042345007"},
      {"   ", 1, 52345, "000052345007"},
      {nullptr, 1, 62345, "000062345007"},
      {nullptr, 0, 72345, "000072345"},
  };
  produto2002();
  for (const CasoMascara& c : casos) {
    SCOPED_TRACE(c.formato ? c.formato : "(empty)");
    conexao().execute(QStringLiteral("UPDATE ZENTA_PCP.PARAMETRO_NUMERO_ETIQUETA SET FORMATO_NUMERO_CAIXA = :F,"
                                     " IMPRIME_EMPRESA = :I WHERE CODIGO_EMPRESA = 1"),
                      {{QStringLiteral("F"), c.formato ? QVariant(QString::fromUtf8(c.formato)) : QVariant()},
                       {QStringLiteral("I"), c.imprimeEmpresa}});
    conexao().execute(QStringLiteral("UPDATE SYS_SEQUENCES SET LAST_VALUE = :V WHERE NAME = 'ZENTA_PCP.SQ_NUMERO_CAIXA'"),
                      {{QStringLiteral("V"), c.sequencial - 1}});
    iniciador.etiquetas.clear();
    passagem(10.0);
    ASSERT_EQ(iniciador.etiquetas.size(), 1u);
    const QString numero = iniciador.etiquetas[0].numeroCaixa;
    EXPECT_EQ(numero.toStdString(), c.primeiro);
    // The job's following labels use the same rule, with a mask or without one.
    labels::ParametrosNumeroCaixa p;
    p.formatoNumeroCaixa = c.formato ? QString::fromUtf8(c.formato) : QString();
    p.imprimeEmpresa = c.imprimeEmpresa == 1;
    EXPECT_EQ(labels::MontaNumeroCaixa(c.sequencial, p, QStringLiteral("7")).toStdString(), numero.toStdString());
  }
}

}  // namespace
