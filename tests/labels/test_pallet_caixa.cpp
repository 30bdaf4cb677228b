// The pallet of a box is decided where the box is recorded: the label job puts the box on the
// pallet the station counted while that one is still open and below its programme, else on the
// item's next open pallet with room, else on a pallet it opens as the station does. Several
// station processes packing one item on a plant file or a plant server never overfill a pallet.
// The other processes are this test program run again with a filter and environment variables
// (the *Filho tests do nothing on their own).
#include "label_job_fixture.h"
#include "support/station_process.h"

#include "labels/numeracao_caixa.h"
#include "station/pallets/pallet_banco.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <map>
#include <thread>

using labels::TEtiqueta;
using labels::TGeraEtiquetaTesteira;
using labels_test::DelegateGravador;
using labels_test::JobPlant;
using namespace std::chrono_literals;

namespace {

constexpr int Item = 11;   // demo deboning item of the demo label (product 1001)

// Item 11 in pallet mode as the station hands it to the label record: pallets of 3 boxes.
labels::TPalletItem palletsDe3(const QString& terminal, bool distinto = false) {
  labels::TPalletItem p;
  p.ativo = true;
  p.idItemTabelaPcp = Item;
  p.programado = 3;
  p.porCaixa = true;
  p.distinto = distinto;
  p.nomeTerminal = terminal;
  p.sequencialProduto = 1;
  p.codigoAlmoxarifado = 7;
  p.desmontarAutomatico = 1;
  return p;
}

void pallet(db::Connection& c, int id, const QString& situacao, int caixas, const QString& terminal = QStringLiteral("DEMO-STATION"),
            int item = Item) {
  c.execute(QStringLiteral("INSERT INTO ZENTA_PCP.PALLET (ID_PALLET, SITUACAO, ID_ITEM_TABELA_PCP, ORIGEM, NOME_TERMINAL)"
                           " VALUES (:P, :S, :I, 'P', :T)"),
            {{"P", id}, {"S", situacao}, {"I", item}, {"T", terminal}});
  for (int i = 0; i < caixas; ++i)
    c.execute(QStringLiteral("INSERT INTO ZENTA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, NUMERO_CAIXA, SEQUENCIAL_PRODUTO, PESO,"
                             " ID_TABELA_PCP, ID_ITEM_TABELA_PCP, ID_PALLET, NOME_TERMINAL, PRODUCAO)"
                             " VALUES (:ID, :N, 1, 18.5, 1, :I, :P, :T, 1)"),
              {{"ID", id * 100 + i}, {"N", QStringLiteral("P%1-%2").arg(id).arg(i)}, {"I", item}, {"P", id}, {"T", terminal}});
}

struct CasoPallet {
  const char* nome;
  std::function<void(db::Connection&)> pallets;
  bool distinto;
  int esperado;   // the pallet the box goes on; 0: a pallet opened for it
};

class PalletDaCaixa : public ::testing::TestWithParam<CasoPallet> {};

}  // namespace

