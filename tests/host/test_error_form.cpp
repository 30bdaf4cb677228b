// The error form: translation through the database, the technical text on the clipboard, the
// accounting path with its list and report, and the routing of uncaught errors.
#include "host/accounting_inconsistency.h"
#include "host/accounting_inconsistency_report.h"
#include "host/conexao_perdida.h"
#include "host/error_form.h"
#include "host/session_services.h"
#include "host_fixture.h"
#include "message_fixture.h"
#include "modal_script.h"
#include "platform/db/error.h"
#include "platform/db/plant_file.h"
#include "platform/db/query.h"
#include "qt_gtest.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QThread>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <atomic>
#include <functional>
#include "platform/db/commit_outcome.h"
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <thread>

using testing_support::BoundLibrary;
using testing_support::ModalScript;
using testing_support::UnitOverride;
using Kind = db::StoredUnits::Kind;

namespace {

// Both names are registered as procedures by Contabilidade, whose lambdas then answer the calls
// that the accounting path makes to them.
const char* const Grava = "ZENTA_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA";
const char* const Zera = "ZENTA_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA";

// One row for INCONSISTENCIA_CONTABILIZACAO, with the members in the column order of the INSERT
// below. The list shows a date stored as "2026-12-14 00:00:00" as 14/12/2026.
struct Inconsistencia {
  int empresa;
  QString data;   // storage form
  QString chave, especie, documento, descricao;
};

// The accounting units of the database: "grava" stores the inconsistencies the accounting left
// pending (`pendentes`), "zera" forgets them. Calls are counted.
class Contabilidade {
 public:
  // Filled by a test before Translate; "grava" writes the entries to the table and leaves the
  // vector as it is, "zera" empties it.
  std::vector<Inconsistencia> pendentes;
  int gravou = 0;
  int zerou = 0;

  // Both lambdas capture this, so the object must stay at its address for as long as its units can
  // be called.
  Contabilidade()
      : grava_(QString::fromLatin1(Grava), Kind::Procedure,
               [this](db::UnitCall& call) {
                 // Counted before the inserts, so a call whose INSERT throws is still seen by the
                 // test.
                 ++gravou;
                 // The inserts run on the connection that called the unit, and so take part in the
                 // caller's transaction state.
                 for (const auto& i : pendentes)
                   call.connection.execute(
                       "INSERT INTO ZENTA_FIS.INCONSISTENCIA_CONTABILIZACAO "
                       "(CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO) "
                       "VALUES (:E, :D, :C, :S, :N, :X)",
                       {{"E", i.empresa}, {"D", i.data}, {"C", i.chave}, {"S", i.especie}, {"N", i.documento},
                        {"X", i.descricao}});
                 return QVariant();
               }),
        zera_(QString::fromLatin1(Zera), Kind::Procedure, [this](db::UnitCall&) {
          // Empties the vector alone and never touches the table. A test that finds no rows
          // afterwards has therefore proved that they left the table by some other step than this
          // procedure.
          ++zerou;
          pendentes.clear();
          return QVariant();
        }) {}

