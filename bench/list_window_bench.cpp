// The list window with a long list: how long Open keeps the window's thread (reading the list's
// titles, and a workbook whole), how long until every row is checked and in the table, and the
// longest the window's thread went without answering meanwhile (the longest gap between two
// turns of its event loop). Run by bench/list_window_bench.sh.
// With --in-place the whole check runs inside Open, as before the worker thread.
//   list_window_bench [--in-place] LIST...
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTableWidget>
#include <QTimer>
#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "windows/list/list_form.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QStringList lists = app.arguments().mid(1);
  const bool inPlace = !lists.isEmpty() && lists.front() == QStringLiteral("--in-place");
  if (inPlace) lists.pop_front();
  if (lists.isEmpty()) {
    std::fprintf(stderr, "uso: list_window_bench ELENCO...\n");
    return 2;
  }
  std::printf(
      "| elenco | righe | Open (ms) | fino a tutte le righe (ms) | attesa più lunga (ms) |\n");
  std::printf("|---|---|---|---|---|\n");
  for (const QString& list : lists) {
    codicebarre::TListForm form;
    if (inPlace) form.SetInPlaceLimits(SIZE_MAX, SIZE_MAX);
    form.show();
    QElapsedTimer clock;
    clock.start();
    if (!form.Open(list)) {
      std::fprintf(stderr, "%s\n", qPrintable(form.ProblemLabel->text()));
      return 3;
    }
    const qint64 opened = clock.elapsed();
    qint64 last = clock.elapsed(), longest = opened;  // Open itself does not answer
    QTimer tick;
    tick.setInterval(0);
    QObject::connect(&tick, &QTimer::timeout, [&] {
      longest = std::max(longest, clock.elapsed() - last);
      last = clock.elapsed();
    });
    tick.start();
    if (!form.WaitChecked(600000)) return 4;
    tick.stop();
    std::printf("| %s%s | %d | %lld | %lld | %lld |\n", qPrintable(list.section('/', -1)),
                inPlace ? " (in Open)" : "", form.Table->rowCount(), static_cast<long long>(opened),
                static_cast<long long>(clock.elapsed()), static_cast<long long>(longest));
  }
  return 0;
}
