#pragma once
// Printer graphics upload, first step: the package dialog "Selecionar Pacotes GRF". It lists the
// GRF packages with those of the order's layouts (IN-list key 99) pre-selected, lets the
// operator change the selection and opens the file dialog (grf_envio.h) for the packages chosen
// (IN-list key 1) and the graphics port of PORT.INI.
//
// The station's side (the order's graphics query, IN-list key 88 and the "&Carregar GRF" button)
// is in grf_ordem.h.
#include <QDialog>
#include <QString>
#include <functional>
#include <vector>

class QPushButton;
class QTabWidget;
class QTableWidget;
class QTableWidgetItem;
class TF_ImpressaoEtiquetaInternaGRF_Enviar;
class TF_PortaImpressao;

struct PacoteGRF {
  int SELECIONADO = 0;
  double ID_PACOTE_GRF = 0;
  QString DESCRICAO;
};

struct LayoutUtilizadoGRF {
  double ID_LAYOUT_EXP = 0;
  QString DESCRICAO;
};

// Caption "Selecionar Pacotes GRF": tab "Pacotes" (grid with the check column, "Código Pacote",
// "Descrição Pacote", and "Selecionar Todos", "Desmarcar Todos", "Inverter Seleção"), tab
// "Layouts Utilizados" ("Código", "Descrição"), and the buttons "&Arquivos", "&Porta", "&Sair".
class TF_ImpressaoEtiquetaInternaGRF : public QDialog {
  Q_OBJECT
 public:
  explicit TF_ImpressaoEtiquetaInternaGRF(QWidget* parent = nullptr);
  ~TF_ImpressaoEtiquetaInternaGRF() override;

  QPushButton* btnArquivos = nullptr;
  QPushButton* btnPorta = nullptr;
  QPushButton* btnSair = nullptr;
  QTabWidget* PageControl = nullptr;
  QWidget* tsPacotes = nullptr;
  QWidget* tsLayouts = nullptr;
  QTableWidget* gridPacotes = nullptr;
  QTableWidget* gridLayouts = nullptr;
  QPushButton* btnSelecionarTodos = nullptr;
  QPushButton* btnDesmarcarTodos = nullptr;
  QPushButton* btnInverterSelecao = nullptr;

  // How the modal dialogs this one opens are shown (default: exec()). Tests replace them.
  std::function<void(TF_ImpressaoEtiquetaInternaGRF_Enviar&)> mostraEnvio;
  std::function<void(TF_PortaImpressao&)> mostraPorta;

  const std::vector<PacoteGRF>& pacotes() const { return pacotes_; }
  const std::vector<LayoutUtilizadoGRF>& layouts() const { return layouts_; }
  void setSelecionado(int linha, int valor);

  // What the dialog does on showing: packages, layouts of IN-list key 99 and the pre-selection.
  void Carrega();
  void SelecionarTodos();
  void DesmarcarTodos();
  void InverterSelecao();
  // "&Arquivos" and "&Porta".
  void Arquivos();
  void Porta();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void preenchePacotes();
  void atualizaLinha(int linha);
  void itemAlterado(QTableWidgetItem* item);

  std::vector<PacoteGRF> pacotes_;
  std::vector<LayoutUtilizadoGRF> layouts_;
  bool preenchendo_ = false;
};
