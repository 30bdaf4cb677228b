#pragma once
// The station in production for the tests of lots and pallets: a label printer (label-sink
// receiving on a TCP port of its own), and the screen fixture with a product entered whose boxes
// can go through the real label job to that printer.
#include "label_sink.h"
#include "station/estacao_fixture.h"
#include "station/iniciador_job.h"

#include <QTemporaryDir>
#include <chrono>
#include <memory>

namespace station_test {

class ImpressoraTeste {
 public:
  ImpressoraTeste() : sink_(opcoes(pasta_)) { sink_.start(); }
  QString porta() const { return QStringLiteral("tcp://127.0.0.1:%1").arg(sink_.tcpPort()); }
  int quantas() const { return sink_.jobCount(); }
  std::vector<labelsink::Job> etiquetas() const { return sink_.jobs(); }
  // The labels received whose bytes hold `trecho`.
  std::vector<QByteArray> com(const QByteArray& trecho) const {
    std::vector<QByteArray> r;
    for (const auto& j : sink_.jobs())
      if (j.data.contains(trecho)) r.push_back(j.data);
    return r;
  }
  // Waits (serving the screen's events) until `n` labels arrived.
  bool aguardar(int n, int ms = 15000) const {
    return station_test::aguardar([&] { return sink_.jobCount() >= n; }, ms);
  }

 private:
  static labelsink::LabelSink::Options opcoes(const QTemporaryDir& pasta) {
    labelsink::LabelSink::Options o;
    o.dir = pasta.filePath(QStringLiteral("labels"));
    o.tcp = true;
    return o;
  }
  QTemporaryDir pasta_;
  labelsink::LabelSink sink_;
};

class EstacaoProducao : public EstacaoFixture {
 protected:
  ~EstacaoProducao() override {
    if (!jobs) return;
    // The screen goes before the starter it was given.
    jobs->encerrar();
    if (tela) tela->close();
    tela.reset();
    iniciadorDaTela = &iniciador;
  }
  // The screen on a line of the DEMO user, production started (F1) and the product entered.
  void produzir(qint64 linha, const QString& codigo) {
    abrir(linha);
    iniciarProducao();
    if (HasFatalFailure()) return;
    entrarProduto(codigo);
    ASSERT_TRUE(tela->produtoCarregado()) << codigo.toStdString();
  }
  // Boxes go through the real label job (no pause on the issued-label panel) to label-sink; call
  // before the screen is opened.
  void usarJobReal() {
    impressora = std::make_unique<ImpressoraTeste>();
    portaImpressora = impressora->porta();
    labels::OpcoesJob o;
    o.pausaConfirmacao = std::chrono::milliseconds(0);
    jobs = std::make_unique<station::IniciadorJob>(o);
    iniciadorDaTela = jobs.get();
  }

  std::unique_ptr<ImpressoraTeste> impressora;
  std::unique_ptr<station::IniciadorJob> jobs;
};

}  // namespace station_test
