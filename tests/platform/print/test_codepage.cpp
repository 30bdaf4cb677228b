// The ANSI code page of print files and port texts.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <stdexcept>

#include "platform/print/codepage.h"
#include "platform/print/transport.h"
#include "print_test_prompter.h"
#include "print_test_support.h"

using namespace printtest;

TEST(AnsiCodePage, DefaultIsWindows1252WithPortugueseAccents) {
  EXPECT_EQ(print::ansiCodePage(), QStringLiteral("Windows-1252"));
  EXPECT_EQ(print::toAnsi(QStringLiteral("ÇçÃãÕõÁáÉéÍíÓóÚúÂâÊêÔôÀà€º")),
            QByteArray("\xc7\xe7\xc3\xe3\xd5\xf5\xc1\xe1\xc9\xe9\xcd\xed\xd3\xf3\xda\xfa\xc2\xe2\xca\xea\xd4\xf4\xc0\xe0\x80\xba"));
  EXPECT_EQ(print::fromAnsi("Su\xedno \x80 \x96"), QStringLiteral("Suíno € –"));
}

TEST(AnsiCodePage, EveryByteSurvivesARoundTrip) {
  QByteArray all;
  for (int b = 0; b < 256; ++b) all.append(static_cast<char>(b));
  EXPECT_EQ(print::toAnsi(print::fromAnsi(all)), all);
}

TEST(AnsiCodePage, CharactersOutsideThePageBecomeQuestionMarks) {
  EXPECT_EQ(print::toAnsi(QStringLiteral("a→b中")), QByteArray("a?b?"));
}

TEST(AnsiCodePage, OtherPagesComeFromTheSetting) {
  ScopedEnv page("SAIDA_PRINTING_ANSI_CODE_PAGE", "ISO-8859-15");
  EXPECT_EQ(print::toAnsi(QStringLiteral("€ç")), QByteArray("\xa4\xe7"));
  EXPECT_EQ(print::fromAnsi("\xa4"), QStringLiteral("€"));
}

TEST(AnsiCodePage, UnknownPageIsAClearError) {
  ScopedEnv page("SAIDA_PRINTING_ANSI_CODE_PAGE", "Klingon-7");
  try {
    print::toAnsi(QStringLiteral("x"));
    FAIL() << "no error";
  } catch (const std::invalid_argument& e) {
    EXPECT_NE(std::string(e.what()).find("Klingon-7"), std::string::npos) << e.what();
  }
  // The transport reports it as a failed connection instead of sending garbage.
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("label.prn"));
  writeFile(file, "^XA\n^XZ\n");
  const QString device = dir.filePath(QStringLiteral("device.out"));
  PrintTestPrompter prompter;
  prompter.expectStandard(QStringLiteral("Problemas ao abrir conexão com a porta %1 da impressora !").arg(device), 20);
  EXPECT_TRUE(print::EnviaArquivoPorta(file, device));
}
