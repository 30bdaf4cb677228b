// Label pictures: the bar codes of ZPL fields read back with a decoder, the geometry of fields,
// boxes, graphics and text, what is reported as not drawn, and the malformed streams refused.
#include "labels/render/zpl_render.h"
#include "support/leitor_codigos.h"
#include "support/nome_caso.h"

#include <QPainter>
#include <gtest/gtest.h>

using test_support::lerCodigos;

namespace {

// Without a store the graphics pointer is null, so only tests that pass their own can carry a
// graphic from one stream to the next.
zpl::Rendering desenha(const QByteArray& zpl, int dpi = 203, zpl::GraphicStore* graficos = nullptr) {
  return zpl::render(zpl, {.dpi = dpi, .graphics = graficos});
}

// Splits the picture at mid grey, so the lighter edge pixels of smoothed text do not count as ink.
bool preto(const QImage& img, int x, int y) { return qGray(img.pixel(x, y)) < 128; }

// The smallest rectangle holding every black pixel.
QRect tinta(const QImage& img) {
  // Starts as a null rectangle, which united replaces by the first black pixel, so a blank picture
  // returns an empty one. In a QRect, right and bottom are the last pixel covered: 100 wide from
  // 30 ends at 129.
  QRect r;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (preto(img, x, y)) r = r.united(QRect(x, y, 1, 1));
  return r;
}

// ---- Bar codes: what the decoder reads equals what the field carries.

struct CasoCodigo {
  const char* nome;
  const char* campo;     // the field, placed by the test at 40,40
  const char* formato;   // as the decoder names it
  const char* lido;      // the content read back
  // Set for symbols that must be recognised as GS1; their expected content is then written with
  // identifiers in parentheses.
  bool gs1 = false;
};

class CodigoLido : public ::testing::TestWithParam<CasoCodigo> {};

// Draws each field at three resolutions on a label of the same dots and reads it back. One symbol
// must be found and no warning given, so a field that is drawn but also complained about fails.
TEST_P(CodigoLido, ODecodificadorLeOQueOCampoCarrega) {
  const CasoCodigo& c = GetParam();
  for (const int dpi : {203, 300, 600}) {
    const QByteArray zpl = QByteArray("^XA^PW1200^LL900^FO40,40") + c.campo + "^FS^XZ";
    const zpl::Rendering r = desenha(zpl, dpi);
    ASSERT_EQ(r.labels.size(), 1u);
    EXPECT_TRUE(r.warnings.isEmpty()) << r.warnings.join(QLatin1Char('\n')).toStdString();
    const auto codigos = lerCodigos(r.labels[0].image);
    ASSERT_EQ(codigos.size(), 1u) << c.campo << " at " << dpi << " dpi";
    EXPECT_EQ(codigos[0].formato, QLatin1String(c.formato));
    EXPECT_EQ(codigos[0].texto, QString::fromUtf8(c.lido)) << c.campo;
    EXPECT_EQ(codigos[0].gs1, c.gs1) << c.campo;
  }
}

// Check digits in the expected texts are computed by the renderer. For EAN-13, 789100000001 weighs
// 7 + 24 + 9 + 3 + 3 = 46, so 4 is added; the ITF digits 1234567 weigh 60 and get 0. In Code 128
// fields >: and >; start subsets B and C, >8 is FNC1, >0 is a literal > and >= is ~. In the manual
// QR field the A after the comma names the alphanumeric mode and is not part of the content.
INSTANTIATE_TEST_SUITE_P(
    Simbologias, CodigoLido,
    ::testing::Values(
        CasoCodigo{"code128 subset B", "^BY2^BCN,100,Y,N,N^FD000000001007", "Code128", "000000001007"},
        CasoCodigo{"code128 subset C", "^BY2^BCN,100,Y,N,N^FD>;000000001007", "Code128", "000000001007"},
        CasoCodigo{"code128 invocation codes", "^BY2^BCN,100,N,N,N^FD>:A>0B>=C", "Code128", "A>B~C"},
        CasoCodigo{"code128 automatic", "^BY2^BCN,100,Y,N,N,A^FDCX12345678", "Code128", "CX12345678"},
        CasoCodigo{"gs1-128 with FNC1", "^BY2^BCN,100,Y,N,N^FD>;>80107891000000014310200203511251218>810A2401>821000000001007",
                   "Code128", "(01)07891000000014(3102)002035(11)251218(10)A2401(21)000000001007", true},
        CasoCodigo{"gs1-128 mode D", "^BY2^BCN,100,Y,N,N,D^FD(01)07891000000014(10)2401", "Code128",
                   "(01)07891000000014(10)2401", true},
        CasoCodigo{"ucc case mode", "^BY2^BCN,100,Y,N,N,U^FD0078910000000000001", "Code128", "(00)789100000000000010", true},
        CasoCodigo{"ean-13", "^BY3^BEN,90,Y,N^FD789100000001", "EAN-13", "7891000000014"},
        CasoCodigo{"itf-14", "^BY3^B2N,120,Y,N,N^FD17891000000019", "ITF", "17891000000019"},
        CasoCodigo{"itf check digit", "^BY3^B2N,120,Y,N,Y^FD1234567", "ITF", "12345670"},
        CasoCodigo{"qr code", "^BQN,2,5^FDQA,ZENTA 000000001007", "QRCode", "ZENTA 000000001007"},
        CasoCodigo{"qr manual mode", "^BQN,2,5^FDHM,AZENTA-1007", "QRCode", "ZENTA-1007"},
        CasoCodigo{"data matrix", "^BXN,8,200^FDZENTA-000000001007", "DataMatrix", "ZENTA-000000001007"},
        CasoCodigo{"gs1 data matrix", "^BXN,8,200,,,,_^FD_10107891000000014" "10A2401_121000000001007", "DataMatrix",
                   "(01)07891000000014(10)A2401(21)000000001007", true},
        CasoCodigo{"code128 rotated", "^BY2^BCR,100,Y,N,N^FD000000001007", "Code128", "000000001007"},
        CasoCodigo{"code128 inverted", "^BY2^BCI,100,Y,N,N^FD000000001007", "Code128", "000000001007"},
        CasoCodigo{"code128 hex escapes", "^BY2^BCN,100,Y,N,N^FH^FD_30_30_31_30_30_37", "Code128", "001007"}),
    [](const auto& i) { return test_support::nomeDeCaso(i.param.nome, i.index); });

TEST(ZplCodigos, OCodigoUsaALarguraDeModuloEAAlturaPedidas) {
  // ^BY3 with height 90: Code 128 subset B of 12 characters is 11 * (12 + 2) + 13 = 167 modules.
  const zpl::Rendering r = desenha("^XA^PW800^LL300^FO20,30^BY3^BCN,90,N,N,N^FD000000001007^FS^XZ");
  // The ink box starts exactly at the field origin, so the bar code adds no quiet zone of its own.
  // The text line is switched off; with it the height would exceed the 90 dots of the bars. The
  // width comes to 501 dots.
  const QRect t = tinta(r.labels[0].image);
  EXPECT_EQ(t.left(), 20);
  EXPECT_EQ(t.top(), 30);
  EXPECT_EQ(t.height(), 90);
  EXPECT_EQ(t.width(), 167 * 3) << "start and stop patterns begin and end with a bar";
}

// ---- Geometry

TEST(ZplGeometria, CaixaComBordaDaEspessuraPedidaNaPosicaoDaOrigemMaisOInicioDaEtiqueta) {
  // The label home is added to the field origin: 10 + 20 = 30 across and 5 + 30 = 35 down.
  const zpl::Rendering r = desenha("^XA^PW300^LL200^LH10,5^FO20,30^GB100,50,3^FS^XZ");
  const QImage& img = r.labels[0].image;
  EXPECT_EQ(img.size(), QSize(300, 200));
  EXPECT_EQ(tinta(img), QRect(30, 35, 100, 50));
  // A border of 3 covers columns 30 to 32 and rows 35 to 37, so (32, 37) is its last dot at that
  // corner and (33, 38) the first white one inside.
  EXPECT_TRUE(preto(img, 32, 37));     // inside the border
  EXPECT_FALSE(preto(img, 33, 38));    // past it
  EXPECT_FALSE(preto(img, 80, 60));    // the box is hollow
}

TEST(ZplGeometria, CampoReversoInverteOQueEstaPorBaixo) {
  // A thickness equal to the side makes each box solid. They cover columns 0 to 99 and 50 to 149,
  // so the four probes fall on the first alone, the overlap, the second alone and neither.
  const zpl::Rendering r = desenha("^XA^PW200^LL100^FO0,0^GB100,100,100^FS^FO50,0^FR^GB100,100,100^FS^XZ");
  const QImage& img = r.labels[0].image;
  EXPECT_TRUE(preto(img, 25, 50));     // first box only
  EXPECT_FALSE(preto(img, 75, 50));    // both: inverted back to white
  EXPECT_TRUE(preto(img, 125, 50));    // reversed box over white
  EXPECT_FALSE(preto(img, 175, 50));
}

TEST(ZplGeometria, FtPoeALinhaDeBaseFoPoeOTopoDoCampo) {
  const QImage ft = desenha("^XA^PW400^LL200^FT50,120^A0N,40,40^FDHHH^FS^XZ").labels[0].image;
  const QImage fo = desenha("^XA^PW400^LL200^FO50,120^A0N,40,40^FDHHH^FS^XZ").labels[0].image;
  const QRect a = tinta(ft);
  const QRect b = tinta(fo);
  // The baseline is at row 120, so the last row of ink in letters without descenders is 119. One
  // dot either way is left for the rounding of the glyph outlines.
  EXPECT_NEAR(a.bottom(), 119, 1) << "capitals sit on the baseline";
  EXPECT_GE(b.top(), 120);
  // With ^FO the same 120 is the top of the field, and letters 40 dots high must end before row
  // 160.
  EXPECT_LT(b.bottom(), 160);
  EXPECT_NEAR(a.height(), b.height(), 1);
  // The tolerance leaves room for the blank space a font keeps to the left of a letter.
  EXPECT_NEAR(a.left(), 50, 4);
}

// Turning by 90 degrees must swap width and height. The origin still names the upper left corner
// of the turned field, so no ink may fall to the left of or above 100,100.
TEST(ZplGeometria, CampoGiradoOcupaOQuadroGirado) {
  const QRect normal = tinta(desenha("^XA^PW600^LL600^FO100,100^A0N,40,40^FDLABEL^FS^XZ").labels[0].image);
  const QRect girado = tinta(desenha("^XA^PW600^LL600^FO100,100^A0R,40,40^FDLABEL^FS^XZ").labels[0].image);
  EXPECT_NEAR(girado.width(), normal.height(), 2);
  EXPECT_NEAR(girado.height(), normal.width(), 2);
  EXPECT_GE(girado.left(), 100);
  EXPECT_GE(girado.top(), 100);
}

// Compares whole pictures instead of text: the same word must give identical pixels whether its
// accents arrive as UTF-8 (c3 a7), as code page 1252 (e7) or as escapes under ^FH. Those escapes
// stand for bytes, which are then decoded under the ^CI in force.
TEST(ZplGeometria, OMesmoTextoEmUtf8Cp1252EEscapesHexadecimaisDaAMesmaImagem) {
  const QByteArray utf8 = QByteArray("^XA^PW500^LL100^CI28^FO10,10^A0N,40,40^FDProdu") + "\xc3\xa7\xc3\xa3o" + "^FS^XZ";
  const QByteArray cp1252 = QByteArray("^XA^PW500^LL100^CI27^FO10,10^A0N,40,40^FDProdu") + "\xe7\xe3o" + "^FS^XZ";
  const QByteArray hex = "^XA^PW500^LL100^CI28^FO10,10^A0N,40,40^FH^FDProdu_C3_A7_C3_A3o^FS^XZ";
  const QByteArray ascii = "^XA^PW500^LL100^CI28^FO10,10^A0N,40,40^FDProducao^FS^XZ";
  const QImage a = desenha(utf8).labels[0].image;
  EXPECT_EQ(a, desenha(cp1252).labels[0].image);
  EXPECT_EQ(a, desenha(hex).labels[0].image);
  // Guards the comparisons above, which would also hold if each of the pictures were blank or lost
  // its accents.
  EXPECT_NE(a, desenha(ascii).labels[0].image) << "the accents are drawn";
}

TEST(ZplGeometria, BlocoQuebraAsLinhasNaLarguraECortaAsQueSobram) {
  const QByteArray doisEmDuas = "^XA^PW400^LL300^FO10,10^A0N,40,40^FB380,2,0,L^FDCONTRA FILE BOVINO RESFRIADO^FS^XZ";
  const zpl::Rendering r = desenha(doisEmDuas);
  EXPECT_TRUE(r.warnings.isEmpty()) << r.warnings.join(QLatin1Char('\n')).toStdString();
  const QRect t = tinta(r.labels[0].image);
  // Capitals of a 40-dot font stay under 45 dots on one line, so more than 60 can only be two
  // lines. The right limit is the origin plus the block width, 10 + 380 = 390.
  EXPECT_GT(t.height(), 60) << "two lines";
  EXPECT_LE(t.right(), 390);

  const zpl::Rendering cortado = desenha("^XA^PW400^LL300^FO10,10^A0N,40,40^FB380,1,0,L^FDCONTRA FILE BOVINO RESFRIADO^FS^XZ");
  // The text needs two lines and the block allows one. The rest is left out, not squeezed in or
  // printed over, and the warning says how many lines were lost.
  ASSERT_EQ(cortado.warnings.size(), 1);
  EXPECT_TRUE(cortado.warnings[0].startsWith(QStringLiteral("^FD (line 1"))) << cortado.warnings[0].toStdString();
  EXPECT_TRUE(cortado.warnings[0].contains(QStringLiteral("1 lines not drawn")));
  EXPECT_LT(tinta(cortado.labels[0].image).height(), 45);

  // "\&" starts a line of its own.
  const QRect quebra = tinta(desenha("^XA^PW400^LL300^FO10,10^A0N,40,40^FB380,2,0,L^FDA\\&B^FS^XZ").labels[0].image);
  EXPECT_GT(quebra.height(), 60);
}

TEST(ZplGeometria, GraficoCarregadoComDgEChamadoComXgAmpliado) {
  // 2 rows of 1 byte: 10000001 and 11111111; compressed and plain data give the same bitmap.
  zpl::GraphicStore memoria;
  // The second form leaves out drive and extension and ends in !, which fills the rest of the row
  // with ones. Both uploads must end up under the same stored name, so the recall by full name
  // finds either.
  for (const QByteArray dg : {QByteArray("~DGR:LOGO.GRF,2,1,81FF"), QByteArray("~DGLOGO,2,1,81!")}) {
    const zpl::Rendering r = desenha(dg + "^XA^PW100^LL50^FO10,20^XGR:LOGO.GRF,2,3^FS^XZ", 203, &memoria);
    ASSERT_TRUE(r.warnings.isEmpty()) << r.warnings.join(QLatin1Char('\n')).toStdString();
    const QImage& img = r.labels[0].image;
    // One byte is 8 dots wide, doubled to 16, and the two rows tripled give 6.
    EXPECT_EQ(tinta(img), QRect(10, 20, 16, 6)) << dg.toStdString();
    EXPECT_TRUE(preto(img, 10, 20));
    // Each bit is two dots wide, so column 12 belongs to the second bit of 10000001, a zero, and
    // column 25 to the last bit, a one.
    EXPECT_FALSE(preto(img, 12, 20));    // the 0 bits leave the label white
    EXPECT_TRUE(preto(img, 25, 20));
    EXPECT_TRUE(preto(img, 17, 24));     // second row, magnified 3 times down
  }
  // The graphic stays in the printer's memory for later labels.
  EXPECT_EQ(memoria.names(), QStringList{QStringLiteral("R:LOGO.GRF")});
  EXPECT_FALSE(tinta(desenha("^XA^PW100^LL50^FO0,0^XGLOGO^FS^XZ", 203, &memoria).labels[0].image).isEmpty());
}

TEST(ZplGeometria, CompressaoDoGrfDaOMesmoBitmapQueOsDadosPorExtenso) {
  struct Caso {
    const char* comprimido;
    const char* extenso;
    // Both sizes are in bytes: the whole graphic, then one row.
    int total;
    int linha;
  };
  // G..Y repeat 1..19 times, g..z 20..400 times, ',' fills the row with 0, '!' with 1, ':' repeats
  // the previous row.
  for (const Caso& c : {Caso{"J0FF,:", "0000FF00FF00", 6, 2}, Caso{"I8!", "888FFFFF", 4, 4},
                        Caso{"hF", "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF", 20, 20},
                        Caso{"hHF", "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF", 21, 21}}) {
    // Traced for the first case, with rows of 4 digits: J0 gives 0000, FF followed by a comma
    // gives FF00, and the colon repeats that row, so 0000FF00FF00. In the last case h and H add up
    // to 40 + 2 = 42 digits, which are 21 bytes.
    const QImage a = zpl::decodeGraphic(c.comprimido, c.total, c.linha);
    const QImage b = zpl::decodeGraphic(c.extenso, c.total, c.linha);
    // Checked first because two null images would compare equal. The first case must be 2 * 8 = 16
    // wide and 6 / 2 = 3 high.
    ASSERT_EQ(a.size(), QSize(c.linha * 8, c.total / c.linha)) << c.comprimido;
    EXPECT_EQ(a, b) << c.comprimido;
  }
}

// Follows what carries over between formats of one stream: the width does, while the quantity goes
// back to 1. With no sizes given at 300 dpi, the width is 4 * 300 = 1200 and the height 500, set
// by the box because it is more than the one-inch minimum of 300.
TEST(ZplEtiquetas, CadaFormatoEUmaEtiquetaComSuaQuantidadeETamanho) {
  const zpl::Rendering r = desenha("^XA^PW400^LL200^PQ3^FO0,0^GB10,10,10^FS^XZ^XA^LL300^FO0,0^GB10,10,10^FS^XZ", 203);
  ASSERT_EQ(r.labels.size(), 2u);
  EXPECT_EQ(r.labels[0].quantity, 3);
  EXPECT_EQ(r.labels[0].image.size(), QSize(400, 200));
  EXPECT_EQ(r.labels[1].quantity, 1);
  EXPECT_EQ(r.labels[1].image.size(), QSize(400, 300)) << "^PW stays for the next format";
  // Without ^PW/^LL: 4 inches wide, as long as the fields (at least an inch).
  EXPECT_EQ(desenha("^XA^FO0,0^GB10,500,10^FS^XZ", 300).labels[0].image.size(), QSize(1200, 500));
  // A stream of only a graphic upload draws no label.
  EXPECT_TRUE(desenha("~DGR:A.GRF,1,1,FF").labels.empty());
}

// ---- What is not drawn, and what is refused

struct CasoAviso {
  // One stream with a single thing to report. The start of the warning names the command, the
  // other text its reason.
  const char* nome;
  const char* zpl;
  const char* aviso;     // the warning starts with this
  const char* contem;    // and holds this
};

class AvisoDeComando : public ::testing::TestWithParam<CasoAviso> {};

// A notice must not cost the label, and each cause must give exactly one notice, so a skipped
// command may not set off further warnings from the data that followed it.
TEST_P(AvisoDeComando, OComandoNaoDesenhadoEAvisadoPeloNome) {
  const CasoAviso& c = GetParam();
  const zpl::Rendering r = desenha(c.zpl);
  ASSERT_EQ(r.labels.size(), 1u);
  ASSERT_EQ(r.warnings.size(), 1) << r.warnings.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(r.warnings[0].startsWith(QLatin1String(c.aviso))) << r.warnings[0].toStdString();
  EXPECT_TRUE(r.warnings[0].contains(QLatin1String(c.contem))) << r.warnings[0].toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Avisos, AvisoDeComando,
    ::testing::Values(
        CasoAviso{"unknown command", "^XA^FO10,10^A0N,30,30^FDa^FS\n^B7N,10,0,,,N^FDpdf^FS^XZ", "^B7 (line 2, column 1)", "not drawn"},
        CasoAviso{"units", "^XA^MUd,300,300^FO10,10^GB5,5,5^FS^XZ", "^MU (line 1, column 4)", "not drawn"},
        CasoAviso{"missing graphic", "^XA^FO10,10^XGR:NOPE.GRF,1,1^FS^XZ", "^XG", "R:NOPE.GRF is not stored"},
        CasoAviso{"ean with letters", "^XA^FO10,10^BEN,90,Y,N^FDABC^FS^XZ", "^BE", "EAN-13 wants digits"},
        CasoAviso{"field past the edge", "^XA^PW200^LL100^FO150,10^GB100,10,10^FS^XZ", "^GB", "past the label's edge"},
        CasoAviso{"field without ^FS", "^XA^FO10,10^A0N,20,20^FDa^XZ", "^FD", "without ^FS"},
        CasoAviso{"font file", "^XA^FO10,10^A@N,30,30,E:ARI000.TTF^FDa^FS^XZ", "^A@", "E:ARI000.TTF"},
        CasoAviso{"outside a format", "^FO1,1^XA^FO10,10^GB5,5,5^FS^XZ", "^FO", "outside a format"}),
    [](const auto& i) { return test_support::nomeDeCaso(i.param.nome, i.index); });

// Settings for speed, darkness, media and the like change nothing in a picture, so they stay
// silent. ~HS comes after ^XZ, and being outside a format is no reason for a notice either.
TEST(ZplAvisos, ComentariosEAjustesDaImpressoraNaoSaoAvisados) {
  const zpl::Rendering r = desenha("^XA^FXlogo^PR4^MD10~SD15^MNY^MTT^FO10,10^GB5,5,5^FS^XZ~HS");
  EXPECT_TRUE(r.warnings.isEmpty()) << r.warnings.join(QLatin1Char('\n')).toStdString();
}

struct CasoErro {
  const char* nome;
  const char* zpl;
  const char* contem;
};

class ZplMalFormado : public ::testing::TestWithParam<CasoErro> {};

// Catches only the renderer's own error, so another exception type fails the case. The test prints
// the stream when it was accepted.
TEST_P(ZplMalFormado, ErroClaroComOComandoEALinha) {
  const CasoErro& c = GetParam();
  try {
    desenha(c.zpl);
    FAIL() << "accepted: " << c.zpl;
  } catch (const zpl::RenderError& e) {
    EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.contem))) << e.what();
  }
}

