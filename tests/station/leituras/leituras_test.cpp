// The readings on the station screen: the pre-label form, the internal-label conference, the
// order-label field, the barcode readers (serial packets and the keyboard reader with its timer)
// and the piece-traceability panel. Product 2002 (item 22 of order 2) on the miúdos line, the
// GTIN-identified sausage line 104.
#include "../estacao_fixture.h"
#include "support/modal_script.h"
#include "host/error_form.h"
#include "platform/serial/com_data_packet.h"
#include "station/tela/entrada_produto.h"
#include "station/leituras/conferencia_etiquetas.h"
#include "station/leituras/leitor_codigo_barras.h"
#include "station/leituras/leitura_pre_etiqueta.h"
#include "station/leituras/leituras_etiqueta.h"
#include "station/leituras/painel_rastreabilidade.h"
#include "station/tela/pesagem_impressao.h"
#include "platform/config/settings.h"
#include "platform/serial/com_port.h"
#include "support/pty_pair.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace station_test;
using station::TF_ImpressaoEtiquetaConferencia;
using station::TF_LeituraPreEtiqueta;

namespace {

// Pre-label 42 of product 2002 (5 pieces) on programme 2; internal labels 801-803 of item 22.
const QString kPre42 = QStringLiteral("0000020020000000042");

// Builds a 22-digit internal label: the item in ten digits, the product in eight and the serial in
// four, zero-filled. interna(1) is 0000000022|00002002|0001. SetUp stores serials 1 to 3 under
// these texts; the tests use other serials, items or products for well-formed labels that have to
// be refused.
QString interna(int serie, qint64 item = 22, qint64 produto = 2002) {
  return QStringLiteral("%1%2%3").arg(item, 10, 10, QChar('0')).arg(produto, 8, 10, QChar('0')).arg(serie, 4, 10, QChar('0'));
}

// Opens the station on a prepared database and stands in for the operator. The helpers put a
// function in mostrarFormulario, which receives the dialog, works its fields and returns the
// result the screen goes on with. Except in the pseudo-terminal test, serial readings are played
// by emitting the reader's signals. Tests that change line or product settings run that SQL before
// producao(), so that the screen opens with them.
class Leituras : public EstacaoFixture {
 protected:
  void SetUp() override {
    // Clears a row 42 that may already be there, so the insert cannot collide on the id.
    sql(QStringLiteral("DELETE FROM ZENTA_PCP.PRE_ETIQUETA WHERE ID_PRE_ETIQUETA = 42"));
    // Sequential 6 is product 2002 here. ID_ALFA lets the same row be found by an alphanumeric id,
    // as EtiquetaDeQuantidadeDePecas does.
    sql(QStringLiteral("INSERT INTO ZENTA_PCP.PRE_ETIQUETA (ID_PRE_ETIQUETA, ID_ALFA, SEQUENCIAL_PRODUTO, ID_LINHA_PRODUCAO,"
                       " ID_TABELA_PCP, PECAS, AMOSTRA) VALUES (42, 'AB42', 6, 102, 2, 5, 'N')"));
    for (int i = 1; i <= 3; ++i)
      conexao().execute(QStringLiteral("INSERT INTO ZENTA_PCP.ETIQUETA_INTERNA (ID_ETIQUETA_INTERNA, CODIGO_BARRA,"
                                       " ID_ITEM_TABELA_PCP, SEQUENCIAL_PRODUTO, SERIE) VALUES (:ID, :C, 22, 6, :S)"),
                        {{QStringLiteral("ID"), 800 + i}, {QStringLiteral("C"), interna(i)}, {QStringLiteral("S"), i}});
  }

  void producao(qint64 linha = 102) {
    abrir(linha);
    iniciarProducao();
  }

  // Reads a pre-label in the form (and the pieces, when given); the form's result.
  int lerPreEtiqueta(const QString& texto, const QString& pecas = {}) {
    // -1 remains when the form is never shown, so that a test cannot take a missing form for a
    // rejected one, whose result is 0.
    int resultado = -1;
    // The function captures the locals of this call by reference. That holds because
    // btnLerPreEtiquetaClick runs it before this method returns, and the hook is emptied right
    // after, so that no later form reaches dead references.
    tela->leituras().mostrarFormulario = [&](QDialog& d) {
      auto& f = dynamic_cast<TF_LeituraPreEtiqueta&>(d);
      f.show();
      f.edtEtiqueta->setText(texto);
      host::guarded([&] { f.edtEtiquetaExit(); });
      // A null pecas means that no quantity is typed; "0" is not null and does get typed. The
      // visibility test is for a label that has already closed the form.
      if (!pecas.isNull() && f.isVisible()) {
        f.edtQtdePecas->setText(pecas);
        host::guarded([&] { f.edtQtdePecasExit(); });
        if (f.isVisible() && f.btnConfirmar->isEnabled()) f.btnConfirmar->click();
      }
      // A form still open has not been accepted, whatever its result code says; it counts as
      // cancelled and is then hidden.
      resultado = f.isVisible() ? QDialog::Rejected : f.result();
      f.hide();
      return resultado;
    };
    tela->leituras().btnLerPreEtiquetaClick();
    tela->leituras().mostrarFormulario = {};
    return resultado;
  }

