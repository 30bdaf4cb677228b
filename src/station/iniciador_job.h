#pragma once
// The station's label jobs: each box record starts a job of the label worker on its own thread;
// the job shows its progress, messages and the issued-label panel on the station through the
// station's delegate. Closing the screen lets the running jobs finish (their boxes are recorded
// and printed) before the screen's objects go away.
#include "labels/job_delegate.h"
#include "labels/label_job.h"
#include "station/iniciador_etiqueta.h"

#include <chrono>
#include <memory>
#include <vector>

namespace station {

class IniciadorJob : public IniciadorEtiqueta {
 public:
  explicit IniciadorJob(labels::OpcoesJob opcoes = {}, std::chrono::milliseconds esperaAoFechar = std::chrono::seconds(30));
  ~IniciadorJob() override;

  void CriarEtq(const labels::TEtiqueta& etiqueta, bool etiquetasInternas) override;
  void aoReabrirDataset(std::function<void(db::Query*)> acao) override;
  void aoEnviarEtiqueta(std::function<void(const QString&, bool)> acao) override;
  void encerrar() override;
  std::shared_ptr<JobEstacao> ultimoJob() override;
  bool jobsEmAndamento() override;

  // Waits for the jobs still running (serving their calls meanwhile); false when one was still
  // running after `limite`.
  bool aguardar(std::chrono::milliseconds limite);
  const std::vector<labels::JobEtiqueta>& jobs() const { return jobs_; }

 private:
  class Delegado;
  std::shared_ptr<Delegado> delegado_;
  labels::OpcoesJob opcoes_;
  std::chrono::milliseconds esperaAoFechar_;
  std::vector<labels::JobEtiqueta> jobs_;
  labels::JobEtiqueta ultimo_;   // kept after it ended, so that its state can still be read
};

}  // namespace station
