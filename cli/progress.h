#pragma once
// A one-line progress display for long batches on a terminal.
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <string>

namespace codicebarre::cli {

// "[#####.....]  512/1000  1234 codici/s  mancano 0:03"; total 0 means not known yet, which
// leaves out the bar and the time left.
std::string ProgressLine(std::size_t done, std::size_t total, double seconds);

class Progress {
 public:
  // Shows nothing unless enabled; the caller decides (a terminal, a long batch).
  Progress(std::FILE* stream, bool enabled);

  void SetTotal(std::size_t total) { total_ = total; }
  // Redraws at most a few times a second.
  void Update(std::size_t done);
  // Removes the line, so a message can be printed; the next Update draws it again.
  void Clear();

 private:
  std::FILE* stream_;
  bool enabled_;
  bool shown_ = false;
  std::size_t total_ = 0;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point last_;
};

}  // namespace codicebarre::cli
