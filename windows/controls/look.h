#pragma once
// The windows' shared look: texts from UTF-16 constants, the design's two typefaces, text and
// designer colours, and the panels and buttons every window builds the same way.
#include <QColor>
#include <QFont>
#include <QFrame>
#include <QIcon>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <string_view>

namespace codicebarre {

QString Text(std::u16string_view text);

// The design's "MS Sans Serif" and "Arial" are both drawn with the built-in Liberation Sans
// (embedded_fonts.h): the same metrics on every machine. The first form keeps the platform's
// size.
QFont SansSerifFont();
QFont SansSerifFont(int pixelHeight, bool bold = false);
QFont ArialFont(int pixelHeight, bool bold = false, bool italic = false);

// The colour of a widget's text, whether it shows it as a label (WindowText) or as an entry
// (Text).
void SetTextColour(QWidget* widget, QColor colour);

// Colours in the designer's notation are 0x00BBGGRR: red in the lowest byte.
QColor ColorFromBgr(std::uint32_t bgr);

// A panel with the platform's raised one-pixel bevel.
QFrame* MakePanel(QWidget* parent, const char* name);

// A push button with a 16 x 16 glyph that is never the default: Enter in an entry box or a spin
// edit must press nothing. Focused, it takes Return and keypad Enter as well as Space, and shows
// its focus as a dark dotted frame inside its edge, which stays visible on the blue panels.
QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption,
                        const QIcon& glyph);

}  // namespace codicebarre
