// The label job end to end on the demo plant: labels recorded and received by a network printer
// (label-sink), what the job asks of the station, the undo reasons, stop requests, the print lock
// and the job object's lifetime.
#include "label_job_fixture.h"

#include "labels/numeracao_caixa.h"
#include "labels/print_lock.h"
#include "scripted_prompter.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <QStatusBar>
#include <QWidget>
#include <QTcpServer>
#include <gtest/gtest.h>
#include <atomic>
#include <thread>

using labels::DatasetJob;
using labels::JobEtiqueta;
using labels::TEtiqueta;
using labels::TGeraEtiquetaTesteira;
using labels_test::DelegateGravador;
using labels_test::GanchoUsoLayout;
using labels_test::JobPlant;
using namespace std::chrono_literals;

namespace {

// Gives a port address where a connection is refused. Listening on port 0 lets the system pick a
// free port, and the number has to be read before close(), since a closed server reports port 0.
QString portaFechada() {
  QTcpServer s;
  s.listen(QHostAddress::LocalHost, 0);
  const quint16 porta = s.serverPort();
  s.close();
  return QStringLiteral("tcp://127.0.0.1:%1").arg(porta);
}

// Stand-ins for the station's screen objects: the recorder never touches them.
template <class T>
labels::RefTela<T> objeto(int n) {
  // Turns a small number into a distinct non-null pointer, for example 7 into 0x1000 + 0x700 =
  // 0x1700. No object lives at that address, so these handles may be passed and compared but never
  // dereferenced. They are meant for the recording delegate; tests with the Qt delegate need real
  // widgets.
  return labels::RefTela<T>(reinterpret_cast<T*>(static_cast<quintptr>(0x1000 + n * 0x100)));
}

// The full good run: two labels with every screen handle set. It checks the same two boxes from
// three sides: the job's results, the rows in the database and the bytes the printer received.
// Then it checks the exact order of the calls made to the delegate.
TEST(LabelJob, RecordsAndPrintsEveryLabelAndReportsToTheStation) {
  JobPlant p;
  TEtiqueta e = p.etiqueta();
  e.qtdEtiquetas = 2;
  e.BarraProgressao = objeto<QProgressBar>(1);
  e.BarraStatus = objeto<QStatusBar>(2);
  e.Q_Rastreabilidade = objeto<db::Query>(3);
  e.Q_Resumo = objeto<db::Query>(4);
  e.Q_BuscaPallet = objeto<db::Query>(5);
  e.Q_SaldoProducao = objeto<db::Query>(6);
  e.pnlConfirmaPesagem = objeto<QWidget>(7);
  auto d = std::make_shared<DelegateGravador>();
  auto job = p.inicia(e, d);
  ASSERT_TRUE(JobPlant::espera(job));
  EXPECT_TRUE(job->processoTerminado());
  EXPECT_EQ(job->fim(), TGeraEtiquetaTesteira::Fim::Concluido);

  const auto r = job->resultados();
  ASSERT_EQ(r.size(), 2u);
  for (const auto& x : r) {
    EXPECT_TRUE(x.valida);
    EXPECT_TRUE(x.impressa);
    EXPECT_TRUE(x.motivoDesfeita.isEmpty());
    // Reads the row by the id in the result, which proves that the id and the box number the job
    // reports belong to the same entry.
    EXPECT_EQ(p.valor("SELECT NUMERO_CAIXA FROM ZENTA_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = :id", {{"id", x.idLoteEntrada}}).toString(),
              x.numeroCaixa);
  }
  // The n-th label received must carry the box number of the n-th result. A matching count alone
  // would not notice two swapped labels.
  const auto rotulos = p.impressos(2);
  ASSERT_EQ(rotulos.size(), 2u);
  EXPECT_EQ(JobPlant::caixaDoRotulo(rotulos[0].data), r[0].numeroCaixa);
  EXPECT_EQ(JobPlant::caixaDoRotulo(rotulos[1].data), r[1].numeroCaixa);
  EXPECT_TRUE(job->etiqueta().retornoValidacaoTesteira);
  EXPECT_EQ(job->etiqueta().iteracaoEtiquetas, 2);

  // What the station was asked, in order.
  QStringList ordem;
  // Flattens each recorded call into one string, so that order, arguments and number of calls are
  // compared in a single step. The dataset is written as its enum number, so "reabre 0" to "reabre
  // 3" depend on the order of the DatasetJob values.
  for (const auto& c : d->chamadas()) {
    QString s = c.tipo;
    if (c.tipo == "progresso") s += QString(" %1/%2").arg(c.posicao).arg(c.maximo);
    if (c.tipo == "status") s += " " + c.texto + (c.reinicia ? " (novo)" : "");
    if (c.tipo == "reabre") s += QString(" %1").arg(static_cast<int>(c.dataset));
    if (c.tipo == "painel") s += c.visivel ? " mostra" : " esconde";
    ordem << s;
  }
  // Two opening calls, then one block of eight for each label: progress, status, four reopened
  // datasets, panel shown, panel hidden. That makes 2 + 2 * 8 = 18 calls. Just the opening status
  // carries "(novo)", the restart flag.
  const QStringList esperado = {
      "status Etiquetas : 1 de 2 (novo)", "progresso 0/2",
      "progresso 1/2", "status Etiquetas Impressas: 1 de 2", "reabre 0", "reabre 1", "reabre 2", "reabre 3", "painel mostra", "painel esconde",
      "progresso 2/2", "status Etiquetas Impressas: 2 de 2", "reabre 0", "reabre 1", "reabre 2", "reabre 3", "painel mostra", "painel esconde"};
  EXPECT_EQ(ordem, esperado);
}

// A quantity of 0 is raised to 1, but the opening status is built from the number as it was asked.
// So the first text reads "1 de 0", while the progress maximum and the last status already use the
// corrected 1.
TEST(LabelJob, ZeroLabelsPrintOneAndTheFirstStatusShowsWhatWasAsked) {
  JobPlant p;
  TEtiqueta e = p.etiqueta();
  e.qtdEtiquetas = 0;
  e.BarraStatus = objeto<QStatusBar>(2);
  e.BarraProgressao = objeto<QProgressBar>(1);
  auto d = std::make_shared<DelegateGravador>();
  auto job = p.inicia(e, d);
  ASSERT_TRUE(JobPlant::espera(job));
  EXPECT_EQ(job->resultados().size(), 1u);
  EXPECT_EQ(p.impressos(1).size(), 1u);
  ASSERT_FALSE(d->textosStatus().isEmpty());
  EXPECT_EQ(d->textosStatus().first(), "Etiquetas : 1 de 0");
  EXPECT_EQ(d->textosStatus().last(), "Etiquetas Impressas: 1 de 1");
  EXPECT_EQ(d->doTipo("progresso").front().maximo, 1);
}

// With every handle left null the job makes no progress, status, dataset or panel call. Messages
// need no handle: 31 kg exceeds the 30 kg limit, so each of the two labels is refused and the
// recorder holds exactly two calls.
TEST(LabelJob, WithoutScreenObjectsTheStationIsAskedNothingButMessages) {
  JobPlant p;
  TEtiqueta e = p.etiqueta();
  e.qtdEtiquetas = 2;
  e.pesoLiquido = 31;   // both labels show the weight-limit message
  auto d = std::make_shared<DelegateGravador>();
  auto job = p.inicia(e, d);
  ASSERT_TRUE(JobPlant::espera(job));
  const auto cs = d->chamadas();
  ASSERT_EQ(cs.size(), 2u);
  for (const auto& c : cs) {
    EXPECT_EQ(c.tipo, "mensagem");
    EXPECT_EQ(c.texto, "Peso inválido!\rDeve estar entre 10.000 Kg e 30.000 Kg");
    EXPECT_EQ(c.fonte, 23);
  }
}

// A refused label is a gap in the run, not its end. Label 1 prints, label 2 is refused because the
// item is paused, and label 3 prints again once the item is active.
TEST(LabelJob, AnInvalidLabelInTheMiddleIsSkippedAndTheJobGoesOn) {
  JobPlant p;
  TEtiqueta e = p.etiqueta();
  e.qtdEtiquetas = 3;
  e.BarraStatus = objeto<QStatusBar>(2);
  auto d = std::make_shared<DelegateGravador>();
  // The item is paused while label 2 is validated.
  d->aoChamar = [&](const DelegateGravador::Chamada& c) {
    // The status text after label 1 is the last call before label 2 is checked, so pausing the
    // item here hits label 2. The message of that refusal is then used to set the item active
    // again, in time for label 3. If the item stayed paused, label 3 would be refused too.
    if (c.tipo == "status" && c.texto == "Etiquetas Impressas: 1 de 3")
      p.c().execute("UPDATE ZENTA_PCP.ITEM_TABELA_PCP SET SITUACAO = 'P' WHERE ID_ITEM_TABELA_PCP = 11");
    if (c.tipo == "mensagem") p.c().execute("UPDATE ZENTA_PCP.ITEM_TABELA_PCP SET SITUACAO = 'A' WHERE ID_ITEM_TABELA_PCP = 11");
  };
  // Read before the job starts, because each attempted label moves the sequence on.
  const qint64 sequenciaAntes = p.sequencia(labels::SequenciaNumeroCaixa);
  auto job = p.inicia(e, d);
  ASSERT_TRUE(JobPlant::espera(job));
  EXPECT_EQ(job->fim(), TGeraEtiquetaTesteira::Fim::Concluido);
  const auto r = job->resultados();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_TRUE(r[0].valida && r[0].impressa);
  EXPECT_FALSE(r[1].valida || r[1].impressa);
  EXPECT_TRUE(db::isNull(r[1].idLoteEntrada)) << "an invalid label is not recorded";
  EXPECT_TRUE(r[2].valida && r[2].impressa);
  // The box number is drawn before the label is checked. Three attempts therefore use three
  // numbers although two entries are written, and gaps in the box numbers are normal.
  EXPECT_EQ(p.sequencia(labels::SequenciaNumeroCaixa), sequenciaAntes + 3) << "label 2 consumed a box number";
  EXPECT_EQ(p.entradas(), 2);
  // The printer got two labels while the job has three results, so the second label received
  // belongs to result index 2, not 1.
  const auto rotulos = p.impressos(2);
  ASSERT_EQ(rotulos.size(), 2u);
  EXPECT_EQ(JobPlant::caixaDoRotulo(rotulos[0].data), r[0].numeroCaixa);
  EXPECT_EQ(JobPlant::caixaDoRotulo(rotulos[1].data), r[2].numeroCaixa);
  const auto ms = d->mensagens();
  ASSERT_EQ(ms.size(), 1u);
  EXPECT_EQ(ms[0].texto, "Item em Pausa!");
  EXPECT_EQ(ms[0].fonte, 35);
  EXPECT_TRUE(ms[0].som);
  EXPECT_EQ(d->doTipo("painel").size(), 0u) << "no panel handle, no panel call";
}

// The counterpart of the previous test: for a raw-material return, a refused label ends the job.
// Three labels are asked; label 1 is recorded, label 2 is refused and label 3 is not attempted,
// which gives two results and one entry.
TEST(LabelJob, AnInvalidRawMaterialReturnLabelEndsTheJob) {
  JobPlant p;
  TEtiqueta e = p.etiqueta();
  e.qtdEtiquetas = 3;
  e.etiquetaRetornoMateriaPrima = true;
  e.pesoRetornoMateriaPrima = 30;
  e.qtdeEtiquetaRetorno = 3;
  e.pesoLiquido = 10;
  e.BarraProgressao = objeto<QProgressBar>(1);
  // 100 kg of the product's piece type were weighed into order 1: there is weight to return.
  p.c().execute("INSERT INTO ZENTA_PCP.PARAMETROS_PRODUTO_RETORNO (ID_PARAMETROS_PRODUTO_RETORNO, CODIGO_EMPRESA, "
                "SEQUENCIAL_PRODUTO, TIPO_PECA_RETORNO) VALUES (1, 1, 1, 'CF')");
  // The weighing of 100 kg covers the 30 kg to be returned, so label 1 passes and the later
  // refusal comes from the paused item, not from a lack of weight.
  p.c().execute("INSERT INTO ZENTA_PEC.PESAGEM_DESOSSA (ID_PESAGEM_DESOSSA, CODIGO_EMPRESA, ID_ORDEM_PRODUCAO, ID_LINHA_PRODUCAO, "
                "SEQUENCIAL_PRODUTO, QUANTIDADE_CABECA, PESO) VALUES (50, 1, 1, 101, 1, 0, 100)");
  auto d = std::make_shared<DelegateGravador>();
  d->aoChamar = [&](const DelegateGravador::Chamada& c) {
    // Position 1 is reported once label 1 is finished, so the pause takes effect from label 2 on.
    // Progress serves as the trigger because this record has no status bar handle.
    if (c.tipo == "progresso" && c.posicao == 1)
      p.c().execute("UPDATE ZENTA_PCP.ITEM_TABELA_PCP SET SITUACAO = 'P' WHERE ID_ITEM_TABELA_PCP = 11");
  };
  auto job = p.inicia(e, d);
  ASSERT_TRUE(JobPlant::espera(job));
  EXPECT_EQ(job->fim(), TGeraEtiquetaTesteira::Fim::Encerrado);
  EXPECT_EQ(job->resultados().size(), 2u);
  EXPECT_EQ(p.entradas(), 1);
  // The remaining weight goes from 30 to 10 kg and the remaining labels from 3 to 1. That is two
  // steps of 10 kg and one label each, so the refused label is counted off as well as the printed
  // one.
  EXPECT_DOUBLE_EQ(job->etiqueta().pesoRetornoMateriaPrima, 10);
  EXPECT_DOUBLE_EQ(job->etiqueta().qtdeEtiquetaRetorno, 1);
}

// The yield check's statement fails on a plant without the raw-material families: the operator
// sees the database's error on the error form, and no box is recorded or printed.
TEST(LabelJob, ACheckThatCannotRunShowsTheDatabaseErrorAndNothingIsPrinted) {
  JobPlant p;
  TEtiqueta e = p.etiqueta();
  e.utilizaRendimento = true;
  // Renaming the table makes the check's own statement fail, which differs from a check that runs
  // and refuses the label. Native statements join schema and table with a double underscore, where
  // the translated ones use a dot.
  p.c().execNative("ALTER TABLE ZENTA_VEN__FAMILIA_MATERIA_PRIMA RENAME TO FAMILIA_FORA");
  auto d = std::make_shared<DelegateGravador>();
  auto job = p.inicia(e, d);
  ASSERT_TRUE(JobPlant::espera(job));
  const auto r = job->resultados();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_FALSE(r[0].valida || r[0].impressa);
  EXPECT_EQ(p.entradas(), 0);
  EXPECT_TRUE(p.impressos().empty());
  // A database failure arrives through the "erro" call and a refused label through "mensagem". The
  // test checks both, so that the operator gets the error form once and no second message box.
  const auto erros = d->doTipo("erro");
  ASSERT_EQ(erros.size(), 1u);
  EXPECT_TRUE(erros[0].texto.contains("ZENTA_VEN__FAMILIA_MATERIA_PRIMA")) << erros[0].texto.toStdString();
  EXPECT_TRUE(d->mensagens().empty());
}

// A stop request takes effect between labels. It is made while label 2 of 3 is printing: that
// label is still finished and recorded, label 3 is not started, and the job ends as Interrompido
// with the print lock released.
TEST(LabelJob, AStopRequestDuringTheSecondLabelEndsAfterItWithTheLockFree) {
  JobPlant p;
  TEtiqueta e = p.etiqueta();
  e.qtdEtiquetas = 3;
  auto d = std::make_shared<DelegateGravador>();
  JobEtiqueta job;
  std::mutex m;
  std::atomic<int> usos{0};
  std::atomic<bool> travadaDuranteImpressao{false};
  // Called when a layout is used for printing, once for each label here, so the second call falls
  // inside label 2. It captures local variables by reference, which is why the test has to wait
  // for the job before it returns.
  GanchoUsoLayout::instance().define([&](double) {
    // Label 2 is being printed: ask the job to stop.
    if (++usos == 2) {
      // The lock has to be sampled here, inside the print. After the job has ended it is free in
      // any case, and the later check would prove nothing about the time of printing.
      travadaDuranteImpressao = labels::TFixCriticalSection::instancia().ocupada();
      std::lock_guard lock(m);
      job->Terminate();
    }
  });
  {
    // Held until the new job is stored in the variable. The job may already be printing when
    // inicia returns, and without this mutex the hook could call Terminate through a pointer that
    // is still empty.
    std::lock_guard lock(m);
    job = p.inicia(e, d);
  }
  ASSERT_TRUE(JobPlant::espera(job));
  EXPECT_TRUE(job->Terminated());
  EXPECT_TRUE(job->processoTerminado());
  EXPECT_EQ(job->fim(), TGeraEtiquetaTesteira::Fim::Interrompido);
  const auto r = job->resultados();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_TRUE(r[1].impressa) << "the label being printed is finished";
  EXPECT_EQ(p.impressos(2).size(), 2u);
  EXPECT_EQ(p.entradas(), 2);
  EXPECT_TRUE(travadaDuranteImpressao);
  EXPECT_FALSE(labels::TFixCriticalSection::instancia().ocupada());
}

// Two port jobs started one after the other must not mix their labels: the printer receives the
// three boxes of the first job, then the three of the second.
TEST(LabelJob, TwoJobsInARowPrintInTheOrderTheyWereStarted) {
  JobPlant p;
  TEtiqueta e = p.etiqueta();
  e.qtdEtiquetas = 3;
  e.pnlConfirmaPesagem = objeto<QWidget>(7);
  e.BarraStatus = objeto<QStatusBar>(2);
  auto d = std::make_shared<DelegateGravador>();
  std::atomic<bool> segundoComecouAntes{false};
  JobEtiqueta a;
  std::mutex m;
  // Every label of the second job is recorded only after the first job has ended.
  auto d2 = std::make_shared<DelegateGravador>();
  // The second job sends its opening status before its first label, so this check covers its very
  // start. Fewer than three results in the first job at that moment means the two jobs overlapped.
  d2->aoChamar = [&](const DelegateGravador::Chamada& c) {
    std::lock_guard lock(m);
    if (c.tipo == "status" && a && a->resultados().size() < 3) segundoComecouAntes = true;
  };
  JobEtiqueta b;
  {
    // Both jobs are started and stored under the mutex. A status call of the second job has to
    // wait for it, so it sees the first job's pointer already set.
    std::lock_guard lock(m);
    a = p.inicia(e, d, 30ms);
    b = p.inicia(e, d2, 30ms);
  }
  ASSERT_TRUE(JobPlant::espera(a));
  ASSERT_TRUE(JobPlant::espera(b));
  EXPECT_FALSE(segundoComecouAntes);
  const auto rotulos = p.impressos(6);
  ASSERT_EQ(rotulos.size(), 6u);
  // The expected order is built from the results of both jobs, first a and then b, because the box
  // numbers are drawn at run time and can't be written into the test.
  QStringList esperado;
  for (const auto& x : a->resultados()) esperado << x.numeroCaixa;
  for (const auto& x : b->resultados()) esperado << x.numeroCaixa;
  QStringList recebido;
  for (const auto& j : rotulos) recebido << JobPlant::caixaDoRotulo(j.data);
  EXPECT_EQ(recebido, esperado);
}

// Holds one port job still while it owns the print lock, then starts two others: the spooler job
// must finish meanwhile, and the second port job must wait until the first is let go.
TEST(LabelJob, SpoolerJobsDoNotWaitForThePrintLock) {
  JobPlant p;
  TEtiqueta porta = p.etiqueta();
  porta.BarraStatus = objeto<QStatusBar>(2);
  auto bloqueado = std::make_shared<DelegateGravador>();
  std::mutex m;
  std::condition_variable cv;
  bool liberar = false;
  bool entrou = false;
  bloqueado->aoChamar = [&](const DelegateGravador::Chamada& c) {
    // Blocks on the opening status alone, the one with the restart flag; later calls pass straight
    // through. The 20 s limit lets the job go on by itself if the test fails before it sets
    // liberar, instead of hanging the run.
    if (c.tipo != "status" || !c.reinicia) return;
    std::unique_lock lock(m);
    entrou = true;
    cv.notify_all();
    cv.wait_for(lock, 20s, [&] { return liberar; });
  };
  auto a = p.inicia(porta, bloqueado);
  {
    // Waits until the first job is really inside its blocked call. Without this handshake the next
    // check could run before that job had taken the lock.
    std::unique_lock lock(m);
    ASSERT_TRUE(cv.wait_for(lock, 20s, [&] { return entrou; }));
  }
  EXPECT_TRUE(labels::TFixCriticalSection::instancia().ocupada());
  TEtiqueta spool = p.etiqueta();
  spool.usaSpoolImpressora = true;
  // With the label switched off the job still goes through the lock rules but sends nothing, so
  // only the use of the lock decides when it ends.
  spool.imprimeTesteira = false;
  auto b = p.inicia(spool, std::make_shared<DelegateGravador>());
  EXPECT_TRUE(JobPlant::espera(b, 20s)) << "the spooler job ran while the port job held the lock";
  // Proves the overlap: the spooler job has ended while the first job is still blocked. Had the
  // first job finished earlier, the check above would pass for the wrong reason.
  EXPECT_FALSE(a->processoTerminado());
  TEtiqueta outraPorta = p.etiqueta();
  outraPorta.imprimeTesteira = false;
  auto c = p.inicia(outraPorta, std::make_shared<DelegateGravador>());
  // A false result means the job was still unfinished after 300 ms. It differs from the spooler
  // job in usaSpoolImpressora, so the print lock is what keeps it back.
  EXPECT_FALSE(c->WaitFor(300ms)) << "a port job waits for the lock";
  {
    // The flag changes under the mutex so that the waiting call can't miss it between testing the
    // condition and going to sleep.
    std::lock_guard lock(m);
    liberar = true;
  }
  cv.notify_all();
  ASSERT_TRUE(JobPlant::espera(a));
  ASSERT_TRUE(JobPlant::espera(c));
}

// ---- Undo reasons

TEST(LabelJob, APrinterThatIsDownUndoesEachLabelWith04) {
  // Each label fails on its own: both entries are written, fail to print and are removed again,
  // and the job still ends as Concluido. The result and the operator's message are what tell of
  // the failure, not the way the job ended.
  JobPlant p;
  TEtiqueta e = p.etiqueta();
  e.qtdEtiquetas = 2;
  e.portaImpressora = portaFechada();
  e.pnlConfirmaPesagem = objeto<QWidget>(7);
  auto d = std::make_shared<DelegateGravador>();
  auto job = p.inicia(e, d);
  ASSERT_TRUE(JobPlant::espera(job));
  EXPECT_EQ(job->fim(), TGeraEtiquetaTesteira::Fim::Concluido) << "a transport failure does not end the job";
  const auto r = job->resultados();
  ASSERT_EQ(r.size(), 2u);
  for (const auto& x : r) {
    EXPECT_EQ(x.motivoDesfeita, "04-Falha na impressão");
    EXPECT_FALSE(x.impressa);
    // An undone entry leaves the entry table, but its id and the reason are kept in
    // LOTE_ENTRADA_NAO_IMPRESSA, so the box can still be traced.
    EXPECT_EQ(p.inteiro("SELECT COUNT(1) FROM ZENTA_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = :id", {{"id", x.idLoteEntrada}}), 0);
    EXPECT_EQ(p.valor("SELECT MOTIVO FROM ZENTA_PCP.LOTE_ENTRADA_NAO_IMPRESSA WHERE ID_LOTE_ENTRADA = :id", {{"id", x.idLoteEntrada}}).toString(),
              "04-Falha na impressão");
  }
  const auto ms = d->mensagens();
  ASSERT_EQ(ms.size(), 2u);
  EXPECT_EQ(ms[0].texto, "Problemas ao abrir a porta " + e.portaImpressora + " da impressora !");
  EXPECT_EQ(ms[0].fonte, 20);
  EXPECT_FALSE(job->etiqueta().retornoValidacaoTesteira);
  EXPECT_TRUE(d->doTipo("painel").empty()) << "no confirmation for an unprinted label";
}

TEST(LabelJob, AFailedEntryShowsItsMessageUndoesWith05AndEndsTheJob) {
  JobPlant p;
  // The SQLite trigger aborts each insert into the entry table with a chosen text, which stands
  // for a database refusing the box. The same text must come back in the message and in the undo
  // reason.
  p.c().execNative("CREATE TRIGGER FALHA_LE BEFORE INSERT ON ZENTA_PCP__LOTE_ENTRADA "
                   "BEGIN SELECT RAISE(ABORT, 'ORA-20999: falha simulada'); END;");
  TEtiqueta e = p.etiqueta();
  e.qtdEtiquetas = 3;
  auto d = std::make_shared<DelegateGravador>();
  auto job = p.inicia(e, d);
  ASSERT_TRUE(JobPlant::espera(job));
  EXPECT_EQ(job->fim(), TGeraEtiquetaTesteira::Fim::Encerrado);
  // One string is built from a fixed first line, a carriage return and the database's text. It is
  // expected three times: as the reason the job ended, as the message shown and, after the prefix
  // "05-", as the undo reason.
  const QString m = "Problemas ao gerar Etiqueta Testeira! \rORA-20999: falha simulada";
  EXPECT_EQ(job->motivoFim(), m);
  const auto r = job->resultados();
  ASSERT_EQ(r.size(), 1u) << "labels 2 and 3 are not attempted";
  EXPECT_EQ(r[0].motivoDesfeita, "05-" + m);
  const auto ms = d->mensagens();
  ASSERT_EQ(ms.size(), 1u);
  EXPECT_EQ(ms[0].texto, m);
  EXPECT_EQ(ms[0].fonte, 12);
  EXPECT_EQ(p.impressos().size(), 0u) << "no label for a box that was not recorded";
  EXPECT_EQ(p.entradas(), 0);
  // An early end has to release the print lock too; otherwise the next port job would wait for
  // good.
  EXPECT_FALSE(labels::TFixCriticalSection::instancia().ocupada());
}

// Here the entry itself is written and the rows that follow it fail. The entry must then be taken
// back, which leaves no entry and no printed label, and the job ends without trying label 2.
TEST(LabelJob, FailedSlaughterLotPiecesUndoWith06AndEndTheJob) {
  JobPlant p;
  p.c().execNative("CREATE TRIGGER FALHA_LA BEFORE INSERT ON ZENTA_PCP__LOTE_ENTRADA_LOTE_ABATE "
                   "BEGIN SELECT RAISE(ABORT, 'ORA-20998: lote de abate'); END;");
  TEtiqueta e = p.etiqueta();
  e.qtdEtiquetas = 2;
  e.atualizaLoteAbate = 1;
  // Each pair is a slaughter lot and its number of pieces, here 4 pieces of lot 1.
  e.listaLoteAbate = {{1, 4}};
  auto d = std::make_shared<DelegateGravador>();
  auto job = p.inicia(e, d);
  ASSERT_TRUE(JobPlant::espera(job));
  EXPECT_EQ(job->fim(), TGeraEtiquetaTesteira::Fim::Encerrado);
  const auto r = job->resultados();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_TRUE(r[0].motivoDesfeita.startsWith("06-Problemas ao gerar Etiqueta Testeira! \rORA-20998: lote de abate"));
  EXPECT_EQ(p.entradas(), 0) << "the entry was undone";
  EXPECT_EQ(p.impressos().size(), 0u);
  EXPECT_TRUE(job->etiqueta().listaLoteAbate.empty());
}

// The pieces belong to the record as a whole, not to each box. The 3 + 1 = 4 pieces go to the
// first entry and the second entry gets no rows; writing them for both labels would count 8
// pieces.
TEST(LabelJob, SlaughterLotPiecesAreWrittenForTheFirstLabelOnly) {
  JobPlant p;
  TEtiqueta e = p.etiqueta();
  e.qtdEtiquetas = 2;
  e.atualizaLoteAbate = 1;
  e.listaLoteAbate = {{1, 3}, {2, 1}};
  auto job = p.inicia(e, std::make_shared<DelegateGravador>());
  ASSERT_TRUE(JobPlant::espera(job));
  const auto r = job->resultados();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(p.inteiro("SELECT SUM(QUANTIDADE_PECA) FROM ZENTA_PCP.LOTE_ENTRADA_LOTE_ABATE WHERE ID_LOTE_ENTRADA = :id", {{"id", r[0].idLoteEntrada}}), 4);
  EXPECT_EQ(p.inteiro("SELECT COUNT(1) FROM ZENTA_PCP.LOTE_ENTRADA_LOTE_ABATE WHERE ID_LOTE_ENTRADA = :id", {{"id", r[1].idLoteEntrada}}), 0);
}

TEST(LabelJob, AShelfFailureUndoesWith01AndTheLabelIsNotPrinted) {
  JobPlant p;
  labels_test::monta(p, {{1, 1, 1, "_"}});   // slot 101
  // The condition limits the failure to updates that put a box into a slot. An update that empties
  // a slot still works, so the undo itself is not disturbed by the trigger.
  p.c().execNative("CREATE TRIGGER FALHA_IP BEFORE UPDATE ON ZENTA_PCP__ITEM_PRATELEIRA WHEN NEW.ID_LOTE_ENTRADA IS NOT NULL "
                   "BEGIN SELECT RAISE(ABORT, 'ORA-20997: prateleira'); END;");
  TEtiqueta e = p.etiqueta();
  e.qtdEtiquetas = 2;
  e.atualizaPrateleira = true;
  e.tipoPrateleira = "P";
  auto d = std::make_shared<DelegateGravador>();
  auto job = p.inicia(e, d);
  ASSERT_TRUE(JobPlant::espera(job));
  // Unlike reasons 05 and 06, a shelf failure lets the next label try. Both labels end with 01,
  // and the operator sees no message, so the reason in the result is what shows the failure to a
  // caller.
  EXPECT_EQ(job->fim(), TGeraEtiquetaTesteira::Fim::Concluido) << "a shelf failure does not stop the job";
  const auto r = job->resultados();
  ASSERT_EQ(r.size(), 2u);
  for (const auto& x : r) {
    EXPECT_TRUE(x.motivoDesfeita.startsWith("01-")) << x.motivoDesfeita.toStdString();
    EXPECT_TRUE(x.motivoDesfeita.contains("ORA-20997: prateleira"));
    EXPECT_FALSE(x.impressa);
  }
  EXPECT_TRUE(d->mensagens().empty()) << "the shelf failure shows no message";
  EXPECT_EQ(p.entradas(), 0);
  EXPECT_EQ(p.impressos().size(), 0u) << "a label whose entry was undone is not printed";
}

// Slots are handed out in order and a slot taken by label 1 is not offered again: label 1 gets
// 101, label 2 gets 102, and 103 stays free.
TEST(LabelJob, AShelfSlotIsTakenForEachGoodLabel) {
  JobPlant p;
  labels_test::monta(p, {{1, 1, 1, "___"}});   // slots 101 to 103
  TEtiqueta e = p.etiqueta();
  e.qtdEtiquetas = 2;
  e.atualizaPrateleira = true;
  e.tipoPrateleira = "P";
  auto job = p.inicia(e, std::make_shared<DelegateGravador>());
  ASSERT_TRUE(JobPlant::espera(job));
  const auto r = job->resultados();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(p.inteiro("SELECT ID_ITEM_PRATELEIRA FROM ZENTA_PCP.ITEM_PRATELEIRA WHERE ID_LOTE_ENTRADA = :id", {{"id", r[0].idLoteEntrada}}), 101);
  EXPECT_EQ(p.inteiro("SELECT ID_ITEM_PRATELEIRA FROM ZENTA_PCP.ITEM_PRATELEIRA WHERE ID_LOTE_ENTRADA = :id", {{"id", r[1].idLoteEntrada}}), 102);
}

// A layout that does not exist ends the job but does not undo the box: one entry remains, the undo
// reason is empty and label 2 is not attempted. Compare the rendering failures in the next test,
// which remove the entry.
TEST(LabelJob, AMissingLayoutEndsTheJobAndTheEntryStays) {
  JobPlant p;
  TEtiqueta e = p.etiqueta();
  e.qtdEtiquetas = 2;
  e.idLayoutImpressao = 999;
  auto d = std::make_shared<DelegateGravador>();
  auto job = p.inicia(e, d);
  ASSERT_TRUE(JobPlant::espera(job));
  EXPECT_EQ(job->fim(), TGeraEtiquetaTesteira::Fim::Encerrado);
  const auto r = job->resultados();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_TRUE(r[0].motivoDesfeita.isEmpty());
  EXPECT_EQ(p.entradas(), 1);
  const auto ms = d->mensagens();
  ASSERT_EQ(ms.size(), 1u);
  EXPECT_EQ(ms[0].texto, "Verifique a existência do Layout Informado(999)!");
  EXPECT_EQ(ms[0].fonte, 20);
  EXPECT_EQ(p.impressos().size(), 0u);
}

TEST(LabelJob, RenderingFailuresUndoWith02And03) {
  JobPlant p;
  // 02: the data query finds nothing for the box.
  p.layout(40, "SELECT NUMERO_CAIXA FROM ZENTA_PCP.LOTE_ENTRADA WHERE NUMERO_CAIXA = :NUMERO_CAIXA AND 1 = 0");
  // The layout has a valid line and field, so it can be loaded. Its query ends in "1 = 0" and
  // returns no row, which leads to reason 02 and not to a faulty layout.
  p.campo(p.linha(40, 1, 0), 1, "V", "NUMERO_CAIXA");
  // 03: an inactive layout.
  TEtiqueta e = p.etiqueta();
  e.idLayoutImpressao = 40;
  auto d = std::make_shared<DelegateGravador>();
  auto job = p.inicia(e, d);
  ASSERT_TRUE(JobPlant::espera(job));
  auto r = job->resultados();
  ASSERT_EQ(r.size(), 1u);
  // Compared by its beginning, because the text goes on with the parameters of the query and these
  // change with the box.
  EXPECT_TRUE(r[0].motivoDesfeita.startsWith("02-Etiqueta não impressa, faça a pesagem novamente.Layout (40) ! Parametros: "));
  e.idLayoutImpressao = 9;
  job = p.inicia(e, d);
  ASSERT_TRUE(JobPlant::espera(job));
  r = job->resultados();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_TRUE(r[0].motivoDesfeita.startsWith("03-Erro ao Imprimir Etiqueta. Verifique Lay-Out de Impressão !\r9 - "));
  EXPECT_EQ(p.entradas(), 0);
  // The two jobs, one for each reason, leave two rows here and no entry.
  EXPECT_EQ(p.inteiro("SELECT COUNT(1) FROM ZENTA_PCP.LOTE_ENTRADA_NAO_IMPRESSA"), 2);
  EXPECT_EQ(p.impressos().size(), 0u);
}

// Three runs of the same template layout: one prints, one finds the printer down (04) and one
// finds the template text empty (03). Each failing run must take its own entry back, so that one
// entry remains out of three.
TEST(LabelJob, TemplateLayoutsPrintAndTheirFailuresDoNotLeaveAnEntryWithoutLabel) {
  JobPlant p;
  TEtiqueta e = p.etiqueta();
  e.idLayoutImpressao = 2;
  auto d = std::make_shared<DelegateGravador>();
  auto job = p.inicia(e, d);
  ASSERT_TRUE(JobPlant::espera(job));
  const auto rotulos = p.impressos(1);
  ASSERT_EQ(rotulos.size(), 1u);
  EXPECT_EQ(JobPlant::caixaDoRotulo(rotulos[0].data), job->resultados().at(0).numeroCaixa);
  EXPECT_TRUE(QString::fromUtf8(rotulos[0].data).contains("Peso Líquido: 18,500 kg"));

  // A printer that is down: the template's transport error, undone with 04.
  e.portaImpressora = portaFechada();
  job = p.inicia(e, d);
  ASSERT_TRUE(JobPlant::espera(job));
  EXPECT_EQ(job->resultados().at(0).motivoDesfeita, "04-Falha na impressão");
  EXPECT_EQ(d->mensagens().back().fonte, 20);
  // A template missing for the station's resolution: undone with 03 and its message.
  e.portaImpressora = p.porta();
  // Empties the template itself while the layout row stays, so the layout is found and the failure
  // comes later, when its text is needed.
  p.c().execute("UPDATE ZENTA_VEN.LAYOUT_EXP SET LAYOUT_ETIQUETA = NULL WHERE ID_LAYOUT_EXP = 2");
  job = p.inicia(e, d);
  ASSERT_TRUE(JobPlant::espera(job));
  const QString m = "O campo Código ZPL 203 dpi do Layout Etiqueta (2) está vazio. Por favor verifique.";
  EXPECT_EQ(d->mensagens().back().texto, m);
  EXPECT_EQ(job->resultados().at(0).motivoDesfeita, "03-" + m);
  EXPECT_EQ(p.entradas(), 1) << "only the printed label's entry remains";
}

// Once the first label has been printed it may already be on the box, so undoing the entry would
// leave a labelled box that the database doesn't know. The entry stays without an undo reason, yet
// the result still says not printed, because the set of labels is incomplete.
TEST(LabelJob, ASecondaryLayoutThatFailsAfterThePrimaryPrintedKeepsTheEntry) {
  JobPlant p;
  TEtiqueta e = p.etiqueta();
  e.idLayoutImpressaoSecundaria = 9;   // inactive: refused
  auto d = std::make_shared<DelegateGravador>();
  auto job = p.inicia(e, d);
  ASSERT_TRUE(JobPlant::espera(job));
  const auto r = job->resultados();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(p.impressos(1).size(), 1u) << "the primary label is on the box";
  EXPECT_EQ(p.entradas(), 1) << "so its entry stays";
  EXPECT_TRUE(r[0].motivoDesfeita.isEmpty());
  EXPECT_FALSE(r[0].impressa);
  EXPECT_FALSE(job->etiqueta().retornoValidacaoTesteira);
  ASSERT_FALSE(d->mensagens().empty());
  EXPECT_TRUE(d->mensagens().back().texto.startsWith("Erro ao Imprimir Etiqueta."));

  // A secondary layout that prints: two labels for the box.
  e.idLayoutImpressaoSecundaria = 2;
  job = p.inicia(e, d);
  ASSERT_TRUE(JobPlant::espera(job));
  EXPECT_TRUE(job->resultados().at(0).impressa);
  // The printer's count runs through the whole test: one label from the first job plus the two of
  // this job.
  EXPECT_EQ(p.impressos(3).size(), 3u);
}

// A second copy reuses an existing box, so a failure must not delete that box. What is taken back
// is the mark SEGUNDA_VIA on the entry; the row in the SEGUNDA_VIA table, which records the
// attempt and its reason, stays.
TEST(LabelJob, ASecondCopyWhosePrimaryLayoutFailsIsUnmarkedAndItsCopyRowStays) {
  JobPlant p;
  p.caixa(700, "000000700007", 20);
  p.c().execute("UPDATE ZENTA_VEN.LAYOUT_EXP SET LAYOUT_ETIQUETA = NULL WHERE ID_LAYOUT_EXP = 2");
  TEtiqueta e = p.etiqueta();
  e.seta2ViaImpressa = true;
  // No new entry and no check: the job works on box 700 as it is, named by both its number and its
  // id.
  e.geraLoteEntrada = false;
  e.validaTesteira = false;
  e.numeroCaixa = "000000700007";
  e.idLoteEntrada = 700;
  e.idMotivoSegundaVia = 1;
  e.idLayoutImpressao = 2;
  auto d = std::make_shared<DelegateGravador>();
  // Makes the recorder log the sending of the label as well. This is the moment when the mark has
  // to be visible in the database.
  d->registraEnvio = true;
  QVariant marcaDuranteImpressao;
  d->aoChamar = [&](const DelegateGravador::Chamada& c) {
    // While the copy is being sent (its messages are shown once the mark was taken back).
    if (c.tipo == "envio" && c.visivel) marcaDuranteImpressao = p.valor("SELECT SEGUNDA_VIA FROM ZENTA_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = 700");
  };
  auto job = p.inicia(e, d);
  ASSERT_TRUE(JobPlant::espera(job));
  // The mark is 1 while the copy is sent and 0 after the failure. Looking at the end state alone
  // could not tell a mark that was taken back from one that was never set.
  EXPECT_EQ(db::toInteger(marcaDuranteImpressao), 1);
  EXPECT_EQ(p.inteiro("SELECT SEGUNDA_VIA FROM ZENTA_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = 700"), 0);
  EXPECT_EQ(p.inteiro("SELECT COUNT(1) FROM ZENTA_PCP.SEGUNDA_VIA WHERE ID_LOTE_ENTRADA = 700"), 1);
  EXPECT_EQ(p.inteiro("SELECT COUNT(1) FROM ZENTA_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = 700"), 1) << "the original box stays";
  EXPECT_EQ(job->resultados().at(0).numeroCaixa, "000000700007");

  // The copy that prints keeps its mark.
  e.idLayoutImpressao = 1;
  job = p.inicia(e, d);
  ASSERT_TRUE(JobPlant::espera(job));
  EXPECT_EQ(p.inteiro("SELECT SEGUNDA_VIA FROM ZENTA_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = 700"), 1);
  // One row from the failed copy and one from the printed copy: each attempt adds its own.
  EXPECT_EQ(p.inteiro("SELECT COUNT(1) FROM ZENTA_PCP.SEGUNDA_VIA WHERE ID_LOTE_ENTRADA = 700"), 2);
  EXPECT_EQ(JobPlant::caixaDoRotulo(p.impressos(1).at(0).data), "000000700007");
}

TEST(LabelJob, TheSlaughterRecordIsFlaggedBeforeTheFieldTableLabelIsSent) {
  JobPlant p;
  TEtiqueta e = p.etiqueta();
  e.setaImpressaoClassificacaoFinalRastreabilidade = true;
  e.cracha = "0101";
  // The slaughter day of the demo carcasses (the day the demo plant was made).
  e.dataAbate = db::toDateTime(p.valor("SELECT DATA_ABATE FROM ZENTA_PEC.REGISTRO_ABATE WHERE ID_REGISTRO_ABATE = 1"));
  auto job = p.inicia(e, std::make_shared<DelegateGravador>());
  ASSERT_TRUE(JobPlant::espera(job));
  EXPECT_EQ(p.inteiro("SELECT IMPRIMIU FROM ZENTA_PEC.REGISTRO_ABATE WHERE ID_REGISTRO_ABATE = 1"), 1);
  // A flag that was never set is null in the database, and NVL counts it as 0. This shows that the
  // neighbouring record was left alone.
  EXPECT_EQ(p.inteiro("SELECT NVL(IMPRIMIU, 0) FROM ZENTA_PEC.REGISTRO_ABATE WHERE ID_REGISTRO_ABATE = 2"), 0);
}

TEST(LabelJob, TheInternalLabelsOfTheRecordGoToItsFirstBoxOnly) {
  JobPlant p;
  for (int i = 1; i <= 2; ++i)
    p.c().execute("INSERT INTO ZENTA_PCP.ETIQUETA_INTERNA (ID_ETIQUETA_INTERNA, CODIGO_BARRA) VALUES (:id, :c)",
                  {{"id", 500 + i}, {"c", QString::number(i)}});
  TEtiqueta e = p.etiqueta();
  e.qtdEtiquetas = 2;
  // Both internal labels belong to the record, which is used for two boxes. The first entry takes
  // both; linking them again to the second would move them away from the box that holds them.
  e.etiquetasInternasCaixa = {{501, "2002", "1"}, {502, "2002", "2"}};
  auto d = std::make_shared<DelegateGravador>();
  auto job = p.inicia(e, d);
  ASSERT_TRUE(JobPlant::espera(job));
  ASSERT_EQ(job->fim(), labels::TGeraEtiquetaTesteira::Fim::Concluido) << job->motivoFim().toStdString();
  ASSERT_EQ(job->resultados().size(), 2u);
  const QVariant primeira = job->resultados().at(0).idLoteEntrada;
  const QVariant segunda = job->resultados().at(1).idLoteEntrada;
  EXPECT_EQ(p.inteiro("SELECT COUNT(1) FROM ZENTA_PCP.ETIQUETA_INTERNA WHERE ID_LOTE_ENTRADA = :id", {{"id", primeira}}), 2);
  EXPECT_EQ(p.inteiro("SELECT COUNT(1) FROM ZENTA_PCP.ETIQUETA_INTERNA WHERE ID_LOTE_ENTRADA = :id", {{"id", segunda}}), 0);
  EXPECT_TRUE(d->mensagens().empty());
}

TEST(LabelJob, AnInternalLabelTakenByAnotherBoxFailsTheEntryAndLeavesTheOthersFree) {
  JobPlant p;
  for (int i = 1; i <= 2; ++i)
    p.c().execute("INSERT INTO ZENTA_PCP.ETIQUETA_INTERNA (ID_ETIQUETA_INTERNA, CODIGO_BARRA) VALUES (:id, :c)",
                  {{"id", 500 + i}, {"c", QString::number(i)}});
  // Another station boxed label 502 after this one read it.
  TEtiqueta outra = p.etiqueta();
  // A fixed number, because the message expected below must name the box that took the label.
  outra.numeroCaixa = "000000777007";
  outra.etiquetasInternasCaixa = {{502, "2002", "2"}};
  auto jo = p.inicia(outra, std::make_shared<DelegateGravador>());
  ASSERT_TRUE(JobPlant::espera(jo));

  TEtiqueta e = p.etiqueta();
  e.etiquetasInternasCaixa = {{501, "2002", "1"}, {502, "2002", "2"}};
  auto d = std::make_shared<DelegateGravador>();
  auto job = p.inicia(e, d);
  ASSERT_TRUE(JobPlant::espera(job));
  EXPECT_EQ(job->fim(), labels::TGeraEtiquetaTesteira::Fim::Encerrado);
  const auto ms = d->mensagens();
  ASSERT_EQ(ms.size(), 1u);
  EXPECT_EQ(ms[0].texto, "Problemas ao gerar Etiqueta Testeira! \rEtiqueta interna já foi lida já na montagem da caixa ( 000000777007)!");
  // Label 501 was free and comes first in the list, but it must not stay linked when 502 is
  // refused. The links and the entry succeed or fail together, so 501 can be used for another box.
  EXPECT_TRUE(db::isNull(p.valor("SELECT ID_LOTE_ENTRADA FROM ZENTA_PCP.ETIQUETA_INTERNA WHERE ID_ETIQUETA_INTERNA = 501")));
  EXPECT_EQ(p.inteiro("SELECT COUNT(1) FROM ZENTA_PCP.LOTE_ENTRADA WHERE NUMERO_CAIXA = :n", {{"n", job->resultados().at(0).numeroCaixa}}), 0);
}

TEST(LabelJob, AFailingPalletRefreshShowsItsMessageAndOtherRefreshErrorsAreIgnored) {
  JobPlant p;
  TEtiqueta e = p.etiqueta();
  e.Q_Resumo = objeto<db::Query>(4);
  e.Q_BuscaPallet = objeto<db::Query>(5);
  auto d = std::make_shared<DelegateGravador>();
  // Each reopening is reported as failed. Two datasets are given, yet one message is expected: the
  // pallet dataset shows its error, and the summary dataset fails silently without stopping the
  // job.
  d->falhaAoReabrir = [](DatasetJob) { return true; };
  auto job = p.inicia(e, d);
  ASSERT_TRUE(JobPlant::espera(job));
  EXPECT_EQ(job->fim(), TGeraEtiquetaTesteira::Fim::Concluido);
  const auto ms = d->mensagens();
  ASSERT_EQ(ms.size(), 1u);
  EXPECT_EQ(ms[0].texto, "Problemas com a impressão da Etiqueta Pallet!");
  EXPECT_EQ(ms[0].fonte, 20);
}

// ---- The job object

TEST(LabelJob, AJobWhoseStarterLetsGoRunsToItsEndAndReleasesItself) {
  JobPlant p;
  // Only a weak pointer is kept, so the returned job loses its owner at the end of this statement.
  // It must keep itself alive until its label is printed and then let go. The release comes some
  // time after the label arrives, so it is polled for up to 20 s.
  std::weak_ptr<TGeraEtiquetaTesteira> fraco = p.inicia(p.etiqueta(), std::make_shared<DelegateGravador>());
  EXPECT_EQ(p.impressos(1).size(), 1u);
  const auto prazo = std::chrono::steady_clock::now() + 20s;
  while (!fraco.expired() && std::chrono::steady_clock::now() < prazo) std::this_thread::sleep_for(5ms);
  EXPECT_TRUE(fraco.expired());
}

TEST(LabelJob, RefusesInternalLabelJobsAndUnknownDatabases) {
  JobPlant p;
  EXPECT_THROW(labels::CriarEtq(p.etiqueta(), true, nullptr), std::invalid_argument);
  TEtiqueta e = p.etiqueta();
  e.dataBaseName = "Outro_Banco";
  EXPECT_THROW(labels::CriarEtq(e, false, nullptr), std::invalid_argument);
  // A refused start must not leave a place in the queue of the print lock, because the jobs after
  // it would wait for a turn that nobody takes.
  EXPECT_FALSE(labels::TFixCriticalSection::instancia().ocupada());
  // A job with neither delegate nor pause still runs; the names of the component are accepted.
  e.dataBaseName = " Data_Base ";
  labels::OpcoesJob o;
  o.pausaConfirmacao = 0ms;
  auto job = labels::CriarEtq(e, false, nullptr, o);
  ASSERT_TRUE(job->WaitFor(60s));
  EXPECT_EQ(job->dataBaseNameThread(), "Data_Base");
  EXPECT_EQ(p.impressos(1).size(), 1u);
}

// ---- The print lock

TEST(TFixCriticalSection, ServesTicketsInOrderAndSkipsGivenUpPlaces) {
  // Three places are taken in the order a, b, c. The second is given up while the first has not
  // yet been served, so the lock has to remember it and pass from a directly to c.
  labels::TFixCriticalSection lock;
  EXPECT_EQ(alignof(labels::TFixCriticalSection) % 64, 0u);
  EXPECT_GE(sizeof(labels::TFixCriticalSection), 64u);
  const auto a = lock.senha();
  const auto b = lock.senha();
  const auto c = lock.senha();
  lock.libera(b);   // b gives up before its turn
  std::vector<int> ordem;
  std::mutex m;
  std::thread tc([&] {
    labels::VezImpressao vez(lock, c);
    std::lock_guard l(m);
    ordem.push_back(3);
  });
  // Gives the thread time to start waiting with the last ticket while the first is still unserved.
  // This makes it likely that the order 1, 3 comes from the lock and not from a thread that
  // started late.
  std::this_thread::sleep_for(50ms);
  {
    labels::VezImpressao vez(lock, a);
    EXPECT_TRUE(lock.ocupada());
    std::lock_guard l(m);
    ordem.push_back(1);
  }
  tc.join();
  EXPECT_EQ(ordem, (std::vector<int>{1, 3}));
  EXPECT_FALSE(lock.ocupada());
  // Three tickets were handed out and all are done, the given-up one included, so the counter
  // stands at 3. A skipped place counts like a served one.
  EXPECT_EQ(lock.atendendo(), 3u);
}

TEST(TravaPortaProcessos, SerialisesALocalDeviceAcrossOpenFilesButNotNetworkPorts) {
  JobPlant p;
  // An empty file name means that no lock between processes is used, as for a network port. For a
  // local device the name ignores case, so "lpt1" and "LPT1" share one lock.
  EXPECT_TRUE(labels::TravaPortaProcessos::arquivoTrava("tcp://127.0.0.1:9100").isEmpty());
  EXPECT_EQ(labels::TravaPortaProcessos::arquivoTrava("lpt1"), labels::TravaPortaProcessos::arquivoTrava("LPT1"));
  std::atomic<bool> segundaEntrou{false};
  // Kept in an optional so that reset() can release the lock in the middle of the test while the
  // second thread is waiting for it.
  std::optional<labels::TravaPortaProcessos> primeira(std::in_place, "LPT1");
  EXPECT_TRUE(primeira->ativa());
  std::thread t([&] {
    labels::TravaPortaProcessos segunda("LPT1");   // another open file: conflicts like another process
    segundaEntrou = true;
  });
  std::this_thread::sleep_for(100ms);
  EXPECT_FALSE(segundaEntrou);
  // Has to come before join(): the thread can't finish its constructor while this lock is held, so
  // the test would wait for itself.
  primeira.reset();
  t.join();
  EXPECT_TRUE(segundaEntrou);
  labels::TravaPortaProcessos rede("tcp://127.0.0.1:9100");
  EXPECT_FALSE(rede.ativa());
}

// ---- The station's delegate

TEST(QtLabelJobDelegate, CallsFromTheJobRunOnTheInterfaceThreadWhileItWaits) {
  // Uses real widgets, because this delegate does touch them. The job calls from its own thread,
  // and the calls have to be carried out on the thread that owns the widgets, which is the one
  // waiting in WaitFor.
  JobPlant p;
  test_support::ScriptedPrompter prompter;
  prompter.expectStandardMessage("Item em Pausa!");
  prompter.expectStandardMessage("Item em Pausa!");
  p.c().execute("UPDATE ZENTA_PCP.ITEM_TABELA_PCP SET SITUACAO = 'P' WHERE ID_ITEM_TABELA_PCP = 11");
  auto delegate = labels::QtLabelJobDelegate::cria();
  QProgressBar barra;
  QStatusBar status;
  QWidget painel;
  TEtiqueta e = p.etiqueta();
  e.qtdEtiquetas = 2;
  e.BarraProgressao = labels::RefTela<QProgressBar>(&barra);
  e.BarraStatus = labels::RefTela<QStatusBar>(&status);
  e.pnlConfirmaPesagem = labels::RefTela<QWidget>(&painel);
  e.validaTesteira = true;
  auto job = p.inicia(e, delegate, 10ms);
  // Waiting on the interface thread serves the job's calls (a plain wait would never end).
  ASSERT_TRUE(job->WaitFor(60s));
  EXPECT_TRUE(prompter.allShown());
  EXPECT_EQ(barra.maximum(), 2);
  // Both labels are refused, yet the bar reaches 2 of 2: progress counts the labels handled, not
  // the ones printed.
  EXPECT_EQ(barra.value(), 2);
  EXPECT_EQ(status.currentMessage(), "Etiquetas Impressas: 2 de 2");
  EXPECT_EQ(prompter.shown().at(0).fontSize, 35);
  EXPECT_TRUE(prompter.shown().at(0).errorSound);
  EXPECT_TRUE(painel.isHidden()) << "no label printed, no confirmation";
}

TEST(QtLabelJobDelegate, ReopensDatasetsOnItsThread) {
  JobPlant p;
  auto delegate = labels::QtLabelJobDelegate::cria();
  // The production balance comes back on the product it showed, or closed when it is gone.
  db::Query saldo(p.database());
  saldo.setSql("SELECT CODIGO_PRODUTO FROM ZENTA_VEN.PRODUTO WHERE SEQUENCIAL_PRODUTO IN (1, 2, 3) ORDER BY CODIGO_PRODUTO");
  saldo.open();
  // Moves to the second product. Reopening puts a query back on its first row, so a test standing
  // there could not tell a restored position from a lost one.
  saldo.next();
  const QString mostrado = saldo.fieldByName("CODIGO_PRODUTO").asString();
  std::atomic<bool> feito{false};
  std::thread t([&] {
    delegate->reabreDataset(labels::RefTela<db::Query>(&saldo), DatasetJob::SaldoProducao);
    feito = true;
  });
  // The other thread stays blocked inside reabreDataset until this thread serves the call. Joining
  // it directly would leave each waiting for the other, so the loop serves calls until the flag is
  // set.
  while (!feito) {
    delegate->atendePendentes();   // the call waits for this (its) thread
    std::this_thread::sleep_for(1ms);
  }
  t.join();
  EXPECT_EQ(saldo.fieldByName("CODIGO_PRODUTO").asString(), mostrado);
  // Changes the code of the product that was shown, so the reopened query can't find it again. The
  // delegate then closes the dataset instead of leaving it on a different product.
  p.c().execute("UPDATE ZENTA_VEN.PRODUTO SET CODIGO_PRODUTO = 99002 WHERE CODIGO_PRODUTO = :c", {{"c", mostrado}});
  delegate->reabreDataset(labels::RefTela<db::Query>(&saldo), DatasetJob::SaldoProducao);   // on its own thread: direct
  EXPECT_FALSE(saldo.active());
}

TEST(QtLabelJobDelegate, ACallAfterItWasSwitchedOffDoesNothing) {
  auto delegate = labels::QtLabelJobDelegate::cria();
  QProgressBar barra;
  // After this the delegate must ignore calls, since the screen objects may already be gone. The
  // bar keeps its own range and value and takes neither the 5 nor the 3.
  delegate->desliga();
  delegate->progresso(labels::RefTela<QProgressBar>(&barra), 5, 3);
  EXPECT_NE(barra.value(), 3);
  EXPECT_NE(barra.maximum(), 5);
}

}  // namespace
