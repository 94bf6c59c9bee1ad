// codicebarre-cli: draws codes as the preview window does, one at a time or by the thousand.
#include "cli/app.h"

int main(int argc, char** argv) {
  return codicebarre::cli::Main(argc, argv);
}
