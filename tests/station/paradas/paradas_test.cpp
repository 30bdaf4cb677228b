// Production stops at the station: the idle interval and its automatic stop, F12, the active
// order, the stop screen's choice and close rule, the takeover of a stop left open, and the
// logoff that ends the station's session as the host expects, and database errors that reach the
// error form while the stop screen goes on.
#include "../estacao_fixture.h"
#include "station/paradas/controle_parada_producao.h"
#include "station/paradas/controle_paradas.h"
#include "station/paradas/painel_parar.h"
#include "station/tela/pesagem_impressao.h"
#include "host/error_form.h"
#include "station/iniciador_job.h"
#include "support/demo_label.h"
#include "support/modal_script.h"
#include "support/network_printer.h"

#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QElapsedTimer>
#include <QTimer>
#include <thread>
#include <csignal>
#include <unistd.h>

using namespace station_test;
using station::TF_ControleParadaProducao;
using testing_support::ModalScript;

namespace {

// The idle timer driven by the test: time passes only when the test says so.
class TemporizadorManual : public station::TemporizadorOcioso {
 public:
  // Stays at -1 until iniciar runs, so a test that compares this value also proves that the stop
  // control started the timer it was given.
  int intervalo = -1;
  qint64 decorrido = 0;
  bool rodando = false;
  // Starting again throws away the time already counted. This is how activity shows up in the
  // tests: after 20 s idle, a new start puts decorrido back to 0 and the full interval lies ahead.
  void iniciar(int ms) override {
    intervalo = ms;
    decorrido = 0;
    rodando = true;
  }
  void parar() override { rodando = false; }
  bool ativo() const override { return rodando; }
  // Fires at most once per call, however many intervals ms covers, and ignores time while stopped.
  // With an interval of 30000, avancar(29000) does nothing and a further avancar(1000) reaches
  // 30000 and fires. The call returns after the callback does, so a stop screen opened by it has
  // closed by then.
  void avancar(qint64 ms) {
    if (!rodando) return;
    decorrido += ms;
    if (decorrido >= intervalo) {
      // Cleared before the callback, because the callback may call iniciar. Clearing it afterwards
      // would wipe out that restart, and the checks that the interval counts again would fail.
      rodando = false;
      if (aoDisparar) aoDisparar();
    }
  }
};

// Common ground for the stop tests: a clock frozen at 10:00, stop control switched on for company
// 1, and helpers that put boxes in the database, open the station and answer the stop screen. The
// usual order is parameters and boxes first, then the opening, then the script for the screen,
// then the trigger (idle time or F12).
class Paradas : public EstacaoFixture {
 protected:
  // The interval is left NULL, which the station reads as 30 s. A test that wants another value
  // updates the same row before it opens the station.
  Paradas() {
    agora = QDateTime(QDate::currentDate(), QTime(10, 0, 0));
    lib.plant.fixClock(agora);
    sql(QStringLiteral("UPDATE ZENTA_PCP.PARAMETROS SET UTILIZA_CONTROLE_PARADAS = 1, TEMPO_OCIOSO_CTRL_PARADAS = NULL"
                       " WHERE CODIGO_EMPRESA = 1"));
  }
  // The offal line with stop control and the test's idle timer.
  void abrirComParadas() {
    // The timer is swapped after the opening, so the tests that call abrir directly run without
    // the manual timer and must not touch ocioso. Ownership passes to the stop control; the
    // fixture keeps a plain pointer to drive it.
    abrir(102);
    ASSERT_TRUE(tela->paradas().painel().isVisible());
    auto t = std::make_unique<TemporizadorManual>();
    ocioso = t.get();
    tela->paradas().setTemporizador(std::move(t));
  }
  // A box of programme 2 issued today at this workstation on the offal line.
  void caixaDeHoje(const QString& terminal = QStringLiteral("DEMO-STATION"), qint64 linha = 102) {
    // The counter is static, so it goes on across the tests of one run and gives each box its own
    // key and number: the first is 900001 with number P900001, as arg replaces both %1 markers.
    static int n = 0;
    ++n;
    sql(QStringLiteral("INSERT INTO ZENTA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, NUMERO_CAIXA, SEQUENCIAL_PRODUTO, PESO,"
                       " ID_TABELA_PCP, ID_ITEM_TABELA_PCP, ID_LINHA_PRODUCAO, NOME_TERMINAL, PRODUCAO, DATA_PRODUCAO,"
                       " DATA_ETIQUETA) VALUES (%1, 'P%1', 4, 10, 2, 22, %2, '%3', 1, TRUNC(SYSDATE), SYSDATE)")
            .arg(900000 + n)
            .arg(linha)
            .arg(terminal));
  }
  // Reads the table afresh on each call, so it can be used inside a stop screen's script to see
  // what is recorded while the screen is still up. Key order keeps the row positions stable.
  db::Rows paradas() {
    return conexao().select(QStringLiteral(
        "SELECT ID_CONTROLE_PARADA_PRODUCAO, DATA_HORA_INICIO, DATA_HORA_FINAL, OPERADOR, ORIGEM_PARADA, ID_TABELA_PCP,"
        " ID_LINHA_PRODUCAO, ESTACAO_TRABALHO, ID_CATEGORIA_PARADA_MOTIVO"
        " FROM ZENTA_PCP.CONTROLE_PARADA_PRODUCAO ORDER BY ID_CONTROLE_PARADA_PRODUCAO"));
  }
  // Chooses the category and the reason by their descriptions and closes with "&Voltar".
  static void escolherEFechar(TF_ControleParadaProducao* f, const QString& categoria, const QString& motivo) {
    // The category has to be clicked before the reasons are read, since the click replaces the
    // reason list and clears any reason chosen earlier. A description that isn't found clicks
    // nothing.
    for (size_t i = 0; i < f->categorias().size(); ++i)
      if (f->categorias()[i].descricao == categoria) f->categoriaClick(static_cast<int>(i));
    // Reasons fill the grid three to a row, so a list index becomes row i / 3 and column i % 3:
    // index 4 is row 1, column 1.
    for (size_t i = 0; i < f->motivos().size(); ++i)
      if (f->motivos()[i].descricao == motivo) f->motivoClick(static_cast<int>(i) / 3, static_cast<int>(i) % 3);
    f->btnVoltar->click();
  }
  // A missing description marks the test as failed and yields 0, so the script can carry on and
  // close the screen. ASSERT macros can't be used here because they need a function that returns
  // void.
  static int indice(const std::vector<TF_ControleParadaProducao::Entrada>& entradas, const QString& descricao) {
    for (size_t i = 0; i < entradas.size(); ++i)
      if (entradas[i].descricao == descricao) return static_cast<int>(i);
    ADD_FAILURE() << "no entry " << descricao.toStdString();
    return 0;
  }
  // Sends a real mouse event through the viewport, whose coordinates visualItemRect uses. This
  // exercises the grid's own click handling, which categoriaClick and motivoClick skip.
  static void clicarCelula(QTableWidget* grade, int linha, int coluna) {
    const QRect r = grade->visualItemRect(grade->item(linha, coluna));
    QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, r.center());
  }

