#include "cli/list.h"

#include <cerrno>
#include <system_error>

#include "util/system_reason.h"

namespace codicebarre::cli {

bool ListReader::Fill() {
  if (eof_) return false;
  // Waits for one byte, then takes only what has already arrived: a pipe or FIFO whose writer
  // stays open must see its lines handled as they come, not after a whole chunk.
  std::streamsize got = 0;
  errno = 0;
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
    const int code = errno;
    read_error_ = code != 0 ? Error("errore di lettura: " + SystemReasonFromErrno(code),
                                    {code, std::generic_category()})
                            : Error("errore di lettura");
    eof_ = true;
    return false;
  }
  text_.clear();
  decoder_.Feed(std::string_view(raw_.data(), got > 0 ? static_cast<std::size_t>(got) : 0), &text_);
  if (eof_) decoder_.Finish(&text_);
  parser_.Feed(text_);
  if (eof_) parser_.Finish();
  return true;
}

bool ListReader::Next(ListLine* line) {
  ListRecord record;
  while (!parser_.Next(&record)) {
    if (!parser_.Failure().empty() || !Fill()) {
      if (!read_error_ && !parser_.Failure().empty()) read_error_ = Error(parser_.Failure());
      return false;
    }
  }
  line->number = record.number;
  line->code = std::move(record.code);
  line->name = std::move(record.name);
  line->error = std::move(record.error);
  line->header = std::move(record.header);
  line->warnings = std::move(record.warnings);
  return true;
}

std::size_t CountListLines(std::istream& in, const ListLayout& layout) {
  ListReader reader(in, layout);
  ListLine line;
  std::size_t n = 0;
  while (reader.Next(&line)) n += line.header.empty();
  return n;
}

}  // namespace codicebarre::cli