  // The conference form: each code typed and Enter, then F5 (or the cancel button).
  void conferencia(const QStringList& codigos, bool confirma = true) {
    // Only arms the form: the codes are typed later, when product entry opens the conference. By
    // then this method has returned, hence the captures by value, unlike lerPreEtiqueta. The
    // function stays in place until a test replaces or empties it, and expected messages may still
    // be queued between this call and the entry.
    tela->leituras().mostrarFormulario = [codigos, confirma](QDialog& d) {
      auto& f = dynamic_cast<TF_ImpressaoEtiquetaConferencia&>(d);
      f.show();
      for (const QString& c : codigos) {
        f.edtCodBarManual->setFocus();
        QTest::keyClicks(f.edtCodBarManual, c);
        QTest::keyClick(f.edtCodBarManual, Qt::Key_Return);
      }
      if (confirma) QTest::keyClick(&f, Qt::Key_F5);
      else f.btnCancela->click();
      const int r = f.isVisible() ? QDialog::Rejected : f.result();
      f.hide();
      return r;
    };
  }

  // From here on, entering product 2002 opens the conference, so a test also needs a function in
  // mostrarFormulario before it enters the product.
  void exigeEtiquetaInterna() {
    sql(QStringLiteral("UPDATE ZENTA_VEN.PRODUTO SET EXIGE_ETIQUETA_INTERNA = 1 WHERE CODIGO_PRODUTO = 2002"));
    // Three labels make three pieces: the item's piece range admits them.
    sql(QStringLiteral("UPDATE ZENTA_PCP.ITEM_TABELA_PCP SET QTD_MINIMA_PECAS = 1 WHERE ID_ITEM_TABELA_PCP = 22"));
  }

  // Enters after the reader's own cleaning: the text goes straight to whoever listens for finished
  // packets. A test of the cleaning has to emit on DataPacketLeitor instead, as
  // PacoteDeLixoEIgnorado does.
  void pacote(const QString& texto) { emit tela->leituras().leitor().pacote(texto); }
};

}  // namespace

// ---- Pre-labels

TEST_F(Leituras, PreEtiquetaSelecionaOProdutoEPrendeAProximaCaixa) {
  producao();
  EXPECT_EQ(lerPreEtiqueta(kPre42), QDialog::Accepted);
  // The streamed text is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(prompter.shown().empty()) << prompter.shown().front().describe().toStdString();
  EXPECT_EQ(tela->Edit2->text(), QStringLiteral("2002"));
  EXPECT_TRUE(tela->produtoCarregado());
  EXPECT_EQ(tela->estado.vPreEtiquetasID, 42);
  EXPECT_EQ(tela->estado.vPreEtiquetasEtiqueta, kPre42);
  EXPECT_EQ(tela->estado.vPreEtiquetasQtdePecas, 5) << "a line without quantity labels takes the pre-label's pieces";
  EXPECT_EQ(tela->AdrockSpinEdit1->value(), 5);
  // Product and pieces now come from the pre-label; locking both fields keeps the operator from
  // packing something else under its id.
  EXPECT_TRUE(tela->Edit2->isReadOnly());
  EXPECT_TRUE(tela->AdrockSpinEdit1->isReadOnly());
  // The next box carries the pre-label; the one after it no longer does.
  tela->lblPesoLiq->setText(QStringLiteral("10.000"));
  // No scale runs here: the net weight is written into its label and the button enabled by hand
  // before the click handler is called.
  tela->BitBtn3->setEnabled(true);
  tela->pesagem().BitBtn31Click();
  ASSERT_EQ(iniciador.etiquetas.size(), 1u);
  EXPECT_TRUE(iniciador.etiquetas[0].geraProducaoAutomatica);
  EXPECT_EQ(iniciador.etiquetas[0].PreEtiquetaID, 42);
  EXPECT_EQ(iniciador.etiquetas[0].PreEtiquetasLeitura, kPre42);
  EXPECT_EQ(iniciador.etiquetas[0].PreEtiquetaQtdePecas, 5);
  // Zero is the state without a pre-label. Issuing the box resets it and unlocks the product,
  // otherwise the next box would be tied to label 42 a second time.
  EXPECT_EQ(tela->estado.vPreEtiquetasID, 0);
  EXPECT_FALSE(tela->Edit2->isReadOnly());
}

// One pre-label that must be refused. preparo is cut at each semicolon, so it can hold several
// commands, but no command with a semicolon inside a text.
struct CasoRecusa {
  const char* nome;
  const char* preparo;   // SQL run before the reading (may be empty)
  const char* texto;
  const char* mensagem;
};

void PrintTo(const CasoRecusa& c, std::ostream* os) { *os << c.nome; }

// Leituras already brings in the GoogleTest base class, so only the parameter interface is added;
// TestWithParam would bring in that base a second time.
class PreEtiquetaRecusada : public Leituras, public ::testing::WithParamInterface<CasoRecusa> {};

TEST_P(PreEtiquetaRecusada, MensagemEPreEtiquetaNaoFica) {
  const CasoRecusa& c = GetParam();
  // Runs after SetUp, which gives the commands row 42 to change, and before the station opens. An
  // empty preparo yields no commands at all.
  for (const QString& comando : QString::fromUtf8(c.preparo).split(QLatin1Char(';'), Qt::SkipEmptyParts)) sql(comando);
  producao();
  prompter.expectStandardMessage(QString::fromUtf8(c.mensagem));
  EXPECT_EQ(lerPreEtiqueta(QString::fromUtf8(c.texto)), QDialog::Rejected);
  EXPECT_TRUE(prompter.allShown());
  EXPECT_EQ(prompter.shown().back().fontSize, 15);
  // A refusal must leave nothing behind: no pre-label for the next box and no automatic reading of
  // a following one.
  EXPECT_EQ(tela->estado.vPreEtiquetasID, 0);
  EXPECT_FALSE(tela->estado.vAumomatizarLeituraPreEtiquetaSaidaProducao);
  EXPECT_TRUE(tela->estado.vContinuar) << "a cancelled reading ends the pass";
}

