/*
 * Builds a station around a scale server on the local machine and lets tests act through keys and
 * weight frames. The constructor prepares the environment, the programme dates and the scale
 * record; abrir() then creates the session and the screen on top of it, and iniciarProducao()
 * waits for the scale connection that pesar() needs. A handler installed in abrir() counts
 * delivered frames in quadros_, which is how pesar() knows that a reading has arrived. Teardown
 * goes the opposite way, from label job to screen to session.
 */
#include "estacao_fixture.h"

#include "station/tela/pesagem_impressao.h"
#include "station/widgets_estacao.h"
#include "weighing/balanca.h"
#include "weighing/conexao_balanca.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

namespace station_test {

// These settings must match the frames built by BalancaTcp::quadro(); change both together or the
// weights are misread.
weighing::TParametrizacaoPeriferico registroBalancaDemo(quint16 porta) {
  weighing::TParametrizacaoPeriferico p;
  p.Parametrizado = true;
  p.Balanca = QStringLiteral("TOLEDO");
  p.TipoRotinaBalanca = QStringLiteral("G");
  p.CaracterEstab = QStringLiteral("E");
  p.CaracterOsc = QStringLiteral("I");
  p.UtilizaEstabilizacaoBalanca = 1;
  // Six digits with two decimals: 10.85 kg travels as 001085.
  p.TamanhoString = 6;
  p.NumeroDecimais = 2;
  p.CaracterInicio = 2;
  p.CaracterFim = 13;
  // Positions count from 1 in the 25-character body, whose first character is its own STX: status
  // is third, after '0', and the digits start fifth, after another '0'.
  p.PosicoesInicioPeso = 5;
  p.PosicoesInicioEstab = 3;
  p.QuantidadeVerificacaoPeso = 3;
  p.TipoLeitor = QStringLiteral("L");
  p.portaImpressora1 = QStringLiteral("tcp://127.0.0.1:9100");
  p.balancaComunicacao = QStringLiteral("I");
  p.balancaIP = QStringLiteral("127.0.0.1");
  p.balancaIpPorta = static_cast<qint16>(porta);
  p.id_parametro_balanca_item = 1;
  p.id_parametro_balanca = 1;
  return p;
}

EstacaoFixture::EstacaoFixture() {
  qputenv("ClientName", "DEMO-STATION");
  // The fixture's scale speaks only when a test makes it: its silence is no lost scale unless a
  // test sets a real limit (a scale that streams is silent for no longer than a second).
  qputenv("SAIDA_STATION_SCALE_SILENCE_MS", "3600000");
  // Programmes run today by the test clock.
  sql(QStringLiteral("UPDATE ZENTA_PCP.TABELA_PCP SET DATA_PROGRAMACAO = TRUNC(SYSDATE)"));
  weighing::LinhaBalanca linha;
  linha.descricaoBalanca = QStringLiteral("Balança Toledo - plataforma 1");
  linha.idBalanca = 2;
  linha.idParametroBalancaItem = 1;
  linha.idParametroBalanca = 1;
  linha.indice = 0;
  linha.padrao = 1;
  linha.codigoEmpresa = 1;
  linha.nomeModeloBalanca = QStringLiteral("TOLEDO");
  fonte->linhas = {linha};
  fonte->lista = {};
  // The server has been listening since the member was constructed, so porta() already returns the
  // port the system assigned. Key 1 is the item id given to the line above; key 0 gets the same
  // record.
  fonte->registros[1] = registroBalancaDemo(balanca.porta());
  fonte->registros[0] = registroBalancaDemo(balanca.porta());
}

EstacaoFixture::~EstacaoFixture() {
  // The job ends while the screen still exists, and the screen goes before the session it was
  // built on. A test may have reset tela itself, hence the check.
  iniciadorDaTela->encerrar();
  if (tela) tela->close();
  tela.reset();
  sessao.reset();
}

void EstacaoFixture::abrir(qint64 idLinha, const QString& usuario, qint64 idProcesso) {
  // Replaces any earlier session, so a test that opens the station twice resets tela first.
  sessao = std::make_unique<station::SessaoEstacaoBanco>(lib.module->Database1, usuario, idLinha, idProcesso, fonte);
  sessao->setPortaImpressora(portaImpressora);
  tela = std::make_unique<station::TF_ImpressaoEtiquetas>(*sessao, *iniciadorDaTela);
  const bool etapas = sessao->Q_Linha().fieldByName(QStringLiteral("POSSUI_ETAPAS_PRODUCAO")).asFloat() == 1;
  // With no process found, the rule receives a null value instead of an id.
  tela->aplicarRegraProcesso(etapas, sessao->Q_Processo().isEmpty()
                                         ? QVariant()
                                         : sessao->Q_Processo().fieldByName(QStringLiteral("ID_PROCESSO")).value());
  // Counts what the scale connection delivered (after the screen's own handler ran).
  QObject::connect(&tela->conexao(), &weighing::ConexaoBalanca::dadosTcpBalanca, tela.get(),
                   [this](const QByteArray& d) { quadros_ += d.count('\x02') / 2; });
  tela->show();
  QCoreApplication::processEvents();
}

void EstacaoFixture::tecla(int key, Qt::KeyboardModifiers m) {
  QWidget* alvo = QApplication::focusWidget();
  // Without focus, or with the focus in another window, the key goes to the screen itself.
  if (!alvo || alvo->window() != tela.get()) alvo = tela.get();
  QTest::keyClick(alvo, static_cast<Qt::Key>(key), m);
}

void EstacaoFixture::iniciarProducao() {
  tela->activateWindow();
  tecla(Qt::Key_F1);
  // The server sets cliente on connection; until then enviar() returns false and no weight can be
  // sent.
  ASSERT_TRUE(aguardar([this] { return balanca.cliente != nullptr; })) << "the scale was not connected";
}

void EstacaoFixture::entrarProduto(const QString& codigo) {
  // The box is not emptied here: clear Edit2 before entering a second product, or the new code may
  // be added to the old one.
  tela->Edit2->setFocus();
  QTest::keyClicks(tela->Edit2, codigo);
  QTest::keyClick(tela->Edit2, Qt::Key_Return);
  QCoreApplication::processEvents();
}

void EstacaoFixture::pesar(double kg, bool estavel) {
  // Taken before sending, so that only a later delivery ends the wait. A frame holds two STX
  // characters, and the handler in abrir() halves their count to get frames.
  const int antes = quadros_;
  ASSERT_TRUE(balanca.enviar(kg, estavel));
  ASSERT_TRUE(aguardar([&] { return quadros_ > antes; }, 3000)) << "the screen did not receive the frame";
  QCoreApplication::processEvents();
}

void EstacaoFixture::gravarCaixa(qint64 id, const QString& numero, const QDateTime& dataEtiqueta, int tabela, int item,
                                 const QString& terminal, const QVariant& idIdioma) {
  // Product and line come from the item and its programme, so an unknown item inserts no row. The
  // programme id is stored as passed, without a check against the item.
  conexao().execute(
      QStringLiteral("INSERT INTO ZENTA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, NUMERO_CAIXA, SEQUENCIAL_PRODUTO, PESO, TARA_TOTAL,"
                     " QUANTIDADE, ID_TABELA_PCP, ID_ITEM_TABELA_PCP, ID_LINHA_PRODUCAO, NOME_TERMINAL, PRODUCAO,"
                     " DATA_PRODUCAO, DATA_ETIQUETA, USUARIO_CRIACAO, ID_IDIOMA)"
                     " SELECT :ID, :NUMERO, I.SEQUENCIAL_PRODUTO, 10, 0.85, 4, :TABELA, :ITEM, T.ID_LINHA_PRODUCAO, :TERMINAL,"
                     " 1, TRUNC(SYSDATE), :DATA, 'DEMO', :IDIOMA FROM ZENTA_PCP.ITEM_TABELA_PCP I"
                     " JOIN ZENTA_PCP.TABELA_PCP T ON T.ID_TABELA_PCP = I.ID_TABELA_PCP WHERE I.ID_ITEM_TABELA_PCP = :ITEM"),
      {{QStringLiteral("ID"), id},
       {QStringLiteral("NUMERO"), numero},
       {QStringLiteral("TABELA"), tabela},
       {QStringLiteral("ITEM"), item},
       {QStringLiteral("TERMINAL"), terminal},
       {QStringLiteral("DATA"), dataEtiqueta},
       {QStringLiteral("IDIOMA"), idIdioma}});
}

void EstacaoFixture::pesoEstavel(double kg) {
  pesar(kg, false);
  pesar(kg, true);
  pesar(kg, true);
}

void EstacaoFixture::embalagem2002() {
  // The box's own weight is not written here; it comes from the plant data.
  sql(QStringLiteral("UPDATE ZENTA_VEN.PRODUTO SET EMBALAGEM_INDIVIDUAL = 0.05, EMBALAGEM_COLETIVA = 0.1,"
                     " QUANTIDADE_EMBALAGEM = 4 WHERE CODIGO_PRODUTO = 2002"));
}

void EstacaoFixture::produto2002() {
  abrir(102);
  iniciarProducao();
  entrarProduto(QStringLiteral("2002"));
  ASSERT_TRUE(tela->produtoCarregado());
}

void EstacaoFixture::passagem(double liquido) {
  // Bypasses the scale: 10 is shown as 10.000, and the gross and tare displays keep what they had.
  tela->lblPesoLiq->setText(QString::number(liquido, 'f', 3));
  tela->BitBtn3->setEnabled(true);
  tela->pesagem().BitBtn31Click();
}

}  // namespace station_test
