// Label previews of the demo plant: every demo layout (box and pallet, at each resolution) drawn
// for a box the label job really issued, its bar codes read back and compared with the box's row;
// a GS1 template of the kind plants use; and the label-preview program, which only reads the plant.
#include "labels/label_job_fixture.h"

#include "previa_etiqueta.h"
#include "support/leitor_codigos.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using labels_test::JobPlant;
using test_support::lerCodigos;
using test_support::textosDoFormato;

namespace {

// The id also shows up in expected results: zero-padded to ten digits it is the pallet's bar code,
// 0000000900, and plain it is part of the picture's file name, layout3-pallet900-203dpi.png.
// Change it here and both follow.
constexpr int kPallet = 900;

// The demo box of the label job (layout 1) on pallet 900 of its item.
class PreviaDemo : public ::testing::Test {
 protected:
  // Prepares one pallet and one recorded box for each test. The assertions here are fatal, so when
  // the job does not issue the box GoogleTest skips the test body instead of running it with an
  // empty box number.
  void SetUp() override {
    p.c().execute(QStringLiteral("INSERT INTO ZENTA_PCP.PALLET (ID_PALLET, SEQUENCIAL_PRODUTO, DATA_ABERTURA, USUARIO_ABERTURA, "
                                 "SITUACAO, ID_ITEM_TABELA_PCP) VALUES (:id, 1, SYSDATE, 'DEMO', 'A', 11)"),
                  {{"id", kPallet}});
    auto delegate = std::make_shared<labels_test::DelegateGravador>();
    const auto job = p.inicia(p.etiqueta(), delegate);
    // The job's results are read only after this wait; before it the list could still be empty or
    // growing.
    ASSERT_TRUE(JobPlant::espera(job));
    ASSERT_EQ(job->resultados().size(), 1u);
    ASSERT_TRUE(job->resultados()[0].impressa) << job->motivoFim().toStdString();
    caixa = job->resultados()[0].numeroCaixa;
    // The box joins the pallet only now because its number is drawn by the job and is unknown when
    // the pallet is inserted.
    p.c().execute(QStringLiteral("UPDATE ZENTA_PCP.LOTE_ENTRADA SET ID_PALLET = :p WHERE NUMERO_CAIXA = :n"),
                  {{"p", kPallet}, {"n", caixa}});
    // The EAN is read from the plant's table, not written here, so the tests follow the demo data.
    // The length matters further on: a 0 put before 13 digits gives the 14 of a GTIN.
    ean = p.valor(QStringLiteral("SELECT CODIGO_EAN FROM ZENTA_VEN.PRODUTO_EAN WHERE SEQUENCIAL_PRODUTO = 1 AND CODIGO_EMPRESA = 1"
                                 " AND PADRAO = '13'")).toString();
    ASSERT_EQ(ean.size(), 13);
  }

  // Each call gets a graphics store of its own, so a picture can't depend on a graphic that an
  // earlier preview loaded. Errors are not caught here; tests that expect them catch them around
  // this call.
  std::vector<previa::Previa> desenha(const previa::Pedido& pedido) {
    zpl::GraphicStore graficos;
    return previa::desenha(pedido, graficos);
  }

