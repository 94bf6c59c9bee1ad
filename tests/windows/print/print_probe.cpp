// Prints through the print window's own path, as a clerk would from the window, except that the
// printer is named here instead of being picked in Qt's print dialog. Run in a process of its own
// so that the print system's environment (CUPS_SERVER) is set before Qt first reads its printers.
//   print_probe SETTINGS_DIR PRINTER CODE (SHEET|WxH) START COPIES OFFSET_X OFFSET_Y [NAME PRICE]
// Writes "dpi=N" (the resolution printed at) and exits 0 when the window reported no error.
// PRINT_PROBE_LANGUAGE=zpl|tspl|epl|pagine picks the printer's language in the window's own
// list (a raw queue's choice), PRINT_PROBE_HEAD=203|300|600 its head's resolution.
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrinter>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTest>
#include <cstdio>

#include "windows/print/print_form.h"

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QStringList a = app.arguments();
  if (a.size() != 9 && a.size() != 11) {
    std::fprintf(stderr, "uso: print_probe SETTINGS PRINTER CODE FOGLIO|LxA START COPIE X Y\n");
    return 2;
  }
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, a[1]);
  using codicebarre::TPrintForm;
  TPrintForm form;
  form.show();
  form.SetCode(a[3].toStdU16String());
  const int sheet = form.SheetCombo->findData(a[4]);
  if (sheet >= 0) {
    form.SheetCombo->setCurrentIndex(sheet);
  } else {
    const QStringList size = a[4].split('x');
    form.SheetCombo->setCurrentIndex(form.RollIndex());
    form.RollWidthEdit->setValue(size.value(0).toDouble());
    form.RollHeightEdit->setValue(size.value(1).toDouble());
  }
  form.Update();
  form.SetPrinter(a[2]);
  form.StartEdit->setValue(a[5].toInt());
  form.CopiesEdit->setValue(a[6].toInt());
  form.OffsetXEdit->setValue(a[7].toDouble());
  form.OffsetYEdit->setValue(a[8].toDouble());
  if (a.size() == 11) {
    form.NameEdit->setText(a[9]);
    form.PriceEdit->setText(a[10]);
  }
  if (const QString language = qEnvironmentVariable("PRINT_PROBE_LANGUAGE"); !language.isEmpty()) {
    if (!form.LanguageCombo->isEnabled()) {
      std::fprintf(stderr, "Linguaggio deciso dal driver: %s\n",
                   form.LanguageCombo->currentData().toString().toUtf8().constData());
      return 1;
    }
    form.LanguageCombo->setCurrentIndex(form.LanguageCombo->findData(language));
  }
  if (const QString head = qEnvironmentVariable("PRINT_PROBE_HEAD"); !head.isEmpty())
    form.HeadDpiCombo->setCurrentIndex(form.HeadDpiCombo->findData(head.toInt()));
  form.Update();
  std::printf("linguaggio=%s\n", form.LanguageCombo->currentData().toString().toUtf8().constData());
  std::printf("riga=%s\n", form.PrinterLabel->text().toUtf8().constData());
  double dpi = 0;
  form.ChoosePrinter = [&](QPrinter& printer) {
    printer.setPrinterName(a[2]);
    dpi = printer.resolution();
    return true;
  };
  if (!form.PrintButton->isEnabled()) {
    std::fprintf(stderr, "Stampa… disabilitato\n");
    return 1;
  }
  QTest::mouseClick(form.PrintButton, Qt::LeftButton);
  if (auto* box = form.findChild<QMessageBox*>(TPrintForm::kErrorBox); box && box->isVisible()) {
    std::fprintf(stderr, "%s\n", box->text().toUtf8().constData());
    return 1;
  }
  // What the pages were drawn at: the window's own resolution (a label printer's head, a
  // driver's), or Qt's printer's when it takes pages at its own.
  std::printf("dpi=%d\nfinestra=%g\n", static_cast<int>(dpi), form.Dpi());
  return 0;
}
