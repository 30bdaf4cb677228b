// The station screen on a plant of BENCH_BOXES boxes (default 2 million):
//   BM_LoginAteEstacao      login OK (password check, running order, peripheral record) until the
//                           station screen is shown with every showing step done
//   BM_MostrarTela          the station screen created and shown (the station's share of it)
//   BM_ListaCaixas          the box list of the workstation for a running order
//   BM_PainelProdutos       the products panel of a process, with its produced weights
//   BM_PesoAteEtiqueta      from the scale frame that makes a weight acceptable to the label bytes
//                           at label-sink (automatic weighing, the label job without its 800 ms
//                           confirmation pause), on the plant file (/File) and on the same plant
//                           on a server (/Server, unless BENCH_NO_SERVER=1; the ratio server/file
//                           is printed at the end); beside the mean it reports the median and the
//                           99th percentile of the frame-to-label time (p50_ms, p99_ms), the
//                           statements the screen and the label job send per box
//                           (sentencas_por_caixa, from the second box on), the processor time per
//                           box summed over all threads of the process (cpu_ms_por_caixa: the
//                           station, its label job and the in-process printer; not the server's)
//                           and the resident memory after the boxes (memoria_mb);
//                           BENCH_LIST_STATEMENTS=1 prints every statement of one box to stderr.
//                           BM_MemoriaMilCaixas issues 1000 boxes and reports the memory
// The products panel and the box list run on the demo plant's deboning order, to which the
// benchmark adds a day of that order: 4 000 boxes of this workstation, as many as the history
// generator gives each of its orders (kept in the benchmark plant).
#include "bench/bench_estacao.h"
#include "bench/bench_plant.h"
#include "host/data_module.h"
#include "host/login_form.h"
#include "station/registro_estacao.h"
#include "host/session_services.h"
#include "platform/db/backend.h"
#include "platform/db/database.h"
#include "platform/db/session.h"
#include "station/tela/impressao_etiquetas.h"
#include "station/iniciador_etiqueta.h"
#include "station/sessao_estacao.h"
#include "weighing/fonte_balancas_db.h"
#include "label_sink.h"
#include "station/iniciador_job.h"
#include "station/widgets_estacao.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QTcpSocket>
#include <QTemporaryDir>
#include "station/tela/entrada_produto.h"

#include "platform/ui/prompter.h"

#include "platform/db/statement_count.h"

#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <vector>
#include <cstdlib>
#include <benchmark/benchmark.h>
#include <atomic>
#include <memory>

namespace {

class SemJob : public station::IniciadorEtiqueta {
 public:
  void CriarEtq(const labels::TEtiqueta&, bool) override {}
};

struct Planta {
  explicit Planta(const QString& endereco) : endereco(endereco), estacao(endereco) {
    // The box list and the products panel are measured on the plant file only.
    if (db::isServerAddress(endereco)) return;
    db::Connection& c = estacao.connection();
    const qint64 existentes = db::toInteger(c.selectValue(QStringLiteral(
        "SELECT COUNT(*) FROM ZENTA_PCP.LOTE_ENTRADA WHERE ID_TABELA_PCP = 1 AND NOME_TERMINAL = 'DEMO-STATION'")));
    c.begin();
    const qint64 base = db::toInteger(c.selectValue(QStringLiteral("SELECT NVL(MAX(ID_LOTE_ENTRADA), 0) FROM ZENTA_PCP.LOTE_ENTRADA")));
    for (qint64 i = 1; i <= 4000 - existentes; ++i)
      c.execute(QStringLiteral("INSERT INTO ZENTA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, NUMERO_CAIXA, SEQUENCIAL_PRODUTO, PESO,"
                               " ID_TABELA_PCP, ID_ITEM_TABELA_PCP, ID_PROCESSO, NOME_TERMINAL, PRODUCAO, DATA_PRODUCAO,"
                               " DATA_ETIQUETA) VALUES (:ID, :CX, :SEQ, 20.5, 1, :ITEM, 1, 'DEMO-STATION', 1, SYSDATE, SYSDATE)"),
                {{QStringLiteral("ID"), base + i},
                 {QStringLiteral("CX"), QStringLiteral("B%1").arg(base + i)},
                 {QStringLiteral("SEQ"), 1 + i % 3},
                 {QStringLiteral("ITEM"), 11 + i % 3}});
    c.commit();
    // The entry sequence continues above the rows added here.
    c.execNative(QStringLiteral("UPDATE SYS_SEQUENCES SET LAST_VALUE = MAX(LAST_VALUE, (SELECT MAX(ID_LOTE_ENTRADA) FROM "
                                "ZENTA_PCP__LOTE_ENTRADA)) WHERE NAME = 'ZENTA_PCP.SQ_LOTE_ENTRADA'"));
  }
  std::unique_ptr<station::TF_ImpressaoEtiquetas> tela(station::SessaoEstacaoBanco& s) {
    return std::make_unique<station::TF_ImpressaoEtiquetas>(s, iniciador);
  }
  db::Database& database() { return estacao.database(); }
  QString endereco;
  bench_support::ProcessoEstacao estacao;
  std::shared_ptr<weighing::FonteBalancasBanco>& fonte = estacao.fonte;
  SemJob iniciador;
};

// The station process of the benchmarks: one plant at a time in the process.
std::unique_ptr<Planta> atual;

Planta& planta(const QString& endereco) {
  if (!atual || atual->endereco != endereco) {
    atual.reset();
    atual = std::make_unique<Planta>(endereco);
  }
  return *atual;
}

Planta& planta() { return planta(bench_support::benchPlantPath()); }

void BM_MostrarTela(benchmark::State& state) {
  Planta& p = planta();
  station::SessaoEstacaoBanco sessao(p.database(), QStringLiteral("DEMO"), 101, 1, p.fonte);
  for (auto _ : state) {
    auto tela = p.tela(sessao);
    tela->aplicarRegraProcesso(true, 1);
    tela->show();
    QCoreApplication::processEvents();
    tela->close();
    state.PauseTiming();
    tela.reset();
    state.ResumeTiming();
  }
}

void BM_ListaCaixas(benchmark::State& state) {
  Planta& p = planta();
  station::SessaoEstacaoBanco sessao(p.database(), QStringLiteral("DEMO"), 101, 1, p.fonte);
  auto tela = p.tela(sessao);
  tela->aplicarRegraProcesso(true, 1);
  tela->show();
  for (auto _ : state) tela->BuscaResumoProducao(QStringLiteral("DEMO"), 1);
  state.counters["linhas"] = tela->Q_Resumo.recordCount();
  tela->close();
}

void BM_PainelProdutos(benchmark::State& state) {
  Planta& p = planta();
  station::SessaoEstacaoBanco sessao(p.database(), QStringLiteral("DEMO"), 101, 1, p.fonte);
  auto tela = p.tela(sessao);
  tela->aplicarRegraProcesso(true, 1);
  tela->show();
  for (auto _ : state)
    tela->atualizarGridProdutosProcessos(1, 1, false, QStringLiteral("DEMO-STATION"),
                                         station::TOrdemProdutosProcesso::DESCRICAO);
  state.counters["produtos"] = tela->Q_ProdutosProcessos.recordCount();
  tela->close();
}

double memoriaResidenteMb() {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& l : f.readAll().split('\n'))
    if (l.startsWith("VmRSS:")) return l.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
  return 0;
}

