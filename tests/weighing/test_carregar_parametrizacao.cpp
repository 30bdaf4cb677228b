// The peripheral record loaded from the station, item and model rows; the station's two scale
// lists; the scale source on the database.
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "test_plant.h"
#include "weighing/carregar_parametrizacao.h"
#include "weighing/fonte_balancas_db.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>

using namespace weighing;
using testing_support::TestPlant;

namespace {

const QString Estacao = QStringLiteral("BALANCAS-01");

// A schema-only plant with two scale models; stations and items are added by each test.
class Carga : public ::testing::Test {
 protected:
  void SetUp() override {
    exec("INSERT INTO ZENTA_PCP.BALANCA (ID_BALANCA, NOME_MODELO_BALANCA, ROTINA, FORMA_ENVIO_PESO, "
         "POSICAO_INICIO_SEQ_PESAGEM, TAMANHO_SEQ_PESAGEM) VALUES (1, 'toledo', 't', 7, 8, 9)");
    exec("INSERT INTO ZENTA_PCP.BALANCA (ID_BALANCA, NOME_MODELO_BALANCA, ROTINA) VALUES (2, 'GENERICA', NULL)");
  }
  void exec(const QString& sql, const db::Params& params = {}) { plant.connection().execute(sql, params); }

  // A station row: a Lider scale on "com4" by default, with its reader and printer port.
  void estacao(int id, int empresa = 1, const QString& nome = Estacao) {
    exec("INSERT INTO ZENTA_PCP.PARAMETRO_BALANCA (ID_PARAMETRO_BALANCA, CODIGO_EMPRESA, ESTACAO, BALANCA, PORTA, "
         "SLEEP, CARACTER_ESTAB, CARACTER_ZERADA, TAMANHO_STRING, NUMERO_DECIMAIS, BITS_SEGUNDOS, BITS_DADOS, "
         "BITS_PARADA, PARIDADE, CONTROLE_FLUXO, PORTA_LEITOR, TIPO_LEITOR, BITS_SEGUNDOS_LEITOR, PARIDADE_LEITOR, "
         "PORTA_IMPRESSORA_1, ARMAZENA_BUFFER, UTILIZA_ESTABILIZACAO_BALANCAO, TERMINAL_SEM_PORTA_SERIAL) "
         "VALUES (:id, :empresa, :nome, 'lider', 'com4', 150, 'Es', 'm', 17, 2, 9600, 8, 1.5, 'Par', 'software', "
         "'com7', 'S', 4800, 'marca', 'LPT1', 1, 0, 0)",
         {{"id", id}, {"empresa", empresa}, {"nome", nome}});
  }
  void atualizaEstacao(int id, const QString& atribuicoes) {
    exec(QStringLiteral("UPDATE ZENTA_PCP.PARAMETRO_BALANCA SET %1 WHERE ID_PARAMETRO_BALANCA = :id").arg(atribuicoes),
         {{"id", id}});
  }
  // An item of a station with no settings of its own.
  void item(int id, int estacao, const QVariant& padrao, const QVariant& balanca = QVariant()) {
    exec("INSERT INTO ZENTA_PCP.PARAMETRO_BALANCA_ITEM (ID_PARAMETRO_BALANCA_ITEM, ID_PARAMETRO_BALANCA, ID_BALANCA, "
         "PADRAO, COMUNICACAO) VALUES (:id, :estacao, :balanca, :padrao, 'S')",
         {{"id", id}, {"estacao", estacao}, {"padrao", padrao}, {"balanca", balanca}});
  }
  void atualizaItem(int id, const QString& atribuicoes) {
    exec(QStringLiteral("UPDATE ZENTA_PCP.PARAMETRO_BALANCA_ITEM SET %1 WHERE ID_PARAMETRO_BALANCA_ITEM = :id")
             .arg(atribuicoes),
         {{"id", id}});
  }
  TParametrizacaoPeriferico carrega(qint64 itemId = 0, int empresa = 1, const QString& nome = Estacao) {
    return CarregarParametrizacaoPeriferico(plant.database(), empresa, nome, itemId);
  }

