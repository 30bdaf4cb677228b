// A box whose commit loses its answer on the way back from a plant server: the job asks the server
// what became of the transaction and acts on it. Recorded → the label goes out; undone → the
// operator is told that nothing was recorded; not learnt in time → nothing is undone or printed,
// the operator is told that the recording is in doubt, and the box is listed "em dúvida" once the
// server says it was recorded. Never two entries or two labels for one box.
#include "label_job_fixture.h"

#include "labels/impressao_pendente.h"
#include "platform/db/connection.h"
#include "support/pg_server.h"
#include "support/proxy_corte.h"

#include <QElapsedTimer>
#include <QThread>
#include <QUrl>
#include "platform/db/commit_outcome.h"
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <signal.h>

using namespace labels_test;
using labels::TGeraEtiquetaTesteira;

namespace {

QString comoAdministrador(PGconn* c, const QString& sql) {
  PGresult* r = PQexec(c, sql.toUtf8().constData());
  const QString v = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0 ? QString::fromUtf8(PQgetvalue(r, 0, 0)) : QString();
  PQclear(r);
  return v;
}

class GravacaoSemResposta : public ::testing::Test {
 protected:
  GravacaoSemResposta()
      : direto(testing_support::OwnServer::instance().demoPlant()),
        proxy(QStringLiteral("127.0.0.1"), QUrl(direto).port()),
        p(proxy.endereco(direto)) {
    db::setCommitOutcomeWait(std::chrono::milliseconds(3000));
  }
  ~GravacaoSemResposta() override {
    db::setCommitOutcomeWait(std::chrono::milliseconds(10000));
    db::setServerStatementLimit(std::chrono::milliseconds(0));
  }

  // Entries and labels of every box the jobs numbered.
  qint64 entradasDa(const QString& caixa) {
    return p.inteiro(QStringLiteral("SELECT COUNT(1) FROM ZENTA_PCP.LOTE_ENTRADA WHERE NUMERO_CAIXA = :n"), {{"n", caixa}});
  }
  int rotulosDa(const QString& caixa) {
    int n = 0;
    for (const auto& j : p.impressos()) n += JobPlant::caixaDoRotulo(j.data) == caixa ? 1 : 0;
    return n;
  }
  QString situacaoDa(const QString& caixa) {
    return p.valor(QStringLiteral("SELECT SITUACAO FROM SAIDA_PRODUCAO.IMPRESSAO_PENDENTE WHERE NUMERO_CAIXA = :n"), {{"n", caixa}})
        .toString();
  }

  QString direto;   // the plant without the relay
  testing_support::ProxyCorte proxy;
  JobPlant p;
};

// The connection is cut after the server committed the box: the server says "committed", the
// label goes out, and the box is neither undone nor listed.
TEST_F(GravacaoSemResposta, CommitConfirmadoPeloServidorImprimeAEtiquetaUmaVez) {
  proxy.cortarCommitApos("INTO ZENTA_PCP.LOTE_ENTRADA");
  auto d = std::make_shared<DelegateGravador>();
  auto job = p.inicia(p.etiqueta(), d);
  ASSERT_TRUE(JobPlant::espera(job));
  ASSERT_EQ(proxy.cortes(), 1) << "the commit's answer was not cut";
  EXPECT_EQ(job->fim(), TGeraEtiquetaTesteira::Fim::Concluido) << job->motivoFim().toStdString();
  ASSERT_EQ(job->resultados().size(), 1u);
  const auto r = job->resultados().front();
  EXPECT_TRUE(r.motivoDesfeita.isEmpty()) << r.motivoDesfeita.toStdString();
  EXPECT_FALSE(r.emDuvida);
  EXPECT_TRUE(d->mensagens().empty()) << d->mensagens().front().texto.toStdString();
  EXPECT_EQ(entradasDa(r.numeroCaixa), 1);
  EXPECT_EQ(rotulosDa(r.numeroCaixa), 1);
  EXPECT_TRUE(labels::ListaImpressoesPendentes(p.database(), QStringLiteral("DEMO-STATION")).empty());
}

// The server stays out of reach past the wait: nothing is undone and no label goes out, the
// operator hears that the recording is in doubt; once the server is back, the box it recorded
// is listed "em dúvida" (a reprint asks first), and the next box goes out normally.
TEST_F(GravacaoSemResposta, ServidorForaAlemDaEsperaDeixaACaixaEmDuvidaSemDesfazerNemImprimir) {
  // Out of reach from the moment the answer was lost.
  proxy.cortarCommitApos("INTO ZENTA_PCP.LOTE_ENTRADA", true);
  auto d = std::make_shared<DelegateGravador>();
  auto job = p.inicia(p.etiqueta(), d);
  ASSERT_TRUE(JobPlant::espera(job));
  ASSERT_EQ(proxy.cortes(), 1);
  proxy.recusar(false);
  EXPECT_EQ(job->fim(), TGeraEtiquetaTesteira::Fim::Encerrado);
  ASSERT_EQ(job->resultados().size(), 1u);
  const auto r = job->resultados().front();
  EXPECT_TRUE(r.emDuvida);
  EXPECT_TRUE(r.motivoDesfeita.isEmpty()) << "undone blindly: " << r.motivoDesfeita.toStdString();
  const auto m = d->mensagens();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].texto, labels::MensagemGravacaoEmDuvida(r.numeroCaixa));
  EXPECT_NE(m[0].texto.indexOf(QStringLiteral("em dúvida")), -1);
  EXPECT_EQ(rotulosDa(r.numeroCaixa), 0);

  // The server committed it: one entry, listed in doubt with the reason.
  EXPECT_EQ(entradasDa(r.numeroCaixa), 1);
  const auto lista = labels::ListaImpressoesPendentes(p.database(), QStringLiteral("DEMO-STATION"));
  ASSERT_EQ(lista.size(), 1u);
  EXPECT_EQ(lista[0].numeroCaixa, r.numeroCaixa);
  EXPECT_EQ(lista[0].situacao, QStringLiteral("DUVIDA"));
  EXPECT_EQ(lista[0].motivo, labels::MotivoGravacaoEmDuvida());
  EXPECT_EQ(labels::ResolveDuvidas(p.database()), 0);

  // The next box is recorded and printed; the listed one stays as it was.
  auto d2 = std::make_shared<DelegateGravador>();
  auto proximo = p.inicia(p.etiqueta(), d2);
  ASSERT_TRUE(JobPlant::espera(proximo));
  EXPECT_EQ(proximo->fim(), TGeraEtiquetaTesteira::Fim::Concluido) << proximo->motivoFim().toStdString();
  const QString segunda = proximo->resultados().front().numeroCaixa;
  EXPECT_EQ(entradasDa(segunda), 1);
  EXPECT_EQ(rotulosDa(segunda), 1);
  EXPECT_EQ(situacaoDa(r.numeroCaixa), QStringLiteral("DUVIDA"));
}

