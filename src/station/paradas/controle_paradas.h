#pragma once
// Production stop control: idle detection, stops on demand (F12), the recording of a stop and
// the stop screen. Active from the opening of the station screen (when the company uses stop
// control) until the screen goes away.
//
// Operator activity is seen by an application-wide event filter: key presses, mouse button
// presses and the highlighting of a menu entry restart the idle interval, and so does each pass
// of the weigh-and-print transaction (atividadeOperador). Timer and paint events do not. When the
// interval runs out with the stop screen closed, an automatic stop is recorded, dated back by the
// interval (the station has been stopped since the last activity).
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <chrono>
#include <functional>
#include <memory>

class QTimer;

namespace station {

class TF_ImpressaoEtiquetas;
class TF_ControleParadaProducao;
class PainelParar;

// The program that records the stop (ORIGEM_PARADA 0 and 1).
enum class TPrograma { EntradaProducao = 0, SaidaProducao = 1 };

// The idle interval's timer. The station uses a single-shot interface timer; tests drive one of
// their own.
class TemporizadorOcioso {
 public:
  virtual ~TemporizadorOcioso() = default;
  // (Re)starts counting `ms` from now.
  virtual void iniciar(int ms) = 0;
  virtual void parar() = 0;
  virtual bool ativo() const = 0;
  // Run when the interval has passed without a restart.
  std::function<void()> aoDisparar;
};

class TemporizadorOciosoQt : public TemporizadorOcioso {
 public:
  TemporizadorOciosoQt();
  ~TemporizadorOciosoQt() override;
  void iniciar(int ms) override;
  void parar() override;
  bool ativo() const override;

 private:
  std::unique_ptr<QTimer> timer_;
};

class ControleParadas : public QObject {
  Q_OBJECT
 public:
  // Builds the stop key's panel; the screen places it (and owns it from then on).
  explicit ControleParadas(TF_ImpressaoEtiquetas& tela);
  ~ControleParadas() override;

  PainelParar& painel() { return *painel_; }
  // The workstation controls production stops: the stop key is shown (or hidden).
  void habilitarParadas(bool habilitar);
  // The stop key is part of the screen (shown once the screen is).
  bool paradasHabilitadas() const;
  // The stop key is on the display.
  bool painelPararVisivel() const;
  // F12: the stop key's click while it is shown and enabled.
  void teclaParar();

  // Starts stop control for the workstation and line (origin "SaidaProducao" or
  // "EntradaProducao"); a stop left open on this workstation is taken over at once.
  void gerenciarParada(const QString& origem, const QVariant& idLinha);
  void atualizaLinhaProducao(const QVariant& idLinha);
  void setIdTabelaPCP(const QVariant& idTabelaPcp);
  // Activity of the weigh-and-print transaction (restarts the idle interval).
  void atividadeOperador();
  void b_pararClick();
  // The stop on demand: the stop starts now.
  void ativaParadaProducao();
  // Inserts a stop for the active order of the workstation and shows the stop screen.
  // `comMensagem`: tell the operator when there is no active order.
  void RegistraParada(bool comMensagem);

  // Idle interval in ms (TEMPO_OCIOSO_CTRL_PARADAS minutes, 30 s when 0 or empty).
  int intervaloOcioso() const { return intervalo_; }
  bool ativo() const { return ativo_; }
  // Replaces the idle timer (before gerenciarParada).
  void setTemporizador(std::unique_ptr<TemporizadorOcioso> temporizador);
  TemporizadorOcioso& temporizador() { return *temporizador_; }
  // How the modal stop screen is shown (default exec()).
  std::function<void(TF_ControleParadaProducao&)> mostraTela;
  // The logoff of the stop screen: the running label jobs finish (the wait shown on the stop
  // screen, at most `esperaEtiquetasLogoff`), the plug-in's windows close (the stop screen, the
  // station screen and with it the login) and the host is asked to end.
  void encerrarSessao();
  // How the host is asked to end (default: the application's quit, as a Qt host expects).
  std::function<void()> pedirFimAoHost;
  std::chrono::milliseconds esperaEtiquetasLogoff{30000};
  TF_ControleParadaProducao& F_ControleParadaProducao();

  // Fields of the stop control.
  TPrograma programaAtivo = TPrograma::SaidaProducao;
  QString nomeTerminal;
  QVariant vIdLinhaProducaoAtiva;
  QVariant vIdTabelaPCP;
  QDateTime dataInicial;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void instalarMonitor();
  void removerMonitor();
  void reiniciarIntervalo();
  void tempoOciosoEsgotado();
  void mostrarTelaParada();

  TF_ImpressaoEtiquetas& tela_;
  PainelParar* painel_;   // placed on the screen, which owns it
  std::unique_ptr<TemporizadorOcioso> temporizador_;
  QPointer<TF_ControleParadaProducao> form_;
  int intervalo_ = 30000;
  bool ativo_ = false;
  bool monitorInstalado_ = false;
};

}  // namespace station