  // The reference for all expected times. Tests that move the clock fix it to agora plus an offset
  // and leave this value alone, so start and end can both be worked out from it.
  QDateTime agora;
  // Not owned; null until abrirComParadas has run.
  TemporizadorManual* ocioso = nullptr;
  // A stop screen nobody expected fails the test instead of waiting for an operator.
  ModalScript modais;
};

struct CasoIntervalo {
  const char* nome;
  const char* valor;   // TEMPO_OCIOSO_CTRL_PARADAS as SQL
  // The expected interval. NULL and 0 both fall back to 30 s, while a positive value counts as
  // minutes: 2 gives 120000.
  int ms;
};

class IntervaloOcioso : public Paradas, public ::testing::WithParamInterface<CasoIntervalo> {};

// The stop is dated back to when the idling began, not to when the timer fired. With 30000 ms and
// the clock at 10:00:00, the start is 09:59:30 and the chronometer opens at 00:00:30; with 120000
// ms they are 09:58:00 and 00:02:00.
TEST_P(IntervaloOcioso, ParadaAutomaticaDatadaPeloIntervalo) {
  const CasoIntervalo caso = GetParam();
  sql(QStringLiteral("UPDATE ZENTA_PCP.PARAMETROS SET TEMPO_OCIOSO_CTRL_PARADAS = %1 WHERE CODIGO_EMPRESA = 1")
          .arg(QString::fromLatin1(caso.valor)));
  caixaDeHoje();
  abrirComParadas();
  EXPECT_EQ(tela->paradas().intervaloOcioso(), caso.ms);
  EXPECT_EQ(ocioso->intervalo, caso.ms);
  // One second short of the interval, so the later avancar(1000) lands exactly on it and the limit
  // is checked from both sides.
  ocioso->avancar(caso.ms - 1000);
  EXPECT_TRUE(paradas().empty()) << "no stop before the interval has passed";

  // The script must be queued before the time advances, because the firing opens the screen and
  // comes back after it has closed.
  modais.then<TF_ControleParadaProducao>([&](TF_ControleParadaProducao* f) {
    EXPECT_EQ(f->windowTitle(), "Controle Parada Produção");
    EXPECT_TRUE(f->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(f->lblTitulo->text(), "Estação de Trabalho Parada");
    EXPECT_EQ(f->dataInicial, agora.addMSecs(-caso.ms));
    const qint64 s = caso.ms / 1000;
    EXPECT_EQ(f->lblCronometro->text(),
              QStringLiteral("00:%1:%2").arg(s / 60, 2, 10, QLatin1Char('0')).arg(s % 60, 2, 10, QLatin1Char('0')));
    // The row is already there with an open end while the screen shows: the stop is recorded
    // first, and closing the screen fills in the end and the reason.
    const db::Rows r = paradas();
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_TRUE(db::isNull(r.value(0, "DATA_HORA_FINAL")));
    EXPECT_EQ(db::toDateTime(r.value(0, "DATA_HORA_INICIO")), agora.addMSecs(-caso.ms));
    // The descriptions come from the line and the workstation's scale parameters, not the stop.
    EXPECT_TRUE(f->lblLinha->text().endsWith("MIÚDOS")) << f->lblLinha->text().toStdString();
    EXPECT_TRUE(f->lblEstacao->text().endsWith("Estação de demonstração")) << f->lblEstacao->text().toStdString();
    escolherEFechar(f, QStringLiteral("Manutenção"), QStringLiteral("Balança com defeito"));
  });
  ocioso->avancar(1000);
  EXPECT_EQ(modais.shown(), 1);
  const db::Rows r = paradas();
  ASSERT_EQ(r.rows.size(), 1u);
  EXPECT_EQ(db::toText(r.value(0, "OPERADOR")), "DEMO");
  EXPECT_EQ(db::toInteger(r.value(0, "ORIGEM_PARADA")), 1);
  EXPECT_EQ(db::toInteger(r.value(0, "ID_TABELA_PCP")), 2);
  EXPECT_EQ(db::toInteger(r.value(0, "ID_LINHA_PRODUCAO")), 102);
  EXPECT_EQ(db::toText(r.value(0, "ESTACAO_TRABALHO")), "DEMO-STATION");
  // The server clock doesn't move with the manual timer, so the end is still 10:00:00 and the stop
  // lasts exactly one interval.
  EXPECT_EQ(db::toDateTime(r.value(0, "DATA_HORA_FINAL")), agora);
  // The column holds the key of the chosen reason, not that of its category, which is 1 for this
  // choice.
  EXPECT_EQ(db::toInteger(r.value(0, "ID_CATEGORIA_PARADA_MOTIVO")), 11);
  EXPECT_TRUE(ocioso->rodando) << "the interval counts again after the stop";
}

// The name becomes part of the test's name, where GoogleTest accepts letters, digits and
// underscores, so nome can't hold spaces or hyphens.
INSTANTIATE_TEST_SUITE_P(Tempo, IntervaloOcioso,
                         ::testing::Values(CasoIntervalo{"Vazio", "NULL", 30000}, CasoIntervalo{"Zero", "0", 30000},
                                           CasoIntervalo{"DoisMinutos", "2", 120000}),
                         [](const auto& i) { return std::string(i.param.nome); });

TEST_F(Paradas, SemOrdemAtivaNadaERegistradoEF12Avisa) {
  // A box of another workstation and one of this workstation on another line do not count.
  caixaDeHoje(QStringLiteral("OUTRA-ESTACAO"));
  caixaDeHoje(QStringLiteral("DEMO-STATION"), 101);
  abrirComParadas();
  // A full interval, so the timer really fires and the lack of an active order is what holds the
  // stop back.
  ocioso->avancar(30000);
  EXPECT_TRUE(paradas().empty());
  EXPECT_TRUE(prompter.shown().empty()) << "the idle stop says nothing without an order";
  // Firing leaves the manual timer stopped, so a running one here means the control started it
  // again even though no stop was recorded.
  EXPECT_TRUE(ocioso->rodando);

  // F12 needs an active order just as the idle stop does, but here the operator asked for
  // something and is told why nothing happens.
  prompter.expectMessage(QStringLiteral("ATENÇÃO! Não existe Ordem de Produção Ativa.")).withType(ui::MessageType::Warning);
  tecla(Qt::Key_F12);
  EXPECT_TRUE(prompter.allShown());
  EXPECT_TRUE(paradas().empty());
}

TEST_F(Paradas, ProgramaAtualSemCaixasDaEstacaoNaoTemOrdemAtiva) {
  // Today's box belongs to programme 2; with programme 7 current the workstation has no active order.
  caixaDeHoje();
  abrirComParadas();
  // Changing the current programme changes the answer without touching the boxes. The same box
  // counts again once programme 2 is set back, and the second interval then opens a stop.
  tela->paradas().setIdTabelaPCP(7);
  ocioso->avancar(30000);
  EXPECT_TRUE(paradas().empty());
  tela->paradas().setIdTabelaPCP(2);
  modais.then<TF_ControleParadaProducao>(
      [&](TF_ControleParadaProducao* f) { escolherEFechar(f, QStringLiteral("Pausa"), QStringLiteral("Refeição")); });
  ocioso->avancar(30000);
  EXPECT_EQ(modais.shown(), 1);
  EXPECT_EQ(paradas().rows.size(), 1u);
}

// Walks through the refusals in one visit to the screen: nothing chosen, a category alone, and a
// reason dropped by a change of category. Each refusal must leave the screen up, and the expected
// message is queued before the click or key that brings it up.
TEST_F(Paradas, F12CategoriaSemMotivoNaoFechaEOMotivoVemDepoisDaCategoria) {
  caixaDeHoje();
  abrirComParadas();
  modais.then<TF_ControleParadaProducao>([&](TF_ControleParadaProducao* f) {
    EXPECT_EQ(f->dataInicial, agora) << "a stop on demand starts now";
    EXPECT_EQ(f->lblCronometro->text(), "00:00:00");
    EXPECT_EQ(f->categorias()[0].descricao, "Falta de matéria-prima") << "categories in description order";
    EXPECT_EQ(f->categoriaAtual(), 0);
    EXPECT_EQ(f->motivos().size(), 3u) << "the first category's reasons are shown";
    // Nothing chosen.
    prompter.expectMessage(QStringLiteral("ATENÇÃO! É obrigatório informar o motivo da parada!"))
        .withType(ui::MessageType::Warning);
    f->btnVoltar->click();
    EXPECT_TRUE(f->isVisible());
    // A category without a reason (clicked with the mouse).
    const int manutencao = indice(f->categorias(), QStringLiteral("Manutenção"));
    clicarCelula(f->gridCategorias, manutencao, 0);
    EXPECT_EQ(f->vUltimaCategoriaParadaSelecionada, 1);
    // The selection is stored at once, but yellow arrives when the flash ends, so the colour has
    // to be waited for.
    EXPECT_TRUE(aguardar([&] { return f->gridCategorias->item(manutencao, 0)->background().color() == QColor(Qt::yellow); }));
    prompter.expectMessage(QStringLiteral("ATENÇÃO! É obrigatório informar o motivo da parada!"));
    f->btnVoltar->click();
    EXPECT_TRUE(f->isVisible());
    // A reason, then another category: the reason must be chosen again.
    const int balanca = indice(f->motivos(), QStringLiteral("Balança com defeito"));
    clicarCelula(f->gridMotivos, balanca / 3, balanca % 3);
    EXPECT_EQ(f->vUltimoMotivoParadaSelecioado, 11);
    clicarCelula(f->gridCategorias, indice(f->categorias(), QStringLiteral("Pausa")), 0);
    // Zero means no reason chosen. Without this reset the screen could close with reason 11 under
    // a category it doesn't belong to.
    EXPECT_EQ(f->vUltimoMotivoParadaSelecioado, 0);
    prompter.expectMessage(QStringLiteral("ATENÇÃO! É obrigatório informar o motivo da parada!"));
    QTest::keyClick(f, Qt::Key_Escape);   // the window's own way out follows the same rule
    EXPECT_TRUE(f->isVisible());
    const int refeicao = indice(f->motivos(), QStringLiteral("Refeição"));
    clicarCelula(f->gridMotivos, refeicao / 3, refeicao % 3);
    f->btnVoltar->click();
  });
  tecla(Qt::Key_F12);
  EXPECT_EQ(modais.shown(), 1);
  EXPECT_TRUE(prompter.allShown());
  const db::Rows r = paradas();
  ASSERT_EQ(r.rows.size(), 1u);
  EXPECT_EQ(db::toInteger(r.value(0, "ID_CATEGORIA_PARADA_MOTIVO")), 31);
  EXPECT_EQ(db::toDateTime(r.value(0, "DATA_HORA_INICIO")), agora);
  EXPECT_FALSE(db::isNull(r.value(0, "DATA_HORA_FINAL")));
}

TEST_F(Paradas, ParadaAbertaEAssumidaAoAbrirComOCronometroDesdeOInicio) {
  // 3725 s before 10:00:00 is 08:57:55, which the chronometer must show as 01:02:05. The odd
  // amount puts a different figure in hours, minutes and seconds, so a mix-up between them would
  // show.
  const QDateTime inicio = agora.addSecs(-(3600 + 2 * 60 + 5));
  conexao().execute(QStringLiteral("INSERT INTO ZENTA_PCP.CONTROLE_PARADA_PRODUCAO (ID_CONTROLE_PARADA_PRODUCAO,"
                                   " ID_LINHA_PRODUCAO, ID_TABELA_PCP, ESTACAO_TRABALHO, DATA_HORA_INICIO, OPERADOR,"
                                   " ORIGEM_PARADA) VALUES (77, 102, 2, 'DEMO-STATION', :I, 'OUTRO', 1)"),
                    {{QStringLiteral("I"), inicio}});
  modais.then<TF_ControleParadaProducao>([&](TF_ControleParadaProducao* f) {
    EXPECT_EQ(f->idControleParada().toLongLong(), 77);
    EXPECT_EQ(f->lblCronometro->text(), "01:02:05");
    EXPECT_EQ(db::toText(conexao().selectValue(QStringLiteral(
                  "SELECT OPERADOR FROM ZENTA_PCP.CONTROLE_PARADA_PRODUCAO WHERE ID_CONTROLE_PARADA_PRODUCAO = 77"))),
              "DEMO")
        << "whoever takes the stop over becomes its operator";
    EXPECT_TRUE(f->lblOperador->text().contains("DEMO"));
    EXPECT_TRUE(f->lblLinha->text().contains("MIÚDOS"));
    // The clock is moved and the tick called by hand, so ten seconds pass without waiting:
    // 01:02:05 becomes 01:02:15.
    lib.plant.fixClock(agora.addSecs(10));
    f->TimerCronometroTimer();
    EXPECT_EQ(f->lblCronometro->text(), "01:02:15");
    EXPECT_TRUE(f->TimerCronometro->isActive());
    // Saves pictures of the screen when SAIDA_FOTOS names a directory; otherwise it is skipped.
    // The choice made for the pictures doesn't affect the checks, because escolherEFechar picks
    // another category and reason afterwards.
    if (const QString pasta = qEnvironmentVariable("SAIDA_FOTOS"); !pasta.isEmpty()) {
      f->categoriaClick(indice(f->categorias(), QStringLiteral("Manutenção")));
      f->motivoClick(0, 1);
      for (const QSize tamanho : {QSize(1024, 768), QSize(1920, 1080)}) {
        // The screen opens maximized, so that state is removed before a fixed size is set. The
        // events are then processed to let the layout settle before the picture is taken.
        f->setWindowState(Qt::WindowNoState);
        f->resize(tamanho);
        QCoreApplication::processEvents();
        f->grab().save(QDir(pasta).filePath(QStringLiteral("parada-producao-%1x%2.png").arg(tamanho.width()).arg(tamanho.height())));
      }
    }
    escolherEFechar(f, QStringLiteral("Falta de matéria-prima"), QStringLiteral("Aguardando carcaças"));
    EXPECT_FALSE(f->TimerCronometro->isActive());
  });
  // Opened with abrir because the screen comes up before a manual timer could be put in place; the
  // script above therefore has to be queued first.
  abrir(102);   // the stop screen comes up while the station opens
  EXPECT_EQ(modais.shown(), 1);
  const db::Rows r = paradas();
  ASSERT_EQ(r.rows.size(), 1u);
  EXPECT_EQ(db::toInteger(r.value(0, "ID_CATEGORIA_PARADA_MOTIVO")), 21);
  // The end follows the clock moved inside the script: 10:00:10, not 10:00:00.
  EXPECT_EQ(db::toDateTime(r.value(0, "DATA_HORA_FINAL")), agora.addSecs(10));
}

struct CasoAtividade {
  const char* nome;
  // Performs one kind of activity on the open station; the test around it is the same for all
  // cases.
  std::function<void(station::TF_ImpressaoEtiquetas&)> agir;
};

class AtividadeOperador : public Paradas, public ::testing::WithParamInterface<CasoAtividade> {};

// After 20 s idle, the activity must start the count again. The next 20 s then stay below 30 s,
// and a last 10 s completes the interval and opens the stop. Had the activity not counted, the
// second advance would reach 40 s and bring up a screen with no script waiting.
TEST_P(AtividadeOperador, AtividadeNoIntervaloEvitaAParada) {
  caixaDeHoje();
  abrirComParadas();
  ocioso->avancar(20000);
  GetParam().agir(*tela);
  ocioso->avancar(20000);
  EXPECT_TRUE(paradas().empty()) << "40 s idle in all, but only 20 s since the activity";
  modais.then<TF_ControleParadaProducao>(
      [&](TF_ControleParadaProducao* f) { escolherEFechar(f, QStringLiteral("Pausa"), QStringLiteral("Refeição")); });
  ocioso->avancar(10000);
  EXPECT_EQ(modais.shown(), 1);
  EXPECT_EQ(paradas().rows.size(), 1u);
}

// The first two cases send input events to a plain label, so activity is noticed wherever it lands
// on the screen. The print pass is called directly, with no input event, and must count by itself.
INSTANTIATE_TEST_SUITE_P(
    Tipos, AtividadeOperador,
    ::testing::Values(
        CasoAtividade{"Tecla", [](station::TF_ImpressaoEtiquetas& t) { QTest::keyClick(t.Label5, Qt::Key_Shift); }},
        CasoAtividade{"BotaoDoMouse", [](station::TF_ImpressaoEtiquetas& t) { QTest::mouseClick(t.Label5, Qt::RightButton); }},
        CasoAtividade{"PassagemDeImpressao", [](station::TF_ImpressaoEtiquetas& t) { t.pesagem().BitBtn31Click(); }},
        CasoAtividade{"ItemDeMenu",
                      [](station::TF_ImpressaoEtiquetas& t) {
                        QMenu menu(&t);
                        QAction* a = menu.addAction(QStringLiteral("Opção"));
                        menu.popup(QPoint(10, 10));
                        QCoreApplication::processEvents();
                        // The item is made current and the menu closed without triggering the
                        // action, so going through a menu is enough to count as activity.
                        menu.setActiveAction(a);
                        menu.close();
                      }}),
    [](const auto& i) { return std::string(i.param.nome); });

// The reverse of the activity cases: 20 s plus 10 s must complete the interval although timer
// events ran in between. If those restarted the count, it would stand at 10 s and no screen would
// be shown.
TEST_F(Paradas, TimerNaoEAtividade) {
  caixaDeHoje();
  abrirComParadas();
  ocioso->avancar(20000);
  // Interface timers keep firing while the operator is away.
  QTimer t;
  int disparos = 0;
  QObject::connect(&t, &QTimer::timeout, [&] { ++disparos; });
  t.start(0);
  // A zero interval fires on each pass of the event loop; three firings make sure such events
  // really went through the application before the count goes on.
  ASSERT_TRUE(aguardar([&] { return disparos >= 3; }));
  t.stop();
  modais.then<TF_ControleParadaProducao>(
      [&](TF_ControleParadaProducao* f) { escolherEFechar(f, QStringLiteral("Pausa"), QStringLiteral("Refeição")); });
  ocioso->avancar(10000);
  EXPECT_EQ(modais.shown(), 1);
}

TEST_F(Paradas, LogoffConfirmadoEncerraAEstacaoComAParadaAberta) {
  caixaDeHoje();
  abrirComParadas();
  int pedidos = 0;
  // Replaces the request to the host with a counter, so the test can tell that a refused logoff
  // asks for nothing and a confirmed one asks once.
  tela->paradas().pedirFimAoHost = [&] { ++pedidos; };
  // A process started under the station's process that is not the station's: the logoff leaves it.
  QProcess vizinho;
  // Sleeps long enough to be still running when the logoff is over; the test ends it itself
  // afterwards.
  vizinho.start(QStringLiteral("sleep"), {QStringLiteral("30")});
  ASSERT_TRUE(vizinho.waitForStarted());
  modais.then<TF_ControleParadaProducao>([&](TF_ControleParadaProducao* f) {
    EXPECT_EQ(f->btnLogoff->toolTip(), "Logoff na aplicação");
    prompter.expectMessage(QStringLiteral("Confirma o Logoff da Aplicação?"), ui::Button::No)
        .withType(ui::MessageType::Warning)
        .withButtons({ui::Button::Yes, ui::Button::No});
    f->btnLogoff->click();
    EXPECT_EQ(pedidos, 0);
    EXPECT_TRUE(f->isVisible());
    prompter.expectMessage(QStringLiteral("Confirma o Logoff da Aplicação?"), ui::Button::Yes);
    f->btnLogoff->click();
    // No reason asked: the stop screen closes without recording the end.
    EXPECT_FALSE(f->isVisible());
  });
  // Shown explicitly so that the later check for a hidden screen proves that the logoff closed it.
  tela->show();
  tecla(Qt::Key_F12);
  EXPECT_EQ(modais.shown(), 1);
  EXPECT_TRUE(prompter.allShown());
  EXPECT_EQ(pedidos, 1) << "the host is asked to end";
  EXPECT_FALSE(tela->isVisible()) << "the station screen closed (and with it the login)";
  EXPECT_EQ(vizinho.state(), QProcess::Running);
  vizinho.kill();
  vizinho.waitForFinished();
  const db::Rows r = paradas();
  ASSERT_EQ(r.rows.size(), 1u);
  EXPECT_TRUE(db::isNull(r.value(0, "DATA_HORA_FINAL"))) << "the stop stays open for the next session";
}

// A label job still sending when the operator logs off: the session waits for it with the wait
// shown on the stop screen, which keeps being painted, and ends once the job ended.
TEST_F(Paradas, LogoffEsperaAsEtiquetasEmImpressaoComAEsperaVisivel) {
  // Set before the job starts, to keep the stalled write, and so the logoff's wait, down to about
  // a second and a half.
  qputenv("SAIDA_PRINTING_WRITE_TIMEOUT_MS", "1500");
  testing_support::NetworkPrinter parada(labelsink::LabelSink::Mode::Stall);
  JobReal jobs(*this, semPausa());
  caixaDeHoje();
  abrirComParadas();
  int pedidos = 0;
  tela->paradas().pedirFimAoHost = [&] { ++pedidos; };
  QString aguardeDuranteAEspera;
  modais.then<TF_ControleParadaProducao>([&](TF_ControleParadaProducao* f) {
    prompter.expectMessage(QStringLiteral("Confirma o Logoff da Aplicação?"), ui::Button::Yes);
    // The job's own notice of a label the printer did not confirm.
    prompter.expectStandardMessage(QStringLiteral("lista de etiquetas pendentes"), test_support::Match::Contains);
    jobs->CriarEtq(testing_support::etiquetaDemo(parada.porta(), testing_support::TestPlant::defaultClock().date()), false);
    // The logoff must find a job under way, so the click waits, for up to 10 s, until the stalled
    // printer's count shows that the job has reached it.
    ASSERT_TRUE(aguardar([&] { return parada.sink.refusedCount() > 0; }, 10000));
    // Scheduled before the click because the click returns after the wait is over. At 300 ms the
    // job is still held by the 1500 ms timeout, and the callback can run then if the wait keeps
    // processing events. A hidden label leaves the text empty and fails the comparison below.
    QTimer::singleShot(300, f, [&, f] { aguardeDuranteAEspera = f->lblAguarde->isVisible() ? f->lblAguarde->text() : QString(); });
    f->btnLogoff->click();
    EXPECT_FALSE(f->isVisible());
  });
  tecla(Qt::Key_F12);
  EXPECT_EQ(aguardeDuranteAEspera, "Aguardando o término da impressão das etiquetas...");
  EXPECT_FALSE(jobs->jobsEmAndamento()) << "the job ended before the session";
  EXPECT_EQ(pedidos, 1);
  EXPECT_TRUE(prompter.allShown());
  // The variable belongs to the whole process and would shorten the timeout for the tests that
  // follow.
  qunsetenv("SAIDA_PRINTING_WRITE_TIMEOUT_MS");
}

// Database errors while the stop screen shows reach the error form; the screen goes on and the
// chronometer keeps counting from the server time.
TEST_F(Paradas, ErrosDeBancoNaTelaDeParadaVaoAoFormularioDeErro) {
  caixaDeHoje();
  abrirComParadas();
  int errosMostrados = 0;
  modais.then<TF_ControleParadaProducao>([&](TF_ControleParadaProducao* f) {
    lib.plant.fixClock(agora.addSecs(5));
    f->TimerCronometroTimer();
    EXPECT_EQ(f->lblCronometro->text(), "00:00:05");
    // The server time cannot be read: one error form, then the chronometer goes on counting.
    conexao().execNative(QStringLiteral("ALTER TABLE DUAL RENAME TO DUAL_FORA"));
    // Queued from inside the stop screen's script, since the error form opens on top of that
    // screen while the tick is still running.
    modais.then<host::TF_Erro>([&](host::TF_Erro* e) {
      ++errosMostrados;
      e->SpeedButton1->click();
    });
    f->TimerCronometroTimer();
    EXPECT_EQ(errosMostrados, 1);
    // A real pause is needed here: with the server time out of reach, the chronometer goes on by
    // the time that actually passes. From 00:00:05, 1.1 s must bring it to at least 00:00:06.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    f->TimerCronometroTimer();
    EXPECT_EQ(errosMostrados, 1) << "one error form while the failure lasts";
    // Comparing as text works because each part has two digits. At least, rather than equal,
    // allows for a slow machine.
    EXPECT_GE(f->lblCronometro->text(), QStringLiteral("00:00:06"));
    EXPECT_TRUE(f->TimerCronometro->isActive());
    conexao().execNative(QStringLiteral("ALTER TABLE DUAL_FORA RENAME TO DUAL"));
    f->TimerCronometroTimer();
    // With the server time readable again, the chronometer returns to it. The plant clock is still
    // fixed at five seconds past the start, so the display goes back to 00:00:05.
    EXPECT_EQ(f->lblCronometro->text(), "00:00:05");
    // A category whose reasons cannot be read: the error form, the screen stays.
    conexao().execNative(QStringLiteral("ALTER TABLE ZENTA_PCP__CATEGORIA_PARADA_MOTIVO RENAME TO MOTIVO_FORA"));
    modais.then<host::TF_Erro>([&](host::TF_Erro* e) {
      ++errosMostrados;
      e->SpeedButton1->click();
    });
    clicarCelula(f->gridCategorias, indice(f->categorias(), QStringLiteral("Pausa")), 0);
    EXPECT_EQ(errosMostrados, 2);
    EXPECT_TRUE(f->isVisible());
    conexao().execNative(QStringLiteral("ALTER TABLE MOTIVO_FORA RENAME TO ZENTA_PCP__CATEGORIA_PARADA_MOTIVO"));
    // Clicks the same category again once the table is back, which loads the reasons that failed
    // before and lets the screen close normally.
    escolherEFechar(f, QStringLiteral("Pausa"), QStringLiteral("Refeição"));
  });
  tecla(Qt::Key_F12);
  // The stop screen and the two error forms.
  EXPECT_EQ(modais.shown(), 3);
  const db::Rows r = paradas();
  ASSERT_EQ(r.rows.size(), 1u);
  EXPECT_EQ(db::toInteger(r.value(0, "ID_CATEGORIA_PARADA_MOTIVO")), 31);
}

// The click flash is a timer: the click returns at once with the entry in the workspace colour,
// which turns yellow when the timer fires.
TEST_F(Paradas, OPiscarDoCliqueEUmTemporizador) {
  caixaDeHoje();
  abrirComParadas();
  // The duration is static and shared by all stop screens, so the old value is put back once the
  // screen has closed.
  const auto antes = TF_ControleParadaProducao::duracaoPiscar;
  // Longer than the 1500 ms allowed for the click below, so a click that waited for the flash
  // would be caught.
  TF_ControleParadaProducao::duracaoPiscar = std::chrono::milliseconds(2000);
  modais.then<TF_ControleParadaProducao>([&](TF_ControleParadaProducao* f) {
    const int pausa = indice(f->categorias(), QStringLiteral("Pausa"));
    QElapsedTimer t;
    t.start();
    clicarCelula(f->gridCategorias, pausa, 0);
    EXPECT_LT(t.elapsed(), 1500) << "the click does not wait for the flash";
    // The choice takes effect with the click; the flash is display alone and doesn't delay it.
    EXPECT_NE(f->vUltimaCategoriaParadaSelecionada, 0);
    EXPECT_EQ(f->gridCategorias->item(pausa, 0)->background().color(), QColor(0xAB, 0xAB, 0xAB));
    EXPECT_TRUE(aguardar([&] { return f->gridCategorias->item(pausa, 0)->background().color() == QColor(Qt::yellow); }, 5000));
    escolherEFechar(f, QStringLiteral("Pausa"), QStringLiteral("Refeição"));
  });
  tecla(Qt::Key_F12);
  TF_ControleParadaProducao::duracaoPiscar = antes;
  EXPECT_EQ(modais.shown(), 1);
}

}  // namespace

