#include "windows/richtext/rtf_reader.h"

#include <QColor>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>

#include <algorithm>
#include <map>
#include <string_view>
#include <vector>

#include "windows/richtext/codepage.h"

namespace codicebarre::richtext {

namespace {

constexpr int kMaxWordLetters = 32;
constexpr int kMaxParamDigits = 10;
constexpr long long kMaxParam = 1'000'000'000;
constexpr int kMaxTableEntries = 4096;
constexpr qsizetype kMaxFieldInstruction = 2048;
constexpr qsizetype kMaxFontName = 256;
const QColor kLinkColour(0, 0, 238);

// Qt lays out a word with no break opportunity in time quadratic in its length (a 1 MB word
// takes minutes), so an invisible zero-width space goes into every run this long before the text
// reaches the document. unbroken carries the length of the current run from call to call.
constexpr int kMaxUnbrokenRun = 256;

QString WithBreakOpportunities(const QString& text, int& unbroken) {
  QString out;
  out.reserve(text.size() + text.size() / kMaxUnbrokenRun);
  for (const QChar c : text) {
    if (c.isSpace() || c == QChar(0x200B)) {
      unbroken = 0;
    } else if (++unbroken > kMaxUnbrokenRun && !c.isLowSurrogate()) {
      out += QChar(0x200B);
      unbroken = 1;
    }
    out += c;
  }
  return out;
}

enum class Destination { kText, kSkip, kFontTable, kColorTable, kFieldInstruction };

struct CharState {
  int font = -1;        // index in the font table; -1: the default font
  int half_points = 0;  // 0: not set by the document
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strike = false;
  int foreground = 0;  // colour table index; 0: automatic
  int background = 0;
  bool operator==(const CharState&) const = default;
};

struct ParState {
  Qt::Alignment alignment = Qt::AlignLeft;
  int left = 0, right = 0, first = 0, before = 0, after = 0;  // twips
};

struct Group {
  Destination destination = Destination::kText;
  CharState chars;
  ParState par;
  int unicode_skip = 1;  // \ucN
  int field_level = -1;  // stack index of the enclosing \field group
  QString href;          // link target inside a hyperlink field's result
  QString instruction;   // field instruction, kept by the \field group itself
};

struct Font {
  QString name;
  int charset = -1;
};

// Destinations whose content is never text: skipped whole with everything nested in them.
bool IsSkippedDestination(std::string_view word) {
  // clang-format off
  static constexpr std::string_view kSkipped[] = {
      "stylesheet", "info", "pict", "object", "objdata", "result", "shp", "shpinst", "shppict",
      "nonshppict", "header", "headerl", "headerr", "headerf", "footer", "footerl", "footerr",
      "footerf", "footnote", "annotation", "atnid", "atnauthor", "xe", "tc", "txe", "rxe",
      "filetbl", "listtable", "listoverridetable", "revtbl", "rsidtbl", "generator", "themedata",
      "colorschememapping", "datastore", "latentstyles", "xmlnstbl", "template", "author",
      "operator", "title", "subject", "keywords", "comment", "doccomm", "creatim", "revtim",
      "printim", "buptim", "company", "category", "manager", "hlinkbase", "userprops",
      "bkmkstart", "bkmkend", "pn", "fontemb", "fontfile", "falt", "panose", "ftnsep", "ftnsepc",
      "ftncn", "aftnsep", "aftnsepc", "aftncn", "pgdsctbl", "mmathPr", "docvar", "sp", "sn", "sv",
      "picprop",
  };
  // clang-format on
  return std::find(std::begin(kSkipped), std::end(kSkipped), word) != std::end(kSkipped);
}

// The target of a field instruction such as HYPERLINK "https://..." \o "tip", or empty when the
// field is no hyperlink.
QString HyperlinkTarget(const QString& instruction) {
  QStringList tokens;
  const QString text = instruction.trimmed();
  for (qsizetype i = 0; i < text.size();) {
    if (text[i].isSpace()) {
      ++i;
    } else if (text[i] == u'"') {
      const qsizetype end = text.indexOf(u'"', i + 1);
      tokens << text.mid(i + 1, end < 0 ? -1 : end - i - 1);
      i = end < 0 ? text.size() : end + 1;
    } else {
      qsizetype end = i;
      while (end < text.size() && !text[end].isSpace()) ++end;
      tokens << text.mid(i, end - i);
      i = end;
    }
  }
  if (tokens.isEmpty() || tokens[0].compare(u"HYPERLINK", Qt::CaseInsensitive) != 0) return {};
  QString target, fragment;
  for (qsizetype i = 1; i < tokens.size(); ++i) {
    const QString& token = tokens[i];
    if (token.compare(u"\\l", Qt::CaseInsensitive) == 0 && i + 1 < tokens.size()) {
      fragment = tokens[++i];
    } else if (token.startsWith(u'\\')) {
      // \o "tooltip", \t "frame", \m "coords" carry an argument; \n and \h do not.
      if ((token == u"\\o" || token == u"\\t" || token == u"\\m") && i + 1 < tokens.size()) ++i;
    } else if (target.isEmpty()) {
      target = token;
    }
  }
  if (!fragment.isEmpty()) target += u'#' + fragment;
  return target;
}

class RtfReader {
 public:
  RtfReader(QByteArrayView data, QTextDocument& document)
      : data_(data.first(std::min(data.size(), kMaxDocumentBytes))), cursor_(&document) {
    stack_.reserve(64);
    stack_.emplace_back();
  }