  TestPlant plant;
};

TEST_F(Carga, AStationWithoutARowForTheCompanyAndNameKeepsTheDefaults) {
  estacao(1);
  for (const auto& [empresa, nome] : {std::pair{2, Estacao}, std::pair{1, QStringLiteral("OUTRA")}}) {
    const TParametrizacaoPeriferico p = carrega(0, empresa, nome);
    EXPECT_FALSE(p.Parametrizado);
    EXPECT_EQ(p.UtilizaEstabilizacaoBalanca, 1);
    EXPECT_EQ(p.UtilizaEstabilizacaoBalancao, 1);
    EXPECT_TRUE(p.PortaComunicacao.isEmpty());
    EXPECT_TRUE(p.TipoRotinaBalanca.isEmpty());
    EXPECT_EQ(p.Paridade, TParidadePeriferico::ppNenhum);
    EXPECT_EQ(p.id_parametro_balanca, std::optional<qint64>(0));
    EXPECT_EQ(p.id_parametro_balanca_item, std::optional<qint64>(0));
  }
}

TEST_F(Carga, AStationWithoutItemsGivesOneRowWithTheStationsValues) {
  estacao(1);
  atualizaEstacao(1, "UTILIZA_ESTABILIZACAO_BALANCA = NULL");
  const TParametrizacaoPeriferico p = carrega();
  EXPECT_TRUE(p.Parametrizado);
  EXPECT_EQ(p.Balanca, "LIDER") << "no model: the station's scale name, upper case";
  EXPECT_EQ(p.TipoRotinaBalanca, "G") << "no model: the generic routine";
  EXPECT_EQ(p.PortaComunicacao, "COM4");
  EXPECT_EQ(p.TempoEspera, 150);
  EXPECT_EQ(p.CaracterEstab, "E") << "first character";
  EXPECT_EQ(p.CaracterOsc, "m");
  EXPECT_EQ(p.TamanhoString, 17);
  EXPECT_EQ(p.NumeroDecimais, 2);
  EXPECT_EQ(p.TamanhoBuffer, 0) << "the buffer size has no station value";
  EXPECT_EQ(p.BitsSegundos, 9600);
  EXPECT_EQ(p.BitsDados, 8);
  EXPECT_DOUBLE_EQ(p.BitsParada, 1.5);
  EXPECT_EQ(p.Paridade, TParidadePeriferico::ppPar);
  EXPECT_EQ(p.ControleFluxo, TControleFluxo::cfSoftware);
  EXPECT_EQ(p.PortaComunicacaoLeitor, "COM7");
  EXPECT_EQ(p.TipoLeitor, "S");
  EXPECT_EQ(p.BitsSegundosLeitor, 4800);
  EXPECT_EQ(p.ParidadeLeitor, TParidadePeriferico::ppMarca);
  EXPECT_EQ(p.portaImpressora1, "LPT1");
  EXPECT_TRUE(p.ArmazenaBuffer);
  EXPECT_EQ(p.UtilizaEstabilizacaoBalancao, 0) << "a row's value, not the missing-row default";
  EXPECT_EQ(p.UtilizaEstabilizacaoBalanca, 0) << "null in the row reads as 0";
  EXPECT_EQ(p.id_parametro_balanca, std::optional<qint64>(1));
  EXPECT_EQ(p.id_parametro_balanca_item, std::nullopt) << "no item: the item id is null";
  EXPECT_TRUE(p.balancaComunicacao.isEmpty());
}

TEST_F(Carga, ItemValuesComeBeforeTheStationsAndModelValuesFillTheRest) {
  estacao(1);
  item(10, 1, 1, 1);
  atualizaItem(10, "PORTA = 'com9', SLEEP = 20, CARACTER_ESTAB = 'x', TAMANHO_BUFFER = 64, BITS_SEGUNDOS = 19200, "
                   "BITS_PARADA = 2, PARIDADE = 'nenhum', CONTROLE_FLUXO = 'Hardware', COMUNICACAO = 'S', "
                   "IP = '10.0.0.5', IP_PORTA = 4001, DETECTAR_PORTA_SERIAL = 1, COMANDO_LEITURA_BALANCA = 5, "
                   "PROTOCOLO_CAPTURA_PESO = 1, FORMA_ENVIO_PESO = 3");
  const TParametrizacaoPeriferico p = carrega();
  EXPECT_EQ(p.Balanca, "TOLEDO") << "the model's name before the station's";
  EXPECT_EQ(p.TipoRotinaBalanca, "T") << "the model's routine, upper case";
  EXPECT_EQ(p.PortaComunicacao, "COM9");
  EXPECT_EQ(p.TempoEspera, 20);
  EXPECT_EQ(p.CaracterEstab, "x");
  EXPECT_EQ(p.CaracterOsc, "m") << "the station's, the item has none";
  EXPECT_EQ(p.TamanhoBuffer, 64);
  EXPECT_EQ(p.TamanhoString, 17);
  EXPECT_EQ(p.BitsSegundos, 19200);
  EXPECT_DOUBLE_EQ(p.BitsParada, 2.0);
  EXPECT_EQ(p.Paridade, TParidadePeriferico::ppNenhum);
  EXPECT_EQ(p.ControleFluxo, TControleFluxo::cfHardware);
  EXPECT_EQ(p.FormaEnvioPeso, 3) << "the item's before the model's";
  EXPECT_EQ(p.PosicaoInicioIndicadorPesagem, 8) << "the model's";
  EXPECT_EQ(p.TamanhoIndicadorPesagem, 9);
  EXPECT_EQ(p.balancaComunicacao, "S");
  EXPECT_EQ(p.balancaIP, "10.0.0.5");
  EXPECT_EQ(p.balancaIpPorta, 4001);
  EXPECT_EQ(p.detectar_porta_serial, 1);
  EXPECT_EQ(p.ComandoLeituraPrix, 5);
  EXPECT_EQ(p.protocoloBalancaPrix, 1);
  EXPECT_EQ(p.protocoloCapturaPeso, 1) << "the same column";
  EXPECT_EQ(p.id_parametro_balanca_item, std::optional<qint64>(10));
  EXPECT_EQ(p.id_parametro_balanca, std::optional<qint64>(1));
}

TEST_F(Carga, AModelWithoutRoutineMeansTheGenericOne) {
  estacao(1);
  item(10, 1, 1, 2);
  EXPECT_EQ(carrega().TipoRotinaBalanca, "G");
  EXPECT_EQ(carrega().Balanca, "GENERICA");
}

TEST_F(Carga, TheDefaultItemFilterLetsANullDefaultFlagPassAndTakesTheFirstRow) {
  estacao(1);
  item(10, 1, 0);
  item(11, 1, QVariant());
  item(12, 1, 1);
  atualizaItem(10, "PORTA = 'COM1'");
  atualizaItem(11, "PORTA = 'COM2'");
  atualizaItem(12, "PORTA = 'COM3'");
  const TParametrizacaoPeriferico p = carrega(0);
  ASSERT_TRUE(p.id_parametro_balanca_item.has_value());
  EXPECT_NE(*p.id_parametro_balanca_item, 10) << "PADRAO = 0 is not the default";
  EXPECT_TRUE(*p.id_parametro_balanca_item == 11 || *p.id_parametro_balanca_item == 12);
  // A named item is loaded whatever its flag; an unknown one gives no row.
  EXPECT_EQ(carrega(10).PortaComunicacao, "COM1");
  EXPECT_EQ(carrega(11).PortaComunicacao, "COM2");
  EXPECT_FALSE(carrega(99).Parametrizado);
}

TEST_F(Carga, TextsAreUpperCasedAndMappedAfterwards) {
  estacao(1);
  atualizaEstacao(1, "PARIDADE = 'ímpar', PARIDADE_LEITOR = 'impar', CONTROLE_FLUXO = 'xon', "
                     "PORTA_LEITOR_2 = 'com8', PORTA_LEITOR_PH = 'com5', EQUIP_CLAS_PORTA = 'ttyusb0', "
                     "EQUIP_CLAS_PARIDADE = NULL, CONTROLE_FLUXO_LEITOR = 'HARDWARE'");
  const TParametrizacaoPeriferico p = carrega();
  EXPECT_EQ(p.Paridade, TParidadePeriferico::ppImpar) << "lower case with its accent";
  EXPECT_EQ(p.ParidadeLeitor, TParidadePeriferico::ppEspaco) << "without the accent";
  EXPECT_EQ(p.ControleFluxo, TControleFluxo::cfNenhum);
  EXPECT_EQ(p.ControleFluxoLeitor, TControleFluxo::cfHardware);
  EXPECT_EQ(p.EquipClasParidade, TParidadePeriferico::ppEspaco) << "an empty text is \"anything else\"";
  EXPECT_EQ(p.PortaComunicacaoLeitor2, "COM8");
  EXPECT_EQ(p.PortaComunicacaoLeitorPH, "COM5");
  EXPECT_EQ(p.EquipClasPortaComunicacao, "TTYUSB0");
}

TEST_F(Carga, RealColumnsReadAsIntegersRoundToTheNearestWithHalvesToEven) {
  estacao(1);
  atualizaEstacao(1, "VARIACAO_VERIFICACAO_PESO = 2.5, EQUIP_CLAS_BITS_PARADA = 1.5, BITS_PARADA_LEITOR = 1.5");
  TParametrizacaoPeriferico p = carrega();
  EXPECT_DOUBLE_EQ(p.VariacaoVerificacaoPeso, 2.0);
  EXPECT_DOUBLE_EQ(p.EquipClasBitsParada, 2.0);
  EXPECT_DOUBLE_EQ(p.BitsParadaLeitor, 1.5) << "a real field stays real";
  atualizaEstacao(1, "VARIACAO_VERIFICACAO_PESO = 0.126");
  EXPECT_DOUBLE_EQ(carrega().VariacaoVerificacaoPeso, 0.0);
}

TEST(LidoComoInteiro, RoundsLikeTheDatasetField) {
  const std::pair<double, qint64> casos[] = {{2.5, 2}, {3.5, 4}, {2.6, 3}, {2.4, 2}, {-1.5, -2}, {-2.5, -2}, {0.0, 0}};
  for (const auto& [valor, esperado] : casos) EXPECT_EQ(lidoComoInteiro(valor), esperado) << valor;
}

TEST(SqlParametrizacao, BothFormsCarryTheTagTheAnsiJoinsAndTheSameParameters) {
  for (bool item : {false, true}) {
    const QString sql = sqlParametrizacaoPeriferico(item).join('\n');
    EXPECT_TRUE(sql.startsWith("SELECT /*ROTINASBALANCA*/")) << item;
    EXPECT_TRUE(sql.contains("LEFT JOIN ZENTA_PCP.PARAMETRO_BALANCA_ITEM PBI")) << item;
    EXPECT_TRUE(sql.contains("LEFT JOIN ZENTA_PCP.BALANCA B")) << item;
    EXPECT_FALSE(sql.contains("(+)")) << item;
    for (const char* p : {":NOME_ESTACAO", ":CODIGO_EMPRESA", ":ITEM_BALANCA"}) EXPECT_TRUE(sql.contains(p)) << p;
  }
  EXPECT_TRUE(sqlParametrizacaoPeriferico(false).join('\n').contains("NVL(PBI.PADRAO, 1) = 1"));
  EXPECT_FALSE(sqlParametrizacaoPeriferico(true).join('\n').contains("PADRAO"));
}

// ---- the station's scale lists and the database source

class Listas : public Carga {
 protected:
  void SetUp() override {
    Carga::SetUp();
    estacao(1);
    // Two scales on COM2 and COM1 (two items share COM1), two TCP scales, and a scale of
    // another station on COM0 that must not count.
    item(10, 1, 0, 1);
    atualizaItem(10, "PORTA = 'COM2', DESCRICAO_BALANCA = 'Plataforma 2'");
    item(11, 1, 1, 1);
    atualizaItem(11, "PORTA = 'COM1', DESCRICAO_BALANCA = 'Plataforma 1'");
    item(12, 1, 0, 2);
    atualizaItem(12, "PORTA = 'COM1', DESCRICAO_BALANCA = 'Plataforma 1b'");
    item(13, 1, 0, 2);
    atualizaItem(13, "COMUNICACAO = 'I', IP = '10.0.0.9', DESCRICAO_BALANCA = 'Rede sem porta'");
    item(14, 1, QVariant(), 1);
    atualizaItem(14, "COMUNICACAO = 'I', IP = '10.0.0.5', IP_PORTA = 4001, DESCRICAO_BALANCA = 'Rede 4001'");
    estacao(2, 1, QStringLiteral("OUTRA"));
    item(20, 2, 1, 1);
    atualizaItem(20, "PORTA = 'COM0'");
  }
  FonteBalancasBanco fonte() { return FonteBalancasBanco(plant.database(), 1, Estacao); }
};

TEST_F(Listas, PickerListsEveryItemDefaultFirstWithTheIndexOfItsAddress) {
  auto f = fonte();
  const auto linhas = f.balancas();
  ASSERT_EQ(linhas.size(), 5u);
  EXPECT_EQ(linhas[0].idParametroBalancaItem, 11) << "the default scale first";
  EXPECT_EQ(linhas[0].descricaoBalanca, "Plataforma 1");
  EXPECT_EQ(linhas[0].nomeModeloBalanca, "toledo");
  EXPECT_EQ(linhas[0].padrao, 1);
  EXPECT_EQ(linhas[0].codigoEmpresa, 1);
  EXPECT_EQ(linhas[0].idParametroBalanca, 1);
  EXPECT_EQ(linhas[0].idBalanca, 1);
  // Distinct addresses ordered by PORTA, IP_PORTA, IP with nulls last:
  // COM1 -> 0, COM2 -> 1, 10.0.0.5:4001 -> 2, 10.0.0.9 -> 3.
  std::map<qint64, int> indice;
  for (const auto& l : linhas) indice[l.idParametroBalancaItem] = l.indice;
  EXPECT_EQ(indice, (std::map<qint64, int>{{10, 1}, {11, 0}, {12, 0}, {13, 3}, {14, 2}}));
}

TEST_F(Listas, DeviceListHasOneRowPerPortWithItsSmallestItemAndANullPortLast) {
  auto f = fonte();
  const auto lista = f.listaBalancas();
  ASSERT_EQ(lista.size(), 3u);
  EXPECT_EQ(lista[0].porta, "COM1");
  EXPECT_EQ(lista[0].idParametroBalancaItem, 11);
  EXPECT_EQ(lista[0].indice, 0);
  EXPECT_EQ(lista[1].porta, "COM2");
  EXPECT_EQ(lista[1].idParametroBalancaItem, 10);
  EXPECT_EQ(lista[1].indice, 1);
  EXPECT_TRUE(lista[2].porta.isEmpty());
  EXPECT_EQ(lista[2].idParametroBalancaItem, 13);
  EXPECT_EQ(lista[2].indice, 2);
  // The serial scales find their port at the same position in both lists.
  for (const auto& l : f.balancas())
    if (!l.porta.isEmpty()) {
      EXPECT_EQ(lista[l.indice].porta, l.porta) << l.idParametroBalancaItem;
    }
}

TEST_F(Listas, TheSourceFollowsTheCompanyAndLoadsItemsOfTheStation) {
  auto f = fonte();
  EXPECT_EQ(f.carregarParametrizacao(12).Balanca, "GENERICA");
  EXPECT_EQ(f.carregarParametrizacao(0).id_parametro_balanca_item, std::optional<qint64>(11));
  EXPECT_FALSE(f.carregarParametrizacao(20).Parametrizado) << "an item of another station";
  f.setCodigoEmpresa(2);
  EXPECT_TRUE(f.balancas().empty());
  EXPECT_TRUE(f.listaBalancas().empty());
  EXPECT_FALSE(f.carregarParametrizacao(0).Parametrizado);
}

TEST_F(Listas, ADetectedPortIsStoredForTheItemThroughThePackage) {
  auto f = fonte();
  f.setarPortaSerialBalanca(10, QStringLiteral(" com6 "));
  EXPECT_EQ(f.carregarParametrizacao(10).PortaComunicacao, "COM6");
  EXPECT_ANY_THROW(f.setarPortaSerialBalanca(std::nullopt, QStringLiteral("COM6"))) << "no item to store it for";
}

// ---- the demo workstation

TEST(CargaDemo, TheDemoWorkstationHasItsTcpScaleAndPrinter) {
  TestPlant plant(true);
  const TParametrizacaoPeriferico p = CarregarParametrizacaoPadrao(plant.database(), 1, QStringLiteral("DEMO-STATION"));
  EXPECT_TRUE(p.Parametrizado);
  EXPECT_EQ(p.Balanca, "TOLEDO");
  EXPECT_EQ(p.TipoRotinaBalanca, "G");
  EXPECT_EQ(p.balancaComunicacao, "I");
  EXPECT_EQ(p.balancaIP, "127.0.0.1");
  EXPECT_EQ(p.balancaIpPorta, 4001);
  EXPECT_EQ(p.CaracterInicio, 2);
  EXPECT_EQ(p.CaracterFim, 13);
  EXPECT_EQ(p.portaImpressora1, "tcp://127.0.0.1:9100");
  EXPECT_EQ(p.TipoLeitor, "L");
  EXPECT_EQ(p.id_parametro_balanca, std::optional<qint64>(1));
  EXPECT_EQ(p.id_parametro_balanca_item, std::optional<qint64>(1));
  EXPECT_EQ(CarregarParametrizacaoPadrao(plant.database(), 2, QStringLiteral("DEMO-STATION")).id_parametro_balanca,
            std::optional<qint64>(2));
  FonteBalancasBanco fonte(plant.database(), 1, QStringLiteral("DEMO-STATION"));
  const auto linhas = fonte.balancas();
  ASSERT_EQ(linhas.size(), 1u);
  EXPECT_EQ(linhas[0].indice, 0);
  EXPECT_EQ(linhas[0].descricaoBalanca, "Balança Toledo - plataforma 1");
}

}  // namespace
