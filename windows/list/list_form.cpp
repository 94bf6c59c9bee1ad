#include "windows/list/list_form.h"

#include <QApplication>
#include <QBrush>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <climits>
#include <filesystem>
#include <fstream>

#include "cli/batch.h"
#include "cli/naming.h"
#include "cli/options.h"
#include "cli/outputs.h"
#include "cli/text.h"
#include "engine/gs1_numbering.h"
#include "engine/symbology.h"
#include "platform/atomic_file.h"
#include "util/decimal.h"
#include "util/unicode.h"
#include "windows/print/print_form.h"

namespace codicebarre {
namespace {

constexpr int kMaxCopies = 10000;
constexpr int kMaxRecent = 8;
// Rows put in the table at each turn of the event loop once checked: the window answers between.
constexpr int kFillStep = 2000;
// The worker's progress is said every so many rows.
constexpr std::size_t kProgressStep = 1000;

// The print window's settings file: the list's choices beside its own.
QSettings Settings() {
  return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("codicebarre"),
                   QStringLiteral("stampa"));
}

// A small dialog's buttons: its own word on OK, "Annulla", both named for the tests.
QDialogButtonBox* OkCancelButtons(const QString& ok, QPushButton** okButton,
                                  QPushButton** cancelButton) {
  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  *okButton = box->button(QDialogButtonBox::Ok);
  (*okButton)->setObjectName(QStringLiteral("OkButton"));
  (*okButton)->setText(ok);
  *cancelButton = box->button(QDialogButtonBox::Cancel);
  (*cancelButton)->setObjectName(QStringLiteral("CancelButton"));
  (*cancelButton)->setText(QStringLiteral("Annulla"));
  return box;
}

// A file's or folder's field with its "Sfoglia…" button beside it.
QHBoxLayout* WithBrowseButton(QLineEdit* edit, QPushButton* browse) {
  auto* row = new QHBoxLayout;
  row->addWidget(edit, 1);
  row->addWidget(browse);
  return row;
}

std::filesystem::path PathOf(const QString& file) {
  return std::filesystem::path(file.toStdU16String());
}

// A file name as one key of the settings file ("/" would be read as a group).
QString ColumnsKey(const QString& file) {
  QString name = QFileInfo(file).fileName().toLower();
  name.replace('/', '_').replace('\\', '_');
  return QStringLiteral("elenchi_colonne/") + name;
}

// The column whose title holds one of the words (lower case), or fallback.
int ColumnTitled(const std::vector<std::string>& titles, std::initializer_list<const char*> words,
                 int fallback) {
  for (std::size_t i = 0; i < titles.size(); ++i) {
    const QString title = QString::fromStdString(titles[i]).toLower();
    for (const char* word : words)
      if (title.contains(QLatin1String(word))) return static_cast<int>(i) + 1;
  }
  return fallback;
}

QString Joined(const std::vector<std::string>& parts) {
  QStringList list;
  for (const std::string& p : parts) list << QString::fromStdString(p);
  return list.join(QStringLiteral("; "));
}

}  // namespace

