#include "labels/label_job.h"

#include "platform/db/commit_outcome.h"
#include "platform/db/error.h"

#include "host/session_services.h"
#include "labels/gravacao_lote_entrada.h"
#include "labels/impressao_pendente.h"
#include "labels/layout_exp.h"
#include "labels/layout_fixed.h"
#include "labels/layout_template.h"
#include "labels/numeracao_caixa.h"
#include "labels/parametros_etiqueta.h"
#include "labels/print_lock.h"
#include "labels/validacao_etiqueta.h"
#include "platform/db/database.h"

#include <QLoggingCategory>
#include <algorithm>
#include <cmath>
#include <functional>
#include <thread>
#include <optional>
#include <stdexcept>

#include <signal.h>

Q_LOGGING_CATEGORY(lcJob, "saida.labels.job")

namespace labels {

namespace {

const QString kNomeBancoPadrao = QStringLiteral("data_base");
const QString kMensagemGravacao = QStringLiteral("Problemas ao gerar Etiqueta Testeira! \r");

// The database named by a record: the library's component under its alias or name.
db::Database& bancoDoJob(const QString& nome) {
  db::Database& d = host::dataBase();
  if (nome.compare(kNomeBancoPadrao, Qt::CaseInsensitive) == 0 || nome.compare(d.databaseName(), Qt::CaseInsensitive) == 0 ||
      nome.compare(d.aliasName(), Qt::CaseInsensitive) == 0)
    return d;
  throw std::invalid_argument(QStringLiteral("the label job cannot use the database \"%1\": only \"%2\" is known")
                                  .arg(nome, d.databaseName())
                                  .toStdString());
}

// The threads the jobs run on. A job gets an idle thread or a new one; a thread whose job ended
// waits kIdleThread for another before it ends. Its database connection (one per thread) stays
// open meanwhile. The reserve is never destroyed: threads still waiting when the process ends
// simply end with it.
class ReservaThreads {
 public:
  static ReservaThreads& instancia() {
    static ReservaThreads* r = new ReservaThreads;
    return *r;
  }

  // Runs `tarefa` on a thread of its own. Throws std::system_error when no thread can be started.
  void executa(std::function<void()> tarefa) {
    std::shared_ptr<Trabalhador> t;
    {
      std::lock_guard lock(mutex_);
      if (!ociosos_.empty()) {
        t = ociosos_.back();
        ociosos_.pop_back();
      }
    }
    if (t) {
      {
        std::lock_guard lock(t->mutex);
        t->tarefa = std::move(tarefa);
      }
      t->vez.notify_one();
      return;
    }
    t = std::make_shared<Trabalhador>();
    t->tarefa = std::move(tarefa);
    std::thread([this, t] { laco(t); }).detach();
  }

 private:
  static constexpr std::chrono::seconds kIdleThread{30};

  struct Trabalhador {
    std::mutex mutex;
    std::condition_variable vez;
    std::function<void()> tarefa;
  };

  void laco(const std::shared_ptr<Trabalhador>& t) {
    for (;;) {
      std::function<void()> f;
      {
        std::unique_lock lock(t->mutex);
        // An idle thread's wait is a plain timed wait on the system clock; a clock change at most
        // shortens or lengthens one idle period.
        if (!t->vez.wait_until(lock, std::chrono::system_clock::now() + kIdleThread, [&] { return static_cast<bool>(t->tarefa); })) {
          lock.unlock();
          std::lock_guard reserva(mutex_);
          const auto it = std::find(ociosos_.begin(), ociosos_.end(), t);
          if (it != ociosos_.end()) {
            ociosos_.erase(it);
            return;   // nobody took it: the thread ends
          }
          continue;   // taken just now: its job is on the way
        }
        f = std::move(t->tarefa);
        t->tarefa = nullptr;
      }
      f();
      f = nullptr;   // the job may release itself here, on its own thread
      std::lock_guard reserva(mutex_);
      ociosos_.push_back(t);
    }
  }

