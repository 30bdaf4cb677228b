#pragma once
// The error form: every error that no handler caught ends here. The database turns the error
// text into an operator text (zenta.pkg_erro.mensagem_erro); the technical text can be copied for
// support. Accounting errors ("CTB_ONLINE") open the list of accounting inconsistencies instead.
#include <QDialog>
#include <QString>
#include <exception>

class QAction;
class QPlainTextEdit;
class QPushButton;

namespace host {

class TF_Erro : public QDialog {
  Q_OBJECT
 public:
  explicit TF_Erro(QWidget* parent = nullptr);

  QPlainTextEdit* Memo1 = nullptr;
  QPushButton* SpeedButton1 = nullptr;          // "&OK"
  QAction* CopiarInformacoesTecnicas1 = nullptr;  // "Copiar informações técnicas"
  QAction* Fechar1 = nullptr;                     // "Fechar" (Enter)
  QString sMensagemTecnica;

  // The handler of uncaught errors. Errors raised while translating are not caught here.
  void Translate(QObject* sender, const std::exception& e);
  void Translate(QObject* sender, const QString& message);
  // `detalhe`: the technical text behind an operator message (a database error's detail); it
  // follows the message in the technical information.
  void Translate(QObject* sender, const QString& message, const QString& detalhe);

  // The text "Copiar informações técnicas" puts on the clipboard.
  QString informacoesTecnicas() const;
  void CopiarInformacoesTecnicas();

  // Shows the form with a text as it is, for when the translation itself failed.
  void mostraSemTraducao(const QString& texto, const QString& tecnica);

  // The accounting path of Translate (also usable on its own).
  static void processaContabilizacao();

  // Blocks run by the accounting path.
  static QString blocoGravaInconsistencia();
  static QString blocoZeraInconsistencia();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
};

// The library-wide error form (null before the library starts and after it exits).
TF_Erro* F_Erro();
void createErrorForm();
void freeErrorForm();

// Entry of the application's handler of uncaught errors. Silent stops end quietly; an error
// raised while translating is shown as it is (with both texts as the technical information)
// instead of leaving the handler. Called from another thread, it shows the error on the
// user-interface thread and waits for it to be closed.
// Every error that reaches it is also written to the log, with its technical detail.
void handleUncaughtError(const std::exception& e);
void handleUncaughtError(const QString& message);
void handleUncaughtError(const QString& message, const QString& detalhe);
void handleUncaughtException(std::exception_ptr error);

// Runs `work` and hands any error it raises to the uncaught-error handler (silent stops end
// quietly). For the handlers of buttons and keys, which the event loop must never see fail.
template <typename F>
void guarded(F&& work) {
  try {
    work();
  } catch (...) {
    handleUncaughtException(std::current_exception());
  }
}

}  // namespace host
