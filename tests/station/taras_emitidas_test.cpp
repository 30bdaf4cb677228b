// What the operator sees when a box is issued is what the production entry records and the label
// prints, for every source of the box's tare: the product's packaging, plastic packaging that
// replaces the box, the order item's tare, the trolley and hook of a carcass, an industrial
// container with rods, and a standard weight in a plastic box with its liner (the demo plant's
// hamburger 5001: 3.600 kg net, box 1.200, liner 0.080, 0.072 of wrapping). Through the screen,
// the real label job and label-sink.
#include "estacao_fixture.h"
#include "support/network_printer.h"
#include "station/tela/captura_peso.h"
#include "station/tela/taras.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <functional>

using namespace station_test;

namespace {

struct CasoTara {
  const char* nome;
  const char* sql;            // the product and order data of this tare source
  double leitura;             // the scale's stable reading (0: standard weight, no reading)
  std::function<void(station::TF_ImpressaoEtiquetas&)> escolha;   // the operator's choices
};

class TarasEmitidas : public EstacaoFixture {};

// The weight printed on the label (a layout writes it with a decimal comma or point).
bool naEtiqueta(const QByteArray& rotulo, const QString& peso) {
  return rotulo.contains(peso.toLatin1()) || rotulo.contains(QString(peso).replace(QLatin1Char('.'), QLatin1Char(',')).toLatin1());
}

TEST_F(TarasEmitidas, TelaEntradaEEtiquetaComAMesmaTaraEPesoBruto) {
  const CasoTara casos[] = {
      {"packaging of the product", "", 12.0, {}},
      {"plastic box replaced by its liner",
       "UPDATE ZENTA_VEN.PRODUTO SET ID_EMBALAGEM = 3 WHERE CODIGO_PRODUTO = 2002", 12.0, {}},
      {"order item tare",
       "UPDATE ZENTA_PCP.ITEM_TABELA_PCP SET TARA_EMBALAGEM = 0.3, TARA_ORDEM_PRODUCAO = 0.2 WHERE ID_ITEM_TABELA_PCP = 22", 12.0,
       {}},
      {"carcass trolley and hook",
       "UPDATE ZENTA_VEN.PRODUTO SET TIPO_CLASSIFICACAO = 'CCO', UTILIZA_GANCHEIRA = 1, TARA_CARRETILHA = 2, TARA_GANCHEIRA = 0.5"
       " WHERE CODIGO_PRODUTO = 2002",
       14.0, {}},
      {"container with rods",
       "UPDATE ZENTA_VEN.PRODUTO SET UTILIZA_RECIPIENTE_INDUSTRIAL = 1, TARA_VARA = 0.25 WHERE CODIGO_PRODUTO = 2002", 20.0,
       [](station::TF_ImpressaoEtiquetas& t) {
         t.cmbRecipienteIndustrial->setCurrentIndex(t.cmbRecipienteIndustrial->findData(2));
         t.edtVaras->setValue(4);
         t.tara().AtualizaTaraRecipiente();
       }},
      {"standard weight of the hamburger 5001",
       "UPDATE ZENTA_VEN.PRODUTO SET ID_EMBALAGEM = 3, PERMITE_PESO_PADRAO = 1, TIPO_PESO_PADRAO = 'A', PESO_LIQUIDO = 3.6,"
       " PESO_BRUTO = 4.95, QUANTIDADE_EMBALAGEM = 4, EMBALAGEM_INDIVIDUAL = 0.018, EMBALAGEM_COLETIVA = 0"
       " WHERE CODIGO_PRODUTO = 2002",
       0.0,
       [](station::TF_ImpressaoEtiquetas& t) {
         ASSERT_TRUE(t.CheckBox5->isChecked());
         t.captura().ndtPesoPadraoExit();
       }},
  };
  testing_support::NetworkPrinter impressora;
  portaImpressora = impressora.porta();
  JobReal job(*this, semPausa());
  sql(QStringLiteral("UPDATE ZENTA_RH.FUNCIONARIO SET UTILIZA_PESO_PADRAO = 1 WHERE USERNAME = 'DEMO'"));
  size_t etiquetas = 0;
  for (const CasoTara& c : casos) {
    SCOPED_TRACE(c.nome);
    embalagem2002();
    sql(QStringLiteral("UPDATE ZENTA_VEN.PRODUTO SET ID_EMBALAGEM = 2, TIPO_CLASSIFICACAO = NULL, UTILIZA_GANCHEIRA = 0,"
                       " UTILIZA_RECIPIENTE_INDUSTRIAL = 0, PERMITE_PESO_PADRAO = 0, PESO_LIQUIDO = 10, PESO_BRUTO = 10.65"
                       " WHERE CODIGO_PRODUTO = 2002"));
    sql(QStringLiteral("UPDATE ZENTA_PCP.ITEM_TABELA_PCP SET TARA_EMBALAGEM = NULL, TARA_ORDEM_PRODUCAO = NULL"
                       " WHERE ID_ITEM_TABELA_PCP = 22"));
    if (*c.sql) sql(QString::fromUtf8(c.sql));
    balanca.cliente = nullptr;
    abrir(102);
    iniciarProducao();
    entrarProduto(QStringLiteral("2002"));
    ASSERT_TRUE(tela->produtoCarregado());
    if (c.escolha) c.escolha(*tela);
    if (c.leitura > 0) {
      pesar(0, false);
      pesoEstavel(c.leitura);
    }
    ASSERT_TRUE(tela->BitBtn3->isEnabled());
    // What the screen shows at the moment the box is issued.
    const QString bruto = tela->lblPesoBruto->text();
    const QString tara = tela->lblTara->text();
    const QString liquido = tela->lblPesoLiq->text();
    EXPECT_NEAR(bruto.toDouble(), liquido.toDouble() + tara.toDouble(), 0.0005) << "gross = net + tare on the screen";
    tecla(Qt::Key_F5);
    ASSERT_TRUE(job->aguardar(std::chrono::seconds(30)));
    ASSERT_GT(impressora.sink.jobs().size(), etiquetas);
    etiquetas = impressora.sink.jobs().size();
    const db::Rows r = conexao().select(QStringLiteral("SELECT PESO, TARA_TOTAL, NUMERO_CAIXA FROM ZENTA_PCP.LOTE_ENTRADA"
                                                       " ORDER BY ID_LOTE_ENTRADA DESC FETCH FIRST 1 ROWS ONLY"));
    ASSERT_EQ(r.rows.size(), 1u);
    const double peso = db::toFloat(r.rows[0][0]);
    const double taraTotal = db::toFloat(r.rows[0][1]);
    EXPECT_EQ(QString::number(peso, 'f', 3), liquido);
    EXPECT_EQ(QString::number(taraTotal, 'f', 3), tara);
    EXPECT_EQ(QString::number(peso + taraTotal, 'f', 3), bruto);
    const QByteArray rotulo = impressora.sink.jobs().back().data;
    EXPECT_TRUE(rotulo.contains(db::toText(r.rows[0][2]).toLatin1()));
    EXPECT_TRUE(naEtiqueta(rotulo, tara)) << tara.toStdString() << "\n" << rotulo.toStdString();
    EXPECT_TRUE(naEtiqueta(rotulo, bruto)) << bruto.toStdString();
    EXPECT_TRUE(naEtiqueta(rotulo, liquido)) << liquido.toStdString();
    tela.reset();
  }
}

}  // namespace