 private:
  // Declared after the vector and the counters, so the overrides are destroyed first and their
  // lambdas never refer to members that are already gone.
  UnitOverride grava_;
  UnitOverride zera_;
};

// Gives each test a bound plant with one company and a working translation function. The forms
// under test read the same database that the helper methods query directly.
class ErrorForm : public ::testing::Test {
 protected:
  // Company 1 is the one the list tests select with SET_EMPRESA(1). Its name is stored in mixed
  // case, while the list is expected to give it in capitals, accented letter included:
  // "FRIGORÍFICO MODELO".
  void SetUp() override {
    lib.plant.connection().execute(
        "INSERT INTO ZENTA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Frigorífico Modelo')");
  }
  int linhasInconsistencia() {
    return static_cast<int>(db::toInteger(
        lib.plant.connection().selectValue("SELECT COUNT(*) FROM ZENTA_FIS.INCONSISTENCIA_CONTABILIZACAO")));
  }
  // Calls the database function directly, so the tests compare the form with whatever the database
  // answers and need no copy of the translated text.
  QString traducao(const QString& texto) {
    return db::toText(lib.plant.connection().selectValue("SELECT zenta.pkg_erro.mensagem_erro(:t) FROM DUAL", {{"t", texto}}));
  }
  BoundLibrary lib;
  // The comma expression runs ensureMensagemErro() while the fixture is being constructed; the
  // true only gives the member a value. It must stay below lib, since members are initialised in
  // the order of their declaration.
  bool translation_ = (testing_support::ensureMensagemErro(), true);
};

// The memo must show the translated text while sMensagemTecnica keeps the original one unchanged.
TEST_F(ErrorForm, ShowsTheDatabaseTranslationAndKeepsTheTechnicalText) {
  const QString erro = "ORA-00001: restrição exclusiva (ZENTA_PCP.PK_LOTE_ENTRADA) violada";
  host::TF_Erro form;
  ModalScript script;
  // Queued before Translate, because the form is shown and closed within that call. The handler
  // has to end with something that closes the form.
  script.then<host::TF_Erro>([&](host::TF_Erro* f) {
    EXPECT_EQ(f, &form);
    EXPECT_EQ(f->windowTitle(), "Mensagem");
    EXPECT_TRUE(f->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(f->Memo1->isReadOnly());
    EXPECT_EQ(f->Memo1->toPlainText(), traducao(erro));
    EXPECT_EQ(f->sMensagemTecnica, erro);
    EXPECT_EQ(f->SpeedButton1->text(), "&OK");
    f->SpeedButton1->click();
  });
  // This call passes an exception instead of a text. toStdString() gives UTF-8, so the accented
  // letters of "restrição" survive only if what() is read back as UTF-8, which the comparison with
  // erro checks.
  form.Translate(nullptr, std::runtime_error(erro.toStdString()));
  EXPECT_EQ(script.shown(), 1);
  EXPECT_FALSE(form.isVisible());
}

TEST_F(ErrorForm, CopiesTheTechnicalInformationWithItsExactMarkerLines) {
  host::TF_Erro form;
  ModalScript script;
  script.then<host::TF_Erro>([](host::TF_Erro* f) {
    // Copying comes first, while the form is open; Fechar1 then closes it and lets Translate
    // return.
    f->CopiarInformacoesTecnicas1->trigger();
    f->Fechar1->trigger();
  });
  form.Translate(nullptr, QStringLiteral("ORA-01400: não é possível inserir NULL"));
  const QStringList lines = QGuiApplication::clipboard()->text().split('\n');
  // An assertion and not an expectation, because lines[0] to lines[4] are read next and a shorter
  // text would be indexed out of range.
  ASSERT_GE(lines.size(), 5);
  EXPECT_EQ(lines[0], "****** Mensagem Exibida ******");
  EXPECT_EQ(lines[1], traducao("ORA-01400: não é possível inserir NULL"));
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3], "****** Mensagem Técnica ******");
  EXPECT_EQ(lines[4], "ORA-01400: não é possível inserir NULL");
  // The form still gives the same text after it has closed, so the clipboard and
  // informacoesTecnicas() can be compared here.
  EXPECT_EQ(form.informacoesTecnicas(), QGuiApplication::clipboard()->text());
  // The memo's pop-up menu offers both items.
  EXPECT_TRUE(form.Memo1->actions().contains(form.CopiarInformacoesTecnicas1));
  EXPECT_TRUE(form.Memo1->actions().contains(form.Fechar1));
  EXPECT_EQ(form.CopiarInformacoesTecnicas1->text(), "Copiar informações técnicas");
  EXPECT_EQ(form.Fechar1->text(), "Fechar");
}

TEST_F(ErrorForm, OkFecharAndEnterInTheMemoClose) {
  // The Enter case sends the key to the read-only memo itself and not to the button, so it covers
  // the state in which the memo has the focus.
  const std::vector<std::pair<const char*, std::function<void(host::TF_Erro*)>>> ways{
      {"&OK", [](host::TF_Erro* f) { f->SpeedButton1->click(); }},
      {"Fechar", [](host::TF_Erro* f) { f->Fechar1->trigger(); }},
      {"Enter", [](host::TF_Erro* f) { QTest::keyClick(f->Memo1, Qt::Key_Return); }},
  };
  for (const auto& [name, close] : ways) {
    SCOPED_TRACE(name);
    // A new form for each way, so that result() cannot still hold the Accepted of the turn before.
    host::TF_Erro form;
    ModalScript script;
    script.then<host::TF_Erro>(close);
    form.Translate(nullptr, QStringLiteral("erro"));
    EXPECT_FALSE(form.isVisible());
    // All three ways end as Accepted, the "Fechar" menu item included; none of them counts as a
    // cancel.
    EXPECT_EQ(form.result(), QDialog::Accepted);
  }
}