  std::mutex mutex_;
  std::vector<std::shared_ptr<Trabalhador>> ociosos_;
};

// Test hook: a station process killed right after a box was recorded and before its label was
// sent (the crash the print-pending list is there for). Read by nothing else.
constexpr const char* kMorreAposGravar = "SAIDA_LABEL_JOB_KILL_AFTER_ENTRY";

// Leaves the job's body; the end steps still run.
class FimDoJob : public std::runtime_error {
 public:
  explicit FimDoJob(const QString& motivo) : std::runtime_error(motivo.toStdString()) {}
};

}  // namespace

// One run of a job's body, on the job's thread.
class ExecucaoJob {
 public:
  ExecucaoJob(TGeraEtiquetaTesteira& job, TEtiqueta etiqueta)
      : job_(job), etiqueta(std::move(etiqueta)), delegate_(job.delegate_.get()), db_(job.database_) {}

  // The body; true when a stop request ended it.
  bool Execute();
  // Publishes the label the body left in the middle (when it ended early).
  void publicaPendente();

 private:
  // ---- steps
  void numera();
  void gravaLoteEntrada();
  void gravaPecasLoteAbate();
  bool ocupaPrateleira();
  void marcaSegundaVia(int marca);
  bool ImprimeLayout(bool secundario);
  bool imprimeModelo(const TLayoutExp& layout, print::Delivery& entrega, QString& detalhe);
  bool imprimeCampos(const TLayoutExp& layout, print::Delivery& entrega, QString& detalhe);
  void DesfazEtiqueta(const QString& motivo);
  // The undo first, then the message (also when the undo fails).
  void desfazEMostra(const QString& motivo, const QString& mensagem, int fonte);
  void MostraMensagem();
  void mostra(const QString& texto, int fonte, bool som);
  void mostraErro(const std::exception& erro);
  void atualizaTela();
  void confirmacao();
  void publica();
  void imprime();
  void fimDoEnvio();
  void mostraAdiadas();

  // ---- delegate calls (none without a delegate)
  template <class F>
  void naTela(const char* oque, F&& f) {
    if (!delegate_) return;
    try {
      f(*delegate_);
    } catch (const std::exception& e) {
      qCWarning(lcJob) << "box" << etiqueta.numeroCaixa << oque << "failed:" << e.what();
    }
  }

  TGeraEtiquetaTesteira& job_;

 public:
  // Fields of the job, as the station's code knows them.
  bool validouEtq = false;          // the current label is valid so far
  bool etiquetaImpressa = false;    // the last layout printed
  QString mensagemSincronizada;     // message to show on the station's thread
  int tamanhoFonteMsg = 0;
  bool disparaSomErro = false;
  int quantidadeEtiquetasInternas = 0;
  TEtiqueta etiqueta;               // the job's own copy of the record

