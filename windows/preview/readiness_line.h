#pragma once
// The preview's line on whether the picture will scan: an icon and one line in colour,
// "Leggibile: 5901234123457 · X 1,588 mm (481 %)" or "Non leggibile: barre troppo basse", with
// the whole readiness report in its tooltip. Each redraw costs one read of the picture; the
// stress passes run when the window has nothing else to do, so that a held arrow key stays
// smooth.
#include <QWidget>
#include <optional>
#include <string>

#include "engine/drawing.h"
#include "graphics/bitmap.h"
#include "readback/readiness.h"

class QLabel;
class QTimer;

namespace codicebarre {

// How grave a message of the line is: its colour and icon.
enum class StatusSeverity { Information, Warning, Error };

// The preview's one status line. What the window has to say about the code (SetMessage) outranks
// the read-back verdict, which shows when there is nothing else to say.
class ReadinessLine : public QWidget {
 public:
  explicit ReadinessLine(QWidget* parent = nullptr);
  static constexpr int kHeight = 22;

  // A new picture and the drawing it was rasterised from. The picture must stay alive and
  // unchanged until the next Check or Clear (the window's own picture does).
  void Check(const Drawing& drawing, const gfx::Bitmap& picture, const Symbol& symbol);
  // No picture: no verdict; the line hides unless a message is set.
  void Clear();
  // A message shown in place of the verdict, the whole of tip in the tooltip, until ClearMessage.
  void SetMessage(StatusSeverity severity, const QString& text, const QString& tip);
  void ClearMessage();
  // Whether the picture is the print size ("Stampa GS1") or the screen's: the advice follows.
  void SetPrintSize(bool print);

  // The report behind the line, when there is one; its stress passes once the window was idle.
  const std::optional<readback::Readiness>& Readiness() const { return readiness_; }
  QString Text() const;
  // Whether the stress passes are still waiting for the window to be idle.
  bool StressPending() const;

 private:
  void Show();
  void RunStressPasses();

  QLabel* icon_;
  QLabel* text_;
  QTimer* idle_;
  std::optional<readback::Readiness> readiness_;
  struct Message {
    StatusSeverity severity;
    QString text;
    QString tip;
  };
  std::optional<Message> message_;
  const gfx::Bitmap* picture_ = nullptr;
  bool print_ = false;
};

}  // namespace codicebarre
