// A station on a plant server whose connections break: the server restarted, the screen's
// connection ended, the label job's connection ended, a server that stops answering. The station
// goes on with the next box without a new login; every box is labelled or listed as pending, and
// none twice. The server is one of the test program's own, since it is restarted.
// The scale script lifts each box off through an unsettled zero: with the workstation's generic
// reading routine only an unstable reading at zero (or under the product's limit) arms the next
// weighing, a steady zero does not.
#include "station/ponta_a_ponta_fixture.h"

#include "labels/impressao_pendente.h"
#include "platform/db/error.h"
#include "platform/db/espera_ocupado.h"
#include "platform/db/value.h"
#include "platform/ui/janelas_modais.h"
#include "support/pg_server.h"

#include <libpq-fe.h>
#include <signal.h>

#include <QCheckBox>
#include <QElapsedTimer>
#include <algorithm>
#include <map>
#include <set>

using ponta_a_ponta::aguardar;

namespace {

// A statement run by the server's administrator on the plant's database, on a connection of its own.
QString comoAdministrador(const QString& endereco, const QString& sql) {
  PGconn* c = PQconnectdb(endereco.toUtf8().constData());
  PGresult* r = PQexec(c, sql.toUtf8().constData());
  const QString v = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0 ? QString::fromUtf8(PQgetvalue(r, 0, 0)) : QString();
  PQclear(r);
  PQfinish(c);
  return v;
}

class ReconexaoServidor : public ponta_a_ponta::Fixture {
 protected:
  ReconexaoServidor() : Fixture(testing_support::OwnServer::instance().demoPlant()) {}
  void TearDown() override {
    db::setServerStatementLimit(std::chrono::milliseconds(0));
    Fixture::TearDown();
  }

  // Product 2002 on the offal line, production started.
  void iniciar(station::TF_ImpressaoEtiquetas* tela) {
    QTest::keyClick(tela, Qt::Key_F1);
    ASSERT_TRUE(aguardar([&] { return tela->StatusBalanca->ligada(); }, 5000)) << "scale not connected";
    tela->Edit2->setFocus();
    QTest::keyClicks(tela->Edit2, QStringLiteral("2002"));
    QTest::keyClick(tela->Edit2, Qt::Key_Return);
    ASSERT_TRUE(tela->produtoCarregado());
  }

  // The next box: a new stable weight, F5; the job records it and prints its label.
  void proximaCaixa(station::TF_ImpressaoEtiquetas* tela) {
    const QString anterior = numeroCaixa;
    ASSERT_TRUE(aguardar([&] { return tela->BitBtn3->isEnabled() && tela->lblPesoLiq->text() == QLatin1String("10.000"); },
                         30000))
        << "no new stable weight after box " << anterior.toStdString();
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : tela, Qt::Key_F5);
    ASSERT_NE(numeroCaixa, anterior) << "no box was issued";
    caixas.push_back(numeroCaixa);
    ASSERT_TRUE(impressora->waitForJobs(static_cast<int>(caixas.size()), std::chrono::seconds(30)))
        << "no label for box " << numeroCaixa.toStdString();
    ASSERT_TRUE(aguardar([&] { return !tela->BitBtn3->isEnabled(); }, 10000));
  }

  qint64 backendDaTela() {
    return db::toInteger(conexao().selectValue(QStringLiteral("SELECT PG_BACKEND_PID() FROM DUAL")));
  }

  // Every box of the run recorded once, and labelled once or listed as pending; no label of a box
  // that is not recorded.
  void conferirCaixas() {
    std::map<QString, int> etiquetas;
    for (const auto& job : impressora->jobs())
      for (const QString& c : caixas)
        if (job.data.contains(c.toLatin1())) ++etiquetas[c];
    const auto pendentes = labels::ListaImpressoesPendentes(lib.plant.database(), QStringLiteral("DEMO-STATION"));
    for (const QString& c : caixas) {
      EXPECT_EQ(db::toInteger(conexao().selectValue(
                    QStringLiteral("SELECT COUNT(*) FROM ZENTA_PCP.LOTE_ENTRADA WHERE NUMERO_CAIXA = :N"), {{QStringLiteral("N"), c}})),
                1)
          << "box " << c.toStdString();
      const bool pendente = std::any_of(pendentes.begin(), pendentes.end(), [&](const auto& p) { return p.numeroCaixa == c; });
      EXPECT_TRUE(etiquetas[c] == 1 || (etiquetas[c] == 0 && pendente))
          << "box " << c.toStdString() << ": " << etiquetas[c] << " labels, pending " << pendente;
    }
    EXPECT_EQ(std::set<QString>(caixas.begin(), caixas.end()).size(), caixas.size()) << "a box number came twice";
  }

  std::vector<QString> caixas;
};

