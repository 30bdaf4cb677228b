#pragma once
// "Controle Parada Produção": the maximised stop screen. It covers the station while a stop is
// open, shows for how long the workstation has been stopped and cannot be left until a stop
// category and then one of its reasons are chosen; closing records the end of the stop and the
// reason. "&Logoff" ends the station instead (the stop stays open and is taken over by the next
// session on the workstation).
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

  // Ends the application after a confirmed logoff (default: EncerraAplicacao).
  std::function<void()> encerraAplicacao;
  // How long a clicked entry shows the workspace colour before it turns yellow.
  static std::chrono::milliseconds duracaoPiscar;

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
  bool gravarFim();

  QVariant idControleParada_;
  std::vector<Entrada> categorias_;
  std::vector<Entrada> motivos_;
  int categoriaAtual_ = -1;
  bool piscando_ = false;
};

// Ends the station: its own process and every process started under it (children and their
// descendants); never another process, even one of the same program. Running label jobs are let
// finish first by the caller.
void EncerraAplicacao();
// The descendants of `pid` (children first, then theirs), from /proc.
std::vector<qint64> processosDescendentes(qint64 pid);
// Sends SIGTERM to the descendants of the calling process; returns how many were signalled.
int encerraProcessosDescendentes();

}  // namespace station
