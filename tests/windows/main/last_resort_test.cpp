// The window program's last resort: an exception that leaves an event's handler is shown in a
// message box, in Italian, and the event loop goes on. Its own main(): the application object
// must be the program's.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QTimer>
#include <functional>
#include <new>
#include <system_error>

#include "windows/main/startup.h"

namespace {

class Thrower : public QObject {
 public:
  int delivered = 0;
  bool event(QEvent* e) override {
    if (e->type() == QEvent::User)
      throw std::system_error(std::make_error_code(std::errc::no_space_on_device));
    if (e->type() == QEvent::User + 1) throw std::bad_alloc();
    if (e->type() == QEvent::User + 2) {
      ++delivered;
      return true;
    }
    return QObject::event(e);
  }
};

// The text of the next message box, which is closed as soon as it shows.
QString NextBoxText(const std::function<void()>& action) {
  QString shown;
  QTimer::singleShot(0, [&shown] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      shown = box->text();
      box->accept();
    }
  });
  action();
  return shown;
}

TEST(Application, AnExceptionInAnEventIsShownAndTheLoopGoesOn) {
  Thrower thrower;
  struct Case {
    int type;
    QString said;
  } cases[] = {
      {QEvent::User,
       QStringLiteral("disco pieno: operazione non eseguita. Il programma continua.")},
      {QEvent::User + 1,
       QStringLiteral("memoria insufficiente: operazione non eseguita. Il programma continua.")},
  };
  for (const Case& c : cases) {
    bool handled = true;
    const QString shown = NextBoxText([&] {
      QEvent e(static_cast<QEvent::Type>(c.type));
      handled = QApplication::sendEvent(&thrower, &e);
    });
    EXPECT_EQ(shown, c.said);
    EXPECT_FALSE(handled);
    // The same loop delivers the next event.
    QApplication::postEvent(&thrower, new QEvent(static_cast<QEvent::Type>(QEvent::User + 2)));
    QApplication::processEvents();
  }
  EXPECT_EQ(thrower.delivered, 2);
}

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  codicebarre::Application app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