TEST_F(ErrorForm, AccountingErrorWithoutInconsistenciesShowsNothingAndClearsThem) {
  Contabilidade contabilidade;
  // A script without handlers: no modal form is expected, and shown() must stay at 0.
  ModalScript nothingMayShow;
  host::TF_Erro form;
  // The CTB_ONLINE in the text sends the error down the accounting path. With pendentes empty,
  // "grava" stores nothing, so there is no list to show, yet "zera" still runs once.
  form.Translate(nullptr, QStringLiteral("ORA-20001: CTB_ONLINE - lançamento sem conta contábil"));
  EXPECT_EQ(nothingMayShow.shown(), 0);
  EXPECT_EQ(contabilidade.gravou, 1);
  EXPECT_EQ(contabilidade.zerou, 1);
  EXPECT_TRUE(form.sMensagemTecnica.isEmpty()) << "the error form takes no part in an accounting error";
}

TEST_F(ErrorForm, AccountingErrorListsTheInconsistenciesThenClearsThem) {
  // Selects the session company, whose name the list shows in its heading.
  lib.plant.connection().execute("BEGIN ZENTA.PKG_ZENTA.SET_EMPRESA(1); END;");
  Contabilidade contabilidade;
  // Longer than the 250 characters the grid shows, so the row of NF-9 proves the cut.
  const QString longa = QString(300, QChar('x'));
  // Deliberately out of order: the later date comes first and NFS stands before CTE. Sorted by
  // date and then kind, the rows become CT-1 (14/12, CTE), NF-9 (14/12, NFS) and NF-10 (15/12,
  // NFE), which insertion order could not give.
  contabilidade.pendentes = {
      {1, "2026-12-15 00:00:00", "NF-10", "NFE", "10", "conta de receita ausente"},
      {1, "2026-12-14 00:00:00", "NF-9", "NFS", "9", longa},
      {1, "2026-12-14 00:00:00", "CT-1", "CTE", "1", "centro de custo inválido"},
  };
  ModalScript script;
  script.then<host::TF_ProcessarContabilizacaoInconsistencia>([&](host::TF_ProcessarContabilizacaoInconsistencia* f) {
    EXPECT_EQ(f->windowTitle(), "Inconsistências Contábeis");
    EXPECT_EQ(f->sEmpresaContabil, "FRIGORÍFICO MODELO");
    // The period is not the span of the rows: two of them are dated 14/12, yet both ends are
    // expected to be 15/12.
    EXPECT_EQ(f->sPeriodoContabil, "15/12/2026 a 15/12/2026");
    auto* model = f->DBGrid1->model();
    // Checked with an assertion because the index() calls below need three rows.
    ASSERT_EQ(model->rowCount(), 3);
    QStringList titles;
    for (int c = 0; c < model->columnCount(); ++c) titles << model->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titles, (QStringList{"Empresa", "Data", "Chave", "Espécie", "Documento", "Descrição"}));
    // Ordered by date, then kind.
    EXPECT_EQ(model->index(0, 2).data().toString(), "CT-1");
    EXPECT_EQ(model->index(1, 2).data().toString(), "NF-9");
    EXPECT_EQ(model->index(2, 2).data().toString(), "NF-10");
    EXPECT_EQ(model->index(0, 1).data().toString(), "14/12/2026");
    EXPECT_EQ(model->index(1, 5).data().toString(), QString(250, QChar('x'))) << "the grid shows 250 characters";
    EXPECT_EQ(f->lblTotalEmpresa->text(), "3");
    EXPECT_EQ(f->B_Imprime->text(), "&Imprime");
    // Closing the list lets Translate go on to "zera", which is why the counter and the table are
    // checked only after the call.
    f->B_Sair->click();
  });
  host::TF_Erro form;
  form.Translate(nullptr, QStringLiteral("ORA-20001: CTB_ONLINE"));
  EXPECT_EQ(script.shown(), 1);
  EXPECT_EQ(contabilidade.zerou, 1);
  // The "zera" of this test leaves the table alone, so this shows that the stored rows are gone
  // without its help.
  EXPECT_EQ(linhasInconsistencia(), 0);
}

