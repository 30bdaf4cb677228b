// What the station keeps between boxes (the layouts, the printing flags, the lot and box-number
// parameters of its product) and what it reads for every box (the list, the products panel, what
// other stations record). Through the screen, the real label job and label-sink.
#include "estacao_fixture.h"
#include "station/tela/emissao_etiqueta.h"
#include "support/network_printer.h"

#include <QLineEdit>
#include <QPushButton>
#include <chrono>
#include <functional>
#include <set>
#include <utility>

using namespace station_test;

namespace {

class LeiturasGuardadas : public EstacaoFixture {
 protected:
  // One box of the product entered: the scale back at zero, a stable weight, F5, the job waited for.
  void caixa(station::IniciadorJob& job, double kg) {
    pesar(0, false);
    pesoEstavel(kg);
    ASSERT_TRUE(tela->BitBtn3->isEnabled());
    tecla(Qt::Key_F5);
    ASSERT_TRUE(job.aguardar(std::chrono::seconds(30)));
  }
  void entrarDeNovo(const QString& codigo) {
    tela->Edit2->clear();
    entrarProduto(codigo);
    ASSERT_TRUE(tela->produtoCarregado());
  }
  double layoutDaUltimaCaixa() { return tela->emissao().ultimaEtiqueta().idLayoutImpressao; }

