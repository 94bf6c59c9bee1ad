#include "cli/list.h"

#include <algorithm>
#include <cstring>

namespace codicebarre::cli {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

void SplitListLine(std::string_view text, std::string* code, std::string* name) {
  const std::size_t sep = text.find_first_of(";,");
  if (sep == std::string_view::npos) {
    code->assign(text);
    name->clear();
    return;
  }
  code->assign(text.substr(0, sep));
  name->assign(Trim(text.substr(sep + 1)));
}

bool IsBlankLine(std::string_view text) {
  return std::all_of(text.begin(), text.end(), IsBlank);
}

bool ListReader::Fill() {
  while (!eof_) {
    // Waits for one byte, then takes only what has already arrived: a pipe or FIFO whose writer
    // stays open must see its lines handled as they come, not after a whole chunk.
    std::streamsize got = 0;
    if (std::istream::traits_type::eq_int_type(in_.peek(), std::istream::traits_type::eof())) {
      eof_ = true;
    } else {
      got = in_.readsome(raw_.data(), static_cast<std::streamsize>(raw_.size()));
      // A stream that cannot tell what it holds still has the byte peek() saw.
      if (got == 0 && in_.good()) {
        in_.read(raw_.data(), 1);
        got = in_.gcount();
      }
    }
    if (in_.bad()) {
      read_error_ = "errore di lettura";
      eof_ = true;
      return false;
    }
    buffer_.clear();
    decoder_.Feed(std::string_view(raw_.data(), got > 0 ? static_cast<std::size_t>(got) : 0),
                  &buffer_);
    if (eof_) decoder_.Finish(&buffer_);
    if (!buffer_.empty()) {
      pos_ = 0;
      end_ = buffer_.size();
      return true;
    }
  }
  return false;
}

bool ListReader::ReadRawLine(std::string* text, bool* tooLong) {
  text->clear();
  *tooLong = false;
  bool any = false;
  std::size_t scanned = 0;
  for (;;) {
    if (pos_ == end_ && !Fill()) return any;
    any = true;
    if (scanned > kMaxListScan) {
      abandoned_ = true;
      eof_ = true;
      pos_ = end_;
      return false;
    }
    const char* start = buffer_.data() + pos_;
    const char* stop = buffer_.data() + end_;
    const char* nl = static_cast<const char*>(std::memchr(start, '\n', end_ - pos_));
    const char* until = nl ? nl : stop;
    const std::size_t room = kMaxListLine + 1 - std::min(text->size(), kMaxListLine + 1);
    const std::size_t take = std::min(static_cast<std::size_t>(until - start), room);
    text->append(start, take);
    if (static_cast<std::size_t>(until - start) > take) *tooLong = true;
    pos_ = static_cast<std::size_t>(until - buffer_.data());
    scanned += static_cast<std::size_t>(until - start);
    if (nl) {
      ++pos_;
      return true;
    }
  }
}

bool ListReader::Next(ListLine* line) {
  std::string text;
  bool tooLong = false;
  while (ReadRawLine(&text, &tooLong)) {
    ++number_;
    if (!text.empty() && text.back() == '\r') text.pop_back();
    // An editor's byte-order mark is not part of the first code.
    if (number_ == 1 && text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
    if (text.size() > kMaxListLine) tooLong = true;
    if (!tooLong && IsBlankLine(text)) continue;
    line->number = number_;
    line->error.clear();
    if (tooLong) {
      line->code.clear();
      line->name.clear();
      line->error = "riga troppo lunga (oltre " + std::to_string(kMaxListLine) + " caratteri)";
    } else {
      SplitListLine(text, &line->code, &line->name);
    }
    return true;
  }
  if (abandoned_ && read_error_.empty())
    read_error_ = "riga " + std::to_string(number_ + 1) + " oltre " +
                  std::to_string(kMaxListScan >> 20) +
                  " MiB senza un a capo: non sembra un elenco di codici, lettura interrotta";
  return false;
}

std::size_t CountListLines(std::istream& in) {
  ListReader reader(in);
  ListLine line;
  std::size_t n = 0;
  while (reader.Next(&line)) ++n;
  return n;
}

}  // namespace codicebarre::cli
