#pragma once
// Between the command-line tool and its reader module (codicebarre-reader, zxing-cpp inside),
// opened at the first read so that the tool starts without zxing-cpp and the shared C++ runtime
// it brings. The module has a runtime of its own: only these plain C structures cross.
#ifdef __cplusplus
extern "C" {
#endif

struct CodicebarreReadRequest {
  const unsigned char* data;  // grey, one byte a dot, rows row_stride bytes apart
  int width;
  int height;
  int row_stride;
  int expected;  // codicebarre::Symbology
  int add_on;    // 1: the symbol has an add-on, which must read too
};

struct CodicebarreReadResult {
  char number[32];  // the digits read, NUL-terminated
  char add_on[8];   // the add-on's digits, NUL-terminated; empty without one
  int kind;         // codicebarre::Symbology
  int row;
};

// 1 and the result when a symbol reads, 0 otherwise (an error inside the module included).
typedef int (*CodicebarreReadFunction)(const struct CodicebarreReadRequest*,
                                       struct CodicebarreReadResult*);

// A GS1 symbol of the kind request->expected (add_on unused): its content's length and the
// content in content (up to capacity bytes, not NUL-terminated) when it reads, or -1.
typedef int (*CodicebarreReadGs1Function)(const struct CodicebarreReadRequest*, char* content,
                                          int capacity);

#ifdef __cplusplus
}
#endif

// The module's file, from the program's folder, and its one function; the version changes with
// the structures. A folder of its own: a shared object right under /usr/lib/<package> has the
// Debian package run ldconfig for nothing.
#ifdef _WIN32
#define CODICEBARRE_READER_MODULE "codicebarre-reader.dll"
#else
#define CODICEBARRE_READER_MODULE "modules/codicebarre-reader.so"
#endif
#define CODICEBARRE_READER_FUNCTION "codicebarre_read_ean_upc_2"
#define CODICEBARRE_READER_GS1_FUNCTION "codicebarre_read_gs1_1"
