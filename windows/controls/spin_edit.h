#pragma once
// A spin edit whose value is whatever whole number its text reads as: no bounds, no clamping,
// no correction of the text. Every change of the text is reported, also while typing.
#include <QAbstractSpinBox>
#include <QString>
#include <cstdint>
#include <optional>

namespace codicebarre {

class TSpinEdit : public QAbstractSpinBox {
  Q_OBJECT

 public:
  explicit TSpinEdit(QWidget* parent = nullptr);

  // The whole number the text reads as, 0 for any other text (empty, a sign alone, a
  // decimal). Numbers beyond the 32-bit range read as the nearest 32-bit value.
  std::int32_t Value() const;
  // Replaces the text with the value in plain decimal.
  void SetValue(std::int32_t value);

  std::int32_t Increment() const { return increment_; }
  void SetIncrement(std::int32_t increment) { increment_ = increment; }

  QString Text() const;
  void SetText(const QString& text);

  // Whether a character can be typed: a digit, "+", "-" or the locale's decimal separator.
  bool Typeable(QChar c) const;

  // The number a text reads as: optional sign and decimal digits, nothing else, saturated at the
  // 32-bit range; no value for any other text.
  static std::optional<std::int32_t> ReadWholeNumber(const QString& text);

  void stepBy(int steps) override;
  QValidator::State validate(QString& input, int& pos) const override;

 signals:
  // Every change of the text: each typed or deleted character, each step, each SetValue.
  void Change();

 protected:
  StepEnabled stepEnabled() const override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  std::int32_t increment_ = 1;
};

}  // namespace codicebarre
