#pragma once
// Sending printer graphics (Zebra GRF files of ZENTA_PCP.ARQUIVOS_GRF) to a printer port: the
// file dialog "Selecionar Arquivos" of the graphics upload. Each checked file is written to the
// port as stored, logged in the memo and in zenta_pcp.arquivos_grf_impressao (one committed row
// per file sent); a file that fails stays checked, so sending again retries only the failures.
#include <QDialog>
#include <QString>
#include <vector>

class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;

// One file of the chosen packages.
struct ArquivoGRF {
  int SELECIONADO = 1;
  QString NOME_ARQUIVO;
  double ID_ARQUIVOS_GRF = 0;
  QString DESCRICAO_PACOTE;
  double ID_PACOTE_GRF = 0;
  QString STATUS;
};

// The files of the packages in IN-list key 1, in package order, all checked, with a blank status
// of 254 characters.
std::vector<ArquivoGRF> LeArquivosPacotesSelecionados();

// Caption "Selecionar Arquivos": the files grid ("Arquivo GRF", "ID", "Pacote", "Status"), the log
// memo below it and the button "&Enviar".
class TF_ImpressaoEtiquetaInternaGRF_Enviar : public QDialog {
  Q_OBJECT
 public:
  TF_ImpressaoEtiquetaInternaGRF_Enviar(QString porta, std::vector<ArquivoGRF> arquivos, QWidget* parent = nullptr);

  QTableWidget* gridArquivos = nullptr;
  QPlainTextEdit* mmLog = nullptr;
  QPushButton* btnEnviar = nullptr;

  const QString& porta() const { return porta_; }
  const std::vector<ArquivoGRF>& arquivos() const { return arquivos_; }
  void setSelecionado(int linha, int valor);

  // "&Enviar".
  void Enviar();

 private:
  void preencheGrade();
  void atualizaLinha(int linha);
  void itemAlterado(QTableWidgetItem* item);
  void registraLog(const QString& linha);
  // Writes one file to the port and logs it in the database. Never throws: a failure is
  // AcessoNegado (the port could not be opened) or Falhou with its error text in `erro`.
  enum class Resultado { Enviado, AcessoNegado, Falhou };
  Resultado enviaArquivo(const ArquivoGRF& arquivo, QString* erro);

  QString porta_;
  std::vector<ArquivoGRF> arquivos_;
  bool preenchendo_ = false;
};