// Wrong product and cut code get the same message as a missing label. 0000020010000000042 names
// the existing label 42 but product 2001, while the row belongs to 2002; the cut text has 18
// characters instead of 19. The DeOutraOp case moves the row to programme 4 while the line works
// on 2. The sample case needs both its updates: the label marked as a sample and the sample
// control switched on.
INSTANTIATE_TEST_SUITE_P(
    Casos, PreEtiquetaRecusada,
    ::testing::Values(
        CasoRecusa{"JaUsada",
                   "INSERT INTO ZENTA_PCP.PRODUCAO_AUTOMATICA (ID_PRODUCAO_AUTOMATICA, ID_PRE_ETIQUETA, ID_LOTE_ENTRADA)"
                   " VALUES (1, 42, 999)",
                   "0000020020000000042", "ERROR_0005: Código com etiqueta de caixa gerada (Caixa já utilizada)"},
        CasoRecusa{"Inexistente", "", "0000020020000000043",
                   "ERROR_0004: Código não gerado no encaixotamento (Caixa não existe)"},
        CasoRecusa{"DeOutroProduto", "", "0000020010000000042",
                   "ERROR_0004: Código não gerado no encaixotamento (Caixa não existe)"},
        CasoRecusa{"Cortada", "", "000002002000000004",
                   "ERROR_0004: Código não gerado no encaixotamento (Caixa não existe)"},
        CasoRecusa{"DeOutraOp", "UPDATE ZENTA_PCP.PRE_ETIQUETA SET ID_TABELA_PCP = 4 WHERE ID_PRE_ETIQUETA = 42",
                   "0000020020000000042", "Operação não permitida! Pré Etiqueta pertente a OP 4"},
        CasoRecusa{"AmostraNaoColetada",
                   "UPDATE ZENTA_PCP.PRE_ETIQUETA SET AMOSTRA = 'S' WHERE ID_PRE_ETIQUETA = 42;"
                   " UPDATE ZENTA_PCP.PARAMETROS SET UTILIZA_COLETA_AMOSTRA_LOTE = 1",
                   "0000020020000000042",
                   "Operação não permitida! Essa etiqueta ainda não foi apontada no Controle de Coleta de Amostra!"}),
    [](const ::testing::TestParamInfo<CasoRecusa>& i) { return std::string(i.param.nome); });

TEST_F(Leituras, EtiquetaDeQuantidadeDePecas) {
  sql(QStringLiteral("UPDATE ZENTA_PCP.LINHA_PRODUCAO SET UTILIZA_PRE_ETQ_QUANTIDADE = 1,"
                     " PRE_ETIQUETA_IDALFANUMERICO = 1 WHERE ID_LINHA_PRODUCAO = 102"));
  producao();
  // An alphanumeric id in the second part; a zero quantity label is refused, then 6 pieces.
  prompter.expectStandardMessage(QStringLiteral("A quantidade de peças não pode ser zero."));
  // Nine zeros for the product, XX skipped, then AB42, the ID_ALFA of row 42. The product part
  // reads zero and the label is still found, so here the id decides.
  EXPECT_EQ(lerPreEtiqueta(QStringLiteral("000000000XXAB42"), QStringLiteral("0")), QDialog::Rejected);
  EXPECT_TRUE(prompter.allShown());
  EXPECT_EQ(lerPreEtiqueta(QStringLiteral("000000000XXAB42"), QStringLiteral("6")), QDialog::Accepted);
  EXPECT_EQ(tela->estado.vPreEtiquetasID, 42);
  // The quantity typed wins over the 5 pieces stored with the pre-label.
  EXPECT_EQ(tela->AdrockSpinEdit1->value(), 6);
}

TEST_F(Leituras, PreEtiquetaComPesagemParada) {
  abrir(102);
  prompter.expectStandardMessage(QStringLiteral("Atenção! Pesagem não esta ativa! "));
  // The refusal has to come before the form, so the function fails the test if it is reached; its
  // return value only completes the signature.
  tela->leituras().mostrarFormulario = [](QDialog&) -> int {
    ADD_FAILURE() << "no form while weighing is off";
    return 0;
  };
  tecla(Qt::Key_F9);
  EXPECT_TRUE(prompter.allShown());
}

// ---- Internal labels

TEST_F(Leituras, ConferenciaDeTresEtiquetasInternasVaiNoRegistroDaCaixa) {
  exigeEtiquetaInterna();
  producao();
  conferencia({interna(1), interna(2), interna(3)});
  entrarProduto(QStringLiteral("2002"));
  ASSERT_TRUE(tela->produtoCarregado());
  EXPECT_TRUE(prompter.shown().empty()) << prompter.shown().front().describe().toStdString();
  EXPECT_EQ(tela->AdrockSpinEdit1->value(), 3);
  EXPECT_TRUE(tela->AdrockSpinEdit1->isReadOnly());
  ASSERT_EQ(tela->estado.etiquetasInternasLidas.size(), 3);
  // Takes the scripted conference away, so that issuing the box cannot type the three codes again.
  tela->leituras().mostrarFormulario = {};
  tela->lblPesoLiq->setText(QStringLiteral("10.000"));
  tela->BitBtn3->setEnabled(true);
  tela->pesagem().BitBtn31Click();
  ASSERT_EQ(iniciador.etiquetas.size(), 1u);
  const auto& internas = iniciador.etiquetas[0].etiquetasInternasCaixa;
  // The labels travel with the box in the order they were read, and their number is its piece
  // count.
  ASSERT_EQ(internas.size(), 3u);
  EXPECT_EQ(internas[0].id.toInt(), 801);
  EXPECT_EQ(internas[2].codigoBarra, interna(3));
  EXPECT_EQ(iniciador.etiquetas[0].qtdPC, 3);
  EXPECT_TRUE(tela->estado.etiquetasInternasLidas.isEmpty()) << "the station forgets them once the box is issued";
}

