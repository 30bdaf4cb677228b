#pragma once
// The station screen on the demo plant: the DEMO session on a line, a network scale played by a
// local TCP server, the label jobs recorded instead of run, every prompt scripted.
#include "host/host_fixture.h"
#include "labels/etiqueta.h"
#include "station/tela/impressao_etiquetas.h"
#include "station/iniciador_etiqueta.h"
#include "station/iniciador_job.h"
#include "station/sessao_estacao.h"
#include "support/aguardar.h"
#include "support/scripted_prompter.h"
#include "weighing/fake_fonte.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace station_test {

class IniciadorGravador : public station::IniciadorEtiqueta {
 public:
  std::vector<labels::TEtiqueta> etiquetas;
  std::function<void(const labels::TEtiqueta&)> aoIniciar;
  void CriarEtq(const labels::TEtiqueta& etiqueta, bool) override {
    etiquetas.push_back(etiqueta);
    if (aoIniciar) aoIniciar(etiqueta);
  }
};

// A network scale: the generic-routine frames of the demo workstation (STX, then 25 characters:
// STX, '0', status, '0', six digits of hundredths of kg, CR, blanks).
class BalancaTcp {
 public:
  BalancaTcp() {
    servidor.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&servidor, &QTcpServer::newConnection, [this] { cliente = servidor.nextPendingConnection(); });
  }
  quint16 porta() const { return servidor.serverPort(); }
  static QByteArray quadro(double kg, bool estavel) {
    QByteArray corpo = QByteArray("\x02") + "0" + (estavel ? "E" : "I") + "0" +
                       QByteArray::number(qRound64(kg * 100)).rightJustified(6, '0') + "\r";
    return QByteArray("\x02") + corpo.leftJustified(25, ' ');
  }
  bool enviar(double kg, bool estavel) {
    if (!cliente) return false;
    cliente->write(quadro(kg, estavel));
    cliente->flush();
    return true;
  }
  QTcpServer servidor;
  QTcpSocket* cliente = nullptr;
};

using test_support::aguardar;

// The record of the demo workstation's scale, at the test's port.
weighing::TParametrizacaoPeriferico registroBalancaDemo(quint16 porta);

class EstacaoFixture : public ::testing::Test {
 protected:
  EstacaoFixture();
  ~EstacaoFixture() override;

  db::Connection& conexao() { return lib.plant.connection(); }
  void sql(const QString& texto) { conexao().execute(texto); }
  // Opens the screen for a line of the DEMO user (processo 0: the first of the line).
  void abrir(qint64 idLinha, const QString& usuario = QStringLiteral("DEMO"), qint64 idProcesso = 0);
  void tecla(int key, Qt::KeyboardModifiers m = Qt::NoModifier);
  // F1 with the scale connected.
  void iniciarProducao();
  // Types a product code and leaves the box (product entry).
  void entrarProduto(const QString& codigo);
  // A reading of the scale, waited for until the screen has processed it.
  void pesar(double kg, bool estavel);
  void pesoEstavel(double kg);   // an unstable then two stable readings
  // Records box `id` of an order item as a workstation issued it: 10 kg, tare 0.85 kg, 4 pieces,
  // produced today, labelled at `dataEtiqueta`, in label language `idIdioma` (null: none).
  void gravarCaixa(qint64 id, const QString& numero, const QDateTime& dataEtiqueta, int tabela, int item,
                   const QString& terminal, const QVariant& idIdioma = {});
  // The real label job as the screen's starter for one test, made before abrir(). On the way out
  // (also when an assertion stops the test) the job ends, then the screen goes, and the recording
  // starter comes back: declare it after the printer the job prints to.
  class JobReal {
   public:
    explicit JobReal(EstacaoFixture& f, labels::OpcoesJob opcoes = {}) : f_(f), job_(std::move(opcoes)) {
      f_.iniciadorDaTela = &job_;
    }
    ~JobReal() {
      job_.encerrar();
      f_.tela.reset();
      f_.iniciadorDaTela = &f_.iniciador;
    }
    JobReal(const JobReal&) = delete;
    JobReal& operator=(const JobReal&) = delete;
    station::IniciadorJob* operator->() { return &job_; }
    station::IniciadorJob& operator*() { return job_; }

   private:
    EstacaoFixture& f_;
    station::IniciadorJob job_;
  };
  // The label job without its confirmation pause.
  static labels::OpcoesJob semPausa() {
    labels::OpcoesJob o;
    o.pausaConfirmacao = std::chrono::milliseconds(0);
    return o;
  }

  // The packaging of product 2002: box 0.550, liner 0.100, 4 pieces of 0.050 -> tare 0.850.
  void embalagem2002();
  // The offal line's screen (line 102) with product 2002 entered after F1.
  void produto2002();
  // One pass of the print handler with the displays as the scale would leave them.
  void passagem(double liquido);

  testing_support::BoundLibrary lib{true};
  test_support::ScriptedPrompter prompter;
  std::shared_ptr<weighing_test::FakeFonte> fonte = std::make_shared<weighing_test::FakeFonte>();
  IniciadorGravador iniciador;
  station::IniciadorEtiqueta* iniciadorDaTela = &iniciador;   // the starter the screen gets
  QString portaImpressora = QStringLiteral("tcp://127.0.0.1:9100");
  BalancaTcp balanca;
  std::unique_ptr<station::SessaoEstacaoBanco> sessao;
  std::unique_ptr<station::TF_ImpressaoEtiquetas> tela;
  int quadros_ = 0;
};

}  // namespace station_test
