// The graphics port dialog and its file .\PORT.INI.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "platform/print/port_dialog.h"
#include "print_test_prompter.h"
#include "print_test_support.h"

using namespace printtest;

namespace {

class PortDialog : public ::testing::Test {
 protected:
  QString portIni() const { return dir.filePath(QStringLiteral("PORT.INI")); }

  QTemporaryDir dir;
  ScopedCurrentDir cwd{dir.path()};
  PrintTestPrompter prompter;
};

TEST_F(PortDialog, ControlsAndCaption) {
  TF_PortaImpressao dialog;
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Porta Impressão"));
  EXPECT_EQ(dialog.btnOk->text(), QStringLiteral("&OK"));
  EXPECT_TRUE(dialog.cbPorta->isEditable());
  QStringList offered;
  for (int i = 0; i < dialog.cbPorta->count(); ++i) offered << dialog.cbPorta->itemText(i);
  EXPECT_EQ(offered, QStringList({"PRN", "TSPRN", "GENERIC", "LPT1", "LPT2", "LPT3", "LPT4", "COM1", "COM2", "COM3", "COM4"}));
}

struct IniCase {
  const char* name;
  const char* content;
  const char* port;
};

class PortIniOnShowing : public PortDialog, public ::testing::WithParamInterface<IniCase> {};

// The port is the first line from its 8th character, trimmed.
TEST_P(PortIniOnShowing, BecomesTheChoice) {
  writeFile(portIni(), GetParam().content);
  TF_PortaImpressao dialog;
  dialog.show();
  EXPECT_EQ(dialog.cbPorta->currentText(), QString::fromLatin1(GetParam().port));
  EXPECT_EQ(print::readGraphicsPort().value_or(QStringLiteral("<none>")), QString::fromLatin1(GetParam().port));
}

INSTANTIATE_TEST_SUITE_P(Files, PortIniOnShowing,
                         ::testing::Values(IniCase{"Plain", "[PORTA] COM3", "COM3"},
                                           IniCase{"SpacesAndMoreLines", "[PORTA]   LPT2  \r\nresto\r\n", "LPT2"},
                                           IniCase{"NoSeparator", "[PORTA]tcp://10.0.0.9:9100", "tcp://10.0.0.9:9100"},
                                           IniCase{"NoPort", "[PORTA]", ""}, IniCase{"Empty", "", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PortDialog, WithoutPortIniTheChoiceStaysEmpty) {
  TF_PortaImpressao dialog;
  dialog.show();
  EXPECT_EQ(dialog.cbPorta->currentText(), QString());
  EXPECT_FALSE(print::readGraphicsPort().has_value());
}

TEST_F(PortDialog, OkWithoutChoiceShowsTheErrorAndStaysOpen) {
  TF_PortaImpressao dialog;
  dialog.show();
  dialog.cbPorta->setEditText(QStringLiteral("   "));
  prompter.expectMessage(QStringLiteral("A porta de impressão não foi selecionada!"), ui::MessageType::Error);
  QTest::mouseClick(dialog.btnOk, Qt::LeftButton);
  EXPECT_TRUE(prompter.allShown());
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_FALSE(QFile::exists(portIni()));
}

TEST_F(PortDialog, OkReplacesPortIniWithoutLineEnd) {
  writeFile(portIni(), "[PORTA] LPT1\r\n[OUTRA] coisa antiga muito mais longa\r\n");
  TF_PortaImpressao dialog;
  dialog.show();
  EXPECT_EQ(dialog.cbPorta->currentText(), QStringLiteral("LPT1"));
  dialog.cbPorta->setEditText(QStringLiteral("COM2"));
  QTest::mouseClick(dialog.btnOk, Qt::LeftButton);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(readFile(portIni()), QByteArray("[PORTA] COM2"));
}

TEST_F(PortDialog, ChoosingAnOfferedPortWritesIt) {
  TF_PortaImpressao dialog;
  dialog.show();
  dialog.cbPorta->setCurrentIndex(dialog.cbPorta->findText(QStringLiteral("GENERIC")));
  QTest::mouseClick(dialog.btnOk, Qt::LeftButton);
  EXPECT_EQ(readFile(portIni()), QByteArray("[PORTA] GENERIC"));
}

TEST_F(PortDialog, PortIniThatCannotBeWrittenIsReportedAndTheDialogStays) {
  QDir().mkpath(portIni() + QStringLiteral("/blocked"));  // a folder where the file should be
  TF_PortaImpressao dialog;
  dialog.show();
  dialog.cbPorta->setEditText(QStringLiteral("COM1"));
  EXPECT_THROW(print::writeGraphicsPort(QStringLiteral("COM1")), std::runtime_error);
  prompter.expectMessage(QStringLiteral("Não foi possível gravar a porta de impressão: %1 cannot be replaced").arg(portIni()),
                         ui::MessageType::Error);
  QTest::mouseClick(dialog.btnOk, Qt::LeftButton);
  EXPECT_TRUE(dialog.isVisible());
}

}  // namespace
