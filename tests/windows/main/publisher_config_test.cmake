# A distributor's values reach the program as written: quotes, backslashes, accents and empty
# addresses survive the way into the compiled header. Run in script mode by ctest:
#   cmake -DSOURCE_DIR=... -DWORK_DIR=... -DCXX=... -P publisher_config_test.cmake
set(CODICEBARRE_PUBLISHER_NAME [[Ditta "Rossi" \ Bianchi s.n.c.]])
set(CODICEBARRE_PUBLISHER_TAGLINE "Etichette più belle")
set(CODICEBARRE_PUBLISHER_URL "https://ditta.example.org/?a=1&b=2")
set(CODICEBARRE_PUBLISHER_PHONE "")
foreach(n 1 2 3 4 5)
  set(CODICEBARRE_TILE${n}_NAME "Prodotto ${n}")
  set(CODICEBARRE_TILE${n}_HINT "Descrizione ${n}")
  set(CODICEBARRE_TILE${n}_URL "")
endforeach()
set(CODICEBARRE_TILE3_URL "https://ditta.example.org/tre")

include(${SOURCE_DIR}/cmake/publisher_header.cmake)
file(REMOVE_RECURSE ${WORK_DIR})
codicebarre_write_publisher_header(${WORK_DIR}/windows/resources/publisher_config.h)
file(WRITE ${WORK_DIR}/check.cpp [=[
#include "windows/resources/publisher_config.h"
using namespace codicebarre::publisher::config;
static_assert(kName == u"Ditta \"Rossi\" \\ Bianchi s.n.c.");
static_assert(kTagLine == u"Etichette pi\u00f9 belle");
static_assert(kWebAddress == u"https://ditta.example.org/?a=1&b=2");
static_assert(kTelephone.empty());
static_assert(kTileName[4] == u"Prodotto 5" && kTileDescription[0] == u"Descrizione 1");
static_assert(kTileAddress[2] == u"https://ditta.example.org/tre" && kTileAddress[0].empty());
]=])
execute_process(
  COMMAND ${CXX} -std=c++20 -finput-charset=UTF-8 -fsyntax-only -I ${WORK_DIR} ${WORK_DIR}/check.cpp
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the generated header does not hold the configured values:\n${output}")
endif()
