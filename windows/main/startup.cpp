#include "windows/main/startup.h"

#include <QApplication>

#include "windows/info/form4.h"
#include "windows/main/form1.h"
#include "windows/preview/form2.h"

namespace codicebarre {

void CreateWindows() {
  Form1 = new TForm1();
  Form2 = new TForm2(Form1);
  Form4 = new TForm4();
}

int RunProgram() {
  Form1->show();
  const int code = QApplication::exec();
  // The preview belongs to the main window and goes with it.
  delete Form4;
  Form4 = nullptr;
  delete Form1;
  Form1 = nullptr;
  Form2 = nullptr;
  return code;
}

}  // namespace codicebarre
