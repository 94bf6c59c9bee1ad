#include "windows/main/form1.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <string_view>

#include "engine/symbology/kinds.h"
#include "windows/controls/anchors.h"
#include "windows/controls/look.h"
#include "windows/info/form4.h"
#include "windows/list/list_form.h"
#include "windows/preview/form2.h"
#include "windows/print/print_form.h"
#include "windows/resources/publisher.h"

namespace codicebarre {

TForm1* Form1 = nullptr;

namespace {

// The design's width; the window is wider by what "Tipo" needs beyond its design width.
constexpr int kDesignWidth = 660;
constexpr int kClientHeight = 415;
constexpr int kBottomStripHeight = 54;
// The title above the tiles, and the least room left between them when the window is lowered.
constexpr QRect kTitle = {1, 171, 658, 17};
constexpr int kMinimumGap = 6;
// "Tipo", between "Crea Codice" (ending at 408) and "Info" (from 489 at the design's width).
constexpr QRect kTypeDesign = {410, 20, 76, 25};
constexpr int kTypeGap = 3;
constexpr int kInfoLeft = 489;  // at the design's width; anchored right
constexpr int kTypeFontSize = 10;

// The closed selector's width that shows every kind's name whole: at least the design's.
int TypeBoxWidth() {
  QComboBox probe;
  probe.setFont(SansSerifFont(kTypeFontSize));
  probe.setSizeAdjustPolicy(QComboBox::AdjustToContents);
  probe.addItem(QString::fromLatin1(kAutomaticLabel));
  for (const KindRow* kind : Kinds()) probe.addItem(QString::fromLatin1(kind->Name));
  return std::max(kTypeDesign.width(), probe.sizeHint().width());
}

// What the window grows by so that the selector keeps every name whole: the buttons on the
// right move by as much.
int TypeExtra() {
  static const int extra = TypeBoxWidth() - kTypeDesign.width();
  return extra;
}
int ClientWidth() {
  return kDesignWidth + TypeExtra();
}
QRect TypeBox() {
  return kTypeDesign.adjusted(0, 0, TypeExtra(), 0);
}

// A caption centred above the control it names.
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption) {
  auto* label = new QLabel(caption, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  return label;
}

ImageBox* MakeImage(QWidget* parent, const QString& name, std::u16string_view picture,
                    const std::u16string& hint) {
  auto* image = new ImageBox(parent);
  image->setObjectName(name);
  image->setPicture(QPixmap(Text(picture)));
  image->setCenter(true);
  image->setCursor(Qt::PointingHandCursor);
  image->setToolTip(Text(hint));
  return image;
}

struct TileLayout {
  QRect large;
  QRect small;
};
constexpr std::array<TileLayout, 5> kTileLayout = {{
    {{18, 207, 97, 116}, {23, 306, 88, 26}},
    {{146, 207, 97, 116}, {150, 306, 88, 26}},
    {{272, 207, 96, 116}, {276, 306, 88, 26}},
    {{398, 207, 96, 116}, {402, 306, 88, 26}},
    {{524, 207, 96, 116}, {528, 306, 88, 26}},
}};
// Stacking order of the tiles, bottom first; each large picture lies above its small one.
constexpr std::array<int, 5> kTileStacking = {3, 0, 2, 4, 1};

void OpenAddress(std::u16string_view address) {
  // No address configured: the information window tells about the program instead.
  if (address.empty()) {
    ShowInfo();
    return;
  }
  // Whether a browser came up is not reported, as with the shell's "open".
  QDesktopServices::openUrl(QUrl(Text(address)));
}

}  // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Form1"));
  setAcceptDrops(true);
  setWindowTitle(QStringLiteral("Creazione Codice a Barre"));
  // System menu and minimise only: the frame stays sizeable but offers no maximise button.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setFont(SansSerifFont(11));
  resize(ClientWidth(), kClientHeight);