TListForm::TListForm(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("ListForm"));
  setWindowTitle(QStringLiteral("Elenco"));
  FileLabel = new QLabel;
  FileLabel->setObjectName(QStringLiteral("FileLabel"));
  SheetCombo = new QComboBox;
  SheetCombo->setObjectName(QStringLiteral("SheetCombo"));
  SheetCombo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  auto* sheetLabel = new QLabel(QStringLiteral("Fog&lio:"));
  sheetLabel->setObjectName(QStringLiteral("SheetLabel"));
  sheetLabel->setBuddy(SheetCombo);
  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(FileLabel, 1);
  fileRow->addWidget(sheetLabel);
  fileRow->addWidget(SheetCombo);
  SheetCombo->hide();
  sheetLabel->hide();
  auto combo = [](const char* name) {
    auto* c = new QComboBox;
    c->setObjectName(QLatin1String(name));
    c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return c;
  };
  CodeColumnCombo = combo("CodeColumnCombo");
  NameColumnCombo = combo("NameColumnCombo");
  PriceColumnCombo = combo("PriceColumnCombo");
  KindColumnCombo = combo("KindColumnCombo");
  AddOnColumnCombo = combo("AddOnColumnCombo");
  auto* columns = new QHBoxLayout;
  auto buddied = [columns](const QString& text, QWidget* w) {
    auto* label = new QLabel(text);
    label->setBuddy(w);
    columns->addWidget(label);
    columns->addWidget(w);
  };
  buddied(QStringLiteral("C&odice:"), CodeColumnCombo);
  buddied(QStringLiteral("&Nome:"), NameColumnCombo);
  buddied(QStringLiteral("&Prezzo:"), PriceColumnCombo);
  buddied(QStringLiteral("&Tipo:"), KindColumnCombo);
  buddied(QStringLiteral("&Aggiuntivo:"), AddOnColumnCombo);
  columns->addStretch();

  FilterEdit = new QLineEdit;
  FilterEdit->setObjectName(QStringLiteral("FilterEdit"));
  FilterEdit->setPlaceholderText(QStringLiteral("Mostra solo le righe che contengono…"));
  FilterEdit->setClearButtonEnabled(true);
  AllButton = new QPushButton(QStringLiteral("Seleziona tutt&e"));
  AllButton->setObjectName(QStringLiteral("AllButton"));
  NoneButton = new QPushButton(QStringLiteral("Ness&una"));
  NoneButton->setObjectName(QStringLiteral("NoneButton"));
  auto* filter = new QHBoxLayout;
  auto* filterLabel = new QLabel(QStringLiteral("&Filtro:"));
  filterLabel->setBuddy(FilterEdit);
  filter->addWidget(filterLabel);
  filter->addWidget(FilterEdit, 1);
  filter->addWidget(AllButton);
  filter->addWidget(NoneButton);

  Table = new QTableWidget(0, kColumns);
  Table->setObjectName(QStringLiteral("Table"));
  Table->setHorizontalHeaderLabels(
      {QStringLiteral("Stampa"), QStringLiteral("Riga"), QStringLiteral("Codice"),
       QStringLiteral("Tipo"), QStringLiteral("Aggiuntivo"), QStringLiteral("Nome"),
       QStringLiteral("Prezzo"), QStringLiteral("Copie"), QStringLiteral("Esito")});
  Table->verticalHeader()->hide();
  Table->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  Table->horizontalHeader()->setStretchLastSection(true);
  Table->setSelectionBehavior(QAbstractItemView::SelectRows);
  Table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                         QAbstractItemView::AnyKeyPressed);

  CountLabel = new QLabel;
  CountLabel->setObjectName(QStringLiteral("CountLabel"));
  ProblemLabel = new QLabel;
  ProblemLabel->setObjectName(QStringLiteral("ProblemLabel"));
  ProblemLabel->setWordWrap(true);
  ProblemLabel->setStyleSheet(QStringLiteral("color: #aa0000"));
  ProblemLabel->hide();
  ProgressBar = new QProgressBar;
  ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
  ProgressBar->setFormat(QStringLiteral("Controllo delle righe: %v di %m"));
  CancelButton = new QPushButton(QStringLiteral("A&nnulla"));
  CancelButton->setObjectName(QStringLiteral("CancelButton"));
  auto* progress = new QHBoxLayout;
  progress->addWidget(ProgressBar, 1);
  progress->addWidget(CancelButton);
  ProgressBar->hide();
  CancelButton->hide();
  fillTimer_ = new QTimer(this);
  fillTimer_->setInterval(0);
  PrintButton = new QPushButton(QStringLiteral("&Stampa etichette…"));
  PrintButton->setObjectName(QStringLiteral("PrintButton"));
  PrintButton->setDefault(true);
  SaveImagesButton = new QPushButton(QStringLiteral("Salva &immagini…"));
  SaveImagesButton->setObjectName(QStringLiteral("SaveImagesButton"));
  NewGtinsButton = new QPushButton(QStringLiteral("Nuovi &GTIN…"));
  NewGtinsButton->setObjectName(QStringLiteral("NewGtinsButton"));
  CloseButton = new QPushButton(QStringLiteral("&Chiudi"));
  CloseButton->setObjectName(QStringLiteral("CloseButton"));
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(CountLabel, 1);
  buttons->addWidget(NewGtinsButton);
  buttons->addWidget(SaveImagesButton);
  buttons->addWidget(PrintButton);
  buttons->addWidget(CloseButton);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(fileRow);
  layout->addLayout(columns);
  layout->addLayout(filter);
  layout->addWidget(Table, 1);
  layout->addWidget(ProblemLabel);
  layout->addLayout(progress);
  layout->addLayout(buttons);
  resize(900, 600);

  for (QComboBox* c :
       {CodeColumnCombo, NameColumnCombo, PriceColumnCombo, KindColumnCombo, AddOnColumnCombo})
    connect(c, &QComboBox::currentIndexChanged, this, [this] {
      if (filling_) return;
      SaveColumns();
      Reload();
    });
  connect(FilterEdit, &QLineEdit::textChanged, this, [this] { Filter(); });
  connect(AllButton, &QPushButton::clicked, this, [this] {
    for (int i = 0; i < Table->rowCount(); ++i)
      if (!Table->isRowHidden(i)) Table->item(i, kPrint)->setCheckState(Qt::Checked);
  });
  connect(NoneButton, &QPushButton::clicked, this, [this] {
    for (int i = 0; i < Table->rowCount(); ++i)
      if (!Table->isRowHidden(i)) Table->item(i, kPrint)->setCheckState(Qt::Unchecked);
  });
  connect(Table, &QTableWidget::cellChanged, this, &TListForm::CellChanged);
  connect(PrintButton, &QPushButton::clicked, this, &TListForm::PrintClick);
  connect(SaveImagesButton, &QPushButton::clicked, this, &TListForm::SaveImagesClick);
  connect(NewGtinsButton, &QPushButton::clicked, this, &TListForm::NewGtinsClick);
  connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
  connect(SheetCombo, &QComboBox::currentIndexChanged, this, [this] {
    if (!filling_) SheetChosen();
  });
  connect(CancelButton, &QPushButton::clicked, this, [this] {
    if (saving_) stopSaving_ = true;
    if (!checking_) return;
    StopCheck();
    CheckOver(QStringLiteral("Controllo annullato: %1 righe nella tabella, le altre non sono "
                             "mostrate (riaprire l'elenco per controllarle tutte)")
                  .arg(rows_.size()));
  });
  connect(fillTimer_, &QTimer::timeout, this, &TListForm::FillStep);
}

TListForm::~TListForm() {
  StopCheck();
}

void TListForm::reject() {
  if (saving_) {
    stopSaving_ = true;
    return;
  }
  QDialog::reject();
}

void TListForm::SetBusy(bool busy) {
  for (QWidget* w : std::initializer_list<QWidget*>{
           Table, FilterEdit, SheetCombo, CodeColumnCombo, NameColumnCombo, PriceColumnCombo,
           KindColumnCombo, AddOnColumnCombo, AllButton, NoneButton, PrintButton, SaveImagesButton,
           NewGtinsButton, CloseButton})
    w->setEnabled(!busy);
  ProgressBar->setVisible(busy);
  CancelButton->setVisible(busy);
  if (!busy) Counted();
}

