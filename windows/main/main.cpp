// codicebarre: turns an article number into an EAN-13 / EAN-8 barcode picture.
#include <QApplication>

#include "windows/main/startup.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  codicebarre::PrepareApplication(app);
  codicebarre::CreateWindows();
  return codicebarre::RunProgram();
}