TEST_F(ErrorForm, AccountingInconsistenciesAreClearedAlsoWhenTheListFails) {
  Contabilidade contabilidade;
  contabilidade.pendentes = {{1, "2026-12-15 00:00:00", "NF-1", "NFE", "1", "sem conta"}};
  // The list cannot read the session company.
  UnitOverride semEmpresa("ZENTA.PKG_ZENTA.GET_EMPRESA", Kind::Function, [](db::UnitCall&) -> QVariant {
    // Thrown when the list asks for the session company, which happens after "grava" has stored
    // the row.
    throw db::Error(QStringLiteral("ORA-03113: fim de arquivo no canal de comunicação"));
  });
  ModalScript nothingMayShow;
  host::TF_Erro form;
  // The error of the list reaches the caller, but the clearing has to happen on the way out.
  // Without it the inconsistency of this attempt would turn up in the list of the next accounting
  // error.
  EXPECT_THROW(form.Translate(nullptr, QStringLiteral("CTB_ONLINE")), db::Error);
  EXPECT_EQ(contabilidade.gravou, 1);
  EXPECT_EQ(contabilidade.zerou, 1);
  EXPECT_EQ(linhasInconsistencia(), 0);
}

TEST_F(ErrorForm, UncaughtErrorsReachTheFormButSilentStopsNever) {
  // Creates the shared form that F_Erro() returns; the handler further down checks that the error
  // is shown in exactly this one.
  host::createErrorForm();
  ASSERT_NE(host::F_Erro(), nullptr);
  {
    ModalScript nothingMayShow;
    // SilentStop is sent through both entrances, as a captured exception here and thrown inside
    // guarded() on the next line. Neither may open a form.
    host::handleUncaughtException(std::make_exception_ptr(ui::SilentStop{}));
    host::guarded([] { ui::silentStop(); });
    EXPECT_EQ(nothingMayShow.shown(), 0);
  }
  {
    // Each script lives in its own block, so the one that expects nothing is gone before an error
    // that does show the form.
    ModalScript script;
    script.then<host::TF_Erro>([](host::TF_Erro* f) {
      EXPECT_EQ(f, host::F_Erro());
      EXPECT_EQ(f->sMensagemTecnica, "ORA-00942: a tabela ou view não existe");
      f->SpeedButton1->click();
    });
    host::guarded([] { throw db::Error(QStringLiteral("ORA-00942: a tabela ou view não existe")); });
    EXPECT_EQ(script.shown(), 1);
  }
  // Also resets the pointer, so F_Erro() gives null afterwards and not the address of a deleted
  // form.
  host::freeErrorForm();
  EXPECT_EQ(host::F_Erro(), nullptr);
}