// Most of these texts include the position, which is what lets someone find the mistake in a long
// template. In the last case the size is the problem: 32000 by 32000 would be 1,024,000,000 dots,
// and it must be refused before anything is drawn.
INSTANTIATE_TEST_SUITE_P(
    Erros, ZplMalFormado,
    ::testing::Values(CasoErro{"coordinate not a number", "^XA\n^FO10,abc^FDx^FS\n^XZ", "^FO (line 2, column 1): y \"abc\" is not a number"},
                      CasoErro{"format without end", "^XA^FO10,10^FDx^FS", "^XA (line 1, column 1): the format has no ^XZ"},
                      CasoErro{"format inside a format", "^XA^FO1,1^FDa^FS\n^XA^XZ", "^XA (line 2, column 1): a new format inside"},
                      CasoErro{"module width out of range", "^XA^BY11^XZ", "module width 11 is out of 1..10"},
                      CasoErro{"orientation", "^XA^A0Q,20^FDx^FS^XZ", "orientation \"Q\" is not one of NRIB"},
                      CasoErro{"negative origin", "^XA^FO-5,10^FDx^FS^XZ", "x -5 is out of 0..32000"},
                      CasoErro{"graphic not hexadecimal", "~DGR:A.GRF,2,1,ZZ", "~DG (line 1, column 1)"},
                      CasoErro{"label too large", "^XA^PW32000^LL32000^XZ", "too large to draw"}),
    [](const auto& i) { return test_support::nomeDeCaso(i.param.nome, i.index); });

// The sample mixes text, bar codes, a box and a graphic, so cuts fall inside commands, parameters,
// escapes and hexadecimal data. Its graphic is incomplete even uncut: G0! and the colon give two
// rows of the four announced.
TEST(ZplMalFormado, BytesQuaisquerNuncaDerrubamORenderizador) {
  // A few streams cut at every length: each draws or is refused with RenderError.
  const QByteArray base = "^XA^CI28^PW400^LL300^FO10,10^A0N,30,30^FB300,2,0,C^FH^FDa_41b^FS^FO10,100^BY2^BCN,50,Y,N,N^FD>;>801078910000000"
                          "14^FS^FO300,100^BQN,2,3^FDQA,x^FS^FO10,200^GB50,50,5,B,3^FS~DGR:A.GRF,4,1,G0!:^FO200,200^XGA,2,2^FS^XZ";
  // Runs from the empty stream to the full one, both included.
  for (int n = 0; n <= base.size(); ++n) {
    try {
      desenha(base.left(n));
    } catch (const zpl::RenderError&) {
    }
  }
  // Getting here is the whole check; any other exception or a crash ends the test sooner.
  SUCCEED();
}

}  // namespace
