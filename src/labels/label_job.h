#pragma once
// The label job: prints the labels of one label record on a thread of its own, without blocking
// the station. For each label it numbers the box, validates it, records the production entry and
// its companion rows, marks second copies, renders the primary and the secondary layout and sends
// them; a label that fails after its entry was recorded is undone with a reason code.
//
//   auto delegate = labels::QtLabelJobDelegate::cria();      // once, on the interface thread
//   labels::JobEtiqueta job = labels::CriarEtq(etiqueta, false, delegate);
//   ...                                                       // the station goes on weighing
//   if (!job->processoTerminado()) { job->Terminate(); job->WaitFor(); }   // closing the screen
//
// Ownership: the job holds itself while it runs and releases itself when it ends; a starter that
// keeps the returned pointer keeps the object (and its state) valid for as long as it wants to
// ask it to stop, wait for it or read processoTerminado. Dropping the pointer never stops or
// waits for the job. The delegate is shared with the job for as long as the job exists.
//
// Threads: each job runs on a thread of its own, with that thread's own database connection.
// A thread whose job ended waits a while for the next job before it ends, so that a station
// printing box after box keeps a warm connection instead of opening one per label.
//
// Jobs that print through a port (usaSpoolImpressora false) take the process-wide print lock
// for their whole run, in the order CriarEtq was called, so their labels never interleave at the
// printer; spooler jobs run freely.
#include "labels/etiqueta.h"
#include "labels/job_delegate.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace db {
class Database;
}

namespace labels {

class TGeraEtiquetaTesteira;
using JobEtiqueta = std::shared_ptr<TGeraEtiquetaTesteira>;

struct OpcoesJob {
  // How long the confirmation panel stays up after each good label (the job waits meanwhile).
  std::chrono::milliseconds pausaConfirmacao{800};
};

// Starts a label job at once on a copy of `etiqueta`. `etiquetasInternas` must be false (jobs of
// internal labels are not supported: std::invalid_argument). `delegate` may be null: the job then
// shows nothing and its messages only reach the log. Throws std::invalid_argument when the
// record's dataBaseName names no database this library knows (blank means "data_base").
JobEtiqueta CriarEtq(const TEtiqueta& etiqueta, bool etiquetasInternas, std::shared_ptr<LabelJobDelegate> delegate,
                     const OpcoesJob& opcoes = {});

// What became of one label of a job.
struct ResultadoEtiqueta {
  int iteracao = 0;               // 1-based number of the label within the job
  QString numeroCaixa;
  bool valida = false;            // passed the validation (or was not validated)
  QVariant idLoteEntrada;         // entry recorded for it (kept also when it was undone)
  bool impressa = false;          // every layout of the label was sent to the printer
  QString motivoDesfeita;         // the undo reason; empty when it was not undone
  bool emDuvida = false;          // its entry's commit had no answer and the server could not
                                  // tell in time whether it was recorded (nothing undone, not printed)
};

class TGeraEtiquetaTesteira : public std::enable_shared_from_this<TGeraEtiquetaTesteira> {
 public:
  // How the job ended.
  enum class Fim {
    EmAndamento,      // still running
    Concluido,        // every label was attempted
    Interrompido,     // a stop request ended it before its next label
    Encerrado,        // it left its body early (entry, pieces, layout missing, database error,
                      // an invalid raw-material return label); see motivoFim()
  };

  ~TGeraEtiquetaTesteira();
  TGeraEtiquetaTesteira(const TGeraEtiquetaTesteira&) = delete;
  TGeraEtiquetaTesteira& operator=(const TGeraEtiquetaTesteira&) = delete;

  // The stop request: the job finishes the label it is on and stops before the next one.
  void Terminate();
  bool Terminated() const;

  // Waits for the end of the job. Called on the delegate's thread (the interface thread), it
  // serves the delegate calls the job waits for meanwhile. Never call it from the job's own
  // delegate callbacks.
  void WaitFor();
  // false when the job was still running after `limite`.
  bool WaitFor(std::chrono::milliseconds limite);

  // True once the job has ended, normally or not.
  bool processoTerminado() const;
  Fim fim() const;
  QString motivoFim() const;          // the error text that ended the job, when any

  // Snapshots, safe from any thread.
  TEtiqueta etiqueta() const;         // the job's copy of the record as it is now
  std::vector<ResultadoEtiqueta> resultados() const;
  QString dataBaseNameThread() const { return dataBaseNameThread_; }

 private:
  friend JobEtiqueta CriarEtq(const TEtiqueta&, bool, std::shared_ptr<LabelJobDelegate>, const OpcoesJob&);
  friend class ExecucaoJob;
  TGeraEtiquetaTesteira(const TEtiqueta& etiqueta, std::shared_ptr<LabelJobDelegate> delegate, const OpcoesJob& opcoes,
                        db::Database& database, QString dataBaseName);
  void inicia();
  void Execute();

  mutable std::mutex mutex_;
  std::condition_variable terminou_;
  TEtiqueta etiqueta_;                       // the job's own copy (job thread; snapshots under mutex_)
  std::vector<ResultadoEtiqueta> resultados_;
  std::shared_ptr<LabelJobDelegate> delegate_;
  OpcoesJob opcoes_;
  db::Database& database_;
  const QString dataBaseNameThread_;
  bool usaLock_ = false;
  quint64 senhaLock_ = 0;                    // place in the print lock's queue
  bool FprocessoTerminado = false;
  std::atomic<bool> pararPedido_{false};
  Fim fim_ = Fim::EmAndamento;
  QString motivoFim_;
};

}  // namespace labels