// A lost plant connection is no error to close: with a notice bar listening it goes there (from
// the interface thread and from another one), never to a modal form; other errors still reach the
// form, and without a listener the loss is shown there as before.
TEST_F(ErrorForm, ALostConnectionGoesToTheNoticeBarInsteadOfTheForm) {
  host::createErrorForm();
  // The NotConnected code is what sets this error apart from the ORA-00942 used later, which goes
  // to the form even while a listener is registered.
  const db::Error perdida(db::Error::NotConnected, QStringLiteral("the connection to the plant database server was lost"));
  QStringList avisos;
  // The returned key is kept because the second turn of the loop below needs it to remove this
  // listener. The lambda fills a local list, so it must not stay registered after the test.
  const int chave = host::adicionarAvisoConexaoPerdida([&](const QString& t) {
    // Holds for the notice raised by the worker too: it has to be handed over to the interface
    // thread before the listener runs.
    EXPECT_EQ(QThread::currentThread(), qApp->thread());
    avisos << t;
  });
  {
    ModalScript nothingMayShow;
    host::guarded([&] { throw perdida; });
    // An unknown commit outcome also counts as a lost connection. Only its message "sem resposta"
    // reaches the listener; the "771" does not.
    host::handleUncaughtException(std::make_exception_ptr(db::CommitOutcomeUnknown(QStringLiteral("771"), QStringLiteral("sem resposta"))));
    // Started after the two calls above, so its notice is expected last in the list.
    std::thread worker([&] { host::handleUncaughtError(perdida); });
    // The loop processes events because the worker's notice has to arrive on this thread. It ends
    // at three notices or after 20 seconds, so a missing notice fails the test instead of hanging
    // it. The join comes after the loop, since a worker waiting for this thread could not finish
    // if this thread were already waiting for the worker.
    QElapsedTimer t;
    t.start();
    while (avisos.size() < 3 && t.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    worker.join();
    EXPECT_EQ(nothingMayShow.shown(), 0);
  }
  EXPECT_EQ(avisos, (QStringList{perdida.message(), QStringLiteral("sem resposta"), perdida.message()}));
  // The first turn keeps the listener and throws an ordinary database error; the second removes it
  // and throws the lost connection. Both must end in the form.
  for (const bool escutando : {true, false}) {
    if (!escutando) host::removerAvisoConexaoPerdida(chave);
    ModalScript script;
    script.then<host::TF_Erro>([](host::TF_Erro* f) { f->SpeedButton1->click(); });
    host::guarded([&] {
      if (escutando) throw db::Error(QStringLiteral("ORA-00942: a tabela ou view não existe"));
      throw perdida;
    });
    EXPECT_EQ(script.shown(), 1);
  }
  // Still the three notices from before: neither turn of the loop added one.
  EXPECT_EQ(avisos.size(), 3);
  host::freeErrorForm();
}

TEST_F(ErrorForm, AnErrorOfAnotherThreadIsShownOnTheInterfaceThread) {
  ModalScript script;
  // Atomic because the worker sets it while this thread polls it.
  std::atomic<bool> done{false};
  // Filled in by the handler and compared only after the join, when no other thread can still be
  // writing to it.
  QThread* shownOn = nullptr;
  script.then<host::TF_Erro>([&](host::TF_Erro* f) {
    shownOn = QThread::currentThread();
    EXPECT_EQ(f->sMensagemTecnica, "erro do trabalho de etiqueta");
    f->SpeedButton1->click();
  });
  std::thread worker([&] {
    host::handleUncaughtError(QStringLiteral("erro do trabalho de etiqueta"));
    // Set once handleUncaughtError has returned, so the loop below keeps serving events for the
    // whole time the worker may depend on them.
    done = true;
  });
  // Processing events is what allows the form to open here on behalf of the worker. The 20 seconds
  // bound the wait if it never does.
  QElapsedTimer t;
  t.start();
  while (!done && t.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  worker.join();
  EXPECT_EQ(shownOn, qApp->thread());
  EXPECT_EQ(script.shown(), 1);
}

TEST_F(ErrorForm, AnErrorWhoseTranslationFailsIsStillShown) {
  // Replaces the translation function for the rest of the test, so the attempts below to translate
  // an error raise a second one.
  UnitOverride quebrada("ZENTA.PKG_ERRO.MENSAGEM_ERRO", Kind::Function, [](db::UnitCall&) -> QVariant {
    throw db::Error(QStringLiteral("ORA-06508: PL/SQL: unidade chamada não encontrada"));
  });
  // Used only for the direct call, which must throw; the second half of the test goes through
  // handleUncaughtError, which has to catch the same failure.
  host::TF_Erro direct;
  EXPECT_THROW(direct.Translate(nullptr, QStringLiteral("erro original")), db::Error)
      << "Translate itself does not catch";
  ModalScript script;
  script.then<host::TF_Erro>([](host::TF_Erro* f) {
    // With no translation to show, the memo falls back to the original text. The technical text
    // carries both errors, so the reason for the missing translation is not lost.
    EXPECT_EQ(f->Memo1->toPlainText(), "erro original");
    EXPECT_TRUE(f->sMensagemTecnica.contains("erro original"));
    EXPECT_TRUE(f->sMensagemTecnica.contains("ORA-06508"));
    f->SpeedButton1->click();
  });
  host::handleUncaughtError(QStringLiteral("erro original"));
  EXPECT_EQ(script.shown(), 1);
}

// ---- the printed report

QString pdfText(const QString& pdf, int page = 0) {
  // Extracts the text of the whole PDF, or of a single page when page is 1 or more. An absent tool
  // is recorded as a failure and gives an empty text.
  const QString tool = QStandardPaths::findExecutable("pdftotext");
  if (tool.isEmpty()) {
    ADD_FAILURE() << "pdftotext (poppler-utils) is needed to read the report";
    return {};
  }
  // The layout mode keeps a label and its value on one line, padded with a varying number of
  // spaces. That is why the tests match "Empresa:" and the name with \s+ between them.
  QStringList args{"-layout", "-enc", "UTF-8"};
  // The same number as first and last page limits the output to that one page.
  if (page > 0) args << "-f" << QString::number(page) << "-l" << QString::number(page);
  // The final "-" makes the tool write to standard output, which is read back below as UTF-8 to
  // match the -enc argument.
  args << pdf << "-";
  QProcess p;
  p.start(tool, args);
  p.waitForFinished(30000);
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  return QString::fromUtf8(p.readAllStandardOutput());
}

TEST(InconsistencyReport, PrintsItsHeadersRowsAndTotalIntoAPdf) {
  QTemporaryDir dir;
  host::RelatorioInconsistencias r;
  r.empresa = "FRIGORÍFICO MODELO";
  r.periodo = "15/12/2026 a 15/12/2026";
  // Each row gives company, date, key, kind, document and description, in the order of the column
  // titles checked below.
  r.linhas = {{"1", "14/12/2026", "NF-9", "NFS", "9", "conta de receita ausente"},
              {"1", "15/12/2026", "CT-1", "CTE", "1", "centro de custo inválido"}};
  const QString pdf = dir.filePath("inconsistencias.pdf");
  // The return value is the number of pages; two rows fit on one.
  EXPECT_EQ(r.salvaPdf(pdf), 1);
  const QString text = pdfText(pdf);
  EXPECT_TRUE(text.contains("Relação Inconsistências Contabilização")) << text.toStdString();
  EXPECT_TRUE(text.contains(QRegularExpression("Empresa:\\s+FRIGORÍFICO MODELO")));
  EXPECT_TRUE(text.contains(QRegularExpression("Período:\\s+15/12/2026 a 15/12/2026")));
  for (const char* title : {"Empresa", "Data", "Chave", "Espécie", "Documento", "Descrição"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(title))) << title;
  EXPECT_TRUE(text.contains("centro de custo inválido"));
  EXPECT_TRUE(text.contains("NF-9"));
  EXPECT_TRUE(text.contains("Total de inconsistências: 2"));
}

TEST(InconsistencyReport, RepeatsTheHeadersOnEveryPage) {
  QTemporaryDir dir;
  host::RelatorioInconsistencias r;
  r.empresa = "FRIGORÍFICO MODELO";
  r.periodo = "01/12/2026 a 15/12/2026";
  // 120 rows with long descriptions, enough to run over one page. arg() is applied after
  // repeated(3) and replaces all three %1 at once, so the number appears three times in each
  // description.
  for (int i = 1; i <= 120; ++i)
    r.linhas.push_back({"1", "15/12/2026", QString("NF-%1").arg(i), "NFE", QString::number(i),
                        QString("descrição longa da inconsistência número %1 ").repeated(3).arg(i)});
  const QString pdf = dir.filePath("longo.pdf");
  const int pages = r.salvaPdf(pdf);
  // With a single page the last page would also be the first, and finding the headers there would
  // prove nothing about repeating them.
  ASSERT_GT(pages, 1);
  const QString last = pdfText(pdf, pages);
  EXPECT_TRUE(last.contains("Relação Inconsistências Contabilização"));
  EXPECT_TRUE(last.contains("Período:"));
  EXPECT_TRUE(last.contains(QString("Página %1").arg(pages)));
  // The total stands on the last page but counts the rows of all pages.
  EXPECT_TRUE(last.contains("Total de inconsistências: 120"));
  const QString all = pdfText(pdf);
  // The trailing space matters: without it "NF-10" or "NF-100" would match too, and a lost first
  // row would go unnoticed.
  EXPECT_TRUE(all.contains("NF-1 ")) << "first row";
  EXPECT_TRUE(all.contains("NF-120")) << "last row";
}

TEST_F(ErrorForm, TheListPrintsItsRowsWithTheCompanyAndPeriod) {
  lib.plant.connection().execute("BEGIN ZENTA.PKG_ZENTA.SET_EMPRESA(1); END;");
  // The row is inserted directly, without the accounting units, so the list is tested apart from
  // Translate.
  lib.plant.connection().execute(
      "INSERT INTO ZENTA_FIS.INCONSISTENCIA_CONTABILIZACAO (CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, "
      "DESCRICAO_ERRO) VALUES (1, '2026-12-15 00:00:00', 'NF-77', 'NFE', '77', 'histórico padrão ausente')");
  host::TF_ProcessarContabilizacaoInconsistencia lista;
  // Reads the table into the list, which is never shown here; relatorio() then takes the company,
  // the period and the rows from it.
  lista.reabreLista();
  const auto r = lista.relatorio();
  EXPECT_EQ(r.empresa, "FRIGORÍFICO MODELO");
  EXPECT_EQ(r.periodo, "15/12/2026 a 15/12/2026");
  // Has to be an assertion, since linhas[0] is read next.
  ASSERT_EQ(r.linhas.size(), 1u);
  EXPECT_EQ(r.linhas[0].data, "15/12/2026");
  EXPECT_EQ(r.linhas[0].descricao, "histórico padrão ausente");
  QTemporaryDir dir;
  r.salvaPdf(dir.filePath("lista.pdf"));
  const QString text = pdfText(dir.filePath("lista.pdf"));
  EXPECT_TRUE(text.contains("NF-77"));
  EXPECT_TRUE(text.contains("histórico padrão ausente"));
  // "&Imprime" opens the print preview of the report.
  ModalScript script;
  // Queued before the click, because the preview opens within it; reject() closes the preview
  // without printing.
  script.then<QPrintPreviewDialog>([](QPrintPreviewDialog* d) { d->reject(); });
  lista.B_Imprime->click();
  EXPECT_EQ(script.shown(), 1);
}

}  // namespace

// ---- errors whose operator text hides the database's own error

namespace {

// Collects the warnings written to the log while it exists.
class LogCapturado {
 public:
  // Starts from an empty list, so a message captured by an earlier instance cannot satisfy
  // contem().
  LogCapturado() {
    linhas().clear();
    // A Qt message handler is a plain function pointer, so the lambda cannot capture this and
    // writes to the static list instead. While it is installed, the earlier handler receives
    // nothing.
    anterior_ = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) { linhas() << m; });
  }
  ~LogCapturado() { qInstallMessageHandler(anterior_); }
  static QStringList& linhas() {
    static QStringList l;
    return l;
  }
  bool contem(const QString& texto) const {
    for (const QString& l : linhas())
      if (l.contains(texto)) return true;
    return false;
  }

 private:
  QtMessageHandler anterior_ = nullptr;
};

