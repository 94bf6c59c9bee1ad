// The program exactly as main.cpp starts it, plus one watcher for the screenshot test: while a
// file dialog is open it writes the dialog's title, labels and button texts to the file named by
// the first argument, so that the test checks the real dialog by its widgets rather than by
// reading pixels. Built for the tests only; the shipped program has no such hook.
#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QSaveFile>
#include <QTimer>

#include "windows/main/startup.h"

namespace {

QByteArray Describe(const QFileDialog& dialog) {
  QByteArray out = "title=" + dialog.windowTitle().toUtf8() + '\n';
  for (const QLabel* label : dialog.findChildren<QLabel*>()) {
    if (label->isVisible() && !label->text().isEmpty())
      out += "label=" + label->text().toUtf8() + '\n';
  }
  for (const QDialogButtonBox* box : dialog.findChildren<QDialogButtonBox*>()) {
    for (const QAbstractButton* button : box->buttons()) {
      if (button->isVisible())
        out += "button=" + QString(button->text()).remove('&').toUtf8() + '\n';
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  codicebarre::PrepareApplication(app);
  const QString report = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      const auto* dialog = qobject_cast<QFileDialog*>(window);
      if (!dialog || !dialog->isVisible() || report.isEmpty() || QFile::exists(report)) continue;
      QSaveFile file(report);  // whole or not at all: the test polls for it
      if (file.open(QIODevice::WriteOnly)) {
        file.write(Describe(*dialog));
        file.commit();
      }
    }
  });
  watch.start(100);
  codicebarre::CreateWindows();
  return codicebarre::RunProgram();
}