  Panel1 = MakePanel(this, "Panel1");
  Panel1->setGeometry(0, 0, ClientWidth(), kClientHeight - kBottomStripHeight);
  Panel2 = MakePanel(this, "Panel2");
  Panel2->setGeometry(0, kClientHeight - kBottomStripHeight, ClientWidth(), kBottomStripHeight);
  BuildPanel1();
  BuildPanel2();
  // The smallest window where nothing overlaps: every tile (anchored left and bottom) stays whole
  // with the design's margin on its right too, and the tiles, which rise as the window is
  // lowered, stop short of the title. The buttons on the right clear "Crea Codice" well before.
  int tilesRight = 0;
  for (const TileLayout& tile : kTileLayout) tilesRight = std::max(tilesRight, tile.large.right());
  const int tilesTop = kTileLayout.front().large.top();
  setMinimumSize(tilesRight + 1 + kTileLayout.front().large.left(),
                 kClientHeight - (tilesTop - (kTitle.bottom() + 1) - kMinimumGap));

  // Centred on the screen at start.
  if (QScreen* screen = QGuiApplication::primaryScreen())
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), screen->geometry()));
  Edit1->setFocus();
  // Typing replaces the example code rather than extending it.
  Edit1->selectAll();
}

void TForm1::BuildPanel1() {
  auto* anchors = new Anchors(Panel1);
  JvGradient2 = new GradientFill(ColorFromBgr(0x00FFFEFD), ColorFromBgr(0x00FFAD5B), Panel1);
  JvGradient2->setObjectName(QStringLiteral("JvGradient2"));

  for (int index : kTileStacking) {
    const auto& tile = publisher::kTiles[index];
    const QString name = QStringLiteral("Image_Tile%1").arg(index + 1);
    // Without an address a tile promises nothing: no download badge, no description of another
    // program; a click shows this program's information.
    const bool linked = !tile.url.empty();
    const std::u16string hint = linked ? publisher::TileHint(tile) : std::u16string();
    Image_TileSmall[index] =
        MakeImage(Panel1, name + QStringLiteral("Small"), publisher::kDownloadBadge, hint);
    Image_TileSmall[index]->setVisible(linked);
    Image_Tile[index] = MakeImage(Panel1, name, tile.picture, hint);
    Image_Tile[index]->setKeyboardReachable(true);
    anchors->Place(Image_TileSmall[index], kTileLayout[index].small, kLeft | kBottom);
    anchors->Place(Image_Tile[index], kTileLayout[index].large, kLeft | kBottom);
  }
  connect(Image_Tile[0], &ImageBox::clicked, this, &TForm1::Image_Tile1Click);
  connect(Image_Tile[1], &ImageBox::clicked, this, &TForm1::Image_Tile2Click);
  connect(Image_Tile[2], &ImageBox::clicked, this, &TForm1::Image_Tile3Click);
  connect(Image_Tile[3], &ImageBox::clicked, this, &TForm1::Image_Tile4Click);
  connect(Image_Tile[4], &ImageBox::clicked, this, &TForm1::Image_Tile5Click);
  connect(Image_TileSmall[0], &ImageBox::clicked, this, &TForm1::Image_Tile1Click);
  connect(Image_TileSmall[1], &ImageBox::clicked, this, &TForm1::Image_Tile2Click);
  connect(Image_TileSmall[2], &ImageBox::clicked, this, &TForm1::Image_Tile3Click);
  connect(Image_TileSmall[3], &ImageBox::clicked, this, &TForm1::Image_Tile4Click);
  connect(Image_TileSmall[4], &ImageBox::clicked, this, &TForm1::Image_Tile5Click);
  connect(Image_Tile[0], &ImageBox::entered, this, &TForm1::Image_Tile1MouseEnter);
  connect(Image_Tile[1], &ImageBox::entered, this, &TForm1::Image_Tile2MouseEnter);
  connect(Image_Tile[2], &ImageBox::entered, this, &TForm1::Image_Tile3MouseEnter);
  connect(Image_Tile[3], &ImageBox::entered, this, &TForm1::Image_Tile4MouseEnter);
  connect(Image_Tile[4], &ImageBox::entered, this, &TForm1::Image_Tile5MouseEnter);
  connect(Image_Tile[0], &ImageBox::left, this, &TForm1::Image_Tile1MouseLeave);
  connect(Image_Tile[1], &ImageBox::left, this, &TForm1::Image_Tile2MouseLeave);
  connect(Image_Tile[2], &ImageBox::left, this, &TForm1::Image_Tile3MouseLeave);
  connect(Image_Tile[3], &ImageBox::left, this, &TForm1::Image_Tile4MouseLeave);
  connect(Image_Tile[4], &ImageBox::left, this, &TForm1::Image_Tile5MouseLeave);

  // The 256 x 256 logo shows its middle rows, centred in a control that widens with the window.
  Image1 =
      MakeImage(Panel1, QStringLiteral("Image1"), publisher::kLogoPicture, publisher::LogoHint());
  anchors->Place(Image1, {136, 1, 384, 164}, kLeft | kTop | kRight);
  connect(Image1, &ImageBox::clicked, this, &TForm1::Image1Click);

  Label2 =
      MakeLabel(Panel1, "Label2",
                QStringLiteral(u"Crea l\u2019immagine del codice a barre con un semplice clic"));
  Label2->setFont(ArialFont(15, true, true));
  SetTextColour(Label2, QColor(0, 0, 255));
  anchors->Place(Label2, kTitle, kLeft | kTop | kRight);

  Label6 = MakeLabel(Panel1, "Label6", QStringLiteral("Altri nostri Software Gratuiti"));
  Label6->setFont(ArialFont(15, true, true));
  SetTextColour(Label6, QColor(0, 0, 128));
  anchors->Place(Label6, {12, 334, 632, 20}, kLeft | kRight | kBottom);
}