  void Run() {
    cursor_.beginEditBlock();
    const qsizetype n = data_.size();
    while (pos_ < n) {
      const char c = data_[pos_];
      if (c == '{') {
        ++pos_;
        OpenGroup();
      } else if (c == '}') {
        ++pos_;
        CloseGroup();
      } else if (c == '\\') {
        ++pos_;
        ControlSequence();
      } else {
        ++pos_;
        if (c == '\r' || c == '\n') continue;
        TextByte(c);
      }
    }
    FlushBytes();
    FlushRun();
    cursor_.setBlockFormat(BlockFormat());
    cursor_.endEditBlock();
  }

 private:
  Group& Top() { return stack_.back(); }

  // Characters after \uN that stand for it in readers without Unicode are dropped.
  bool SkippingFallback() {
    if (fallback_left_ <= 0) return false;
    --fallback_left_;
    return true;
  }

  void OpenGroup() {
    FlushBytes();
    fallback_left_ = 0;
    pending_star_ = false;
    if (static_cast<int>(stack_.size()) >= kMaxGroupDepth) {
      ++overflow_;
      return;
    }
    Group inner = Top();
    inner.instruction.clear();
    stack_.push_back(std::move(inner));
  }

  void CloseGroup() {
    FlushBytes();
    fallback_left_ = 0;
    pending_star_ = false;
    if (overflow_ > 0) {
      --overflow_;
      return;
    }
    if (stack_.size() <= 1) return;  // a stray "}" closes nothing
    if (Top().destination == Destination::kFontTable) CommitFont();
    const Group closed = std::move(stack_.back());
    stack_.pop_back();
    // The instruction was collected in nested groups; hand it back to the \field group.
    if (closed.destination == Destination::kFieldInstruction &&
        Top().destination != Destination::kFieldInstruction && closed.field_level >= 0 &&
        closed.field_level < static_cast<int>(stack_.size())) {
      QString& instruction = stack_[closed.field_level].instruction;
      instruction = (instruction + closed.instruction).left(kMaxFieldInstruction);
    } else if (Top().destination == Destination::kFieldInstruction) {
      Top().instruction = (Top().instruction + closed.instruction).left(kMaxFieldInstruction);
    }
  }