TEST_P(PalletDaCaixa, ABoxGoesOnAnOpenPalletOfItsItemWithRoom) {
  JobPlant p;
  GetParam().pallets(p.c());
  TEtiqueta e = p.etiqueta();
  e.palletItem = palletsDe3(QStringLiteral("DEMO-STATION"), GetParam().distinto);
  e.idPallet = 801;   // the pallet the station counted last
  const qint64 pallets = p.inteiro("SELECT COUNT(1) FROM ZENTA_PCP.PALLET");
  auto job = p.inicia(e, std::make_shared<DelegateGravador>());
  ASSERT_TRUE(JobPlant::espera(job));
  ASSERT_EQ(job->fim(), TGeraEtiquetaTesteira::Fim::Concluido) << job->motivoFim().toStdString();
  ASSERT_EQ(job->resultados().size(), 1u);
  const qint64 naCaixa = p.inteiro("SELECT ID_PALLET FROM ZENTA_PCP.LOTE_ENTRADA WHERE NUMERO_CAIXA = :N",
                                   {{"N", job->resultados()[0].numeroCaixa}});
  if (GetParam().esperado != 0) {
    EXPECT_EQ(naCaixa, GetParam().esperado);
    EXPECT_EQ(p.inteiro("SELECT COUNT(1) FROM ZENTA_PCP.PALLET"), pallets) << "no pallet opened";
    return;
  }
  EXPECT_EQ(p.inteiro("SELECT COUNT(1) FROM ZENTA_PCP.PALLET"), pallets + 1);
  // A new pallet, opened with the values the station writes.
  EXPECT_TRUE(naCaixa > 0 && naCaixa != 801 && naCaixa != 802) << naCaixa;
  const db::Rows n = p.c().select(
      QStringLiteral("SELECT SITUACAO, ORIGEM, ID_ITEM_TABELA_PCP, NOME_TERMINAL, SEQUENCIAL_PRODUTO, CODIGO_ALMOXARIFADO,"
                     " DESMONTAR_AUTOMATICO, TIPO, USUARIO_ABERTURA FROM ZENTA_PCP.PALLET WHERE ID_PALLET = :P"),
      {{"P", naCaixa}});
  ASSERT_EQ(n.rows.size(), 1u);
  EXPECT_EQ(db::toText(n.rows[0][0]), QStringLiteral("I"));
  EXPECT_EQ(db::toText(n.rows[0][1]), QStringLiteral("P"));
  EXPECT_EQ(db::toInteger(n.rows[0][2]), Item);
  EXPECT_EQ(db::toText(n.rows[0][3]), QStringLiteral("DEMO-STATION"));
  EXPECT_EQ(db::toInteger(n.rows[0][4]), 1);
  EXPECT_EQ(db::toInteger(n.rows[0][5]), 7);
  EXPECT_EQ(db::toInteger(n.rows[0][6]), 1);
  EXPECT_EQ(db::toText(n.rows[0][7]), QStringLiteral("N"));
  EXPECT_EQ(db::toText(n.rows[0][8]).trimmed(), QStringLiteral("DEMO"));
}

INSTANTIATE_TEST_SUITE_P(
    Casos, PalletDaCaixa,
    ::testing::Values(
        CasoPallet{"OpenWithRoom", [](db::Connection& c) { pallet(c, 801, "I", 2); }, false, 801},
        CasoPallet{"FullGoesToTheNextOpen",
                   [](db::Connection& c) {
                     pallet(c, 801, "I", 3);
                     pallet(c, 802, "I", 3);
                     pallet(c, 803, "I", 1);
                   },
                   false, 803},
        CasoPallet{"ClosedGoesToTheNextOpen",
                   [](db::Connection& c) {
                     pallet(c, 801, "C", 1);
                     pallet(c, 802, "I", 0);
                   },
                   false, 802},
        CasoPallet{"FullWithoutAnotherOpensOne", [](db::Connection& c) { pallet(c, 801, "I", 3); }, false, 0},
        CasoPallet{"AnotherItemsPalletIsNotTaken", [](db::Connection& c) { pallet(c, 801, "I", 0, "DEMO-STATION", 21); }, false, 0},
        CasoPallet{"DistinctPalletsSkipAnotherStations",
                   [](db::Connection& c) {
                     pallet(c, 801, "I", 3);
                     pallet(c, 802, "I", 0, QStringLiteral("OUTRA-ESTACAO"));
                   },
                   true, 0}),
    [](const ::testing::TestParamInfo<CasoPallet>& info) { return std::string(info.param.nome); });

// ---- Two station processes packing one item

namespace {

QString programa() {
  const QString self = qEnvironmentVariable("SAIDA_TEST_SELF");
  return self.isEmpty() ? QFile::symLinkTarget(QStringLiteral("/proc/self/exe")) : self;
}

}  // namespace