bool TListForm::Open(const QString& file) {
  StopCheck();
  file_ = file;
  FileLabel->setText(QDir::toNativeSeparators(file));
  setWindowTitle(QStringLiteral("Elenco - ") + QFileInfo(file).fileName());
  rows_.clear();
  titles_.clear();
  sheet_.reset();
  sheets_.clear();
  filling_ = true;
  SheetCombo->clear();
  filling_ = false;
  SheetCombo->hide();
  findChild<QLabel*>(QStringLiteral("SheetLabel"))->hide();
  Table->setRowCount(0);
  const std::filesystem::path path = PathOf(file);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    ProblemLabel->setText(
        QStringLiteral("Impossibile leggere l'elenco: non è un file che si possa leggere"));
    ProblemLabel->show();
    Counted();
    return false;
  }
  Error error;
  std::shared_ptr<const lists::Sheet> sheet;
  const bool workbook = lists::ReadWorkbookList(path, {}, &sheet, &error, &sheets_);
  if (workbook && !sheets_.empty()) {
    // The workbook's sheets, the first visible one chosen (the one read).
    filling_ = true;
    int chosen = -1;
    for (std::size_t i = 0; i < sheets_.size(); ++i) {
      const QString name = QString::fromStdString(sheets_[i].name);
      SheetCombo->addItem(sheets_[i].hidden ? name + QStringLiteral(" (nascosto)") : name,
                          static_cast<int>(i + 1));
      if (chosen < 0 && !sheets_[i].hidden) chosen = static_cast<int>(i);
    }
    SheetCombo->setCurrentIndex(std::max(chosen, 0));
    filling_ = false;
    SheetCombo->show();
    findChild<QLabel*>(QStringLiteral("SheetLabel"))->show();
  }
  if (workbook && error) {
    ProblemLabel->setText(QStringLiteral("Impossibile leggere l'elenco: ") +
                          QString::fromStdString(error.message()));
    ProblemLabel->show();
    Counted();
    return false;
  }
  if (!ShowSheet(sheet)) return false;
  // Kept among the recent lists, newest first.
  QSettings s = Settings();
  QStringList recent = s.value(QStringLiteral("elenchi_recenti")).toStringList();
  const QString absolute = QFileInfo(file).absoluteFilePath();
  recent.removeAll(absolute);
  recent.prepend(absolute);
  while (recent.size() > kMaxRecent) recent.removeLast();
  s.setValue(QStringLiteral("elenchi_recenti"), recent);
  return true;
}

void TListForm::SheetChosen() {
  const int number = SheetCombo->currentData().toInt();
  if (number <= 0 || file_.isEmpty()) return;
  StopCheck();
  Error error;
  std::shared_ptr<const lists::Sheet> sheet;
  lists::ReadWorkbookList(PathOf(file_), std::to_string(number), &sheet, &error);
  if (error || !sheet) {
    rows_.clear();
    Table->setRowCount(0);
    ProblemLabel->setText(QStringLiteral("Impossibile leggere il foglio: ") +
                          QString::fromStdString(error ? error.message() : "non c'è"));
    ProblemLabel->show();
    Counted();
    return;
  }
  ShowSheet(std::move(sheet));
}

bool TListForm::ShowSheet(std::shared_ptr<const lists::Sheet> sheet) {
  rows_.clear();
  titles_.clear();
  Table->setRowCount(0);
  sheet_ = std::move(sheet);
  const std::filesystem::path path = PathOf(file_);
  auto refuse = [this](const QString& why) {
    ProblemLabel->setText(QStringLiteral("Impossibile leggere l'elenco: ") + why);
    ProblemLabel->show();
    Counted();
    return false;
  };
  // The first row's fields: the titles the columns are chosen by.
  lists::ListLayout all;
  all.header = lists::ListHeader::kNo;
  all.name.reset();
  if (sheet_) {
    widest_ = lists::WidestSheetRow(*sheet_);
  } else {
    std::ifstream in(path, std::ios::binary);
    if (!in) return refuse(QStringLiteral("il file non si apre"));
    widest_ = lists::WidestListRecord(in, all);
  }
  widest_ = std::clamp<std::size_t>(widest_, 1, 64);
  for (std::size_t i = 1; i <= widest_; ++i) all.text.push_back(lists::ListColumn{i, {}});
  all.widestRecord = widest_;
  {
    std::ifstream in;
    std::optional<lists::ListReader> reader;
    if (sheet_) {
      reader.emplace(sheet_, all);
    } else {
      in.open(path, std::ios::binary);
      reader.emplace(in, all);
    }
    lists::ListLine first;
    if (reader->Next(&first))
      titles_ = first.texts;
    else if (reader->ReadError())
      return refuse(QString::fromStdString(reader->ReadError().message()));
  }
  titles_.resize(widest_);
  filling_ = true;
  for (QComboBox* c :
       {CodeColumnCombo, NameColumnCombo, PriceColumnCombo, KindColumnCombo, AddOnColumnCombo}) {
    c->clear();
    if (c != CodeColumnCombo) c->addItem(QStringLiteral("(nessuna)"), 0);
    for (std::size_t i = 0; i < widest_; ++i)
      c->addItem(QStringLiteral("%1: %2").arg(i + 1).arg(QString::fromStdString(titles_[i])),
                 static_cast<int>(i + 1));
  }
  auto pick = [](QComboBox* c, int column) {
    const int index = c->findData(column);
    c->setCurrentIndex(index < 0 ? 0 : index);
  };
  pick(CodeColumnCombo, ColumnTitled(titles_, {"codice", "ean", "gtin", "upc", "isbn"}, 1));
  pick(NameColumnCombo, ColumnTitled(titles_, {"nome", "descrizione", "articolo", "prodotto"},
                                     widest_ >= 2 ? 2 : 0));
  pick(PriceColumnCombo, ColumnTitled(titles_, {"prezzo", "price"}, 0));
  pick(KindColumnCombo, ColumnTitled(titles_, {"tipo", "simbologia"}, 0));
  pick(AddOnColumnCombo, ColumnTitled(titles_, {"aggiuntiv", "add-on", "addon"}, 0));
  LoadColumns();
  filling_ = false;
  Reload();
  return true;
}

QStringList TListForm::RecentLists() {
  return Settings().value(QStringLiteral("elenchi_recenti")).toStringList();
}

void TListForm::SaveColumns() const {
  if (file_.isEmpty()) return;
  QStringList titles;
  for (QComboBox* c :
       {CodeColumnCombo, NameColumnCombo, PriceColumnCombo, KindColumnCombo, AddOnColumnCombo}) {
    const int column = c->currentData().toInt();
    titles << (column > 0 && static_cast<std::size_t>(column) <= titles_.size()
                   ? QString::fromStdString(titles_[static_cast<std::size_t>(column) - 1])
                   : QString());
  }
  QSettings s = Settings();
  s.setValue(ColumnsKey(file_), titles);
}