  void ControlSequence() {
    const qsizetype n = data_.size();
    if (pos_ >= n) return;
    const char c = data_[pos_];
    if (IsLetter(c)) {
      ControlWord();
      return;
    }
    ++pos_;
    if (c == '\'') {
      int value = 0;
      int digits = 0;
      while (digits < 2 && pos_ < n && HexValue(data_[pos_]) >= 0) {
        value = value * 16 + HexValue(data_[pos_++]);
        ++digits;
      }
      if (digits == 0 || SkippingFallback()) return;
      AddByte(static_cast<char>(value));
      return;
    }
    FlushBytes();
    if (c == '*') {
      pending_star_ = true;
      return;
    }
    if (SkippingFallback()) return;
    pending_star_ = false;
    switch (c) {
      case '\\':
      case '{':
      case '}':
        Emit(QString(QChar(c)));
        break;
      case '~':
        Emit(QString(QChar(0x00A0)));
        break;
      case '-':
        Emit(QString(QChar(0x00AD)));
        break;
      case '_':
        Emit(QString(QChar(0x2011)));
        break;
      case '\t':
        Emit(QStringLiteral("\t"));
        break;
      case '\r':
      case '\n':
        Paragraph();
        break;
      default:
        break;  // \| \: and unknown symbols
    }
  }

  void ControlWord() {
    const qsizetype n = data_.size();
    const qsizetype start = pos_;
    while (pos_ < n && IsLetter(data_[pos_])) ++pos_;
    const auto word = std::string_view(
        data_.data() + start,
        static_cast<std::size_t>(std::min<qsizetype>(pos_ - start, kMaxWordLetters)));
    bool has_param = false;
    bool negative = false;
    long long value = 0;
    if (pos_ + 1 < n && data_[pos_] == '-' && IsDigit(data_[pos_ + 1])) {
      negative = true;
      ++pos_;
    }
    int digits = 0;
    while (pos_ < n && IsDigit(data_[pos_])) {
      if (digits++ < kMaxParamDigits) value = value * 10 + (data_[pos_] - '0');
      ++pos_;
      has_param = true;
    }
    if (pos_ < n && data_[pos_] == ' ') ++pos_;
    value = std::min(value, kMaxParam);
    const int param = static_cast<int>(negative ? -value : value);

    FlushBytes();
    if (word == "bin") {  // binary data: its bytes are never text or syntax
      pos_ += std::min<qsizetype>(has_param ? std::max(param, 0) : 0, n - pos_);
      pending_star_ = false;
      return;
    }
    if (SkippingFallback()) return;
    const bool starred = pending_star_;
    pending_star_ = false;
    Word(word, has_param, param, starred);
  }