TEST_F(ReconexaoServidor, ServidorReiniciadoEConexoesEncerradasAProximaCaixaSaiSemNovoLogin) {
  ligarBalanca(QStringLiteral("0 unstable for 0.5s, 0 for 1s, 10.850 unstable for 0.5s, 10.850 stable for 3s"), true);
  naEstacao([&](station::TF_ImpressaoEtiquetas* tela) {
    iniciar(tela);
    ASSERT_NO_FATAL_FAILURE(proximaCaixa(tela));

    // The server restarts between two boxes: every connection of the station is gone.
    testing_support::OwnServer::instance().restart();
    ASSERT_NO_FATAL_FAILURE(proximaCaixa(tela));

    // The administrator ends the screen's connection.
    const qint64 tela1 = backendDaTela();
    comoAdministrador(lib.plant.path(), QStringLiteral("SELECT pg_terminate_backend(%1)").arg(tela1));
    ASSERT_NO_FATAL_FAILURE(proximaCaixa(tela));
    EXPECT_NE(backendDaTela(), tela1);

    // ... and then the label job's (every other connection to the plant).
    const QString encerradas = comoAdministrador(
        lib.plant.path(), QStringLiteral("SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE "
                                         "datname = current_database() AND pid <> pg_backend_pid() AND pid <> %1")
                              .arg(backendDaTela()));
    EXPECT_GE(encerradas.toInt(), 1) << "the label job had no connection to end";
    ASSERT_NO_FATAL_FAILURE(proximaCaixa(tela));
  });
  EXPECT_TRUE(prompter.shown().empty()) << prompter.shown().front().describe().toStdString();
  ASSERT_EQ(caixas.size(), 4u);
  conferirCaixas();
}

TEST_F(ReconexaoServidor, ServidorQueParaDeResponderMostraOcupadoDentroDoLimiteEAEstacaoSeRecupera) {
  db::setServerStatementLimit(std::chrono::milliseconds(2000));
  ligarBalanca(QStringLiteral("0 unstable for 0.5s, 0 for 1s, 10.850 unstable for 0.5s, 10.850 stable for 3s"), true);
  naEstacao([&](station::TF_ImpressaoEtiquetas* tela) {
    iniciar(tela);
    ASSERT_NO_FATAL_FAILURE(proximaCaixa(tela));

    // The screen's backend stops answering (paused, as a hung server or a cut network leaves it).
    const qint64 pid = backendDaTela();
    ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGSTOP), 0);
    QElapsedTimer t;
    t.start();
    QString aviso;
    qint64 avisoEm = -1;
    const int chave = db::adicionarObservadorOcupado([&](std::chrono::milliseconds) {
      if (avisoEm >= 0) return;
      aviso = tela->lblBancoOcupado->text();
      avisoEm = t.elapsed();
    });
    EXPECT_THROW(conexao().selectValue(QStringLiteral("SELECT COUNT(*) FROM ZENTA_PCP.LOTE_ENTRADA")), db::Error);
    const qint64 desistiu = t.elapsed();
    db::removerObservadorOcupado(chave);
    ::kill(static_cast<pid_t>(pid), SIGCONT);
    EXPECT_TRUE(aviso.startsWith(QStringLiteral("Banco de dados ocupado - aguardando"))) << aviso.toStdString();
    EXPECT_GE(avisoEm, 0);
    EXPECT_LT(avisoEm, 2000) << "the busy notice came after the limit";
    EXPECT_LT(desistiu, 10000) << "the screen stayed frozen";
    EXPECT_TRUE(aguardar([&] { return tela->lblBancoOcupado->text().isEmpty(); }));

    // The station recovers: the next box is recorded and labelled.
    ASSERT_NO_FATAL_FAILURE(proximaCaixa(tela));
  });
  EXPECT_TRUE(prompter.shown().empty()) << prompter.shown().front().describe().toStdString();
  ASSERT_EQ(caixas.size(), 2u);
  conferirCaixas();
}

// Automatic weighing while the server stops for 10 s: no window stops the line, the notice bar
// says in Portuguese that the plant is being reconnected, and boxes come again by themselves once
// the server is back. No box number is recorded twice.
TEST_F(ReconexaoServidor, PesagemAutomaticaComServidorParadoAvisaNaBarraERetomaSozinha) {
  db::setServerStatementLimit(std::chrono::milliseconds(2000));
  ligarBalanca(QStringLiteral("0 unstable for 0.5s, 0 for 1s, 10.850 unstable for 0.5s, 10.850 stable for 3s"), true);
  naEstacao([&](station::TF_ImpressaoEtiquetas* tela) {
    iniciar(tela);
    tela->CheckBox2->setChecked(true);
    // The screen weighs by itself: the wait keeps its event loop running.
    ASSERT_TRUE(aguardar([&] { return !impressora->jobs().empty(); }, 30000)) << "no box before the outage";
    const ui::MarcaModais marca;
    testing_support::OwnServer::instance().stopFor(10);
    const size_t antes = impressora->jobs().size();
    bool avisou = false;
    const bool retomou = aguardar(
        [&] {
          avisou = avisou || tela->lblBancoOcupado->text().startsWith(QStringLiteral("Banco de dados desconectado - reconectando"));
          return avisou && impressora->jobs().size() >= antes + 2;
        },
        90000);
    EXPECT_TRUE(avisou) << "the notice bar never said the plant was being reconnected";
    EXPECT_TRUE(retomou) << impressora->jobs().size() - antes << " label(s) after the outage";
    EXPECT_FALSE(marca.houveModal()) << "a window stopped the line";
    tela->CheckBox2->setChecked(false);
  });
  EXPECT_TRUE(prompter.shown().empty()) << prompter.shown().front().describe().toStdString();
  EXPECT_EQ(db::toInteger(conexao().selectValue(QStringLiteral("SELECT COUNT(*) FROM (SELECT NUMERO_CAIXA FROM ZENTA_PCP.LOTE_ENTRADA "
                                                              "GROUP BY NUMERO_CAIXA HAVING COUNT(*) > 1) T"))),
            0)
      << "a box number was recorded twice";
}

}  // namespace