namespace {

TEST_F(Paradas, FilialSulDoDemoControlaParadas) {
  // The fixture's constructor changes the parameters of company 1 alone, so the two minutes
  // expected here come from the demo data for this line and not from the NULL set there.
  abrir(201);
  EXPECT_TRUE(tela->paradas().painel().isVisible());
  EXPECT_EQ(tela->paradas().painel().b_parar->text(), "<F12> Parar");
  EXPECT_TRUE(tela->paradas().ativo());
  EXPECT_EQ(tela->paradas().intervaloOcioso(), 2 * 60000);
}

}  // namespace

namespace {

TEST_F(Paradas, FalhaAoGravarAParadaOuOMotivo) {
  caixaDeHoje();
  abrirComParadas();
  // The insertion fails: the operator is told and no screen comes up.
  conexao().execNative(QStringLiteral("CREATE TRIGGER TRG_TESTE_PARADA_INS BEFORE INSERT ON ZENTA_PCP__CONTROLE_PARADA_PRODUCAO"
                                      " BEGIN SELECT RAISE(ABORT, 'sem espaço'); END"));
  prompter.expectMessage(QStringLiteral("Erro na inserção da Parada!")).withType(ui::MessageType::Warning);
  tecla(Qt::Key_F12);
  EXPECT_TRUE(prompter.allShown());
  EXPECT_EQ(modais.shown(), 0);
  // Removed so that the next F12 can insert its stop; the second half needs a recorded stop whose
  // update then fails.
  conexao().execNative(QStringLiteral("DROP TRIGGER TRG_TESTE_PARADA_INS"));
  // Recording the reason fails: the error is shown and the screen closes; the stop stays open
  // and is taken over by the next opening.
  conexao().execNative(QStringLiteral("CREATE TRIGGER TRG_TESTE_PARADA_UPD BEFORE UPDATE ON ZENTA_PCP__CONTROLE_PARADA_PRODUCAO"
                                      " BEGIN SELECT RAISE(ABORT, 'sem espaço'); END"));
  modais.then<TF_ControleParadaProducao>([&](TF_ControleParadaProducao* f) {
    prompter.expectMessage(QStringLiteral("Erro ao gravar o motivo da parada!")).withType(ui::MessageType::Error);
    escolherEFechar(f, QStringLiteral("Pausa"), QStringLiteral("Refeição"));
    // A missing reason keeps the screen up, but a failed write doesn't hold the operator there.
    EXPECT_FALSE(f->isVisible());
  });
  tecla(Qt::Key_F12);
  EXPECT_EQ(modais.shown(), 1);
  const db::Rows r = paradas();
  // One row in all: the refused insertion left nothing behind, and the second stop kept its start
  // without an end.
  ASSERT_EQ(r.rows.size(), 1u);
  EXPECT_TRUE(db::isNull(r.value(0, "DATA_HORA_FINAL")));
}

}  // namespace