TEST_F(Leituras, ConferenciaRecusaCadaEtiquetaErrada) {
  exigeEtiquetaInterna();
  // Label 810 is already tied to lot 555. The lot row below is there because the refusal quotes
  // its NUMERO_CAIXA, 000000555007.
  sql(QStringLiteral("INSERT INTO ZENTA_PCP.ETIQUETA_INTERNA (ID_ETIQUETA_INTERNA, CODIGO_BARRA, ID_ITEM_TABELA_PCP,"
                     " ID_LOTE_ENTRADA) VALUES (810, '") + interna(10) + QStringLiteral("', 22, 555)"));
  sql(QStringLiteral("INSERT INTO ZENTA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, NUMERO_CAIXA, SEQUENCIAL_PRODUTO) VALUES (555, '000000555007', 6)"));
  producao();
  // Eight codes: the first and the last are accepted, the six between are refused in the order of
  // the messages. The labels of item 23 and of product 2001 are not stored either, yet they are
  // refused for their item and product, so those parts are checked before the label is looked up.
  // Serial 9 passes these checks and only then is not found. The good code at the end shows that a
  // refusal does not end the conference.
  const QStringList codigos = {interna(1),  interna(1),         interna(2).left(21), interna(4, 23),
                               interna(9), interna(10),        interna(5, 22, 2001), interna(2)};
  const char* mensagens[] = {"Etiqueta já Lida!",
                             "Código de Barras Inválido, deverá possuir 22 posições!",
                             "Etiqueta Lida não pertence a ordem de Produção Selecionada !",
                             "Etiqueta Interna não encontrada!",
                             "Etiqueta interna já foi lida já na montagem da caixa ( 000000555007)!",
                             "Etiqueta pertence ao produto (2001), diferente do produto da produção!"};
  for (const char* m : mensagens) prompter.expectStandardMessage(QString::fromUtf8(m));
  conferencia(codigos);
  entrarProduto(QStringLiteral("2002"));
  EXPECT_TRUE(prompter.allShown());
  for (const auto& p : prompter.shown()) {
    // The conference refuses in larger text than the 15 of the pre-label form, and without the
    // error sound.
    EXPECT_EQ(p.fontSize, 20) << p.text.toStdString();
    EXPECT_FALSE(p.errorSound);
  }
  ASSERT_EQ(tela->estado.etiquetasInternasLidas.size(), 2);
  EXPECT_EQ(tela->estado.etiquetasInternasLidas[1].codigoBarra, interna(2));
  EXPECT_EQ(tela->AdrockSpinEdit1->value(), 2);
}

TEST_F(Leituras, ConferenciaCanceladaEsqueceAsLidas) {
  exigeEtiquetaInterna();
  producao();
  conferencia({interna(1)}, false);
  prompter.expectMessage(QStringLiteral("Essa operação cancela todas as etiqueta lidas, deseja continuar?"), ui::Button::Yes);
  entrarProduto(QStringLiteral("2002"));
  EXPECT_TRUE(prompter.allShown());
  EXPECT_TRUE(tela->estado.etiquetasInternasLidas.isEmpty());
  // The piece count is back at zero along with the labels, as it is derived from them.
  EXPECT_EQ(tela->AdrockSpinEdit1->value(), 0);
  // Without labels the box is refused.
  tela->leituras().mostrarFormulario = {};
  prompter.expectStandardMessage(QStringLiteral("É necessário informar as etiquetas Internas <F3> "));
  tela->lblPesoLiq->setText(QStringLiteral("10.000"));
  tela->BitBtn3->setEnabled(true);
  tela->pesagem().BitBtn31Click();
  EXPECT_TRUE(iniciador.etiquetas.empty());
}

TEST_F(Leituras, QrCodeDigitadoNaConferencia) {
  exigeEtiquetaInterna();
  producao();
  tela->leituras().mostrarFormulario = [](QDialog& d) {
    auto& f = dynamic_cast<TF_ImpressaoEtiquetaConferencia&>(d);
    f.show();
    f.edtCodBarManual->setFocus();
    // A QR code: only the digits between "=" and "&" count; the rest of the code is ignored.
    QTest::keyClicks(f.edtCodBarManual, QStringLiteral("LOTE=") + interna(3) + QStringLiteral("&X9"));
    // Checked before Enter: the text is cut down while it is typed, so what the operator sees is
    // already the 22 digits that get looked up.
    EXPECT_EQ(f.edtCodBarManual->text(), interna(3));
    EXPECT_TRUE(f.TimerLimpaCampo->isActive()) << "typing arms the field's clearing";
    QTest::keyClick(f.edtCodBarManual, Qt::Key_Return);
    EXPECT_EQ(f.lblLidas->text(), QStringLiteral("001"));
    QTest::keyClick(&f, Qt::Key_F5);
    f.hide();
    return f.result();
  };
  entrarProduto(QStringLiteral("2002"));
  ASSERT_EQ(tela->estado.etiquetasInternasLidas.size(), 1);
  EXPECT_EQ(tela->estado.etiquetasInternasLidas[0].id.toInt(), 803);
}

// The conference field is upper case: letters typed show (and are checked) in capitals.
TEST_F(Leituras, CampoDaConferenciaEmMaiusculas) {
  exigeEtiquetaInterna();
  producao();
  tela->leituras().mostrarFormulario = [](QDialog& d) {
    auto& f = dynamic_cast<TF_ImpressaoEtiquetaConferencia&>(d);
    f.show();
    f.edtCodBarManual->setFocus();
    QTest::keyClicks(f.edtCodBarManual, QStringLiteral("ab12c"));
    EXPECT_EQ(f.edtCodBarManual->text(), QStringLiteral("AB12C"));
    f.hide();
    return static_cast<int>(QDialog::Rejected);
  };
  entrarProduto(QStringLiteral("2002"));
}

