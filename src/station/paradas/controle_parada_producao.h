#pragma once
// "Controle Parada Produção": the maximised stop screen. It covers the station while a stop is
// open, shows for how long the workstation has been stopped and cannot be left until a stop
// category and then one of its reasons are chosen; closing records the end of the stop and the
// reason. "&Logoff" ends the station's session instead (the stop stays open and is taken over by
// the next session on the workstation).
//
// Its handlers run guarded: a database error reaches the error form and the screen goes on (the
// chronometer keeps counting from the last server time it read).
#include <QDateTime>
#include <QDialog>
#include <QVariant>
#include <chrono>
#include <functional>
#include <vector>

class QLabel;
class QPushButton;
class QTableWidget;
class QTimer;

namespace station {

class TF_ControleParadaProducao : public QDialog {
  Q_OBJECT
 public:
  explicit TF_ControleParadaProducao(QWidget* parent = nullptr);
  ~TF_ControleParadaProducao() override;

  // The open stop shown: its key and start (the chronometer counts from `inicio`).
  void abrirParada(const QVariant& idControleParada, const QDateTime& inicio);
  QVariant idControleParada() const { return idControleParada_; }

  // The chronometer's tick: server time minus the start, "hh:nn:ss".
  void TimerCronometroTimer();
  // A click on a category (row of its grid) or on a reason (row and column of its grid).
  void categoriaClick(int linha);
  void motivoClick(int linha, int coluna);
  void btnLogoffClick();

  // Fields of the screen.
  QDateTime dataInicial;
  double vUltimaCategoriaParadaSelecionada = 0;
  double vUltimoMotivoParadaSelecioado = 0;   // 0 = none chosen

  // Ends the station's session after a confirmed logoff (set by the stop control).
  std::function<void()> encerraAplicacao;
  // How long a clicked entry shows the workspace colour before it turns yellow (a timer: the
  // screen's thread never waits for it).
  static std::chrono::milliseconds duracaoPiscar;

  // Closes the screen without recording the end of the stop (the session ends; the stop stays
  // open for the next one).
  void fecharSemRegistrar();
  // Shows `texto` over the screen while the session waits for something (empty hides it).
  void mostrarAguarde(const QString& texto);
  QLabel* lblAguarde = nullptr;

  // Controls.
  QLabel* lblTitulo = nullptr;
  QLabel* lblParadoDesde = nullptr;
  QLabel* lblDataInicio = nullptr;
  QLabel* lblCronometro = nullptr;
  QTableWidget* gridCategorias = nullptr;
  QTableWidget* gridMotivos = nullptr;
  QLabel* lblOperador = nullptr;
  QLabel* lblEstacao = nullptr;
  QLabel* lblLinha = nullptr;
  QPushButton* btnLogoff = nullptr;
  QPushButton* btnVoltar = nullptr;
  QTimer* TimerCronometro = nullptr;

  struct Entrada {
    double id = 0;
    QString descricao;
  };
  const std::vector<Entrada>& categorias() const { return categorias_; }
  const std::vector<Entrada>& motivos() const { return motivos_; }
  int categoriaAtual() const { return categoriaAtual_; }

  void done(int r) override;

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void carregarCategorias();
  void carregarMotivos();
  void preencherGrade(QTableWidget* grade, const std::vector<Entrada>& entradas, int colunas);
  void ajustarLinhas(QTableWidget* grade);
  void piscar(QTableWidget* grade, int linha, int coluna);
  void fimPiscar();
  bool gravarFim();
  // The server time, or when it cannot be read, the last one read plus the time passed since.
  QDateTime horaServidor();

  QVariant idControleParada_;
  std::vector<Entrada> categorias_;
  std::vector<Entrada> motivos_;
  int categoriaAtual_ = -1;
  // The entry flashing: its grid, cell and id; the timer turns it yellow.
  QTimer* timerPiscar_ = nullptr;
  QTableWidget* gradePiscando_ = nullptr;
  int linhaPiscando_ = -1;
  int colunaPiscando_ = -1;
  double idPiscando_ = 0;
  // Server time at the last successful read, and the monotonic clock then.
  QDateTime servidorLido_;
  qint64 lidoEmMs_ = 0;
  bool erroCronometro_ = false;   // a tick's error is being shown: later ones only go to the log
  bool encerrando_ = false;
};

}  // namespace station