QByteArray quadro(double kg, bool estavel) {
  QByteArray corpo = QByteArray("\x02") + "0" + (estavel ? "E" : "I") + "0" +
                     QByteArray::number(qRound64(kg * 100)).rightJustified(6, '0') + "\r";
  return QByteArray("\x02") + corpo.leftJustified(25, ' ');
}

// The workstation weighing product 2002 on the offal line with automatic weighing, its scale a
// local TCP server, its printer label-sink (receiving on threads of its own, as a printer is a
// device of its own). The benchmark waits in the event loop, as an idle station does: a waiting
// loop that spun would take a core from the label job on a small machine.
struct Linha : bench_support::EstacaoMiudos {
  explicit Linha(Planta& p = planta()) : EstacaoMiudos(p.estacao) {
    tela->CheckBox2->setChecked(true);
    sink().setOnJob([this](const labelsink::Job&) {
      chegada_.store(relogio_.nsecsElapsed());
      QMetaObject::invokeMethod(&despertador_, [this] { if (laco_) laco_->quit(); }, Qt::QueuedConnection);
    });
  }
  ~Linha() { sink().setOnJob({}); }
  void enviar(double kg, bool estavel) {
    cliente->write(quadro(kg, estavel));
    cliente->flush();
  }
  // One box: the scale empties (moving zero), the box arrives moving, then stable frames every
  // 20 ms until the label reaches the printer. Returns the seconds from the first stable frame
  // to the label stored by the printer, or -1.
  double caixa(double kg) {
    const int antes = sink().jobCount();
    enviar(0, false);
    enviar(kg, false);
    bench_support::aguardarSemOcupar([] { return false; }, 5);
    QEventLoop laco;
    QTimer reenvio;
    int envios = 0;
    QObject::connect(&reenvio, &QTimer::timeout, [&] {
      if (++envios >= 200) laco.quit();
      else enviar(kg, true);
    });
    relogio_.start();
    chegada_.store(-1);
    laco_ = &laco;
    enviar(kg, true);
    reenvio.start(20);
    if (sink().jobCount() == antes) laco.exec();
    laco_ = nullptr;
    const qint64 ns = chegada_.load();
    return sink().jobCount() > antes && ns >= 0 ? ns / 1e9 : -1;
  }

 private:
  QObject despertador_;
  QEventLoop* laco_ = nullptr;
  QElapsedTimer relogio_;
  std::atomic<qint64> chegada_{-1};
};

// Processor time of the whole process (every thread), in seconds.
double tempoProcessador() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

// The statements of one box, in the order they were sent, with the thread that sent them.
std::mutex listaMutex;
std::vector<std::pair<Qt::HANDLE, QString>> listaSentencas;
void anotaSentenca(const QString& sql) {
  std::lock_guard lock(listaMutex);
  listaSentencas.emplace_back(QThread::currentThreadId(), sql.simplified());
}

