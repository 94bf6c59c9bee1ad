// codicebarre-cli: draws codes as the preview window does, one at a time or by the thousand.
#include <string>
#include <vector>

#include "cli/app.h"
#include "platform/arguments.h"

int main(int argc, char** argv) {
  std::vector<std::string> args = codicebarre::platform::Utf8Arguments(argc, argv);
  std::vector<char*> pointers;
  pointers.reserve(args.size() + 1);
  for (std::string& a : args) pointers.push_back(a.data());
  pointers.push_back(nullptr);
  return codicebarre::cli::Main(static_cast<int>(args.size()), pointers.data());
}
