#include "host/error_form.h"

#include "host/accounting_inconsistency.h"
#include "host/conexao_perdida.h"
#include "host/session_services.h"
#include "platform/db/commit_outcome.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/ui/prompter.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

Q_LOGGING_CATEGORY(lcErro, "saida.host.error")

namespace host {

namespace {

QPointer<TF_Erro> errorForm;

std::mutex mutexAvisos;
std::map<int, AvisoConexaoPerdida>& avisosConexao() {
  static std::map<int, AvisoConexaoPerdida> a;
  return a;
}
int proximoAviso = 1;

// Hands a lost connection to the listeners; false when there is none.
bool avisaConexaoPerdida(const QString& tecnico) {
  std::vector<AvisoConexaoPerdida> copia;
  {
    std::lock_guard lock(mutexAvisos);
    for (const auto& [chave, a] : avisosConexao()) copia.push_back(a);
  }
  if (copia.empty()) return false;
  qCWarning(lcErro).noquote() << "plant database connection lost, shown on the notice bar:" << QString(tecnico).replace('\n', QStringLiteral(" | "));
  for (const auto& a : copia) a(tecnico);
  return true;
}

// The technical detail a database error carries behind its operator text.
QString detalheDoErro(const std::exception& e) {
  const auto* d = dynamic_cast<const db::Error*>(&e);
  return d ? d->detail() : QString();
}

QString textoTecnico(const QString& message, const QString& detalhe) {
  return detalhe.isEmpty() || detalhe == message ? message : message + QStringLiteral("\n") + detalhe;
}

void executaBloco(const QString& bloco) {
  db::Query q(dataBase());
  q.setSql(bloco);
  q.execSql();
}

}  // namespace

TF_Erro::TF_Erro(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("TF_Erro"));
  setWindowTitle(QStringLiteral("Mensagem"));
  setModal(true);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
  resize(520, 260);

  auto* frame = new QVBoxLayout(this);
  frame->setContentsMargins(10, 10, 10, 10);
  auto* title = new QLabel(QStringLiteral("Mensagem"), this);
  title->setObjectName(QStringLiteral("lblTitulo"));
  QFont f = title->font();
  f.setBold(true);
  title->setFont(f);
  frame->addWidget(title);

  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setReadOnly(true);
  Memo1->setContextMenuPolicy(Qt::ActionsContextMenu);
  frame->addWidget(Memo1, 1);

  CopiarInformacoesTecnicas1 = new QAction(QStringLiteral("Copiar informações técnicas"), Memo1);
  CopiarInformacoesTecnicas1->setObjectName(QStringLiteral("CopiarInformacoesTecnicas1"));
  connect(CopiarInformacoesTecnicas1, &QAction::triggered, this, &TF_Erro::CopiarInformacoesTecnicas);
  Memo1->addAction(CopiarInformacoesTecnicas1);

  Fechar1 = new QAction(QStringLiteral("Fechar"), Memo1);
  Fechar1->setObjectName(QStringLiteral("Fechar1"));
  Fechar1->setShortcut(QKeySequence(Qt::Key_Return));
  Fechar1->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  connect(Fechar1, &QAction::triggered, this, &QDialog::accept);
  Memo1->addAction(Fechar1);
  Memo1->installEventFilter(this);

  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  SpeedButton1 = new QPushButton(QStringLiteral("&OK"), this);
  SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
  SpeedButton1->setAutoDefault(false);
  connect(SpeedButton1, &QPushButton::clicked, this, &QDialog::accept);
  buttons->addWidget(SpeedButton1);
  buttons->addStretch(1);
  frame->addLayout(buttons);
}

void TF_Erro::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  // A window without a border still shows its edge.
  QPainter p(this);
  p.setPen(QColor(128, 128, 128));
  p.drawRect(rect().adjusted(0, 0, -1, -1));
}