TEST_F(Leituras, ConferenciaLeOLeitorSerialComAConfiguracaoFixaDoFormulario) {
  // The workstation's reader speaks 19200 baud with "@...#" packets; the conference form keeps its
  // own line settings: the workstation's port and prefix at 9600 baud, packets ended by CR LF.
  test_support::PtyPair pty;
  // COM7 is mapped to the far end of the pseudo-terminal, so what the test writes to pty arrives
  // at the form as serial input.
  config::setValue(QStringLiteral("ports/COM7"), pty.slavePath());
  // Changed before producao(), so that the screen opens with this reader.
  for (auto& [indice, r] : fonte->registros) {
    r.TipoLeitor = QStringLiteral("S");
    r.PortaComunicacaoLeitor = QStringLiteral("COM7");
    r.StringInicioLeitor = QStringLiteral("@");
    r.StringFimLeitor = QStringLiteral("#");
    r.BitsSegundosLeitor = 19200;
    r.BitsDadosLeitor = 7;
    r.BitsParadaLeitor = 2;
    r.ParidadeLeitor = weighing::TParidadePeriferico::ppPar;
  }
  exigeEtiquetaInterna();
  producao();
  tela->leituras().mostrarFormulario = [&](QDialog& d) {
    auto& f = dynamic_cast<TF_ImpressaoEtiquetaConferencia&>(d);
    f.show();
    EXPECT_TRUE(f.edtCodBarManual->isReadOnly()) << "a serial reader reads, nobody types";
    EXPECT_TRUE(f.leitor->aberto());
    EXPECT_EQ(f.leitor->ComPortLeitor()->baudRate(), 9600);
    // The packet starts as configured at the workstation and ends as fixed in the form. A form
    // that waited for the workstation's # would find no end in this text.
    EXPECT_TRUE(pty.write((QStringLiteral("@") + interna(2) + QStringLiteral("\r\n")).toLatin1()));
    // The bytes come in through the event loop, so the test has to keep it running while it waits.
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.lblLidas->text() == QStringLiteral("001"); }, 3000));
    QTest::keyClick(&f, Qt::Key_F5);
    f.hide();
    return f.result();
  };
  entrarProduto(QStringLiteral("2002"));
  ASSERT_EQ(tela->estado.etiquetasInternasLidas.size(), 1);
  EXPECT_EQ(tela->estado.etiquetasInternasLidas[0].id.toInt(), 802);
}

// ---- Order labels

TEST_F(Leituras, EtiquetaDeProducaoSelecionaProgramaEProduto) {
  sql(QStringLiteral("UPDATE ZENTA_PCP.LINHA_PRODUCAO SET LOCALIZA_OP_SAID_PROD_CODBARRA = 1 WHERE ID_LINHA_PRODUCAO = 102"));
  producao();
  tela->mostrarPainelEtiquetaOrdem(true);
  // F7, the label read, Enter: on to the product field, which leaves the order-label field.
  tela->activateWindow();
  tecla(Qt::Key_F7);
  ASSERT_TRUE(tela->edtEtiqueta->hasFocus());
  // A plain number names a programme and no product, so the choice of product is left to the item
  // priority.
  QTest::keyClicks(tela->edtEtiqueta, QStringLiteral("2"));
  QTest::keyClick(tela->edtEtiqueta, Qt::Key_Return);
  // The first open item of the programme by priority.
  EXPECT_EQ(tela->Edit2->text(), QStringLiteral("2001"));
  EXPECT_TRUE(tela->produtoCarregado());
  EXPECT_EQ(tela->ordemSelecionada().toLongLong(), 2);
  EXPECT_TRUE(tela->edtEtiqueta->text().isEmpty());
  // Programme 1234 of an order label does not exist: refused, the action buttons go off.
  prompter.expectStandardMessage(QStringLiteral("Ordem de Produção não Localizada para a Etiqueta Lida!"));
  // OP|000001234|2002 is well formed, so the refusal comes from the lookup and not from the shape
  // of the code.
  tela->edtEtiqueta->setText(QStringLiteral("OP0000012342002"));
  host::guarded([&] { tela->leituras().edtEtiquetaExit(); });
  EXPECT_TRUE(prompter.allShown());
  EXPECT_FALSE(tela->Edit2->isEnabled());
  EXPECT_TRUE(tela->edtEtiqueta->text().isEmpty());
}