// One way in which drawing a number can fail. The function throws the cause, either as a db::Error
// or as a std::runtime_error, so the test catches it as std::exception.
struct CasoSequencia {
  const char* nome;
  std::function<void()> lancar;   // the database's error behind the draw
  const char* operador;           // the text the operator sees
};

}  // namespace

TEST(ErroProximoSequencial, KeepsTheOperatorTextAndCarriesTheDatabasesError) {
  // The two server cases throw a std::runtime_error, which carries no error code, so they can be
  // told apart only by their text. They must give the same operator text as the SQLite case of the
  // same kind.
  const CasoSequencia casos[] = {
      {"sequence missing", [] { throw db::Error(db::Error::NoSuchSequence, "sequence ZENTA_PCP.SQ_X does not exist"); },
       "Sequence ZENTA_PCP.SQ_X não existe!"},
      {"database busy", [] { throw db::Error(5, "cannot draw from sequence ZENTA_PCP.SQ_X: database is locked"); },
       "Banco de dados ocupado! A caixa não foi registrada (Sequence ZENTA_PCP.SQ_X). Tente novamente; se persistir, informe o "
       "suporte técnico."},
      {"lock not available (server)", [] { throw std::runtime_error("ERROR:  canceling statement due to lock timeout (55P03)"); },
       "Banco de dados ocupado! A caixa não foi registrada (Sequence ZENTA_PCP.SQ_X). Tente novamente; se persistir, informe o "
       "suporte técnico."},
      {"disk full (SQLite)", [] { throw db::Error(13, "cannot draw from sequence ZENTA_PCP.SQ_X: database or disk is full"); },
       "Disco cheio! Não há espaço para gravar no banco de dados (Sequence ZENTA_PCP.SQ_X). Informe o suporte técnico."},
      {"disk full (server)", [] { throw std::runtime_error("could not extend file \"base/1/2\": No space left on device"); },
       "Disco cheio! Não há espaço para gravar no banco de dados (Sequence ZENTA_PCP.SQ_X). Informe o suporte técnico."},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    // A new capture for each case, so the logged cause has to come from this case and not from the
    // one before.
    LogCapturado log;
    try {
      c.lancar();
    } catch (const std::exception& causa) {
      // The name is passed with a space on each side, while the expected texts contain it without
      // them, so it has to be trimmed. The error is returned and not thrown.
      const db::Error e = host::ErroProximoSequencial(QStringLiteral(" ZENTA_PCP.SQ_X "), causa);
      EXPECT_EQ(e.message().toStdString(), c.operador);
      // The two texts stay apart: message() is what the operator reads, detail() the unchanged
      // text of the cause.
      EXPECT_EQ(e.detail(), QString::fromUtf8(causa.what()));
      EXPECT_TRUE(log.contem(QString::fromUtf8(causa.what()))) << "the cause is written to the log";
    }
  }
}

