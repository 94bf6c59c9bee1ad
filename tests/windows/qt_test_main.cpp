// main() for window tests: widgets need a QApplication before the first test runs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

int main(int argc, char** argv) {
  // The build lists the tests by running this executable, without ctest's environment: with no
  // display there, the default platform would abort before a single test is named.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Qt's file dialog keeps its history in the user's configuration (QtProject.conf): the tests
  // keep theirs in a folder of their own, removed when they end.
  QTemporaryDir config;
  if (config.isValid()) qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