TEST_F(Leituras, EtiquetaDeOrdemPelaPesagemDaDesossa) {
  sql(QStringLiteral("UPDATE ZENTA_PCP.LINHA_PRODUCAO SET LOCALIZA_OP_SAID_PROD_CODBARRA = 1 WHERE ID_LINHA_PRODUCAO = 102"));
  // Piece 2001 weighed for an order of programme 2 went to item 22 (2002), made of 2001's material.
  sql(QStringLiteral("INSERT INTO ZENTA_PCP.ORDEM_PRODUCAO (ID_ORDEM_PRODUCAO, ID_TABELA_PCP, CODIGO_EMPRESA, ID_LINHA_PRODUCAO)"
                     " VALUES (7001, 2, 1, 102)"));
  // Sequential 5 is product 2001. Order 7001, inserted above, ties this weighing to programme 2,
  // the number the label carries.
  sql(QStringLiteral("INSERT INTO ZENTA_PEC.PESAGEM_DESOSSA (ID_PESAGEM_DESOSSA, CODIGO_EMPRESA, ID_ORDEM_PRODUCAO,"
                     " ID_LINHA_PRODUCAO, SEQUENCIAL_PRODUTO, PESO) VALUES (7001, 1, 7001, 101, 5, 12.5)"));
  sql(QStringLiteral("INSERT INTO ZENTA_PCP.SAIDA_PRODUCAO_PROCESSOS (ID_SAIDA_PRODUCAO_PROCESSOS, ID_PESAGEM_DESOSSA,"
                     " ID_ORDEM_PRODUCAO, ID_ITEM_TABELA_PCP, SEQUENCIAL_PRODUTO) VALUES (7001, 7001, 7001, 22, 6)"));
  producao();
  tela->mostrarPainelEtiquetaOrdem(true);
  // Without the technical sheet the piece's material makes nothing of the programme.
  prompter.expectStandardMessage(QStringLiteral("Ordem de Produção não Localizada para a Etiqueta Lida!"));
  // OP|000000002|2001 names programme 2 and the piece that was weighed, not the product to be
  // packed.
  tela->edtEtiqueta->setText(QStringLiteral("OP0000000022001"));
  host::guarded([&] { tela->leituras().edtEtiquetaExit(); });
  EXPECT_TRUE(prompter.allShown());
  EXPECT_FALSE(tela->produtoCarregado());
  // The missing link: product 2002, sequential 6, takes 2001 as its material. With this row the
  // same label leads from the piece to item 22.
  sql(QStringLiteral("INSERT INTO ZENTA_PCP.FICHA_TECNICA_ITEM (ID_FICHA_TECNICA_ITEM, SEQUENCIAL_PRODUTO, CODIGO_MATERIAL,"
                     " ESPECIE) VALUES (7001, 6, 2001, 'M')"));
  // A refused label switches controls off, so production is started again with F1 before the
  // second reading.
  tecla(Qt::Key_F1);
  tela->edtEtiqueta->setText(QStringLiteral("OP0000000022001"));
  tela->leituras().edtEtiquetaExit();
  EXPECT_EQ(tela->Edit2->text(), QStringLiteral("2002"));
  EXPECT_TRUE(tela->produtoCarregado());
  EXPECT_EQ(tela->ordemSelecionada().toLongLong(), 2);
}

// On the deboning line, processes 1 and 2 are grouped. A forequarter (3002) weighed for an order
// of programme 1 went to item 14 (1004) of process 2. Read at a station logged in at process 2,
// the label gives 1004; at process 1, grouped with 2, the product process 1 makes of the
// forequarter's material (1003 once its technical sheet takes that material); at process 3, not
// grouped, nothing.
TEST_F(Leituras, EtiquetaDeOrdemComProcessosAgrupados) {
  sql(QStringLiteral("UPDATE ZENTA_PCP.LINHA_PRODUCAO SET LOCALIZA_OP_SAID_PROD_CODBARRA = 1 WHERE ID_LINHA_PRODUCAO = 101"));
  sql(QStringLiteral("INSERT INTO ZENTA_PCP.ORDEM_PRODUCAO (ID_ORDEM_PRODUCAO, ID_TABELA_PCP, CODIGO_EMPRESA, ID_LINHA_PRODUCAO)"
                     " VALUES (7101, 1, 1, 101)"));
  sql(QStringLiteral("INSERT INTO ZENTA_PEC.PESAGEM_DESOSSA (ID_PESAGEM_DESOSSA, CODIGO_EMPRESA, ID_ORDEM_PRODUCAO,"
                     " ID_LINHA_PRODUCAO, SEQUENCIAL_PRODUTO, PESO) VALUES (7101, 1, 7101, 101, 8, 92)"));
  sql(QStringLiteral("INSERT INTO ZENTA_PCP.SAIDA_PRODUCAO_PROCESSOS (ID_SAIDA_PRODUCAO_PROCESSOS, ID_PESAGEM_DESOSSA,"
                     " ID_ORDEM_PRODUCAO, ID_ITEM_TABELA_PCP, SEQUENCIAL_PRODUTO, ID_PROCESSO) VALUES (7101, 7101, 7101, 14, 4, 2)"));
  // Sequential 3 is product 1003. This row is what gives process 1 a product made from 3002; the
  // outflow row above belongs to process 2.
  sql(QStringLiteral("INSERT INTO ZENTA_PCP.FICHA_TECNICA_ITEM (ID_FICHA_TECNICA_ITEM, SEQUENCIAL_PRODUTO, CODIGO_MATERIAL,"
                     " ESPECIE) VALUES (7101, 3, 3002, 'M')"));
  struct Caso {
    qint64 processo;
    const char* produto;   // empty: refused
  };
  for (const Caso& c : {Caso{2, "1004"}, Caso{1, "1003"}, Caso{3, ""}}) {
    SCOPED_TRACE(c.processo);
    testing_support::ModalScript modais;
    // The old screen is destroyed before the next one opens, because the process is given when the
    // station is opened and the three cases differ in it.
    tela.reset();
    abrir(101, QStringLiteral("DEMO"), c.processo);
    // Products that ask for internal labels: the conference is left at once.
    tela->leituras().mostrarFormulario = [](QDialog&) { return static_cast<int>(QDialog::Rejected); };
    iniciarProducao();
    tela->mostrarPainelEtiquetaOrdem(true);
    const bool recusa = QString::fromLatin1(c.produto).isEmpty();
    if (recusa) prompter.expectStandardMessage(QStringLiteral("Ordem de Produção não Localizada para a Etiqueta Lida!"));
    tela->edtEtiqueta->setText(QStringLiteral("OP0000000013002"));
    host::guarded([&] { tela->leituras().edtEtiquetaExit(); });
    // Checks the expected message and empties the list inside the loop, so that one pass cannot
    // satisfy or disturb the next.
    prompter.verifyAndClear();
    if (recusa) {
      EXPECT_FALSE(tela->produtoCarregado());
    } else {
      EXPECT_EQ(tela->Edit2->text(), QString::fromLatin1(c.produto));
      EXPECT_TRUE(tela->produtoCarregado());
      EXPECT_EQ(tela->ordemSelecionada().toLongLong(), 1);
    }
  }
}