TEST_F(ErrorForm, ASequenceThatCannotBeDrawnShowsTheDatabasesErrorAsTechnicalInformation) {
  host::createErrorForm();
  LogCapturado log;
  ModalScript script;
  script.then<host::TF_Erro>([&](host::TF_Erro* f) {
    EXPECT_EQ(f->Memo1->toPlainText(), "Sequence ZENTA_PCP.SQ_FALTANDO não existe!");
    const QString tecnica = f->informacoesTecnicas();
    // The technical information holds both the operator text and the database's own error, whereas
    // the memo shows the first alone.
    EXPECT_TRUE(tecnica.contains("Sequence ZENTA_PCP.SQ_FALTANDO não existe!")) << tecnica.toStdString();
    EXPECT_TRUE(tecnica.contains("sequence ZENTA_PCP.SQ_FALTANDO does not exist")) << tecnica.toStdString();
    f->SpeedButton1->click();
  });
  // ProximoSequencial throws, and guarded() carries the error to the form, the route an uncaught
  // error takes.
  host::guarded([] { host::ProximoSequencial(QStringLiteral("ZENTA_PCP.SQ_FALTANDO")); });
  EXPECT_EQ(script.shown(), 1);
  EXPECT_TRUE(log.contem("sequence ZENTA_PCP.SQ_FALTANDO does not exist"));
  host::freeErrorForm();
}