void TListForm::LoadColumns() {
  // The titles chosen last time for a file of this name, where this file has them; a missing or
  // unreadable entry leaves the choice by titles.
  if (file_.isEmpty()) return;
  const QStringList titles = Settings().value(ColumnsKey(file_)).toStringList();
  QComboBox* combos[] = {CodeColumnCombo, NameColumnCombo, PriceColumnCombo, KindColumnCombo,
                         AddOnColumnCombo};
  for (int i = 0; i < titles.size() && i < 5; ++i) {
    if (titles[i].isEmpty()) {
      if (i > 0) combos[i]->setCurrentIndex(0);
      continue;
    }
    for (std::size_t c = 0; c < titles_.size(); ++c)
      if (QString::fromStdString(titles_[c]) == titles[i]) {
        const int index = combos[i]->findData(static_cast<int>(c + 1));
        if (index >= 0) combos[i]->setCurrentIndex(index);
        break;
      }
  }
}

lists::ListLayout TListForm::Layout() const {
  lists::ListLayout layout;
  auto column = [](QComboBox* c) -> std::optional<lists::ListColumn> {
    const int n = c->currentData().toInt();
    if (n <= 0) return std::nullopt;
    return lists::ListColumn{static_cast<std::size_t>(n), {}};
  };
  layout.code = column(CodeColumnCombo).value_or(lists::ListColumn{1, {}});
  layout.name = column(NameColumnCombo);
  if (const auto price = column(PriceColumnCombo)) layout.text.push_back(*price);
  layout.kind = column(KindColumnCombo);
  layout.addOn = column(AddOnColumnCombo);
  layout.widestRecord = widest_;
  return layout;
}

TListForm::CheckResult TListForm::CheckRows(
    const CheckSource& source, const std::atomic<bool>& cancel,
    const std::function<void(std::size_t, std::size_t)>& progress) {
  CheckResult result;
  std::size_t total = 0;
  if (source.sheet) {
    total = lists::CountSheetLines(source.sheet, source.layout);
  } else {
    std::ifstream count(source.path, std::ios::binary);
    total = lists::CountListLines(count, source.layout);
  }
  std::ifstream in;
  std::optional<lists::ListReader> reader;
  if (source.sheet) {
    reader.emplace(source.sheet, source.layout);
  } else {
    in.open(source.path, std::ios::binary);
    reader.emplace(in, source.layout);
  }
  lists::ListLine line;
  while (reader->Next(&line)) {
    if (cancel.load(std::memory_order_relaxed)) {
      result.cancelled = true;
      return result;
    }
    if (!line.header.empty()) continue;
    Row row;
    row.line = std::move(line);
    Judge(&row);
    result.rows.push_back(std::move(row));
    line = lists::ListLine();
    if (progress && result.rows.size() % kProgressStep == 0)
      progress(result.rows.size(), std::max(total, result.rows.size()));
  }
  result.readError = reader->ReadError();
  return result;
}

void TListForm::Judge(Row* row) {
  row->symbol =
      cli::RowToSymbol(row->line, cli::CheckMode::Warn, std::nullopt, cli::RowUse::Labels);
  const cli::CheckedCode& checked = row->symbol.checked;
  // The row resolved once: its kind as drawn (a UPC-A under "Automatico" as the EAN-13 it is
  // drawn as) and its add-on, never an element string's text after a "+".
  const Symbol& symbol = row->symbol.symbol;
  Verdict& v = row->verdict;
  v = Verdict();
  const bool valid = !checked.error;
  if (valid) {
    v.kind = SymbologyName(row->symbol.kind ? symbol.Kind : KindOfForm(symbol.Form));
    v.addOn = ToUtf8(symbol.AddOn);
  } else if (row->symbol.kind) {
    v.kind = SymbologyName(*row->symbol.kind);
  }
  if (v.addOn.empty()) v.addOn = row->line.addOn;
  // The verdict: valid, read back as it will print (the code drawn, what was changed), or why not.
  std::string why;
  const std::string price = row->line.texts.empty() ? std::string() : row->line.texts.front();
  const bool priced = price.empty() || PriceLine(price, &why);
  if (!valid) {
    v.text = "Rifiutata: " + checked.error.message();
  } else if (!priced) {
    v.text = "Rifiutata: prezzo: " + why;
  } else {
    v.text = "Valida: " + checked.code;
    std::vector<std::string> said = row->line.warnings;
    said.insert(said.end(), checked.notes.begin(), checked.notes.end());
    if (!checked.warning.empty()) said.push_back(checked.warning);
    if (!said.empty()) v.text += " (" + Joined(said).toStdString() + ")";
  }
  v.valid = valid && priced;
}

void TListForm::StopCheck() {
  ++generation_;  // whatever the old check still reports is void
  if (cancel_) cancel_->store(true);
  if (worker_.joinable()) worker_.join();
  cancel_.reset();
  fillTimer_->stop();
  if (checking_) {
    // Put in the table so far: those rows stay, the rest are gone.
    rows_.resize(std::min(rows_.size(), filled_));
    checking_ = false;
  }
  ProgressBar->hide();
  CancelButton->hide();
}

