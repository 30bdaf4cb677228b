#pragma once
// Label jobs on the demo plant: a network printer (label-sink) of their own, a valid label of the
// demo deboning line, a delegate that records what the job asked of the station, and a hook into
// the layout-use stamp (which runs while a field-table label is being printed).
#include "labels_fixture.h"

#include "labels/job_delegate.h"
#include "labels/label_job.h"
#include "label_sink.h"
#include "platform/db/query.h"
#include "support/demo_label.h"
#include "support/network_printer.h"

#include <QRegularExpression>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

namespace labels_test {

using namespace std::chrono_literals;

// What a job asked of its delegate. Thread safe; the hooks run on the job's thread.
class DelegateGravador : public labels::LabelJobDelegate {
 public:
  struct Chamada {
    QString tipo;               // "progresso", "status", "reabre", "mensagem", "erro", "painel", "envio"
    QString texto;
    int fonte = 0;
    bool som = false;
    int maximo = 0;
    int posicao = 0;
    bool reinicia = false;
    labels::DatasetJob dataset = labels::DatasetJob::Resumo;
    bool visivel = false;
  };

  void progresso(labels::RefTela<QProgressBar>, int maximo, int posicao) override {
    Chamada c;
    c.tipo = QStringLiteral("progresso");
    c.maximo = maximo;
    c.posicao = posicao;
    registra(c);
  }
  void status(labels::RefTela<QStatusBar>, const QString& texto, bool reinicia) override {
    Chamada c;
    c.tipo = QStringLiteral("status");
    c.texto = texto;
    c.reinicia = reinicia;
    registra(c);
  }
  void reabreDataset(labels::RefTela<db::Query>, labels::DatasetJob qual) override {
    Chamada c;
    c.tipo = QStringLiteral("reabre");
    c.dataset = qual;
    registra(c);
    if (falhaAoReabrir && falhaAoReabrir(qual)) throw std::runtime_error("dataset não reaberto");
  }
  void mostraMensagem(const QString& texto, int fonte, bool som) override {
    Chamada c;
    c.tipo = QStringLiteral("mensagem");
    c.texto = texto;
    c.fonte = fonte;
    c.som = som;
    registra(c);
  }
  // The error form: the error's text in `texto`, its technical detail after a newline.
  void mostraErro(const QString& mensagem, const QString& detalhe) override {
    Chamada c;
    c.tipo = QStringLiteral("erro");
    c.texto = mensagem + QLatin1Char('\n') + detalhe;
    registra(c);
  }
  void painelConfirmacao(labels::RefTela<QWidget>, bool visivel) override {
    Chamada c;
    c.tipo = QStringLiteral("painel");
    c.visivel = visivel;
    registra(c);
  }

  void envioEtiqueta(const QString& numeroCaixa, bool emAndamento) override {
    if (!registraEnvio) return;
    Chamada c;
    c.tipo = QStringLiteral("envio");
    c.texto = numeroCaixa;
    c.visivel = emAndamento;
    registra(c);
  }

  std::vector<Chamada> chamadas() const {
    std::lock_guard lock(mutex_);
    return chamadas_;
  }
  std::vector<Chamada> doTipo(const QString& tipo) const {
    std::vector<Chamada> out;
    for (const auto& c : chamadas())
      if (c.tipo == tipo) out.push_back(c);
    return out;
  }
  std::vector<Mensagem> mensagens() const {
    std::vector<Mensagem> out;
    for (const auto& c : doTipo(QStringLiteral("mensagem"))) out.push_back({c.texto, c.fonte, c.som});
    return out;
  }
  QStringList textosStatus() const {
    QStringList out;
    for (const auto& c : doTipo(QStringLiteral("status"))) out << c.texto;
    return out;
  }

  // Runs on the job's thread after each call was recorded.
  std::function<void(const Chamada&)> aoChamar;
  std::function<bool(labels::DatasetJob)> falhaAoReabrir;
  bool registraEnvio = false;   // record the "envio" calls (sending started / ended)

 private:
  void registra(const Chamada& c) {
    {
      std::lock_guard lock(mutex_);
      chamadas_.push_back(c);
    }
    if (aoChamar) aoChamar(c);
  }
  mutable std::mutex mutex_;
  std::vector<Chamada> chamadas_;
};

// Runs a hook each time a layout's use is stamped (field-table layouts stamp it after rendering,
// right before the label goes to the printer).
class GanchoUsoLayout {
 public:
  static GanchoUsoLayout& instance() {
    static GanchoUsoLayout g;
    return g;
  }
  void define(std::function<void(double)> f) {
    std::lock_guard lock(mutex_);
    gancho_ = std::move(f);
  }

