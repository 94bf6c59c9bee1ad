#pragma once
// The one way the layers below the windows report a failure: a small value that is empty on
// success and otherwise carries the message a person reads (Italian, UTF-8, one line) and, when
// the system gave one, the system's reason code.
#include <string>
#include <system_error>
#include <utility>

namespace codicebarre {

class [[nodiscard]] Error {
 public:
  Error() = default;  // success
  explicit Error(std::string message, std::error_code code = {})
      : failed_(true), message_(std::move(message)), code_(code) {}

  explicit operator bool() const noexcept { return failed_; }
  const std::string& message() const noexcept { return message_; }
  // The system's reason behind the failure; empty when the failure was ours (a refused name).
  std::error_code code() const noexcept { return code_; }

 private:
  bool failed_ = false;
  std::string message_;
  std::error_code code_;
};

}  // namespace codicebarre