bool TF_Erro::eventFilter(QObject* watched, QEvent* event) {
  // Enter in the memo is the shortcut of "Fechar".
  if (watched == Memo1 && event->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(event);
    if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && (k->modifiers() & ~Qt::KeypadModifier) == 0) {
      Fechar1->trigger();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

QString TF_Erro::blocoGravaInconsistencia() {
  return QStringLiteral("BEGIN") + QStringLiteral("  ZENTA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;") +
         QStringLiteral("END;");
}

QString TF_Erro::blocoZeraInconsistencia() {
  return QStringLiteral("BEGIN") + QStringLiteral("  ZENTA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;") +
         QStringLiteral("  DELETE ZENTA_FIS.INCONSISTENCIA_CONTABILIZACAO;") + QStringLiteral("END;");
}

void TF_Erro::processaContabilizacao() {
  executaBloco(blocoGravaInconsistencia());
  try {
    TF_ProcessarContabilizacaoInconsistencia lista;
    lista.reabreLista();
    if (!lista.Q_Inconsistencia->isEmpty()) lista.exec();
  } catch (...) {
    // The inconsistencies are cleared also when the list could not be shown.
    executaBloco(blocoZeraInconsistencia());
    throw;
  }
  executaBloco(blocoZeraInconsistencia());
}

void TF_Erro::Translate(QObject* sender, const std::exception& e) {
  Translate(sender, QString::fromUtf8(e.what()), detalheDoErro(e));
}

void TF_Erro::Translate(QObject* sender, const QString& message) { Translate(sender, message, QString()); }

void TF_Erro::Translate(QObject*, const QString& message, const QString& detalhe) {
  if (message.contains(QLatin1String("CTB_ONLINE"))) {
    processaContabilizacao();
    return;
  }
  sMensagemTecnica = textoTecnico(message, detalhe);
  db::Query q(dataBase());
  q.setSql(QStringLiteral("select zenta.pkg_erro.mensagem_erro(:1) mensagem from dual"));
  q.paramByName(QStringLiteral("1")).setText(message);
  q.open();
  Memo1->setPlainText(q.fieldByName(QStringLiteral("mensagem")).asString());
  q.close();
  exec();
}

void TF_Erro::mostraSemTraducao(const QString& texto, const QString& tecnica) {
  sMensagemTecnica = tecnica;
  Memo1->setPlainText(texto);
  exec();
}

QString TF_Erro::informacoesTecnicas() const {
  const QStringList lines{QStringLiteral("****** Mensagem Exibida ******"), Memo1->toPlainText(), QString(),
                          QStringLiteral("****** Mensagem Técnica ******"), sMensagemTecnica};
  return lines.join('\n') + '\n';
}

void TF_Erro::CopiarInformacoesTecnicas() {
  if (QClipboard* c = QGuiApplication::clipboard()) c->setText(informacoesTecnicas());
}

// ---- library-wide instance and the uncaught-error entry

TF_Erro* F_Erro() { return errorForm.data(); }

void createErrorForm() {
  if (!errorForm) errorForm = new TF_Erro();
}

void freeErrorForm() {
  TF_Erro* form = errorForm.data();
  errorForm.clear();
  delete form;
}

int adicionarAvisoConexaoPerdida(AvisoConexaoPerdida aviso) {
  std::lock_guard lock(mutexAvisos);
  const int chave = proximoAviso++;
  avisosConexao()[chave] = std::move(aviso);
  return chave;
}

void removerAvisoConexaoPerdida(int chave) {
  std::lock_guard lock(mutexAvisos);
  avisosConexao().erase(chave);
}

void handleUncaughtError(const std::exception& e) {
  if (db::isConnectionLoss(e)) {
    const QString tecnico = textoTecnico(QString::fromUtf8(e.what()), detalheDoErro(e));
    if (QCoreApplication* app = QCoreApplication::instance(); app && QThread::currentThread() != app->thread()) {
      bool avisado = false;
      QMetaObject::invokeMethod(app, [&] { avisado = avisaConexaoPerdida(tecnico); }, Qt::BlockingQueuedConnection);
      if (avisado) return;
    } else if (avisaConexaoPerdida(tecnico)) {
      return;
    }
  }
  handleUncaughtError(QString::fromUtf8(e.what()), detalheDoErro(e));
}

void handleUncaughtError(const QString& message) { handleUncaughtError(message, QString()); }

void handleUncaughtError(const QString& message, const QString& detalhe) {
  // The form lives on the user-interface thread; an error of another thread is shown there.
  if (QCoreApplication* app = QCoreApplication::instance(); app && QThread::currentThread() != app->thread()) {
    QMetaObject::invokeMethod(app, [message, detalhe] { handleUncaughtError(message, detalhe); },
                              Qt::BlockingQueuedConnection);
    return;
  }
  qCWarning(lcErro).noquote() << "error shown to the operator:" << textoTecnico(message, detalhe).replace('\n', QStringLiteral(" | "));
  // Without the library's form (before the library starts) a form of its own shows the error.
  QPointer<TF_Erro> form = errorForm;
  std::unique_ptr<TF_Erro> own;
  if (!form) {
    own = std::make_unique<TF_Erro>();
    form = own.get();
  }
  try {
    form->Translate(nullptr, message, detalhe);
  } catch (const ui::SilentStop&) {
  } catch (const std::exception& inner) {
    // The translation failed too (the database unreachable, for instance): the operator still
    // sees the error, and support gets both texts.
    if (form)
      form->mostraSemTraducao(message, textoTecnico(message, detalhe) + QStringLiteral("\n") + QString::fromUtf8(inner.what()));
  }
}

void handleUncaughtException(std::exception_ptr error) {
  if (!error) return;
  try {
    std::rethrow_exception(error);
  } catch (const ui::SilentStop&) {
    // An operation that has shown its refusal ends quietly.
  } catch (const std::exception& e) {
    handleUncaughtError(e);
  } catch (...) {
    handleUncaughtError(QStringLiteral("Erro desconhecido"));
  }
}

}  // namespace host
