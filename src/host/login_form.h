#pragma once
// The station login "Login": confirms the operator's password, lets the operator choose the
// production line (and, for lines with production steps, the process) and the label printer
// port, then opens the station screen modally. While the station screen is open the login form
// holds the station session: the selected line, process, reversal right, user and peripheral
// record, which the station reads through F_ImpressaoEtiquetasLogin().
//
// TCF_Login is the credentials dialog base shared with the release login: "Usuário" (Edit1),
// "Senha" (Edit2, masked, lower case), Enter runs OK and Esc runs Cancel, and a test database
// component that checks a user and password by connecting with them.
#include "host/station_link.h"
#include "platform/ui/base_forms.h"
#include "weighing/parametrizacao_periferico.h"

#include <QString>
#include <QStringList>
#include <QValidator>
#include <QVariant>
#include <memory>

class QAction;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;

namespace db {
class Database;
class Query;
}  // namespace db

namespace host {

// Turns every character typed into an edit into upper or lower case (the edit's character case).
class CaixaValidator : public QValidator {
 public:
  enum Caixa { Maiuscula, Minuscula };
  CaixaValidator(Caixa caixa, QObject* parent) : QValidator(parent), caixa_(caixa) {}
  State validate(QString& input, int& pos) const override;

 private:
  Caixa caixa_;
};

// Connects the test database `teste` from `parametros` plus the password. Any error of the
// attempt is swallowed; the password does not stay in the parameter list afterwards. True when
// the database accepted the user and password (the component is connected).
bool conectaTeste(db::Database& teste, QStringList parametros, const QString& senha);

class TCF_Login : public ui::TFilter5 {
  Q_OBJECT
 public:
  // `nomeBancoTeste`: database name of the test component (alias Data_Base).
  explicit TCF_Login(const QString& nomeBancoTeste, QWidget* parent = nullptr);
  ~TCF_Login() override;

  QLabel* Label3 = nullptr;   // "Digite o nome e a Senha do Usuário"
  QLabel* Label1 = nullptr;   // "Usuário"
  QLineEdit* Edit1 = nullptr;
  QLabel* Label2 = nullptr;   // "Senha"
  QLineEdit* Edit2 = nullptr; // masked with "*", lower case
  QAction* Ok1 = nullptr;     // pop-up "&Ok" (Enter)
  QAction* Cancel1 = nullptr; // pop-up "&Cancel" (Esc)
  // The component that tests credentials (no login prompt, no statements of its own).
  std::unique_ptr<db::Database> Database_Login;

  virtual void OK() = 0;
  // Disconnects the test database and closes.
  virtual void Cancel();

 protected:
  // Disconnects the test database, clears its parameters, sets "USERNAME" and "PASSWORD" and
  // connects. True when connected.
  bool testaSenha(const QString& usuario, const QString& senha);
  // Closes with a result without running Cancel.
  void fecha(int resultado);
  QGridLayout* campos() const { return campos_; }

  bool eventFilter(QObject* watched, QEvent* event) override;
  void reject() override;

 private:
  QGridLayout* campos_ = nullptr;
  bool fechando_ = false;
  int resultadoFechamento_ = 0;
};

class TF_ImpressaoEtiquetasLogin : public TCF_Login {
  Q_OBJECT
 public:
  // The form becomes the library-wide F_ImpressaoEtiquetasLogin(). Needs the library's data
  // module (the datasets run on Data_Base).
  explicit TF_ImpressaoEtiquetasLogin(QWidget* parent = nullptr);
  ~TF_ImpressaoEtiquetasLogin() override;

  // Controls.
  QLabel* Label4 = nullptr;                 // "Linha"
  QComboBox* DBLookupComboBox2 = nullptr;   // rows of Q_Linha (text DESCRICAO, data ID_LINHA_PRODUCAO)
  QLabel* Label5 = nullptr;                 // "Processo"
  QComboBox* cmbProcessos = nullptr;        // rows of Q_Processo (text DESCRICAO_PROCESSO, data ID_PROCESSO)
  QGroupBox* GroupBox1 = nullptr;           // "Porta Impressora"
  QComboBox* ComboBox1 = nullptr;           // the printer ports, plus the workstation's stored port

