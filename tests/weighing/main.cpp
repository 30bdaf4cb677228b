#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  // Settings, port map and temporary folder of the run stay inside a fresh folder.
  QTemporaryDir dir;
  qputenv("SAIDA_SETTINGS", dir.filePath(QStringLiteral("station.ini")).toLocal8Bit());
  qputenv("SAIDA_FOLDERS_TEMP", dir.path().toLocal8Bit());
  return RUN_ALL_TESTS();
}
