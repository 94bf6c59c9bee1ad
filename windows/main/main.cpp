// codicebarre: turns an article number into an EAN-13 / EAN-8 barcode picture.
#include <QApplication>
#include <QIcon>

#include "windows/main/startup.h"
#include "windows/resources/publisher.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const auto icon = codicebarre::publisher::kProgramIcon;
  app.setWindowIcon(QIcon(QString::fromUtf16(icon.data(), static_cast<qsizetype>(icon.size()))));
  codicebarre::CreateWindows();
  return codicebarre::RunProgram();
}