void TListForm::Reload() {
  StopCheck();
  rows_.clear();
  ProblemLabel->setStyleSheet(QStringLiteral("color: #aa0000"));
  ProblemLabel->clear();
  ProblemLabel->hide();
  filling_ = true;
  Table->setRowCount(0);
  filling_ = false;
  CheckSource source;
  source.path = PathOf(file_);
  source.sheet = sheet_;
  source.layout = Layout();
  std::error_code ec;
  const bool small = sheet_ ? sheet_->rows.size() <= inPlaceRows_
                            : std::filesystem::file_size(source.path, ec) <= inPlaceBytes_ || ec;
  checking_ = true;
  filled_ = 0;
  if (small) {
    const std::atomic<bool> never{false};
    Checked(CheckRows(source, never, {}));
    while (checking_) FillStep();
    return;
  }
  // A long list on the worker: the progress and the rows come back as queued calls on this
  // window's thread, dropped when a later check (or the window's end) has made them void.
  ProgressBar->setRange(0, 0);  // counting the rows
  ProgressBar->setValue(0);
  ProgressBar->show();
  CancelButton->show();
  PrintButton->setEnabled(false);
  const unsigned generation = generation_;
  cancel_ = std::make_shared<std::atomic<bool>>(false);
  worker_ = std::thread([this, source = std::move(source), cancel = cancel_, generation] {
    CheckResult result = CheckRows(source, *cancel, [&](std::size_t done, std::size_t total) {
      QMetaObject::invokeMethod(
          this,
          [this, done, total, generation] {
            if (generation != generation_ || !checking_) return;
            ProgressBar->setRange(0, static_cast<int>(std::min<std::size_t>(total, INT_MAX)));
            ProgressBar->setValue(static_cast<int>(std::min<std::size_t>(done, INT_MAX)));
          },
          Qt::QueuedConnection);
    });
    if (result.cancelled) return;
    auto shared = std::make_shared<CheckResult>(std::move(result));
    QMetaObject::invokeMethod(
        this,
        [this, shared, generation] {
          if (generation != generation_ || !checking_) return;
          if (worker_.joinable()) worker_.join();  // its work is done
          Checked(std::move(*shared));
          fillTimer_->start();
        },
        Qt::QueuedConnection);
  });
}

void TListForm::Checked(CheckResult result) {
  rows_ = std::move(result.rows);
  readError_ = result.readError;
  filled_ = 0;
  ProgressBar->setFormat(QStringLiteral("Righe nella tabella: %v di %m"));
  ProgressBar->setRange(0, static_cast<int>(std::min<std::size_t>(rows_.size(), INT_MAX)));
  ProgressBar->setValue(0);
}

