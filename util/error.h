#pragma once
// The one way the layers below the windows report a failure: a small value that is empty on
// success and otherwise carries the message a person reads (Italian, UTF-8, one line), what kind
// of failure it is and, when the system gave one, the system's reason code.
#include <exception>
#include <memory>
#include <string>
#include <system_error>
#include <utility>

namespace codicebarre {

// What went wrong, which decides the command line's exit status (ExitStatus).
enum class ErrorKind {
  Usage,         // options that cannot work together or a value an option refuses
  InputRefused,  // a code, a list row or a file name the program will not take
  Size,          // a picture or page larger (or smaller) than the program draws
  Io,            // a file or folder the system would not read or write
  DiskFull,      // no room left on the disk, or over the quota
  Memory,        // memory ran out
  Internal,      // a fault of the program's own
};

// The command line's exit status for a failure of this kind: 2 for a usage error, else 1.
int ExitStatus(ErrorKind kind) noexcept;

class [[nodiscard]] Error {
 public:
  Error() = default;  // success
  // The kind follows from the system's reason: none is a refusal of the input; a full disk or
  // quota, no memory, or any other reason an I/O failure.
  explicit Error(std::string message, std::error_code code = {})
      : Error(KindOf(code), std::move(message), code) {}
  Error(ErrorKind kind, std::string message, std::error_code code = {})
      : message_(std::make_shared<const std::string>(std::move(message))),
        code_(code),
        kind_(kind) {}

  // "memoria insufficiente", made without allocating: copies share one message made at start-up,
  // so the path that reports a failed allocation cannot fail the same way.
  static Error OutOfMemory() noexcept;

  explicit operator bool() const noexcept { return message_ != nullptr; }
  const std::string& message() const noexcept { return message_ ? *message_ : Empty(); }
  // The system's reason behind the failure; empty when the failure was ours (a refused name).
  std::error_code code() const noexcept { return code_; }
  // Meaningful only for a failure.
  ErrorKind kind() const noexcept { return kind_; }

  // The same failure with another message (the place it happened added): kind and reason kept.
  Error Reworded(std::string message) const { return Error(kind_, std::move(message), code_); }
  // The same failure as another kind (a size the options ask for is a usage error).
  Error As(ErrorKind kind) const {
    Error e = *this;
    e.kind_ = kind;
    return e;
  }

  static ErrorKind KindOf(std::error_code code) noexcept;

 private:
  static const std::string& Empty() noexcept;
  // Shared, so that copying an error (into a result, across threads) never allocates.
  std::shared_ptr<const std::string> message_;
  std::error_code code_;
  ErrorKind kind_ = ErrorKind::Internal;
};

// What an exception nobody else caught says to the person, in Italian: the system's reason,
// "memoria insufficiente", or "errore interno" with the library's words in brackets. For the
// last-resort handlers of both programs.
std::string UncaughtMessage(const std::exception_ptr& exception);

}  // namespace codicebarre
