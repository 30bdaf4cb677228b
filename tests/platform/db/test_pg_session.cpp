// What the layer keeps in a plant server's session (the statement limit, the package variables,
// the clock) stays whatever a transaction does: a rollback, a rollback to a savepoint, a block
// that fails. A new connection has the statement limit from its set-up and first BEGIN on.
#include "platform/db/backend.h"
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/pg_link.h"
#include "platform/db/plant_file.h"
#include "platform/db/value.h"
#include "support/pg_server.h"
#include "test_plant.h"

#include <QElapsedTimer>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <signal.h>
#include <thread>

using testing_support::Backend;
using testing_support::TestPlant;
using namespace std::chrono_literals;

namespace {

const QString Variavel = QStringLiteral("ZENTA_PCP.PKG_LOTE_ENTRADA.V_CANCELANDO_IMPRESSAO");
const QDateTime Relogio(QDate(2027, 1, 2), QTime(3, 4, 5));

QString ajuste(db::Connection& c, const QString& nome) {
  return db::toText(c.selectValue(QStringLiteral("SELECT CURRENT_SETTING('%1') FROM DUAL").arg(nome)));
}

qint64 backendDe(db::Connection& c) { return db::toInteger(c.selectValue(QStringLiteral("SELECT PG_BACKEND_PID() FROM DUAL"))); }

// The server cancels a statement past the limit and the connection stays.
void limiteEmVigor(db::Connection& c) {
  const qint64 antes = backendDe(c);
  try {
    c.selectValue(QStringLiteral("SELECT CASE WHEN PG_SLEEP(4) IS NULL THEN 0 ELSE 1 END FROM DUAL"));
    ADD_FAILURE() << "the statement ran past the limit";
  } catch (const db::Error& e) {
    EXPECT_TRUE(e.message().startsWith(QStringLiteral("ORA-01013"))) << e.what();
  }
  EXPECT_EQ(backendDe(c), antes);
}

class SessaoServidor : public ::testing::Test {
 protected:
  void TearDown() override { db::setServerStatementLimit(0ms); }
  std::unique_ptr<db::Connection> nova() {
    return std::make_unique<db::Connection>(plant.connection().plantShared(), QStringLiteral("SYSTEM"), 0);
  }
  TestPlant plant{Backend::Server};
};

}  // namespace

// A new connection whose first transaction is undone keeps the limit it was opened with.
TEST_F(SessaoServidor, RollbackNaPrimeiraTransacaoDeUmaConexaoNovaDeixaOLimite) {
  db::setServerStatementLimit(1000ms);
  auto c = nova();
  c->begin();
  c->execute(QStringLiteral("CREATE TABLE LIMITE (ID NUMBER)"));
  c->rollback();
  EXPECT_EQ(ajuste(*c, QStringLiteral("statement_timeout")), QStringLiteral("1s"));
  limiteEmVigor(*c);
}

// A server that stops answering right after a new connection's set-up: its first BEGIN gives up
// within the limit (a watchdog lets the server go on after 12 s, should it wait for ever).
TEST_F(SessaoServidor, BeginDeUmaConexaoNovaTemOLimite) {
  db::setServerStatementLimit(1000ms);
  auto c = nova();
  // Its server process, found from outside: the connection runs nothing before BEGIN.
  PGconn* admin = PQconnectdb(plant.path().toUtf8().constData());
  PGresult* r = PQexec(admin, "SELECT pid FROM pg_stat_activity WHERE datname = current_database()"
                              " AND pid <> pg_backend_pid() AND backend_type = 'client backend' ORDER BY backend_start DESC LIMIT 1");
  const pid_t pid = PQntuples(r) == 1 ? static_cast<pid_t>(QByteArray(PQgetvalue(r, 0, 0)).toLongLong()) : 0;
  PQclear(r);
  PQfinish(admin);
  ASSERT_GT(pid, 0);
  ASSERT_EQ(::kill(pid, SIGSTOP), 0);
  std::atomic<bool> fim{false};
  std::thread vigia([&] {
    for (int i = 0; i < 120 && !fim; ++i) std::this_thread::sleep_for(100ms);
    ::kill(pid, SIGCONT);
  });
  QElapsedTimer t;
  t.start();
  try {
    c->begin();
    ADD_FAILURE() << "a paused server began a transaction";
  } catch (const db::Error& e) {
    EXPECT_EQ(e.code(), db::Error::NotConnected) << e.what();
  }
  const qint64 esperou = t.elapsed();
  fim = true;
  vigia.join();
  EXPECT_LT(esperou, 8000);
  if (c->inTransaction()) c->rollback();
  EXPECT_NE(backendDe(*c), pid) << "the next statement has a new connection";
}

