#include "cli/progress.h"

#include <algorithm>
#include <cmath>

namespace codicebarre::cli {

std::string ProgressLine(std::size_t done, std::size_t total, double seconds) {
  constexpr std::size_t kBar = 30;
  std::string line;
  if (total > 0) {
    const std::size_t filled = std::min(kBar, done * kBar / total);
    line = "[" + std::string(filled, '#') + std::string(kBar - filled, '.') + "]  ";
  }
  line += std::to_string(done);
  if (total > 0) line += "/" + std::to_string(total);
  const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0.0;
  line += "  " + std::to_string(static_cast<long long>(std::llround(rate))) + " codici/s";
  if (total > 0 && rate > 0 && done <= total) {
    const long long left = std::llround(static_cast<double>(total - done) / rate);
    char buf[48];
    std::snprintf(buf, sizeof buf, "  mancano %lld:%02lld", left / 60, left % 60);
    line += buf;
  }
  return line;
}

Progress::Progress(std::FILE* stream, bool enabled)
    : stream_(stream), enabled_(enabled), start_(std::chrono::steady_clock::now()), last_(start_) {}

void Progress::Update(std::size_t done) {
  if (!enabled_) return;
  const auto now = std::chrono::steady_clock::now();
  const bool last = total_ > 0 && done >= total_;
  if (shown_ && !last && now - last_ < std::chrono::milliseconds(100)) return;
  last_ = now;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  // "\r" and erase-to-end-of-line keep one line however the text shrinks.
  std::fprintf(stream_, "\r%s\x1b[K", ProgressLine(done, total_, seconds).c_str());
  std::fflush(stream_);
  shown_ = true;
}

void Progress::Clear() {
  if (!enabled_ || !shown_) return;
  std::fputs("\r\x1b[K", stream_);
  std::fflush(stream_);
  shown_ = false;
}

}  // namespace codicebarre::cli