// A station process: PC_CAIXAS boxes of item 11, one label job each, every one with the pallet
// PC_PALLET that the station counted once (the stalest count there can be). Starts when the
// file PC_LARGADA exists.
TEST(PalletCaixaFilho, Caixas) {
  const QString planta = qEnvironmentVariable("PC_PLANTA");
  if (planta.isEmpty()) GTEST_SKIP() << "runs only as a child of PalletCaixaConcorrencia";
  testing_support::StationProcess processo(planta);
  const auto parametros = labels::LeParametrosNumeroCaixa(processo.module->Database1, 1);
  ASSERT_TRUE(parametros);
  const QString largada = qEnvironmentVariable("PC_LARGADA");
  while (!QFile::exists(largada)) std::this_thread::sleep_for(1ms);
  labels::OpcoesJob opcoes;
  opcoes.pausaConfirmacao = 0ms;
  const int total = qEnvironmentVariable("PC_CAIXAS").toInt();
  for (int i = 0; i < total; ++i) {
    TEtiqueta e = testing_support::etiquetaDemo(qEnvironmentVariable("PC_PORTA"), testing_support::TestPlant::defaultClock().date());
    e.nomeTerminal = qEnvironmentVariable("PC_TERMINAL");
    e.palletItem = palletsDe3(e.nomeTerminal);
    e.idPallet = qEnvironmentVariable("PC_PALLET").toDouble();
    e.numeroCaixa = labels::GeraNumeroCaixaEstacao(*parametros, e.codigoFabricaCodBar);
    auto job = labels::CriarEtq(e, false, std::make_shared<DelegateGravador>(), opcoes);
    ASSERT_TRUE(job->WaitFor(120s));
    ASSERT_EQ(job->fim(), TGeraEtiquetaTesteira::Fim::Concluido) << job->motivoFim().toStdString();
  }
}

class PalletCaixaConcorrencia : public ::testing::TestWithParam<testing_support::Backend> {};

INSTANTIATE_TEST_SUITE_P(Backends, PalletCaixaConcorrencia,
                         ::testing::Values(testing_support::Backend::File, testing_support::Backend::Server),
                         [](const ::testing::TestParamInfo<testing_support::Backend>& info) {
                           return testing_support::backendName(info.param);
                         });

TEST_P(PalletCaixaConcorrencia, TwoStationsPackingOneItemNeverOverfillAPallet) {
  JobPlant p(GetParam());
  constexpr int Processos = 2;
  constexpr int Caixas = 12;
  pallet(p.c(), 801, "I", 0);
  QTemporaryDir pasta;
  const QString largada = pasta.filePath(QStringLiteral("largada"));
  std::vector<std::unique_ptr<QProcess>> filhos;
  for (int i = 0; i < Processos; ++i) {
    auto f = std::make_unique<QProcess>();
    auto ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QStringLiteral("PLANTDB_CLOCK"), testing_support::TestPlant::defaultClock().toString(Qt::ISODate));
    ambiente.insert(QStringLiteral("PC_PLANTA"), p.lib.plant.path());
    ambiente.insert(QStringLiteral("PC_PORTA"), p.porta());
    ambiente.insert(QStringLiteral("PC_TERMINAL"), QStringLiteral("PALLET-%1").arg(i));
    ambiente.insert(QStringLiteral("PC_CAIXAS"), QString::number(Caixas));
    ambiente.insert(QStringLiteral("PC_PALLET"), QStringLiteral("801"));
    ambiente.insert(QStringLiteral("PC_LARGADA"), largada);
    f->setProcessEnvironment(ambiente);
    f->start(programa(), {QStringLiteral("--gtest_filter=PalletCaixaFilho.Caixas")});
    ASSERT_TRUE(f->waitForStarted(10000));
    filhos.push_back(std::move(f));
  }
  QFile(largada).open(QIODevice::WriteOnly);
  for (auto& f : filhos) {
    ASSERT_TRUE(f->waitForFinished(300000));
    ASSERT_EQ(f->exitCode(), 0) << f->readAllStandardOutput().toStdString() << f->readAllStandardError().toStdString();
  }
  constexpr int Total = Processos * Caixas;
  EXPECT_EQ(p.inteiro("SELECT COUNT(1) FROM ZENTA_PCP.LOTE_ENTRADA WHERE NOME_TERMINAL LIKE 'PALLET-%'"), Total);
  EXPECT_EQ(p.inteiro("SELECT COUNT(1) FROM ZENTA_PCP.LOTE_ENTRADA LE JOIN ZENTA_PCP.PALLET P ON P.ID_PALLET = LE.ID_PALLET"
                      " WHERE LE.NOME_TERMINAL LIKE 'PALLET-%' AND P.ID_ITEM_TABELA_PCP = 11 AND P.SITUACAO = 'I'"),
            Total)
      << "every box on an open pallet of its item";
  std::map<qint64, qint64> porPallet;
  for (const auto& row : p.c().select(QStringLiteral("SELECT ID_PALLET, COUNT(1) FROM ZENTA_PCP.LOTE_ENTRADA"
                                                     " WHERE NOME_TERMINAL LIKE 'PALLET-%' GROUP BY ID_PALLET")).rows)
    porPallet[db::toInteger(row[0])] = db::toInteger(row[1]);
  for (const auto& [id, caixas] : porPallet) EXPECT_EQ(caixas, 3) << "pallet " << id;
  EXPECT_EQ(static_cast<int>(porPallet.size()), Total / 3);
  EXPECT_EQ(p.inteiro("SELECT COUNT(1) FROM ZENTA_PCP.PALLET WHERE SITUACAO = 'I' AND ID_ITEM_TABELA_PCP = 11"), Total / 3)
      << "no pallet opened that took no box";
}