namespace {

struct FimDaTransacao {
  const char* nome;
  std::function<void(db::Connection&)> fim;
  const char* variavel = "1";   // the package variable's value at the end
};

class AjustesNaTransacao : public SessaoServidor, public ::testing::WithParamInterface<FimDaTransacao> {};

}  // namespace

// Inside a transaction the package variable is set, the limit and the clock change; however the
// transaction ends, the session holds them afterwards (as Oracle keeps package variables).
TEST_P(AjustesNaTransacao, ContinuamNaSessaoDepoisDoFim) {
  db::setServerStatementLimit(2000ms);
  auto c = nova();
  c->begin();
  c->setPackageVariable(Variavel, 1);
  db::setServerStatementLimit(1500ms);
  plant.fixClock(Relogio);
  EXPECT_EQ(db::toDateTime(c->selectValue(QStringLiteral("SELECT SYSDATE FROM DUAL"))), Relogio);
  GetParam().fim(*c);
  EXPECT_FALSE(c->inTransaction());
  const QString variavel = QString::fromLatin1(GetParam().variavel);
  EXPECT_EQ(db::toText(c->packageVariable(Variavel)), variavel);
  EXPECT_EQ(ajuste(*c, QStringLiteral("plantdb.v_zenta_pcp__pkg_lote_entrada__v_cancelando_impressao")), variavel);
  EXPECT_EQ(db::toDateTime(c->selectValue(QStringLiteral("SELECT SYSDATE FROM DUAL"))), Relogio);
  EXPECT_EQ(ajuste(*c, QStringLiteral("statement_timeout")), QStringLiteral("1500ms"));
  // And in the next transaction, undone as well.
  c->begin();
  EXPECT_EQ(ajuste(*c, QStringLiteral("statement_timeout")), QStringLiteral("1500ms"));
  c->rollback();
  limiteEmVigor(*c);
}

INSTANTIATE_TEST_SUITE_P(
    Fins, AjustesNaTransacao,
    ::testing::Values(
        FimDaTransacao{"Rollback", [](db::Connection& c) { c.rollback(); }},
        FimDaTransacao{"Commit", [](db::Connection& c) { c.commit(); }},
        // A block that sets the variable and fails is undone to its savepoint; the variable keeps
        // what it was given, and the transaction goes on to its commit.
        FimDaTransacao{"BlocoQueFalhaECommit",
                       [](db::Connection& c) {
                         EXPECT_THROW(c.execute(QStringLiteral("BEGIN zenta_pcp.pkg_lote_entrada.v_cancelando_impressao := 2; "
                                                               "RAISE_APPLICATION_ERROR(-20001, 'falhou'); END;")),
                                      db::Error);
                         ASSERT_TRUE(c.inTransaction());
                         EXPECT_EQ(ajuste(c, QStringLiteral("plantdb.v_zenta_pcp__pkg_lote_entrada__v_cancelando_impressao")),
                                   QStringLiteral("2"));
                         c.commit();
                       },
                       "2"},
        FimDaTransacao{"SavepointDesfeitoERollback",
                       [](db::Connection& c) {
                         c.backend().savepoint(QStringLiteral("ANTES"));
                         c.setPackageVariable(Variavel, 2);
                         c.backend().rollbackToSavepoint(QStringLiteral("ANTES"));
                         EXPECT_EQ(ajuste(c, QStringLiteral("plantdb.v_zenta_pcp__pkg_lote_entrada__v_cancelando_impressao")),
                                   QStringLiteral("2"));
                         c.rollback();
                       },
                       "2"}),
    [](const ::testing::TestParamInfo<FimDaTransacao>& info) { return std::string(info.param.nome); });

