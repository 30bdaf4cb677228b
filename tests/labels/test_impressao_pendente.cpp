// Boxes waiting for their labels: the print-pending row written with the entry, deleted once the
// printer took the label (also by a reprint of an existing box), marked when the label is undone,
// not confirmed or taken by a printer that reports a fault; and what the station lists.
#include "label_job_fixture.h"

#include "labels/impressao_pendente.h"
#include "platform/config/settings.h"
#include "platform/print/device.h"

#include <QProcessEnvironment>
#include <gtest/gtest.h>

using labels::TEtiqueta;
using labels_test::DelegateGravador;
using labels_test::JobPlant;
using namespace std::chrono_literals;

namespace {

struct ImpressoraDeTeste {
  QTemporaryDir dir;
  labelsink::LabelSink sink;
  explicit ImpressoraDeTeste(labelsink::LabelSink::Mode modo, qint64 dropAfter = 0)
      : sink([&] {
          labelsink::LabelSink::Options o;
          o.dir = dir.path();
          o.tcp = true;
          o.mode = modo;
          o.dropAfter = dropAfter;
          return o;
        }()) {
    sink.start();
  }
  QString porta() const { return QStringLiteral("tcp://127.0.0.1:%1").arg(sink.tcpPort()); }
};

// Short printer timeouts for the whole test.
struct TempoCurto {
  TempoCurto() {
    qputenv("SAIDA_PRINTING_CONNECT_TIMEOUT_MS", "500");
    qputenv("SAIDA_PRINTING_WRITE_TIMEOUT_MS", "500");
  }
  ~TempoCurto() {
    qunsetenv("SAIDA_PRINTING_CONNECT_TIMEOUT_MS");
    qunsetenv("SAIDA_PRINTING_WRITE_TIMEOUT_MS");
  }
};

QString situacao(JobPlant& p, const QVariant& id) {
  return p.valor("SELECT SITUACAO FROM SAIDA_PRODUCAO.IMPRESSAO_PENDENTE WHERE ID_LOTE_ENTRADA = :id", {{"id", id}}).toString();
}

QStringList listadas(JobPlant& p) {
  QStringList out;
  for (const auto& x : labels::ListaImpressoesPendentes(p.database(), QStringLiteral("DEMO-STATION"))) out << x.numeroCaixa;
  return out;
}

// ---- What the row says after one label, by what the printer did

struct CasoImpressora {
  const char* nome;
  labelsink::LabelSink::Mode modo;
  int dropAoFechar;               // Drop: 1 right after the label and the status request, 2 right
                                  // after the label (every byte acknowledged, no status asked yet)
  bool semPapel, cabecaAberta, pausa;
  const char* situacaoFinal;      // empty: no row left
  bool entradaFica;
  const char* motivoDesfeita;
};

class PendentePorImpressora : public ::testing::TestWithParam<CasoImpressora> {};

TEST_P(PendentePorImpressora, TheRowSaysWhatBecameOfTheBoxBeforeAnyMessageIsShown) {
  const CasoImpressora& c = GetParam();
  TempoCurto tempo;
  JobPlant p;
  // The size of the demo label, to drop the connection right after it.
  qint64 tamanho = 0;
  if (c.dropAoFechar) {
    auto job = p.inicia(p.etiqueta(), nullptr);
    ASSERT_TRUE(JobPlant::espera(job));
    tamanho = p.impressos(1).at(0).data.size() + (c.dropAoFechar == 1 ? 3 : 0);   // the label and "~HS"
  }
  ImpressoraDeTeste impressora(c.modo, c.dropAoFechar ? tamanho : 0);
  impressora.sink.setFaults(c.semPapel, c.cabecaAberta, c.pausa);
  TEtiqueta e = p.etiqueta();
  e.portaImpressora = c.modo == labelsink::LabelSink::Mode::Drop && !c.dropAoFechar ? QStringLiteral("tcp://127.0.0.1:1")
                                                                                    : impressora.porta();
  e.pnlConfirmaPesagem = labels::RefTela<QWidget>(reinterpret_cast<QWidget*>(0x1700));

  auto d = std::make_shared<DelegateGravador>();
  // What the database holds while the operator reads a message.
  QStringList aoMostrar;
  qint64 entradasAoMostrar = -1;
  d->aoChamar = [&](const DelegateGravador::Chamada& ch) {
    if (ch.tipo != "mensagem") return;
    entradasAoMostrar = p.entradas();
    aoMostrar << p.valor("SELECT MAX(SITUACAO) FROM SAIDA_PRODUCAO.IMPRESSAO_PENDENTE").toString();
  };
  const qint64 antes = p.entradas();
  auto job = p.inicia(e, d);
  ASSERT_TRUE(JobPlant::espera(job));
  const auto r = job->resultados().at(0);
  EXPECT_EQ(situacao(p, r.idLoteEntrada), QString::fromUtf8(c.situacaoFinal));
  EXPECT_EQ(p.entradas(), antes + (c.entradaFica ? 1 : 0));
  EXPECT_EQ(r.motivoDesfeita, QString::fromUtf8(c.motivoDesfeita));
  const bool falhou = QString::fromUtf8(c.situacaoFinal) != QString();
  const bool listada = falhou && c.entradaFica;
  EXPECT_EQ(listadas(p).contains(r.numeroCaixa), listada);
  EXPECT_EQ(r.impressa, !falhou);
  EXPECT_EQ(d->doTipo("painel").empty(), falhou) << "the confirmation panel only for a confirmed label";
  if (falhou) {
    ASSERT_FALSE(aoMostrar.isEmpty());
    // The undo or the mark was written before the operator saw a message.
    for (const QString& s : aoMostrar) EXPECT_EQ(s, QString::fromUtf8(c.situacaoFinal));
    EXPECT_EQ(entradasAoMostrar, p.entradas());
  } else {
    EXPECT_TRUE(d->mensagens().empty());
  }
  if (listada) {
    EXPECT_TRUE(d->mensagens().back().texto.contains("lista de etiquetas pendentes")) << d->mensagens().back().texto.toStdString();
    EXPECT_TRUE(d->mensagens().back().texto.contains(r.numeroCaixa));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Casos, PendentePorImpressora,
    ::testing::Values(CasoImpressora{"Imprimiu", labelsink::LabelSink::Mode::Normal, false, false, false, false, "", true, ""},
                      CasoImpressora{"ImpressoraDesligada", labelsink::LabelSink::Mode::Drop, false, false, false, false, "DESFEITA",
                                     false, "04-Falha na impressão"},
                      CasoImpressora{"SemPapel", labelsink::LabelSink::Mode::Normal, false, true, false, false, "IMPRESSORA", true, ""},
                      CasoImpressora{"CabecaAberta", labelsink::LabelSink::Mode::Normal, false, false, true, false, "IMPRESSORA", true, ""},
                      CasoImpressora{"EmPausa", labelsink::LabelSink::Mode::Normal, false, false, false, true, "IMPRESSORA", true, ""},
                      CasoImpressora{"NuncaLe", labelsink::LabelSink::Mode::Stall, false, false, false, false, "INCERTA", true, ""},
                      CasoImpressora{"CaiAoFechar", labelsink::LabelSink::Mode::Drop, 1, false, false, false, "INCERTA", true, ""},
                      CasoImpressora{"CaiAntesDoStatus", labelsink::LabelSink::Mode::Drop, 2, false, false, false, "INCERTA", true, ""}),
    [](const ::testing::TestParamInfo<CasoImpressora>& i) { return std::string(i.param.nome); });

// The template road: a printer without paper keeps the box and lists it.
TEST(ImpressaoPendente, ATemplateLabelTakenByAPrinterWithoutPaperIsListed) {
  JobPlant p;
  p.sink().setFaults(true, false, false);
  TEtiqueta e = p.etiqueta();
  e.idLayoutImpressao = 2;
  auto d = std::make_shared<DelegateGravador>();
  auto job = p.inicia(e, d);
  ASSERT_TRUE(JobPlant::espera(job));
  const auto r = job->resultados().at(0);
  EXPECT_EQ(situacao(p, r.idLoteEntrada), "IMPRESSORA");
  EXPECT_TRUE(r.motivoDesfeita.isEmpty());
  EXPECT_EQ(listadas(p), QStringList{r.numeroCaixa});
  EXPECT_TRUE(d->mensagens().back().texto.startsWith("A impressora informou: sem papel !"));
}

// A missing layout ends the job and keeps the entry: the box waits for its label.
TEST(ImpressaoPendente, ABoxWhoseLayoutIsMissingStaysListedWithTheMessage) {
  JobPlant p;
  TEtiqueta e = p.etiqueta();
  e.idLayoutImpressao = 999;
  auto job = p.inicia(e, std::make_shared<DelegateGravador>());
  ASSERT_TRUE(JobPlant::espera(job));
  const auto r = job->resultados().at(0);
  EXPECT_EQ(situacao(p, r.idLoteEntrada), "PENDENTE");
  EXPECT_EQ(p.valor("SELECT MOTIVO FROM SAIDA_PRODUCAO.IMPRESSAO_PENDENTE").toString(), "Verifique a existência do Layout Informado(999)!");
  EXPECT_EQ(listadas(p), QStringList{r.numeroCaixa});
}

// A label that is not printed at all (imprimeTesteira false) never waits for one.
TEST(ImpressaoPendente, NoRowForABoxWithoutLabel) {
  JobPlant p;
  TEtiqueta e = p.etiqueta();
  e.imprimeTesteira = false;
  auto job = p.inicia(e, nullptr);
  ASSERT_TRUE(JobPlant::espera(job));
  EXPECT_EQ(p.entradas(), 1);
  EXPECT_EQ(p.inteiro("SELECT COUNT(1) FROM SAIDA_PRODUCAO.IMPRESSAO_PENDENTE"), 0);
}

// The entry and its row are one transaction: a failing row leaves no entry behind.
TEST(ImpressaoPendente, TheRowIsWrittenWithTheEntryOrNeither) {
  JobPlant p;
  p.c().execNative("CREATE TRIGGER FALHA_PENDENTE BEFORE INSERT ON SAIDA_PRODUCAO__IMPRESSAO_PENDENTE "
                   "BEGIN SELECT RAISE(ABORT, 'ORA-20998: falha simulada'); END;");
  auto d = std::make_shared<DelegateGravador>();
  auto job = p.inicia(p.etiqueta(), d);
  ASSERT_TRUE(JobPlant::espera(job));
  EXPECT_EQ(p.entradas(), 0);
  EXPECT_TRUE(job->resultados().at(0).motivoDesfeita.startsWith("05-"));
  EXPECT_EQ(p.impressos().size(), 0u);
}

// A reprint of a listed box (no new entry) that reaches the printer deletes its row; one that
// is not confirmed keeps it listed, with the new situation.
TEST(ImpressaoPendente, AReprintThatReachesThePrinterClearsTheRow) {
  TempoCurto tempo;
  JobPlant p;
  p.caixa(700, "000000700007", 20);
  p.c().execute("INSERT INTO SAIDA_PRODUCAO.IMPRESSAO_PENDENTE (ID_LOTE_ENTRADA, NOME_TERMINAL, NUMERO_CAIXA, DATA_REGISTRO, SITUACAO) "
                "VALUES (700, 'DEMO-STATION', '000000700007', SYSDATE, 'PENDENTE')");
  ASSERT_EQ(listadas(p), QStringList{"000000700007"});
  TEtiqueta e = p.etiqueta();
  e.geraLoteEntrada = false;
  e.validaTesteira = false;
  e.numeroCaixa = "000000700007";
  e.idLoteEntrada = 700;

  ImpressoraDeTeste parada(labelsink::LabelSink::Mode::Stall);
  e.portaImpressora = parada.porta();
  auto job = p.inicia(e, nullptr);
  ASSERT_TRUE(JobPlant::espera(job));
  EXPECT_EQ(situacao(p, 700), "INCERTA");
  EXPECT_EQ(listadas(p), QStringList{"000000700007"});

  e.portaImpressora = p.porta();
  job = p.inicia(e, nullptr);
  ASSERT_TRUE(JobPlant::espera(job));
  EXPECT_EQ(JobPlant::caixaDoRotulo(p.impressos(1).at(0).data), "000000700007");
  EXPECT_EQ(p.inteiro("SELECT COUNT(1) FROM SAIDA_PRODUCAO.IMPRESSAO_PENDENTE"), 0);
  EXPECT_TRUE(listadas(p).isEmpty());
  EXPECT_EQ(p.entradas(), 1) << "a reprint records no entry";

  // A reprint record that names the box by its number only.
  p.c().execute("INSERT INTO SAIDA_PRODUCAO.IMPRESSAO_PENDENTE (ID_LOTE_ENTRADA, NOME_TERMINAL, NUMERO_CAIXA, DATA_REGISTRO, SITUACAO) "
                "VALUES (700, 'DEMO-STATION', '000000700007', SYSDATE, 'INCERTA')");
  e.idLoteEntrada = QVariant();
  EXPECT_EQ(labels::LimpaImpressaoPendente(e, p.database()), 1);
  EXPECT_EQ(p.inteiro("SELECT COUNT(1) FROM SAIDA_PRODUCAO.IMPRESSAO_PENDENTE"), 0);
}

// What the list leaves out: boxes a job of this process is handling, rows of a station process
// still running on this computer, closed situations and reversed or deleted boxes.
TEST(ImpressaoPendente, TheListShowsOnlyBoxesNobodyIsHandling) {
  JobPlant p;
  const auto numero = [](int i) { return QStringLiteral("00000080") + QString::number(i) + QStringLiteral("007"); };
  for (int i = 1; i <= 6; ++i) p.caixa(800 + i, numero(i), 20);
  const auto linha = [&](int i, const QString& situacao, const QString& processo) {
    p.c().execute("INSERT INTO SAIDA_PRODUCAO.IMPRESSAO_PENDENTE (ID_LOTE_ENTRADA, NOME_TERMINAL, NUMERO_CAIXA, DATA_REGISTRO, "
                  "SITUACAO, PROCESSO_ESTACAO) VALUES (:id, 'DEMO-STATION', :n, SYSDATE, :s, :p)",
                  {{"id", 800 + i}, {"n", numero(i)}, {"s", situacao}, {"p", processo}});
  };
  linha(1, "PENDENTE", labels::processoEstacaoAtual());
  linha(2, "INCERTA", "OUTRA-MAQUINA/1/1");
  linha(3, "CONFERIDA", "");
  linha(4, "PENDENTE", QStringLiteral("%1/1/x").arg(labels::processoEstacaoAtual().section(QLatin1Char('/'), 0, 0)));   // pid 1, another start
  linha(5, "IMPRESSORA", "");
  linha(6, "PENDENTE", "");
  p.c().execute("UPDATE ZENTA_PCP.LOTE_ENTRADA SET ESTORNO = 1 WHERE ID_LOTE_ENTRADA = 805");
  p.c().execute("INSERT INTO SAIDA_PRODUCAO.IMPRESSAO_PENDENTE (ID_LOTE_ENTRADA, NOME_TERMINAL, NUMERO_CAIXA, DATA_REGISTRO, SITUACAO) "
                "VALUES (899, 'DEMO-STATION', 'SEM-ENTRADA', SYSDATE, 'PENDENTE')");
  p.c().execute("INSERT INTO SAIDA_PRODUCAO.IMPRESSAO_PENDENTE (ID_LOTE_ENTRADA, NOME_TERMINAL, NUMERO_CAIXA, DATA_REGISTRO, SITUACAO) "
                "VALUES (898, 'OUTRA-ESTACAO', '000000898007', SYSDATE, 'PENDENTE')");

  EXPECT_EQ(listadas(p), (QStringList{"000000801007", "000000802007", "000000804007", "000000806007"}));
  {
    labels::EntradaEmImpressao emCurso(QStringLiteral("000000806007"));
    EXPECT_FALSE(listadas(p).contains("000000806007"));
  }
  EXPECT_TRUE(listadas(p).contains("000000806007"));

  labels::ConfereImpressaoPendente(p.database(), 801, "DEMO");
  EXPECT_EQ(p.valor("SELECT SITUACAO || ' ' || USUARIO_CONFERENCIA FROM SAIDA_PRODUCAO.IMPRESSAO_PENDENTE WHERE ID_LOTE_ENTRADA = 801").toString(),
            "CONFERIDA DEMO");
  EXPECT_FALSE(p.valor("SELECT DATA_CONFERENCIA FROM SAIDA_PRODUCAO.IMPRESSAO_PENDENTE WHERE ID_LOTE_ENTRADA = 801").isNull());
  EXPECT_FALSE(listadas(p).contains("000000801007"));
  EXPECT_TRUE(labels::processoEstacaoAtivo(labels::processoEstacaoAtual()));
  EXPECT_FALSE(labels::processoEstacaoAtivo("OUTRA-MAQUINA/1/1"));
  EXPECT_FALSE(labels::processoEstacaoAtivo(""));
}

}  // namespace
