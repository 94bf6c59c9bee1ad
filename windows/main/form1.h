#pragma once
// The main window: the code entry with "Crea Codice", "Info" and "Chiudi", the publisher's
// logo and the row of five product tiles that open the publisher's web pages.
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <array>

#include "engine/symbology.h"
#include "windows/controls/gradient.h"
#include "windows/controls/image_box.h"

namespace codicebarre {

class TForm1 : public QWidget {
  Q_OBJECT
 public:
  explicit TForm1(QWidget* parent = nullptr);

  // The controls, named as in the window's design; each also carries its name as objectName.
  QFrame* Panel1;
  GradientFill* JvGradient2;
  // Index 0 is tile 1.
  std::array<ImageBox*, 5> Image_Tile;
  std::array<ImageBox*, 5> Image_TileSmall;
  ImageBox* Image1;
  QLabel* Label2;
  QLabel* Label6;
  QFrame* Panel2;
  GradientFill* JvGradient1;
  QLabel* Label1;
  QLineEdit* Edit1;
  // "Tipo": the kind the code is drawn as, "Automatico" first (the length of the code decides).
  QLabel* Label3;
  QComboBox* ComboBox1;
  QPushButton* BitBtn1;
  QPushButton* BitBtn2;
  QPushButton* BitBtn3;

 public slots:
  void BitBtn1Click();
  // The kind chosen in ComboBox1; nothing for "Automatico".
  SymbologyChoice ChosenKind() const;
  void BitBtn2Click();
  void BitBtn3Click();
  void Image1Click();
  void Image_Tile1Click();
  void Image_Tile2Click();
  void Image_Tile3Click();
  void Image_Tile4Click();
  void Image_Tile5Click();
  void Image_Tile1MouseEnter();
  void Image_Tile2MouseEnter();
  void Image_Tile3MouseEnter();
  void Image_Tile4MouseEnter();
  void Image_Tile5MouseEnter();
  void Image_Tile1MouseLeave();
  void Image_Tile2MouseLeave();
  void Image_Tile3MouseLeave();
  void Image_Tile4MouseLeave();
  void Image_Tile5MouseLeave();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void BuildPanel1();
  void BuildPanel2();
  void OpenTile(int index);
  // The "Listino" tile's menu: "Apri elenco…", "Nuovi GTIN…" and the recent lists
  // ("Elenchi recenti", from stampa.ini), under the tile.
  void ShowListMenu(int index);
  void SetTileStretch(int index, bool stretch);
};

// The main window for the whole run, set at start-up.
extern TForm1* Form1;

}  // namespace codicebarre
