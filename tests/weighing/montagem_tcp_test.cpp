#include "weighing/balanca.h"

#include <gtest/gtest.h>

using namespace weighing;

namespace {

TBalanca tcp(qint32 inicio = 2, qint16 tamanho = 0) {
  TBalanca b;
  b.setCaracterInicioString(inicio);
  b.setTamanhoBuffer(tamanho);
  return b;
}

QString corpo(int n, char c = 'a') { return QString(n, QLatin1Char(c)); }

}  // namespace

TEST(TcpAssembly, FrameAfterTheStartCharacterAndRestKept) {
  TBalanca b = tcp();
  // 30 characters, start character at position 3.
  const QString recebido = "xy" + QString(QChar(2)) + "ABCDEFGHIJKLMNOPQRSTUVWXY" + "zw";
  ASSERT_EQ(recebido.size(), 30);
  EXPECT_EQ(b.geraStringLeitura(recebido), "ABCDEFGHIJKLMNOPQRSTUVWXY");
  EXPECT_EQ(b.bufferTcp(), "zw");
}

TEST(TcpAssembly, WaitsForEnoughCharacters) {
  TBalanca b = tcp();
  EXPECT_EQ(b.geraStringLeitura(QString(QChar(2)) + corpo(10)), "");
  EXPECT_EQ(b.geraStringLeitura(corpo(10)), "");
  EXPECT_EQ(b.geraStringLeitura(corpo(4, 'b')), "");   // 24 after the start
  EXPECT_EQ(b.geraStringLeitura(corpo(1, 'c')), corpo(20) + corpo(4, 'b') + "c");
  EXPECT_EQ(b.bufferTcp(), "");
  EXPECT_EQ(b.geraStringLeitura(u""), "");
}

TEST(TcpAssembly, IncompleteFrameDropsWhatPrecedesTheStart) {
  TBalanca b = tcp();
  EXPECT_EQ(b.geraStringLeitura(corpo(20, 'n') + QChar(2) + corpo(10)), "");
  EXPECT_EQ(b.bufferTcp(), QString(QChar(2)) + corpo(10));
}

TEST(TcpAssembly, OneFramePerReceive) {
  TBalanca b = tcp(2, 3);
  const QString s = QString(QChar(2));
  EXPECT_EQ(b.geraStringLeitura(s + "111" + s + "222" + s + "333"), "111");
  EXPECT_EQ(b.geraStringLeitura(u""), "222");
  EXPECT_EQ(b.geraStringLeitura(u""), "333");
  EXPECT_EQ(b.geraStringLeitura(u""), "");
}

TEST(TcpAssembly, StreamWithoutStartCharacterIsCutToItsLast200Characters) {
  TBalanca b = tcp();
  for (int i = 0; i < 50; ++i) EXPECT_EQ(b.geraStringLeitura(corpo(37, char('a' + i % 26))), "");
  EXPECT_EQ(b.bufferTcp().size(), TBalanca::kLimiteBufferTcp);
  EXPECT_TRUE(b.bufferTcp().endsWith(corpo(37, char('a' + 49 % 26))));
}

TEST(TcpAssembly, StartCodeOutsideTheCharacterRangeNeverMatches) {
  TBalanca b = tcp(0x10002);
  EXPECT_EQ(b.geraStringLeitura(QString(QChar(2)) + corpo(30)), "");
  TBalanca n = tcp(-1);
  EXPECT_EQ(n.geraStringLeitura(QString(QChar(0xffff)) + corpo(30)), "");
}

TEST(TcpAssembly, NegativeFrameLengthUsesTheDefault) {
  TBalanca b = tcp(2, -5);
  EXPECT_EQ(b.tamanhoQuadroTcp(), 25);
  EXPECT_EQ(b.geraStringLeitura(QString(QChar(2)) + corpo(25)), corpo(25));
}

TEST(TcpAssembly, FramesFeedTheGenericRoutineWithPositionsAfterTheStart) {
  TBalanca b = tcp(2, 8);
  b.setPosicaoInicioPeso(1);
  b.setTamanhoPeso(6);
  b.setCasasDecimaisPeso(3);
  b.setPosicaoCaracterEstabilizacao(7);
  b.setCaracterPesoEstavel("S");
  b.setUtilizaEstabilizacaoBalanca(1);
  const QString quadro = b.geraStringLeitura(QString(QChar(2)) + "012345S\x03");
  b.processarString(quadro);
  EXPECT_DOUBLE_EQ(b.Peso(), 12.345);
  EXPECT_TRUE(b.PesoEstavel());
}
