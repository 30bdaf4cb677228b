#pragma once
// How the station starts a label job: it hands over the label record and does not wait. The label
// job worker implements it; tests record the records.
#include "labels/etiqueta.h"

#include <functional>
#include <memory>

namespace station {

// The station's handle on a label job it started (the running job a quantity dialog refuses to
// start another one beside, cancels and waits for).
class JobEstacao {
 public:
  virtual ~JobEstacao() = default;
  virtual bool processoTerminado() const = 0;
  // The job finishes the label it is on and stops before the next one.
  virtual void Terminate() = 0;
  // Waits for the end, serving the job's calls to the interface meanwhile.
  virtual void WaitFor() = 0;
};

class IniciadorEtiqueta {
 public:
  virtual ~IniciadorEtiqueta() = default;
  // Starts the job on a copy of `etiqueta` and returns at once.
  virtual void CriarEtq(const labels::TEtiqueta& etiqueta, bool etiquetasInternas) = 0;
  // Called on the interface thread after a job reopened one of the station's datasets (the
  // screen refreshes what shows it).
  virtual void aoReabrirDataset(std::function<void(db::Query*)> acao) { (void)acao; }
  // Called on the interface thread when a job starts (true) and ends (false) sending the label
  // of a box to the printer.
  virtual void aoEnviarEtiqueta(std::function<void(const QString& numeroCaixa, bool emAndamento)> acao) { (void)acao; }
  // The screen is closing: running jobs finish (or are left to finish on their own) and show
  // nothing more on it.
  virtual void encerrar() {}
  // Whether a job it started is still running.
  virtual bool jobsEmAndamento() { return false; }
  // The job started last (none when the starter keeps no jobs).
  virtual std::shared_ptr<JobEstacao> ultimoJob() { return {}; }
};

}  // namespace station
