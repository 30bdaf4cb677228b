// Decoding throughput of every scale model, in frames per second. The counter line_multiple
// compares it with the frame rate a 115200-baud line can carry (10 bits per character): the
// decoders must stay far ahead of any serial scale.
#include "weighing/balanca.h"
#include "weighing/decodificador_digitron.h"
#include "weighing/decodificador_libratek.h"
#include "weighing/decodificador_lider.h"
#include "weighing/decodificador_toledo.h"
#include "weighing/leitura_arquivo.h"

#include <benchmark/benchmark.h>

#include <array>

using namespace weighing;

namespace {

const QString STX = QString(QChar(2));
const QString ETX = QString(QChar(3));

void report(benchmark::State& state, qsizetype frameChars) {
  const double lineFramesPerSecond = 115200.0 / 10.0 / static_cast<double>(frameChars);
  state.SetItemsProcessed(state.iterations());
  state.counters["line_multiple"] =
      benchmark::Counter(static_cast<double>(state.iterations()) / lineFramesPerSecond, benchmark::Counter::kIsRate);
}

ConfiguracaoModelo modelo(qint32 fim, int decimais) {
  ConfiguracaoModelo c;
  c.comPerifericoSerial = true;
  c.caracterInicio = 2;
  c.caracterFim = fim;
  c.caracterOsc = QStringLiteral("I");
  c.caracterEstab = QStringLiteral("E");
  c.numeroDecimais = decimais;
  c.posicoesInicioEstab = 2;
  c.posicoesInicioPeso = 3;
  c.tamanhoString = 7;
  return c;
}

template <typename Decoder>
void runModel(benchmark::State& state, Decoder& d, const std::array<QString, 2>& frames) {
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(d.decodificar(frames[i++ & 1]));
  }
  report(state, frames[0].size());
}

void BM_Generic(benchmark::State& state) {
  TBalanca b;
  b.setPosicaoInicioPeso(2);
  b.setTamanhoPeso(6);
  b.setCasasDecimaisPeso(3);
  b.setPosicaoCaracterEstabilizacao(8);
  b.setCaracterPesoEstavel(QStringLiteral("E"));
  b.setUtilizaEstabilizacaoBalanca(1);
  const std::array<QString, 2> frames = {STX + "012345E" + ETX, STX + "012346I" + ETX};
  size_t i = 0;
  for (auto _ : state) {
    b.processarString(frames[i++ & 1]);
    benchmark::DoNotOptimize(b.Peso());
  }
  report(state, frames[0].size());
}
BENCHMARK(BM_Generic);

void BM_GenericTcpAssembly(benchmark::State& state) {
  TBalanca b;
  b.setCaracterInicioString(2);
  b.setPosicaoInicioPeso(1);
  b.setTamanhoPeso(6);
  b.setCasasDecimaisPeso(3);
  b.setPosicaoCaracterEstabilizacao(7);
  b.setCaracterPesoEstavel(QStringLiteral("E"));
  b.setUtilizaEstabilizacaoBalanca(1);
  const QString received = STX + "012345E" + QString(18, ' ');
  for (auto _ : state) {
    const QString frame = b.geraStringLeitura(received);
    b.processarString(frame);
    benchmark::DoNotOptimize(b.Peso());
  }
  report(state, received.size());
}
BENCHMARK(BM_GenericTcpAssembly);

void BM_Lider(benchmark::State& state) {
  DecodificadorLider d(modelo(3, 3));
  runModel(state, d, {STX + "  12.345E" + ETX, STX + "  12.346I" + ETX});
}
BENCHMARK(BM_Lider);

void BM_Toledo(benchmark::State& state) {
  DecodificadorToledo d(modelo(13, 2));
  runModel(state, d, {STX + "0E0001234\r", STX + "0I0001235\r"});
}
BENCHMARK(BM_Toledo);

void BM_LibraTek(benchmark::State& state) {
  DecodificadorLibraTek d(modelo(3, 3));
  const QString pad(17, ' ');
  runModel(state, d, {STX + "E" + pad + " 12.345" + ETX, STX + "E" + pad + " 12.346" + ETX});
}
BENCHMARK(BM_LibraTek);

void BM_Digitron(benchmark::State& state) {
  DecodificadorDigitron d(modelo(3, 2));
  runModel(state, d, {STX + "E+012.34" + ETX, STX + "I+012.35" + ETX});
}
BENCHMARK(BM_Digitron);

void BM_FileLine(benchmark::State& state) {
  const std::array<QString, 2> lines = {QStringLiteral("   001234"), QStringLiteral("   001235")};
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(decodificarLinhaArquivo(u"TOLEDO", lines[i++ & 1], u"D"));
  }
  report(state, lines[0].size());
}
BENCHMARK(BM_FileLine);

}  // namespace

BENCHMARK_MAIN();