  void Word(std::string_view word, bool has_param, int param, bool starred) {
    Group& g = Top();
    if (g.destination == Destination::kSkip) return;
    // Destinations first: they change what the rest of the group means.
    if (word == "fonttbl") {
      g.destination = Destination::kFontTable;
      return;
    }
    if (word == "colortbl") {
      g.destination = Destination::kColorTable;
      colours_.clear();
      colour_ = {};
      colour_set_ = false;
      return;
    }
    if (word == "field") {
      g.field_level = static_cast<int>(stack_.size()) - 1;
      g.instruction.clear();
      return;
    }
    if (word == "fldinst") {
      g.destination = Destination::kFieldInstruction;
      return;
    }
    if (word == "fldrslt") {
      g.destination = Destination::kText;
      if (g.field_level >= 0 && g.field_level < static_cast<int>(stack_.size()))
        g.href = HyperlinkTarget(stack_[g.field_level].instruction);
      return;
    }
    if (starred || IsSkippedDestination(word)) {
      g.destination = Destination::kSkip;
      return;
    }

    const int value = has_param ? param : 1;
    switch (g.destination) {
      case Destination::kFontTable:
        if (word == "f") {
          CommitFont();
          font_number_ = param;
        } else if (word == "fcharset") {
          font_charset_ = param;
        }
        return;
      case Destination::kColorTable:
        if (word == "red") colour_.setRed(std::clamp(param, 0, 255));
        if (word == "green") colour_.setGreen(std::clamp(param, 0, 255));
        if (word == "blue") colour_.setBlue(std::clamp(param, 0, 255));
        if (word == "red" || word == "green" || word == "blue") colour_set_ = true;
        return;
      case Destination::kSkip:
        return;
      case Destination::kFieldInstruction:
      case Destination::kText:
        break;
    }

    CharState& ch = g.chars;
    ParState& par = g.par;
    // Document settings
    if (word == "ansicpg") {
      code_page_ = param > 0 ? param : kCodePageWindows1252;
    } else if (word == "ansi") {
      code_page_ = kCodePageWindows1252;
    } else if (word == "mac") {
      code_page_ = 10000;
    } else if (word == "pc") {
      code_page_ = 437;
    } else if (word == "pca") {
      code_page_ = 850;
    } else if (word == "deff") {
      default_font_ = param;
    } else if (word == "uc") {
      g.unicode_skip = std::clamp(param, 0, 16);
    } else if (word == "u") {
      Emit(QString(QChar(static_cast<char16_t>(param < 0 ? param + 65536 : param))));
      fallback_left_ = g.unicode_skip;
    }
    // Characters
    else if (word == "plain") {
      ch = CharState{};
    } else if (word == "f") {
      ch.font = param;
    } else if (word == "fs") {
      ch.half_points = std::clamp(has_param ? param : 24, 0, 3276);
    } else if (word == "b") {
      ch.bold = value != 0;
    } else if (word == "i") {
      ch.italic = value != 0;
    } else if (word == "ul" || word == "uld" || word == "uldb" || word == "ulw" ||
               word == "uldash" || word == "ulth" || word == "ulwave") {
      ch.underline = value != 0;
    } else if (word == "ulnone") {
      ch.underline = false;
    } else if (word == "strike" || word == "striked") {
      ch.strike = value != 0;
    } else if (word == "cf") {
      ch.foreground = param;
    } else if (word == "highlight" || word == "cb" || word == "chcbpat") {
      ch.background = param;
    }
    // Paragraphs
    else if (word == "pard") {
      par = ParState{};
    } else if (word == "par" || word == "page" || word == "sect" || word == "row") {
      Paragraph();
    } else if (word == "line") {
      Emit(QString(QChar::LineSeparator));
    } else if (word == "tab" || word == "cell") {
      Emit(QStringLiteral("\t"));
    } else if (word == "ql") {
      par.alignment = Qt::AlignLeft;
    } else if (word == "qc") {
      par.alignment = Qt::AlignHCenter;
    } else if (word == "qr") {
      par.alignment = Qt::AlignRight;
    } else if (word == "qj") {
      par.alignment = Qt::AlignJustify;
    } else if (word == "li") {
      par.left = param;
    } else if (word == "ri") {
      par.right = param;
    } else if (word == "fi") {
      par.first = param;
    } else if (word == "sb") {
      par.before = param;
    } else if (word == "sa") {
      par.after = param;
    }
    // Named characters
    else if (word == "emdash") {
      Emit(QString(QChar(0x2014)));
    } else if (word == "endash") {
      Emit(QString(QChar(0x2013)));
    } else if (word == "bullet") {
      Emit(QString(QChar(0x2022)));
    } else if (word == "lquote") {
      Emit(QString(QChar(0x2018)));
    } else if (word == "rquote") {
      Emit(QString(QChar(0x2019)));
    } else if (word == "ldblquote") {
      Emit(QString(QChar(0x201C)));
    } else if (word == "rdblquote") {
      Emit(QString(QChar(0x201D)));
    } else if (word == "emspace") {
      Emit(QString(QChar(0x2003)));
    } else if (word == "enspace") {
      Emit(QString(QChar(0x2002)));
    }
  }