TEST_F(Leituras, LeituraAutomaticaDaProximaPreEtiqueta) {
  sql(QStringLiteral("UPDATE ZENTA_PCP.LINHA_PRODUCAO SET PRE_ETIQUETA_SAIDA_PRODUCAO = 1 WHERE ID_LINHA_PRODUCAO = 102"));
  producao();
  ASSERT_EQ(lerPreEtiqueta(kPre42), QDialog::Accepted);
  EXPECT_TRUE(tela->estado.vAumomatizarLeituraPreEtiquetaSaidaProducao);
  int formularios = 0;
  // Installed after the reading, because lerPreEtiqueta empties the hook when it ends. Counting
  // the calls shows both that the form comes up by itself and that a cancel is not followed by
  // another one.
  tela->leituras().mostrarFormulario = [&](QDialog&) {
    ++formularios;
    return static_cast<int>(QDialog::Rejected);   // the operator cancels the next reading
  };
  tela->lblPesoLiq->setText(QStringLiteral("10.000"));
  tela->BitBtn3->setEnabled(true);
  tela->pesagem().BitBtn31Click();
  ASSERT_EQ(iniciador.etiquetas.size(), 1u);
  EXPECT_EQ(formularios, 1) << "the next pre-label is asked for after the box";
  EXPECT_FALSE(tela->estado.vAumomatizarLeituraPreEtiquetaSaidaProducao);
  EXPECT_TRUE(tela->estado.vContinuar);
}

// ---- Barcode readers

TEST_F(Leituras, GtinLidoPeloLeitorSerialNaLinhaDeCodigoDeBarras) {
  producao(104);
  ASSERT_TRUE(tela->ModoCodigoBarras());
  pacote(QStringLiteral("7891234040015"));
  EXPECT_EQ(tela->Edit2->text(), QStringLiteral("4001"));
  EXPECT_TRUE(tela->produtoCarregado());
  // After the entry the code is kept as the last one read, and the pending one is emptied.
  EXPECT_EQ(tela->estado.codigoEAN13LidoOld, QStringLiteral("7891234040015"));
  EXPECT_TRUE(tela->estado.codigoEAN13Lido.isEmpty());
}

TEST_F(Leituras, OMesmoPacoteEmOutraLinhaEntraComoCodigoDeProduto) {
  producao(102);
  ASSERT_FALSE(tela->ModoCodigoBarras());
  // Product entry gets the code as read (no GTIN lookup): no order for such a product here.
  prompter.expectStationMessage(QStringLiteral("Não existe Ordem de Produção ativa para o Produto 7891234040015!"), 1);
  pacote(QStringLiteral("7891234040015"));
  EXPECT_TRUE(prompter.allShown());
  EXPECT_FALSE(tela->produtoCarregado());
}

TEST_F(Leituras, GtinDesconhecidoOuCortadoNaoSelecionaProduto) {
  producao(104);
  // Thirteen digits that match no product, then twelve and fourteen. The wrong lengths get the
  // same message and do not fall back to entry by product code.
  for (const char* codigo : {"7891234049999", "789123404001", "78912340400151"}) {
    prompter.expectStationMessage(QStringLiteral("Produto não localizado. Verifique o código GTIN-13 informado."), 1);
    pacote(QString::fromLatin1(codigo));
    EXPECT_TRUE(tela->Edit2->text().isEmpty()) << codigo;
    EXPECT_FALSE(tela->produtoCarregado()) << codigo;
  }
  EXPECT_TRUE(prompter.allShown());
  EXPECT_EQ(prompter.shown().back().station.panelFontSize.value_or(0), 15);
}

TEST_F(Leituras, PacoteDeLixoEIgnorado) {
  producao(104);
  pacote(QStringLiteral("7891234040015"));
  ASSERT_EQ(tela->Edit2->text(), QStringLiteral("4001"));
  // A garbled reading never reaches the product box.
  QSignalSpy descartes(&tela->leituras().leitor(), &station::LeitorCodigoBarras::pacoteDescartado);
  // Emitted one stage earlier than pacote() does, so the reader's cleaning runs and drops the text
  // for its escape character. The literal is split because the digits after \x1b would otherwise
  // be read as part of the escape.
  emit tela->leituras().leitor().DataPacketLeitor()->packet(QStringLiteral("78\x1b" "91234040022"));
  EXPECT_EQ(descartes.count(), 1);
  EXPECT_EQ(tela->Edit2->text(), QStringLiteral("4001"));
  EXPECT_TRUE(prompter.shown().empty());
}

TEST_F(Leituras, LeitorDeTecladoDentroDe200ms) {
  producao(104);
  tela->Edit2->setFocus();
  // The whole code and Enter arrive before the timer can fire (no event is processed between).
  QTest::keyClicks(tela->Edit2, QStringLiteral("7891234040015"));
  EXPECT_TRUE(tela->TimerLeitorUSB->isActive());
  QTest::keyClick(tela->Edit2, Qt::Key_Return);
  EXPECT_FALSE(tela->TimerLeitorUSB->isActive());
  EXPECT_EQ(tela->Edit2->text(), QStringLiteral("4001"));
  EXPECT_TRUE(tela->produtoCarregado());
  EXPECT_TRUE(prompter.shown().empty());
}