void TListForm::FillStep() {
  filling_ = true;
  const std::size_t end = std::min(rows_.size(), filled_ + kFillStep);
  Table->setRowCount(static_cast<int>(end));
  for (std::size_t r = filled_; r < end; ++r) {
    const int i = static_cast<int>(r);
    for (int c = 0; c < kColumns; ++c) {
      auto* item = new QTableWidgetItem;
      if (c == kLine || c == kKind || c == kAddOn || c == kVerdict)
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
      if (c == kPrint) {
        item->setFlags((item->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsEditable);
        item->setCheckState(Qt::Checked);
      }
      Table->setItem(i, c, item);
    }
    Table->item(i, kCopies)->setText(QStringLiteral("1"));
    FillRow(i);
  }
  filled_ = end;
  filling_ = false;
  ProgressBar->setValue(static_cast<int>(std::min<std::size_t>(filled_, INT_MAX)));
  if (filled_ < rows_.size()) return;
  fillTimer_->stop();
  QString said;
  if (readError_) said = QString::fromStdString(readError_.message());
  CheckOver(said);
}

void TListForm::CheckOver(const QString& said) {
  checking_ = false;
  ProgressBar->hide();
  CancelButton->hide();
  ProgressBar->setFormat(QStringLiteral("Controllo delle righe: %v di %m"));
  if (!said.isEmpty()) {
    ProblemLabel->setText(said);
    ProblemLabel->show();
  }
  Table->resizeColumnsToContents();
  Filter();
}

bool TListForm::WaitChecked(int ms) {
  QElapsedTimer clock;
  clock.start();
  while (checking_ && clock.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (checking_ && !fillTimer_->isActive())
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return !checking_;
}

void TListForm::FillRow(int index) {
  const Row& row = rows_[static_cast<std::size_t>(index)];
  const bool was = filling_;
  filling_ = true;
  Table->item(index, kLine)->setText(QString::number(row.line.number));
  Table->item(index, kCode)
      ->setText(
          QString::fromStdString(row.line.error.empty() ? row.line.code : row.line.shownCode));
  Table->item(index, kKind)->setText(QString::fromStdString(row.verdict.kind));
  Table->item(index, kAddOn)->setText(QString::fromStdString(row.verdict.addOn));
  Table->item(index, kName)->setText(QString::fromStdString(row.line.name));
  Table->item(index, kPrice)
      ->setText(row.line.texts.empty() ? QString()
                                       : QString::fromStdString(row.line.texts.front()));
  const QString verdict = QString::fromStdString(row.verdict.text);
  QTableWidgetItem* item = Table->item(index, kVerdict);
  item->setText(verdict);
  item->setToolTip(verdict);
  item->setData(Qt::UserRole, row.verdict.valid);
  item->setForeground(row.verdict.valid ? QBrush(QColor(0, 110, 0)) : QBrush(QColor(170, 0, 0)));
  filling_ = was;
  Counted();
}

void TListForm::Check(int index) {
  Judge(&rows_[static_cast<std::size_t>(index)]);
  FillRow(index);
}

void TListForm::CellChanged(int index, int column) {
  if (filling_ || index < 0 || index >= static_cast<int>(rows_.size())) return;
  Row& row = rows_[static_cast<std::size_t>(index)];
  const QString text = Table->item(index, column)->text().trimmed();
  if (column == kCode) {
    // A code mended by hand: a typed code, checked again; the file stays as it is.
    row.line.code = text.toStdString();
    row.line.codeFromNumber = false;
    row.line.error.clear();
    row.line.shownCode.clear();
    row.line.warnings.clear();
    if (row.line.code.empty()) {
      row.line.error = "codice vuoto";
    }
    Check(index);
  } else if (column == kName) {
    row.line.name = text.toStdString();
  } else if (column == kPrice) {
    if (row.line.texts.empty()) row.line.texts.emplace_back();
    row.line.texts.front() = text.toStdString();
    Check(index);
  } else if (column == kCopies) {
    bool ok = false;
    const int copies = text.toInt(&ok);
    const bool was = filling_;
    filling_ = true;
    Table->item(index, kCopies)
        ->setText(QString::number(ok ? std::clamp(copies, 1, kMaxCopies) : 1));
    filling_ = was;
    Counted();
  } else if (column == kPrint) {
    Counted();
  }
}

void TListForm::Filter() {
  const QString wanted = FilterEdit->text().trimmed();
  for (int i = 0; i < Table->rowCount(); ++i) {
    bool shown = wanted.isEmpty();
    for (int c = kCode; c < kColumns && !shown; ++c)
      shown = Table->item(i, c)->text().contains(wanted, Qt::CaseInsensitive);
    if (Table->isRowHidden(i) == shown) Table->setRowHidden(i, !shown);
  }
  Counted();
}

int TListForm::RefusedCount() const {
  int refused = 0;
  for (int i = 0; i < Table->rowCount(); ++i)
    refused += !Table->item(i, kVerdict)->data(Qt::UserRole).toBool();
  return refused;
}

std::vector<int> TListForm::ChosenRows() const {
  std::vector<int> chosen;
  for (int i = 0; i < Table->rowCount(); ++i) {
    if (Table->isRowHidden(i) || Table->item(i, kPrint)->checkState() != Qt::Checked) continue;
    if (!Table->item(i, kVerdict)->data(Qt::UserRole).toBool()) continue;
    chosen.push_back(i);
  }
  return chosen;
}

std::vector<PrintItem> TListForm::ChosenItems() const {
  std::vector<PrintItem> items;
  for (int i : ChosenRows()) {
    const Row& row = rows_[static_cast<std::size_t>(i)];
    PrintItem item;
    item.Code = FromUtf8(row.symbol.checked.code);
    item.Chosen = row.symbol.kind;
    item.Drawn = row.symbol.symbol;
    item.Name = Table->item(i, kName)->text().toStdU16String();
    item.Price = Table->item(i, kPrice)->text().toStdU16String();
    item.Copies = std::max(1, Table->item(i, kCopies)->text().toInt());
    items.push_back(std::move(item));
  }
  return items;
}

void TListForm::Counted() {
  if (filling_) return;
  // Counted as ChosenItems chooses, without making the items (a list of 100 000 rows).
  const std::vector<int> chosen = ChosenRows();
  long long labels = 0;
  for (int i : chosen) labels += std::max(1, Table->item(i, kCopies)->text().toInt());
  CountLabel->setText(QStringLiteral("%1 righe, %2 rifiutate; %3 scelte, %4 etichette")
                          .arg(rows_.size())
                          .arg(RefusedCount())
                          .arg(chosen.size())
                          .arg(labels));
  PrintButton->setEnabled(!chosen.empty() && !checking_);
  SaveImagesButton->setEnabled(!chosen.empty() && !checking_);
}

void TListForm::PrintClick() {
  std::vector<PrintItem> items = ChosenItems();
  if (items.empty()) {
    ProblemLabel->setText(QStringLiteral("Nessuna riga valida scelta da stampare."));
    ProblemLabel->show();
    return;
  }
  TPrintForm form(this);
  if (PrintWindowOpened) PrintWindowOpened(form);
  form.ShowList(std::move(items), QFileInfo(file_).fileName());
}

TSaveImagesDialog::TSaveImagesDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("SaveImagesDialog"));
  setWindowTitle(QStringLiteral("Salva immagini"));
  FolderEdit = new QLineEdit;
  FolderEdit->setObjectName(QStringLiteral("FolderEdit"));
  FolderEdit->setMinimumWidth(320);
  BrowseButton = new QPushButton(QStringLiteral("Sfogl&ia…"));
  BrowseButton->setObjectName(QStringLiteral("BrowseButton"));
  FormatCombo = new QComboBox;
  FormatCombo->setObjectName(QStringLiteral("FormatCombo"));
  for (const FileKindInfo& info : FileKinds())
    FormatCombo->addItem(QString::fromStdString(DialogFilter(info.kind)),
                         static_cast<int>(info.kind));
  ReplaceCheck = new QCheckBox(QStringLiteral("&Sostituisci i file che esistono già"));
  ReplaceCheck->setObjectName(QStringLiteral("ReplaceCheck"));
  auto* box = OkCancelButtons(QStringLiteral("Salva"), &OkButton, &CancelButton);
  auto* folder = WithBrowseButton(FolderEdit, BrowseButton);
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("&Cartella:"), folder);
  form->addRow(QStringLiteral("&Formato:"), FormatCombo);
  form->addRow(QString(), ReplaceCheck);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(box);
  connect(BrowseButton, &QPushButton::clicked, this, [this] {
    const QString chosen = QFileDialog::getExistingDirectory(
        this, QStringLiteral("Cartella delle immagini"), FolderEdit->text());
    if (!chosen.isEmpty()) FolderEdit->setText(QDir::toNativeSeparators(chosen));
  });
  connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // The last folder and kind, from the settings file.
  QSettings s = Settings();
  FolderEdit->setText(s.value(QStringLiteral("elenchi_immagini/cartella")).toString());
  const int kind = FormatCombo->findData(s.value(QStringLiteral("elenchi_immagini/formato")));
  FormatCombo->setCurrentIndex(std::max(kind, 0));
}

QString TSaveImagesDialog::Folder() const {
  return QDir::fromNativeSeparators(FolderEdit->text().trimmed());
}
FileKind TSaveImagesDialog::Kind() const {
  return static_cast<FileKind>(FormatCombo->currentData().toInt());
}
bool TSaveImagesDialog::Replace() const {
  return ReplaceCheck->isChecked();
}