  void TextByte(char c) {
    if (SkippingFallback()) return;
    pending_star_ = false;
    Group& g = Top();
    if (c == ';' && g.destination == Destination::kFontTable) {
      FlushBytes();
      CommitFont();
      return;
    }
    if (c == ';' && g.destination == Destination::kColorTable) {
      if (static_cast<int>(colours_.size()) < kMaxTableEntries)
        colours_.push_back(colour_set_ ? colour_ : QColor());
      colour_ = {};
      colour_set_ = false;
      return;
    }
    if (c == '\t') {
      FlushBytes();
      Emit(QStringLiteral("\t"));
      return;
    }
    if (static_cast<unsigned char>(c) < 0x20) return;  // stray control bytes are no text
    AddByte(c);
  }

  void AddByte(char c) {
    if (Top().destination == Destination::kSkip || Top().destination == Destination::kColorTable)
      return;
    bytes_.append(c);
  }

  // Bytes become characters in the code page of the current font, or of the document.
  void FlushBytes() {
    if (bytes_.isEmpty()) return;
    int code_page = code_page_;
    const int font = Top().chars.font >= 0 ? Top().chars.font : default_font_;
    if (auto found = fonts_.find(font); found != fonts_.end()) {
      if (const int cp = CodePageOfCharset(found->second.charset); cp != 0) code_page = cp;
    }
    if (Top().destination == Destination::kFontTable) code_page = code_page_;
    const QString text = decoder_.Decode(bytes_, code_page);
    bytes_.clear();
    Emit(text);
  }

  void Emit(const QString& text) {
    Group& g = Top();
    switch (g.destination) {
      case Destination::kText:
        break;
      case Destination::kFontTable:
        font_name_ = (font_name_ + text).left(kMaxFontName);
        return;
      case Destination::kFieldInstruction:
        g.instruction = (g.instruction + text).left(kMaxFieldInstruction);
        return;
      case Destination::kSkip:
      case Destination::kColorTable:
        return;
    }
    if (!run_.isEmpty() && (g.chars != run_chars_ || g.href != run_href_)) FlushRun();
    if (run_.isEmpty()) {
      run_chars_ = g.chars;
      run_href_ = g.href;
    }
    run_ += text;
  }

  void FlushRun() {
    if (run_.isEmpty()) return;
    cursor_.insertText(WithBreakOpportunities(run_, unbroken_), CharFormat(run_chars_, run_href_));
    run_.clear();
  }

  void Paragraph() {
    if (Top().destination != Destination::kText) return;
    FlushBytes();
    FlushRun();
    cursor_.setBlockFormat(BlockFormat());
    cursor_.insertBlock();
  }

  void CommitFont() {
    if (font_number_ >= 0 && static_cast<int>(fonts_.size()) < kMaxTableEntries) {
      QString name = font_name_.trimmed();
      fonts_[font_number_] = Font{name, font_charset_};
    }
    font_number_ = -1;
    font_charset_ = -1;
    font_name_.clear();
  }

  QTextCharFormat CharFormat(const CharState& ch, const QString& href) const {
    QTextCharFormat format;
    const int font = ch.font >= 0 ? ch.font : default_font_;
    if (auto found = fonts_.find(font); found != fonts_.end() && !found->second.name.isEmpty())
      format.setFontFamilies(QStringList{found->second.name});
    if (ch.half_points > 0) format.setFontPointSize(ch.half_points / 2.0);
    if (ch.bold) format.setFontWeight(QFont::Bold);
    if (ch.italic) format.setFontItalic(true);
    if (ch.underline) format.setFontUnderline(true);
    if (ch.strike) format.setFontStrikeOut(true);
    const QColor foreground = ColourAt(ch.foreground);
    if (foreground.isValid()) format.setForeground(foreground);
    const QColor background = ColourAt(ch.background);
    if (background.isValid()) format.setBackground(background);
    if (!href.isEmpty()) {
      format.setAnchor(true);
      format.setAnchorHref(href);
      format.setFontUnderline(true);
      if (!foreground.isValid()) format.setForeground(kLinkColour);
    }
    return format;
  }

  QColor ColourAt(int index) const {
    return index > 0 && index < static_cast<int>(colours_.size()) ? colours_[index] : QColor();
  }