// ---- Two stations opening a pallet for one item at the same moment

namespace {

// A program of the ERP on the item's row: it holds the row (SELECT ... FOR UPDATE) until it
// lets go, and it sees who waits on a lock.
class ProgramaDoErp {
 public:
  explicit ProgramaDoErp(const QString& endereco) : c_(PQconnectdb(endereco.toUtf8().constData())) {}
  ~ProgramaDoErp() { PQfinish(c_); }
  QString valor(const QString& sql) {
    PGresult* r = PQexec(c_, sql.toUtf8().constData());
    const QString v = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0 ? QString::fromUtf8(PQgetvalue(r, 0, 0)) : QString();
    PQclear(r);
    return v;
  }
  // The connections of the plant's database that wait on a lock, up to `quantas` in 30 s.
  int esperamTrava(int quantas) {
    int n = 0;
    for (int i = 0; i < 300 && n < quantas; ++i, std::this_thread::sleep_for(100ms)) {
      valor(QStringLiteral("SELECT pg_stat_clear_snapshot()"));   // a transaction sees one snapshot otherwise
      n = valor(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database()"
                               " AND wait_event_type = 'Lock' AND pid <> pg_backend_pid()"))
              .toInt();
    }
    return n;
  }

 private:
  PGconn* c_;
};

}  // namespace

// A station process that opens a pallet for item 11 once PA_LARGADA exists, the station's way
// (PA_MODO "estacao": the pallet refresh opens one only while none is open) or the label job's
// ("caixa": a box whose item's only pallet is full).
TEST(PalletAberturaFilho, Abre) {
  const QString planta = qEnvironmentVariable("PA_PLANTA");
  if (planta.isEmpty()) GTEST_SKIP() << "runs only as a child of PalletAbertura";
  testing_support::StationProcess processo(planta);
  const auto parametros = labels::LeParametrosNumeroCaixa(processo.module->Database1, 1);
  ASSERT_TRUE(parametros);
  const QString terminal = qEnvironmentVariable("PA_TERMINAL");
  const QString largada = qEnvironmentVariable("PA_LARGADA");
  while (!QFile::exists(largada)) std::this_thread::sleep_for(1ms);
  if (qEnvironmentVariable("PA_MODO") == QLatin1String("estacao")) {
    db::Connection& c = processo.connection();
    station::pallet::NovoPallet novo;
    novo.idItemTabelaPcp = Item;
    novo.nomeTerminal = terminal;
    novo.sequencialProduto = 1;
    novo.codigoAlmoxarifado = 7;
    const double id = db::toFloat(c.selectValue(QStringLiteral("SELECT ZENTA_PCP.SQ_PALLET.NEXTVAL FROM DUAL")));
    station::pallet::abrir(c, id, novo);
    return;
  }
  labels::OpcoesJob opcoes;
  opcoes.pausaConfirmacao = 0ms;
  TEtiqueta e = testing_support::etiquetaDemo(qEnvironmentVariable("PA_PORTA"), testing_support::TestPlant::defaultClock().date());
  e.nomeTerminal = terminal;
  e.palletItem = palletsDe3(terminal);
  e.idPallet = 801;
  e.numeroCaixa = labels::GeraNumeroCaixaEstacao(*parametros, e.codigoFabricaCodBar);
  auto job = labels::CriarEtq(e, false, std::make_shared<DelegateGravador>(), opcoes);
  ASSERT_TRUE(job->WaitFor(120s));
  ASSERT_EQ(job->fim(), TGeraEtiquetaTesteira::Fim::Concluido) << job->motivoFim().toStdString();
}

