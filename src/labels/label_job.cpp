#include "labels/label_job.h"

#include "host/session_services.h"
#include "labels/gravacao_lote_entrada.h"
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
  bool imprimeModelo(const TLayoutExp& layout);
  bool imprimeCampos(const TLayoutExp& layout);
  void DesfazEtiqueta(const QString& motivo);
  void MostraMensagem();
  void mostra(const QString& texto, int fonte, bool som);
  void atualizaTela();
  void confirmacao();
  void publica();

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
  bool publicado_ = true;           // its result was published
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
  const auto encerra = [&](const char* qual, const QString& texto, bool registra) {
    fim = Fim::Encerrado;
    motivo = texto;
    if (registra) qCWarning(lcJob) << qual << motivo;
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
    validouEtq = true;
    e.retornoValidacaoTesteira = true;

    if (e.validaTesteira) {
      validouEtq = ValidaEtiqueta(e, db_, [this](const QString& t, int f, bool s) { mostra(t, f, s); });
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
    if (validouEtq && e.imprimeTesteira && !desfeita_) {
      if (e.seta2ViaImpressa) {
        marcaSegundaVia(1);
        GravaSegundaVia(e, db_);
      }
      if (ImprimeLayout(false)) ImprimeLayout(true);
      if (!etiquetaImpressa && e.seta2ViaImpressa) marcaSegundaVia(0);
    }
    atual_.impressa = validouEtq && e.imprimeTesteira && !desfeita_ && etiquetaImpressa;

    e.retornoValidacaoTesteira = validouEtq;
    atualizaTela();
    if (validouEtq && !desfeita_ && (etiquetaImpressa || !e.imprimeTesteira))
      confirmacao();
    else
      e.retornoValidacaoTesteira = etiquetaImpressa;
    publica();
  }
  return false;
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
  } catch (const std::exception& ex) {
    const QString m = kMensagemGravacao + QString::fromUtf8(ex.what());
    qCWarning(lcJob) << "box" << e.numeroCaixa << "not recorded:" << ex.what();
    mostra(m, 12, true);
    DesfazEtiqueta(QStringLiteral("05-") + m);
    throw FimDoJob(m);
  }
  atual_.idLoteEntrada = e.idLoteEntradaGerado;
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
    mostra(m, 12, true);
    DesfazEtiqueta(QStringLiteral("06-") + m);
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
    throw FimDoJob(m);   // the label's entry stays
  }
  etiquetaImpressa = layout->modelo() ? imprimeModelo(*layout) : imprimeCampos(*layout);
  if (etiquetaImpressa && !secundario) enviada_ = true;
  return etiquetaImpressa;
}

bool ExecucaoJob::imprimeModelo(const TLayoutExp& layout) {
  const TEtiqueta& e = etiqueta;
  try {
    const TParametrosEtiquetaList lista = MontaParametrosModelo(e, layout.SQL);
    return lista.ImprimeModelo(e.portaImpressora, e.sqlFixaImpressao, layout.ID_LAYOUT_EXP);
  } catch (const std::exception& ex) {
    const QString m = QString::fromUtf8(ex.what());
    qCWarning(lcJob) << "box" << e.numeroCaixa << "template layout" << layout.ID_LAYOUT_EXP << "not printed:" << m;
    mostra(m, 20, true);
    // The label is not printed: its entry must not stay without it.
    const auto* erro = dynamic_cast<const ErroModelo*>(&ex);
    if (erro && erro->tipo() == ErroModelo::Tipo::Transporte)
      DesfazEtiqueta(MotivoFalhaImpressao);
    else
      DesfazEtiqueta(MotivoErroLayout + m);
    return false;
  }
}

bool ExecucaoJob::imprimeCampos(const TLayoutExp& layout) {
  const TEtiqueta& e = etiqueta;
  CanalJob canal;
  canal.mostraMensagem = [this](const QString& t, int f, bool s) { mostra(t, f, s); };
  canal.desfazEtiqueta = [this](const QString& motivo) { DesfazEtiqueta(motivo); };
  canal.antesDoEnvio = [this] {
    if (etiqueta.setaImpressaoClassificacaoFinalRastreabilidade && !etiqueta.cracha.trimmed().isEmpty())
      labels::MarcaRegistroAbate(etiqueta, db_);
  };
  return ImprimeLayoutCampos(db_, e, layout, canal).impresso;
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

void ExecucaoJob::MostraMensagem() {
  if (!delegate_) {
    qCWarning(lcJob).noquote() << "label job message:" << mensagemSincronizada;
    return;
  }
  delegate_->mostraMensagem(mensagemSincronizada, tamanhoFonteMsg, disparaSomErro);
}

void ExecucaoJob::mostra(const QString& texto, int fonte, bool som) {
  mensagemSincronizada = texto;
  tamanhoFonteMsg = fonte;
  disparaSomErro = som;
  try {
    MostraMensagem();
  } catch (const std::exception& ex) {
    qCWarning(lcJob) << "message not shown:" << ex.what();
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
