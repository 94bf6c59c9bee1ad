// Gives the static library an object file of its own; the pictures themselves are linked in
// by qt_add_resources as an object library, so no Q_INIT_RESOURCE call is needed.
#include "windows/resources/publisher.h"
