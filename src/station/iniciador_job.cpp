/*
 * Starts label jobs, keeps hold of them and passes their events to the station through one shared
 * delegate. Each start drops the ended jobs from the list, adds the new one and remembers it as
 * the last. Closing waits for the list within a time limit, then clears the callbacks and switches
 * the delegate off, so later job events do not reach the screen.
 */
#include "station/iniciador_job.h"

#include <QElapsedTimer>
#include <algorithm>

namespace station {

namespace {

// Holds a shared job handle, so the job object outlives its removal from the starter's list.
class JobDoTrabalhador : public JobEstacao {
 public:
  explicit JobDoTrabalhador(labels::JobEtiqueta job) : job_(std::move(job)) {}
  bool processoTerminado() const override { return job_->processoTerminado(); }
  void Terminate() override { job_->Terminate(); }
  void WaitFor() override { job_->WaitFor(); }

 private:
  labels::JobEtiqueta job_;
};

}  // namespace

class IniciadorJob::Delegado : public labels::QtLabelJobDelegate {
 public:
  std::function<void(db::Query*)> aoReabrir;
  std::function<void(const QString&, bool)> aoEnviar;

 protected:
  void envioEtiquetaNaInterface(const QString& numeroCaixa, bool emAndamento) override {
    if (aoEnviar) aoEnviar(numeroCaixa, emAndamento);
  }
  void reabreDatasetNaInterface(db::Query* dataset, labels::DatasetJob qual) override {
    // The base class handles the reopened dataset first, so the station's callback runs after it.
    labels::QtLabelJobDelegate::reabreDatasetNaInterface(dataset, qual);
    if (aoReabrir) aoReabrir(dataset);
  }
};

IniciadorJob::IniciadorJob(labels::OpcoesJob opcoes, std::chrono::milliseconds esperaAoFechar)
    : delegado_(labels::QtLabelJobDelegate::cria<Delegado>()), opcoes_(opcoes), esperaAoFechar_(esperaAoFechar) {}

IniciadorJob::~IniciadorJob() { encerrar(); }

void IniciadorJob::encerrar() {
  // Lets an explicit close be followed by the destructor's own call without waiting again.
  if (delegado_->desligado()) return;
  aguardar(esperaAoFechar_);
  // A job that is still running (a printer that never answers) goes on without the screen.
  delegado_->aoReabrir = nullptr;
  delegado_->aoEnviar = nullptr;
  delegado_->desliga();
}

void IniciadorJob::CriarEtq(const labels::TEtiqueta& etiqueta, bool etiquetasInternas) {
  // Forget the jobs that ended; keep the running ones so that closing can wait for them.
  std::erase_if(jobs_, [](const labels::JobEtiqueta& j) { return j->processoTerminado(); });
  jobs_.push_back(labels::CriarEtq(etiqueta, etiquetasInternas, delegado_, opcoes_));
  ultimo_ = jobs_.back();
}

std::shared_ptr<JobEstacao> IniciadorJob::ultimoJob() {
  if (!ultimo_) return {};
  return std::make_shared<JobDoTrabalhador>(ultimo_);
}

bool IniciadorJob::jobsEmAndamento() {
  return std::any_of(jobs_.begin(), jobs_.end(), [](const labels::JobEtiqueta& j) { return !j->processoTerminado(); });
}

void IniciadorJob::aoReabrirDataset(std::function<void(db::Query*)> acao) { delegado_->aoReabrir = std::move(acao); }
void IniciadorJob::aoEnviarEtiqueta(std::function<void(const QString&, bool)> acao) { delegado_->aoEnviar = std::move(acao); }

bool IniciadorJob::aguardar(std::chrono::milliseconds limite) {
  QElapsedTimer t;
  t.start();
  for (const labels::JobEtiqueta& j : jobs_) {
    // The limit covers all jobs together: with 30 s allowed and 12 s already spent, the next job
    // gets 18 s.
    const auto resta = limite - std::chrono::milliseconds(t.elapsed());
    if (resta.count() <= 0 || !j->WaitFor(resta)) return false;
  }
  return true;
}

}  // namespace station
