#include "windows/richtext/rtf_reader.h"

#include <QColor>
#include <QStringDecoder>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

#include "windows/richtext/codepage.h"
#include "windows/richtext/links_and_breaks.h"
#include "windows/richtext/rtf_lexer.h"

namespace codicebarre::richtext {

namespace {

constexpr int kMaxTableEntries = 4096;
constexpr qsizetype kMaxFieldInstruction = 2048;
constexpr qsizetype kMaxFontName = 256;

// What a control word does. The words of one action differ only in the argument their table
// entry carries (a character, a code page, an alignment), or not at all (\ul and \uld).
enum class Action : std::uint8_t {
  // Destinations: they change what the rest of the group means.
  kFontTable,
  kColourTable,
  kField,
  kFieldInstruction,
  kFieldResult,
  kSkipDestination,  // content that is never text, skipped whole with everything nested in it
  // Font and colour tables.
  kFontCharset,
  kColourChannel,  // argument: 0 red, 1 green, 2 blue
  // Document settings.
  kCodePage,  // argument: the code page
  kAnsiCodePage,
  kDefaultFont,
  kUnicodeSkip,
  kUnicode,
  // Characters. \f is also the font number inside the font table.
  kPlain,
  kFont,
  kFontSize,
  kBold,
  kItalic,
  kUnderline,
  kUnderlineNone,
  kStrike,
  kForeground,
  kBackground,
  // Paragraphs.
  kParagraphDefaults,
  kParagraph,
  kAlign,  // argument: a Qt::AlignmentFlag
  kLeftIndent,
  kRightIndent,
  kFirstIndent,
  kSpaceBefore,
  kSpaceAfter,
  // A character of its own: argument is the UTF-16 unit.
  kCharacter,
};

struct ControlWord {
  std::string_view word;
  Action action;
  int argument = 0;
};

// clang-format off
// Sorted by word (checked below), looked up by binary search. Words not here are ignored.
constexpr ControlWord kControlWords[] = {
    {"aftncn", Action::kSkipDestination},
    {"aftnsep", Action::kSkipDestination},
    {"aftnsepc", Action::kSkipDestination},
    {"annotation", Action::kSkipDestination},
    {"ansi", Action::kCodePage, kCodePageWindows1252},
    {"ansicpg", Action::kAnsiCodePage},
    {"atnauthor", Action::kSkipDestination},
    {"atnid", Action::kSkipDestination},
    {"author", Action::kSkipDestination},
    {"b", Action::kBold},
    {"bkmkend", Action::kSkipDestination},
    {"bkmkstart", Action::kSkipDestination},
    {"blue", Action::kColourChannel, 2},
    {"bullet", Action::kCharacter, 0x2022},
    {"buptim", Action::kSkipDestination},
    {"category", Action::kSkipDestination},
    {"cb", Action::kBackground},
    {"cell", Action::kCharacter, '\t'},
    {"cf", Action::kForeground},
    {"chcbpat", Action::kBackground},
    {"colorschememapping", Action::kSkipDestination},
    {"colortbl", Action::kColourTable},
    {"comment", Action::kSkipDestination},
    {"company", Action::kSkipDestination},
    {"creatim", Action::kSkipDestination},
    {"datastore", Action::kSkipDestination},
    {"deff", Action::kDefaultFont},
    {"doccomm", Action::kSkipDestination},
    {"docvar", Action::kSkipDestination},
    {"emdash", Action::kCharacter, 0x2014},
    {"emspace", Action::kCharacter, 0x2003},
    {"endash", Action::kCharacter, 0x2013},
    {"enspace", Action::kCharacter, 0x2002},
    {"f", Action::kFont},
    {"falt", Action::kSkipDestination},
    {"fcharset", Action::kFontCharset},
    {"fi", Action::kFirstIndent},
    {"field", Action::kField},
    {"filetbl", Action::kSkipDestination},
    {"fldinst", Action::kFieldInstruction},
    {"fldrslt", Action::kFieldResult},
    {"fontemb", Action::kSkipDestination},
    {"fontfile", Action::kSkipDestination},
    {"fonttbl", Action::kFontTable},
    {"footer", Action::kSkipDestination},
    {"footerf", Action::kSkipDestination},
    {"footerl", Action::kSkipDestination},
    {"footerr", Action::kSkipDestination},
    {"footnote", Action::kSkipDestination},
    {"fs", Action::kFontSize},
    {"ftncn", Action::kSkipDestination},
    {"ftnsep", Action::kSkipDestination},
    {"ftnsepc", Action::kSkipDestination},
    {"generator", Action::kSkipDestination},
    {"green", Action::kColourChannel, 1},
    {"header", Action::kSkipDestination},
    {"headerf", Action::kSkipDestination},
    {"headerl", Action::kSkipDestination},
    {"headerr", Action::kSkipDestination},
    {"highlight", Action::kBackground},
    {"hlinkbase", Action::kSkipDestination},
    {"i", Action::kItalic},
    {"info", Action::kSkipDestination},
    {"keywords", Action::kSkipDestination},
    {"latentstyles", Action::kSkipDestination},
    {"ldblquote", Action::kCharacter, 0x201C},
    {"li", Action::kLeftIndent},
    {"line", Action::kCharacter, 0x2028},
    {"listoverridetable", Action::kSkipDestination},
    {"listtable", Action::kSkipDestination},
    {"lquote", Action::kCharacter, 0x2018},
    {"mac", Action::kCodePage, 10000},
    {"manager", Action::kSkipDestination},
    {"mmathPr", Action::kSkipDestination},
    {"nonshppict", Action::kSkipDestination},
    {"objdata", Action::kSkipDestination},
    {"object", Action::kSkipDestination},
    {"operator", Action::kSkipDestination},
    {"page", Action::kParagraph},
    {"panose", Action::kSkipDestination},
    {"par", Action::kParagraph},
    {"pard", Action::kParagraphDefaults},
    {"pc", Action::kCodePage, 437},
    {"pca", Action::kCodePage, 850},
    {"pgdsctbl", Action::kSkipDestination},
    {"picprop", Action::kSkipDestination},
    {"pict", Action::kSkipDestination},
    {"plain", Action::kPlain},
    {"pn", Action::kSkipDestination},
    {"printim", Action::kSkipDestination},
    {"qc", Action::kAlign, Qt::AlignHCenter},
    {"qj", Action::kAlign, Qt::AlignJustify},
    {"ql", Action::kAlign, Qt::AlignLeft},
    {"qr", Action::kAlign, Qt::AlignRight},
    {"rdblquote", Action::kCharacter, 0x201D},
    {"red", Action::kColourChannel, 0},
    {"result", Action::kSkipDestination},
    {"revtbl", Action::kSkipDestination},
    {"revtim", Action::kSkipDestination},
    {"ri", Action::kRightIndent},
    {"row", Action::kParagraph},
    {"rquote", Action::kCharacter, 0x2019},
    {"rsidtbl", Action::kSkipDestination},
    {"rxe", Action::kSkipDestination},
    {"sa", Action::kSpaceAfter},
    {"sb", Action::kSpaceBefore},
    {"sect", Action::kParagraph},
    {"shp", Action::kSkipDestination},
    {"shpinst", Action::kSkipDestination},
    {"shppict", Action::kSkipDestination},
    {"sn", Action::kSkipDestination},
    {"sp", Action::kSkipDestination},
    {"strike", Action::kStrike},
    {"striked", Action::kStrike},
    {"stylesheet", Action::kSkipDestination},
    {"subject", Action::kSkipDestination},
    {"sv", Action::kSkipDestination},
    {"tab", Action::kCharacter, '\t'},
    {"tc", Action::kSkipDestination},
    {"template", Action::kSkipDestination},
    {"themedata", Action::kSkipDestination},
    {"title", Action::kSkipDestination},
    {"txe", Action::kSkipDestination},
    {"u", Action::kUnicode},
    {"uc", Action::kUnicodeSkip},
    {"ul", Action::kUnderline},
    {"uld", Action::kUnderline},
    {"uldash", Action::kUnderline},
    {"uldb", Action::kUnderline},
    {"ulnone", Action::kUnderlineNone},
    {"ulth", Action::kUnderline},
    {"ulw", Action::kUnderline},
    {"ulwave", Action::kUnderline},
    {"userprops", Action::kSkipDestination},
    {"xe", Action::kSkipDestination},
    {"xmlnstbl", Action::kSkipDestination},
};
// clang-format on

static_assert(std::ranges::adjacent_find(kControlWords, std::greater_equal<>{},
                                         &ControlWord::word) == std::end(kControlWords),
              "kControlWords must be sorted by word, each word once");

const ControlWord* FindControlWord(std::string_view word) {
  const auto* found = std::ranges::lower_bound(kControlWords, word, {}, &ControlWord::word);
  return found != std::end(kControlWords) && found->word == word ? found : nullptr;
}

enum class Destination { kText, kSkip, kFontTable, kColourTable, kFieldInstruction };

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

// Reads the lexer's tokens into the document: groups carry the formatting state and the
// destination, which decides whether bytes are text, a font name, a field instruction or nothing.
class RtfReader {
 public:
  RtfReader(QByteArrayView data, QTextDocument& document)
      : lexer_(std::string_view(
            data.data(), static_cast<std::size_t>(std::min(data.size(), kMaxDocumentBytes)))),
        cursor_(&document) {
    stack_.reserve(64);
    stack_.emplace_back();
  }

