// The program exactly as main.cpp starts it, plus one watcher for the tests under Xvfb: while a
// file dialog is open it writes the dialog's title, labels and button texts to the file named by
// the first argument, so that the test checks the real dialog by its widgets rather than by
// reading pixels; and whenever a file "ask" appears in the folder named by the second argument,
// it writes there "layout.txt" with the geometry of the shown windows' own widgets and removes
// "ask". Built for the tests only; the shipped program has no such hook.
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

bool OwnName(const QObject* object) {
  return !object->objectName().isEmpty() && !object->objectName().startsWith("qt_");
}

// One line per shown window, "window <name> <width> <height>", and one per visible widget of the
// program's own (named, under a named parent) in it, "widget <window> <name> <parent> <x> <y>
// <width> <height> <parent's width> <parent's height>", relative to its parent.
QByteArray Layout() {
  QByteArray out;
  for (const QWidget* window : QApplication::topLevelWidgets()) {
    if (!window->isVisible() || !OwnName(window)) continue;
    out += QStringLiteral("window %1 %2 %3\n")
               .arg(window->objectName())
               .arg(window->width())
               .arg(window->height())
               .toUtf8();
    for (const QWidget* widget : window->findChildren<QWidget*>()) {
      const QWidget* parent = widget->parentWidget();
      if (!widget->isVisible() || widget->isWindow() || !OwnName(widget) || !OwnName(parent))
        continue;
      const QRect g = widget->geometry();
      out += QStringLiteral("widget %1 %2 %3 %4 %5 %6 %7 %8 %9\n")
                 .arg(window->objectName(), widget->objectName(), parent->objectName())
                 .arg(g.x())
                 .arg(g.y())
                 .arg(g.width())
                 .arg(g.height())
                 .arg(parent->width())
                 .arg(parent->height())
                 .toUtf8();
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  codicebarre::PrepareApplication(app);
  const QString report = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
  const QString layouts = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (!layouts.isEmpty() && QFile::exists(layouts + "/ask")) {
      QSaveFile file(layouts + "/layout.txt");
      if (file.open(QIODevice::WriteOnly)) {
        file.write(Layout());
        if (file.commit()) QFile::remove(layouts + "/ask");
      }
    }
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