void TForm1::BuildPanel2() {
  auto* anchors = new Anchors(Panel2);
  JvGradient1 = new GradientFill(ColorFromBgr(0x00FFEAD5), ColorFromBgr(0x00804000), Panel2);
  JvGradient1->setObjectName(QStringLiteral("JvGradient1"));

  // Alt+C reaches the entry box; the caption names the kinds the program draws.
  Label1 = MakeLabel(Panel2, "Label1",
                     QStringLiteral(" Inserire il &codice (EAN, UPC, ISBN, ITF-14, GS1) "));
  anchors->Place(Label1, {20, 4, 285, 13});

  Edit1 = new QLineEdit(QStringLiteral("21000249"), Panel2);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Edit1->setAlignment(Qt::AlignCenter);
  Edit1->setFont(ArialFont(19, true, false));
  QPalette palette = Edit1->palette();
  palette.setColor(QPalette::Base, ColorFromBgr(0x00FFEFDF));
  palette.setColor(QPalette::Text, palette.color(QPalette::WindowText));
  Edit1->setPalette(palette);
  anchors->Place(Edit1, {20, 18, 285, 30});
  Label1->setBuddy(Edit1);

  BitBtn1 = MakeButton(Panel2, "BitBtn1", QStringLiteral("C&rea Codice"),
                       QIcon(Text(publisher::kGlyphCrea)));
  anchors->Place(BitBtn1, {312, 20, 96, 25});

  BitBtn2 = MakeButton(Panel2, "BitBtn2", QStringLiteral("C&hiudi"),
                       QIcon(Text(publisher::kGlyphChiudi)));
  anchors->Place(BitBtn2, {566 + TypeExtra(), 20, 75, 25}, kTop | kRight);
  BitBtn3 =
      MakeButton(Panel2, "BitBtn3", QStringLiteral("&Info"), QIcon(Text(publisher::kGlyphInfo)));
  anchors->Place(BitBtn3, {kInfoLeft + TypeExtra(), 21, 75, 25}, kTop | kRight);

  // In the room right of "Crea Codice", which no other control takes at any window width.
  Label3 = MakeLabel(Panel2, "Label3", QStringLiteral("&Tipo"));
  Label3->setGeometry(TypeBox().left(), 4, TypeBox().width(), 13);
  ComboBox1 = new QComboBox(Panel2);
  ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
  ComboBox1->addItem(QString::fromLatin1(kAutomaticLabel), -1);
  for (std::size_t i = 0; i < Kinds().size(); ++i)
    ComboBox1->addItem(QString::fromLatin1(Kinds()[i]->Name), static_cast<int>(i));
  ComboBox1->setCurrentIndex(0);
  // A size smaller than the buttons'; the closed box shows every name whole at the window's
  // width, and the list opens wide enough for every name whatever the window's width.
  ComboBox1->setFont(SansSerifFont(kTypeFontSize));
  ComboBox1->view()->setMinimumWidth(TypeBox().width());
  ComboBox1->setToolTip(
      QStringLiteral("Il tipo di codice a barre: con Automatico decide la lunghezza del codice "
                     "(13 cifre EAN-13, 12 UPC-A, 8 EAN-8)"));
  ComboBox1->setGeometry(TypeBox());
  Label3->setBuddy(ComboBox1);

  setTabOrder(Edit1, ComboBox1);
  setTabOrder(ComboBox1, BitBtn1);
  setTabOrder(BitBtn1, BitBtn2);
  setTabOrder(BitBtn2, BitBtn3);
  // After the strip's controls, the logo and the tiles left to right: a key reaches each.
  Image1->setKeyboardReachable(true);
  QWidget* previous = BitBtn3;
  QWidget* pictures[] = {Image1,        Image_Tile[0], Image_Tile[1],
                         Image_Tile[2], Image_Tile[3], Image_Tile[4]};
  for (QWidget* picture : pictures) {
    setTabOrder(previous, picture);
    previous = picture;
  }
  connect(BitBtn1, &QPushButton::clicked, this, &TForm1::BitBtn1Click);
  connect(BitBtn2, &QPushButton::clicked, this, &TForm1::BitBtn2Click);
  connect(BitBtn3, &QPushButton::clicked, this, &TForm1::BitBtn3Click);
}