// The box number drawn while another station holds the plant file beyond the busy wait: the
// operator reads that the database is busy and the box was not recorded, not that the sequence
// is missing.
TEST_F(ErrorForm, ABoxNumberDrawnWhileTheDatabaseStaysLockedSaysItIsBusy) {
  host::createErrorForm();
  // A second native connection to the same file plays the other station.
  sqlite3* outra = db::PlantFile::openNative(lib.plant.path(), false);
  // BEGIN IMMEDIATE takes SQLite's write lock at once, without having to write anything. If it
  // failed, the draw below would simply succeed.
  ASSERT_EQ(sqlite3_exec(outra, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  ModalScript script;
  script.then<host::TF_Erro>([&](host::TF_Erro* f) {
    EXPECT_EQ(f->Memo1->toPlainText(),
              "Banco de dados ocupado! A caixa não foi registrada (Sequence ZENTA_PCP.SQ_NUMERO_CAIXA). Tente novamente; se "
              "persistir, informe o suporte técnico.");
    f->SpeedButton1->click();
  });
  // Runs with the lock still held, so the draw waits out the busy time before it fails. The
  // rollback must come after this call; an earlier one would let the draw go through.
  host::guarded([] { host::ProximoSequencial(QStringLiteral("ZENTA_PCP.SQ_NUMERO_CAIXA")); });
  sqlite3_exec(outra, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(outra);
  EXPECT_EQ(script.shown(), 1);
  host::freeErrorForm();
}