 private:
  LabelJobDelegate* delegate_;
  db::Database& db_;
  int posicao_ = 0;
  // The current label.
  ResultadoEtiqueta atual_;
  bool desfeita_ = false;           // undone (at most once)
  bool enviada_ = false;            // a layout of it reached the printer
  bool marcouEnvio_ = false;        // its print-pending row was marked as being sent
  bool publicado_ = true;           // its result was published
  // What the transport said about the primary layout of the current label.
  print::Delivery entregaPrimario_ = print::Delivery::NotSent;
  QString detalheEntrega_;
  QString fimSemImpressao_;         // the label's layout is missing: the text shown
  // While a label is being sent, its messages wait until the undo or the print-pending mark is
  // written: an operator who leaves a message open never holds a box in between.
  bool adiaMensagens_ = false;
  struct Adiada {
    QString texto;
    int fonte = 0;
    bool som = false;
  };
  std::vector<Adiada> adiadas_;
  EntradaEmImpressao emImpressao_;  // the box, while this job handles it
};

// ---- TGeraEtiquetaTesteira

TGeraEtiquetaTesteira::TGeraEtiquetaTesteira(const TEtiqueta& etiqueta, std::shared_ptr<LabelJobDelegate> delegate,
                                             const OpcoesJob& opcoes, db::Database& database, QString dataBaseName)
    : etiqueta_(etiqueta), delegate_(std::move(delegate)), opcoes_(opcoes), database_(database),
      dataBaseNameThread_(std::move(dataBaseName)) {
  // A job never adds extra template parameters and is never a job of internal labels.
  etiqueta_.Q_ParametrosAdicionais.reset();
  etiqueta_.atualizarQuantidadeEtiquetasInternasImpressas = false;
  etiqueta_.etiquetaInterna = false;
}

TGeraEtiquetaTesteira::~TGeraEtiquetaTesteira() = default;

void TGeraEtiquetaTesteira::inicia() {
  usaLock_ = !etiqueta_.usaSpoolImpressora;
  // The place in the print queue is taken here, on the starter's thread: jobs print in the order
  // they were started.
  if (usaLock_) senhaLock_ = TFixCriticalSection::instancia().senha();
  try {
    ReservaThreads::instancia().executa([self = shared_from_this()] { self->Execute(); });
  } catch (...) {
    if (usaLock_) TFixCriticalSection::instancia().libera(senhaLock_);
    {
      std::lock_guard lock(mutex_);
      FprocessoTerminado = true;
      fim_ = Fim::Encerrado;
      motivoFim_ = QStringLiteral("the label job's thread could not be started");
    }
    terminou_.notify_all();
    throw;
  }
}

void TGeraEtiquetaTesteira::Execute() {
  Fim fim = Fim::Concluido;
  QString motivo;
  bool erroMostrado = true;   // the ways out of the body show their own messages
  const auto encerra = [&](const char* qual, const QString& texto, bool registra) {
    fim = Fim::Encerrado;
    motivo = texto;
    if (registra) {
      qCWarning(lcJob) << qual << motivo;
      erroMostrado = false;
    }
  };
  try {
    // The job's place in the print queue: its turn first, given back on every way out.
    std::optional<VezImpressao> vez;
    if (usaLock_) vez.emplace(TFixCriticalSection::instancia(), senhaLock_);
    ExecucaoJob execucao(*this, [&] {
      std::lock_guard lock(mutex_);
      return etiqueta_;
    }());
    try {
      std::optional<TravaPortaProcessos> trava;
      if (usaLock_) trava.emplace(execucao.etiqueta.portaImpressora);
      // A thread that ran an earlier job never hands over an open transaction.
      if (database_.inTransaction()) {
        qCWarning(lcJob) << "a transaction left open on the label job's connection was rolled back";
        database_.rollback();
      }
      if (execucao.Execute()) fim = Fim::Interrompido;
    } catch (const FimDoJob& e) {
      encerra("", QString::fromUtf8(e.what()), false);
    } catch (const std::exception& e) {
      encerra("label job ended by an error:", QString::fromUtf8(e.what()), true);
    } catch (...) {
      encerra("label job ended by an error:", QStringLiteral("unknown error"), true);
    }
    execucao.publicaPendente();
  } catch (const std::exception& e) {
    encerra("label job ended by an error:", QString::fromUtf8(e.what()), true);
  } catch (...) {
    encerra("label job ended by an error:", QStringLiteral("unknown error"), true);
  }
  // An error that ended the job (a lost database connection, a failed undo) is told to the
  // operator, once the print lock is free: the box in hand was not finished, and the station goes
  // on with the next one.
  if (!erroMostrado && fim == Fim::Encerrado && delegate_) {
    try {
      delegate_->mostraMensagem(kMensagemGravacao + motivo, 20, true);
    } catch (const std::exception& e) {
      qCWarning(lcJob) << "message not shown:" << e.what();
    }
  }
  // The print lock is free by now; then the job counts as ended.
  {
    std::lock_guard lock(mutex_);
    fim_ = fim;
    motivoFim_ = motivo;
    FprocessoTerminado = true;
  }
  terminou_.notify_all();
}

void TGeraEtiquetaTesteira::Terminate() { pararPedido_ = true; }
bool TGeraEtiquetaTesteira::Terminated() const { return pararPedido_; }

void TGeraEtiquetaTesteira::WaitFor() {
  while (!WaitFor(std::chrono::milliseconds(100))) {
  }
}

bool TGeraEtiquetaTesteira::WaitFor(std::chrono::milliseconds limite) {
  const auto prazo = std::chrono::steady_clock::now() + limite;
  for (;;) {
    if (delegate_) delegate_->atendePendentes();
    std::unique_lock lock(mutex_);
    if (FprocessoTerminado) return true;
    const auto agora = std::chrono::steady_clock::now();
    if (agora >= prazo) return false;
    // Short slices: the delegate's pending calls are served between them.
    terminou_.wait_for(lock, std::min<std::chrono::steady_clock::duration>(prazo - agora, std::chrono::milliseconds(5)),
                       [&] { return FprocessoTerminado; });
    if (FprocessoTerminado) return true;
  }
}

bool TGeraEtiquetaTesteira::processoTerminado() const {
  std::lock_guard lock(mutex_);
  return FprocessoTerminado;
}

TGeraEtiquetaTesteira::Fim TGeraEtiquetaTesteira::fim() const {
  std::lock_guard lock(mutex_);
  return fim_;
}

QString TGeraEtiquetaTesteira::motivoFim() const {
  std::lock_guard lock(mutex_);
  return motivoFim_;
}

TEtiqueta TGeraEtiquetaTesteira::etiqueta() const {
  std::lock_guard lock(mutex_);
  return etiqueta_;
}

std::vector<ResultadoEtiqueta> TGeraEtiquetaTesteira::resultados() const {
  std::lock_guard lock(mutex_);
  return resultados_;
}

JobEtiqueta CriarEtq(const TEtiqueta& etiqueta, bool etiquetasInternas, std::shared_ptr<LabelJobDelegate> delegate,
                     const OpcoesJob& opcoes) {
  if (etiquetasInternas) throw std::invalid_argument("label jobs of internal labels are not supported");
  QString nome = etiqueta.dataBaseName.trimmed();
  if (nome.isEmpty()) nome = kNomeBancoPadrao;
  db::Database& database = bancoDoJob(nome);
  JobEtiqueta job(new TGeraEtiquetaTesteira(etiqueta, std::move(delegate), opcoes, database, nome));
  job->inicia();
  return job;
}

// ---- The body

bool ExecucaoJob::Execute() {
  TEtiqueta& e = etiqueta;
  e.iteracaoEtiquetas = 0;
  // Gauge and status bar only when the record has them.
  if (e.BarraStatus)
    naTela("status", [&](LabelJobDelegate& d) {
      d.status(e.BarraStatus, QStringLiteral("Etiquetas : 1 de ") + QString::number(e.qtdEtiquetas), true);
    });
  if (e.qtdEtiquetas <= 0) e.qtdEtiquetas = 1;
  if (e.BarraProgressao) naTela("gauge", [&](LabelJobDelegate& d) { d.progresso(e.BarraProgressao, e.qtdEtiquetas, 0); });

  // Boxes of earlier jobs whose recording was in doubt: listed once the server tells.
  if (e.geraLoteEntrada) ResolveDuvidas(db_);

  for (int n = 0; n < e.qtdEtiquetas; ++n) {
    if (job_.pararPedido_) return true;

    // A new label: nothing of it is recorded, printed or undone yet.
    ++e.iteracaoEtiquetas;
    atual_ = ResultadoEtiqueta{};
    publicado_ = false;
    atual_.iteracao = e.iteracaoEtiquetas;
    desfeita_ = false;
    enviada_ = false;
    etiquetaImpressa = false;
    e.idLoteEntradaGerado = QVariant();

    numera();
    atual_.numeroCaixa = e.numeroCaixa;
    emImpressao_ = EntradaEmImpressao(e.numeroCaixa);
    entregaPrimario_ = print::Delivery::NotSent;
    detalheEntrega_.clear();
    fimSemImpressao_.clear();
    validouEtq = true;
    e.retornoValidacaoTesteira = true;

    if (e.validaTesteira) {
      validouEtq = ValidaEtiqueta(e, db_, [this](const QString& t, int f, bool s) { mostra(t, f, s); },
                                  [this](const std::exception& erro) { mostraErro(erro); });
      if (e.etiquetaRetornoMateriaPrima) {
        e.pesoRetornoMateriaPrima -= static_cast<double>(e.pesoLiquido);
        e.qtdeEtiquetaRetorno -= 1;
        if (!validouEtq) {
          atual_.valida = false;
          publica();
          throw FimDoJob(QStringLiteral("invalid raw-material return label"));
        }
      }
    }
    atual_.valida = validouEtq;

    if (validouEtq && e.geraLoteEntrada) {
      e.producao = 1;
      gravaLoteEntrada();
    }
    if (e.atualizaLoteAbate == 1 && validouEtq) gravaPecasLoteAbate();
    if (validouEtq && e.atualizaPrateleira) ocupaPrateleira();

    // An undone label is never printed: its entry is gone.
    if (validouEtq && e.imprimeTesteira && !desfeita_) imprime();
    atual_.impressa = validouEtq && e.imprimeTesteira && !desfeita_ && etiquetaImpressa;

    e.retornoValidacaoTesteira = validouEtq;
    atualizaTela();
    if (validouEtq && !desfeita_ && (etiquetaImpressa || !e.imprimeTesteira))
      confirmacao();
    else
      e.retornoValidacaoTesteira = etiquetaImpressa;
    publica();
    emImpressao_ = EntradaEmImpressao();
  }
  return false;
}

void ExecucaoJob::imprime() {
  TEtiqueta& e = etiqueta;
  if (e.seta2ViaImpressa) {
    // A copy of a box that was reversed or shipped meanwhile is refused: nothing is recorded
    // and no label goes out.
    const QString recusa = RegistraCopiaCaixa(e, db_);
    if (!recusa.isEmpty()) {
      qCInfo(lcJob) << "copy of box" << e.numeroCaixa << "refused:" << recusa;
      mostra(recusa, 20, true);
      return;
    }
  }
  // The box's row says "sent, not confirmed" while the printer takes the label: a station that
  // stops meanwhile (killed, disk full after printing) leaves it for the operator to look at
  // before reprinting. A row that may still say PENDENTE never sees its label sent: a reprint from
  // the list would print it twice. A mark that failed (its answer lost) is tried once more, on a
  // connection made again; no PENDENTE row left is what counts.
  marcouEnvio_ = false;
  try {
    marcouEnvio_ = MarcaEnvioImpressaoPendente(e, db_) > 0;
  } catch (const std::exception& ex) {
    qCWarning(lcJob) << "box" << e.numeroCaixa << "print-pending row not marked as being sent:" << ex.what();
    try {
      marcouEnvio_ = MarcaEnvioImpressaoPendente(e, db_) > 0 || SituacaoImpressaoPendente(e, db_) == textoSituacao(SituacaoPendente::Incerta);
    } catch (const std::exception& again) {
      qCWarning(lcJob) << "box" << e.numeroCaixa << "label not sent: its row may still say it was not sent:" << again.what();
      if (e.seta2ViaImpressa) {
        try {
          marcaSegundaVia(0);
        } catch (const std::exception& copia) {
          qCWarning(lcJob) << "box" << e.numeroCaixa << "copy mark not cleared:" << copia.what();
        }
      }
      mostra(QStringLiteral("A etiqueta da caixa ") + e.numeroCaixa +
                 QStringLiteral(" não foi impressa: o banco de dados não confirmou o envio. A caixa continua registrada e "
                                "aparece na lista de etiquetas pendentes: reimprima-a por lá."),
             20, true);
      return;
    }
  }
  adiaMensagens_ = true;
  naTela("sending", [&](LabelJobDelegate& d) { d.envioEtiqueta(e.numeroCaixa, true); });
  try {
    if (ImprimeLayout(false)) ImprimeLayout(true);
    if (!etiquetaImpressa && e.seta2ViaImpressa) marcaSegundaVia(0);
  } catch (...) {
    fimDoEnvio();
    throw;
  }
  fimDoEnvio();
}

// The sending of the current label ended (or left the job): the print-pending row says what
// became of the box, then the messages held meanwhile are shown.
void ExecucaoJob::fimDoEnvio() {
  TEtiqueta& e = etiqueta;
  adiaMensagens_ = false;
  naTela("sending", [&](LabelJobDelegate& d) { d.envioEtiqueta(e.numeroCaixa, false); });
  try {
    if (enviada_) {
      // The label reached the printer: a new box, a reprint or a second copy of a listed box.
      LimpaImpressaoPendente(e, db_);
    } else if (!desfeita_) {
      QString nota;
      if (entregaPrimario_ == print::Delivery::Unknown || entregaPrimario_ == print::Delivery::PrinterFault) {
        MarcaImpressaoPendente(e, db_,
                               entregaPrimario_ == print::Delivery::Unknown ? SituacaoPendente::Incerta : SituacaoPendente::Impressora,
                               detalheEntrega_);
        nota = QStringLiteral("A caixa ") + e.numeroCaixa +
               QStringLiteral(" continua registrada e a impressão da etiqueta não foi confirmada: confira a caixa na lista "
                              "de etiquetas pendentes antes de pesá-la novamente.");
      } else if ((!fimSemImpressao_.isEmpty() || marcouEnvio_) && !entradaDaEtiqueta(e).isNull()) {
        // The printer did not take the label: the box waits for it, listed as not sent.
        MarcaImpressaoPendente(e, db_, SituacaoPendente::Pendente, fimSemImpressao_.isEmpty() ? detalheEntrega_ : fimSemImpressao_);
      }
      if (!nota.isEmpty()) {
        if (adiadas_.empty())
          adiadas_.push_back({nota, 20, true});
        else
          adiadas_.back().texto += QStringLiteral("\r") + nota;
      }
    } else if (marcouEnvio_ && !e.geraLoteEntrada) {
      // A reprint not sent: nothing was undone, the box still waits for its label.
      MarcaImpressaoPendente(e, db_, SituacaoPendente::Pendente, detalheEntrega_);
    }
  } catch (const std::exception& ex) {
    // The row stays as it was (PENDENTE or INCERTA): the station lists the box, the safe side.
    qCWarning(lcJob) << "box" << e.numeroCaixa << "print-pending row not updated:" << ex.what();
  }
  mostraAdiadas();
}

void ExecucaoJob::mostraAdiadas() {
  std::vector<Adiada> fila;
  fila.swap(adiadas_);
  for (const Adiada& a : fila) mostra(a.texto, a.fonte, a.som);
}

void ExecucaoJob::numera() {
  TEtiqueta& e = etiqueta;
  if (NumeroIsentoDeNumeracao(e.numeroCaixa)) return;
  if (e.numeroCaixa.isEmpty() || e.iteracaoEtiquetas > 1) e.numeroCaixa = GeraNumeroCaixa(e, db_);
}

void ExecucaoJob::gravaLoteEntrada() {
  TEtiqueta& e = etiqueta;
  try {
    labels::GravaLoteEntrada(e, db_);
  } catch (const db::CommitOutcomeUnknown& ex) {
    // Whether the box was recorded is not known: nothing is undone (an undo could not see a
    // commit still landing) and no label goes out. The box is listed "em dúvida" should the
    // server say later that it was recorded.
    qCWarning(lcJob) << "box" << e.numeroCaixa << "recording in doubt:" << ex.what();
    RegistraDuvida(e, ex.transactionId());
    atual_.idLoteEntrada = e.idLoteEntradaGerado;
    atual_.emDuvida = true;
    const QString m = MensagemGravacaoEmDuvida(e.numeroCaixa);
    mostra(m, 20, true);
    throw FimDoJob(m);
  } catch (const std::exception& ex) {
    // The entry's transaction did not commit (the server said so, or it was cut off before its
    // commit): nothing of the box is recorded.
    QString m = kMensagemGravacao + QString::fromUtf8(ex.what());
    if (db::isConnectionLoss(ex))
      m += QStringLiteral("\rA caixa ") + e.numeroCaixa + QStringLiteral(" não foi registrada: pese-a novamente.");
    qCWarning(lcJob) << "box" << e.numeroCaixa << "not recorded:" << ex.what();
    desfazEMostra(QStringLiteral("05-") + m, m, 12);
    throw FimDoJob(m);
  }
  atual_.idLoteEntrada = e.idLoteEntradaGerado;
  if (e.imprimeTesteira && qEnvironmentVariableIsSet(kMorreAposGravar)) ::raise(SIGKILL);
  // The readings of the box belong to this box only: the job's further labels carry none.
  e.etiquetasInternasCaixa.clear();
  e.geraProducaoAutomatica = false;
}

void ExecucaoJob::gravaPecasLoteAbate() {
  TEtiqueta& e = etiqueta;
  try {
    labels::GravaPecasLoteAbate(e, db_);
  } catch (const std::exception& ex) {
    const QString m = kMensagemGravacao + QString::fromUtf8(ex.what());
    qCWarning(lcJob) << "slaughter-lot pieces of box" << e.numeroCaixa << "not recorded:" << ex.what();
    desfazEMostra(QStringLiteral("06-") + m, m, 12);
    throw FimDoJob(m);
  }
}

bool ExecucaoJob::ocupaPrateleira() {
  try {
    labels::OcupaPrateleira(etiqueta, db_);
    return true;
  } catch (const std::exception& ex) {
    qCWarning(lcJob) << "box" << etiqueta.numeroCaixa << "got no shelf slot:" << ex.what();
    DesfazEtiqueta(QStringLiteral("01-") + QString::fromUtf8(ex.what()));
    return false;
  }
}

void ExecucaoJob::marcaSegundaVia(int marca) { labels::MarcaSegundaVia(etiqueta, db_, marca); }

bool ExecucaoJob::ImprimeLayout(bool secundario) {
  const TEtiqueta& e = etiqueta;
  const bool temSecundario = std::trunc(e.idLayoutImpressaoSecundaria) > 0;
  if (secundario && !temSecundario) return true;   // nothing to print; etiquetaImpressa unchanged
  const double chave = secundario ? e.idLayoutImpressaoSecundaria : e.idLayoutImpressao;

  const std::optional<TLayoutExp> layout = LeLayoutExp(db_, chave);
  if (!layout) {
    const QString m = QStringLiteral("Verifique a existência do Layout Informado(") + textoChave(chave) + QStringLiteral(")!");
    mostra(m, 20, true);
    if (!secundario) fimSemImpressao_ = m;
    throw FimDoJob(m);   // the label's entry stays (listed as waiting for its label)
  }
  print::Delivery entrega = print::Delivery::NotSent;
  QString detalhe;
  etiquetaImpressa = layout->modelo() ? imprimeModelo(*layout, entrega, detalhe) : imprimeCampos(*layout, entrega, detalhe);
  if (!secundario) {
    entregaPrimario_ = etiquetaImpressa ? print::Delivery::Sent : entrega;
    detalheEntrega_ = detalhe;
  }
  if (etiquetaImpressa && !secundario) enviada_ = true;
  return etiquetaImpressa;
}

bool ExecucaoJob::imprimeModelo(const TLayoutExp& layout, print::Delivery& entrega, QString& detalhe) {
  const TEtiqueta& e = etiqueta;
  try {
    const TParametrosEtiquetaList lista = MontaParametrosModelo(e, layout.SQL);
    const bool impresso = lista.ImprimeModelo(e.portaImpressora, e.sqlFixaImpressao, layout.ID_LAYOUT_EXP);
    entrega = impresso ? print::Delivery::Sent : print::Delivery::NotSent;
    return impresso;
  } catch (const std::exception& ex) {
    const QString m = QString::fromUtf8(ex.what());
    qCWarning(lcJob) << "box" << e.numeroCaixa << "template layout" << layout.ID_LAYOUT_EXP << "not printed:" << m;
    const auto* erro = dynamic_cast<const ErroModelo*>(&ex);
    const bool transporte = erro && erro->tipo() == ErroModelo::Tipo::Transporte;
    entrega = transporte ? erro->entrega() : print::Delivery::NotSent;
    detalhe = m;
    if (transporte && (entrega == print::Delivery::Unknown || entrega == print::Delivery::PrinterFault)) {
      // The printer may have the label: the box keeps its entry for the operator to check.
      mostra(m, 20, true);
      return false;
    }
    // The label is not printed: its entry must not stay without it. The undo comes first.
    desfazEMostra(transporte ? MotivoFalhaImpressao : MotivoErroLayout + m, m, 20);
    return false;
  }
}

bool ExecucaoJob::imprimeCampos(const TLayoutExp& layout, print::Delivery& entrega, QString& detalhe) {
  const TEtiqueta& e = etiqueta;
  CanalJob canal;
  canal.mostraMensagem = [this](const QString& t, int f, bool s) { mostra(t, f, s); };
  canal.desfazEtiqueta = [this](const QString& motivo) { DesfazEtiqueta(motivo); };
  canal.antesDoEnvio = [this] {
    if (etiqueta.setaImpressaoClassificacaoFinalRastreabilidade && !etiqueta.cracha.trimmed().isEmpty())
      labels::MarcaRegistroAbate(etiqueta, db_);
  };
  const ResultadoLayout r = ImprimeLayoutCampos(db_, e, layout, canal);
  entrega = r.impresso ? print::Delivery::Sent : r.entrega;
  detalhe = r.detalheEntrega;
  return r.impresso;
}

void ExecucaoJob::DesfazEtiqueta(const QString& motivo) {
  if (desfeita_) return;   // at most once per label, with the reason of its first failure
  if (enviada_) {
    // Its primary label is already on the box: deleting the entry would leave a labelled box the
    // database does not know.
    qCWarning(lcJob) << "box" << etiqueta.numeroCaixa << "keeps its entry although" << motivo
                     << "- its primary label was already printed";
    return;
  }
  desfeita_ = true;
  atual_.motivoDesfeita = motivo;
  qCInfo(lcJob) << "box" << etiqueta.numeroCaixa << "undone:" << motivo.left(200);
  labels::DesfazEtiqueta(etiqueta, db_, motivo);
}

void ExecucaoJob::desfazEMostra(const QString& motivo, const QString& mensagem, int fonte) {
  try {
    DesfazEtiqueta(motivo);
  } catch (...) {
    mostra(mensagem, fonte, true);
    throw;
  }
  mostra(mensagem, fonte, true);
}

void ExecucaoJob::MostraMensagem() {
  if (!delegate_) {
    qCWarning(lcJob).noquote() << "label job message:" << mensagemSincronizada;
    return;
  }
  delegate_->mostraMensagem(mensagemSincronizada, tamanhoFonteMsg, disparaSomErro);
}

void ExecucaoJob::mostra(const QString& texto, int fonte, bool som) {
  if (adiaMensagens_) {
    adiadas_.push_back({texto, fonte, som});
    return;
  }
  mensagemSincronizada = texto;
  tamanhoFonteMsg = fonte;
  disparaSomErro = som;
  try {
    MostraMensagem();
  } catch (const std::exception& ex) {
    qCWarning(lcJob) << "message not shown:" << ex.what();
  }
}

void ExecucaoJob::mostraErro(const std::exception& erro) {
  const auto* doBanco = dynamic_cast<const db::Error*>(&erro);
  const QString mensagem = QString::fromUtf8(erro.what());
  if (!delegate_) {
    qCWarning(lcJob).noquote() << "label job error:" << mensagem;
    return;
  }
  try {
    delegate_->mostraErro(mensagem, doBanco ? doBanco->detail() : QString());
  } catch (const std::exception& ex) {
    qCWarning(lcJob) << "error not shown:" << ex.what();
  }
}

void ExecucaoJob::atualizaTela() {
  TEtiqueta& e = etiqueta;
  ++posicao_;
  if (e.BarraProgressao) naTela("gauge", [&](LabelJobDelegate& d) { d.progresso(e.BarraProgressao, e.qtdEtiquetas, posicao_); });
  if (e.BarraStatus)
    naTela("status", [&](LabelJobDelegate& d) {
      d.status(e.BarraStatus,
               QStringLiteral("Etiquetas Impressas: ") + QString::number(e.iteracaoEtiquetas) + QStringLiteral(" de ") +
                   QString::number(e.qtdEtiquetas),
               false);
    });
  if (!delegate_) return;
  if (e.Q_Rastreabilidade) naTela("traceability reopen", [&](LabelJobDelegate& d) { d.reabreDataset(e.Q_Rastreabilidade, DatasetJob::Rastreabilidade); });
  if (e.Q_Resumo) naTela("summary reopen", [&](LabelJobDelegate& d) { d.reabreDataset(e.Q_Resumo, DatasetJob::Resumo); });
  if (e.Q_BuscaPallet) {
    try {
      delegate_->reabreDataset(e.Q_BuscaPallet, DatasetJob::BuscaPallet);
    } catch (const std::exception& ex) {
      qCWarning(lcJob) << "open pallet not reopened:" << ex.what();
      mostra(QStringLiteral("Problemas com a impressão da Etiqueta Pallet!"), 20, true);
    }
  }
  if (e.Q_SaldoProducao) naTela("balance reopen", [&](LabelJobDelegate& d) { d.reabreDataset(e.Q_SaldoProducao, DatasetJob::SaldoProducao); });
}

void ExecucaoJob::confirmacao() {
  const TEtiqueta& e = etiqueta;
  if (e.pnlConfirmaPesagem) naTela("confirmation panel", [&](LabelJobDelegate& d) { d.painelConfirmacao(e.pnlConfirmaPesagem, true); });
  if (job_.opcoes_.pausaConfirmacao.count() > 0) std::this_thread::sleep_for(job_.opcoes_.pausaConfirmacao);
  if (e.pnlConfirmaPesagem) naTela("confirmation panel", [&](LabelJobDelegate& d) { d.painelConfirmacao(e.pnlConfirmaPesagem, false); });
}

void ExecucaoJob::publica() {
  std::lock_guard lock(job_.mutex_);
  job_.etiqueta_ = etiqueta;
  if (!publicado_ && atual_.iteracao > 0) job_.resultados_.push_back(atual_);
  publicado_ = true;
}

void ExecucaoJob::publicaPendente() {
  std::lock_guard lock(job_.mutex_);
  job_.etiqueta_ = etiqueta;
  if (!publicado_ && atual_.iteracao > 0) job_.resultados_.push_back(atual_);
  publicado_ = true;
}

}  // namespace labels
