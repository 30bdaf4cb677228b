#pragma once
// What a label job shows on the station. The job never touches a widget or a dataset of the
// station itself: the screen objects of its record (RefTela handles) reach it only as arguments
// of this delegate, which the station implements on its interface thread and tests implement as
// a recorder. Every call blocks the job until it is done.
//
//   auto delegate = labels::QtLabelJobDelegate::cria();          // on the interface thread
//   auto job = labels::CriarEtq(etiqueta, false, delegate);      // label_job.h
//
// QtLabelJobDelegate runs each call on the thread that created it (Qt::BlockingQueuedConnection;
// a call made on that thread itself runs directly) and carries an exception of the call back to
// the job. Its default actions act on the widgets and datasets of the record; a station that
// needs more (models to refresh, its own message box) overrides the *NaInterface members.
#include "labels/etiqueta.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace labels {

// The standard message of a job: text, font size, error sound.
using MostraMensagemFn = std::function<void(const QString& texto, int tamanhoFonte, bool somErro)>;
// Shows a database error on the error form.
using MostraErroFn = std::function<void(const std::exception& erro)>;

// The station datasets a job closes and reopens after its labels.
enum class DatasetJob {
  Rastreabilidade,   // Q_Rastreabilidade: piece traceability
  Resumo,            // Q_Resumo: production summary
  BuscaPallet,       // Q_BuscaPallet: open pallet
  SaldoProducao,     // Q_SaldoProducao: production balance, positioned again on its product
};

class LabelJobDelegate {
 public:
  virtual ~LabelJobDelegate() = default;

  // The gauge: maximum and position.
  virtual void progresso(RefTela<QProgressBar> barra, int maximo, int posicao) = 0;
  // The status bar's text; `reinicia`: its panels are cleared and it is put in single-text mode
  // first.
  virtual void status(RefTela<QStatusBar> barra, const QString& texto, bool reinicia) = 0;
  // Closes and reopens a dataset of the station. Throws when it cannot be reopened.
  virtual void reabreDataset(RefTela<db::Query> dataset, DatasetJob qual) = 0;
  // The standard message (MensagemPadrao); returns once it was closed.
  virtual void mostraMensagem(const QString& texto, int tamanhoFonte, bool somErro) = 0;
  // The confirmation panel: shown and repainted (true) or hidden (false).
  virtual void painelConfirmacao(RefTela<QWidget> painel, bool visivel) = 0;
  // The error form with a database error (`detalhe`: its technical text); returns once it was
  // closed. Without an error form of its own, a delegate shows the error's text as a message.
  virtual void mostraErro(const QString& mensagem, const QString& detalhe) {
    (void)detalhe;
    mostraMensagem(mensagem, 12, true);
  }
  // The label of box `numeroCaixa` is being sent to the printer (true) or the sending ended
  // (false), so that the station can say so while a slow printer keeps the job waiting. The
  // only call that does not wait for the station (QtLabelJobDelegate posts it).
  virtual void envioEtiqueta(const QString& numeroCaixa, bool emAndamento) {
    (void)numeroCaixa;
    (void)emAndamento;
  }

  // Called repeatedly by a thread that waits for a job (TGeraEtiquetaTesteira::WaitFor). When
  // that thread is the one the delegate acts on, the calls the job is waiting for are served
  // here, so that a waiting interface thread never blocks a job that waits for it.
  virtual void atendePendentes() {}
};

// The station's delegate: each call runs on the thread that created the object.
class QtLabelJobDelegate : public QObject, public LabelJobDelegate {
  Q_OBJECT
 public:
  // Created on the interface thread; released there too (deleteLater) when the last job lets it
  // go on another thread.
  static std::shared_ptr<QtLabelJobDelegate> cria();
  template <class T, class... Args>
  static std::shared_ptr<T> cria(Args&&... args) {
    return std::shared_ptr<T>(new T(std::forward<Args>(args)...), &QtLabelJobDelegate::libera);
  }

  // From now on every call does nothing (the screen is going away). Calls already waiting for
  // the interface thread return without acting.
  void desliga() { desligado_ = true; }
  bool desligado() const { return desligado_; }

  void progresso(RefTela<QProgressBar> barra, int maximo, int posicao) final;
  void status(RefTela<QStatusBar> barra, const QString& texto, bool reinicia) final;
  void reabreDataset(RefTela<db::Query> dataset, DatasetJob qual) final;
  void mostraMensagem(const QString& texto, int tamanhoFonte, bool somErro) final;
  void painelConfirmacao(RefTela<QWidget> painel, bool visivel) final;
  void mostraErro(const QString& mensagem, const QString& detalhe) final;
  void envioEtiqueta(const QString& numeroCaixa, bool emAndamento) final;
  void atendePendentes() final;

 protected:
  QtLabelJobDelegate();

  // The actions, run on the interface thread.
  virtual void progressoNaInterface(QProgressBar* barra, int maximo, int posicao);
  virtual void statusNaInterface(QStatusBar* barra, const QString& texto, bool reinicia);
  // Close and open; the production balance is positioned again on the CODIGO_PRODUTO it showed
  // and closed when that product is no longer in it.
  virtual void reabreDatasetNaInterface(db::Query* dataset, DatasetJob qual);
  // host::MensagemPadrao.
  virtual void mostraMensagemNaInterface(const QString& texto, int tamanhoFonte, bool somErro);
  virtual void painelConfirmacaoNaInterface(QWidget* painel, bool visivel);
  // host::handleUncaughtError: the error form.
  virtual void mostraErroNaInterface(const QString& mensagem, const QString& detalhe);
  // Nothing by default.
  virtual void envioEtiquetaNaInterface(const QString& numeroCaixa, bool emAndamento);

 private:
  static void libera(QtLabelJobDelegate* d);
  // Runs `acao` on this object's thread and waits for it; rethrows its exception.
  void naInterface(const std::function<void()>& acao);
  std::atomic<bool> desligado_{false};
};

}  // namespace labels
