#pragma once

#include <QString>

#include <optional>
#include <utility>
#include <variant>

namespace kelvora {

// Why a workbook could not be read or written. The messages that come with
// these are plain English for logs and tests; pages show their own texts.
enum class XlsError {
  CannotRead,   // the file is missing or unreadable
  NotRegularFile,  // a folder, pipe or device: refused before it is read
  CannotWrite,  // the target cannot be written (folder, rights, full disk)
  NotWorkbook,  // not an .xls workbook at all (other format, no workbook stream)
  Encrypted,    // the workbook is password-protected
  Unsupported,  // a workbook kind this code does not handle (BIFF2-4, BIFF5 editing)
  Corrupt,      // the structure is damaged
  Invalid,      // the result would break a rule of the format; nothing was written
  TooLarge,     // more content than the reader's limits allow
};

struct XlsFailure {
  XlsError code;
  QString message;
};

// A value or the reason there is none.
template <typename T>
class XlsResult {
 public:
  XlsResult(T value) : state_(std::move(value)) {}  // NOLINT: implicit on purpose
  XlsResult(XlsFailure failure) : state_(std::move(failure)) {}  // NOLINT

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() { return std::get<0>(state_); }
  const T& value() const { return std::get<0>(state_); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  XlsError error() const { return std::get<1>(state_).code; }
  QString message() const { return ok() ? QString() : std::get<1>(state_).message; }
  const XlsFailure& failure() const { return std::get<1>(state_); }

 private:
  std::variant<T, XlsFailure> state_;
};

// Success or the reason for failure, for operations without a value.
class XlsStatus {
 public:
  XlsStatus() = default;
  XlsStatus(XlsFailure failure) : failure_(std::move(failure)) {}  // NOLINT

  bool ok() const { return !failure_.has_value(); }
  explicit operator bool() const { return ok(); }
  XlsError error() const { return failure_->code; }
  QString message() const { return failure_ ? failure_->message : QString(); }

 private:
  std::optional<XlsFailure> failure_;
};

inline XlsFailure xlsFailure(XlsError code, const QString& message) { return {code, message}; }

}  // namespace kelvora
