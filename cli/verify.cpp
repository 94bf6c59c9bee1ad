#include "cli/verify.h"

#include "engine/check_digit.h"

namespace codicebarre::cli {

Error VerifyCode(std::u16string_view code) {
  const CheckDigitVerdict v = CheckCode(code);
  using Status = CheckDigitVerdict::Status;
  if (v.status == Status::Valid) return {};
  if (v.status == Status::NotEan)
    return Error("non è un EAN-13, UPC-A o EAN-8: servono 13, 12 o 8 cifre (sono " +
                 std::to_string(v.length) + " caratteri" +
                 (v.allDigits ? "" : ", non tutti cifre") + ")");
  return Error(std::string(EanKindName(v.kind)) +
               " con cifra di controllo errata: dovrebbe essere " + std::to_string(v.expected) +
               ", non " + std::to_string(v.typed));
}

}  // namespace codicebarre::cli