void imprimeSentencas(const Qt::HANDLE telaThread) {
  std::lock_guard lock(listaMutex);
  std::fprintf(stderr, "statements of one box (%zu):\n", listaSentencas.size());
  for (const auto& [thread, sql] : listaSentencas)
    std::fprintf(stderr, "  %s %s\n", thread == telaThread ? "screen" : "job   ", qPrintable(sql.left(220)));
  listaSentencas.clear();
}

void pesoAteEtiqueta(benchmark::State& state, const QString& endereco) {
  Linha linha(planta(endereco));
  double peso = 10.5;
  // The first box reads what the station keeps afterwards: the counts start with the second.
  if (linha.caixa(peso) < 0) {
    state.SkipWithError("no label reached the printer");
    return;
  }
  linha.iniciador->aguardar(std::chrono::seconds(30));
  if (qEnvironmentVariableIntValue("BENCH_LIST_STATEMENTS") == 1) {
    db::watchStatements(anotaSentenca);
    linha.caixa(peso + 0.01);
    linha.iniciador->aguardar(std::chrono::seconds(30));
    db::watchStatements(nullptr);
    imprimeSentencas(QThread::currentThreadId());
  }
  std::vector<double> tempos;
  const quint64 sentencas = db::statementsSent();
  const double processador = tempoProcessador();
  for (auto _ : state) {
    const double s = linha.caixa(peso);
    if (s < 0) {
      state.SkipWithError("no label reached the printer");
      break;
    }
    state.SetIterationTime(s);
    tempos.push_back(s * 1000);
    peso = peso > 14 ? 10.5 : peso + 0.01;
  }
  // The last box's job finishes its work after the label (the list, the print-pending row).
  linha.iniciador->aguardar(std::chrono::seconds(30));
  if (tempos.empty()) return;
  const double caixas = static_cast<double>(tempos.size());
  std::sort(tempos.begin(), tempos.end());
  state.counters["p50_ms"] = tempos[tempos.size() / 2];
  state.counters["p99_ms"] = tempos[std::min(tempos.size() - 1, tempos.size() * 99 / 100)];
  state.counters["sentencas_por_caixa"] = (db::statementsSent() - sentencas) / caixas;
  state.counters["cpu_ms_por_caixa"] = (tempoProcessador() - processador) * 1000 / caixas;
  state.counters["memoria_mb"] = memoriaResidenteMb();
}

void BM_MemoriaMilCaixas(benchmark::State& state) {
  for (auto _ : state) {
    Linha linha;
    double peso = 10.5;
    for (int i = 0; i < 1000; ++i) {
      if (linha.caixa(peso) < 0) {
        state.SkipWithError("no label reached the printer");
        return;
      }
      peso = peso > 14 ? 10.5 : peso + 0.01;
    }
    state.counters["caixas"] = linha.sink().jobCount();
    state.counters["memoria_mb"] = memoriaResidenteMb();
  }
}

const bool pesoAteEtiquetaRegistrado = [] {
  benchmark::RegisterBenchmark("BM_PesoAteEtiqueta/File",
                               [](benchmark::State& s) { pesoAteEtiqueta(s, bench_support::benchPlantPath()); })
      ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100)->Repetitions(5);
  if (qEnvironmentVariableIntValue("BENCH_NO_SERVER") == 0)
    benchmark::RegisterBenchmark("BM_PesoAteEtiqueta/Server",
                                 [](benchmark::State& s) { pesoAteEtiqueta(s, bench_support::benchServerPlant()); })
        ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100)->Repetitions(5);
  return true;
}();
BENCHMARK(BM_MemoriaMilCaixas)->Unit(benchmark::kSecond)->Iterations(1);

void BM_LoginAteEstacao(benchmark::State& state) {
  planta();
  station::registraTelaEstacao([] { return std::make_unique<SemJob>(); });
  for (auto _ : state) {
    host::TF_ImpressaoEtiquetasLogin login;
    login.show();
    login.selecionaLinha(102);
    login.Edit2->setText(QStringLiteral("bench"));
    QElapsedTimer t;
    double segundos = -1;
    QTimer vigia;
    vigia.setInterval(0);
    QObject::connect(&vigia, &QTimer::timeout, [&] {
      auto* tela = qobject_cast<station::TF_ImpressaoEtiquetas*>(QApplication::activeModalWidget());
      if (!tela || !tela->isVisible() || tela->mostrando()) return;
      segundos = t.nsecsElapsed() / 1e9;
      vigia.stop();
      tela->close();
    });
    vigia.start();
    t.start();
    login.SpeedButton2->click();
    if (segundos < 0) {
      state.SkipWithError("the station did not open");
      break;
    }
    state.SetIterationTime(segundos);
  }
  host::setStationFactory({});
}
BENCHMARK(BM_LoginAteEstacao)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

BENCHMARK(BM_MostrarTela)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ListaCaixas)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_PainelProdutos)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
  const int r = bench_support::executaBenchmarksDaTela(argc, argv);
  atual.reset();
  return r;
}