namespace {

class PalletAbertura : public ::testing::TestWithParam<const char*> {};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Modos, PalletAbertura, ::testing::Values("estacao", "caixa"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// Two station processes on a server open a pallet for one item at once while a program of the
// ERP holds the item's row: both wait on that lock, and once it is let go one pallet is opened,
// which takes every box.
TEST_P(PalletAbertura, DuasEstacoesAoMesmoTempoAbremUmPalletSo) {
  JobPlant p(testing_support::Backend::Server);
  const bool caixa = QLatin1String(GetParam()) == QLatin1String("caixa");
  if (caixa) pallet(p.c(), 801, "I", 3);
  ProgramaDoErp erp(p.lib.plant.path());
  erp.valor(QStringLiteral("BEGIN"));
  erp.valor(QStringLiteral("SELECT 1 FROM zenta_pcp.item_tabela_pcp WHERE id_item_tabela_pcp = 11 FOR UPDATE"));
  QTemporaryDir pasta;
  const QString largada = pasta.filePath(QStringLiteral("largada"));
  std::vector<std::unique_ptr<QProcess>> filhos;
  for (int i = 0; i < 2; ++i) {
    auto f = std::make_unique<QProcess>();
    auto ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QStringLiteral("PLANTDB_CLOCK"), testing_support::TestPlant::defaultClock().toString(Qt::ISODate));
    ambiente.insert(QStringLiteral("PA_PLANTA"), p.lib.plant.path());
    ambiente.insert(QStringLiteral("PA_PORTA"), p.porta());
    ambiente.insert(QStringLiteral("PA_TERMINAL"), QStringLiteral("ABRE-%1").arg(i));
    ambiente.insert(QStringLiteral("PA_MODO"), QString::fromLatin1(GetParam()));
    ambiente.insert(QStringLiteral("PA_LARGADA"), largada);
    f->setProcessEnvironment(ambiente);
    f->start(programa(), {QStringLiteral("--gtest_filter=PalletAberturaFilho.Abre")});
    ASSERT_TRUE(f->waitForStarted(10000));
    filhos.push_back(std::move(f));
  }
  QFile(largada).open(QIODevice::WriteOnly);
  const int esperando = erp.esperamTrava(2);
  erp.valor(QStringLiteral("COMMIT"));
  for (auto& f : filhos) {
    ASSERT_TRUE(f->waitForFinished(120000));
    ASSERT_EQ(f->exitCode(), 0) << f->readAllStandardOutput().toStdString() << f->readAllStandardError().toStdString();
  }
  EXPECT_EQ(esperando, 2) << "the stations did not wait for the item's lock";
  const db::Rows abertos = p.c().select(QStringLiteral(
      "SELECT ID_PALLET FROM ZENTA_PCP.PALLET WHERE ID_ITEM_TABELA_PCP = 11 AND SITUACAO = 'I' AND ID_PALLET <> 801"));
  ASSERT_EQ(abertos.rows.size(), 1u) << "pallets opened for one item at once";
  if (caixa)
    EXPECT_EQ(p.inteiro("SELECT COUNT(1) FROM ZENTA_PCP.LOTE_ENTRADA WHERE ID_PALLET = :P AND NOME_TERMINAL LIKE 'ABRE-%'",
                        {{"P", abertos.rows[0][0]}}),
              2)
        << "both boxes on the one new pallet";
}
