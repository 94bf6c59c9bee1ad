#pragma once
// A broken property is a finding like a crash: report it and stop, so libFuzzer keeps the input.
#include <cstdio>
#include <cstdlib>
#include <string>

namespace codicebarre::fuzz {

inline void Check(const std::string& broken) {
  if (broken.empty()) return;
  std::fprintf(stderr, "Proprietà violata: %s\n", broken.c_str());
  std::abort();
}

}  // namespace codicebarre::fuzz