  // The box list of the screen against this workstation's boxes of the order in the plant: the
  // same boxes (recorded ones, no local row left), newest first, with their reversal flag.
  void listaIgualAPlanta(int ordem) {
    std::vector<std::pair<qint64, qint64>> naTela, planta;
    db::Query& q = tela->Q_Resumo;
    for (q.first(); !q.eof(); q.next())
      naTela.emplace_back(q.fieldByName(QStringLiteral("ID_LOTE_ENTRADA")).asInteger(),
                         q.fieldByName(QStringLiteral("ESTORNO")).asInteger());
    const db::Rows r = conexao().select(QStringLiteral("SELECT ID_LOTE_ENTRADA, NVL(ESTORNO, 0) FROM ZENTA_PCP.LOTE_ENTRADA"
                                                       " WHERE NOME_TERMINAL = 'DEMO-STATION' AND ID_TABELA_PCP = :T"
                                                       " ORDER BY ID_LOTE_ENTRADA DESC"),
                                        {{QStringLiteral("T"), ordem}});
    for (const auto& row : r.rows) planta.emplace_back(db::toInteger(row[0]), db::toInteger(row[1]));
    EXPECT_EQ(naTela, planta);
  }
  // The boxes the products panel counts for a product against the live boxes of its item in the
  // plant, whichever workstation recorded them.
  void painelIgualAPlanta(const QString& produto, int item) {
    qint64 caixas = -1;
    db::Query& q = tela->Q_ProdutosProcessos;
    for (q.first(); !q.eof(); q.next())
      if (q.fieldByName(QStringLiteral("CODIGO_PRODUTO")).asString() == produto)
        caixas = q.fieldByName(QStringLiteral("CAIXAS")).asInteger();
    EXPECT_EQ(caixas, db::toInteger(conexao().selectValue(
                          QStringLiteral("SELECT COUNT(*) FROM ZENTA_PCP.LOTE_ENTRADA WHERE ID_ITEM_TABELA_PCP = :I AND NVL(ESTORNO, 0) = 0"),
                          {{QStringLiteral("I"), item}})));
  }
};

// The layout of a product is read at its first box and kept while the product stays; a product
// named again (here the same one) reads it anew, and its label comes from the new layout.
TEST_F(LeiturasGuardadas, LayoutDoProdutoELidoDeNovoQuandoOProdutoENomeado) {
  testing_support::NetworkPrinter impressora;
  portaImpressora = impressora.porta();
  JobReal job(*this, semPausa());
  embalagem2002();
  produto2002();
  caixa(*job, 10.5);
  EXPECT_EQ(layoutDaUltimaCaixa(), 1);
  // The product's material gets the template layout meanwhile.
  sql(QStringLiteral("UPDATE ZENTA_MAT.MATERIAL SET ID_LAYOUT_EXP = 2 WHERE CODIGO_MATERIAL = 2002"));
  caixa(*job, 10.6);
  EXPECT_EQ(layoutDaUltimaCaixa(), 1) << "kept while the product stays";
  entrarDeNovo(QStringLiteral("2002"));
  caixa(*job, 10.7);
  EXPECT_EQ(layoutDaUltimaCaixa(), 2);
  const auto rotulos = impressora.sink.jobs();
  ASSERT_EQ(rotulos.size(), 3u);
  // Both layouts print the box's number; only the field-table layout writes its fixed header.
  const QByteArray cabecalho("^XA^CI27^PW812^LL812");
  EXPECT_TRUE(rotulos[1].data.startsWith(cabecalho));
  EXPECT_FALSE(rotulos[2].data.startsWith(cabecalho));
  const QString terceira = db::toText(conexao().selectValue(
      QStringLiteral("SELECT NUMERO_CAIXA FROM ZENTA_PCP.LOTE_ENTRADA ORDER BY ID_LOTE_ENTRADA DESC FETCH FIRST 1 ROWS ONLY")));
  EXPECT_TRUE(rotulos[2].data.contains(terceira.toLatin1()));
}

// What another station records and a reversal made meanwhile are in the list and on the products
// panel after the next box; so is every box of this station, recorded (not a local row), also
// after the product was named again. On the offal line (no processes, no products panel) and on
// the deboning line's first process, whose panel lists the order's products.
struct CasoLinha {
  const char* nome;
  qint64 linha;
  qint64 processo;
  const char* produto;
  int ordem;
  int item;
  bool painel;
  double kg;   // a weight within the lot's limits
};

TEST_F(LeiturasGuardadas, ListaEPainelMostramOQueAPlantaTem) {
  const CasoLinha casos[] = {{"offal line, product 2002", 102, 0, "2002", 2, 22, false, 10.5},
                             {"deboning line process 1, product 1001", 101, 1, "1001", 1, 11, true, 20.0}};
  testing_support::NetworkPrinter impressora;
  portaImpressora = impressora.porta();
  JobReal job(*this, semPausa());
  embalagem2002();
  const QDateTime agora = testing_support::TestPlant::defaultClock();
  qint64 outra = 98000;
  for (const CasoLinha& c : casos) {
    SCOPED_TRACE(c.nome);
    const QString produto = QString::fromLatin1(c.produto);
    balanca.cliente = nullptr;
    abrir(c.linha, QStringLiteral("DEMO"), c.processo);
    iniciarProducao();
    entrarProduto(produto);
    ASSERT_TRUE(tela->produtoCarregado());
    struct Passo {
      const char* nome;
      std::function<void()> antes;   // what happens in the plant before this station's next box
    };
    const Passo passos[] = {
        {"first box of this station", [] {}},
        {"a box of another station",
         [&] {
           ++outra;
           gravarCaixa(outra, QStringLiteral("0000%1001").arg(outra), agora, c.ordem, c.item, QStringLiteral("OUTRA-ESTACAO"));
         }},
        {"the last box of this station reversed elsewhere",
         [&] {
           sql(QStringLiteral("UPDATE ZENTA_PCP.LOTE_ENTRADA SET ESTORNO = 1 WHERE ID_LOTE_ENTRADA ="
                              " (SELECT MAX(ID_LOTE_ENTRADA) FROM ZENTA_PCP.LOTE_ENTRADA WHERE NOME_TERMINAL = 'DEMO-STATION')"));
         }},
        {"the product named again", [&] { entrarDeNovo(produto); }},
    };
    double kg = c.kg;
    for (const Passo& p : passos) {
      SCOPED_TRACE(p.nome);
      p.antes();
      const size_t antes = impressora.sink.jobs().size();
      caixa(*job, kg += 0.1);
      EXPECT_EQ(impressora.sink.jobs().size(), antes + 1);
      listaIgualAPlanta(c.ordem);
      if (c.painel) painelIgualAPlanta(produto, c.item);
    }
    EXPECT_EQ(db::toInteger(conexao().selectValue(
                  QStringLiteral("SELECT COUNT(*) FROM ZENTA_PCP.LOTE_ENTRADA WHERE NOME_TERMINAL = 'DEMO-STATION' AND ID_TABELA_PCP = :T"),
                  {{QStringLiteral("T"), c.ordem}})),
              4);
    tela.reset();
  }
}

}  // namespace
