/*
 * Carries the calls of a label job from its own thread to the thread that owns the delegate. The
 * public methods drop a call whose screen handle is empty, then pass through one gate that checks
 * the shutdown flag, switches threads, waits and brings back any exception. The overridable
 * *NaInterface actions therefore touch widgets and datasets only on the owner's thread. The notice
 * that a label is being sent takes a separate path that is posted without waiting. An owner thread
 * that waits for a job must keep serving these calls, or both threads stop.
 */
#include "labels/job_delegate.h"

#include "host/error_form.h"
#include "host/standard_message.h"
#include "platform/db/query.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QProgressBar>
#include <QStatusBar>
#include <QThread>
#include <QWidget>
#include <exception>

Q_LOGGING_CATEGORY(lcDelegate, "saida.labels.delegate")

namespace labels {

QtLabelJobDelegate::QtLabelJobDelegate() = default;

std::shared_ptr<QtLabelJobDelegate> QtLabelJobDelegate::cria() {
  // The custom deleter is what lets the last reference be dropped on a job's thread; a plain
  // delete there would destroy the QObject away from its own thread.
  return std::shared_ptr<QtLabelJobDelegate>(new QtLabelJobDelegate(), &QtLabelJobDelegate::libera);
}

void QtLabelJobDelegate::libera(QtLabelJobDelegate* d) {
  if (!d) return;
  // A QObject is deleted on its own thread; the last job may let it go on its thread.
  if (QThread::currentThread() == d->thread())
    delete d;
  else
    d->deleteLater();
}

void QtLabelJobDelegate::naInterface(const std::function<void()>& acao) {
  if (desligado_) return;
  if (QThread::currentThread() == thread()) {
    // Called on the interface thread itself: a queued call would wait for this very thread.
    acao();
    return;
  }
  std::exception_ptr erro;
  const bool entregue = QMetaObject::invokeMethod(
      this,
      [this, &acao, &erro] {
        // Checked again because the screen may have been switched off while this call sat in the
        // queue.
        if (desligado_) return;
        try {
          acao();
        } catch (...) {
          // An exception must not travel through Qt's event loop, so it is kept here and thrown
          // again on the job's thread.
          erro = std::current_exception();
        }
      },
      Qt::BlockingQueuedConnection);
  if (!entregue) qCWarning(lcDelegate) << "a call of the label job could not reach the interface thread";
  if (erro) std::rethrow_exception(erro);
}

void QtLabelJobDelegate::atendePendentes() {
  // Only queued calls to this object are delivered, so no clicks or repaints run inside the wait.
  // On another thread this does nothing.
  if (QThread::currentThread() == thread()) QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void QtLabelJobDelegate::progresso(RefTela<QProgressBar> barra, int maximo, int posicao) {
  if (!barra) return;
  naInterface([&] { progressoNaInterface(barra.get(), maximo, posicao); });
}

void QtLabelJobDelegate::status(RefTela<QStatusBar> barra, const QString& texto, bool reinicia) {
  if (!barra) return;
  naInterface([&] { statusNaInterface(barra.get(), texto, reinicia); });
}

void QtLabelJobDelegate::reabreDataset(RefTela<db::Query> dataset, DatasetJob qual) {
  if (!dataset) return;
  naInterface([&] { reabreDatasetNaInterface(dataset.get(), qual); });
}

void QtLabelJobDelegate::mostraMensagem(const QString& texto, int tamanhoFonte, bool somErro) {
  naInterface([&] { mostraMensagemNaInterface(texto, tamanhoFonte, somErro); });
}

void QtLabelJobDelegate::mostraErro(const QString& mensagem, const QString& detalhe) {
  naInterface([&] { mostraErroNaInterface(mensagem, detalhe); });
}

void QtLabelJobDelegate::painelConfirmacao(RefTela<QWidget> painel, bool visivel) {
  if (!painel) return;
  naInterface([&] { painelConfirmacaoNaInterface(painel.get(), visivel); });
}

// Posted without waiting: a busy interface thread never holds a label on its way to the printer.
void QtLabelJobDelegate::envioEtiqueta(const QString& numeroCaixa, bool emAndamento) {
  if (desligado_) return;
  // The text is captured by value because the caller has usually returned before this runs.
  QMetaObject::invokeMethod(
      this,
      [this, numeroCaixa, emAndamento] {
        if (!desligado_) envioEtiquetaNaInterface(numeroCaixa, emAndamento);
      },
      Qt::QueuedConnection);
}

// ---- Default actions

void QtLabelJobDelegate::progressoNaInterface(QProgressBar* barra, int maximo, int posicao) {
  // The maximum goes first because QProgressBar ignores a value out of range: with an old maximum
  // of 1, position 3 of 5 would be lost.
  barra->setMaximum(maximo);
  barra->setValue(posicao);
}

void QtLabelJobDelegate::statusNaInterface(QStatusBar* barra, const QString& texto, bool reinicia) {
  if (reinicia) barra->clearMessage();
  barra->showMessage(texto);
}

void QtLabelJobDelegate::reabreDatasetNaInterface(db::Query* dataset, DatasetJob qual) {
  if (qual != DatasetJob::SaldoProducao) {
    dataset->close();
    dataset->open();
    return;
  }
  const QString coluna = QStringLiteral("CODIGO_PRODUTO");
  QVariant produto;
  const bool posicionado = dataset->active() && !dataset->eof() && dataset->hasField(coluna);
  // Read before close(), which gives up the current row.
  if (posicionado) produto = dataset->fieldByName(coluna).value();
  dataset->close();
  dataset->open();
  if (!posicionado) return;
  // Returning on a match leaves the cursor on that product, so a balance showing product 42 shows
  // 42 again with fresh figures.
  for (dataset->first(); !dataset->eof(); dataset->next())
    if (dataset->fieldByName(coluna).asString() == db::toText(produto)) return;
  dataset->close();   // the product it showed is no longer there
}

void QtLabelJobDelegate::mostraMensagemNaInterface(const QString& texto, int tamanhoFonte, bool somErro) {
  host::MensagemPadrao(texto, tamanhoFonte, somErro);
}

void QtLabelJobDelegate::mostraErroNaInterface(const QString& mensagem, const QString& detalhe) {
  host::handleUncaughtError(mensagem, detalhe);
}

void QtLabelJobDelegate::envioEtiquetaNaInterface(const QString&, bool) {}

void QtLabelJobDelegate::painelConfirmacaoNaInterface(QWidget* painel, bool visivel) {
  painel->setVisible(visivel);
  // Paints at once, since a paint left in the queue is not served by atendePendentes.
  if (visivel) painel->repaint();
}

}  // namespace labels