// The COMMIT is held on the server (its deferred check waits for a lock and its backend stops
// answering; it runs again later, still waiting) past the station's limit: the station gives up on the connection, asks the server,
// and the old session is ended, which undoes the transaction. The operator hears that nothing
// was recorded; no label, no entry, nothing listed; the commit never lands later.
TEST_F(GravacaoSemResposta, CommitPresoNoServidorAlemDoLimiteTerminaDesfeitoEODizAoOperador) {
  PGconn* admin = PQconnectdb(direto.toUtf8().constData());
  ASSERT_EQ(PQstatus(admin), CONNECTION_OK);
  comoAdministrador(admin, QStringLiteral(
      "CREATE FUNCTION public.segura_gravacao() RETURNS trigger LANGUAGE plpgsql AS "
      "$$ BEGIN PERFORM pg_advisory_xact_lock(4242); RETURN NULL; END $$"));
  comoAdministrador(admin, QStringLiteral(
      "CREATE CONSTRAINT TRIGGER segura_gravacao AFTER INSERT ON zenta_pcp.lote_entrada DEFERRABLE INITIALLY DEFERRED "
      "FOR EACH ROW EXECUTE FUNCTION public.segura_gravacao()"));
  comoAdministrador(admin, QStringLiteral("SELECT pg_advisory_lock(4242)"));
  db::setServerStatementLimit(std::chrono::milliseconds(1500));
  db::setCommitOutcomeWait(std::chrono::milliseconds(10000));

  // The backend whose COMMIT waits for the lock is paused, then let go once the station gave up.
  std::atomic<qint64> pausado{0};
  std::thread vigia([&] {
    PGconn* v = PQconnectdb(direto.toUtf8().constData());
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 30000 && pausado == 0) {
      const QString pid = comoAdministrador(
          v, QStringLiteral("SELECT pid FROM pg_stat_activity WHERE wait_event_type = 'Lock' AND query = 'COMMIT'"));
      if (!pid.isEmpty() && ::kill(static_cast<pid_t>(pid.toLongLong()), SIGSTOP) == 0) pausado = pid.toLongLong();
      QThread::msleep(20);
    }
    PQfinish(v);
    if (pausado == 0) return;
    QThread::msleep(1500 + 3000 + 1500);   // past the station's limit and its grace
    ::kill(static_cast<pid_t>(pausado.load()), SIGCONT);
  });
  auto d = std::make_shared<DelegateGravador>();
  auto job = p.inicia(p.etiqueta(), d);
  ASSERT_TRUE(JobPlant::espera(job));
  vigia.join();
  ASSERT_NE(pausado.load(), 0) << "the commit never waited on the server";
  EXPECT_EQ(job->fim(), TGeraEtiquetaTesteira::Fim::Encerrado);
  const auto r = job->resultados().front();
  EXPECT_FALSE(r.emDuvida);
  const auto m = d->mensagens();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_TRUE(m[0].texto.startsWith(QStringLiteral("Problemas ao gerar Etiqueta Testeira! \r"))) << m[0].texto.toStdString();
  EXPECT_NE(m[0].texto.indexOf(QStringLiteral("nothing of it was recorded")), -1) << m[0].texto.toStdString();
  EXPECT_TRUE(m[0].texto.endsWith(QStringLiteral("A caixa ") + r.numeroCaixa + QStringLiteral(" não foi registrada: pese-a novamente.")))
      << m[0].texto.toStdString();
  QThread::msleep(500);   // a commit landing late would show now
  EXPECT_EQ(entradasDa(r.numeroCaixa), 0);
  EXPECT_EQ(rotulosDa(r.numeroCaixa), 0);
  EXPECT_TRUE(labels::ListaImpressoesPendentes(p.database(), QStringLiteral("DEMO-STATION")).empty());
  comoAdministrador(admin, QStringLiteral("DROP TRIGGER segura_gravacao ON zenta_pcp.lote_entrada"));
  PQfinish(admin);
}

}  // namespace