// The top panel takes the client area above the bottom strip.
void TForm1::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int strip_top = height() - kBottomStripHeight;
  Panel1->setGeometry(0, 0, width(), std::max(0, strip_top));
  Panel2->setGeometry(0, strip_top, width(), kBottomStripHeight);
  // "Info" comes closer as the window narrows: the selector gives way rather than lie under it.
  const int room =
      kInfoLeft + TypeExtra() + (width() - ClientWidth()) - kTypeGap - TypeBox().left();
  ComboBox1->resize(std::clamp(room, 0, TypeBox().width()), TypeBox().height());
  Label3->resize(ComboBox1->width(), Label3->height());
}

// Closing the main window ends the program, whichever other windows are open. The quit is
// queued so this window finishes closing first; the application then closes the rest.
void TForm1::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  if (event->isAccepted())
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                              Qt::QueuedConnection);
}

// A list file dropped on the window opens in the list window.
void TForm1::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls() && event->mimeData()->urls().size() == 1 &&
      event->mimeData()->urls().front().isLocalFile())
    event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  if (urls.size() != 1 || !urls.front().isLocalFile()) return;
  event->acceptProposedAction();
  const QString file = urls.front().toLocalFile();
  // After the drop has finished, so that the source program is not kept waiting.
  QTimer::singleShot(0, this, [this, file] { ShowListWindow(this, file); });
}

void TForm1::BitBtn1Click() {
  ShowBarcode(Edit1->text(), ChosenKind());
}

SymbologyChoice TForm1::ChosenKind() const {
  const int index = ComboBox1->currentData().toInt();
  if (index < 0 || index >= static_cast<int>(Kinds().size())) return std::nullopt;
  return Kinds()[static_cast<std::size_t>(index)]->Kind;
}