  QTextBlockFormat BlockFormat() const {
    // Twips to pixels at 96 dots per inch.
    const ParState& par = stack_.back().par;
    QTextBlockFormat format;
    format.setAlignment(par.alignment);
    format.setLeftMargin(std::max(par.left, 0) / 15.0);
    format.setRightMargin(std::max(par.right, 0) / 15.0);
    format.setTextIndent(par.first / 15.0);
    format.setTopMargin(std::max(par.before, 0) / 15.0);
    format.setBottomMargin(std::max(par.after, 0) / 15.0);
    // A hanging indent has an implicit tab stop at the left indent, where list text starts.
    if (par.first < 0 && par.left > 0)
      format.setTabPositions({QTextOption::Tab(-par.first / 15.0, QTextOption::LeftTab)});
    return format;
  }

  static bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
  static int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  QByteArrayView data_;
  QTextCursor cursor_;
  qsizetype pos_ = 0;
  std::vector<Group> stack_;
  int overflow_ = 0;
  bool pending_star_ = false;
  int fallback_left_ = 0;

  int code_page_ = kCodePageWindows1252;
  int default_font_ = -1;
  std::map<int, Font> fonts_;
  int font_number_ = -1;
  int font_charset_ = -1;
  QString font_name_;
  std::vector<QColor> colours_;
  QColor colour_;
  bool colour_set_ = false;

  CodePageDecoder decoder_;
  QByteArray bytes_;
  QString run_;
  int unbroken_ = 0;
  CharState run_chars_;
  QString run_href_;
};

}  // namespace

bool IsRichText(QByteArrayView data) {
  return data.startsWith("{\\rtf");
}

void ReadRtf(QByteArrayView rtf, QTextDocument& document) {
  const bool undo = document.isUndoRedoEnabled();
  document.setUndoRedoEnabled(false);
  document.clear();
  RtfReader(rtf, document).Run();
  document.setUndoRedoEnabled(undo);
}

void LoadDocument(QByteArrayView data, QTextDocument& document) {
  data = data.first(std::min(data.size(), kMaxDocumentBytes));
  if (IsRichText(data)) {
    ReadRtf(data, document);
  } else {
    if (data.startsWith("\xEF\xBB\xBF")) data = data.sliced(3);
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(data);
    if (utf8.hasError()) text = DecodeWindows1252(data);
    int unbroken = 0;
    text = WithBreakOpportunities(text, unbroken);
    const bool undo = document.isUndoRedoEnabled();
    document.setUndoRedoEnabled(false);
    document.setPlainText(text);
    document.setUndoRedoEnabled(undo);
  }
  MarkWebAddresses(document);
}

void MarkWebAddresses(QTextDocument& document) {
  static const QRegularExpression kAddress(
      QStringLiteral(R"((?:https?://|ftp://|mailto:|www\.)[^\s<>"]*[^\s<>".,;:!?)\]'»])"),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
  QTextCursor cursor(&document);
  cursor.beginEditBlock();
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    const QString text = block.text();
    auto matches = kAddress.globalMatch(text);
    while (matches.hasNext()) {
      const QRegularExpressionMatch match = matches.next();
      const int start = block.position() + static_cast<int>(match.capturedStart());
      cursor.setPosition(start + 1);  // the format of the address's first character
      if (cursor.charFormat().isAnchor()) continue;
      QString href = match.captured();
      if (href.startsWith(u"www.", Qt::CaseInsensitive)) href.prepend(u"http://");
      QTextCharFormat link;
      link.setAnchor(true);
      link.setAnchorHref(href);
      link.setFontUnderline(true);
      link.setForeground(kLinkColour);
      cursor.setPosition(start);
      cursor.setPosition(start + static_cast<int>(match.capturedLength()), QTextCursor::KeepAnchor);
      cursor.mergeCharFormat(link);
    }
  }
  cursor.endEditBlock();
}

QVariant SealedTextDocument::loadResource(int, const QUrl&) {
  return {};
}

}  // namespace codicebarre::richtext