void TListForm::SaveImagesClick() {
  if (ChosenRows().empty()) {
    ProblemLabel->setText(QStringLiteral("Nessuna riga valida scelta da salvare."));
    ProblemLabel->show();
    return;
  }
  TSaveImagesDialog dialog(this);
  if (SaveDialogOpened) SaveDialogOpened(dialog);
  while (dialog.exec() == QDialog::Accepted) {
    if (dialog.Folder().isEmpty()) {
      QMessageBox::warning(&dialog, dialog.windowTitle(),
                           QStringLiteral("Scegliere la cartella dove salvare le immagini."));
      continue;
    }
    {
      QSettings s = Settings();
      s.setValue(QStringLiteral("elenchi_immagini/cartella"), dialog.Folder());
      s.setValue(QStringLiteral("elenchi_immagini/formato"), static_cast<int>(dialog.Kind()));
    }
    SaveImages(dialog.Folder(), dialog.Kind(), dialog.Replace());
    return;
  }
}

QString TListForm::SaveImages(const QString& folderName, FileKind kind, bool replace) {
  auto said = [this](const QString& text, bool problem) {
    ProblemLabel->setText(text);
    ProblemLabel->setStyleSheet(problem ? QStringLiteral("color: #aa0000")
                                        : QStringLiteral("color: #006e00"));
    ProblemLabel->show();
    return text;
  };
  if (checking_ || saving_)
    return said(QStringLiteral("Attendere la fine del controllo delle righe."), true);
  const std::vector<int> chosen = ChosenRows();
  if (chosen.empty()) return said(QStringLiteral("Nessuna riga valida scelta da salvare."), true);
  // The command line's own settings for --batch with this --format and --out-dir, so the files
  // are those it writes.
  const std::string listArg = file_.isEmpty() ? std::string("-") : file_.toStdString();
  const std::string formatArg(InfoOf(kind).name);
  const std::string folderArg = folderName.toStdString();
  std::vector<const char*> argv = {"codicebarre",     "--batch", listArg.c_str(),  "-f",
                                   formatArg.c_str(), "-d",      folderArg.c_str()};
  if (replace) argv.push_back("--overwrite");
  cli::Options o;
  if (const Error why = cli::ParseOptions(static_cast<int>(argv.size()), argv.data(), &o))
    return said(QStringLiteral("Immagini non salvate: ") + QString::fromStdString(why.message()),
                true);
  const cli::BatchSettings render = cli::ResolveSizes(o).render;
  const std::filesystem::path folderPath = PathOf(folderName);
  std::error_code ec;
  if (!std::filesystem::is_directory(folderPath, ec))
    return said(QStringLiteral("Immagini non salvate: la cartella «%1» non c'è")
                    .arg(QDir::toNativeSeparators(folderName)),
                true);
  std::unique_ptr<platform::OutputFolder> folder;
  if (const Error why = platform::OutputFolder::Open(folderPath, &folder))
    return said(QStringLiteral("Immagini non salvate: ") + QString::fromStdString(why.message()),
                true);
  // The list itself is never written over.
  if (!file_.isEmpty()) folder->NeverWrite(cli::FilesRead(o));

  std::size_t written = 0, done = 0;
  QStringList failures;
  // The report comes on this thread, in list order: every so often the window answers (the
  // progress, "Annulla"), everything else in it off meanwhile.
  saving_ = true;
  stopSaving_ = false;
  ProgressBar->setFormat(QStringLiteral("Immagini salvate: %v di %m"));
  ProgressBar->setRange(0, static_cast<int>(chosen.size()));
  ProgressBar->setValue(0);
  SetBusy(true);
  {
    cli::BatchRunner* running = nullptr;
    cli::BatchRunner runner(
        render, std::max(1u, std::thread::hardware_concurrency()),
        [&](const cli::BatchItem& item, const cli::BatchResult& result) {
          ++done;
          if (!result.error && !result.cancelled)
            ++written;
          else if (result.error)
            failures << QString::fromStdString(item.label + ": " + result.error.message());
          if (done % 25 == 0 || done == chosen.size()) {
            ProgressBar->setValue(static_cast<int>(done));
            QCoreApplication::processEvents();
          }
          if (stopSaving_ && running) running->Stop();
        },
        cli::Destination{folder.get(), replace});
    running = &runner;
    cli::FileNamer namer(o.format);
    for (int i : chosen) {
      const Row& row = rows_[static_cast<std::size_t>(i)];
      lists::ListLine line = row.line;
      line.name = Table->item(i, kName)->text().trimmed().toStdString();
      cli::BatchItem item;
      item.label = "riga " + std::to_string(line.number);
      item.ownKind = !line.kind.empty();
      cli::RowSymbol symbol = cli::RowToSymbol(line, o.check, o.symbology, cli::RowUse::Files);
      item.kind = symbol.kind;
      if (symbol.checked.error) {
        item.code = symbol.shown;
        item.refused = symbol.checked.error;
      } else {
        item.code = symbol.checked.code;
        item.symbol = symbol.symbol;
        const cli::FileNamer::Choice choice = namer.Next(item.code, line.name);
        if (choice.refusal) {
          item.refused =
              Error("nome di file \"" + line.name + "\" rifiutato: " + choice.refusal.message());
        } else {
          item.format = choice.format;
          item.name = choice.name;
          item.shownPath = cli::PathToUtf8(folderPath / cli::PathFromUtf8(choice.name));
        }
      }
      if (stopSaving_) break;
      runner.Add(std::move(item));
    }
    runner.Finish();
  }
  saving_ = false;
  SetBusy(false);
  ProgressBar->setFormat(QStringLiteral("Controllo delle righe: %v di %m"));
  QString summary = QStringLiteral("Salvate %1 immagini in %2")
                        .arg(written)
                        .arg(QDir::toNativeSeparators(folderName));
  if (stopSaving_)
    summary += QStringLiteral("; salvataggio annullato, %1 righe non salvate")
                   .arg(chosen.size() - written - static_cast<std::size_t>(failures.size()));
  if (!failures.isEmpty())
    summary += QStringLiteral("; %1 non salvate: ").arg(failures.size()) +
               failures.mid(0, 5).join(QStringLiteral("; ")) +
               (failures.size() > 5 ? QStringLiteral("; …") : QString());
  stopSaving_ = false;
  return said(summary, !failures.isEmpty());
}