  JobPlant p;
  QString caixa;
  QString ean;
};

// One layout and the pictures expected of it. Both vectors run in parallel: entry i of the widths
// belongs to entry i of the resolutions, so they must have the same length.
struct CasoLayout {
  int layout;
  bool pallet;
  std::vector<int> dpis;        // the pictures, in order
  std::vector<int> larguras;    // their widths
};

TEST_F(PreviaDemo, TodosOsLayoutsDemoComOsCodigosLidosIguaisAosDaCaixa) {
  // arg pads the number to ten places with zeros in base 10, so 900 becomes 0000000900, the exact
  // text the pallet's Code 128 must carry.
  const QString codigoPallet = QStringLiteral("%1").arg(kPallet, 10, 10, QLatin1Char('0'));
  // The widths scale from the 203 dpi picture, not from the nominal dpi: 812 * 1.5 = 1218 and 812
  // * 3 = 2436, whereas four inches at 300 dpi would be 1200. Layout 1 has a single picture, the
  // other two have three each.
  for (const CasoLayout& c : {CasoLayout{1, false, {203}, {812}}, CasoLayout{2, false, {203, 300, 600}, {812, 1218, 2436}},
                              CasoLayout{3, true, {203, 300, 600}, {812, 1218, 2436}}}) {
    // No resolution is requested, which is why every one the layout has is expected back. Either
    // the pallet or the box number is filled in, never both.
    previa::Pedido pedido;
    pedido.idLayout = c.layout;
    if (c.pallet) pedido.idPallet = kPallet;
    else pedido.numeroCaixa = caixa;
    const std::vector<previa::Previa> previas = desenha(pedido);
    // Fatal, because the loop below uses the index of a preview to read the expected vectors; an
    // extra picture would read past their end.
    ASSERT_EQ(previas.size(), c.dpis.size()) << "layout " << c.layout;
    for (size_t i = 0; i < previas.size(); ++i) {
      const previa::Previa& pv = previas[i];
      SCOPED_TRACE(QStringLiteral("layout %1 at %2 dpi").arg(c.layout).arg(pv.dpi).toStdString());
      EXPECT_EQ(pv.dpi, c.dpis[i]);
      EXPECT_TRUE(pv.desenho.warnings.isEmpty()) << pv.desenho.warnings.join(QLatin1Char('\n')).toStdString();
      ASSERT_EQ(pv.desenho.labels.size(), 1u);
      const QImage& img = pv.desenho.labels[0].image;
      EXPECT_EQ(img.width(), c.larguras[i]);
      const auto codigos = lerCodigos(img);
      if (c.pallet) {
        ASSERT_EQ(codigos.size(), 1u);
        EXPECT_EQ(textosDoFormato(codigos, QStringLiteral("Code128")), std::vector<QString>{codigoPallet});
      } else {
        // The total is checked as well as the texts by format. Together they fail on a missing
        // code, a second code of the same format, and a stray symbol of a format nobody asked for.
        ASSERT_EQ(codigos.size(), 2u);
        EXPECT_EQ(textosDoFormato(codigos, QStringLiteral("Code128")), std::vector<QString>{caixa});
        EXPECT_EQ(textosDoFormato(codigos, QStringLiteral("EAN-13")), std::vector<QString>{ean});
      }
    }
  }
}

// Takes the same box through two paths: the layout's query fills the template in SQL, while the
// expected text is put together in C++ from the raw columns. A slip in either formatting makes
// them differ. For instance, a weight of 18.5 must become 001850 and a production day of 15
// December 2026 must become 261215.
TEST_F(PreviaDemo, ModeloGs1DaPlantaComCodigosLidosIguaisAosDadosDaCaixa) {
  // A box template of the kind plants use: GS1-128, ITF-14, GS1 Data Matrix and a QR code made
  // from the box's row by the layout's data query.
  p.layout(40,
           QStringLiteral("SELECT LE.NUMERO_CAIXA AS CAIXA, '0' || EAN.CODIGO_EAN AS GTIN,"
                          " TO_CHAR(LE.PESO * 100, 'FM000000') AS PESO, TO_CHAR(LE.DATA_PRODUCAO, 'YYMMDD') AS PRODUCAO,"
                          " PL.NUMERO_LOTE AS LOTE"
                          "  FROM ZENTA_PCP.LOTE_ENTRADA LE"
                          "  LEFT JOIN ZENTA_PCP.PARAMETRO_LOTE PL ON PL.ID_PARAMETRO_LOTE = LE.ID_PARAMETRO_LOTE"
                          "  JOIN ZENTA_VEN.PRODUTO_EAN EAN ON EAN.SEQUENCIAL_PRODUTO = LE.SEQUENCIAL_PRODUTO"
                          "   AND EAN.CODIGO_EMPRESA = :CODIGO_EMPRESA AND EAN.PADRAO = '13'"
                          " WHERE LE.NUMERO_CAIXA = :NUMERO_CAIXA"),
           1, 1);
  // The Code 128 field uses mode D, which takes the identifiers in parentheses and works out the
  // FNC1 characters itself. The Data Matrix field names _ as its escape and writes FNC1 as _1:
  // once at the start, which marks the symbol as GS1, and once after the lot, whose length varies
  // and so needs a separator before (21).
  const QString gs1 = QStringLiteral("^XA^CI28^PW812^LL1218"
                                     "^FO30,30^BY2^BCN,120,Y,N,N,D^FD(01)<<GTIN>>(3102)<<PESO>>(11)<<PRODUCAO>>(10)<<LOTE>>(21)<<CAIXA>>^FS"
                                     "^FO30,260^BY3^B2N,120,Y,N,N^FD<<GTIN>>^FS"
                                     "^FO30,500^BXN,8,200,,,,_^FD_101<<GTIN>>3102<<PESO>>11<<PRODUCAO>>10<<LOTE>>_121<<CAIXA>>^FS"
                                     "^FO450,500^BQN,2,6^FDQA,CX <<CAIXA>>^FS^XZ");
  // One template is stored, for one resolution, so exactly one preview is expected further down.
  p.modelos(40, gs1);
  const db::Rows linha = p.c().select(
      QStringLiteral("SELECT LE.PESO, LE.DATA_PRODUCAO, PL.NUMERO_LOTE FROM ZENTA_PCP.LOTE_ENTRADA LE"
                     " LEFT JOIN ZENTA_PCP.PARAMETRO_LOTE PL ON PL.ID_PARAMETRO_LOTE = LE.ID_PARAMETRO_LOTE WHERE LE.NUMERO_CAIXA = :n"),
      {{"n", caixa}});
  // Rounds instead of truncating, since a decimal weight held in binary can land just under the
  // whole number once multiplied by 100. The result is padded to six digits, the fixed length of
  // the value after 3102.
  const QString peso = QStringLiteral("%1").arg(qRound(db::toFloat(linha.value(0, QStringLiteral("PESO"))) * 100), 6, 10, QLatin1Char('0'));
  const QString producao = db::toDateTime(linha.value(0, QStringLiteral("DATA_PRODUCAO"))).toString(QStringLiteral("yyMMdd"));
  const QString lote = QString::number(db::toInteger(linha.value(0, QStringLiteral("NUMERO_LOTE"))));
  // The leading zero makes 14 digits. Interleaved 2 of 5 encodes digits in pairs, so the ITF code
  // needs the even count too.
  const QString gtin = QLatin1Char('0') + ean;
  // One expected text serves both GS1 symbols, since the decoder helper gives their content with
  // the identifiers in parentheses whatever the symbology.
  const QString esperado = QStringLiteral("(01)%1(3102)%2(11)%3(10)%4(21)%5").arg(gtin, peso, producao, lote, caixa);

  previa::Pedido pedido;
  pedido.numeroCaixa = caixa;
  pedido.idLayout = 40;
  const auto previas = desenha(pedido);
  ASSERT_EQ(previas.size(), 1u);
  EXPECT_TRUE(previas[0].desenho.warnings.isEmpty()) << previas[0].desenho.warnings.join(QLatin1Char('\n')).toStdString();
  const auto codigos = lerCodigos(previas[0].desenho.labels.at(0).image);
  EXPECT_EQ(textosDoFormato(codigos, QStringLiteral("Code128")), std::vector<QString>{esperado});
  EXPECT_EQ(textosDoFormato(codigos, QStringLiteral("DataMatrix")), std::vector<QString>{esperado});
  EXPECT_EQ(textosDoFormato(codigos, QStringLiteral("ITF")), std::vector<QString>{gtin});
  EXPECT_EQ(textosDoFormato(codigos, QStringLiteral("QRCode")), std::vector<QString>{QStringLiteral("CX ") + caixa});
  // The text alone is not proof: a plain Code 128 that carried the parentheses as ordinary
  // characters would read the same. The flag tells the two apart.
  for (const auto& c : codigos)
    if (c.formato == QLatin1String("Code128") || c.formato == QLatin1String("DataMatrix")) EXPECT_TRUE(c.gs1) << c.formato.toStdString();
}

TEST_F(PreviaDemo, ErrosDoLayoutComOsTextosDoJobEComandoDesconhecidoAvisado) {
  previa::Pedido semCaixa;
  semCaixa.numeroCaixa = QStringLiteral("999999999999");
  EXPECT_THROW(desenha(semCaixa), previa::ErroPrevia);

  previa::Pedido semLayout;
  semLayout.numeroCaixa = caixa;
  semLayout.idLayout = 77;
  // Caught by hand because the wording is checked, which EXPECT_THROW does not do. FAIL marks the
  // case where no exception comes and leaves the test.
  try {
    desenha(semLayout);
    FAIL();
  } catch (const previa::ErroPrevia& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Verifique a existência do Layout Informado(77)!"));
  }

  // A template with a command the renderer does not draw, and one that is malformed.
  p.layout(41, QStringLiteral("SELECT NUMERO_CAIXA FROM ZENTA_PCP.LOTE_ENTRADA WHERE NUMERO_CAIXA = :NUMERO_CAIXA"), 1, 1);
  // The first template serves resolution 1 and the second resolution 2, so one layout gives both
  // outcomes: a command that is only reported, and a coordinate that stops the drawing.
  p.modelos(41, QStringLiteral("^XA^FO10,10^A0N,30,30^FD<<NUMERO_CAIXA>>^FS^FO10,60^B7N,8,5,,,N^FD<<NUMERO_CAIXA>>^FS^XZ"),
            QStringLiteral("^XA^FO10,ten^A0N,30,30^FD<<NUMERO_CAIXA>>^FS^XZ"));
  previa::Pedido desconhecido;
  desconhecido.numeroCaixa = caixa;
  desconhecido.idLayout = 41;
  // Restricts the request to the first template; otherwise the malformed second one would be drawn
  // as well and its error would hide the warning.
  desconhecido.resolucoes = {QStringLiteral("1")};
  const auto previas = desenha(desconhecido);
  ASSERT_EQ(previas.at(0).desenho.warnings.size(), 1);
  EXPECT_TRUE(previas[0].desenho.warnings[0].startsWith(QStringLiteral("^B7 (line 1,"))) << previas[0].desenho.warnings[0].toStdString();
  desconhecido.resolucoes = {QStringLiteral("2")};
  try {
    desenha(desconhecido);
    FAIL();
  } catch (const zpl::RenderError& e) {
    // Column 4 is where ^FO begins, right after the three characters of ^XA. The error is the
    // renderer's own type and reaches the caller without being turned into ErroPrevia.
    EXPECT_TRUE(e.message().startsWith(QStringLiteral("^FO (line 1, column 4): y \"ten\" is not a number"))) << e.what();
  }
}

// ---- The program

QString programa() {
  // The build directory can be given by the environment; without it the program is looked for
  // relative to the running test, one directory above it.
  QString binarios = qEnvironmentVariable("SAIDA_BINARY_DIR");
  if (binarios.isEmpty()) binarios = QCoreApplication::applicationDirPath() + QStringLiteral("/..");
  return binarios + QStringLiteral("/tools/label-preview/label-preview");
}

// What one run of the program left. A status of -1 means it did not finish normally, so it can't
// be mistaken for the codes the tests expect: 0, 1 and 2.
struct Execucao {
  int status = -1;
  QString saida;
  QString erros;
};

Execucao executa(const QStringList& argumentos) {
  QProcess proc;
  proc.start(programa(), argumentos);
  Execucao e;
  // False when the program could not be started and also when it runs past 60 seconds. Either way
  // the caller gets status -1 with both texts empty.
  if (!proc.waitForFinished(60000)) return e;
  // An exit code means something only after a normal exit, so a crash is mapped to -1.
  e.status = proc.exitStatus() == QProcess::NormalExit ? proc.exitCode() : -1;
  e.saida = QString::fromLocal8Bit(proc.readAllStandardOutput());
  e.erros = QString::fromLocal8Bit(proc.readAllStandardError());
  return e;
}

// Everything the preview could have written: sequences, entries, pallets, layout use stamps,
// graphics upload log.
QStringList retrato(JobPlant& p) {
  // Returns the state as lines of text, so two snapshots compare with == and a difference shows
  // the query it came from. Sequences are read from their catalogue; drawing a value would itself
  // change the state being compared.
  QStringList r;
  for (const auto& linha : p.c().select(QStringLiteral("SELECT NAME, LAST_VALUE FROM SYS_SEQUENCES ORDER BY NAME")).rows)
    r << db::toText(linha[0]) + QLatin1Char('=') + db::toText(linha[1]);
  for (const char* sql : {"SELECT COUNT(1) FROM ZENTA_PCP.LOTE_ENTRADA", "SELECT COUNT(1) FROM ZENTA_PCP.PALLET",
                          "SELECT COUNT(1) FROM ZENTA_PCP.SEGUNDA_VIA", "SELECT COUNT(1) FROM ZENTA_PCP.ARQUIVOS_GRF_IMPRESSAO",
                          "SELECT MAX(NVL(REIMPRESSAO, 0)) || '/' || MAX(NVL(SEGUNDA_VIA, 0)) FROM ZENTA_PCP.LOTE_ENTRADA"})
    r << QString::fromLatin1(sql) + QStringLiteral(" = ") + db::toText(p.valor(QString::fromLatin1(sql)));
  for (const auto& linha : p.c().select(QStringLiteral("SELECT ID_LAYOUT_EXP, DATA_ULTIMA_UTILIZACAO FROM ZENTA_VEN.LAYOUT_EXP "
                                                        "ORDER BY ID_LAYOUT_EXP")).rows)
    r << db::toText(linha[0]) + QStringLiteral(" used ") + db::toText(linha[1]);
  return r;
}

TEST_F(PreviaDemo, OProgramaEscreveAsImagensLidasDeVoltaESoLeAPlanta) {
  QTemporaryDir saida;
  // Taken after the fixture has issued the box, so the job's own writes are part of the starting
  // point and only the program's runs lie between the two snapshots.
  const QStringList antes = retrato(p);
  const int usos = labels_test::ContadorUsoLayout::instance().count(2);
  const Execucao e = executa({p.lib.plant.path(), QStringLiteral("--box"), caixa, QStringLiteral("--layout"), QStringLiteral("2"),
                              QStringLiteral("--out"), saida.path()});
  ASSERT_EQ(e.status, 0) << e.erros.toStdString() << e.saida.toStdString();
  for (const int dpi : {203, 300, 600}) {
    // The file name is built from layout, box and resolution, and the program must also print the
    // full path. The picture is then loaded from disk, so what is decoded is what was written.
    const QString arquivo = saida.filePath(QStringLiteral("layout2-caixa%1-%2dpi.png").arg(caixa).arg(dpi));
    EXPECT_TRUE(e.saida.contains(arquivo)) << e.saida.toStdString();
    const QImage img(arquivo);
    ASSERT_FALSE(img.isNull()) << arquivo.toStdString();
    EXPECT_EQ(textosDoFormato(lerCodigos(img), QStringLiteral("Code128")), std::vector<QString>{caixa});
  }
  // The pallet label too, with the layout the pallet's company uses by default.
  const Execucao pallet = executa({p.lib.plant.path(), QStringLiteral("--pallet"), QString::number(kPallet), QStringLiteral("--resolution"),
                                   QStringLiteral("1"), QStringLiteral("--out"), saida.path()});
  ASSERT_EQ(pallet.status, 0) << pallet.erros.toStdString();
  EXPECT_FALSE(QImage(saida.filePath(QStringLiteral("layout3-pallet%1-203dpi.png").arg(kPallet))).isNull()) << pallet.saida.toStdString();

  // Compared after both runs, so box and pallet previews are covered by the same check.
  EXPECT_EQ(retrato(p), antes);
  EXPECT_EQ(labels_test::ContadorUsoLayout::instance().count(2), usos);
}

TEST_F(PreviaDemo, OProgramaTerminaComErroEAvisaOQueNaoDesenha) {
  QTemporaryDir saida;
  const Execucao semCaixa = executa({p.lib.plant.path(), QStringLiteral("--box"), QStringLiteral("1"), QStringLiteral("--out"), saida.path()});
  EXPECT_EQ(semCaixa.status, 1);
  EXPECT_TRUE(semCaixa.erros.contains(QStringLiteral("A caixa 1 não existe."))) << semCaixa.erros.toStdString();

  // A plant with neither box nor pallet is a usage error and ends with 2, which scripts can tell
  // from the 1 of a preview that failed.
  const Execucao uso = executa({p.lib.plant.path()});
  EXPECT_EQ(uso.status, 2);

  // A ZPL file: an unknown command is listed by name, a malformed one is an error.
  QFile desconhecido(saida.filePath(QStringLiteral("teste.zpl")));
  ASSERT_TRUE(desconhecido.open(QIODevice::WriteOnly));
  desconhecido.write("^XA^FO10,10^GB100,50,5^FS\n^B7N,8,5^FDx^FS^XZ");
  // Closing flushes the buffered bytes; the program is another process and would otherwise find an
  // empty file.
  desconhecido.close();
  const Execucao aviso = executa({QStringLiteral("--zpl"), desconhecido.fileName(), QStringLiteral("--out"), saida.path()});
  EXPECT_EQ(aviso.status, 0) << aviso.erros.toStdString();
  // A command that is not drawn is no failure: the notice goes to standard output, the status
  // stays 0 and the picture is still written, named after the ZPL file and at 203 dpi when no
  // resolution is given.
  EXPECT_TRUE(aviso.saida.contains(QStringLiteral("warning: ^B7 (line 2, column 1): not drawn"))) << aviso.saida.toStdString();
  EXPECT_FALSE(QImage(saida.filePath(QStringLiteral("teste-203dpi.png"))).isNull());

  QFile malformado(saida.filePath(QStringLiteral("mal.zpl")));
  ASSERT_TRUE(malformado.open(QIODevice::WriteOnly));
  malformado.write("^XA^FO10,10^GB100,50,5^FS");
  malformado.close();
  const Execucao erro = executa({QStringLiteral("--zpl"), malformado.fileName(), QStringLiteral("--out"), saida.path()});
  EXPECT_EQ(erro.status, 1);
  EXPECT_TRUE(erro.erros.contains(QStringLiteral("^XA (line 1, column 1): the format has no ^XZ"))) << erro.erros.toStdString();
}

}  // namespace
