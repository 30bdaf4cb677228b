// Label jobs of several station processes on one plant (a file, or a plant server): box numbers
// and entry keys are never reused, every label reaches the printer whole and belongs to a
// recorded box, and a database held by another process makes a job wait, then fail cleanly. The other processes are this test program run again with
// a filter and environment variables (the *Filho tests do nothing on their own).
#include "label_job_fixture.h"
#include "support/station_process.h"

#include "erp/stored_units.h"
#include "host/data_module.h"
#include "labels/numeracao_caixa.h"
#include "labels/print_lock.h"
#include "platform/db/plant_file.h"
#include "platform/db/session.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <thread>

using labels::TEtiqueta;
using labels::TGeraEtiquetaTesteira;
using labels_test::DelegateGravador;
using labels_test::JobPlant;
using namespace std::chrono_literals;

namespace {

// SAIDA_TEST_SELF, when set and not empty, names the program to run; otherwise the link
// /proc/self/exe gives the path of the running test binary, which needs a Linux-style /proc.
QString programa() {
  const QString self = qEnvironmentVariable("SAIDA_TEST_SELF");
  return self.isEmpty() ? QFile::symLinkTarget(QStringLiteral("/proc/self/exe")) : self;
}

// Starts the child and returns at once, so callers can launch several and have them run in
// parallel. Entries of env override inherited variables of the same name, and PLANTDB_CLOCK is
// inserted last so that it overrides both. The caller must hold on to the returned pointer:
// destroying a QProcess kills its process.
std::unique_ptr<QProcess> filho(const QString& filtro, const std::map<QString, QString>& env) {
  auto p = std::make_unique<QProcess>();
  auto ambiente = QProcessEnvironment::systemEnvironment();
  for (const auto& [k, v] : env) ambiente.insert(k, v);
  ambiente.insert(QStringLiteral("PLANTDB_CLOCK"), testing_support::TestPlant::defaultClock().toString(Qt::ISODate));
  p->setProcessEnvironment(ambiente);
  p->start(programa(), {QStringLiteral("--gtest_filter=") + filtro});
  return p;
}

// ---- The other processes

// A station process: LJ_ETIQUETAS labels in jobs of 5, the first number of each job by the
// station's rule; prints "CAIXA <number>" for every label printed.
TEST(JobConcorrenciaFilho, Etiquetas) {
  // Without the variable, as in an ordinary run of the whole suite, the test skips. A skipped test
  // still exits with 0, so a parent can't rely on the exit code alone; it also counts the CAIXA
  // lines.
  const QString planta = qEnvironmentVariable("LJ_PLANTA");
  if (planta.isEmpty()) GTEST_SKIP() << "runs only as a child of JobConcorrencia";
  testing_support::StationProcess processo(planta);

  const int total = qEnvironmentVariable("LJ_ETIQUETAS").toInt();
  const auto parametros = labels::LeParametrosNumeroCaixa(processo.module->Database1, 1);
  ASSERT_TRUE(parametros);
  TEtiqueta base = testing_support::etiquetaDemo(qEnvironmentVariable("LJ_PORTA"), testing_support::TestPlant::defaultClock().date());
  base.nomeTerminal = qEnvironmentVariable("LJ_TERMINAL");
  labels::OpcoesJob opcoes;
  opcoes.pausaConfirmacao = 0ms;
  int feitas = 0;
  while (feitas < total) {
    TEtiqueta e = base;
    // The last job takes only what is left: a total of 12 gives jobs of 5, 5 and 2, while the 250
    // used by the parent gives 50 full jobs.
    e.qtdEtiquetas = std::min(5, total - feitas);
    e.numeroCaixa = labels::GeraNumeroCaixaEstacao(*parametros, e.codigoFabricaCodBar);
    auto job = labels::CriarEtq(e, false, std::make_shared<DelegateGravador>(), opcoes);
    // The results are read only after the job has ended. A failed ASSERT leaves the test, so the
    // child exits with a non-zero code and the parent reports its output.
    ASSERT_TRUE(job->WaitFor(120s));
    ASSERT_EQ(job->fim(), TGeraEtiquetaTesteira::Fim::Concluido) << job->motivoFim().toStdString();
    for (const auto& r : job->resultados()) {
      ASSERT_TRUE(r.impressa) << r.numeroCaixa.toStdString() << " " << r.motivoDesfeita.toStdString();
      std::printf("CAIXA %s\n", qPrintable(r.numeroCaixa));
    }
    feitas += e.qtdEtiquetas;
  }
  std::fflush(stdout);
}

// Another process writing: holds the plant's write lock for LJ_TRAVA_MS milliseconds.
TEST(JobConcorrenciaFilho, SeguraEscrita) {
  // Uses its own variable rather than LJ_PLANTA, so each child test is switched on separately. The
  // parent side is travaPlanta, which waits for the word printed below.
  const QString planta = qEnvironmentVariable("LJ_TRAVA_PLANTA");
  if (planta.isEmpty()) GTEST_SKIP() << "runs only as a child of JobConcorrencia";
  erp::registerStoredUnits();
  auto sessao = db::Session::trusted(planta, QStringLiteral("OUTRO"));
  sessao->connection().begin();
  // Sets the column to itself: no value changes, but the open transaction now holds the write lock
  // until the commit after the sleep.
  sessao->connection().execute(QStringLiteral("UPDATE ZENTA.CONFIG_ZENTA SET ARQUIVO_BALANCA = ARQUIVO_BALANCA"));
  std::printf("travado\n");
  // Output to a pipe is block buffered. Without this flush the word would reach the parent only
  // when the process exits, after the lock is gone.
  std::fflush(stdout);
  std::this_thread::sleep_for(std::chrono::milliseconds(qEnvironmentVariable("LJ_TRAVA_MS").toInt()));
  sessao->connection().commit();
}

// A station process boxing readings: for each i of 1..LJ_LEITURAS one label with pre-label
// 9000+i and internal label 7000+i; prints "GANHOU i" or "RECUSADA i" per label. Starts when the
// file LJ_LARGADA exists, so that the processes read the same codes at the same moment.
TEST(JobConcorrenciaFilho, Leituras) {
  const QString planta = qEnvironmentVariable("LJ_LEITURAS_PLANTA");
  if (planta.isEmpty()) GTEST_SKIP() << "runs only as a child of JobConcorrencia";
  testing_support::StationProcess processo(planta);
  // Both children poll for this file every millisecond, which evens out their different start-up
  // times. The parent creates it once both have been launched.
  const QString largada = qEnvironmentVariable("LJ_LARGADA");
  while (!QFile::exists(largada)) std::this_thread::sleep_for(1ms);
  labels::OpcoesJob opcoes;
  opcoes.pausaConfirmacao = 0ms;
  const int total = qEnvironmentVariable("LJ_LEITURAS").toInt();
  for (int i = 1; i <= total; ++i) {
    TEtiqueta e = testing_support::etiquetaDemo(qEnvironmentVariable("LJ_PORTA"), testing_support::TestPlant::defaultClock().date());
    e.nomeTerminal = qEnvironmentVariable("LJ_TERMINAL");
    e.geraProducaoAutomatica = true;
    // Both stations derive identical codes from i, which is what makes them compete. For i = 3 the
    // pre-label is 9003, its reading is 9003 padded with zeros to 19 digits, and the internal
    // label is 7003, a row the parent inserted beforehand.
    e.PreEtiquetaID = 9000 + i;
    e.PreEtiquetasLeitura = QStringLiteral("%1").arg(9000 + i, 19, 10, QChar('0'));
    e.PreEtiquetaQtdePecas = 4;
    e.etiquetasInternasCaixa = {{7000 + i, QStringLiteral("1001"), QString::number(7000 + i)}};
    auto d = std::make_shared<DelegateGravador>();
    auto job = labels::CriarEtq(e, false, d, opcoes);
    ASSERT_TRUE(job->WaitFor(120s));
    // A reading counts as won only if the job completed and its label was printed. The check for
    // empty results comes before the index, since a refused job may have none.
    const bool gravada = job->fim() == TGeraEtiquetaTesteira::Fim::Concluido && !job->resultados().empty() &&
                         job->resultados()[0].impressa;
    std::printf("%s %d\n", gravada ? "GANHOU" : "RECUSADA", i);
    // Losing is an expected outcome here, so it is reported and not asserted; the parent judges
    // the reason. simplified() folds line breaks into spaces, keeping the reason on the single
    // line the parent parses. A "-" for a missing message matches neither reason the parent
    // accepts, so a silent refusal fails there.
    if (!gravada) {
      const auto ms = d->mensagens();
      std::printf("MOTIVO %d %s\n", i, ms.empty() ? "-" : qPrintable(ms[0].texto.simplified()));
    }
  }
  std::fflush(stdout);
}

// Returns once the child has reported that it holds the lock, so a job started afterwards meets a
// locked plant. The ms are counted from about that moment. If the word doesn't come within 30 s, a
// failure is recorded but the process is still returned, so callers can go on using the pointer.
std::unique_ptr<QProcess> travaPlanta(const QString& planta, int ms) {
  auto p = filho(QStringLiteral("JobConcorrenciaFilho.SeguraEscrita"),
                 {{QStringLiteral("LJ_TRAVA_PLANTA"), planta}, {QStringLiteral("LJ_TRAVA_MS"), QString::number(ms)}});
  const auto prazo = std::chrono::steady_clock::now() + 30s;
  QByteArray saida;
  while (!saida.contains("travado") && std::chrono::steady_clock::now() < prazo) {
    p->waitForReadyRead(100);
    // Output is accumulated because the word may arrive split over two reads.
    saida += p->readAllStandardOutput();
  }
  if (!saida.contains("travado")) ADD_FAILURE() << "the writer did not start: " << p->readAllStandardError().toStdString();
  return p;
}

// ---- The station processes

struct Estacoes {
  testing_support::Backend backend;
  int processos;
};

class JobConcorrenciaPlanta : public ::testing::TestWithParam<Estacoes> {};

// With 250 labels per process, the file backend is tested with 1000 labels from 4 processes and
// the server with 2000 from 8.
INSTANTIATE_TEST_SUITE_P(Backends, JobConcorrenciaPlanta,
                         ::testing::Values(Estacoes{testing_support::Backend::File, 4},
                                           Estacoes{testing_support::Backend::Server, 8}),
                         [](const ::testing::TestParamInfo<Estacoes>& info) {
                           return testing_support::backendName(info.param.backend) + std::to_string(info.param.processos) +
                                  "Processes";
                         });

TEST_P(JobConcorrenciaPlanta, ProcessesShareThePlantWithoutReusingNumbersOrInterleavingLabels) {
  JobPlant p(GetParam().backend);
  const int Processos = GetParam().processos;
  constexpr int Etiquetas = 250;
  std::vector<std::unique_ptr<QProcess>> filhos;
  for (int i = 0; i < Processos; ++i)
    filhos.push_back(filho(QStringLiteral("JobConcorrenciaFilho.Etiquetas"),
                           {{QStringLiteral("LJ_PLANTA"), p.lib.plant.path()},
                            {QStringLiteral("LJ_PORTA"), p.porta()},
                            {QStringLiteral("LJ_TERMINAL"), QStringLiteral("FILHO-%1").arg(i)},
                            {QStringLiteral("LJ_ETIQUETAS"), QString::number(Etiquetas)}}));
  // The set collapses duplicates while linhas counts every printed line. Both must equal the
  // total: a reused number would leave the set smaller than the count.
  std::set<QString> caixas;
  int linhas = 0;
  for (auto& f : filhos) {
    ASSERT_TRUE(f->waitForFinished(300000));
    ASSERT_EQ(f->exitCode(), 0) << f->readAllStandardOutput().toStdString() << f->readAllStandardError().toStdString();
    // The child's output also carries the test framework's own lines, so only those with the
    // 6-character prefix "CAIXA " are taken.
    for (const QByteArray& l : f->readAllStandardOutput().split('\n'))
      if (l.startsWith("CAIXA ")) {
        ++linhas;
        caixas.insert(QString::fromLatin1(l.mid(6).trimmed()));
      }
  }
  const int total = Processos * Etiquetas;
  EXPECT_EQ(linhas, total);
  EXPECT_EQ(static_cast<int>(caixas.size()), total) << "box numbers are never given twice";
  EXPECT_EQ(p.inteiro("SELECT COUNT(1) FROM ZENTA_PCP.LOTE_ENTRADA WHERE NOME_TERMINAL LIKE 'FILHO-%'"), total);
  EXPECT_EQ(p.inteiro("SELECT COUNT(DISTINCT NUMERO_CAIXA) FROM ZENTA_PCP.LOTE_ENTRADA WHERE NOME_TERMINAL LIKE 'FILHO-%'"), total);
  EXPECT_EQ(p.inteiro("SELECT COUNT(DISTINCT ID_LOTE_ENTRADA) FROM ZENTA_PCP.LOTE_ENTRADA WHERE NOME_TERMINAL LIKE 'FILHO-%'"), total);

  // Every job the printer received is one whole label of a recorded box.
  ASSERT_TRUE(p.sink().waitForJobs(total, 30s));
  const auto rotulos = p.sink().jobs();
  EXPECT_EQ(static_cast<int>(rotulos.size()), total);
  std::set<QString> impressas;
  // In ZPL, ^XA opens a label and ^XZ closes it. One of each, at the two ends of the data, shows
  // that a job holds a single label with no part of another station's mixed in.
  for (const auto& j : rotulos) {
    const QString t = QString::fromLatin1(j.data);
    EXPECT_EQ(t.count(QStringLiteral("^XA")), 1) << j.path.toStdString();
    EXPECT_EQ(t.count(QStringLiteral("^XZ")), 1) << j.path.toStdString();
    EXPECT_TRUE(t.startsWith(QStringLiteral("^XA")) && t.trimmed().endsWith(QStringLiteral("^XZ"))) << j.path.toStdString();
    impressas.insert(JobPlant::caixaDoRotulo(j.data));
  }
  // Together with the comparison below, this ties three sources to one set of numbers: what the
  // children reported, what the printer received and what the plant recorded.
  EXPECT_EQ(impressas, caixas);
  std::set<QString> gravadas;
  for (const auto& row : p.c().select(QStringLiteral("SELECT NUMERO_CAIXA FROM ZENTA_PCP.LOTE_ENTRADA "
                                                     "WHERE NOME_TERMINAL LIKE 'FILHO-%'")).rows)
    gravadas.insert(db::toText(row[0]));
  EXPECT_EQ(gravadas, impressas) << "every label has its entry and every entry its label";
}

// ---- Another process holding the database

TEST(JobConcorrencia, AJobWaitsForAnotherProcessesWriteAndGoesOn) {
  JobPlant p;
  // The lock must end before the busy timeout expires, since this test expects the job to complete
  // with no message to the operator.
  auto trava = travaPlanta(p.lib.plant.path(), 1500);
  auto d = std::make_shared<DelegateGravador>();
  auto job = p.inicia(p.etiqueta(), d);
  ASSERT_TRUE(JobPlant::espera(job));
  EXPECT_EQ(job->fim(), TGeraEtiquetaTesteira::Fim::Concluido);
  EXPECT_TRUE(job->resultados().at(0).impressa);
  EXPECT_TRUE(d->mensagens().empty());
  EXPECT_EQ(p.entradas(), 1);
  EXPECT_EQ(p.impressos(1).size(), 1u);
  ASSERT_TRUE(trava->waitForFinished(30000));
  EXPECT_EQ(trava->exitCode(), 0);
}

TEST(JobConcorrencia, ADatabaseLockedBeyondTheBusyTimeoutFailsTheLabelCleanly) {
  JobPlant p;
  TEtiqueta e = p.etiqueta();
  e.numeroCaixa = "000009999007";
  e.qtdEtiquetas = 2;
  // Held past the busy timeout of the entry key's draw; released in time for the undo.
  auto trava = travaPlanta(p.lib.plant.path(), db::PlantFile::BusyTimeoutMs + 2500);
  auto d = std::make_shared<DelegateGravador>();
  auto job = p.inicia(e, d);
  // The longer limit leaves room for the job to sit out the busy timeout and then undo the label.
  ASSERT_TRUE(JobPlant::espera(job, 90s));
  EXPECT_EQ(job->fim(), TGeraEtiquetaTesteira::Fim::Encerrado);
  const auto ms = d->mensagens();
  ASSERT_EQ(ms.size(), 1u);
  EXPECT_TRUE(ms[0].texto.startsWith("Problemas ao gerar Etiqueta Testeira! \r")) << ms[0].texto.toStdString();
  EXPECT_EQ(ms[0].fonte, 12);
  // Two labels were requested but only one result exists: the job stops at the first failure and
  // doesn't try the second.
  ASSERT_EQ(job->resultados().size(), 1u);
  EXPECT_TRUE(job->resultados()[0].motivoDesfeita.startsWith("05-"));
  EXPECT_FALSE(labels::TFixCriticalSection::instancia().ocupada());
  // The writer must have finished before the counts, so that they are read from a plant it no
  // longer holds.
  ASSERT_TRUE(trava->waitForFinished(30000));
  EXPECT_EQ(p.entradas(), 0);
  EXPECT_EQ(p.impressos().size(), 0u);
}

// ---- Two stations reading the same codes

TEST(JobConcorrencia, APreLabelAndAnInternalLabelReadAtTwoStationsAtOnceEndUpOnOneBox) {
  JobPlant p;
  constexpr int Leituras = 15;
  for (int i = 1; i <= Leituras; ++i)
    p.c().execute("INSERT INTO ZENTA_PCP.ETIQUETA_INTERNA (ID_ETIQUETA_INTERNA, CODIGO_BARRA) VALUES (:id, :c)",
                  {{"id", 7000 + i}, {"c", QString::number(7000 + i)}});
  // Declared before the children so that it is destroyed after them; the folder they poll outlives
  // them even when an ASSERT leaves the test early.
  QTemporaryDir pasta;
  const QString largada = pasta.filePath(QStringLiteral("largada"));
  std::vector<std::unique_ptr<QProcess>> filhos;
  for (int i = 0; i < 2; ++i)
    filhos.push_back(filho(QStringLiteral("JobConcorrenciaFilho.Leituras"),
                           {{QStringLiteral("LJ_LEITURAS_PLANTA"), p.lib.plant.path()},
                            {QStringLiteral("LJ_PORTA"), p.porta()},
                            {QStringLiteral("LJ_LARGADA"), largada},
                            {QStringLiteral("LJ_TERMINAL"), QStringLiteral("LEITOR-%1").arg(i)},
                            {QStringLiteral("LJ_LEITURAS"), QString::number(Leituras)}}));
  // Gives both children time to reach their polling loop. One that is slower finds the file
  // already there and starts late, which weakens the race but not the expected results.
  std::this_thread::sleep_for(300ms);
  QFile f(largada);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  std::map<int, int> ganhou, recusada;
  for (auto& c : filhos) {
    ASSERT_TRUE(c->waitForFinished(300000));
    const QByteArray saida = c->readAllStandardOutput();
    ASSERT_EQ(c->exitCode(), 0) << saida.toStdString() << c->readAllStandardError().toStdString();
    for (const QByteArray& l : saida.split('\n')) {
      if (l.startsWith("GANHOU ")) ++ganhou[l.mid(7).toInt()];
      if (l.startsWith("RECUSADA ")) ++recusada[l.mid(9).toInt()];
      if (l.startsWith("MOTIVO "))
        EXPECT_TRUE(l.contains("ERROR_0005") || l.contains("montagem da caixa")) << l.toStdString();
    }
  }
  for (int i = 1; i <= Leituras; ++i) {
    // Indexing a missing key yields 0, so a reading that no station won shows up as a failed
    // comparison, and one won twice as 2.
    EXPECT_EQ(ganhou[i], 1) << "reading " << i << " makes exactly one box";
    EXPECT_EQ(recusada[i], 1) << "reading " << i;
    EXPECT_EQ(p.inteiro("SELECT COUNT(1) FROM ZENTA_PCP.PRODUCAO_AUTOMATICA WHERE ID_PRE_ETIQUETA = :id AND ID_LOTE_ENTRADA IS NOT NULL",
                        {{"id", 9000 + i}}),
              1);
    // The internal label is on the same box as the pre-label.
    EXPECT_EQ(p.inteiro("SELECT COUNT(1) FROM ZENTA_PCP.ETIQUETA_INTERNA E JOIN ZENTA_PCP.PRODUCAO_AUTOMATICA A"
                        " ON A.ID_LOTE_ENTRADA = E.ID_LOTE_ENTRADA WHERE E.ID_ETIQUETA_INTERNA = :e AND A.ID_PRE_ETIQUETA = :a",
                        {{"e", 7000 + i}, {"a", 9000 + i}}),
              1);
  }
  // The 30 attempts of the two stations must leave 15 entries, so a refused label leaves no row
  // behind.
  EXPECT_EQ(p.inteiro("SELECT COUNT(1) FROM ZENTA_PCP.LOTE_ENTRADA WHERE NOME_TERMINAL LIKE 'LEITOR-%'"), Leituras);
}

}  // namespace