TEST_F(Leituras, LeitorDeTecladoDepoisDe200msApagaADigitacao) {
  producao(104);
  tela->Edit2->setFocus();
  QTest::keyClicks(tela->Edit2, QStringLiteral("78912340"));
  ASSERT_TRUE(tela->TimerLeitorUSB->isActive());
  // Called by hand instead of waiting, so the test does not depend on the speed of the machine.
  tela->leituras().TimerLeitorUSBTimer();   // 200 ms went by
  EXPECT_TRUE(tela->Edit2->text().isEmpty());
  EXPECT_FALSE(tela->TimerLeitorUSB->isActive());
  // The rest of the slow typing and Enter select nothing.
  QTest::keyClicks(tela->Edit2, QStringLiteral("40015"));
  // The remaining five digits are wiped in their turn, so no half code is left for Enter to take
  // as a product.
  tela->leituras().TimerLeitorUSBTimer();
  // Enter on the empty box goes on to the pieces, which want a product first.
  prompter.expectStandardMessage(QStringLiteral("Informe o produto que será produzido."), test_support::Match::Contains);
  QTest::keyClick(tela->Edit2, Qt::Key_Return);
  EXPECT_TRUE(prompter.allShown());
  EXPECT_FALSE(tela->produtoCarregado());
  EXPECT_TRUE(tela->Edit2->text().isEmpty());
}

TEST_F(Leituras, MesmoGtinDuasVezes) {
  producao(104);
  // Selects the content of the box before typing, since the first entry leaves 4001 there and the
  // new code has to replace it, not follow it.
  auto teclado = [&] {
    tela->Edit2->setFocus();
    tela->Edit2->selectAll();
    QTest::keyClicks(tela->Edit2, QStringLiteral("7891234040015"));
    QTest::keyClick(tela->Edit2, Qt::Key_Return);
  };
  teclado();
  ASSERT_EQ(tela->Label5->text(), QStringLiteral("LINGUIÇA TOSCANA"));
  // Keyboard: the second reading is a repeated one; the entry is not made again.
  tela->Label5->setText(QStringLiteral("-"));
  teclado();
  EXPECT_EQ(tela->estado.codigoEAN13LidoOld, QStringLiteral("7891234040015"));
  // The dash was put there as a marker: a new entry would have written the description over it.
  EXPECT_EQ(tela->Label5->text(), QStringLiteral("-"));
  // Serial reader: the packet empties the box first, so the reading is new.
  pacote(QStringLiteral("7891234040015"));
  EXPECT_EQ(tela->Label5->text(), QStringLiteral("LINGUIÇA TOSCANA"));
  EXPECT_TRUE(prompter.shown().empty());
}

// ---- Piece traceability

TEST_F(Leituras, PainelDeRastreabilidadeSoComConteudo) {
  producao();
  entrarProduto(QStringLiteral("2002"));
  EXPECT_FALSE(tela->leituras().painelRastreabilidade().isVisible());
  tela->estado.utilizaControlePC = true;
  tela->leituras().AbreRastreabilidadePecas(QStringLiteral("2002"), 22);
  EXPECT_TRUE(tela->leituras().painelRastreabilidade().isVisible());
  EXPECT_TRUE(tela->leituras().painelRastreabilidade().lblRastreabilidade->text().contains(QStringLiteral("Restantes: "))) << tela->leituras().painelRastreabilidade().lblRastreabilidade->text().toStdString();
  // An item that is not there leaves the panel hidden.
  tela->leituras().AbreRastreabilidadePecas(QStringLiteral("2002"), 9999);
  // The panel was visible from the call before, so this shows that it is hidden again and not just
  // left unopened.
  EXPECT_FALSE(tela->leituras().painelRastreabilidade().isVisible());
}

// ---- The demo plant's readings

TEST_F(Leituras, PlantaDemoTemLeitorSerialPreEtiquetasEEtiquetasInternas) {
  const db::Rows r = conexao().select(QStringLiteral(
      "SELECT TIPO_LEITOR, PORTA_LEITOR, STRING_INICIO_LEITOR, STRING_FIM_LEITOR FROM ZENTA_PCP.PARAMETRO_BALANCA"
      " WHERE ESTACAO = 'LEITOR-STATION' ORDER BY CODIGO_EMPRESA"));
  ASSERT_EQ(r.rows.size(), 2u);
  EXPECT_EQ(db::toText(r.rows[0][0]), QStringLiteral("S"));
  EXPECT_EQ(db::toText(r.rows[0][1]), QStringLiteral("COM7"));
  EXPECT_EQ(db::toText(r.rows[0][2]), QString(QChar(2)));
  EXPECT_EQ(db::toText(r.rows[0][3]), QStringLiteral("\r\n"));
  producao();
  // 000002002|0000000101: label 101 comes with the demo data, unlike 42, which SetUp inserts; its
  // 4 pieces set the piece count.
  EXPECT_EQ(lerPreEtiqueta(QStringLiteral("0000020020000000101")), QDialog::Accepted);
  EXPECT_EQ(tela->estado.vPreEtiquetasID, 101);
  EXPECT_EQ(tela->AdrockSpinEdit1->value(), 4);
  // SetUp's own labels belong to item 22, so they do not disturb this count of free labels on item
  // 62.
  EXPECT_EQ(db::toInteger(conexao().selectValue(QStringLiteral(
                "SELECT COUNT(1) FROM ZENTA_PCP.ETIQUETA_INTERNA WHERE ID_ITEM_TABELA_PCP = 62 AND ID_LOTE_ENTRADA IS NULL"))),
            6);
}