  // The station session. The datasets stay open while the station screen is open; their current
  // rows are the selected line, process and reversal right.
  std::unique_ptr<db::Query> Q_Linha;
  std::unique_ptr<db::Query> Q_Processo;
  std::unique_ptr<db::Query> Q_DireitosUsuarioEstorno;
  QString v_origem;                         // TIPO_PROCESSO of the line: D, M, T, E or I
  bool UsandoLocalProducao = false;
  int ID_Local_Producao = -1;
  int conectou = 0;
  QString current_user;
  qint64 codigo_user = 0;
  weighing::TParametrizacaoPeriferico parametroPeriferico;
  QString arquivo_balanca;
  // The printer port chosen (the text of ComboBox1).
  QString portaImpressora() const;

  static QStringList portasImpressora();

  // The current line's columns.
  QVariant campoLinha(const QString& coluna) const;
  qint64 idLinha() const;
  int codigoEmpresaLinha() const;
  bool linhaPossuiEtapas() const;
  // ID_PROCESSO of the selected process (null without one).
  QVariant idProcesso() const;

  // Showing steps and activation (run when the form is shown).
  void FormShow();
  void FormActivate();

  // Moves Q_Linha to a line (by id, or to a row of the list) and applies the process rule, as
  // choosing the line in a box bound to the list does. False when the line is not listed.
  bool selecionaLinha(const QVariant& idLinhaProducao);
  void selecionaLinhaNaPosicao(int linha);
  // Moves Q_Processo to a process of the line. False when it is not listed.
  bool selecionaProcesso(const QVariant& idProcessoProducao);

  // The process rule for the current line (login box and open station screen).
  void Q_LinhaAfterScroll();
  // Choosing another line: closing the drop-down, leaving the box.
  void DBLookupComboBox2CloseUp();
  void DBLookupComboBox2Exit();

  void OK() override;
  void Cancel() override;

  // Steps of OK, also usable on their own.
  void gravaPortaImpressora();
  bool ordemProducaoEmAndamento();
  // Production by place for a company; the user's production place (−1 when none).
  static bool producaoPorLocal(int codigoEmpresa);
  static int localProducaoUsuario(int codigoEmpresa);

  // The station screen while it is open (null otherwise).
  StationScreenLink* telaEstacao() const { return F_ImpressaoEtiquetas_.get(); }

  // SQL of the datasets and statements.
  static QStringList sqlLinha();
  static QStringList sqlProcesso();
  static QStringList sqlDireitosUsuarioEstorno();
  static QStringList sqlDireitosEtiqueta();
  static QStringList sqlLinhaPadrao();
  static QStringList sqlOrdemEmAndamento();
  static QStringList sqlProducaoPorLocal();
  static QStringList sqlLocalProducaoUsuario();
  static QStringList sqlCodigoUsuario();
  static QStringList blocoPortaImpressora();

  static QString mensagemSemOrdem(const QString& idLinha, const QString& descricao);
  static QString mensagemSemLocal(const QString& usuario);

 signals:
  // Q_Linha moved to another row (after the process rule ran).
  void linhaAlterada();
  // Q_Processo reopened or moved.
  void processoAlterado();

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void preencheLinhas();
  void preencheProcessos();
  void recalculaOrigem();

  std::unique_ptr<db::Query> Q_DireitosEtiqueta;
  std::unique_ptr<db::Query> Q_LinhaPadrao;
  std::unique_ptr<StationScreenLink> F_ImpressaoEtiquetas_;
  bool sincronizando_ = false;
};

// The library-wide reference to the login form that holds the station session (null when none
// is open). The station screen and its workflows read the session through it.
TF_ImpressaoEtiquetasLogin* F_ImpressaoEtiquetasLogin();

// Makes TF_ImpressaoEtiquetasLogin the form the export opens.
void registraLoginEstacao();

}  // namespace host
