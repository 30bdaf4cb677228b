/*
 * Decides when the workstation counts as stopped, records the stop in the database and holds the
 * operator on the stop screen until it closes. gerenciarParada has to run first: it loads the idle
 * interval, sets the terminal and line that later queries bind, and switches the activity filter
 * on. After that two paths meet in RegistraParada: the stop key, with the current server time, and
 * the idle timer, with an earlier one. Both end in mostrarTelaParada, which restarts the interval
 * once the screen is closed. A logoff on that screen comes back here through encerrarSessao.
 */
#include "station/paradas/controle_paradas.h"
#include "station/paradas/painel_parar.h"

#include "host/error_form.h"
#include "host/languages.h"
#include "host/session_services.h"
#include "platform/db/database.h"
#include "platform/ui/prompter.h"
#include "station/iniciador_etiqueta.h"
#include "station/paradas/controle_parada_producao.h"
#include "station/tela/impressao_etiquetas.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

Q_LOGGING_CATEGORY(lcControleParadas, "saida.station.stops")

namespace station {

// ---- The interface timer

TemporizadorOciosoQt::TemporizadorOciosoQt() : timer_(std::make_unique<QTimer>()) {
  timer_->setSingleShot(true);
  timer_->setObjectName(QStringLiteral("TimerOcioso"));
  QObject::connect(timer_.get(), &QTimer::timeout, [this] {
    if (aoDisparar) aoDisparar();
  });
}

TemporizadorOciosoQt::~TemporizadorOciosoQt() = default;

void TemporizadorOciosoQt::iniciar(int ms) { timer_->start(ms); }

void TemporizadorOciosoQt::parar() { timer_->stop(); }

bool TemporizadorOciosoQt::ativo() const { return timer_->isActive(); }

// ---- Stop control

ControleParadas::ControleParadas(TF_ImpressaoEtiquetas& tela)
    : tela_(tela), painel_(new PainelParar), temporizador_(std::make_unique<TemporizadorOciosoQt>()) {
  connect(painel_->b_parar, &QPushButton::clicked, this, [this] { host::guarded([this] { b_pararClick(); }); });
  temporizador_->aoDisparar = [this] { tempoOciosoEsgotado(); };
  // Queued: the windows' own loops unwind first.
  pedirFimAoHost = [] { QMetaObject::invokeMethod(QCoreApplication::instance(), [] { QCoreApplication::quit(); }, Qt::QueuedConnection); };
}

void ControleParadas::habilitarParadas(bool habilitar) { painel_->setVisible(habilitar); }

// isVisibleTo ignores whether the screen itself is on display, so this is already true before the
// screen is shown, whereas painelPararVisivel is not.
bool ControleParadas::paradasHabilitadas() const { return painel_->isVisibleTo(&tela_); }

bool ControleParadas::painelPararVisivel() const { return painel_->isVisible(); }

// Goes through click() so that F12 takes the same guarded path as the mouse.
void ControleParadas::teclaParar() {
  if (painel_->isVisible() && painel_->b_parar->isEnabled()) painel_->b_parar->click();
}

// The filter and the timer callback both lead back to this object, so both are stopped here. The
// panel and the stop screen are not deleted, as they belong to the station screen.
ControleParadas::~ControleParadas() {
  removerMonitor();
  if (temporizador_) temporizador_->parar();
}

// The callback is set again because it belongs to the timer object, not to this class. A count
// that was running starts over with the full interval on the new timer.
void ControleParadas::setTemporizador(std::unique_ptr<TemporizadorOcioso> temporizador) {
  const bool estavaAtivo = temporizador_ && temporizador_->ativo();
  if (temporizador_) temporizador_->parar();
  temporizador_ = std::move(temporizador);
  temporizador_->aoDisparar = [this] { tempoOciosoEsgotado(); };
  if (estavaAtivo) reiniciarIntervalo();
}

// Built on first use as a child of the station screen. form_ is a QPointer, so it turns null if
// the screen deletes the form, and the next call builds another.
TF_ControleParadaProducao& ControleParadas::F_ControleParadaProducao() {
  if (!form_) {
    form_ = new TF_ControleParadaProducao(&tela_);
    form_->encerraAplicacao = [this] { encerrarSessao(); };
  }
  return *form_;
}

void ControleParadas::encerrarSessao() {
  TF_ControleParadaProducao& f = F_ControleParadaProducao();
  IniciadorEtiqueta& iniciador = tela_.iniciador();
  // Running label jobs finish (their boxes recorded and printed) first; the screen stays painted
  // and says why it waits.
  if (iniciador.jobsEmAndamento()) {
    f.mostrarAguarde(host::caption("TF_ControleParadaProducao",
                                   QStringLiteral("Aguardando o término da impressão das etiquetas...")));
    QElapsedTimer decorrido;
    decorrido.start();
    // A local event loop keeps repaints and timers running during the wait, while user input is
    // held back. Every 50 ms it checks whether the jobs have ended or the limit has passed; with
    // the default of 30000 ms the logoff goes on after about 30 seconds even if a job still runs.
    QEventLoop espera;
    QTimer verifica;
    verifica.setInterval(50);
    QObject::connect(&verifica, &QTimer::timeout, &espera, [&] {
      if (!iniciador.jobsEmAndamento() || decorrido.elapsed() >= esperaEtiquetasLogoff.count()) espera.quit();
    });
    verifica.start();
    espera.exec(QEventLoop::ExcludeUserInputEvents);
    f.mostrarAguarde(QString());
  }
  // The order matters: the label starter is ended before the windows go, and the host is asked
  // last, when the stop screen and the station screen have been told to close.
  iniciador.encerrar();
  qCInfo(lcControleParadas) << "logoff: the station's session ends";
  f.fecharSemRegistrar();
  tela_.close();
  if (pedirFimAoHost) pedirFimAoHost();
}

void ControleParadas::gerenciarParada(const QString& origem, const QVariant& idLinha) {
  nomeTerminal = host::NomeEstacao();
  // Any origin other than "EntradaProducao" counts as SaidaProducao.
  programaAtivo = origem == QLatin1String("EntradaProducao") ? TPrograma::EntradaProducao : TPrograma::SaidaProducao;
  vIdLinhaProducaoAtiva = idLinha;
  db::Connection& c = host::dataBase().connection();
  const double minutos = db::toFloat(c.selectValue(
      QStringLiteral("SELECT /*PRG# 4902*/ TEMPO_OCIOSO_CTRL_PARADAS FROM ZENTA_PCP.PARAMETROS WHERE CODIGO_EMPRESA = :E"),
      {{QStringLiteral("E"), tela_.codigoEmpresa()}}));
  // Fractions of a minute are kept: 0.5 gives 30000 ms and 2 gives 120000 ms. Zero or a negative
  // value falls back to 30000 ms.
  intervalo_ = minutos > 0 ? static_cast<int>(qRound64(minutos * 60000)) : 30000;
  ativo_ = true;
  instalarMonitor();
  reiniciarIntervalo();
  // A stop left open on this workstation (the station was closed during it) is taken over.
  const db::Rows abertas = c.select(
      QStringLiteral("SELECT /*PRG# 4902*/ ID_CONTROLE_PARADA_PRODUCAO, DATA_HORA_INICIO"
                     " FROM ZENTA_PCP.CONTROLE_PARADA_PRODUCAO"
                     " WHERE ESTACAO_TRABALHO = :ESTACAO AND DATA_HORA_FINAL IS NULL"
                     " ORDER BY DATA_HORA_INICIO, ID_CONTROLE_PARADA_PRODUCAO"),
      {{QStringLiteral("ESTACAO"), nomeTerminal}});
  if (abertas.empty()) return;
  // Rows come ordered by start, so this is the oldest open stop. Only its operator is changed; the
  // original start is kept, and the chronometer therefore includes the time the station was
  // closed.
  const QVariant id = abertas.rows[0][0];
  c.execute(QStringLiteral("UPDATE /*PRG# 4902*/ ZENTA_PCP.CONTROLE_PARADA_PRODUCAO SET OPERADOR = :OPERADOR"
                           " WHERE ID_CONTROLE_PARADA_PRODUCAO = :ID"),
            {{QStringLiteral("OPERADOR"), host::UsuarioAtual()}, {QStringLiteral("ID"), id}});
  dataInicial = db::toDateTime(abertas.rows[0][1]);
  F_ControleParadaProducao().abrirParada(id, dataInicial);
  mostrarTelaParada();
}

void ControleParadas::atualizaLinhaProducao(const QVariant& idLinha) {
  vIdLinhaProducaoAtiva = idLinha;
  // Choosing the line is activity: the interval counts again from here.
  if (ativo_) reiniciarIntervalo();
}

void ControleParadas::setIdTabelaPCP(const QVariant& idTabelaPcp) { vIdTabelaPCP = idTabelaPcp; }

void ControleParadas::atividadeOperador() {
  if (ativo_) reiniciarIntervalo();
}

void ControleParadas::b_pararClick() { ativaParadaProducao(); }

// The selected order stays in vIdTabelaPCP afterwards, so later idle stops search for that order
// too until setIdTabelaPCP changes it.
void ControleParadas::ativaParadaProducao() {
  setIdTabelaPCP(tela_.ordemSelecionada());
  dataInicial = host::DataHoraServidor();
  RegistraParada(true);
}

void ControleParadas::RegistraParada(bool comMensagem) {
  QVariant id;
  try {
    db::Connection& c = host::dataBase().connection();
    // The active order of the workstation: the open programmes of its boxes on the active line,
    // today's boxes when the station has no programme, else the programme's; newest first.
    const double programa = db::toFloat(vIdTabelaPCP);
    QString sql = QStringLiteral(
        "SELECT /*PRG# 4902*/ LE.ID_TABELA_PCP, MAX(LE.DATA_PRODUCAO) DATA_PRODUCAO"
        " FROM ZENTA_PCP.LOTE_ENTRADA LE JOIN ZENTA_PCP.TABELA_PCP T ON T.ID_TABELA_PCP = LE.ID_TABELA_PCP"
        " WHERE LE.NOME_TERMINAL = :NOME_TERMINAL AND LE.ID_LINHA_PRODUCAO = :ID_LINHA_PRODUCAO"
        " AND T.DATA_ENCERRAMENTO IS NULL");
    db::Params p{{QStringLiteral("NOME_TERMINAL"), nomeTerminal},
                 {QStringLiteral("ID_LINHA_PRODUCAO"), db::toFloat(vIdLinhaProducaoAtiva)}};
    // Without a programme only today's boxes count; with one, the date no longer matters. The
    // extra parameter is added only in the branch whose SQL names it.
    if (programa == 0) {
      sql += QStringLiteral(" AND LE.DATA_PRODUCAO = TRUNC(SYSDATE)");
    } else {
      sql += QStringLiteral(" AND LE.ID_TABELA_PCP = :ID_TABELA_PCP");
      p[QStringLiteral("ID_TABELA_PCP")] = programa;
    }
    // The first row is the one used. If programmes 10 and 12 both have their latest box on the
    // same day, 12 wins through the second sort column.
    sql += QStringLiteral(" GROUP BY LE.ID_TABELA_PCP ORDER BY 2 DESC, 1 DESC");
    const db::Rows ativa = c.select(sql, p);
    if (ativa.empty()) {
      if (comMensagem) ui::warning(QStringLiteral("ATENÇÃO! Não existe Ordem de Produção Ativa."));
      return;
    }
    // The sequence is read only after an order was found, so a refused stop uses up no number.
    id = host::ProximoSequencial(QStringLiteral("ZENTA_PCP.SQ_CONTROLE_PARADA_PRODUCAO"));
    c.execute(QStringLiteral("INSERT /*PRG# 4902*/ INTO ZENTA_PCP.CONTROLE_PARADA_PRODUCAO"
                             " (ID_CONTROLE_PARADA_PRODUCAO, ID_LINHA_PRODUCAO, ID_TABELA_PCP, ESTACAO_TRABALHO,"
                             "  DATA_HORA_INICIO, OPERADOR, ORIGEM_PARADA)"
                             " VALUES (:ID, :LINHA, :PROGRAMA, :ESTACAO, :INICIO, :OPERADOR, :ORIGEM)"),
              {{QStringLiteral("ID"), id},
               {QStringLiteral("LINHA"), db::toFloat(vIdLinhaProducaoAtiva)},
               {QStringLiteral("PROGRAMA"), ativa.rows[0][0]},
               {QStringLiteral("ESTACAO"), nomeTerminal},
               {QStringLiteral("INICIO"), dataInicial},
               {QStringLiteral("OPERADOR"), host::UsuarioAtual()},
               {QStringLiteral("ORIGEM"), static_cast<int>(programaAtivo)}});
  } catch (const std::exception&) {
    ui::warning(QStringLiteral("Erro na inserção da Parada!"));
    return;
  }
  F_ControleParadaProducao().abrirParada(id, dataInicial);
  mostrarTelaParada();
}

// By default exec() blocks here until the operator closes the stop or logs off, so callers return
// only then. The interval restarts from that moment.
void ControleParadas::mostrarTelaParada() {
  TF_ControleParadaProducao& f = F_ControleParadaProducao();
  temporizador_->parar();
  if (mostraTela)
    mostraTela(f);
  else
    f.exec();
  if (ativo_) reiniciarIntervalo();
}

void ControleParadas::reiniciarIntervalo() { temporizador_->iniciar(intervalo_); }

void ControleParadas::tempoOciosoEsgotado() {
  temporizador_->parar();
  // Key presses on the stop screen also pass the event filter and restart the timer, so it can run
  // out while a stop is already open. Returning here prevents a second stop; mostrarTelaParada
  // restarts the count later.
  if (form_ && form_->isVisible()) return;
  host::guarded([this] {
    // The station has been stopped since the last activity.
    dataInicial = host::DataHoraServidor().addMSecs(-intervalo_);
    RegistraParada(false);
  });
  // When a stop was shown, mostrarTelaParada has already restarted the timer. This covers the
  // other outcomes, such as no active order or a database error, after which idle detection would
  // otherwise stay off.
  if (ativo_ && !temporizador_->ativo()) reiniciarIntervalo();
}

// The flag keeps a repeated gerenciarParada from installing the filter again.
void ControleParadas::instalarMonitor() {
  if (monitorInstalado_) return;
  qApp->installEventFilter(this);
  monitorInstalado_ = true;
}

void ControleParadas::removerMonitor() {
  if (!monitorInstalado_) return;
  // qApp is null once the application object is gone, which can happen if this object outlives it.
  if (qApp) qApp->removeEventFilter(this);
  monitorInstalado_ = false;
}

// Installed on the application, so it sees events of all its widgets. One key press may pass
// several times on its way from child to parent; that is harmless, since each pass only restarts
// the count. It returns false throughout, so no event is swallowed.
bool ControleParadas::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
      if (ativo_) reiniciarIntervalo();
      break;
    case QEvent::Show:
      // A menu entry highlighted by the operator is activity too.
      if (auto* menu = qobject_cast<QMenu*>(watched); menu && !menu->property("paradas_monitorado").toBool()) {
        menu->setProperty("paradas_monitorado", true);
        connect(menu, &QMenu::hovered, this, [this] { atividadeOperador(); });
      }
      break;
    default:
      break;
  }
  return false;
}

}  // namespace station
