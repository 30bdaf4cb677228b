// Entry point of every test program: a QApplication on the offscreen platform (widget tests
// need one; the others do not mind) with settings isolated from the developer's own file,
// then GoogleTest.
#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
#ifdef SAIDA_BINARY_DIR_DEFAULT
  if (qEnvironmentVariableIsEmpty("SAIDA_SOURCE_DIR")) qputenv("SAIDA_SOURCE_DIR", SAIDA_SOURCE_DIR_DEFAULT);
  if (qEnvironmentVariableIsEmpty("SAIDA_BINARY_DIR")) qputenv("SAIDA_BINARY_DIR", SAIDA_BINARY_DIR_DEFAULT);
#endif
  QTemporaryDir settingsDir;
  qputenv("SAIDA_SETTINGS", settingsDir.filePath(QStringLiteral("station.ini")).toLocal8Bit());
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