  void Run() {
    cursor_.beginEditBlock();
    for (RtfToken token = lexer_.Next(); token.kind != RtfTokenKind::kEnd; token = lexer_.Next()) {
      switch (token.kind) {
        case RtfTokenKind::kGroupOpen:
          OpenGroup();
          break;
        case RtfTokenKind::kGroupClose:
          CloseGroup();
          break;
        case RtfTokenKind::kControlWord:
          FlushBytes();
          if (SkippingFallback()) break;
          Word(token.text, token.has_param, token.param, std::exchange(pending_star_, false));
          break;
        case RtfTokenKind::kBinary:  // its bytes are never text or syntax
          FlushBytes();
          pending_star_ = false;
          break;
        case RtfTokenKind::kControlSymbol:
          Symbol(static_cast<char>(token.byte));
          break;
        case RtfTokenKind::kHexByte:
          if (!SkippingFallback()) AddByte(static_cast<char>(token.byte));
          break;
        case RtfTokenKind::kText:
          for (const char c : token.text)
            if (c != '\r' && c != '\n') TextByte(c);
          break;
        case RtfTokenKind::kEnd:
          break;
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

  void Symbol(char c) {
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

  void Word(std::string_view word, bool has_param, int param, bool starred) {
    Group& g = Top();
    if (g.destination == Destination::kSkip) return;
    const ControlWord* entry = FindControlWord(word);
    if (entry && Destine(g, entry->action)) return;
    if (starred || (entry && entry->action == Action::kSkipDestination)) {
      g.destination = Destination::kSkip;
      return;
    }
    if (!entry) return;
    switch (g.destination) {
      case Destination::kFontTable:
        FontTableWord(entry->action, param);
        return;
      case Destination::kColourTable:
        if (entry->action == Action::kColourChannel) ColourTableWord(entry->argument, param);
        return;
      case Destination::kSkip:
        return;
      case Destination::kFieldInstruction:
      case Destination::kText:
        TextWord(g, *entry, has_param, param);
        return;
    }
  }

  // A destination word sets what the rest of g means; false for any other word.
  bool Destine(Group& g, Action action) {
    switch (action) {
      case Action::kFontTable:
        g.destination = Destination::kFontTable;
        return true;
      case Action::kColourTable:
        g.destination = Destination::kColourTable;
        colours_.clear();
        colour_ = {};
        colour_set_ = false;
        return true;
      case Action::kField:
        g.field_level = static_cast<int>(stack_.size()) - 1;
        g.instruction.clear();
        return true;
      case Action::kFieldInstruction:
        g.destination = Destination::kFieldInstruction;
        return true;
      case Action::kFieldResult:
        g.destination = Destination::kText;
        if (g.field_level >= 0 && g.field_level < static_cast<int>(stack_.size()))
          g.href = HyperlinkTarget(stack_[g.field_level].instruction);
        return true;
      default:
        return false;
    }
  }

  void FontTableWord(Action action, int param) {
    if (action == Action::kFont) {
      CommitFont();
      font_number_ = param;
    } else if (action == Action::kFontCharset) {
      font_charset_ = param;
    }
  }

  void ColourTableWord(int channel, int param) {
    const int value = std::clamp(param, 0, 255);
    if (channel == 0) colour_.setRed(value);
    if (channel == 1) colour_.setGreen(value);
    if (channel == 2) colour_.setBlue(value);
    colour_set_ = true;
  }

  void TextWord(Group& g, const ControlWord& entry, bool has_param, int param) {
    CharState& ch = g.chars;
    ParState& par = g.par;
    // A toggle such as \b stands for \b1; \b0 turns it off.
    const bool on = (has_param ? param : 1) != 0;
    switch (entry.action) {
      case Action::kCodePage:
        code_page_ = entry.argument;
        break;
      case Action::kAnsiCodePage:
        code_page_ = param > 0 ? param : kCodePageWindows1252;
        break;
      case Action::kDefaultFont:
        default_font_ = param;
        break;
      case Action::kUnicodeSkip:
        g.unicode_skip = std::clamp(param, 0, 16);
        break;
      case Action::kUnicode:
        Emit(QString(QChar(static_cast<char16_t>(param < 0 ? param + 65536 : param))));
        fallback_left_ = g.unicode_skip;
        break;
      case Action::kPlain:
        ch = CharState{};
        break;
      case Action::kFont:
        ch.font = param;
        break;
      case Action::kFontSize:
        ch.half_points = std::clamp(has_param ? param : 24, 0, 3276);
        break;
      case Action::kBold:
        ch.bold = on;
        break;
      case Action::kItalic:
        ch.italic = on;
        break;
      case Action::kUnderline:
        ch.underline = on;
        break;
      case Action::kUnderlineNone:
        ch.underline = false;
        break;
      case Action::kStrike:
        ch.strike = on;
        break;
      case Action::kForeground:
        ch.foreground = param;
        break;
      case Action::kBackground:
        ch.background = param;
        break;
      case Action::kParagraphDefaults:
        par = ParState{};
        break;
      case Action::kParagraph:
        Paragraph();
        break;
      case Action::kAlign:
        par.alignment = static_cast<Qt::AlignmentFlag>(entry.argument);
        break;
      case Action::kLeftIndent:
        par.left = param;
        break;
      case Action::kRightIndent:
        par.right = param;
        break;
      case Action::kFirstIndent:
        par.first = param;
        break;
      case Action::kSpaceBefore:
        par.before = param;
        break;
      case Action::kSpaceAfter:
        par.after = param;
        break;
      case Action::kCharacter:
        Emit(QString(QChar(static_cast<char16_t>(entry.argument))));
        break;
      case Action::kFontTable:
      case Action::kColourTable:
      case Action::kField:
      case Action::kFieldInstruction:
      case Action::kFieldResult:
      case Action::kSkipDestination:
      case Action::kFontCharset:
      case Action::kColourChannel:
        break;  // destinations and table words, handled before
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
    if (c == ';' && g.destination == Destination::kColourTable) {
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
    if (Top().destination == Destination::kSkip || Top().destination == Destination::kColourTable)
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
      case Destination::kColourTable:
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

  RtfLexer lexer_;
  QTextCursor cursor_;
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

QVariant SealedTextDocument::loadResource(int, const QUrl&) {
  return {};
}

}  // namespace codicebarre::richtext