TNewGtinsDialog::TNewGtinsDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("NewGtinsDialog"));
  setWindowTitle(QStringLiteral("Nuovi GTIN"));
  PrefixEdit = new QLineEdit;
  PrefixEdit->setObjectName(QStringLiteral("PrefixEdit"));
  PrefixEdit->setPlaceholderText(QStringLiteral("da 7 a 12 cifre, come lo assegna GS1"));
  PrefixEdit->setMaxLength(64);
  CountSpin = new QSpinBox;
  CountSpin->setObjectName(QStringLiteral("CountSpin"));
  CountSpin->setRange(1, 100000);
  CountSpin->setValue(10);
  UsedEdit = new QLineEdit;
  UsedEdit->setObjectName(QStringLiteral("UsedEdit"));
  UsedEdit->setPlaceholderText(QStringLiteral("facoltativo: un elenco dei numeri già usati"));
  BrowseButton = new QPushButton(QStringLiteral("Sfogl&ia…"));
  BrowseButton->setObjectName(QStringLiteral("BrowseButton"));
  ProblemLabel = new QLabel;
  ProblemLabel->setObjectName(QStringLiteral("ProblemLabel"));
  ProblemLabel->setWordWrap(true);
  ProblemLabel->setStyleSheet(QStringLiteral("color: #aa0000"));
  ProblemLabel->hide();
  auto* box = OkCancelButtons(QStringLiteral("Crea"), &OkButton, &CancelButton);
  auto* used = WithBrowseButton(UsedEdit, BrowseButton);
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("&Prefisso aziendale GS1:"), PrefixEdit);
  form->addRow(QStringLiteral("&Quanti:"), CountSpin);
  form->addRow(QStringLiteral("&Già usati:"), used);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(ProblemLabel);
  layout->addWidget(box);
  connect(BrowseButton, &QPushButton::clicked, this, [this] {
    const QString chosen = QFileDialog::getOpenFileName(
        this, QStringLiteral("Numeri già usati"), UsedEdit->text(),
        QStringLiteral("Elenchi (*.csv *.txt *.tsv);;Tutti i file (*)"));
    if (!chosen.isEmpty()) UsedEdit->setText(QDir::toNativeSeparators(chosen));
  });
  connect(box, &QDialogButtonBox::accepted, this, &TNewGtinsDialog::Make);
  connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
  PrefixEdit->setText(Settings().value(QStringLiteral("gtin/prefisso")).toString());
}

void TNewGtinsDialog::Make() {
  auto refuse = [this](const QString& why) {
    ProblemLabel->setText(why);
    ProblemLabel->show();
  };
  std::vector<std::string> used;
  const QString usedFile = UsedEdit->text().trimmed();
  if (!usedFile.isEmpty()) {
    std::ifstream in(PathOf(QDir::fromNativeSeparators(usedFile)), std::ios::binary);
    if (!in)
      return refuse(QStringLiteral("Il file dei numeri usati «%1» non si apre.").arg(usedFile));
    if (!gs1::ReadUsedNumbers(in, &used))
      return refuse(QStringLiteral("Lettura non riuscita del file «%1».").arg(usedFile));
  }
  std::vector<std::string> gtins;
  const std::string prefix = PrefixEdit->text().trimmed().toStdString();
  if (const Error why =
          gs1::NewGtin13s(prefix, static_cast<std::size_t>(CountSpin->value()), used, &gtins))
    return refuse(QString::fromStdString(why.message()));
  Settings().setValue(QStringLiteral("gtin/prefisso"), QString::fromStdString(prefix));
  gtins_ = std::move(gtins);
  accept();
}

void TListForm::ShowCodes(const std::vector<std::string>& codes, const QString& title) {
  StopCheck();
  file_.clear();
  sheets_.clear();
  filling_ = true;
  SheetCombo->clear();
  filling_ = false;
  SheetCombo->hide();
  findChild<QLabel*>(QStringLiteral("SheetLabel"))->hide();
  FileLabel->setText(title);
  setWindowTitle(QStringLiteral("Elenco - ") + title);
  auto sheet = std::make_shared<lists::Sheet>();
  sheet->name = title.toStdString();
  auto row = [&sheet](const std::string& text) {
    lists::SheetRow r;
    r.number = sheet->rows.size() + 1;
    lists::Cell cell;
    cell.text = text;
    r.cells.push_back(std::move(cell));
    sheet->rows.push_back(std::move(r));
  };
  row("GTIN");
  for (const std::string& code : codes) row(code);
  ShowSheet(std::move(sheet));
}

void TListForm::NewGtinsClick() {
  TNewGtinsDialog dialog(this);
  if (NewGtinsDialogOpened) NewGtinsDialogOpened(dialog);
  if (dialog.exec() != QDialog::Accepted) return;
  ShowCodes(dialog.Gtins(),
            QStringLiteral("Nuovi GTIN del prefisso %1").arg(dialog.PrefixEdit->text().trimmed()));
}

void ShowNewGtinsWindow(QWidget* parent) {
  TNewGtinsDialog dialog(parent);
  if (dialog.exec() != QDialog::Accepted) return;
  TListForm form(parent);
  form.ShowCodes(
      dialog.Gtins(),
      QStringLiteral("Nuovi GTIN del prefisso %1").arg(dialog.PrefixEdit->text().trimmed()));
  form.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
  form.exec();
}

void ShowListWindow(QWidget* parent, const QString& given) {
  QString file = given;
  if (file.isEmpty()) {
    const QStringList recent = TListForm::RecentLists();
    const QString folder = recent.isEmpty() ? QString() : QFileInfo(recent.front()).absolutePath();
    file = QFileDialog::getOpenFileName(
        parent, QStringLiteral("Apri elenco"), folder,
        QStringLiteral("Elenchi (*.csv *.txt *.tsv *.xlsx *.ods);;Tutti i file (*)"));
    if (file.isEmpty()) return;
  }
  TListForm form(parent);
  if (!form.Open(file)) {
    QMessageBox::critical(parent, QStringLiteral("Apri elenco"), form.ProblemLabel->text());
    return;
  }
  form.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
  form.exec();
}

}  // namespace codicebarre