// ---- No secret of the address in any message

namespace {

struct EnderecoComSegredo {
  const char* nome;
  std::function<QString()> endereco;
};

class SegredoDoEndereco : public ::testing::TestWithParam<EnderecoComSegredo> {};

// The server's address with other words added (URL or keyword form alike).
QString comPalavras(const QString& endereco, const QString& palavras) {
  if (!endereco.startsWith(QLatin1String("postgres"))) return endereco + QLatin1Char(' ') + palavras;
  return endereco + (endereco.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) +
         QString(palavras).replace(QLatin1Char(' '), QLatin1Char('&'));
}

}  // namespace

TEST_P(SegredoDoEndereco, NaoApareceEmErroNemNoEnderecoMostrado) {
  const QString endereco = GetParam().endereco();
  ASSERT_TRUE(endereco.contains(QStringLiteral("S3cr3t")));
  QString erro;
  try {
    db::PlantFile::open(endereco);
    ADD_FAILURE() << "the address opened a plant";
  } catch (const db::Error& e) {
    erro = e.message();
  }
  EXPECT_FALSE(erro.isEmpty());
  EXPECT_FALSE(erro.contains(QStringLiteral("S3cr3t"))) << erro.toStdString();
  const QString mostrado = db::PgLink::displayAddress(endereco);
  EXPECT_FALSE(mostrado.contains(QStringLiteral("S3cr3t"))) << mostrado.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Enderecos, SegredoDoEndereco,
    ::testing::Values(
        // libpq quotes the piece it cannot read.
        EnderecoComSegredo{"PercentualInvalidoNaSenha", [] { return QStringLiteral("postgresql://estacao:Pw%zzS3cr3t@127.0.0.1:1/plant"); }},
        EnderecoComSegredo{"PercentualInvalidoNaSenhaSsl",
                           [] { return QStringLiteral("postgresql://estacao@127.0.0.1:1/plant?sslpassword=Pw%zzS3cr3t"); }},
        EnderecoComSegredo{"UrlInteiraCitada", [] { return QStringLiteral("postgresql://estacao:S3cr3t@[::1/plant"); }},
        EnderecoComSegredo{"AspasSemFim", [] { return QStringLiteral("host=127.0.0.1 port=1 password='S3cr3t"); }},
        EnderecoComSegredo{"PalavraSemIgual", [] { return QStringLiteral("host=127.0.0.1 password=a S3cr3t"); }},
        // Read, but the server refuses it: the message shows the address, without the secrets.
        EnderecoComSegredo{"SenhaSslNoServidor",
                           [] {
                             return comPalavras(testing_support::withDatabase(testing_support::testServerAddress(),
                                                                              QStringLiteral("nao_existe_aqui")),
                                                QStringLiteral("sslpassword=S3cr3tSsl password=S3cr3t"));
                           }}),
    [](const ::testing::TestParamInfo<EnderecoComSegredo>& info) { return std::string(info.param.nome); });

// A message of libpq about a readable address that quotes one of its secrets has it masked.
TEST(MensagemDoEndereco, SegredosMascaradosEPalavrasMantidas) {
  const QString limpa = db::PgLink::scrubbedMessage(
      QStringLiteral("could not use \"S3cr3tSsl\" nor \"S3cr3t\" for host \"db\""),
      QStringLiteral("host=db password=S3cr3t sslpassword=S3cr3tSsl"));
  EXPECT_EQ(limpa.toStdString(), "could not use \"********\" nor \"********\" for host \"db\"");
  const QString ilegivel = db::PgLink::scrubbedMessage(QStringLiteral("missing \"=\" after \"S3cr3t\" in connection info string"),
                                                       QStringLiteral("host=db password=a S3cr3t"));
  EXPECT_EQ(ilegivel.toStdString(), "missing \"=\" after \"…\" in connection info string");
}
