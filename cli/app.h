#pragma once
// The whole command: options in, pictures and messages out, exit status back.
namespace codicebarre::cli {

// 0: everything went well; 1: some codes were not written or failed verification; 2: bad usage.
int Main(int argc, const char* const* argv);

}  // namespace codicebarre::cli
