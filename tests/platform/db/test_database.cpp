/*
 * Exercises queries, anonymous blocks, sequences, logins and the clock of the database layer by
 * sending it Oracle SQL and reading the results back. Most tests build a TestPlant and write
 * through a db::Query on its database or straight through its Connection; what was stored is then
 * read by a separate SELECT, sometimes from a second session that sees only committed work. The
 * Blocks fixture registers its procedures in the shared StoredUnits instance before running blocks
 * that call them. The two-process test starts this same executable again, with a filter that picks
 * SequencesChild.Draw and the plant's path in an environment variable.
 */
#include "platform/db/credentials.h"
#include "platform/db/database.h"
#include "platform/db/error.h"
#include "platform/db/plant_file.h"
#include "platform/db/query.h"
#include "platform/db/session.h"
#include "platform/db/stored_units.h"
#include "qt_gtest.h"
#include "test_plant.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <set>
#include <thread>

using testing_support::TestPlant;

namespace {

// The declared types matter as much as the names: tests below expect NUMBER to read as Float and
// DATE as DateTime even where the value is NULL. Call it once per plant, since a second CREATE of
// the same table fails.
void makeTable(db::Connection& c) {
  c.execute("CREATE TABLE ZENTA_PCP.CAIXA_TESTE (ID NUMBER PRIMARY KEY, NOME VARCHAR2(30), PESO NUMBER(10,3), "
            "DATA_PRODUCAO DATE)");
}

TEST(Query, BindsTypedParametersAndReadsTypedFields) {
  TestPlant plant;
  makeTable(plant.connection());
  db::Query q(plant.database());
  q.setSql(QStringList{"INSERT INTO ZENTA_PCP.CAIXA_TESTE (ID, NOME, PESO, DATA_PRODUCAO)",
                       "VALUES (:id, :nome, :peso, :data)"});
  // The names are collected over both lines of the SQL, in order of first use and spelled as
  // written there.
  EXPECT_EQ(q.paramNames(), (QStringList{"id", "nome", "peso", "data"}));
  // Looked up as ID although the SQL says :id, so parameter names match without regard to case.
  q.paramByName("ID").setInteger(1);
  q.paramByName("nome").setText("Paleta suína");
  q.paramByName("peso").setFloat(12.345);
  q.paramByName("data").setDateTime(QDateTime(QDate(2026, 12, 15), QTime(0, 0)));
  q.execSql();
  EXPECT_EQ(q.rowsAffected(), 1);

  q.setSql("SELECT ID, NOME, PESO, DATA_PRODUCAO, SYSDATE \"Agora\", NOME || NULL JUNTO FROM ZENTA_PCP.CAIXA_TESTE "
           "WHERE ID = :id");
  EXPECT_EQ(q.paramByName("id").value().toLongLong(), 1) << "a parameter keeps its value across SQL changes";
  q.open();
  ASSERT_FALSE(q.isEmpty());
  EXPECT_EQ(q.fieldByName("nome").asString(), "Paleta suína");
  EXPECT_DOUBLE_EQ(q.fieldByName("PESO").asFloat(), 12.345);
  EXPECT_EQ(q.fieldByName("DATA_PRODUCAO").type(), db::FieldType::DateTime);
  EXPECT_EQ(q.fieldByName("DATA_PRODUCAO").asDateTime(), QDateTime(QDate(2026, 12, 15), QTime(0, 0)));
  EXPECT_EQ(q.fieldByName("Agora").type(), db::FieldType::DateTime);
  // Exact equality works because SYSDATE comes from the plant's clock, which stands at a fixed
  // default time here, and not from the machine.
  EXPECT_EQ(q.fieldByName("Agora").asDateTime(), TestPlant::defaultClock());
  EXPECT_EQ(q.fieldByName("JUNTO").asString(), "Paleta suína") << "|| ignores NULL as Oracle does";
  // A NUMBER column reads as Float even when it holds a whole number such as 1.
  EXPECT_EQ(q.fieldByName("ID").type(), db::FieldType::Float);
  EXPECT_THROW(q.fieldByName("NADA"), db::Error);
}

TEST(Query, EmptyTextIsNullAndNullsCompareAsInOracle) {
  TestPlant plant;
  makeTable(plant.connection());
  db::Query q(plant.database());
  q.setSql("INSERT INTO ZENTA_PCP.CAIXA_TESTE (ID, NOME) VALUES (1, :nome)");
  // Oracle has no empty string apart from NULL, so the bound "" has to arrive as NULL; stored as
  // '' it would leave the count below at 0.
  q.paramByName("nome").setText("");
  q.execSql();
  q.setSql("SELECT COUNT(*) N FROM ZENTA_PCP.CAIXA_TESTE WHERE NOME IS NULL");
  q.open();
  EXPECT_EQ(q.fieldByName("N").asInteger(), 1);
}

TEST(Query, WithoutATransactionEachStatementCommitsAndAnExplicitOneRollsBack) {
  TestPlant plant;
  makeTable(plant.connection());
  // A second session on the same file has its own connection, so its count shows what has been
  // committed and not what the first one still holds open.
  auto other = db::Session::trusted(plant.path(), "OUTRO");
  auto count = [&] {
    return db::toInteger(other->connection().selectValue("SELECT COUNT(*) FROM ZENTA_PCP.CAIXA_TESTE"));
  };
  db::Query q(plant.database());
  q.setSql("INSERT INTO ZENTA_PCP.CAIXA_TESTE (ID) VALUES (:id)");
  q.paramByName("id").setInteger(1);
  q.execSql();
  EXPECT_EQ(count(), 1) << "autocommit: visible to another connection at once";

  plant.database().startTransaction();
  q.paramByName("id").setInteger(2);
  q.execSql();
  EXPECT_TRUE(plant.database().inTransaction());
  // Row 2 exists only inside the open transaction, so the other connection still counts row 1
  // alone.
  EXPECT_EQ(count(), 1);
  plant.database().rollback();
  EXPECT_EQ(count(), 1);
  EXPECT_FALSE(plant.database().inTransaction());
}

TEST(Query, ColumnTypesComeFromTheDeclarationThenFromTheValues) {
  TestPlant plant;
  makeTable(plant.connection());
  plant.connection().execute("INSERT INTO ZENTA_PCP.CAIXA_TESTE (ID, NOME) VALUES (1, 'x')");
  db::Query q(plant.database());
  q.setSql("SELECT ID, NOME, PESO, DATA_PRODUCAO, 'texto' T, 2.5 F FROM ZENTA_PCP.CAIXA_TESTE");
  q.open();
  // PESO and DATA_PRODUCAO are NULL in the only row, so their types can come only from the
  // declaration. T and F are expressions without a declared type, and theirs come from the values
  // 'texto' and 2.5.
  const std::vector<db::FieldType> expected{db::FieldType::Float, db::FieldType::Text, db::FieldType::Float,
                                            db::FieldType::DateTime, db::FieldType::Text, db::FieldType::Float};
  // Must stop the test on a mismatch, because the loop indexes the fields up to the expected size.
  ASSERT_EQ(q.fields().size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(q.fields()[i].type, expected[i]) << i;
}

TEST(Query, ALocallyPostedRowShowsUntilTheQueryIsReopenedAndNeverReachesThePlant) {
  TestPlant plant;
  makeTable(plant.connection());
  plant.connection().execute("INSERT INTO ZENTA_PCP.CAIXA_TESTE (ID, NOME, PESO) VALUES (1, 'antiga', 2)");
  db::Query q(plant.database());
  q.setSql("SELECT ID, NOME, PESO FROM ZENTA_PCP.CAIXA_TESTE");
  EXPECT_THROW(q.insertLocalRow(0, {{"NOME", "x"}}), db::Error);   // not open
  q.open();
  // The cursor is moved on first, so that recNo 0 after the insertion shows that the new row
  // became the current one.
  q.next();
  q.insertLocalRow(0, {{"nome", "nova"}, {"PESO", 12.5}});
  ASSERT_EQ(q.recordCount(), 2);
  EXPECT_EQ(q.recNo(), 0);
  EXPECT_EQ(q.fieldByName("NOME").asString(), "nova");
  EXPECT_DOUBLE_EQ(q.fieldByName("PESO").asFloat(), 12.5);
  // A field left out of the given values is NULL in the local row.
  EXPECT_TRUE(q.fieldByName("ID").isNull());
  q.next();
  EXPECT_EQ(q.fieldByName("NOME").asString(), "antiga");
  // An unknown field name refuses the whole row; the record count stays at 2.
  EXPECT_THROW(q.insertLocalRow(0, {{"SEM_CAMPO", 1}}), db::Error);
  EXPECT_EQ(q.recordCount(), 2);
  // Asks the plant itself instead of the open result set, where the local row lives: the table
  // still has just the row 'antiga'.
  EXPECT_EQ(db::toInteger(plant.connection().selectValue("SELECT COUNT(*) FROM ZENTA_PCP.CAIXA_TESTE")), 1);
  // Opening again fetches the rows anew, which drops the local one.
  q.open();
  EXPECT_EQ(q.recordCount(), 1);
}

TEST(Query, DateArithmeticFollowsOracle) {
  TestPlant plant;
  makeTable(plant.connection());
  auto& c = plant.connection();
  c.execute("INSERT INTO ZENTA_PCP.CAIXA_TESTE (ID, DATA_PRODUCAO) VALUES (1, TO_DATE('14/12/2026 08:30', 'DD/MM/YYYY HH24:MI'))");
  const db::Rows r = c.select(
      "SELECT SYSDATE - 1 ONTEM, SYSDATE + 0.5 TARDE, ROUND((SYSDATE - DATA_PRODUCAO) * 24, 3) HORAS, ID + 1 PROXIMO "
      "FROM ZENTA_PCP.CAIXA_TESTE");
  // A number added to or taken from a date counts in days: - 1 is one day back, and + 0.5 is 12 *
  // 3600 = 43200 seconds forward.
  EXPECT_EQ(db::toDateTime(r.value(0, "ONTEM")), TestPlant::defaultClock().addDays(-1));
  EXPECT_EQ(db::toDateTime(r.value(0, "TARDE")), TestPlant::defaultClock().addSecs(12 * 3600));
  // The difference of two dates is a fraction of days, so times 24 gives hours. The row is dated
  // 14/12/2026 08:30 and the default clock stands one day later, which makes 24; ROUND takes off
  // what the floating-point day fraction leaves over.
  EXPECT_DOUBLE_EQ(db::toFloat(r.value(0, "HORAS")), 24.0);
  EXPECT_EQ(db::toInteger(r.value(0, "PROXIMO")), 2);
  // One call takes one statement; a second one after the semicolon is refused with an error.
  EXPECT_THROW(c.select("SELECT 1 FROM DUAL; DELETE FROM ZENTA_PCP.CAIXA_TESTE"), db::Error);
}

TEST(Query, LikeTellsCapitalsFromSmallLetters) {
  TestPlant plant;
  // SQLite's own LIKE ignores the case of ASCII letters and would count 1 here, while Oracle tells
  // them apart.
  EXPECT_EQ(db::toInteger(plant.connection().selectValue("SELECT COUNT(*) FROM DUAL WHERE 'Paleta' LIKE 'pal%'")), 0);
  EXPECT_EQ(db::toInteger(plant.connection().selectValue("SELECT COUNT(*) FROM DUAL WHERE 'Paleta' LIKE 'Pal%'")), 1);
}

// ---- anonymous blocks

class Blocks : public ::testing::Test {
 protected:
  // Runs before each test of the fixture, so the same unit names are registered again every time
  // in the one shared instance, while the table is created in a new plant.
  void SetUp() override {
    auto& u = db::StoredUnits::instance();
    u.addPackageVariable("ZENTA_PCP.PKG_TESTE.V_FLAG", 0);
    // The insert goes through the connection of the call, so it belongs to the calling block's
    // work and is undone or committed with it.
    u.addProcedure("ZENTA_PCP.PKG_TESTE.GRAVA", [](db::UnitCall& call) {
      call.connection.execute("INSERT INTO ZENTA_PCP.CAIXA_TESTE (ID, NOME) VALUES (:id, :nome)",
                              {{"id", call.arg(0)}, {"nome", call.arg(1)}});
      return QVariant();
    });
    // The return type is spelled out because a lambda that only throws would otherwise be deduced
    // to return void.
    u.addProcedure("ZENTA_PCP.PKG_TESTE.FALHA", [](db::UnitCall&) -> QVariant {
      throw db::Error("falha proposital");
    });
    u.addFunction("ZENTA_PCP.PKG_TESTE.DOBRO", [](db::UnitCall& call) { return db::toFloat(call.arg(0)) * 2; });
    makeTable(plant.connection());
  }
  // Reads through the same connection that runs the blocks, so it would also count rows not yet
  // committed.
  qint64 rows() {
    return db::toInteger(plant.connection().selectValue("SELECT COUNT(*) FROM ZENTA_PCP.CAIXA_TESTE"));
  }
  TestPlant plant;
};

TEST_F(Blocks, RunCallsAssignmentsAndDmlWithBoundParameters) {
  auto& c = plant.connection();
  // With id = 21 and sufixo = "!", grava stores the row (21, 'um!'), dobro gives 42 for the
  // package variable, and the UPDATE finds the new row. One bound value serves each use of :id,
  // and the lower-case unit names reach those registered in capitals.
  c.execute("BEGIN\n  zenta_pcp.pkg_teste.grava(:id, 'um' || :sufixo);\n"
            "  zenta_pcp.pkg_teste.v_flag := zenta_pcp.pkg_teste.dobro(:id);\n"
            "  UPDATE ZENTA_PCP.CAIXA_TESTE SET PESO = 1.5 WHERE ID = :id;\nEND;",
            {{"id", 21}, {"sufixo", "!"}});
  EXPECT_EQ(rows(), 1);
  EXPECT_EQ(c.selectValue("SELECT NOME FROM ZENTA_PCP.CAIXA_TESTE").toString(), "um!");
  EXPECT_EQ(db::toInteger(c.packageVariable("zenta_pcp.pkg_teste.v_flag")), 42);
  EXPECT_EQ(db::toInteger(c.selectValue("SELECT ZENTA_PCP.PKG_TESTE.V_FLAG FROM DUAL")), 42)
      << "package variables read from SQL";
}

TEST_F(Blocks, AreAtomicWhenAnErrorLeavesThem) {
  auto& c = plant.connection();
  // grava has already inserted its row when falha throws; the error leaves the block, so that
  // insert is undone and no row remains.
  EXPECT_THROW(c.execute("BEGIN zenta_pcp.pkg_teste.grava(1, 'a'); zenta_pcp.pkg_teste.falha; END;"), db::Error);
  EXPECT_EQ(rows(), 0);
  // The handler runs with the body's work in place; RAISE undoes everything.
  try {
    c.execute("BEGIN zenta_pcp.pkg_teste.grava(1, 'a'); zenta_pcp.pkg_teste.falha;\n"
              "EXCEPTION WHEN OTHERS THEN zenta_pcp.pkg_teste.v_flag := 0; RAISE; END;");
    // Reached only if execute returned normally, that is, if the error did not come out of the
    // block.
    ADD_FAILURE() << "RAISE swallowed";
  } catch (const db::Error& e) {
    // RAISE passes on the error that started the handler, with its message unchanged.
    EXPECT_EQ(e.message(), "falha proposital");
  }
  EXPECT_EQ(rows(), 0);
  // A handler without RAISE keeps the body's work.
  c.execute("BEGIN zenta_pcp.pkg_teste.grava(2, 'b'); zenta_pcp.pkg_teste.falha;\n"
            "EXCEPTION WHEN OTHERS THEN NULL; END;");
  EXPECT_EQ(rows(), 1);
}

TEST_F(Blocks, CommitInsideKeepsWorkBeforeIt) {
  auto& c = plant.connection();
  // COMMIT makes row 1 permanent, so the later failure can undo only what came after it. The error
  // still reaches the caller, and no transaction is left open.
  EXPECT_THROW(c.execute("BEGIN zenta_pcp.pkg_teste.grava(1, 'a'); COMMIT; zenta_pcp.pkg_teste.falha; END;"),
               db::Error);
  EXPECT_EQ(rows(), 1);
  EXPECT_FALSE(c.inTransaction());
}

TEST_F(Blocks, InsideAnExplicitTransactionUndoOnlyTheirOwnWork) {
  auto& c = plant.connection();
  c.begin();
  c.execute("INSERT INTO ZENTA_PCP.CAIXA_TESTE (ID) VALUES (7)");
  // The failed block goes back to its own start, not to begin(): row 8 disappears, row 7 stays
  // pending and the commit below stores it, which gives the count of 1.
  EXPECT_THROW(c.execute("BEGIN zenta_pcp.pkg_teste.grava(8, 'x'); zenta_pcp.pkg_teste.falha; END;"), db::Error);
  EXPECT_TRUE(c.inTransaction());
  c.commit();
  EXPECT_EQ(rows(), 1);
}

TEST_F(Blocks, RefuseUnsupportedConstructsByName) {
  auto& c = plant.connection();
  // Pairs each block with the text its error message must contain. Unit names are reported in
  // capitals, whatever the spelling in the block.
  const struct {
    const char* block;
    const char* named;
  } cases[] = {
      {"DECLARE x NUMBER; BEGIN NULL; END;", "DECLARE"},
      {"BEGIN IF 1 = 1 THEN NULL; END IF; END;", "IF"},
      {"BEGIN zenta_pcp.pkg_nada.faz; END;", "ZENTA_PCP.PKG_NADA.FAZ"},
      {"BEGIN NULL; EXCEPTION WHEN NO_DATA_FOUND THEN NULL; END;", "WHEN OTHERS"},
      {"BEGIN zenta_pcp.pkg_teste.grava(p_id => 1); END;", "=>"},
  };
  for (const auto& k : cases) {
    try {
      c.execute(QString::fromUtf8(k.block));
      ADD_FAILURE() << "accepted: " << k.block;
    } catch (const db::Error& e) {
      EXPECT_TRUE(e.message().contains(QString::fromUtf8(k.named))) << e.what();
    }
  }
}

TEST_F(Blocks, RaiseApplicationErrorCarriesTheText) {
  try {
    plant.connection().execute("BEGIN RAISE_APPLICATION_ERROR(-20001, 'Lote ' || :lote || ' encerrado'); END;",
                               {{"lote", "L1"}});
    ADD_FAILURE();
  } catch (const db::Error& e) {
    // The number -20001 turns into the prefix ORA-20001, and the text is the evaluated expression
    // with :lote already replaced by L1.
    EXPECT_EQ(e.message(), "ORA-20001: Lote L1 encerrado");
  }
}

// ---- sequences

TEST(Sequences, AreUniqueAcrossThreadsAndSurviveRollback) {
  TestPlant plant;
  plant.connection().execute("CREATE SEQUENCE ZENTA_PCP.SQ_TESTE START WITH 1000");
  std::mutex m;
  std::set<qint64> seen;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 100; ++i) {
        const qint64 v =
            db::toInteger(plant.session().connection().selectValue("SELECT zenta_pcp.sq_teste.nextval FROM dual"));
        // The lock guards only the set. The draw before it runs unlocked, so that the four threads
        // really compete for numbers.
        std::lock_guard lock(m);
        EXPECT_TRUE(seen.insert(v).second) << "duplicate " << v;
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(seen.size(), 400u);
  // START WITH names the first number handed out, so the lowest of the 4 * 100 draws is 1000
  // itself.
  EXPECT_EQ(*seen.begin(), 1000);

  auto& c = plant.connection();
  c.begin();
  const qint64 inside = db::toInteger(c.selectValue("SELECT zenta_pcp.sq_teste.nextval FROM dual"));
  // Rolling back does not give the number back: the next draw must be higher than the one made
  // inside the transaction.
  c.rollback();
  const qint64 after = db::toInteger(c.selectValue("SELECT zenta_pcp.sq_teste.nextval FROM dual"));
  EXPECT_GT(after, inside);
  EXPECT_EQ(db::toInteger(c.selectValue("SELECT zenta_pcp.sq_teste.currval FROM dual")), after);
}

TEST(Sequences, AnUnknownSequenceFailsWithItsName) {
  TestPlant plant;
  try {
    plant.connection().selectValue("SELECT zenta_pcp.sq_nao_existe.nextval FROM dual");
    ADD_FAILURE();
  } catch (const db::Error& e) {
    EXPECT_TRUE(e.message().contains("ZENTA_PCP.SQ_NAO_EXISTE"));
  }
}

// Child side of the two-process test: draws numbers and prints them, one per line.
TEST(SequencesChild, Draw) {
  // The variable is set only by the parent test; in an ordinary run it is empty and the test skips
  // itself.
  const QString path = qEnvironmentVariable("SEQ_CHILD_PLANT");
  if (path.isEmpty()) GTEST_SKIP() << "runs only as the child of AreUniqueAcrossProcesses";
  auto s = db::Session::trusted(path, "FILHO");
  for (int i = 0; i < 300; ++i)
    printf("%lld\n", static_cast<long long>(db::toInteger(
                         s->connection().selectValue("SELECT ZENTA_PCP.SQ_TESTE.NEXTVAL FROM DUAL"))));
  // Stdout is a pipe to the parent and therefore buffered; the flush sends out all 300 numbers
  // before the test ends.
  fflush(stdout);
}

TEST(Sequences, AreUniqueAcrossProcesses) {
  TestPlant plant;
  plant.connection().execute("CREATE SEQUENCE ZENTA_PCP.SQ_TESTE");
  const QString self = QString::fromLocal8Bit(qgetenv("SAIDA_TEST_SELF"));
  // SAIDA_TEST_SELF names the executable to start when it is set; otherwise the link in /proc,
  // which exists on Linux, leads to the running one.
  const QString exe = self.isEmpty() ? QFile::symLinkTarget("/proc/self/exe") : self;
  std::vector<std::unique_ptr<QProcess>> children;
  // Both children are started before either is waited for, so their draws can overlap.
  for (int i = 0; i < 2; ++i) {
    auto p = std::make_unique<QProcess>();
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("SEQ_CHILD_PLANT", plant.path());
    p->setProcessEnvironment(env);
    p->start(exe, {"--gtest_filter=SequencesChild.Draw"});
    children.push_back(std::move(p));
  }
  std::set<qint64> seen;
  int total = 0;
  for (auto& p : children) {
    ASSERT_TRUE(p->waitForFinished(60000));
    ASSERT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
    for (const auto& line : p->readAllStandardOutput().split('\n')) {
      bool ok = false;
      const qint64 v = line.trimmed().toLongLong(&ok);
      // The child's output also carries the lines gtest prints; whatever does not parse as a
      // number is passed over. The total of 2 * 300 = 600 then shows that no draw was lost.
      if (!ok) continue;
      ++total;
      EXPECT_TRUE(seen.insert(v).second) << "duplicate " << v;
    }
  }
  EXPECT_EQ(total, 600);
}

// A station draws a number for every box, each as its own commit on the file's write-ahead log.
// The log of the draws is copied back and started afresh (its file given back to the disk), so
// that it does not grow without end; every reader of the file searches what is in it.
TEST(Sequences, DrawsAloneDoNotLeaveAGrowingLog) {
  TestPlant plant;
  auto& c = plant.connection();
  c.execute("CREATE SEQUENCE ZENTA_PCP.SQ_TESTE");
  // SQLite keeps its write-ahead log beside the database under the suffix -wal. A new QFileInfo
  // each time avoids a cached size, and a missing file counts as 0 bytes.
  const auto logBytes = [&] { return QFileInfo(plant.path() + "-wal").size(); };
  const auto draw = [&] { return db::toInteger(c.selectValue("SELECT ZENTA_PCP.SQ_TESTE.NEXTVAL FROM DUAL")); };
  qint64 last = 0;
  for (int i = 0; i < 5 * db::PlantFile::CheckpointFrames; ++i) last = draw();
  // The sequence starts at 1 and goes up by 1, so the last number equals the count of draws.
  EXPECT_EQ(last, 5 * db::PlantFile::CheckpointFrames);
  // Nothing but draws: one frame each, far more than the limit below without a checkpoint.
  constexpr qint64 limit = 8 * 1024 * 1024;
  QElapsedTimer t;
  t.start();
  // Gives the log up to 20 seconds to shrink, with one more draw between looks; last follows
  // along, because the final check continues from it.
  while (logBytes() > limit && t.elapsed() < 20000) {
    QThread::msleep(20);
    last = draw();
  }
  EXPECT_LE(logBytes(), limit) << "the log holds " << logBytes() << " bytes after " << last << " draws";
  // The numbers go on where they were.
  EXPECT_EQ(draw(), last + 1);
}

// ---- sessions, users and plant files

TEST(Sessions, LoginSucceedsExactlyWhenUserAndPasswordMatch) {
  TestPlant plant;
  db::createUser(plant.connection(), "operador", "Segredo1");
  EXPECT_EQ(db::Session::login(plant.path(), "OPERADOR", "Segredo1")->user(), "OPERADOR");
  EXPECT_EQ(db::Session::login(plant.path(), "operador", "Segredo1")->user(), "OPERADOR");
  // User names match in either case, but the password must match letter for letter.
  EXPECT_THROW(db::Session::login(plant.path(), "OPERADOR", "segredo1"), db::Error);
  EXPECT_THROW(db::Session::login(plant.path(), "OPERADOR", ""), db::Error);
  EXPECT_THROW(db::Session::login(plant.path(), "NINGUEM", "Segredo1"), db::Error);
  const auto hash = plant.connection().selectValue("SELECT PASSWORD_HASH FROM SYS_USERS WHERE USERNAME = 'OPERADOR'");
  EXPECT_FALSE(hash.toString().contains("Segredo1"));
  auto s = db::Session::login(plant.path(), "OPERADOR", "Segredo1");
  EXPECT_EQ(s->connection().selectValue("select user \"USER\" from dual").toString(), "OPERADOR");
  EXPECT_EQ(db::toInteger(s->connection().selectValue(
                "SELECT USER_ID FROM ALL_USERS WHERE USERNAME = 'OPERADOR'")),
            s->userId());
}

TEST(Sessions, DatabaseComponentOpensFromItsParametersAndRefusesForeignHandles) {
  TestPlant plant;
  db::createUser(plant.connection(), "OPERADOR", "Segredo1");
  db::Database login("Database_Login_Etiqueta");
  login.setParam("USERNAME", "OPERADOR");
  login.setParam("PASSWORD", "errada");
  EXPECT_THROW(login.open(), db::Error);
  EXPECT_FALSE(login.connected());
  // A refused open leaves the component disconnected but usable: correcting the parameter and
  // opening again is enough.
  login.setParam("PASSWORD", "Segredo1");
  bool afterConnectRan = false;
  login.afterConnect = [&](db::Database&) { afterConnectRan = true; };
  login.open();   // the plant file comes from the alias bound by the fixture's component
  EXPECT_TRUE(login.connected());
  EXPECT_TRUE(afterConnectRan);

  db::Database other("Outro");
  int notASession = 0;
  // The handle is an untyped pointer, so the address of a plain int compiles; it has to be refused
  // at run time, as does null.
  EXPECT_THROW(other.attachHandle(&notASession), db::Error);
  EXPECT_THROW(other.attachHandle(nullptr), db::Error);
}

TEST(PlantFiles, MissingOrForeignFilesAreRefusedClearly) {
  QTemporaryDir dir;
  try {
    // By default SQLite creates a file that does not exist, so a wrong path has to be reported as
    // not found and not opened as an empty plant.
    db::Session::trusted(dir.path() + "/nada.db", "X");
    ADD_FAILURE();
  } catch (const db::Error& e) {
    EXPECT_TRUE(e.message().contains("not found"));
  }
  QFile junk(dir.path() + "/lixo.db");
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write("this is not a database at all, just some bytes that are long enough");
  // Closing writes out the buffered bytes, so the session meets the whole text, which lacks the
  // header of a SQLite file.
  junk.close();
  EXPECT_THROW(db::Session::trusted(junk.fileName(), "X"), db::Error);
}

TEST(Clock, CanBeFixedAndShifted) {
  TestPlant plant;
  auto& c = plant.connection();
  plant.fixClock(QDateTime(QDate(2030, 1, 2), QTime(3, 4, 5)));
  EXPECT_EQ(db::toDateTime(c.selectValue("SELECT SYSDATE FROM DUAL")), QDateTime(QDate(2030, 1, 2), QTime(3, 4, 5)));
  // Replaces the fixed time with the real one shifted back an hour. The time is now running, hence
  // the tolerance of 5 seconds between the two readings.
  plant.session().plant().clock().offset(-3600);
  const QDateTime shifted = db::toDateTime(c.selectValue("SELECT SYSDATE FROM DUAL"));
  EXPECT_LE(qAbs(shifted.secsTo(QDateTime::currentDateTime().addSecs(-3600))), 5);
}

}  // namespace
