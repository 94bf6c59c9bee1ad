#pragma once
// The system's reasons in Italian for the failures users meet with files, folders and memory;
// any other reason keeps the system's own text.
#include <string>
#include <system_error>

namespace codicebarre {

// "permesso negato", "disco pieno", ...: lower case, no final full stop, so that it reads inside
// a sentence ("impossibile scrivere x.bmp: disco pieno").
std::string SystemReason(std::error_code code);
// The same for an errno value.
std::string SystemReasonFromErrno(int errnoValue);

}  // namespace codicebarre
