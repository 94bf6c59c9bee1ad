// The print window on a real screen: shown with a sheet (a template's name or a roll label "WxH"),
// a name and a price, then the whole screen (window manager's frame included) photographed into
// a PNG once the window has been up for a moment; exits 0 when the window was shown whole. With
// MODEL, that built-in design ("ean-qr", "logistica"), or "progetta": the designer beside the
// window, a text field added to the label and selected.
//   print_shot SETTINGS_DIR PNG SHEET [MODEL]
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSpinBox>
#include <QTimer>
#include <cstdio>

#include "windows/print/label_designer.h"
#include "windows/print/print_form.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QStringList a = app.arguments();
  if (a.size() != 4 && a.size() != 5) {
    std::fprintf(stderr, "uso: print_shot SETTINGS PNG FOGLIO|LxA [MODELLO|progetta]\n");
    return 2;
  }
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, a[1]);
  codicebarre::TPrintForm form;
  form.SetCode(u"8001234567880");
  const int sheet = form.SheetCombo->findData(a[3]);
  if (sheet >= 0) {
    form.SheetCombo->setCurrentIndex(sheet);
  } else {
    const QStringList size = a[3].split('x');
    form.SheetCombo->setCurrentIndex(form.RollIndex());
    form.RollWidthEdit->setValue(size.value(0).toDouble());
    form.RollHeightEdit->setValue(size.value(1).toDouble());
  }
  form.NameEdit->setText(QString::fromUtf8("Biscotti al cioccolato"));
  form.PriceEdit->setText("2,49");
  form.CopiesEdit->setValue(5);
  if (sheet >= 0) form.StartEdit->setValue(3);
  const QString model = a.value(4);
  if (model == "logistica")
    form.SetCode(u"(00)376104250021234569(02)05901234123457(37)12(10)L12(15)271231",
                 codicebarre::Symbology::Gs1_128);
  if (!model.isEmpty()) {
    // The designer edits the standard layout (the settings may hold the last run's design).
    const int at = form.DesignCombo->findData(model == "progetta" ? QString("standard") : model);
    if (at < 0) {
      std::fprintf(stderr, "modello sconosciuto: %s\n", qPrintable(model));
      return 2;
    }
    form.DesignCombo->setCurrentIndex(at);
  }
  form.Update();
  form.show();
  codicebarre::TLabelDesigner* designer = nullptr;
  if (model == "progetta") {
    form.DesignClick();
    designer = form.Designer();
    designer->KindCombo->setCurrentIndex(designer->KindCombo->findText("Testo"));
    designer->AddClick();
    designer->move(40, 40);
  }
  int code = 1;
  QTimer::singleShot(1500, [&] {
    const QRect frame = form.frameGeometry();
    const QRect screen = form.screen()->geometry();
    code = screen.contains(frame) ? 0 : 3;
    if (code) std::fprintf(stderr, "la finestra esce dallo schermo\n");
    // The buttons in view, whatever the screen.
    for (const QPushButton* b : {form.PrintButton, form.PdfButton, form.CloseButton}) {
      const QRect where(b->mapToGlobal(QPoint()), b->size());
      if (!b->isVisible() || !screen.contains(where) || !form.geometry().contains(where)) {
        std::fprintf(stderr, "%s fuori vista\n", qPrintable(b->text()));
        code = 5;
      }
    }
    if (designer && (!designer->isVisible() || !screen.contains(designer->frameGeometry()) ||
                     designer->FieldList->count() != 4)) {
      std::fprintf(stderr, "il progettista non è tutto sullo schermo (%d, %d,%d %dx%d, %d campi)\n",
                   designer->isVisible(), designer->frameGeometry().x(),
                   designer->frameGeometry().y(), designer->frameGeometry().width(),
                   designer->frameGeometry().height(),
                   static_cast<int>(designer->FieldList->count()));
      code = 6;
    }
    if (!form.screen()->grabWindow(0).save(a[2])) code = 4;
    app.quit();
  });
  app.exec();
  return code;
}