void TForm1::BitBtn2Click() {
  close();
}

void TForm1::BitBtn3Click() {
  ShowInfo();
}

void TForm1::Image1Click() {
  OpenAddress(publisher::kWebAddress);
}

void TForm1::OpenTile(int index) {
  const auto& tile = publisher::kTiles[index];
  // Labels are this program's own work: without an address of its own the "Etichette" tile
  // prints the code typed, rather than telling about the program.
  if (tile.url.empty() && tile.name == u"Etichette") {
    try {
      ShowPrintWindow(this, Edit1->text().toStdU16String(), ChosenKind());
    } catch (const std::exception& e) {
      QMessageBox::critical(this, QStringLiteral("Codice a Barre"), QString::fromUtf8(e.what()));
    }
    return;
  }
  // Without an address of its own the "Listino" tile opens a price list: its rows on labels.
  if (tile.url.empty() && tile.name == u"Listino") {
    ShowListMenu(index);
    return;
  }
  OpenAddress(tile.url);
}
void TForm1::ShowListMenu(int index) {
  QMenu menu(this);
  menu.setObjectName(QStringLiteral("ListMenu"));
  QAction* open = menu.addAction(QStringLiteral("&Apri elenco…"));
  QAction* gtins = menu.addAction(QStringLiteral("&Nuovi GTIN…"));
  menu.addSection(QStringLiteral("Elenchi recenti"));
  const QStringList recent = TListForm::RecentLists();
  for (int i = 0; i < recent.size(); ++i) {
    QAction* a =
        menu.addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(QFileInfo(recent[i]).fileName()));
    a->setData(recent[i]);
    a->setToolTip(QDir::toNativeSeparators(recent[i]));
  }
  if (recent.isEmpty()) menu.addAction(QStringLiteral("(nessuno)"))->setEnabled(false);
  menu.setToolTipsVisible(true);
  const QWidget* tile = Image_Tile[static_cast<std::size_t>(index)];
  QAction* chosen = menu.exec(tile->mapToGlobal(QPoint(0, tile->height())));
  if (!chosen) return;
  if (chosen == open)
    ShowListWindow(this);
  else if (chosen == gtins)
    ShowNewGtinsWindow(this);
  else
    ShowListWindow(this, chosen->data().toString());
}

void TForm1::Image_Tile1Click() {
  OpenTile(0);
}
void TForm1::Image_Tile2Click() {
  OpenTile(1);
}
void TForm1::Image_Tile3Click() {
  OpenTile(2);
}
void TForm1::Image_Tile4Click() {
  OpenTile(3);
}
void TForm1::Image_Tile5Click() {
  OpenTile(4);
}

// Hovering enlarges the large picture to its whole control, aspect not kept.
void TForm1::SetTileStretch(int index, bool stretch) {
  Image_Tile[index]->setStretch(stretch);
}
void TForm1::Image_Tile1MouseEnter() {
  SetTileStretch(0, true);
}
void TForm1::Image_Tile2MouseEnter() {
  SetTileStretch(1, true);
}
void TForm1::Image_Tile3MouseEnter() {
  SetTileStretch(2, true);
}
void TForm1::Image_Tile4MouseEnter() {
  SetTileStretch(3, true);
}
void TForm1::Image_Tile5MouseEnter() {
  SetTileStretch(4, true);
}
void TForm1::Image_Tile1MouseLeave() {
  SetTileStretch(0, false);
}
void TForm1::Image_Tile2MouseLeave() {
  SetTileStretch(1, false);
}
void TForm1::Image_Tile3MouseLeave() {
  SetTileStretch(2, false);
}
void TForm1::Image_Tile4MouseLeave() {
  SetTileStretch(3, false);
}
void TForm1::Image_Tile5MouseLeave() {
  SetTileStretch(4, false);
}

}  // namespace codicebarre
