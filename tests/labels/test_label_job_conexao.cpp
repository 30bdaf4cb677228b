// The label job's connection to a plant server lost while the job works: the operator is told
// that the box was not finished, and the next job runs on a new connection.
#include "label_job_fixture.h"

#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>
#include <libpq-fe.h>

using namespace labels_test;
using labels::TEtiqueta;
using labels::TGeraEtiquetaTesteira;

namespace {

// A connection of the server's administrator to the plant's database.
class Administrador {
 public:
  explicit Administrador(const QString& endereco) : c_(PQconnectdb(endereco.toUtf8().constData())) {}
  ~Administrador() { PQfinish(c_); }
  QString valor(const QString& sql) {
    PGresult* r = PQexec(c_, sql.toUtf8().constData());
    const QString v = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0 ? QString::fromUtf8(PQgetvalue(r, 0, 0)) : QString();
    PQclear(r);
    return v;
  }

 private:
  PGconn* c_;
};

TEST(LabelJobConexao, AConnectionLostUnderTheJobIsShownAndTheNextJobRuns) {
  JobPlant p(testing_support::Backend::Server);
  Administrador admin(p.lib.plant.path());
  // The job's first statement waits for the plant's tables, which the administrator holds; its
  // connection is ended while the statement waits.
  admin.valor(QStringLiteral("BEGIN"));
  admin.valor(QStringLiteral(
      "DO $$ DECLARE r record; BEGIN FOR r IN SELECT tablename FROM pg_tables WHERE schemaname = 'public' LOOP "
      "EXECUTE format('LOCK TABLE public.%I IN ACCESS EXCLUSIVE MODE', r.tablename); END LOOP; END $$"));
  auto d = std::make_shared<DelegateGravador>();
  auto job = p.inicia(p.etiqueta(), d);
  // Watched from another connection: inside its transaction the holder sees one snapshot of the
  // server's activity.
  Administrador vigia(p.lib.plant.path());
  QString encerrado;
  QElapsedTimer t;
  t.start();
  while (encerrado != QLatin1String("1") && t.elapsed() < 20000) {
    encerrado = vigia.valor(QStringLiteral(
        "SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE datname = current_database() AND "
        "wait_event_type = 'Lock'"));
    QThread::msleep(50);
  }
  admin.valor(QStringLiteral("ROLLBACK"));
  ASSERT_EQ(encerrado, QLatin1String("1")) << "the job never waited for the table";
  ASSERT_TRUE(JobPlant::espera(job));
  EXPECT_EQ(job->fim(), TGeraEtiquetaTesteira::Fim::Encerrado);
  const auto mensagens = d->mensagens();
  ASSERT_EQ(mensagens.size(), 1u);
  EXPECT_TRUE(mensagens[0].texto.startsWith(QStringLiteral("Problemas ao gerar Etiqueta Testeira! \r"))) << mensagens[0].texto.toStdString();
  EXPECT_NE(mensagens[0].texto.indexOf(QStringLiteral("connection to the plant database server was lost")), -1)
      << mensagens[0].texto.toStdString();
  EXPECT_TRUE(mensagens[0].som);
  EXPECT_EQ(p.entradas(), 0);

  // The next box is recorded and printed.
  auto d2 = std::make_shared<DelegateGravador>();
  auto proximo = p.inicia(p.etiqueta(), d2);
  ASSERT_TRUE(JobPlant::espera(proximo));
  EXPECT_EQ(proximo->fim(), TGeraEtiquetaTesteira::Fim::Concluido) << proximo->motivoFim().toStdString();
  EXPECT_TRUE(d2->mensagens().empty());
  EXPECT_EQ(p.entradas(), 1);
  EXPECT_EQ(p.impressos(1).size(), 1u);
}

}  // namespace
