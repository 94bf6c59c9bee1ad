#pragma once
// Checks of a window's layout by its widgets' geometry, for the window tests.
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <string>

namespace codicebarre::testing {

// The program's own widgets (named, not Qt's inner parts) that are shown in window and lie over a
// visible sibling or outside their parent, as "Label2 / Image_Tile1, Image_Tile5 fuori"; empty
// when there are none. Fills
// that are meant to lie under the rest are named in `backgrounds`; a large tile and its small
// badge ("Image_Tile1", "Image_Tile1Small") overlap by design.
inline std::string Overlaps(const QWidget& window, const QStringList& backgrounds = {}) {
  auto own = [](const QObject* o) {
    return o && !o->objectName().isEmpty() && !o->objectName().startsWith("qt_");
  };
  QList<const QWidget*> widgets;
  for (const QWidget* w : window.findChildren<QWidget*>()) {
    if (own(w) && own(w->parentWidget()) && w->isVisibleTo(&window) && !w->isWindow() &&
        !backgrounds.contains(w->objectName()))
      widgets.append(w);
  }
  auto tilePair = [](QString a, QString b) {
    if (a.endsWith("Small")) a.chop(5);
    if (b.endsWith("Small")) b.chop(5);
    return a == b && a.startsWith("Image_Tile");
  };
  QStringList found;
  for (qsizetype i = 0; i < widgets.size(); ++i) {
    const QWidget* a = widgets[i];
    if (!a->parentWidget()->rect().contains(a->geometry()))
      found.append(a->objectName() + " fuori");
    for (qsizetype j = i + 1; j < widgets.size(); ++j) {
      const QWidget* b = widgets[j];
      if (a->parentWidget() != b->parentWidget() || tilePair(a->objectName(), b->objectName()))
        continue;
      if (a->geometry().intersects(b->geometry()))
        found.append(a->objectName() + " / " + b->objectName());
    }
  }
  return found.join(", ").toStdString();
}

}  // namespace codicebarre::testing
