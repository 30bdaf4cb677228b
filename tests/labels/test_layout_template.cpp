// Template layouts: the label's parameter list, the renderer's steps and errors, placeholder
// replacement, and the texts that reach a network printer (label-sink).
#include "labels_fixture.h"

#include "labels/layout_template.h"
#include "labels/parametros_etiqueta.h"
#include "label_sink.h"

#include <QTemporaryDir>
#include <chrono>
#include <thread>
#include <gtest/gtest.h>

using labels::ErroModelo;
using labels::TParametrosEtiquetaList;
using labels_test::ContadorUsoLayout;
using labels_test::LabelsPlant;
using namespace std::chrono_literals;

namespace {

// A network label printer for one test.
class Impressora {
 public:
  Impressora() : sink_(opcoes(dir_.path())) { sink_.start(); }
  QString porta() const { return QStringLiteral("tcp://127.0.0.1:%1").arg(sink_.tcpPort()); }
  std::vector<labelsink::Job> jobs(int esperados) {
    sink_.waitForJobs(esperados, 5s);
    return sink_.jobs();
  }
  // Jobs after a pause long enough for anything sent to have arrived.
  int jobsAposPausa() {
    sink_.waitForJobs(1000, 300ms);
    return sink_.jobCount();
  }

 private:
  static labelsink::LabelSink::Options opcoes(const QString& dir) {
    labelsink::LabelSink::Options o;
    o.dir = dir;
    o.tcp = true;
    return o;
  }
  QTemporaryDir dir_;
  labelsink::LabelSink sink_;
};

QString texto(const labelsink::Job& j) { return QString::fromUtf8(j.data); }

// ---- The parameter list

TEST(TParametrosEtiquetaList, AddsGetsAndFindsEntriesIgnoringCase) {
  TParametrosEtiquetaList lista;
  EXPECT_EQ(lista.Count(), 0);
  EXPECT_EQ(lista.GetParam("PESO"), nullptr);
  auto* peso = lista.Add("PESO", 12.5, db::FieldType::Float);
  auto entrada = std::make_unique<labels::TParametrosEtiqueta>();
  entrada->nome = "Numero_Caixa";
  entrada->valor = QString("000123");
  entrada->tipoDados = db::FieldType::Text;
  auto* caixa = lista.Add(std::move(entrada));
  lista.Add("peso", 99.0, db::FieldType::Float);
  EXPECT_EQ(lista.Count(), 3);
  EXPECT_EQ(lista.Get(0), peso);
  EXPECT_EQ(lista.Get(1), caixa);
  EXPECT_EQ(lista.GetParam("numero_CAIXA"), caixa);
  EXPECT_EQ(lista.GetParam("Peso"), peso) << "the first entry of a name wins";
  EXPECT_EQ(lista.GetParam("TARA"), nullptr);
  EXPECT_THROW(lista.Get(3), std::out_of_range);
  EXPECT_THROW(lista.Get(-1), std::out_of_range);
  EXPECT_THROW(lista.Add(nullptr), std::invalid_argument);
}

TEST(MontaParametrosModelo, TakesTheTableNamesTheLayoutSqlDeclaresInTableOrderWithTypes) {
  LabelsPlant p;
  labels::TEtiqueta e;
  e.numeroCaixa = "000123";
  e.pesoLiquido = 18.5L;
  e.dataProducao = QDateTime(QDate(2026, 12, 15), QTime(8, 30));
  e.dataValidade = QDateTime(QDate(2027, 1, 14), QTime(10, 0));
  e.banda = 2;
  e.rastreabilidade = "R1";
  e.idTabelaPcp = 31.0;
  const auto lista = labels::MontaParametrosModelo(
      e, "SELECT 1 FROM DUAL WHERE :lote_x IS NULL AND :Banda = 2 AND :PESO > 0 AND :DATA IS NOT NULL AND :numero_caixa = '1' "
         "AND :EMPRESA_CONECTADA = 1 AND :RASTREABILIDADE = 'R1' AND :DATA_VALIDADE IS NOT NULL AND :ID_TABELA_PCP = 31 "
         "AND :CODIGO_EMPRESA IS NULL AND :MAQUINA IS NOT NULL");
  QStringList nomes;
  for (int i = 0; i < lista.Count(); ++i) nomes << lista.Get(i)->nome;
  EXPECT_EQ(nomes, (QStringList{"NUMERO_CAIXA", "MAQUINA", "DATA", "PESO", "DATA_VALIDADE", "CODIGO_EMPRESA",
                                "EMPRESA_CONECTADA", "BANDA", "RASTREABILIDADE", "ID_TABELA_PCP"}));
  EXPECT_EQ(lista.GetParam("NUMERO_CAIXA")->valor, QVariant("000123"));
  EXPECT_EQ(lista.GetParam("MAQUINA")->valor, QVariant("1"));
  EXPECT_EQ(lista.GetParam("MAQUINA")->tipoDados, db::FieldType::Text);
  EXPECT_EQ(lista.GetParam("DATA")->valor.toDateTime(), e.dataProducao);
  EXPECT_EQ(lista.GetParam("PESO")->valor, QVariant(18.5));
  EXPECT_EQ(lista.GetParam("PESO")->tipoDados, db::FieldType::Float);
  EXPECT_EQ(lista.GetParam("DATA_VALIDADE")->valor.toDateTime(), e.dataValidade) << "templates keep the time";
  EXPECT_EQ(lista.GetParam("DATA_VALIDADE")->tipoDados, db::FieldType::DateTime);
  EXPECT_TRUE(db::isNull(lista.GetParam("CODIGO_EMPRESA")->valor)) << "no line and no company in the record";
  EXPECT_EQ(lista.GetParam("EMPRESA_CONECTADA")->valor, QVariant(1.0));
  EXPECT_EQ(lista.GetParam("BANDA")->tipoDados, db::FieldType::Integer);
  EXPECT_EQ(lista.GetParam("BANDA")->valor, QVariant(qlonglong(2)));
  EXPECT_EQ(lista.GetParam("ID_TABELA_PCP")->valor, QVariant(31.0));
}

TEST(MontaParametrosModelo, TheCompanyOfTheLineWinsOverTheRecords) {
  LabelsPlant p;
  labels::TEtiqueta e;
  e.idLinhaProducao = 101;
  e.codigoEmpresa = 2;
  const auto lista = labels::MontaParametrosModelo(e, "SELECT :EMPRESA E, :CODIGO_EMPRESA C FROM DUAL");
  EXPECT_EQ(lista.GetParam("EMPRESA")->valor, QVariant(1.0));
  EXPECT_EQ(lista.GetParam("CODIGO_EMPRESA")->valor, QVariant(1.0));
  e.idLinhaProducao = 0;
  EXPECT_EQ(labels::MontaParametrosModelo(e, "SELECT :EMPRESA E FROM DUAL").GetParam("EMPRESA")->valor, QVariant(2));
}

// ---- Placeholders

db::Rows linhas(std::vector<QString> colunas, std::vector<std::vector<QVariant>> valores) {
  db::Rows r;
  for (const QString& c : colunas) r.columns.push_back({c, db::FieldType::Text, {}});
  r.rows = std::move(valores);
  return r;
}

TEST(SubstituiMarcadores, FindsAPlaceholderOnlyInTheColumnsOwnCaseThenReplacesItInAnyCase) {
  const auto r = linhas({"NOME"}, {{QString("Ana")}});
  EXPECT_EQ(labels::SubstituiMarcadores("<<nome>> <<Nome>>", r, 0), "<<nome>> <<Nome>>");
  EXPECT_EQ(labels::SubstituiMarcadores("<<nome>> <<NOME>> <<Nome>>", r, 0), "Ana Ana Ana");
}

TEST(SubstituiMarcadores, AValueHoldingALaterPlaceholderIsReplacedAgainButNotAnEarlierOne) {
  const auto r = linhas({"A", "B", "C"}, {{QString("<<B>>|<<C>>"), QString("b"), QString("<<A>>")}});
  EXPECT_EQ(labels::SubstituiMarcadores("<<A>>;<<C>>", r, 0), "b|<<A>>;<<A>>");
}

TEST(SubstituiMarcadores, UnicodePlaceholdersDecodeHexadecimalUtf16AndNullsBecomeEmpty) {
  db::Rows r = linhas({"H", "N"}, {{QString("4F00C3002A04"), QVariant()}});
  EXPECT_EQ(labels::SubstituiMarcadores("[<<UNICODE H>>][<<unicode h>>][<<H>>][<<N>>]", r, 0),
            QString::fromUtf8("[OÃЪ][OÃЪ][4F00C3002A04][]"));
  db::Rows d;
  d.columns = {{"D", db::FieldType::DateTime, {}}, {"P", db::FieldType::Float, {}}};
  d.rows = {{QDateTime(QDate(2026, 12, 15), QTime(0, 0)), 18.5}, {QDateTime(QDate(2026, 12, 15), QTime(8, 5, 3)), 3.0}};
  EXPECT_EQ(labels::SubstituiMarcadores("<<D>> <<P>>", d, 0), "15/12/2026 18.5");
  EXPECT_EQ(labels::SubstituiMarcadores("<<D>> <<P>>", d, 1), "15/12/2026 08:05:03 3");
}

// ---- ImprimeModelo

void layoutModelo(LabelsPlant& p, int id, const QString& sql, const QVariant& t203 = QString("A<<T>>"),
                  const QVariant& t300 = QString("B<<T>>"), const QVariant& t600 = QString("C<<T>>")) {
  p.layout(id, sql, 1, 1);
  p.modelos(id, t203, t300, t600);
}

TEST(ImprimeModelo, TheDemoTemplatePrintsADemoBoxAtTheStationsResolution) {
  LabelsPlant p;
  Impressora impressora;
  p.caixa(1, "000001234007", 18.456, 0.8, 12);
  labels::TEtiqueta e;
  e.numeroCaixa = "000001234007";
  e.idLinhaProducao = 101;
  e.idIdioma = 1;
  const auto lista = labels::MontaParametrosModelo(e, p.ler(2).SQL);
  EXPECT_TRUE(lista.ImprimeModelo(impressora.porta(), QString(), 2));
  const auto jobs = impressora.jobs(1);
  ASSERT_EQ(jobs.size(), 1u);
  const QString zpl = texto(jobs[0]);
  EXPECT_TRUE(zpl.startsWith("^XA\n^CI28\n^PW812\n")) << zpl.toStdString();
  EXPECT_TRUE(zpl.endsWith("^XZ\r\n"));
  EXPECT_FALSE(zpl.contains("<<")) << zpl.toStdString();
  EXPECT_TRUE(zpl.contains(QString::fromUtf8("^FDPeso Líquido: 18,456 kg^FS")));
  EXPECT_TRUE(zpl.contains("^FD000001234007^FS"));
  EXPECT_TRUE(zpl.contains(QString::fromUtf8("^FDProdução: 15/12/2026^FS")));
  EXPECT_TRUE(zpl.contains(QString::fromUtf8("^FDLinha DESOSSA BOVINOS - Estação DEMO-STATION^FS")));
  EXPECT_EQ(ContadorUsoLayout::instance().count(2), 1);
}

struct CasoResolucao {
  const char* nome;
  const char* estacao;
  const char* resolucaoGravada;   // nullptr: leave the station's row
  const char* resolucaoDada;
  const char* esperado;           // nullptr: nothing is sent
};

class Resolucao : public ::testing::TestWithParam<CasoResolucao> {};

TEST_P(Resolucao, ChoosesTheTemplateOfTheResolution) {
  const CasoResolucao& k = GetParam();
  LabelsPlant p;
  Impressora impressora;
  qputenv("ClientName", k.estacao);
  if (k.resolucaoGravada)
    p.c().execute("UPDATE ZENTA_PCP.PARAMETRO_BALANCA SET RESOLUCAO_IMPRESSORA_ZEBRA = :r WHERE CODIGO_EMPRESA = 1",
                  {{"r", QString(k.resolucaoGravada)}});
  layoutModelo(p, 70, "SELECT 't' T FROM DUAL UNION ALL SELECT 'u' FROM DUAL UNION ALL SELECT 'v' FROM DUAL");
  TParametrosEtiquetaList lista;
  EXPECT_TRUE(lista.ImprimeModelo(impressora.porta(), QString(), 70, QString(k.resolucaoDada)));
  if (k.esperado) {
    const auto jobs = impressora.jobs(3);
    ASSERT_EQ(jobs.size(), 3u);
    QStringList textos;
    for (const auto& j : jobs) textos << texto(j);
    textos.sort();
    const QString x = k.esperado;
    EXPECT_EQ(textos, (QStringList{x + "t\r\n", x + "u\r\n", x + "v\r\n"}));
  } else {
    EXPECT_EQ(impressora.jobsAposPausa(), 0);
  }
  EXPECT_EQ(ContadorUsoLayout::instance().count(70), 3) << "one stamp per row, also when nothing was sent";
}

INSTANTIATE_TEST_SUITE_P(
    Casos, Resolucao,
    ::testing::Values(CasoResolucao{"DaEstacao203", "DEMO-STATION", nullptr, "", "A"},
                      CasoResolucao{"DaEstacao300", "DEMO-STATION", "2", "", "B"},
                      CasoResolucao{"DaEstacao600", "DEMO-STATION", "3", "", "C"},
                      CasoResolucao{"EstacaoSemLinhaUsa203", "OUTRA-ESTACAO", "3", "", "A"},
                      CasoResolucao{"DadaVenceAEstacao", "DEMO-STATION", "3", "2", "B"},
                      CasoResolucao{"Resolucao4NaoEnviaNada", "DEMO-STATION", nullptr, "4", nullptr},
                      CasoResolucao{"ResolucaoGravadaDesconhecida", "DEMO-STATION", "9", "", nullptr}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST(ImprimeModelo, AParameterOutsideTheTableFailsBeforeAnythingIsSent) {
  LabelsPlant p;
  Impressora impressora;
  layoutModelo(p, 71, "SELECT 'x' T FROM DUAL WHERE :NUMERO_CAIXA IS NOT NULL OR :LOTE_X IS NULL");
  labels::TEtiqueta e;
  e.numeroCaixa = "1";
  const auto lista = labels::MontaParametrosModelo(e, p.ler(71).SQL);
  try {
    lista.ImprimeModelo(impressora.porta(), QString(), 71);
    ADD_FAILURE() << "no error";
  } catch (const ErroModelo& erro) {
    EXPECT_EQ(erro.tipo(), ErroModelo::Tipo::Parametro);
    EXPECT_EQ(erro.message(),
              QString::fromUtf8("Parâmetro (LOTE_X) informado no SQL do Layout de Etiqueta (71) não previsto na Rotina de Impressão"));
  }
  EXPECT_EQ(impressora.jobsAposPausa(), 0);
  EXPECT_EQ(ContadorUsoLayout::instance().count(71), 0);
}

TEST(ImprimeModelo, ParametersMatchTheirEntriesIgnoringCaseAndAReplacementQueryIsUsed) {
  LabelsPlant p;
  Impressora impressora;
  layoutModelo(p, 72, "SELECT 'layout' T FROM DUAL");
  TParametrosEtiquetaList lista;
  lista.Add("NUMERO_CAIXA", QString("000042"), db::FieldType::Text);
  lista.Add("PESO", 2.5, db::FieldType::Float);
  EXPECT_TRUE(lista.ImprimeModelo(impressora.porta(), "SELECT :numero_caixa || '/' || TO_CHAR(:Peso * 2) T FROM DUAL", 72));
  ASSERT_EQ(impressora.jobs(1).size(), 1u);
  EXPECT_TRUE(lista.ImprimeModelo(impressora.porta(), " \n ", 72)) << "a blank replacement keeps the layout's query";
  const auto jobs = impressora.jobs(2);
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(texto(jobs[0]), "A000042/5\r\n");
  EXPECT_EQ(texto(jobs[1]), "Alayout\r\n");
}

TEST(ImprimeModelo, AValueThatDoesNotFitItsTypeNamesParameterValueAndTypeNumber) {
  LabelsPlant p;
  layoutModelo(p, 73, "SELECT 'x' T FROM DUAL WHERE :PESO > 0");
  TParametrosEtiquetaList lista;
  lista.Add("PESO", QString("abc"), db::FieldType::Float);
  try {
    lista.ImprimeModelo("unused", QString(), 73);
    ADD_FAILURE() << "no error";
  } catch (const ErroModelo& erro) {
    EXPECT_EQ(erro.tipo(), ErroModelo::Tipo::Parametro);
    EXPECT_EQ(erro.message(), QString::fromUtf8("Atenção Problemas no parâmetro PESO com valor abc e tipo de dados 6"));
  }
}

struct CasoFalha {
  const char* nome;
  int novoLayout;
  const char* sql;
  const char* t203;
  const char* t300;
  const char* t600;
  const char* resolucao;
  int idPedido;
  ErroModelo::Tipo tipo;
  const char* mensagem;
};

class FalhaModelo : public ::testing::TestWithParam<CasoFalha> {};

TEST_P(FalhaModelo, FailsWithItsMessageAndSendsNothing) {
  const CasoFalha& k = GetParam();
  LabelsPlant p;
  Impressora impressora;
  p.layout(74, k.sql, 1, k.novoLayout);
  p.modelos(74, k.t203 ? QVariant(QString(k.t203)) : QVariant(), k.t300 ? QVariant(QString(k.t300)) : QVariant(),
            k.t600 ? QVariant(QString(k.t600)) : QVariant());
  TParametrosEtiquetaList lista;
  try {
    lista.ImprimeModelo(impressora.porta(), QString(), k.idPedido, k.resolucao);
    ADD_FAILURE() << "no error";
  } catch (const ErroModelo& erro) {
    EXPECT_EQ(erro.tipo(), k.tipo);
    EXPECT_TRUE(erro.message().contains(QString::fromUtf8(k.mensagem))) << erro.message().toStdString();
  }
  EXPECT_EQ(impressora.jobsAposPausa(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, FalhaModelo,
    ::testing::Values(
        CasoFalha{"LayoutInexistente", 1, "SELECT 1 T FROM DUAL", "x", "x", "x", "1", 75, ErroModelo::Tipo::Layout,
                  "Layout Etiqueta (75) não localizado. Por favor verifique."},
        CasoFalha{"LayoutDeCampos", 0, "SELECT 1 T FROM DUAL", "x", "x", "x", "1", 74, ErroModelo::Tipo::Layout,
                  "Layout Etiqueta (74) não localizado. Por favor verifique."},
        CasoFalha{"SqlEmBranco", 1, "  ", "x", "x", "x", "1", 74, ErroModelo::Tipo::Layout,
                  "O campo Comando SQL do Layout Etiqueta (74) está vazio. Por favor verifique."},
        CasoFalha{"Modelo203EmBranco", 1, "SELECT 1 T FROM DUAL", " \n", "x", "x", "1", 74, ErroModelo::Tipo::Layout,
                  "O campo Código ZPL 203 dpi do Layout Etiqueta (74) está vazio. Por favor verifique."},
        CasoFalha{"Modelo300Nulo", 1, "SELECT 1 T FROM DUAL", "x", nullptr, "x", "2", 74, ErroModelo::Tipo::Layout,
                  "O campo Código ZPL 300 dpi do Layout Etiqueta (74) está vazio. Por favor verifique."},
        CasoFalha{"Modelo600EmBranco", 1, "SELECT 1 T FROM DUAL", "x", "x", "", "3", 74, ErroModelo::Tipo::Layout,
                  "O campo Código ZPL 600 dpi do Layout Etiqueta (74) está vazio. Por favor verifique."},
        CasoFalha{"SqlErrado", 1, "SELEC T FROM DUAL", "x", "x", "x", "1", 74, ErroModelo::Tipo::Banco, "syntax error"}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST(ImprimeModelo, APrinterThatCannotBeReachedIsATransportErrorWithTheTransportsMessage) {
  LabelsPlant p;
  layoutModelo(p, 76, "SELECT 'a' T FROM DUAL UNION ALL SELECT 'b' FROM DUAL");
  const QString porta = p.caminho("no-such-folder/zebra");
  TParametrosEtiquetaList lista;
  try {
    lista.ImprimeModelo(porta, QString(), 76);
    ADD_FAILURE() << "no error";
  } catch (const ErroModelo& erro) {
    EXPECT_EQ(erro.tipo(), ErroModelo::Tipo::Transporte);
    EXPECT_EQ(erro.message(), QString::fromUtf8("Problemas ao abrir conexão com a porta ") + porta + " da impressora !");
  }
  EXPECT_EQ(ContadorUsoLayout::instance().count(76), 0) << "the first row already failed";
}

TEST(ImprimeModelo, RunsOnAWorkerThreadWithItsOwnConnection) {
  LabelsPlant p;
  Impressora impressora;
  layoutModelo(p, 77, "SELECT :NUMERO_CAIXA T FROM DUAL");
  labels::TEtiqueta e;
  e.numeroCaixa = "77";
  bool ok = false;
  QString erro;
  std::thread t([&] {
    try {
      ok = labels::MontaParametrosModelo(e, "SELECT :NUMERO_CAIXA T FROM DUAL").ImprimeModelo(impressora.porta(), QString(), 77);
    } catch (const std::exception& ex) {
      erro = QString::fromUtf8(ex.what());
    }
  });
  t.join();
  EXPECT_TRUE(ok) << erro.toStdString();
  const auto jobs = impressora.jobs(1);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(texto(jobs[0]), "A77\r\n");
}

}  // namespace

namespace {

TEST(ImprimeModelo, TheDemoPalletTemplatePrintsAPalletWithItsBoxes) {
  LabelsPlant p;
  Impressora impressora;
  p.c().execute("INSERT INTO ZENTA_PCP.PALLET (ID_PALLET, SEQUENCIAL_PRODUTO, DATA_ABERTURA, USUARIO_ABERTURA, SITUACAO) "
                "VALUES (15, 1, TO_DATE('15/12/2026 07:45','DD/MM/YYYY HH24:MI'), 'DEMO', 'A')");
  p.caixa(1, "000000000001", 18.5);
  p.caixa(2, "000000000002", 1200.25);
  p.c().execute("UPDATE ZENTA_PCP.LOTE_ENTRADA SET ID_PALLET = 15");
  labels::TEtiqueta e;
  e.idPallet = 15.0;
  e.codigoEmpresa = 1;
  const auto lista = labels::MontaParametrosModelo(e, p.ler(3).SQL);
  EXPECT_TRUE(lista.ImprimeModelo(impressora.porta(), QString(), 3));
  const auto jobs = impressora.jobs(1);
  ASSERT_EQ(jobs.size(), 1u);
  const QString zpl = texto(jobs[0]);
  EXPECT_FALSE(zpl.contains("<<")) << zpl.toStdString();
  EXPECT_TRUE(zpl.contains("^FDPALLET 15^FS"));
  EXPECT_TRUE(zpl.contains("^FDCaixas: 2^FS"));
  EXPECT_TRUE(zpl.contains(QString::fromUtf8("^FDPeso líquido: 1.218,750 kg^FS"))) << zpl.toStdString();
  EXPECT_TRUE(zpl.contains("^FDAberto em 15/12/2026 07:45 por DEMO^FS"));
  EXPECT_TRUE(zpl.contains("^FD0000000015^FS"));
}

}  // namespace