 private:
  GanchoUsoLayout() {
    ContadorUsoLayout::instance();   // wraps the unit first
    const QString name = QStringLiteral("ZENTA_VEN.PKG_LAYOUT_EXP.SETAR_DATA_UTILIZACAO");
    auto& units = db::StoredUnits::instance();
    const db::UnitBody original = units.find(name)->body;
    units.addProcedure(name, [this, original](db::UnitCall& call) -> QVariant {
      std::function<void(double)> g;
      {
        std::lock_guard lock(mutex_);
        g = gancho_;
      }
      if (g) g(db::toFloat(call.arg(0)));
      return original(call);
    });
  }
  std::mutex mutex_;
  std::function<void(double)> gancho_;
};

class JobPlant : public LabelsPlant {
 public:
  explicit JobPlant(testing_support::Backend backend = testing_support::Backend::File)
      : LabelsPlant(backend) {
    GanchoUsoLayout::instance().define({});
  }
  explicit JobPlant(const QString& serverAddress) : LabelsPlant(serverAddress) { GanchoUsoLayout::instance().define({}); }
  ~JobPlant() { GanchoUsoLayout::instance().define({}); }

  QString porta() const { return impressora_.porta(); }
  labelsink::LabelSink& sink() { return impressora_.sink; }

  // A valid label of the demo deboning line (order 1, item 11, product 1001, lot 2401), printed
  // with the demo field-table layout 1 on this test's printer; the job numbers it.
  labels::TEtiqueta etiqueta() const {
    return testing_support::etiquetaDemo(porta(), testing_support::TestPlant::defaultClock().date());
  }

  // Starts a job without the confirmation pause.
  labels::JobEtiqueta inicia(const labels::TEtiqueta& e, std::shared_ptr<labels::LabelJobDelegate> d,
                             std::chrono::milliseconds pausa = 0ms) {
    labels::OpcoesJob o;
    o.pausaConfirmacao = pausa;
    return labels::CriarEtq(e, false, std::move(d), o);
  }
  static bool espera(const labels::JobEtiqueta& job, std::chrono::milliseconds limite = 60s) { return job->WaitFor(limite); }

  // Labels received so far, after a pause long enough for anything sent to arrive.
  std::vector<labelsink::Job> impressos(int esperados = 1000) {
    impressora_.sink.waitForJobs(esperados, esperados >= 1000 ? 300ms : 10s);
    return impressora_.sink.jobs();
  }
  // The box number of a label printed with layout 1 or 2 (the Code 128 field).
  static QString caixaDoRotulo(const QByteArray& dados) {
    static const QRegularExpression re(QStringLiteral("\\^BCN,[0-9]+,Y,N,N\\^FD([^\\^]*)\\^FS"));
    const auto m = re.match(QString::fromLatin1(dados));
    return m.hasMatch() ? m.captured(1) : QString();
  }

  QVariant valor(const QString& sql, const db::Params& p = {}) { return c().selectValue(sql, p); }
  qint64 inteiro(const QString& sql, const db::Params& p = {}) { return db::toInteger(valor(sql, p)); }
  qint64 entradas() { return inteiro(QStringLiteral("SELECT COUNT(1) FROM ZENTA_PCP.LOTE_ENTRADA WHERE NOME_TERMINAL = 'DEMO-STATION'")); }
  qint64 sequencia(const QString& nome) {
    return inteiro(QStringLiteral("SELECT LAST_VALUE FROM SYS_SEQUENCES WHERE NAME = :n"), {{"n", nome.toUpper()}});
  }
  void defineSequencia(const QString& nome, qint64 ultimo) {
    c().execute(QStringLiteral("UPDATE SYS_SEQUENCES SET LAST_VALUE = :v WHERE NAME = :n"), {{"v", ultimo}, {"n", nome.toUpper()}});
  }

 private:
  testing_support::NetworkPrinter impressora_;
};

// A shelf of the demo company for the shelf-slot tests.
struct Prateleira {
  int numero;
  int corredor;
  QVariant produto;     // null: loose shelf
  const char* vagas;    // one character per slot in ORDEM: 'X' occupied, '_' free; slot key = shelf * 100 + ordem
};

inline void monta(JobPlant& p, const std::vector<Prateleira>& ps) {
  int caixa = 8000;
  for (const auto& s : ps) {
    p.c().execute("INSERT INTO ZENTA_PCP.PRATELEIRA (ID_PRATELEIRA, CODIGO_EMPRESA, SEQUENCIAL_PRODUTO, CORREDOR, NUMERO_PRATELEIRA) "
                  "VALUES (:id, 1, :p, :c, :n)",
                  {{"id", s.numero}, {"p", s.produto}, {"c", s.corredor}, {"n", s.numero}});
    const QString v = QString::fromLatin1(s.vagas);
    for (int o = 1; o <= v.size(); ++o)
      p.c().execute("INSERT INTO ZENTA_PCP.ITEM_PRATELEIRA (ID_ITEM_PRATELEIRA, ID_PRATELEIRA, ORDEM, ID_LOTE_ENTRADA) "
                    "VALUES (:id, :s, :o, :le)",
                    {{"id", s.numero * 100 + o}, {"s", s.numero}, {"o", o}, {"le", v[o - 1] == 'X' ? QVariant(++caixa) : QVariant()}});
  }
}

}  // namespace labels_test
