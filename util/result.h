#pragma once
// A value or the Error that stopped it: what a function returns when it either makes something or
// says why not. Reads like std::optional (true with a value, * and -> to it), and error() tells why
// there is none.
#include <cassert>
#include <optional>
#include <utility>

#include "util/error.h"

namespace codicebarre {

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}  // NOLINT: a value is a success
  // A failure; an empty error would be no reason at all.
  Result(Error error) : error_(std::move(error)) { assert(error_); }  // NOLINT

  explicit operator bool() const noexcept { return value_.has_value(); }
  bool has_value() const noexcept { return value_.has_value(); }
  T& operator*() & { return *value_; }
  const T& operator*() const& { return *value_; }
  T&& operator*() && { return std::move(*value_); }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }
  // Why there is no value; empty on success.
  const Error& error() const noexcept { return error_; }

 private:
  std::optional<T> value_;
  Error error_;
};

}  // namespace codicebarre
